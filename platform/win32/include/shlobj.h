// Stand-in for the shell's header: the special folders.
#pragma once

#include <windows.h>

#include "win32/shell.h"
