// Stand-in for the Windows API header. Only the types, constants and functions that
// this project calls are declared; each is emulated inside the process (see src/).
#pragma once

#include "win32/types.h"
#include "win32/handles.h"
#include "win32/module.h"
#include "win32/process.h"
#include "win32/window.h"
