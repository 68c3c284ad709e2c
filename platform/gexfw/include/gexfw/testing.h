// Test controls of the UI-framework stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>
#include <functional>

class GexFrameWindow;
class QObject;

namespace gexfw::testing {

// Restores the stand-in's state: composition on, high-DPI scaling off with factor 1, no
// bus answers or calls, no tasks recorded, no hot keys or setting-tag registrations held
// (registrations accepted), no settings stored or written, names formatted as they are.
// Frame windows stay with their owners, and widget classes that libraries registered when
// they loaded stay registered.
void reset();

// ---- Frame windows ------------------------------------------------------------------

// Gives a frame the named children of the client's channel frame: the loading view
// "loadingWidget" and the channel's main widget "channelMainWidget" (a graphics item).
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

// ---- Text helpers -------------------------------------------------------------------

// gextextutils::formatName gives what `format` makes of the name (an empty function: the
// name as it is).
void setNameFormat(std::function<QString(const QString&)> format);

}  // namespace gexfw::testing
