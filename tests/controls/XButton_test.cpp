// The push button driven headless: presses and releases as the toolkit delivers them, keys,
// held modifiers and the mouse through the input seams, timer pulses through the looper
// with an injected clock; what reaches the parameter, the invoked messages and the signals.

#include "gui/controls/XButton.h"

#include "ControlTestSupport.h"

#include "gui/controls/XSynchBlinker.h"
#include "gui/views/XImage.h"
#include "tests/views/ResourceFolder.h"

#include <string>

namespace {

// Keeps the order in which a button's signals reach their slots.
class SignalLog : public XTrackable
{
public:
    // Connects one slot to each of the button's three signals, and each slot appends its own name,
    // so the log shows the order in which the button fired them (for example down, up, click for a
    // full click).
    explicit SignalLog(XButton& button)
    {
        button.downSignal.connect(this, &SignalLog::down);
        button.upSignal.connect(this, &SignalLog::up);
        button.clickSignal.connect(this, &SignalLog::click);
    }
    void down() { events.emplace_back("down"); }
    void up() { events.emplace_back("up"); }
    void click() { events.emplace_back("click"); }

    // The tests compare this whole vector, so a missing or extra signal fails the check as surely
    // as a wrong order.
    std::vector<std::string> events;
};

class Button : public ControlsTest
{
protected:
    // Every button registered through Add is detached and deleted before the base fixture tears
    // down. A test that deletes a button itself must pop it from children first, or it would be
    // deleted twice here.
    void TearDown() override
    {
        for (XQView* child : children) {
            window.RemoveChild(child);
            delete child;
        }
        ControlsTest::TearDown();
    }

    // The button joins the window (initialised and attached, on the application's looper).
    template <class B>
    B* Add(B* button)
    {
        // The returned pointer keeps the caller's type B, so derived buttons need no cast.
        window.AddChild(button);
        children.push_back(button);
        return button;
    }
    // A button of each kind the input cases share, on the parameter; a message button
    // sends the message to the catcher.
    enum class Kind { Plain, Message, Radio, Toggle, Momentary };
    // Every kind gets the same 40x20 frame at the origin, so the fixture's default click point
    // (5,5) lies inside. Only Radio, Toggle and Momentary are bound to the parameter. Plain and
    // Message buttons leave it untouched, which the shared cases rely on when they expect it to
    // stay at 0.
    XButton* AddOfKind(Kind kind, FloatParam& param, MessageCatcher& catcher, uint32_t message)
    {
        XButton* button = nullptr;
        switch (kind) {
        case Kind::Plain: button = Add(new XButton(XRect(0, 0, 40, 20), "Plain")); break;
        case Kind::Message:
            button = Add(new XButton(XRect(0, 0, 40, 20), "Send", XMessage(message)));
            button->SetTarget(&catcher, nullptr);
            break;
        case Kind::Radio:
            button = Add(new XButton(XRect(0, 0, 40, 20), "Radio", &param));
            // A match value of 1 means a click drives the parameter to 1, the same value a toggle
            // reaches by stepping from 0.
            button->SetMatchValue(1.0f);
            break;
        case Kind::Toggle: button = Add(new XButton(XRect(0, 0, 40, 20), "Toggle", &param)); break;
        case Kind::Momentary: {
            button = Add(new XButton(XRect(0, 0, 40, 20), "Hold", &param));
            // The momentary style is given the way a skin gives it, as a "style" string in a
            // description message.
            XMessage desc;
            desc.AddString("style", "momentary");
            button->ParseDesc(desc);
            break;
        }
        }
        return button;
    }
    // A press and release at the point, as the toolkit delivers a left click.
    static void Click(XButton& b, XPoint at = XPoint(5, 5), XPoint releaseAt = XPoint(5, 5))
    {
        b.MouseDown(at, kXMouseLeft);
        b.MouseUp(releaseAt, kXMouseLeft);
    }

    // The window stands at the origin and is 300x200, so kOutside at (500,500) is off it and off
    // every button the tests place.
    TestWindow window{XRect(0, 0, 300, 200)};
    std::vector<XQView*> children;
};

XPoint const kOutside(500, 500);

} // namespace

