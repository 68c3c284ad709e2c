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

namespace gexfw::testing {

// Restores the stand-in's state: composition on, high-DPI scaling off with factor 1, no
// bus answers or calls, no tasks recorded. Frame windows stay with their owners, and
// widget classes that libraries registered when they loaded stay registered.
void reset();

// ---- Frame windows ------------------------------------------------------------------

// Gives a frame the named children of the client's channel frame: the loading view
// "loadingWidget" and the channel's main widget "channelMainWidget" (a graphics item).
void addChannelWidgets(GexFrameWindow* frame);
// GexWinAPI::IsCompositionEnabled answers this (true until set).
void setCompositionEnabled(bool enabled);
// Moves and sizes the frame's native window (no message is sent).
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

// ---- Task queue ---------------------------------------------------------------------

// "appendTask" or "appendBreakingTask" per task appended, in order.
QStringList appendedTasks();

}  // namespace gexfw::testing
