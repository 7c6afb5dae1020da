// Swiping: one drag sets a whole row or column of like controls to the value the first one
// had when the drag began.

#include "gui/views/XQView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ViewCaches.h"
#include "ViewTestApp.h"
#include "model/FloatParam.h"
#include "tests/model/ParamRecord.h"

namespace {

// A swipeable view on a parameter, as a fader or a mute button is.
class Member : public XQView
{
public:
    Member(XRect const& frame, char const* name, XParam* param) : XQView(frame), m_Param(param)
    {
        SetName(name);
        SetSwipeable(true);
    }
    XParam* GetParam() override { return m_Param; }
    bool IsEnabled() const override { return true; }

private:
    XParam* m_Param;
};

class Swiping : public ViewCachesTest
{
protected:
    void SetUp() override
    {
        ViewCachesTest::SetUp();
        top.Initialize();
        top.Show();
    }
    void TearDown() override
    {
        for (Member* m : members)
            delete m;
        members.clear();
        ViewCachesTest::TearDown();
    }

    FloatParam& NewParam(XParamInfo const& info)
    {
        params.push_back(std::make_unique<FloatParam>(&info));
        return *params.back();
    }
    Member& Add(XRect const& frame, char const* name, XParam& param, XQView* parent = nullptr)
    {
        members.push_back(new Member(frame, name, &param));
        (parent != nullptr ? parent : &top)->AddChild(members.back());
        return *members.back();
    }
    // Five faders 20 wide in a row at x 0, 30, 60, 90, 120, all at 0.
    void AddRow(char const* name = "fader")
    {
        for (int i = 0; i < 5; ++i)
            row.push_back(&Add(XRect(30 * i, 10, 30 * i + 20, 110), name, NewParam(range)));
    }
    double ValueOf(int i) { return row[static_cast<size_t>(i)]->GetParam()->GetValue(); }

    XParamInfo const range = ParamRecord(1, "fader", kUnitsPlain, 0.0, 1.0, 101);
    XParamInfo const otherRange = ParamRecord(1, "fader", kUnitsPlain, 0.0, 2.0, 101);
    XQView top{XRect(0, 0, 400, 300)};
    std::vector<std::unique_ptr<FloatParam>> params;
    std::vector<Member*> members;
    std::vector<Member*> row;
};

} // namespace

TEST_F(Swiping, RightwardSwipeSetsTheMembersPassedOnceEachAndBackLeftSetsTheFirst)
{
    AddRow();
    row[1]->GetParam()->ReadValue(0.5, false);
    top.SetSwipeChild(row[1]);
    top.SwipeChildren(XPoint{95, 50}); // onto the fourth
    EXPECT_EQ((std::vector<double>{0.0, 0.5, 0.5, 0.5, 0.0}),
              (std::vector<double>{ValueOf(0), ValueOf(1), ValueOf(2), ValueOf(3), ValueOf(4)}));

    // Members already set in this swipe are not set again, even when they changed since.
    row[2]->GetParam()->ReadValue(0.25, false);
    top.SwipeChildren(XPoint{5, 50});
    EXPECT_DOUBLE_EQ(0.5, ValueOf(0));
    EXPECT_DOUBLE_EQ(0.25, ValueOf(2));
}

TEST_F(Swiping, TheValueIsTheStartValueRoundedToFloatWhateverTheStartControlDoesLater)
{
    AddRow();
    row[0]->GetParam()->ReadValue(0.3, false);
    top.SetSwipeChild(row[0]);
    top.SwipeChildren(XPoint{35, 50});
    row[0]->GetParam()->ReadValue(0.9, false);
    top.SwipeChildren(XPoint{65, 50});
    EXPECT_EQ(static_cast<double>(0.3f), ValueOf(1));
    EXPECT_EQ(static_cast<double>(0.3f), ValueOf(2));
}

TEST_F(Swiping, StrangersAreLeftAlone)
{
    AddRow();
    // Between the second and the fourth: one of another range, one of another name, one
    // hidden and one inside a hidden panel.
    // Each is as tall as the row and stands in the gap between the second and the third.
    XQView panel(XRect(0, 10, 400, 110));
    top.AddChild(&panel);
    Member& otherRange_ = Add(XRect(51, 10, 59, 110), "fader", NewParam(otherRange));
    Member& otherName = Add(XRect(51, 10, 59, 110), "pan", NewParam(range));
    Member& hidden = Add(XRect(51, 10, 59, 110), "fader", NewParam(range));
    hidden.Hide();
    Member& inHiddenPanel = Add(XRect(51, 0, 59, 100), "fader", NewParam(range), &panel);
    panel.Hide();

    row[1]->GetParam()->ReadValue(1.0, false);
    top.SetSwipeChild(row[1]);
    top.SwipeChildren(XPoint{100, 50});
    EXPECT_DOUBLE_EQ(1.0, ValueOf(2));
    for (Member* m : {&otherRange_, &otherName, &hidden, &inHiddenPanel})
        EXPECT_DOUBLE_EQ(0.0, m->GetParam()->GetValue()) << m->GetName();
    top.RemoveChild(&panel);
}

