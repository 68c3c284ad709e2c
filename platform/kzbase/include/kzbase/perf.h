// The client's performance log: a table of strings and begin/end records.
#pragma once

#include <cstdint>

namespace Perf {

enum RecordKind { Begin = 1, End = 2 };

// The id of `text` in the performance string table, added on first use.
uint16_t AddToStrTable(const char* text);
int GetPerfLogLevel();
void Record(int kind, uint16_t level, uint16_t nameId, uint16_t extraId);

}  // namespace Perf
