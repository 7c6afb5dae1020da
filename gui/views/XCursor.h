#pragma once
// The mouse cursor switches of the view system: hidden while a control drags, the busy
// cursor while the program works, and moving the pointer back where a drag began.
// Views ask these flags for the cursor they show.

#include <cstdint>
#include <functional>

void XHideCursor();
void XShowCursor();
bool XCursorVisible();

// The low 16 bits of the current cursor number; nothing ever selects one, so -1.
short XGetCursor();
void SetCursorDirty();

class XCursor
{
public:
    static void ShowBusyCursor();
    static void HideBusyCursor();
    static bool IsShowingBusyCursor() { return s_IsBusyCursorVisible; }

    // Moves the mouse pointer to a screen position.
    static void setPos(int32_t x, int32_t y);

    // Tests see pointer moves here instead of the real pointer moving; null restores it.
    using MoveProc = std::function<void(int32_t x, int32_t y)>;
    static void SetMoveProc(MoveProc proc);

    static bool s_IsBusyCursorVisible;
};

extern bool s_CursorIsVisible;
extern int32_t gCurrentCursor;
