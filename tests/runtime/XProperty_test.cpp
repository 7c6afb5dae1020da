/*
 * Tests XVariant, the parse helpers, and named properties registered with an ObjectBase owner. A
 * variant has a kind and one slot per kind: it prints and reads text the way scanf does, and
 * setValue copies only the slot of the new kind. Each XProperty registers with its owner when
 * built, calls the owner's change handler through a member pointer only when its value changes,
 * and fires its changed signal on every set. The owner looks properties up by index or by name.
 */
#include "runtime/PropertyBase.h"

#include "runtime/ObjectBase.h"
#include "runtime/XSignal.h"
#include "runtime/XVariant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// Builds a variant of a bare kind number, so kinds that have no typed constructor can be tested.
XVariant ofKind(int32_t kind)
{
    return XVariant(static_cast<XVariantKind>(kind));
}

std::string text(XVariant const& v)
{
    return v.toString().CStr();
}

// An owner like a panel view: four properties whose change handler counts calls.
class Panel : public ObjectBase
{
public:
    // The members are built in the order they are declared, so the properties register in this
    // order: SelectedColor, OpenHeight, HeaderTitle, OpenClickRect.
    Panel()
        : selectedColor(this, &Panel::PropertyChanged, "SelectedColor", XRGB()),
          openHeight(this, &Panel::PropertyChanged, "OpenHeight", 0),
          headerTitle(this, &Panel::PropertyChanged, "HeaderTitle", XString()),
          openClickRect(this, &Panel::PropertyChanged, "OpenClickRect", XRect())
    {
    }
    virtual void PropertyChanged() { ++changes; }

    int changes = 0;
    XProperty<Panel, XRGB, read_write, variable> selectedColor;
    XProperty<Panel, int32_t, read_write, variable> openHeight;
    XProperty<Panel, XString, read_write, variable> headerTitle;
    XProperty<Panel, XRect, read_write, variable> openClickRect;
};

// Like a slider: one more property, without a name, whose handler is the base's virtual.
class Slider : public Panel
{
public:
    // The null name registers as an empty name. The handler is given as the base's member pointer,
    // but it is called virtually, so the override in Slider is the one that runs.
    Slider() : flag(this, &Panel::PropertyChanged, nullptr, false) {}
    void PropertyChanged() override { ++sliderChanges; }

    int sliderChanges = 0;
    XProperty<Slider, bool, read_write, variable> flag;
};

class SignalCounter : public XTrackable
{
public:
    void Heard() { ++heard; }
    int heard = 0;
};
} // namespace

// ---- Variants ------------------------------------------------------------------------------

TEST(Variant, EachKindPrintsItsTextForm)
{
    struct Case
    {
        XVariant value;
        char const* expected;
    };
    // Unsigned and 64-bit values print through 32 bits: 4000000000 - 2^32 = -294967296, and
    // 0x100000005 keeps only its low 5. Rects print left, top, width, height: (10,20,30,50) gives
    // width 20 and height 30. A rect drawn right to left, (30,0,10,0), prints the distance 20.
    // Colors print alpha first, then red, green and blue.
    Case const cases[] = {
        {XVariant(true), "true"},
        {XVariant(false), "false"},
        {XVariant('A'), "A"},
        {XVariant(int32_t(-5)), "-5"},
        {XVariant(uint32_t(4000000000u)), "-294967296"},
        {XVariant(int64_t(0x100000005LL)), "5"},
        {XVariant(uint64_t(0xFFFFFFFFFFFFFFFFULL)), "-1"},
        {XVariant(0.5f), "0.5000"},
        {XVariant(0.5), "0.50000000"},
        {XVariant("a b"), "a b"},
        {XVariant(XRect(10, 20, 30, 50)), "10,20,20,30"},
        {XVariant(XRect(30, 0, 10, 0)), "30,0,20,0"},
        {XVariant(XRGB(255, 0, 0, 0x80)), "#80ff0000"},
        {XVariant(XPoint(3, -4)), "3,-4"},
        {XVariant(), ""},
        {ofKind(10), ""},
        {ofKind(11), ""},
        {ofKind(15), ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, text(c.value));
    }
}

