/*
 * Checks the cursor's process-wide switches without a display: visibility and the busy cursor
 * toggle, and XGetCursor stays -1 even after SetCursorDirty. XCursor::setPos reports through a
 * move callback the test installs, which ViewCachesTest removes after each case.
 */
#include "GuiTestEnvironment.h"

#include "gui/views/XCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CursorSwitches = ViewCachesTest;

TEST_F(CursorSwitches, HiddenAndBusyCursorsAreFlagsTheViewsRead)
{
    EXPECT_TRUE(XCursorVisible());
    XHideCursor();
    EXPECT_FALSE(XCursorVisible());
    XShowCursor();
    EXPECT_TRUE(XCursorVisible());

    // The toolkit's wait cursor works without a display too.
    XCursor::ShowBusyCursor();
    EXPECT_TRUE(XCursor::IsShowingBusyCursor());
    XCursor::HideBusyCursor();
    EXPECT_FALSE(XCursor::IsShowingBusyCursor());

    EXPECT_EQ(XGetCursor(), -1);
    SetCursorDirty();
    EXPECT_EQ(XGetCursor(), -1);
}

TEST_F(CursorSwitches, PointerMovesGoThroughTheTestSeam)
{
    std::vector<XPoint> moves;
    // The callback captures moves by reference; TearDown clears it before moves goes out of scope.
    XCursor::SetMoveProc([&](int32_t x, int32_t y) { moves.emplace_back(x, y); });
    XCursor::setPos(120, -4);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], XPoint(120, -4));
}

} // namespace
