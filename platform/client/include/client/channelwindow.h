// The channel service's window side ("com.lumo.channelservice"): the channel's frame
// window and the channel template's properties.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "client/nativeui.h"
#include "kzbase/unk.h"

class GexFrameWindow;
class GexMenu;
class QWidget;

class ILumoChannelWindow : public IUnk {
public:
    // slot 4: the channel's frame window; null while the channel shows none.
    virtual GexFrameWindow* getChannelFrameWindow() = 0;
    // slot 5 (its slot is not fixed by what plug-ins rely on): the channel window's native
    // context menu for a menu name ("TreeFolderContextMenu", ...) and a context map
    // ("sid", ...), not shown; the caller owns it. Null when the window makes none.
    virtual GexMenu* createContextMenu(const QString& name, const QVariantMap& info) = 0;
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    KZ_UNUSED_SLOT(20)
    KZ_UNUSED_SLOT(21)
    // slot 22: a request to the channel window by code. Code 0 asks for a nick's colour:
    // [purpose (int: 0 the microphone queue, 1 the manager list, 2 the channel tree, 3 a
    // chat line), uid (unsigned 64-bit), the address of the 32-bit ARGB colour as a void
    // pointer]; the window may write the colour.
    virtual void request(int code, const QVariantList& args) = 0;
    // The channel's sub-windows (the slots of these are not known; they are kept after the
    // known ones). A window of that kind, which the client keeps and may close at any time
    // (hold it guarded); null when it has none of that kind. Kinds: 0 sound mixing,
    // 1 accompaniment setting, 3 record window ({"recordPath": the recording's path}), made
    // new and not shown; 5 the template chooser, 6 the video window, made or shown again;
    // 2 the favourites window and 7 the share window (which answers the Qt method
    // "requestQRPara" by name), made new and not shown.
    virtual GexFrameWindow* createSubWindow(int kind, const QVariantMap& params) = 0;
    // Shows a page of the client's settings: kind 0 the player, 2 the voice wizard.
    virtual void showSettingsPage(int kind, const QVariantMap& params) = 0;
    // The window's own frames and dialogs that plug-ins open (slots not known, as above).
    // The user search widget, kept by the client; its class declares the Qt signal
    // selectUser(UID_T). Null while the window has none.
    virtual QWidget* searchWidget() = 0;
    // A new quick-reply frame of the chat or of the private chat (the argument is 0);
    // null when the window makes none.
    virtual comptr<ILumoQuickReplyFrame> createChatQuickReplyFrame(int reserved) = 0;
    virtual comptr<ILumoQuickReplyFrame> createPrivateChatQuickReplyFrame(int reserved) = 0;
    // Shows a dialog of the window with the caller's map: 5 a picture ("imageType",
    // "imageKey", "fileName", "sendUserId", "msgId"), 6 the report of a user (the page's
    // keys and "uid"), 8 the report of chat lines.
    virtual void showDialog(int kind, const QVariantMap& params) = 0;
    // Shows the validation dialog of a kind (7: the channel's code) and answers whether it
    // was passed.
    virtual bool showValidateDialog(int kind, const QVariantMap& params,
                                    const QVariantMap& extra) = 0;

protected:
    ~ILumoChannelWindow() = default;
};
KZ_INTERFACE_ID(ILumoChannelWindow)

class IChannelTemplate : public IUnk {
public:
    // slot 4: sets a named property of the channel's native template UI
    // ("showLeftAreaSwitcher": whether the left area's switch shows).
    virtual void setTemplateProperty(const char* name, const QVariant& value) = 0;

protected:
    ~IChannelTemplate() = default;
};
KZ_INTERFACE_ID(IChannelTemplate)
