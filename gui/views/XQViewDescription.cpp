// The view's descriptions: the fields every view reads from a description message, and the
// XML form of a view that window files and the view properties editor use.

#include "gui/views/XQView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gui/views/TemplateParser.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XFont.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XSafeXmlReader.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"

unsigned char gLastTextJustify = kXJustifyLeft;
XRememberedFont XQView::s_LastTemplateFont;

namespace {

// Show values index a bit set; a description asking for values beyond this (or a
// parameter whose maximum is beyond it) would make the set, and the loops filling it,
// as large as the number says. Parameters that show and hide views count a handful of
// states.
constexpr int32_t kMaxShowValue = 65535;

struct MaskWord
{
    char const* word;
    int32_t bits;
};

constexpr MaskWord kTextMaskWords[] = {
    {"left", kXResizeLeft},    {"right", kXResizeRight}, {"top", kXResizeTop},
    {"bottom", kXResizeBottom}, {"all", kXResizeAll},    {"middle", kXResizeHMiddle},
    {"special", kXResizeSpecial},
};

constexpr MaskWord kXmlMaskWords[] = {
    {"left", kXResizeLeft},       {"right", kXResizeRight},     {"top", kXResizeTop},
    {"bottom", kXResizeBottom},   {"hMiddle", kXResizeHMiddle}, {"vMiddle", kXResizeVMiddle},
    {"special", kXResizeSpecial},
};

template <size_t N>
int32_t maskBitsOf(MaskWord const (&words)[N], XString const& word)
{
    for (MaskWord const& entry : words)
        if (word.EqualsIgnoreCase(entry.word))
            return entry.bits;
    return 0;
}

void addShowValue(BitArray& values, int32_t value)
{
    if (value >= 0 && value <= kMaxShowValue)
        values.Replace(value, true);
}

// Adds the comma-separated numbers of the text; the first empty or non-numeric word ends
// the list.
void addShowValueList(BitArray& values, XString const& text)
{
    unsigned int pos = 0;
    unsigned int const length = static_cast<unsigned int>(text.Length());
    while (pos < length) {
        XString const word = text.GetNextWord(&pos, ',');
        if (word.Length() == 0 || !word.IsNum())
            return;
        addShowValue(values, word.GetIntValue());
    }
}

XFont* fontFromText(char const* text)
{
    if (XFont* named = XStyle::GetFont(text, false))
        return named;
    XString const description(text);
    unsigned int pos = 0;
    XString const face = description.GetNextWord(&pos, ',');
    XString const size = description.GetNextWord(&pos, ',');
    XString const bold = description.GetNextWord(&pos, ',');
    XString const italic = description.GetNextWord(&pos, ',');
    XString const underline = description.GetNextWord(&pos, ',');
    auto const flag = [](XString const& word) { return word.IsNum() && word.GetIntValue() != 0; };
    return XFont::GetFont(face.CStr(), XFont::SizeFromWord(size, 10), flag(bold), flag(italic), flag(underline));
}

void setColor(XViewColorProperty& property, XRGB const& color)
{
    XVariant value(color);
    property.set(value);
}

int32_t toInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The direct child an element of that name is for, by the element's place among the
// elements of its name: the children of exactly that name in order, else, as FindChild
// matches, those of that name in any case.
XQView* childForElement(XQView const& parent, char const* name, size_t occurrence)
{
    std::vector<XQView*> exact, anyCase;
    juce::String const wanted = ToJuceString(name);
    for (juce::Component* component : parent.getChildren()) {
        auto* child = dynamic_cast<XQView*>(component);
        if (child == nullptr)
            continue;
        if (std::strcmp(child->GetName(), name) == 0)
            exact.push_back(child);
        else if (child->getName().equalsIgnoreCase(wanted))
            anyCase.push_back(child);
    }
    std::vector<XQView*> const& candidates = exact.empty() ? anyCase : exact;
    return occurrence < candidates.size() ? candidates[occurrence] : nullptr;
}

int colourByte(juce::XmlElement const& element, char const* name, int fallback)
{
    return element.getIntAttribute(ToJuceString(name), fallback) & 0xFF;
}

} // namespace

// ---- Description helpers ------------------------------------------------------------------