TEST_F(Swiping, LeavingTheRowStraightUpSetsNothingUntilAnEdgeIsPassed)
{
    AddRow();
    row[2]->GetParam()->ReadValue(0.7, false);
    top.SetSwipeChild(row[2]);
    top.SwipeChildren(XPoint{70, 10}); // on the top edge: still on the start control
    top.SwipeChildren(XPoint{70, 5});
    for (int i : {0, 1, 3, 4})
        EXPECT_DOUBLE_EQ(0.0, ValueOf(i)) << i;
    top.SwipeChildren(XPoint{91, 5}); // onto the fourth, above it
    EXPECT_FLOAT_EQ(0.7f, static_cast<float>(ValueOf(3)));
    EXPECT_DOUBLE_EQ(0.0, ValueOf(4));
}

TEST_F(Swiping, DownwardColumnCountsMembersThatAlreadyHoldTheValue)
{
    // Four buttons 20 high in a column at y 0, 30, 60, 90.
    std::vector<Member*> column;
    for (int i = 0; i < 4; ++i)
        column.push_back(&Add(XRect(200, 30 * i, 260, 30 * i + 20), "mute", NewParam(range)));
    column[0]->GetParam()->ReadValue(1.0, false);
    column[2]->GetParam()->ReadValue(1.0, false);
    top.SetSwipeChild(column[0]);
    top.SwipeChildren(XPoint{230, 65}); // onto the third
    EXPECT_DOUBLE_EQ(1.0, column[1]->GetParam()->GetValue());
    EXPECT_DOUBLE_EQ(0.0, column[3]->GetParam()->GetValue());

    // The third counted as swiped: changed now, it is not set again on the way down.
    column[2]->GetParam()->ReadValue(0.0, false);
    top.SwipeChildren(XPoint{230, 95});
    EXPECT_DOUBLE_EQ(0.0, column[2]->GetParam()->GetValue());
    EXPECT_DOUBLE_EQ(1.0, column[3]->GetParam()->GetValue());
}

TEST_F(Swiping, SwipeEndsWhenRefusedClearedOrTheStartControlLeavesTheTree)
{
    AddRow();
    XQView plain(XRect(300, 0, 320, 20));
    top.AddChild(&plain);
    top.SetSwipeChild(&plain); // not swipeable
    EXPECT_EQ(nullptr, top.GetSwipeChild());

    // Taken out of a window that is not showing, it is found gone at the next step.
    top.SetSwipeChild(row[0]);
    top.RemoveChild(row[0]);
    top.SwipeChildren(XPoint{100, 50});
    EXPECT_EQ(nullptr, top.GetSwipeChild());
    EXPECT_DOUBLE_EQ(0.0, ValueOf(3));
    top.RemoveChild(&plain);

    top.SetSwipeChild(row[1]);
    delete row[1];
    members.erase(members.begin() + 1);
    EXPECT_EQ(nullptr, top.GetSwipeChild());
    top.SwipeChildren(XPoint{100, 50}); // nothing to swipe from: nothing happens
    EXPECT_DOUBLE_EQ(0.0, ValueOf(3));
}

TEST_F(Swiping, ADragOverTheWindowRunsTheSwipeStepAfterTheControlsMove)
{
    AddRow();
    row[0]->GetParam()->ReadValue(0.4, false);
    top.SetSwipeChild(row[0]);
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
    juce::Point<float> const at(45.0f - 0.0f, 40.0f); // in the first fader's coordinates
    juce::Time const now = juce::Time::getCurrentTime();
    juce::MouseEvent const drag(juce::Desktop::getInstance().getMainMouseSource(), at, left,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, row[0], row[0], now,
                                at, now, 1, false);
    row[0]->mouseDrag(drag);
    EXPECT_DOUBLE_EQ(static_cast<double>(0.4f), ValueOf(1));
    EXPECT_DOUBLE_EQ(0.0, ValueOf(2));
}
