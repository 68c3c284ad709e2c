// Test controls of the crash-report stand-in. Only tests and stand-in programs include this.
#pragma once

#include <QStringList>

namespace crashreport::testing {

// Restores the stand-in's state: no calls recorded, no callback, InitBugReport answering 1.
void reset();

// Calls of the exports, in order: "InitBugReport(quarn2,2.1.2.0,quarn2)",
// "SetShowReportUI(1)", "SetCrashCallBack", "SetCustomProperty(ProcessType,_renderer)".
QStringList calls();
// What InitBugReport answers (1 at start).
void setInitResult(int result);
// Calls the registered callback as a crash would; -1 without one.
int crash(const char* stack, int length);

}  // namespace crashreport::testing
