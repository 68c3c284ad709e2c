// What the COM sources share: the steps that tests make fail, and the WMI locator that
// CoCreateInstance makes.
#pragma once

#include <objbase.h>

#include "win32/testing.h"

namespace win32::detail {

bool wmiStepFails(win32::testing::WmiStep step);
// The WMI locator asked of CoCreateInstance, answered as CoCreateInstance answers.
HRESULT createWmiLocator(IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

}  // namespace win32::detail