TEST_F(Button, MatchButtonsOnOneParameterLightExactlyForTheirValue)
{
    // Both buttons share one parameter running from 0 to 1. Each is lit only while the parameter
    // equals its own match value, so at the starting value 0 only internal lights.
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam mode(&info);
    InputEventLog log;
    log.Attach(mode);
    XButton* internal = Add(new XButton(XRect(0, 0, 40, 20), "Internal", &mode));
    XButton* external = Add(new XButton(XRect(0, 30, 40, 50), "External", &mode));
    internal->SetMatchValue(0.0f);
    external->SetMatchValue(1.0f);
    EXPECT_TRUE(internal->IsLit(internal->GetValue()));
    EXPECT_FALSE(external->IsLit(external->GetValue()));

    // A click on a match button sends one complete gesture: begin, the match value as an absolute
    // value (1), then end.
    Click(*external);
    EXPECT_EQ((std::vector<int32_t>{kParamEventBegin, kParamEventValue, kParamEventEnd}), log.Types());
    EXPECT_FLOAT_EQ(1.0f, log.events[1].value);
    EXPECT_DOUBLE_EQ(1.0, mode.GetValue());
    EXPECT_FALSE(internal->IsLit(internal->GetValue()));
    EXPECT_TRUE(external->IsLit(external->GetValue()));

    // The log is cleared so the second click's events are counted alone. Clicking the lit button
    // again still sends a full three-event gesture with the value 1; it does not toggle back to 0.
    log.events.clear();
    Click(*external); // the lit one again: the same value, it stays lit
    EXPECT_EQ(3u, log.events.size());
    EXPECT_FLOAT_EQ(1.0f, log.events[1].value);
    EXPECT_TRUE(external->IsLit(external->GetValue()));
    EXPECT_FALSE(external->IsDown());
}

TEST_F(Button, MomentaryButtonHoldsOneWhileDownAlsoWhenLetGoOutside)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam held(&info);
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Hold", &held));
    XMessage desc;
    desc.AddString("style", "momentary");
    button->ParseDesc(desc);
    // The log is attached only after the style is set. The press and release then show up as a
    // bare begin and end, with no value event between them, even though the parameter does go to 1
    // and back to 0.
    InputEventLog log;
    log.Attach(held);

    button->MouseDown(XPoint(5, 5), kXMouseLeft);
    EXPECT_DOUBLE_EQ(1.0, held.GetValue());
    // The release is outside the button, yet the held value still falls back to 0.
    button->MouseUp(kOutside, kXMouseLeft);
    EXPECT_DOUBLE_EQ(0.0, held.GetValue());
    EXPECT_EQ((std::vector<int32_t>{kParamEventBegin, kParamEventEnd}), log.Types());
}

