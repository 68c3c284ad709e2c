// The main browser's window lets mouse hits on the page's caption and border areas fall
// through to the channel frame window below it, so the client's frame keeps dragging
// and resizing. Owned by the app from the browser's creation to its close.
#pragma once

#include "lumocefcore/window.h"

class MainWindowMessageFilter : public minilib::IWindowMessageFilter {
public:
    explicit MainWindowMessageFilter(minilib::Window* window) : m_window(window) {}
    bool filter(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    minilib::Window* m_window;
};