TEST(Variant, ReadingTextKeepsTheKindAndReadsAsScanfDoes)
{
    struct Case
    {
        XVariantKind kind;
        char const* input;
        char const* printed; // toString after reading
    };
    // Only lowercase "true" reads as true; a char takes the first letter; leading spaces are
    // skipped and the digits end at the first letter. A rect with fewer than four numbers reads as
    // all zero, while a point keeps a lone x. Reading a 64-bit value and printing it again shows
    // only its low 32 bits.
    Case const cases[] = {
        {XVariantKind::Bool, "true", "true"},
        {XVariantKind::Bool, "TRUE", "false"},
        {XVariantKind::Char, "xyz", "x"},
        {XVariantKind::Int32, "  42abc", "42"},
        {XVariantKind::Int32, "abc", "0"},
        {XVariantKind::UInt32, "-294967296", "-294967296"},
        {XVariantKind::Int64, "4294967301", "5"},
        {XVariantKind::UInt64, "4294967295", "-1"},
        {XVariantKind::Float, "1.5", "1.5000"},
        {XVariantKind::Double, "2.25", "2.25000000"},
        {XVariantKind::Double, "", "0.00000000"},
        {XVariantKind::String, "  a b ", "  a b "},
        {XVariantKind::Rect, "10,20,20,30", "10,20,20,30"},
        {XVariantKind::Rect, "5,6", "0,0,0,0"},
        {XVariantKind::RGB, "#80ff0000", "#80ff0000"},
        {XVariantKind::RGB, "#ff00", "#ff000000"},
        {XVariantKind::Point, "7", "7,0"},
        {XVariantKind::Point, "", "0,0"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(XVariant::kindName(int32_t(c.kind))) + " <- \"" + c.input + "\"");
        XVariant v(c.kind);
        v.setFromString(c.input);
        EXPECT_EQ(int32_t(c.kind), v.type());
        EXPECT_EQ(c.printed, text(v));
    }
}

TEST(Variant, ReadValuesLandInTheirSlots)
{
    XVariant rect(XVariantKind::Rect);
    // Reading left, top, width and height, "30,0,20,0" gives right 30 + 20 = 50.
    rect.setFromString("30,0,20,0");
    EXPECT_EQ(XRect(30, 0, 50, 0), rect.rectValue());

    XVariant color(XVariantKind::RGB);
    color.setFromString("#80ff0000");
    EXPECT_EQ(XRGB(255, 0, 0, 0x80), color.rgbValue());

    XVariant big(XVariantKind::UInt32);
    // The negative text that 4000000000 prints reads back into the unsigned slot as 4000000000.
    big.setFromString(XVariant(uint32_t(4000000000u)).toString());
    EXPECT_EQ(4000000000u, big.uint32Value());

    XVariant empty(XVariantKind::Char);
    empty.setFromString("");
    EXPECT_EQ('\0', empty.charValue());
}

TEST(Variant, ExtremeRectsPrintAndReadBackToThemselves)
{
    for (XRect const r : {XRect(INT_MIN, 0, INT_MAX, 0), XRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), XRect(-5, -6, -1, -2)})
    {
        SCOPED_TRACE(text(XVariant(r)));
        XVariant back(XVariantKind::Rect);
        back.setFromString(XVariant(r).toString());
        EXPECT_EQ(r.left, back.rectValue().left);
        EXPECT_EQ(r.top, back.rectValue().top);
        // Width and height are distances, so a rect drawn right to left reads back mirrored.
        if (r.right >= r.left && r.bottom >= r.top)
        {
            EXPECT_EQ(r, back.rectValue());
        }
    }
}

TEST(Variant, KindsWithoutValueIgnoreText)
{
    // These kinds have no value slot, so reading text changes nothing, and every slot keeps its
    // zero.
    for (int32_t kind : {0, 10, 11, 15})
    {
        SCOPED_TRACE(kind);
        XVariant v = ofKind(kind);
        v.setFromString("12,34");
        EXPECT_EQ(kind, v.type());
        EXPECT_EQ("", text(v));
        EXPECT_EQ(0, v.int32Value());
        EXPECT_EQ(XRect(), v.rectValue());
    }
}

TEST(Variant, SetValueTakesTheKindAndOnlyThatSlot)
{
    XVariant v("kept text");
    // setValue takes over the kind and copies only the slot of that kind, so the string slot keeps
    // its old text.
    v.setValue(XVariant(int32_t(7)));
    EXPECT_EQ(int32_t(XVariantKind::Int32), v.type());
    EXPECT_EQ(7, v.int32Value());
    EXPECT_STREQ("kept text", v.stringValue().CStr());

    // With a kind that has no slot, only the kind changes.
    v.setValue(ofKind(15));
    EXPECT_EQ(15, v.type());
    EXPECT_EQ(7, v.int32Value());
    EXPECT_STREQ("kept text", v.stringValue().CStr());
}