TEST_F(Button, ParameterButtonWithoutMatchValueStepsByItsDelta)
{
    XParamInfo const info = ParamRecord(1, "onoff", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam onOff(&info);
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Toggle", &onOff));
    InputEventLog log;
    log.Attach(onOff);
    // Without a match value, a click sends a steps event of +1 rather than an absolute value. On
    // an on/off parameter, the second click brings the value back to 0.
    Click(*button);
    ASSERT_EQ(3u, log.events.size());
    EXPECT_EQ(kParamEventSteps, log.events[1].type);
    EXPECT_FLOAT_EQ(1.0f, log.events[1].value);
    EXPECT_DOUBLE_EQ(1.0, onOff.GetValue());
    EXPECT_TRUE(button->IsLit(button->GetValue()));
    Click(*button);
    EXPECT_DOUBLE_EQ(0.0, onOff.GetValue()) << "an on/off parameter toggles";
    EXPECT_FALSE(button->IsLit(button->GetValue()));
}

TEST_F(Button, HeldRepeatButtonInvokesEveryPulseWhileTheMouseIsOverIt)
{
    // The injected clock starts at a fixed count and moves only when the test advances it, so each
    // pulse the looper runs on Turn is deterministic.
    XManualClock clock(9000000000ull);
    XScopedClock useClock(&clock);
    MessageCatcher catcher;
    XButton* button = Add(new XButton(XRect(10, 10, 50, 30), "Repeat", XMessage(321)));
    button->SetTarget(&catcher, nullptr);
    XMessage desc;
    desc.AddString("style", "repeatClick");
    button->ParseDesc(desc);
    // The button's frame starts at (10,10), so the queried position (20,20) lies over it. Holding
    // the left-button modifier makes the repeat logic see the mouse as still pressed.
    XPoint mouse(20, 20); // global: the window stands at the origin
    SetMousePositionQuery([&mouse] { return mouse; });
    Hold(juce::ModifierKeys::leftButtonModifier);

    button->MouseDown(XPoint(5, 5), kXMouseLeft);
    // The press itself sends nothing; the first message comes only with a pulse.
    Turn();
    EXPECT_TRUE(catcher.messages.empty());
    // Each 210 ms advance followed by a Turn yields exactly one invocation, so after three pulses
    // three messages have arrived.
    for (size_t pulse = 1; pulse <= 3; ++pulse) {
        clock.AdvanceMilliseconds(210);
        Turn();
        EXPECT_EQ(pulse, catcher.messages.size());
    }
    mouse = XPoint(100, 100); // off the button: the pulses go on but invoke nothing
    clock.AdvanceMilliseconds(210);
    Turn();
    EXPECT_EQ(3u, catcher.messages.size());
    // Releasing over the button adds a fourth message. The later 420 ms advance adds none, because
    // the release stopped the repeat.
    button->MouseUp(XPoint(5, 5), kXMouseLeft);
    Turn();
    EXPECT_EQ(4u, catcher.messages.size()) << "the release inside invokes once more";
    clock.AdvanceMilliseconds(420);
    Turn();
    EXPECT_EQ(4u, catcher.messages.size()) << "the repeat ends with the release";

    // No Turn runs between this press and its release outside, so no pulse can fire, and the
    // release itself invokes nothing.
    button->MouseDown(XPoint(5, 5), kXMouseLeft);
    button->MouseUp(kOutside, kXMouseLeft);
    Turn();
    EXPECT_EQ(4u, catcher.messages.size()) << "a release outside invokes nothing";
}

TEST_F(Button, SignalsFireOnlyAtAReleaseOverTheButton)
{
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Plain"));
    SignalLog signals(*button);
    // Pressing fires "down" and lights the plain button. The release outside darkens it and fires
    // neither "up" nor "click", so the later full click appends down, up, click after that lone
    // down.
    button->MouseDown(XPoint(5, 5), kXMouseLeft);
    EXPECT_TRUE(button->IsLit(button->GetValue())) << "a plain button lights while held";
    button->MouseUp(kOutside, kXMouseLeft);
    EXPECT_FALSE(button->IsLit(button->GetValue()));
    Click(*button);
    EXPECT_EQ((std::vector<std::string>{"down", "down", "up", "click"}), signals.events);
}

// Pressed, dragged off and let go elsewhere, a button does nothing, whatever it works on;
// dragged back over it before the release, it acts.
TEST_F(Button, APressLetGoElsewhereIsTakenBack)
{
    // The toggle cases take the on/off parameter, because a toggle's click is a step of +1. The
    // other kinds use the 0-to-1 parameter.
    XParamInfo const pair = StepsRecord(0.0, 1.0, 1);
    XParamInfo const onOff = ParamRecord(1, "onoff", kUnitsOnOff, 0.0, 1.0, 1);
    struct Case
    {
        char const* what;
        Kind kind;
        bool backOver; // dragged back over the button before the release
    } const cases[] = {
        {"plain button", Kind::Plain, false},       {"plain button, back over it", Kind::Plain, true},
        {"message button", Kind::Message, false},   {"message button, back over it", Kind::Message, true},
        {"radio button", Kind::Radio, false},       {"radio button, back over it", Kind::Radio, true},
        {"toggle", Kind::Toggle, false},            {"toggle, back over it", Kind::Toggle, true},
    };
    // Each case builds a fresh catcher, parameter, log and button, and removes its button at the
    // end. Every case therefore runs on a window holding that one button alone, so there is no
    // like button to swipe to.
    for (Case const& c : cases) {
        MessageCatcher catcher;
        FloatParam param(c.kind == Kind::Toggle ? &onOff : &pair);
        InputEventLog log;
        log.Attach(param);
        XButton* button = AddOfKind(c.kind, param, catcher, 77);
        SignalLog signals(*button);
        button->MouseDown(XPoint(5, 5), kXMouseLeft);
        EXPECT_TRUE(button->IsPressedInside()) << c.what;
        // Dragging off clears IsPressedInside before any release is seen.
        button->MouseMove(kOutside, kXMouseLeft);
        EXPECT_FALSE(button->IsPressedInside()) << c.what << ": dragged off, it no longer looks pressed";
        if (c.backOver)
            button->MouseMove(XPoint(6, 6), kXMouseLeft);
        button->MouseUp(c.backOver ? XPoint(6, 6) : kOutside, kXMouseLeft);
        Turn();

        // Only a release back over the button acts. Then the signals are down, up, click, and only
        // a Message button sends its message. Radio reaches 1 by its match value and Toggle
        // reaches 1 by one step. A press that is taken back still closes the parameter's gesture
        // with begin and end.
        bool const acts = c.backOver;
        std::vector<std::string> const heard =
            acts ? std::vector<std::string>{"down", "up", "click"} : std::vector<std::string>{"down"};
        EXPECT_EQ(heard, signals.events) << c.what;
        EXPECT_EQ(c.kind == Kind::Message && acts ? 1u : 0u, catcher.messages.size()) << c.what;
        bool const onParam = c.kind == Kind::Radio || c.kind == Kind::Toggle;
        EXPECT_DOUBLE_EQ(onParam && acts ? 1.0 : 0.0, param.GetValue()) << c.what;
        if (onParam) {
            std::vector<int32_t> const expected =
                acts ? std::vector<int32_t>{kParamEventBegin, c.kind == Kind::Radio ? kParamEventValue : kParamEventSteps,
                                            kParamEventEnd}
                     : std::vector<int32_t>{kParamEventBegin, kParamEventEnd};
            EXPECT_EQ(expected, log.Types()) << c.what << ": the gesture still ends";
        }
        EXPECT_FALSE(button->IsDown()) << c.what;
        // The test deletes this button itself, so it is popped from children to keep TearDown from
        // deleting it again.
        window.RemoveChild(button);
        children.pop_back();
        delete button;
    }
}

// Dragged off towards like buttons, a parameter button's press becomes a swipe: it takes
// effect then, and the swipe carries the new value across.
TEST_F(Button, APressDraggedOntoLikeButtonsSwipesTheNewValue)
{
    // Three buttons on separate on/off parameters. The second sits beside the first on the same
    // row; the lone one is placed lower and has no like button next to it.
    XParamInfo const onOff = ParamRecord(1, "onoff", kUnitsOnOff, 0.0, 1.0, 1);
    FloatParam first(&onOff), second(&onOff), lone(&onOff);
    XButton* a = Add(new XButton(XRect(0, 0, 40, 20), "Mute", &first));
    Add(new XButton(XRect(50, 0, 90, 20), "Mute", &second));
    XButton* alone = Add(new XButton(XRect(0, 100, 40, 120), "Solo", &lone));

    a->MouseDown(XPoint(5, 5), kXMouseLeft);
    // The drag onto the like button already reads 1 on the first parameter: the press took effect
    // as it became a swipe.
    a->MouseMove(XPoint(60, 5), kXMouseLeft); // over the second
    EXPECT_DOUBLE_EQ(1.0, first.GetValue()) << "the swipe starts from the new value";
    // The window's swipe at that point carries the new value, 1, to the second button's parameter.
    window.SwipeChildren(XPoint(60, 5));
    a->MouseUp(XPoint(60, 5), kXMouseLeft);
    EXPECT_DOUBLE_EQ(1.0, first.GetValue()) << "let go on a like button: not taken back";
    EXPECT_DOUBLE_EQ(1.0, second.GetValue());

    // The same press and drag with nothing like it to swipe onto is treated as a press let go
    // elsewhere, so the parameter stays 0.
    alone->MouseDown(XPoint(5, 5), kXMouseLeft);
    alone->MouseMove(XPoint(60, 5), kXMouseLeft);
    alone->MouseUp(XPoint(60, 5), kXMouseLeft);
    EXPECT_DOUBLE_EQ(0.0, lone.GetValue()) << "with nothing like it to swipe to, the press is taken back";
}

TEST_F(Button, RightButtonGoesToTheControlAndItsReleaseIsIgnored)
{
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Plain"));
    SignalLog signals(*button);
    // A right press does not put the button down, and its release fires none of the three signals.
    button->MouseDown(XPoint(5, 5), kXMouseRight);
    EXPECT_FALSE(button->IsDown());
    button->MouseUp(XPoint(5, 5), kXMouseRight);
    EXPECT_TRUE(signals.events.empty());
}

// A release whose event names no button used to leave the button down for good: the
// next press was refused.
TEST_F(Button, ReleaseThatNamesNoButtonEndsThePress)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam param(&info);
    InputEventLog log;
    log.Attach(param);
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Plain"));
    XButton* paramButton = Add(new XButton(XRect(0, 30, 40, 50), "Param", &param));
    SignalLog signals(*button);

    button->MouseDown(XPoint(5, 5), kXMouseLeft);
    // A release whose button mask is 0 still ends the press as a click inside. The button is no
    // longer down, its value is 0, and down, up, click are all fired.
    button->MouseUp(XPoint(5, 5), 0);
    EXPECT_FALSE(button->IsDown());
    EXPECT_EQ(0u, button->GetValue());
    // A new press is accepted and appends a second "down", which shows the earlier release really
    // ended the first press.
    button->MouseDown(XPoint(5, 5), kXMouseLeft);
    EXPECT_TRUE(button->IsDown()) << "the next press is taken";
    EXPECT_EQ((std::vector<std::string>{"down", "up", "click", "down"}), signals.events);

    // On a parameter button, the same mask-0 release also closes the parameter's gesture with an
    // end event.
    paramButton->MouseDown(XPoint(5, 5), kXMouseLeft);
    paramButton->MouseUp(XPoint(5, 5), 0);
    EXPECT_EQ(kParamEventEnd, log.events.back().type) << "the parameter's gesture ends";
}

