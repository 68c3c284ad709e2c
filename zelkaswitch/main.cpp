// A GUI program without a window of its own: its only interface is message boxes.
#include <windows.h>

#include "zelkaswitch/switcher.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return zelkaswitch::run();
}
