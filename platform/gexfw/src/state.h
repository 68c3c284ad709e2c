// The parts of gexfw::testing::reset(), each beside the state it restores.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

namespace gexfw::detail {

// A slot the client calls by name, without arguments.
struct SlotCall {
    QPointer<QObject> receiver;
    QString slot;
};
// Calls each slot whose receiver still lives, in order, outside any lock of the caller's
// (a slot may register or withdraw); returns how many were called.
int callSlots(const std::vector<SlotCall>& calls);

void resetBus();
void resetComposition();
void resetHighDpi();
void resetTasks();
void resetHotkeys();
void resetSettings();
void resetHttp();
// Records a call of the framework's caches ("loadImage(path)") beside the HTTP cache's.
void recordCacheCall(const QString& call);
void resetDrawing();
void resetTextUtils();
void resetMessageBoxes();
void resetTextEdits();
void resetTheme();

}  // namespace gexfw::detail