TEST_F(Button, ThirdStateBlinksWithTheSharedPhaseWhileTheParameterIsTwoOrMore)
{
    XManualClock clock(12000000000ull);
    XScopedClock useClock(&clock);
    // The parameter runs from 0 to 3. The values 2 and 3 put the button in its third state, while
    // 0 and 1 light it by value.
    XParamInfo const info = StepsRecord(0.0, 3.0, 4);
    FloatParam param(&info);
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Blink", &param));
    XSynchBlinker* blinker = GetSynchBlinker();

    param.SetValue(2.0, true);
    ASSERT_TRUE(button->IsInThirdState());
    EXPECT_TRUE(blinker->IsBlinking(button));
    // While blinking, the button's lit state is the opposite of the shared blinker's phase at that
    // moment.
    bool const phase = blinker->GetBlinkPhase();
    EXPECT_EQ(!phase, button->IsLit(button->GetValue()));
    // Advancing 310 ms and turning the looper flips the shared phase, and the button's lit state
    // flips with it.
    clock.AdvanceMilliseconds(310);
    Turn();
    EXPECT_NE(phase, blinker->GetBlinkPhase());
    EXPECT_EQ(phase, button->IsLit(button->GetValue()));

    param.SetValue(3.0, true);
    EXPECT_TRUE(button->IsInThirdState());
    // Dropping back to 1 leaves the third state: the blinker stops blinking the button, and the
    // value lights it again.
    param.SetValue(1.0, true);
    EXPECT_FALSE(button->IsInThirdState());
    EXPECT_FALSE(blinker->IsBlinking(button));
    EXPECT_TRUE(button->IsLit(button->GetValue())) << "lit by its value again";
    param.SetValue(0.0, true);
    EXPECT_FALSE(button->IsLit(button->GetValue()));
}

