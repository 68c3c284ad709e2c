// Test controls of the UI-framework stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "gexfw/messagebox.h"
#include "gexfw/widgets.h"

class GexFrameWindow;
class GexHPTreeWidget;
class GexMessageBox;
class KZHttpResponse;
class QColor;
class QImage;
class QPixmap;
class QObject;
class QWidget;

namespace gexfw::testing {

// Restores the stand-in's state: composition on, high-DPI scaling off with factor 1, no
// bus answers, calls or signal connections, no tasks recorded, no hot keys or setting-tag
// registrations held (registrations accepted), no settings stored or written, no HTTP requests
// recorded or answered in the call (responses not yet deleted are deleted), no cache root
// or cache calls, the stand-in's own
// nine-patch rule, names formatted as they are, no message boxes shown, the theme's style 0
// with every colour 0 and no decoration. Frame windows stay
// with their owners, and widget classes that libraries registered when they loaded stay
// registered.
void reset();

// ---- Frame windows ------------------------------------------------------------------

// Gives a frame the named children of the client's channel frame: the loading view
// "loadingWidget", the channel's main widget "channelMainWidget" (a graphics item), the
// native tree of folders and users "userListTree" (a GexHPTreeWidget, with no rows), the
// bulletin's icon-binding picture "iconBinding" (a GexImageWidget) and its on-air card
// widget "onAirCardWidget" (an OnAirCardWidget).
void addChannelWidgets(GexFrameWindow* frame);
// GexWinAPI::IsCompositionEnabled answers this (true until set).
void setCompositionEnabled(bool enabled);
// Moves and sizes the frame's native window (no message is sent); the frame follows.
void setFrameGeometry(GexFrameWindow* frame, const QRect& rect);
// Delivers a native message to the frame as the system would: its filters first.
LRESULT sendWinEvent(GexFrameWindow* frame, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Layout files --------------------------------------------------------------------

// Every class the widget factory can make now, by name.
QStringList registeredWidgetClasses();

// ---- High DPI -----------------------------------------------------------------------

// High-DPI scaling is off with factor 1 until set.
void setHighDpi(bool active, qreal factor);

// ---- Bus ----------------------------------------------------------------------------

// A call that reached the bus, answered or not.
struct BusCall {
    QString service;
    QString iface;
    QString method;
    QVariantList args;
};

// directCall(service, iface, method, args) answers what `answer` gives (an empty
// function removes the answer).
void setBusAnswer(const QString& service, const QString& iface, const QString& method,
                  std::function<QVariant(const QVariantList&)> answer);
void setBusAnswer(const QString& service, const QString& iface, const QString& method,
                  const QVariant& value);
QList<BusCall> busCalls();

// A signal raised on the bus with emitSignalMessage.
struct BusSignal {
    QString service;
    QString signal;
    QVariantList args;
};
QList<BusSignal> busSignals();
// Raises a bus signal as the client would: calls the slot of every living receiver
// connected to it (GexBusServer::connectSignal) with the arguments converted to the
// slot's parameters; returns how many were called.
int fireBusSignal(const QString& service, const QString& signal, const QVariantList& args);
// The living receivers connected to the signal.
int busConnections(const QString& service, const QString& signal);

// ---- Task queue ---------------------------------------------------------------------

// "appendTask" or "appendBreakingTask" per task appended, in order.
QStringList appendedTasks();

// ---- Hot keys -----------------------------------------------------------------------

// A call of the hot-key manager: kind "add" or "remove", with the receiver as it was
// passed (compare it, never follow it: it may be gone).
struct HotkeyCall {
    QString kind;
    const QObject* receiver;
    QString slot;
    quint32 modifier;
    quint32 virtualKey;
};
QList<HotkeyCall> hotkeyCalls();
// The records the manager holds now, in the order added.
struct RegisteredHotkey {
    const QObject* receiver;
    QString slot;
    quint32 modifier;
    quint32 virtualKey;
};
QList<RegisteredHotkey> registeredHotkeys();
// The manager accepts registrations until set otherwise.
void setHotkeysAccepted(bool accepted);
// Presses the combination: calls the slot of every living receiver registered for it;
// returns how many were called.
int pressHotkey(quint32 modifier, quint32 virtualKey);

// ---- Settings -----------------------------------------------------------------------

struct TagRegistration {
    QString tag;
    const QObject* receiver;
    QString slot;
};
// The registrations for setting-tag notices held now, in the order made.
QList<TagRegistration> tagRegistrations();
// A change of the tag's group: calls the slot of every living receiver registered for
// it, in order; returns how many were called.
int fireTagChanged(const QString& tag);
// Stores a value without telling anyone.
void setSettingValue(const QString& settingTag, const QString& tag, const QString& value);
struct SettingWrite {
    QString settingTag;
    QString tag;
    QString value;
    bool notify;
};
// Every setTagValue, in order.
QList<SettingWrite> settingWrites();

// ---- HTTP ---------------------------------------------------------------------------

// A request the HTTP manager was given, with its response.
struct HttpCall {
    QString kind;  // "getCachedResponse", "get" or "getNocachedResponse"
    QString url;
    QString tag;
    int cachePolicy = 0;
    bool flag = false;   // get only
    bool https = false;  // get only
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    const QObject* receiver = nullptr;  // compare it, never follow it
    QString slot;                       // as given, SLOT() form
    QPointer<KZHttpResponse> response;  // null once the response is deleted
};
// Every request since the last reset, in order.
QList<HttpCall> httpCalls();
// The index in httpCalls() of the last request tagged `tag`; -1 for none.
int lastHttpCall(const QString& tag);

struct HttpAnswer {
    bool success = true;
    QString cacheFile;  // what cacheFileName() gives
    QByteArray body;    // what readAll() gives
    QString url;        // what getUrl() gives; empty: the URL requested
};
// Answers the index-th request of httpCalls() now: its receiver's slot runs before this
// returns. False when it was answered already or its response is gone.
bool answerHttp(int index, const HttpAnswer& answer);
// From now on every request is answered inside the call that makes it, before the manager
// returns, with what `answer` gives for it; an empty function lets requests wait for
// answerHttp again.
void setHttpAnswerInCall(std::function<HttpAnswer(const HttpCall&)> answer);

// ---- Caches -------------------------------------------------------------------------

// KZHttpManager::getCacheRootPath answers this ("" until set).
void setHttpCacheRoot(const QString& folder);
// "getCacheRootPath", "getUrlCacheFile(<url>)" and GexResourceLoader's "loadImage(<path>)",
// one per call, in order.
QStringList cacheCalls();

// ---- Drawing ------------------------------------------------------------------------

// Decides from now on which pictures are nine-patch pictures (a value) and their borders;
// an empty function goes back to the stand-in's own rule: opaque black markers in the top
// row close the left and right borders (the first marker's column and the columns after
// the last marker), markers down the first column the top and bottom ones.
void setNinePatchRule(std::function<std::optional<QMargins>(const QImage&)> rule);
// ---- Theme --------------------------------------------------------------------------

// What GexTheme answers from now on.
void setThemeStyle(int style);
void setThemeColor(int type, quint32 argb);
void setDecoration(const QPixmap& picture, const QColor& background);

// ---- Text helpers -------------------------------------------------------------------

// gextextutils::formatName gives what `format` makes of the name (an empty function: the
// name as it is).
void setNameFormat(std::function<QString(const QString&)> format);
// ---- Message boxes ------------------------------------------------------------------

// A box shown by GexMessageBox: kind "information", "information2", "warning" or
// "question", the pointers as passed (compare them, never follow them).
struct ShownBox {
    QString kind;
    const QWidget* parent;
    QString title;
    QString text;
    int buttons;
    int defaultButton;
    const QObject* receiver;
    QString slot;
};
// The boxes shown, in order. A box made by createMessageBoxDialog is recorded when shown,
// as kind "asyncDialog" with its title and text.
QList<ShownBox> shownBoxes();
// The boxes made by createMessageBoxDialog that are still alive, in order (their button
// texts in the property "buttonTexts"); reset deletes them.
QList<GexMessageBox*> messageDialogs();

// ---- Text boxes ---------------------------------------------------------------------

// The HTML inserted into any GexTextEdit, in order.
QStringList insertedHtml();

// ---- The channel frame's bulletin widgets -------------------------------------------

// The on-air card widget that addChannelWidgets puts into the frame ("onAirCardWidget"):
// GetCurrentSpeakerBinding() counts the call and answers isBindingGroupsEmpty with
// `bindingGroupsEmpty` at once.
class OnAirCardWidget : public GexWidget {
    Q_OBJECT
public:
    explicit OnAirCardWidget(QWidget* parent = nullptr);
    bool bindingGroupsEmpty = true;
    int bindingQueries = 0;

public slots:
    void GetCurrentSpeakerBinding();

signals:
    void isBindingGroupsEmpty(bool empty);
};
// What GexMessageBox::question answers from now on, given the box just recorded (it may
// run what a modal loop could, such as deleting objects); an empty function answers the
// default button.
void setQuestionAnswer(std::function<GexMessageBox::StandardButton(const ShownBox&)> answer);

// ---- The native channel tree --------------------------------------------------------

// Gives the tree the rows of `text` in place of its rows, one line per row, all shown in
// that order: two spaces of indentation per level below the top, the item's flag word in
// hexadecimal (bit 0x01 or 0x10: a folder), its id and its text, and " !" at the end for
// a folder that may not be opened for a locate; a line "-" is a row that the model does
// not give (its item is null). A row's parent is the nearest row above it one level up:
//
//     3 88001 Lobby
//       0 50001 Morning Lark
//     1 88003 Hall !
void setNativeRows(GexHPTreeWidget* tree, const QString& text);
// The first row the tree shows (0 until set).
void setFirstVisibleRow(GexHPTreeWidget* tree, int row);
// What the tree, its model and its scroll bar were asked, in order: "refresh(8,0)",
// "resize(w,h)", "setHeight(h)", "slider(position)", "expandAllFolders",
// "collapseAllFolders", "expandFolder(row)", "collapseFolder(row)",
// "ensureItemVisible(uid)", "ensureFolderVisible(sid)",
// "ensureFolderVisibleExceptExpand(sid)", "dropItem(uid,folder,target)",
// "dropFolder(sid,folder,target)" and "model.expandFolder(sid)".
QStringList nativeTreeCalls(GexHPTreeWidget* tree);
// The tree's grab result, as the client raises it.
void fireGrapeResult(GexHPTreeWidget* tree, quint32 res, quint64 toUid, quint32 grapeSource);

}  // namespace gexfw::testing