int32_t ParseResizeMaskText(char const* text)
{
    XString const words(text != nullptr ? text : "");
    int32_t mask = 0;
    unsigned int pos = 0;
    unsigned int const length = static_cast<unsigned int>(words.Length());
    while (pos < length) {
        XString const word = words.GetNextWord(&pos, ',');
        if (word.Length() == 0)
            break;
        mask |= maskBitsOf(kTextMaskWords, word);
    }
    return mask;
}

XString ResizeMaskToXmlWords(int32_t mask)
{
    XString words;
    auto const add = [&words](char const* word) {
        if (words.Length() > 0)
            words += ",";
        words += word;
    };
    if ((mask & kXResizeAll) == kXResizeAll) {
        add("all");
        mask &= ~kXResizeAll;
    }
    for (MaskWord const& entry : kXmlMaskWords)
        if ((mask & entry.bits) != 0)
            add(entry.word);
    return words;
}

int32_t ParseResizeMaskXmlWords(char const* text)
{
    XString const words(text != nullptr ? text : "");
    int32_t mask = 0;
    unsigned int pos = 0;
    unsigned int const length = static_cast<unsigned int>(words.Length());
    while (pos < length) {
        XString const word = words.GetNextWord(&pos, ',').Trim();
        mask |= word.EqualsIgnoreCase("all") ? int32_t(kXResizeAll) : maskBitsOf(kXmlMaskWords, word);
    }
    return mask;
}

XString ReplaceIndexMarkers(XString const& text, int32_t number, bool ignoreCase)
{
    XString const digits(number);
    XString result;
    char const* c = text.CStr();
    while (*c != 0) {
        if (c[0] == '%' && (c[1] == 'd' || (ignoreCase && c[1] == 'D'))) {
            result += digits;
            c += 2;
        } else {
            result += *c++;
        }
    }
    return result;
}

juce::XmlElement* ColorElement(char const* tag, XRGB const& colour)
{
    auto* element = new juce::XmlElement(ToJuceString(tag));
    element->setAttribute("a", colour.a);
    element->setAttribute("r", colour.r);
    element->setAttribute("g", colour.g);
    element->setAttribute("b", colour.b);
    return element;
}

bool LookupColor(juce::XmlElement const& element, char const* tag, XRGB& colour)
{
    juce::XmlElement const* child = element.getChildByName(ToJuceString(tag));
    if (child == nullptr)
        return false;
    colour.a = static_cast<uint8_t>(colourByte(*child, "a", 255));
    colour.r = static_cast<uint8_t>(colourByte(*child, "r", 0));
    colour.g = static_cast<uint8_t>(colourByte(*child, "g", 0));
    colour.b = static_cast<uint8_t>(colourByte(*child, "b", 0));
    return true;
}

// ---- ParseDesc ----------------------------------------------------------------------------