// The blinker used to keep buttons that were destroyed while blinking, and repaint them.
TEST_F(Button, DestroyedBlinkingButtonLeavesTheBlinker)
{
    XManualClock clock(15000000000ull);
    XScopedClock useClock(&clock);
    XParamInfo const info = StepsRecord(0.0, 3.0, 4);
    FloatParam param(&info);
    // This button is added directly, not through Add, so the test can delete it while it is still
    // registered with the blinker.
    auto* button = new XButton(XRect(0, 0, 40, 20), "Blink", &param);
    window.AddChild(button);
    param.SetValue(2.0, true);
    ASSERT_TRUE(GetSynchBlinker()->IsBlinking(button));
    window.RemoveChild(button);
    delete button;
    // Deleting the button leaves the blinker with no entries at all. The pulse after the 310 ms
    // advance then runs over an empty blinker.
    EXPECT_EQ(0, GetSynchBlinker()->CountBlinkers());
    clock.AdvanceMilliseconds(310);
    Turn(); // a pulse must not reach the deleted button
}

TEST_F(Button, OutputDisabledButtonIgnoresItsParameter)
{
    XParamInfo const info = StepsRecord(0.0, 1.0, 1);
    FloatParam param(&info);
    XButton* button = Add(new XButton(XRect(0, 0, 40, 20), "Deaf", &param));
    XMessage desc;
    // With the outputDisabled style, a notified change of the parameter to 1 does not reach the
    // button's value.
    desc.AddString("style", "outputDisabled");
    button->ParseDesc(desc);
    param.SetValue(1.0, true);
    EXPECT_EQ(0u, button->GetValue());
}

