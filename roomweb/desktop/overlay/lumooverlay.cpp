#include "roomweb/desktop/overlay/lumooverlay.h"

#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include "roomweb/core/boundary.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"

LumoOverlay::LumoOverlay(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Overlay"));
    if (parent)
        parent->setProperty("Overlay", QVariant::fromValue<QObject*>(this));
    d = std::make_unique<LumoOverlayPrivate>(this);
}

LumoOverlay::~LumoOverlay() {
    // While this object and its private part are whole: the pages hearing of the links'
    // ends may still call it.
    d->stopServer();
}

bool LumoOverlay::startOverlay(uint pid, uint threadId, QVariantMap params) {
    return lumo::guarded("LumoOverlay::startOverlay", false,
                         [&] { return d->startOverlay(pid, threadId, params); });
}

void LumoOverlay::stopOverlay(uint pid) {
    lumo::guarded("LumoOverlay::stopOverlay", [&] { d->stopOverlay(pid); });
}

void LumoOverlay::intercept(uint pid, bool value) {
    OverlayInterceptCommand command;
    command.intercept = value;
    d->sendCommand(pid, OverlayMessage::command(command));
}

quint32 LumoOverlay::processId(uint windowId) {
    return d->processId(windowId);
}

void LumoOverlay::notifyFrameUpdate(uint pid, uint windowId) {
    OverlayFrameBufferCommand command;
    command.windowId = windowId;
    d->sendCommand(pid, OverlayMessage::command(command));
}

void LumoOverlay::notifyCursorChanged(uint pid, QString cursor) {
    OverlayCursorCommand command;
    command.cursor = cursor.toStdString();
    d->sendCommand(pid, OverlayMessage::command(command));
}

QFuture<QVariantList> LumoOverlay::enumGame(QVariantList gameWindowNames) {
    return QtConcurrent::run(QThreadPool::globalInstance(), &LumoOverlayPrivate::enumGameWindows,
                             gameWindowNames);
}

void LumoOverlay::hideWindow(uint pid) {
    OverlayShowCommand command;
    command.show = false;
    d->sendCommand(pid, OverlayMessage::command(command));
}

void LumoOverlay::closeWindow(uint pid) {
    if (d->isLinked(pid)) {
        emit sigOverlay2Channel({{QStringLiteral("type"), QStringLiteral("CloseWindow")},
                                 {QStringLiteral("pid"), pid}});
    }
}

void LumoOverlay::Channel2Overlay(QVariantMap info) {
    emit sigChannel2Overlay(info);
}

void LumoOverlay::Overlay2Channel(QVariantMap info) {
    emit sigOverlay2Channel(info);
}
