// The process start-up usage report, sent once per process.
#pragma once

#include <cstdint>

void sendStartupUsageReport(uint64_t uid, uint32_t componentVersion, int64_t cefLoadMs,
                            int64_t processStartMs);
// The creation time of the calling process in milliseconds since 1970; 0 when unknown.
int64_t processCreationTimeMs();