// Space and Return on the focused button are a click: the same signals, the same message,
// the same input to its parameter.
TEST_F(Button, SpaceAndReturnClickAsThePointerWould)
{
    XParamInfo const pair = StepsRecord(0.0, 1.0, 1);
    XParamInfo const onOff = ParamRecord(1, "onoff", kUnitsOnOff, 0.0, 1.0, 1);
    struct Case
    {
        char const* what;
        Kind kind;
        unsigned char key;
        std::vector<int32_t> events; // what reaches the parameter
        double value;                // the parameter's value after
    } const cases[] = {
        {"plain, Return", Kind::Plain, kXKeyReturn, {}, 0.0},
        {"plain, Space", Kind::Plain, kXKeySpace, {}, 0.0},
        {"message, Return", Kind::Message, kXKeyReturn, {}, 0.0},
        {"message, Space", Kind::Message, kXKeySpace, {}, 0.0},
        {"radio, Space", Kind::Radio, kXKeySpace, {kParamEventBegin, kParamEventValue, kParamEventEnd}, 1.0},
        {"toggle, Return", Kind::Toggle, kXKeyReturn, {kParamEventBegin, kParamEventSteps, kParamEventEnd}, 1.0},
        {"momentary, Space", Kind::Momentary, kXKeySpace, {kParamEventBegin, kParamEventEnd}, 0.0},
    };
    // Each case starts fresh and ends by removing its button, as in the drag cases, so every key
    // press lands on a lone button.
    for (Case const& c : cases) {
        MessageCatcher catcher;
        FloatParam param(c.kind == Kind::Toggle ? &onOff : &pair);
        InputEventLog log;
        log.Attach(param);
        XButton* button = AddOfKind(c.kind, param, catcher, 55);
        SignalLog signals(*button);
        // KeyDown returns true when the key was taken. Turn then lets any deferred work run before
        // the signals and the parameter are checked.
        EXPECT_TRUE(button->KeyDown(c.key, KeyModifier{})) << c.what;
        Turn();
        EXPECT_EQ((std::vector<std::string>{"down", "up", "click"}), signals.events) << c.what;
        EXPECT_EQ(c.events, log.Types()) << c.what;
        EXPECT_DOUBLE_EQ(c.value, param.GetValue()) << c.what;
        // The message carries a "value" of 1, which shows it was sent while the button was lit.
        if (c.kind == Kind::Message) {
            ASSERT_EQ(1u, catcher.messages.size()) << c.what;
            EXPECT_EQ(1, catcher.messages[0].GetInt32("value")) << c.what << ": sent while lit";
        }
        // Afterwards only radio and toggle read 1, and only because their parameter now holds 1.
        // Plain, message and momentary buttons are back at 0.
        EXPECT_EQ(c.kind == Kind::Radio || c.kind == Kind::Toggle ? 1u : 0u, button->GetValue())
            << c.what << ": a button the keyboard clicked does not stay lit";
        // Return with Control held is not taken as a click, and KeyDown reports it as unhandled.
        EXPECT_FALSE(button->KeyDown(kXKeyReturn, KeyModifier{KeyModifier::kControlMask})) << c.what;
        window.RemoveChild(button);
        children.pop_back();
        delete button;
    }
}