TEST(Variant, KindNamesAreThoseOfTheTable)
{
    struct Case
    {
        int32_t kind;
        char const* name;
    };
    Case const cases[] = {{0, ""},        {1, "bool"},    {2, "char"},   {3, "int32"}, {4, "uint32"},
                          {5, "int64"},   {6, "uint64"},  {7, "float"},  {8, "double"}, {9, "string"},
                          {10, ""},       {11, ""},       {12, "rect"},  {13, "rgb"},  {14, "point"},
                          {15, "enum"},   {99, ""}};
    for (Case const& c : cases)
        EXPECT_STREQ(c.name, XVariant::kindName(c.kind)) << c.kind;
}

TEST(ParseHelpers, ReadAsScanfDoes)
{
    EXPECT_EQ(0xFFu, fromStringAsHexNumber("ff"));
    EXPECT_EQ(0u, fromStringAsHexNumber("zz"));
    EXPECT_EQ(-3, fromStringAsInt("-3x"));
    EXPECT_EQ(4000000000u, fromStringAsUInt("4000000000"));
    EXPECT_EQ(-7L, fromStringAsLong(" -7"));
    EXPECT_EQ(7UL, fromStringAsULong("7"));
    EXPECT_EQ(9000000000LL, fromStringAsInt64("9000000000"));
    EXPECT_EQ(18000000000000000000ULL, fromStringAsUInt64("18000000000000000000"));
    EXPECT_FLOAT_EQ(1.25f, fromStringAsFloat("1.25"));
    EXPECT_DOUBLE_EQ(-0.5, fromStringAsDouble("-0.5"));
    EXPECT_EQ('q', fromStringAsChar("qr"));
    EXPECT_EQ('\0', fromStringAsChar(""));
    EXPECT_EQ(-2, fromStringAsShort("-2"));
    // 65535 does not fit a short and wraps to -1.
    EXPECT_EQ(-1, fromStringAsShort("65535"));
    EXPECT_EQ(XPoint(7, 0), fromStringAsPoint("7"));
    // The last two numbers are width and height, added to left and top: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(XRect(1, 2, 4, 6), fromStringAsRect("1,2,3,4"));
    EXPECT_EQ(XRGB(), fromStringAsRGB("nonsense"));
    EXPECT_TRUE(fromStringAsBool("true"));
    EXPECT_FALSE(fromStringAsBool("True"));
    EXPECT_EQ(0, fromStringAsInt(""));
}

// ---- Properties and their owner --------------------------------------------------------------

TEST(Properties, RegisterWithTheirOwnerInConstructionOrder)
{
    Slider slider;
    struct Case
    {
        char const* name;
        char const* typeName;
    };
    Case const cases[] = {{"SelectedColor", "rgb"}, {"OpenHeight", "int32"}, {"HeaderTitle", "string"},
                          {"OpenClickRect", "rect"}, {"", "bool"}};
    // Four properties come from Panel and the unnamed flag from Slider.
    ASSERT_EQ(5, slider.numProperties());
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        PropertyBase* p = slider.getProperty(i);
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ(cases[i].name, p->getName().CStr());
        EXPECT_STREQ(cases[i].typeName, p->getTypeClassName().CStr());
        // Name lookup finds the same object as index lookup, including for the empty name.
        EXPECT_EQ(p, slider.getProperty(XString(cases[i].name)));
    }
    // Indexes outside 0 to count - 1 give null.
    EXPECT_EQ(nullptr, slider.getProperty(-1));
    EXPECT_EQ(nullptr, slider.getProperty(slider.numProperties()));
    EXPECT_TRUE(slider.hasProperty(""));
    EXPECT_FALSE(slider.hasProperty("openheight")); // names are case-sensitive
}

TEST(Properties, UnknownNameReadsAsInt32ZeroAndIgnoresWrites)
{
    Panel panel;
    // An unknown name reads as an int32 variant holding zero, and writing to it changes nothing
    // and calls no handler.
    XVariant v = panel.getPropertyValue("label");
    EXPECT_STREQ("int32", XVariant::kindName(v.type()));
    EXPECT_EQ("0", text(v));
    panel.setPropertyValue("label", XVariant("text"));
    EXPECT_EQ(0, panel.changes);
    EXPECT_EQ(nullptr, panel.getProperty(XString("label")));
}

TEST(Properties, SettingTellsTheOwnerOnlyOnChangeButAlwaysSignals)
{
    Panel panel;
    SignalCounter counter;
    panel.openHeight.changedSignal().connect(&counter, &SignalCounter::Heard);

    panel.setPropertyValue("OpenHeight", XVariant(int32_t(5)));
    EXPECT_EQ(5, panel.openHeight.value());
    EXPECT_EQ(1, panel.changes);
    EXPECT_EQ(1, counter.heard);

    // The same value again does not call the owner's handler, but the signal still fires.
    panel.setPropertyValue("OpenHeight", XVariant(int32_t(5)));
    EXPECT_EQ(1, panel.changes);
    EXPECT_EQ(2, counter.heard);
}