void XQView::ParseDesc(XMessage& desc)
{
    char const* text = nullptr;

    // Justification: only the exact words count; the result carries over either way.
    if (desc.FindString("textjustify", &text) == kXNoErr) {
        XString const word(text);
        if (word == "left")
            m_TextJustification = kXJustifyLeft;
        else if (word == "center")
            m_TextJustification = kXJustifyCenter;
        else if (word == "right")
            m_TextJustification = kXJustifyRight;
        gLastTextJustify = m_TextJustification;
    } else {
        m_TextJustification = gLastTextJustify;
    }

    void* pointer = nullptr;
    if (desc.FindString("font", &text) == kXNoErr) {
        s_LastTemplateFont = fontFromText(text);
        SetFont(s_LastTemplateFont);
    } else if (desc.FindPointer("font", &pointer) == kXNoErr) {
        SetFont(static_cast<XFont*>(pointer));
    } else if (s_LastTemplateFont != nullptr) {
        SetFont(s_LastTemplateFont);
    }

    XRect frame;
    if (desc.FindRect("frame", frame) == kXNoErr) {
        if (CenterOnParent() && m_Parent != nullptr)
            CenterRectOverRect(frame, m_Parent->GetFrame());
        SetFrame(frame);
    }

    if (desc.FindString("resizemask", &text) == kXNoErr)
        m_ResizeMask = ParseResizeMaskText(text);

    if (desc.FindString("name", &text) == kXNoErr)
        SetName(text);

    if (desc.FindString("label", &text) == kXNoErr) {
        int32_t const index = desc.GetInt32("currentArrayIndex");
        SetLabel(ReplaceIndexMarkers(XString(text), index, true).CStr(), 0);
    }

    // The colours a description names carry over to the views described after it; a
    // view's own defaults (a slider's dark back colour, a label's text colour) stay its own.
    XRGB colour;
    if (desc.FindColor("forecolor", colour) == kXNoErr) {
        setColor(m_ForeColor, colour);
        setColor(m_TextColor, colour);
        s_LastForeColor = m_ForeColor.value();
        s_LastTextColor = m_TextColor.value();
    }
    if (desc.FindColor("backcolor", colour) == kXNoErr) {
        setColor(m_BackColor, colour);
        s_LastBackColor = m_BackColor.value();
    }
    if (desc.FindColor("textcolor", colour) == kXNoErr) {
        setColor(m_TextColor, colour);
        s_LastTextColor = m_TextColor.value();
    }

    for (int i = 0; desc.FindString("style", &text, i) == kXNoErr; ++i) {
        XString const words(text);
        unsigned int pos = 0;
        unsigned int const length = static_cast<unsigned int>(words.Length());
        while (pos < length) {
            XString const word = words.GetNextWord(&pos, ',');
            if (word.Length() == 0)
                break;
            if (word.EqualsIgnoreCase("nonTransparent"))
                SetTransparent(false);
            else if (word.EqualsIgnoreCase("transparent"))
                SetTransparent(true);
            else if (word.EqualsIgnoreCase("swipeable"))
                m_Swipeable = true;
        }
    }

    XParam* showParam = nullptr;
    if (desc.FindPointer("showparam", &pointer) == kXNoErr)
        showParam = static_cast<XParam*>(pointer);
    else if (desc.FindString("showparam", &text) == kXNoErr && *text != 0)
        showParam = FindParam(text);
    if (showParam != nullptr) {
        if (m_ShowParam != nullptr && m_ShowParam != showParam
            && XHandler::FindLiveHandler(m_ShowParamToken) == m_ShowParam)
            m_ShowParam->RemoveWatcher(this);
        m_ShowParam = showParam;
        m_ShowParamToken = showParam->GetToken();
        char const* values = nullptr;
        if (desc.FindString("showvalue", &values) == kXNoErr && *values != 0) {
            addShowValueList(m_ShowValues, XString(values));
        } else if (desc.FindString("hidevalue", &values) == kXNoErr && *values != 0) {
            addShowValueList(m_ShowValues, XString(values));
            double const max = std::trunc(showParam->GetMax());
            int32_t const last = max < 0.0 ? -1 : static_cast<int32_t>(std::min(max, double(kMaxShowValue)));
            for (int32_t v = 0; v <= last; ++v)
                m_ShowValues.Replace(v, !m_ShowValues.Get(v));
        } else if (desc.FindString("showvaluerange", &values) == kXNoErr && *values != 0) {
            XString const range(values);
            int const dash = range.IndexOfChar('-');
            XString const low = dash < 0 ? range : range.SubString(0, dash);
            XString high = dash < 0 ? XString() : range.SubString(dash + 1);
            int const lineEnd = high.IndexOfChar('\n');
            if (lineEnd >= 0)
                high = high.SubString(0, lineEnd);
            int32_t const from = std::max(low.GetIntValue(), 0);
            int32_t const to = std::min(high.GetIntValue(), kMaxShowValue);
            for (int32_t v = from; v <= to; ++v)
                addShowValue(m_ShowValues, v);
        } else {
            m_ShowValues.Clear();
            addShowValue(m_ShowValues, desc.GetInt32("showvalue"));
        }
    }

    // A view already in a tree watches its show parameter from here on; others start to
    // when they are initialised.
    if (showParam != nullptr && m_Initialised && !showParam->HasWatcher(this, 0))
        showParam->AddWatcher(this, 0, true);

    if (desc.FindString("guiStyle", &text) == kXNoErr && *text != 0)
        if (XStyle* style = XStyle::GetStyle(text))
            m_Style = style;
}