// A radio group: buttons of one parent on one parameter with match values.
TEST_F(Button, ArrowKeysChooseWithinARadioGroupOfWhichOnlyTheChosenIsATabStop)
{
    // Three radios on one parameter running from 0 to 2, with match values 0, 1 and 2, plus one
    // plain button outside the group.
    XParamInfo const info = StepsRecord(0.0, 2.0, 3);
    FloatParam mode(&info);
    XButton* radios[3];
    char const* const labels[] = {"Low", "Mid", "High"};
    for (int i = 0; i < 3; ++i) {
        radios[i] = Add(new XButton(XRect(0, 30 * i, 40, 30 * i + 20), labels[i], &mode));
        radios[i]->SetMatchValue(static_cast<float>(i));
    }
    XButton* other = Add(new XButton(XRect(100, 0, 140, 20), "Other"));
    // The tab stops are collected in a fixed order, so the comparison checks both which views are
    // stops and their sequence.
    auto stops = [&] {
        std::vector<XQView*> found;
        for (XQView* v : {static_cast<XQView*>(radios[0]), static_cast<XQView*>(radios[1]),
                          static_cast<XQView*>(radios[2]), static_cast<XQView*>(other)})
            if (v->IsTabStop())
                found.push_back(v);
        return found;
    };
    // At the parameter's starting value 0, Low is the group's only tab stop. The plain button is a
    // stop of its own.
    EXPECT_EQ((std::vector<XQView*>{radios[0], other}), stops()) << "the chosen one, Low";

    radios[0]->MakeFocus(true);
    // Down and Right move forward and Up and Left move back, wrapping at both ends. Starting from
    // 0, the steps go to 1, then 2, then wrap to 0, wrap back to 2, and finally reach 1.
    struct Step
    {
        unsigned char key;
        int chosen;
    } const steps[] = {{kXKeyDown, 1}, {kXKeyRight, 2}, {kXKeyDown, 0}, {kXKeyUp, 2}, {kXKeyLeft, 1}};
    for (Step const& step : steps) {
        EXPECT_TRUE(window.HandleKeyDown(step.key, KeyModifier{}));
        EXPECT_DOUBLE_EQ(step.chosen, mode.GetValue()) << "round the ends";
        EXPECT_EQ(radios[step.chosen], window.GetFocusChild()) << "the focus goes with the choice";
    }
    // The choice ended at Mid, so Mid is now the group's only tab stop.
    EXPECT_EQ((std::vector<XQView*>{radios[1], other}), stops());
    EXPECT_FALSE(other->KeyDown(kXKeyDown, KeyModifier{})) << "a button in no group leaves the arrows alone";

    // With High disabled, Down from Mid skips it and wraps to Low, giving 0.
    radios[2]->SetEnable(false);
    radios[1]->MakeFocus(true);
    window.HandleKeyDown(kXKeyDown, KeyModifier{});
    EXPECT_DOUBLE_EQ(0.0, mode.GetValue()) << "a disabled member is passed by";
}

TEST_F(Button, DescriptionKeys)
{
    XParamInfo const info = StepsRecord(0.0, 3.0, 4);
    FloatParam param(&info);
    // The value 1 is set without notifying, before the description binds the parameter.
    param.SetValue(1.0, false);
    XButton* button = Add(new XButton);
    XMessage desc;
    desc.AddInt32("matchvalue", 1);
    desc.AddPointer("param", &param);
    desc.AddColor("color1", XRGB(1, 1, 1));
    desc.AddColor("hiliteforecolor", XRGB(2, 2, 2));
    // "hiliteforecolor" and "color2" both name the lit color. The one added first, (2,2,2), is
    // kept, as the later check shows.
    desc.AddColor("color2", XRGB(9, 9, 9)); // the first name wins
    desc.AddColor("color3", XRGB(3, 3, 3));
    desc.AddColor("textlitcolor", XRGB(4, 4, 4));
    // The style string is a comma-separated list. Here it turns on repeatClick and leaves the
    // button not momentary.
    desc.AddString("style", "noFocus,repeatClick");
    desc.AddBool("doesntLightUp", true);
    // With drawLabel false, the lit label "On" is never drawn, and GetDrawLabel(true) returns an
    // empty string.
    desc.AddBool("drawLabel", false);
    desc.AddString("litLabel", "On");
    desc.AddRect("labelFrame", XRect(2, 2, 30, 12));
    button->ParseDesc(desc);

    EXPECT_TRUE(button->UsesMatchValue());
    EXPECT_FLOAT_EQ(1.0f, button->GetMatchValue());
    // The button is lit because the match value 1 was applied before the parameter was bound, and
    // the parameter already holds 1.
    EXPECT_TRUE(button->IsLit(button->GetValue())) << "bound after the match value, at 1";
    EXPECT_EQ(XRGB(1, 1, 1), button->GetDimColor());
    EXPECT_EQ(XRGB(2, 2, 2), button->GetLitColor());
    EXPECT_EQ(XRGB(3, 3, 3), button->GetTextColor());
    EXPECT_EQ(XRGB(4, 4, 4), button->GetLitTextColor());
    EXPECT_TRUE(button->RepeatsClicks());
    EXPECT_FALSE(button->IsMomentary());
    EXPECT_STREQ("", button->GetDrawLabel(true).CStr()) << "drawLabel false draws none";
    EXPECT_EQ(XRect(2, 2, 30, 12), button->GetLabelFrame());
}

