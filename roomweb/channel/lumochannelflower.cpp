/*
 * Puts a flower item into the channel's addon box and turns its left and right clicks into signals
 * for pages, hiding the box and activating the main window first. A marker file per user, under
 * the business data folder, makes needOverWarn true only on its first call for that user until
 * removeLocalThemeConfig deletes the file. Messages from pages go to the channel message list as
 * echo messages.
 */
#include "roomweb/channel/lumochannelflower.h"

#include <QDir>
#include <QFile>

#include "client/addonservices.h"
#include "client/channelmessage.h"
#include "client/channelservice.h"
#include "gexfw/framewindow.h"
#include "kzutility/appdatapath.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/echomessage.h"

namespace {
constexpr char kTag[] = "ChannelFlower";
}

LumoChannelFlower::LumoChannelFlower(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelFlower", Reach::DynamicProperty, Parent::None) {
    LUMO_LOG(kTag, 1) << "construct";
}

// m_itemInserted is set only after the item is made, so a call that found no box or got no item
// can be repeated later.
void LumoChannelFlower::initGiftFlwBoxItem() {
    lumo::guarded("LumoChannelFlower::initGiftFlwBoxItem", [&] {
        if (m_itemInserted) {
            LUMO_LOG(kTag, 1) << "boxItem already init.";
            return;
        }
        comptr<ILumoAddonBoxEx> box =
            getServiceInterface<ILumoAddonBoxEx>(comRoot(), lumo::service::kChannelServiceEx);
        if (!box)
            return;
        LUMO_LOG(kTag, 1) << "insert channelAddonItem";
        ILumoAddonBoxItem* item = box->newItem(1000, 1100);
        if (!item) {
            LUMO_LOG(kTag, 1) << "boxItem is null";
            return;
        }
        item->setObjectName(QStringLiteral("flowerItem"));
        item->setIconPath(QStringLiteral(":/theme/quarn2/img/flower/flower_boxicon.png"));
        item->setTipText(tr("click for sending, right click for setting"));
        item->setItemName(QStringLiteral("FlowerSendAndSet"));
        item->setText(tr("Send Flower"));
        item->setSortOrder(100);
        connect(item, SIGNAL(clicked()), this, SLOT(onChannelFlowerItemClicked()),
                Qt::UniqueConnection);
        connect(item, SIGNAL(rightclicked()), this, SLOT(onChannelFlowerItemRightClicked()),
                Qt::UniqueConnection);
        m_itemInserted = true;
    });
}

// Creating the marker file records that the warning was asked for. Once the file exists the answer
// is false, and if it cannot be created the answer is also false. The path is fixed by the first
// call's uid.
bool LumoChannelFlower::needOverWarn() {
    return lumo::guarded("LumoChannelFlower::needOverWarn", false, [&] {
        const QString folder =
            lumo::joinPath({QString::fromStdWString(AppDataPath::GetBusinessPath()), "entgiftflw"});
        QDir().mkpath(folder);
        if (m_markerFile.isEmpty())
            m_markerFile = lumo::joinPath({folder, QString::number(currentMyUid()) + ".cfg"});
        QFile marker(m_markerFile);
        if (marker.exists())
            return false;
        if (!marker.open(QIODevice::ReadWrite))
            return false;
        marker.close();
        return true;
    });
}

// Does nothing before needOverWarn has set the path. Afterwards it deletes the marker, so the next
// needOverWarn call returns true again.
void LumoChannelFlower::removeLocalThemeConfig() {
    lumo::guarded("LumoChannelFlower::removeLocalThemeConfig", [&] {
        if (m_markerFile.isEmpty())
            return;
        QFile::remove(m_markerFile);
        m_markerFile.clear();
    });
}

void LumoChannelFlower::flowerMessage(QString msg) {
    lumo::guarded("LumoChannelFlower::flowerMessage", [&] {
        comptr<ILumoChannelMessageList> list =
            getComService<ILumoChannelMessageList>(lumo::service::kChannelService);
        if (list)
            appendEchoMessage(list.get(), msg);
    });
}

void LumoChannelFlower::onChannelFlowerItemClicked() {
    lumo::guarded("LumoChannelFlower::onChannelFlowerItemClicked", [&] {
        _hideBox();
        emit channelFlowerItemClicked();
    });
}

void LumoChannelFlower::onChannelFlowerItemRightClicked() {
    lumo::guarded("LumoChannelFlower::onChannelFlowerItemRightClicked", [&] {
        _hideBox();
        emit channelFlowerItemRightClicked();
    });
}

// Without the box or its window nothing is hidden and the main window is not activated, but the
// caller still emits its signal.
void LumoChannelFlower::_hideBox() {
    comptr<ILumoAddonBox> box =
        getServiceInterface<ILumoAddonBox>(comRoot(), lumo::service::kChannelService);
    GexFrameWindow* window = box ? box->boxWindow() : nullptr;
    if (!window)
        return;
    window->hide();
    if (lumo::AppContext* app = lumo::AppContext::current())
        app->activateMainWindow(true);
}
