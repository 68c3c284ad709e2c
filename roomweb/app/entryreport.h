// The usage reports of a channel entry.
#pragma once

#include "lumocefcore/reports.h"

// Sends one report filled by `fill` under the report's lock; nothing is sent while the
// report lacks its common fields.
template <typename Fill>
void sendEntryReport(Fill fill) {
    LumoCefPerformReport* report = LumoCefPerformReport::getInstance();
    LumoCefPerformReportLocker lock;
    if (!report->isHasCommonInfo())
        return;
    fill(report);
    report->reportByPCSdkEx("40003097");
}