TEST(Properties, SetTakesTheSlotOfItsOwnTypeWhateverTheKind)
{
    Panel panel;
    XVariant v(int32_t(9));
    // setValue copies only the string slot here, so the int32 slot still holds 9 while the kind is
    // string.
    v.setValue(XVariant("now a string")); // kind 9, the integer slot still holds 9
    panel.setPropertyValue("OpenHeight", v);
    // Each property reads the slot of its own type: OpenHeight takes 9, HeaderTitle takes the
    // text.
    EXPECT_EQ(9, panel.openHeight.value());
    panel.setPropertyValue("HeaderTitle", v);
    EXPECT_STREQ("now a string", panel.headerTitle.value().CStr());
}

TEST(Properties, ValuesRoundTripThroughText)
{
    Panel panel;
    XVariant color(XVariantKind::RGB);
    color.setFromString("#80ff0000");
    panel.setPropertyValue("SelectedColor", color);
    EXPECT_EQ(XRGB(255, 0, 0, 0x80), panel.selectedColor.value());
    EXPECT_STREQ("#80ff0000", panel.getProperty(XString("SelectedColor"))->toString().CStr());

    XVariant rect(XVariantKind::Rect);
    rect.setFromString("10,20,20,30");
    panel.setPropertyValue("OpenClickRect", rect);
    // The rect read from text sets right to 10 + 20 = 30 and bottom to 20 + 30 = 50. Both
    // properties changed, so the handler ran twice.
    EXPECT_EQ(XRect(10, 20, 30, 50), panel.openClickRect.value());
    EXPECT_EQ(2, panel.changes);
}

TEST(Properties, VirtualHandlerReachesTheDerivedOwner)
{
    Slider slider;
    // The unnamed flag is reached through the empty name, and only the override in Slider counts
    // the change.
    slider.setPropertyValue("", XVariant(true));
    EXPECT_TRUE(slider.flag.value());
    EXPECT_EQ(1, slider.sliderChanges);
    EXPECT_EQ(0, slider.changes);
}

TEST(Properties, SecondPropertyOfANameTakesTheNameOver)
{
    Panel panel;
    // The twin registers under a name that is already taken.
    XProperty<Panel, int32_t, read_write, variable> twin(&panel, &Panel::PropertyChanged, "OpenHeight", 42);
    EXPECT_EQ(5, panel.numProperties());
    // Name lookup now finds the newest property of that name, while the original keeps its index.
    EXPECT_EQ(&twin, panel.getProperty(XString("OpenHeight")));
    EXPECT_EQ(&panel.openHeight, panel.getProperty(1));
    EXPECT_EQ("42", text(panel.getPropertyValue("OpenHeight")));

    // Adding a property that is already listed, or a null, leaves the count at five.
    panel.addProperty(&twin); // the same property again is listed once
    panel.addProperty(nullptr);
    EXPECT_EQ(5, panel.numProperties());
}

TEST(Properties, PropertyWithoutOwnerIsAPlainValueHolder)
{
    // A null owner means set stores the value and calls no handler.
    XProperty<Panel, int32_t, read_write, variable> loose(nullptr, &Panel::PropertyChanged, "loose", 1);
    XVariant v(int32_t(2));
    loose.set(v); // has a handler but no owner to call it on
    EXPECT_EQ(2, loose.value());
    EXPECT_STREQ("2", loose.toString().CStr());
}

TEST(Properties, DestroyedOwnerLeavesNoConnectionBehind)
{
    // The owner's storage outlives it, emptied: a connection left behind would have the
    // holder call into the emptied signal when it goes, which ends the process in any
    // build, not only where the address sanitizer watches. So it runs in a child.
    EXPECT_EXIT(
        {
            alignas(Panel) unsigned char storage[sizeof(Panel)];
            auto counter = std::make_unique<SignalCounter>();
            auto* panel = new (storage) Panel;
            panel->headerTitle.changedSignal().connect(counter.get(), &SignalCounter::Heard);
            panel->setPropertyValue("HeaderTitle", XVariant("x"));
            int const heard = counter->heard;
            panel->~Panel();
            std::memset(storage, 0, sizeof storage);
            counter.reset(); // would call into the emptied signal if the connection had stayed
            std::fprintf(stderr, "heard %d, holder gone\n", heard);
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "heard 1, holder gone\n$");
}
