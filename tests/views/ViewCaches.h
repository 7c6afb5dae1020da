#pragma once
// The view system keeps fonts, images, skins, colours, styles, cursor flags, scratch
// canvases and what the last description set (colours, justification, font, which later
// descriptions take) for the whole process. Tests start each case from that empty state so
// that no case sees what an earlier one loaded.

#include "foundation/XLog.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XCursor.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XFont.h"
#include "gui/views/XQView.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"

#include <gtest/gtest.h>

inline void ResetViewCaches()
{
    XStyle::ResetAll();
    XFont::ResetAll();
    XResourceMgr::Instance()->ResetAll();
    XColorDictionary::s_GlobalColorDictionary.Clear();
    ResetScratchCanvases();
    XShowCursor();
    XCursor::s_IsBusyCursorVisible = false;
    XCursor::SetMoveProc(nullptr);
    XDesktop::SetScreenSource(nullptr);
    XQView::s_LastForeColor = XQView::s_LastBackColor = XQView::s_LastTextColor = gBlackRGB;
    XQView::s_LastTemplateFont = nullptr;
    gLastTextJustify = kXJustifyLeft;
}

// A test whose case starts and ends with the view system's caches empty.
class ViewCachesTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetViewCaches(); }
    void TearDown() override { ResetViewCaches(); }
};