void XQView::ParseTemplate(char const* name)
{
    TemplateParser parser(name);
    parser.BuildIntoView(this);
}

// ---- XML ----------------------------------------------------------------------------------

void XQView::Save(juce::XmlElement& element)
{
    // Texts go through the window-file reader's character set: a character it refuses
    // would make the whole file unreadable.
    element.setAttribute("name", XSafeXmlReader::Writable(ToJuceString(GetName())));
    element.setAttribute("label", XSafeXmlReader::Writable(ToJuceString(m_Label.CStr())));
    // Both flags are written either way: a missing attribute leaves the flag as the view
    // has it when loading, so a flag that is off must be said to come back off.
    element.setAttribute("transparent", m_Transparent ? "1" : "0");
    element.setAttribute("swipeable", m_Swipeable ? "1" : "0");
    // Left and top is every view's starting mask and what a missing attribute reads as.
    if (m_ResizeMask != (kXResizeLeft | kXResizeTop))
        element.setAttribute("resizeMask", ToJuceString(ResizeMaskToXmlWords(m_ResizeMask).CStr()));

    auto* frame = new juce::XmlElement("frame");
    frame->setAttribute("x", getX());
    frame->setAttribute("y", getY());
    frame->setAttribute("w", getWidth());
    frame->setAttribute("h", getHeight());
    element.addChildElement(frame);
    element.addChildElement(ColorElement("forecolor", m_ForeColor.value()));
    element.addChildElement(ColorElement("backcolor", m_BackColor.value()));

    for (juce::Component* component : getChildren()) {
        if (auto* child = dynamic_cast<XQView*>(component)) {
            auto* childElement = new juce::XmlElement("View");
            child->Save(*childElement);
            element.addChildElement(childElement);
        }
    }
}

void XQView::Load(juce::XmlElement const& element)
{
    juce::String const name = element.getStringAttribute("name");
    if (!name.equalsIgnoreCase(ToJuceString(GetName())) && !name.equalsIgnoreCase(ToJuceString(m_Label.CStr())))
        return;

    // The label as saved: it was translated and numbered before it was saved, and doing
    // either again would change it at every load (a "%1" became "0"). An empty label is one
    // too: Save writes the attribute always, so only a file without it keeps the view's own.
    if (element.hasAttribute("label")) {
        m_Label = XString(element.getStringAttribute("label").toRawUTF8());
        LabelChanged();
    }

    // Through SetFrame, which keeps coordinates in range: the file comes from outside.
    if (juce::XmlElement const* frame = element.getChildByName("frame")) {
        int64_t const x = frame->getIntAttribute("x");
        int64_t const y = frame->getIntAttribute("y");
        SetFrame(XRect(toInt32(x), toInt32(y), toInt32(x + std::abs(int64_t(frame->getIntAttribute("w")))),
                       toInt32(y + std::abs(int64_t(frame->getIntAttribute("h"))))));
    }

    XRGB colour = m_ForeColor.value();
    if (LookupColor(element, "forecolor", colour))
        setColor(m_ForeColor, colour);
    colour = m_BackColor.value();
    if (LookupColor(element, "backcolor", colour))
        setColor(m_BackColor, colour);

    SetTransparent(element.getBoolAttribute("transparent", m_Transparent));
    m_Swipeable = element.getBoolAttribute("swipeable", m_Swipeable);

    // The mask is read back exactly as Save wrote it; without the attribute it is the
    // starting mask that Save leaves out.
    m_ResizeMask = element.hasAttribute("resizeMask")
                       ? ParseResizeMaskXmlWords(element.getStringAttribute("resizeMask").toRawUTF8())
                       : int32_t(kXResizeLeft | kXResizeTop);

    // Save writes one element per child in child order, so the n-th element of a name is
    // for the n-th child of that name: siblings that share a name, or whose names differ
    // only in case, each get their own element back.
    std::map<std::string, size_t> seen;
    for (auto* childElement : element.getChildIterator()) {
        if (childElement->getTagName() != "View")
            continue;
        juce::String const childName = childElement->getStringAttribute("name");
        if (childName.isEmpty())
            continue;
        std::string const key = childName.toStdString();
        if (XQView* child = childForElement(*this, key.c_str(), seen[key]++))
            child->Load(*childElement);
    }
}
