// The time-code fields: their format, what they accept, stepping and repairing SMPTE text,
// commits into a time parameter, notices from it, the background picture and the master
// time field.

#include "gui/lists/XTimeView.h"

#include "TextEditTestSupport.h"

#include "gui/views/XImage.h"
#include "model/TimeParam.h"
#include "tests/views/RecordingCanvas.h"

namespace {

// The fixture builds time views from a description, clears the master-time target after each test,
// and reads back what a field shows and which of its fields is picked.
class TimeField : public TextFieldTest
{
protected:
    void TearDown() override
    {
        // A test whose assertion fails returns before its own reset, and its local catcher is then
        // destroyed; clearing the target here keeps later messages from reaching it.
        TestApp().SetMessageTarget(kXMsgMasterTime, nullptr);
        TextFieldTest::TearDown();
    }
    template <class View = XTimeView>
    View* Make(XMessage& desc, XRect frame = XRect(10, 10, 130, 30))
    {
        auto* view = new View;
        // The frame is set before the description is parsed because a background picture in the
        // description resizes the frame, as the picture test checks; setting the frame afterwards
        // would replace that size.
        view->SetFrame(frame);
        view->ParseDesc(desc);
        return Add(view);
    }
    static std::string Shown(XTextEditView* field)
    {
        XString text;
        field->GetText(text);
        return text.CStr();
    }
    // Picks the field the cursor stands in, as a double click does.
    static void PickField(XTimeView* view, int32_t cursor)
    {
        // The cursor is placed first so that SetSelToField finds the field around it; for
        // "00:59:59:00", cursor 8 picks columns 6..8 (seconds) and cursor 5 picks 3..5 (minutes).
        XTextEdit* edit = view->GetEdit();
        edit->SetCursor(cursor, 0);
        XPoint start;
        XPoint end;
        edit->SetSelToField(start, end);
        edit->SetSelectionRange(start, end, false);
        // The cursor is set again after the selection so that it ends at the given column, which
        // the notice test expects.
        edit->SetCursor(cursor, 0);
    }
};

} // namespace

TEST_F(TimeField, FormatWordIsReadInAnyCase)
{
    // Each word is parsed by a fresh view; "frames" is read as the samples format.
    struct Case
    {
        char const* word;
        TimeFormatType expect;
    } const cases[] = {
        {"smpte", kTimeFormatSMPTE}, {"SMPTE", kTimeFormatSMPTE}, {"Bbt", kTimeFormatBBT},
        {"samples", kTimeFormatSamples}, {"frames", kTimeFormatSamples},
    };
    for (Case const& c : cases) {
        XMessage desc;
        desc.AddString("timeformat", c.word);
        EXPECT_EQ(c.expect, Make(desc)->GetTimeFormat()) << c.word;
    }
}

TEST_F(TimeField, OnlyDigitsColonsAndPointsCanBeTyped)
{
    XMessage desc;
    desc.AddString("timeformat", "SMPTE");
    XTimeView* view = Make(desc);
    view->MakeFocus(true);
    XTextEdit* edit = view->GetEdit();
    // Only a time edit filters what is typed, so the test checks that the view's edit is one.
    EXPECT_TRUE(edit->GetIsTimeEdit());
    // The field is emptied without a notice, so nothing reaches a parameter before typing.
    view->SetText(XUString(""), false);
    Type(edit, "1a:2.b");
    EXPECT_EQ("1:2.", Text(edit));
    // Letters beyond ASCII whose low byte is a digit, ":" or "." ("İ", "ĺ", "Į"), and digits
    // of other scripts, are refused too.
    for (uint32_t letter : {0x130u, 0x13Au, 0x12Eu, 0x663u, 0xFF11u})
        Press(edit, letter);
    EXPECT_EQ("1:2.", Text(edit));
}

// The seconds field is picked before stepping; after the repair, the parameter holds the same
// SMPTE time the field shows, never 00:59:60:00, and stepping down from 59 seconds gives 58 in
// both.
TEST_F(TimeField, SteppingPastAFieldIsRepairedAndReachesTheParameter)
{
    TimeParam locate(XTime("00:59:59:00", kTimeFormatSMPTE).GetSMPTE());
    XMessage desc;
    desc.AddString("timeformat", "SMPTE");
    desc.AddPointer("param", &locate);
    XTimeView* view = Make(desc);
    EXPECT_EQ("00:59:59:00", Shown(view));
    view->MakeFocus(true);
    PickField(view, 8);
    // The engine steps to 00:59:60:00 without carrying; completing the step repairs it.
    Press(view->GetEdit(), kXKeyUp);
    EXPECT_EQ("00:59:59:00", Shown(view));
    EXPECT_EQ("00:59:59:00", std::string(locate.GetTime().GetValueStr(kTimeFormatSMPTE).CStr()));
    EXPECT_EQ("6..8", Sel(view->GetEdit())) << "the field stays picked for the next step";

    Press(view->GetEdit(), kXKeyDown);
    EXPECT_EQ("00:59:58:00", Shown(view));
    EXPECT_EQ("00:59:58:00", std::string(locate.GetTime().GetValueStr(kTimeFormatSMPTE).CStr()));
}

