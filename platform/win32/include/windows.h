// Stand-in for the Windows API header. Only the types, constants and functions that
// this project calls are declared; each is emulated inside the process (see src/).
#pragma once

#include "win32/types.h"
#include "win32/handles.h"
#include "win32/module.h"
#include "win32/process.h"
#include "win32/synch.h"
#include "win32/registry.h"
#include "win32/msgbox.h"
#include "win32/files.h"
#include "win32/process_ansi.h"
#include "win32/winmain.h"
#include "win32/window.h"
#include "win32/geometry.h"
#include "win32/filemapping.h"
#include "win32/memory.h"
#include "win32/gdi.h"
#include "win32/localtime.h"
#include "win32/profile.h"
#include "win32/sysinfo.h"
#include "win32/event.h"
