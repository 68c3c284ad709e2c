// The library's one export, as callers resolve it by name.
#pragma once

extern "C" {
// Copies the answer for the key `name` into `buffer` of `bufferChars` units, terminator
// included. 1 when the whole answer fitted; 0 when it was cut (the buffer holds as much
// as fits, terminated) or when an argument is null or the capacity is not positive (the
// buffer is untouched then). C linkage and the default (caller-cleans) convention.
int getProductInfo(const wchar_t* name, wchar_t* buffer, int bufferChars);
}

typedef int (*GetProductInfoFunction)(const wchar_t* name, wchar_t* buffer, int bufferChars);