// Image names are data: a "%d" takes the array index as text, and any other percent sign
// stays as written (the name was once used as a format).
TEST_F(Button, DescribedImageNamesTakeTheArrayIndexAndAreNeverFormats)
{
    // Each picture has its own size, so an image's width tells which file was loaded: knob3 is 5
    // wide, the literal knob%d is 6 and the odd name is 4.
    ResourceFolder folder;
    folder.AddPicture("Skins/Test/Images/knob3.png", juce::Colours::red, 5, 7);
    folder.AddPicture("Skins/Test/Images/knob%d.png", juce::Colours::blue, 6, 6);
    folder.AddPicture("Skins/Test/Images/odd%s%n%x.png", juce::Colours::green, 4, 4);
    folder.Write(ResourceForm::Loose);
    XResourceMgr::Instance()->AddSkin("Test");

    XButton* indexed = Add(new XButton);
    XMessage desc;
    desc.AddString("imagename", "knob%d.png");
    desc.AddString("imagename", "odd%s%n%x.png");
    // With index 3, the first image name becomes "knob3.png" and loads as the dim image, 5 wide.
    // The frame takes its 5x7 size, giving (0,0,5,7).
    desc.AddInt32("currentArrayIndex", 3);
    indexed->ParseDesc(desc);
    ASSERT_NE(nullptr, indexed->GetImageDim());
    EXPECT_EQ(5, indexed->GetImageDim()->GetWidth());
    EXPECT_EQ(XRect(0, 0, 5, 7), indexed->GetFrame()) << "the frame takes the image's size";
    // The second image name becomes the lit image and is loaded exactly as written, percent signs
    // and all, which gives the 4-wide picture.
    ASSERT_NE(nullptr, indexed->GetImageLit());
    EXPECT_EQ(4, indexed->GetImageLit()->GetWidth());

    // Without currentArrayIndex, "%d" is left in the name, so the literal file, 6 wide, is the one
    // loaded.
    XButton* unindexed = Add(new XButton);
    XMessage plain;
    plain.AddString("imagename", "knob%d.png");
    unindexed->ParseDesc(plain);
    ASSERT_NE(nullptr, unindexed->GetImageDim());
    EXPECT_EQ(6, unindexed->GetImageDim()->GetWidth()) << "without an index the name stays";
}

TEST_F(Button, ImagesSizeTheFrameExactlyOnceAttached)
{
    ResourceFolder folder;
    folder.AddPicture("Skins/Test/Images/face.png", juce::Colours::red, 18, 12);
    folder.Write(ResourceForm::Loose);
    XResourceMgr::Instance()->AddSkin("Test");
    // The cast to XParam* picks the constructor overload that takes a parameter pointer.
    auto* button = new XButton(XRect(25, 10, 26, 11), static_cast<XParam*>(nullptr), "face.png", "", nullptr);
    // Before attaching, the 18x12 image gives right 25+18-1 = 42 and bottom 10+12-1 = 21.
    EXPECT_EQ(XRect(25, 10, 42, 21), button->GetFrame());
    Add(button);
    // Once attached, the frame becomes right 25+18 = 43 and bottom 10+12 = 22.
    EXPECT_EQ(XRect(25, 10, 43, 22), button->GetFrame());
}