TEST_F(TimeField, CommitsTakeReadableTimesOnly)
{
    TimeParam locate(kTimeFormatSMPTE);
    XMessage desc;
    desc.AddString("timeformat", "SMPTE");
    desc.AddPointer("param", &locate);
    XTimeView* view = Make(desc);
    // The cases run in order on one view: the unreadable text in the second case falls back to the
    // time the first case committed, and the third commits that same time again.
    struct Case
    {
        char const* typed;
        char const* expectShown;
        char const* expectParam;
    } const cases[] = {
        {"01:02:03:04", "01:02:03:04", "01:02:03:04"},
        {"1:2:x", "01:02:03:04", "01:02:03:04"}, // not a time code: the stored time again
        {"01:02:03:04", "01:02:03:04", "01:02:03:04"}, // unchanged
    };
    for (Case const& c : cases) {
        view->SetText(XUString(c.typed), false);
        // A commit is simulated by sending the edit-committed message straight to the view.
        XMessage commit(kXMsgEditCommitted);
        view->ReceiveMessage(&commit);
        EXPECT_EQ(c.expectShown, Shown(view)) << c.typed;
        EXPECT_EQ(c.expectParam, std::string(locate.GetTime().GetValueStr(kTimeFormatSMPTE).CStr())) << c.typed;
    }
}

// A notice whose time equals the shown one keeps the picked minutes field (3..5) and the cursor at
// 5; only a real change, here to 20 seconds, rewrites the text.
TEST_F(TimeField, NoticeOfTheSameTimeLeavesTheEditingAlone)
{
    TimeParam locate(XTime("00:00:10:00", kTimeFormatSMPTE).GetSMPTE());
    XMessage desc;
    desc.AddString("timeformat", "SMPTE");
    desc.AddPointer("param", &locate);
    XTimeView* view = Make(desc);
    view->MakeFocus(true);
    PickField(view, 5);
    XTextEdit* edit = view->GetEdit();
    locate.Notify(kParamChanged);
    EXPECT_EQ("3..5", Sel(edit));
    EXPECT_EQ(5, edit->GetCursor().x);
    locate.SetValueTime(XTime("00:00:20:00", kTimeFormatSMPTE), true);
    EXPECT_EQ("00:00:20:00", Shown(view));
}

TEST_F(TimeField, SubframesShowOnlyInTheOrdinaryField)
{
    // The five members are hours, minutes, seconds, frames and subframes, as the expected
    // "00:01:09:03.45" shows after seconds become 9.
    SMPTE withSubframes{0, 1, 2, 3, 45};
    TimeParam locate(withSubframes);
    XMessage desc;
    desc.AddString("timeformat", "SMPTE");
    desc.AddPointer("param", &locate);
    XTimeView* plain = Make(desc);
    XMessage masterDesc;
    masterDesc.AddString("timeformat", "SMPTE");
    masterDesc.AddPointer("param", &locate);
    MasterTimeView* master = Make<MasterTimeView>(masterDesc);
    SMPTE later = withSubframes;
    later.seconds = 9;
    // Both views watch the same parameter, so one change updates both; the plain field shows the
    // subframes and the master field shows only up to the frames.
    locate.SetValueTime(XTime(later), true);
    EXPECT_EQ("00:01:09:03.45", Shown(plain));
    EXPECT_EQ("00:01:09:03", Shown(master));
}

TEST_F(TimeField, MasterFieldSendsTheEnteredTimeToTheApplication)
{
    MessageCatcher catcher;
    TestApp().SetMessageTarget(kXMsgMasterTime, &catcher);
    XMessage desc;
    // In the samples format the typed "48000" is sent as the double 48000 under "timestamp".
    desc.AddString("timeformat", "samples");
    MasterTimeView* master = Make<MasterTimeView>(desc);
    master->SetText(XUString("48000"), false);
    master->EditComplete();
    // The message loop turns before the count, so a posted message is counted as well as a sent
    // one.
    Turn();
    ASSERT_EQ(1u, catcher.messages.size());
    EXPECT_DOUBLE_EQ(48000.0, catcher.messages[0].GetDouble("timestamp"));
    TestApp().SetMessageTarget(kXMsgMasterTime, nullptr);
    TestApp().RemoveHandler(&catcher);
}

TEST_F(TimeField, BackgroundPictureSizesTheFieldAndReplacesTheErase)
{
    XMessage desc;
    desc.AddString("imagename", "btn_audi_norm.png");
    XTimeView* view = Make(desc, XRect(20, 30, 60, 50));
    ASSERT_NE(nullptr, view->GetBackgroundImage());
    int32_t const w = view->GetBackgroundImage()->GetWidth();
    int32_t const h = view->GetBackgroundImage()->GetHeight();
    // The picture's size replaces the given frame's size and keeps its corner (20, 30).
    EXPECT_EQ(XRect(20, 30, 20 + w, 30 + h), view->GetFrame());
    // The clipping child is inset one pixel on each side, so it is w - 2 wide, the same width as
    // the edit.
    EXPECT_EQ(XRect(1, 1, w - 1, h - 1), view->GetClippingChild()->GetFrame());
    EXPECT_EQ(w - 2, view->GetEdit()->Width()) << "a time field's edit is as wide as what shows";
    RecordingCanvas canvas;
    view->Draw(canvas);
    // With a background picture, the view blits the picture and never erases its rectangle.
    EXPECT_TRUE(canvas.CallsStartingWith("EraseRect").empty());
    EXPECT_FALSE(canvas.CallsStartingWith("StretchBlit").empty() && canvas.CallsStartingWith("Blit").empty());
}
