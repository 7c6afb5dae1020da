/*
 * Holds cursor visibility and the busy flag in plain globals that views read, and sends pointer
 * moves either to the toolkit or to a replaceable procedure.
 */
#include "gui/views/XCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

bool s_CursorIsVisible = true;
bool XCursor::s_IsBusyCursorVisible = false;
int32_t gCurrentCursor = -1;

namespace {
// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
XCursor::MoveProc& moveProc()
{
    static XCursor::MoveProc proc;
    return proc;
}
} // namespace

void XHideCursor()
{
    s_CursorIsVisible = false;
}

void XShowCursor()
{
    s_CursorIsVisible = true;
}

bool XCursorVisible()
{
    return s_CursorIsVisible;
}

short XGetCursor()
{
    return static_cast<short>(gCurrentCursor & 0xFFFF);
}

void SetCursorDirty()
{
    gCurrentCursor = -1;
}

void XCursor::ShowBusyCursor()
{
    juce::MouseCursor::showWaitCursor();
    s_IsBusyCursorVisible = true;
}

void XCursor::HideBusyCursor()
{
    juce::MouseCursor::hideWaitCursor();
    s_IsBusyCursorVisible = false;
}

void XCursor::setPos(int32_t x, int32_t y)
{
    // An empty std::function tests false, so after SetMoveProc(nullptr) moves go to the toolkit
    // again.
    if (moveProc()) {
        moveProc()(x, y);
        return;
    }
    juce::Desktop::setMousePosition(juce::Point<int>(x, y));
}

void XCursor::SetMoveProc(MoveProc proc)
{
    moveProc() = std::move(proc);
}
