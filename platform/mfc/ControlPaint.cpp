#include "ControlPaint.h"

#include "CommonControls.h"
#include "foundation/XUtf8.h"
#include "runtime/XToolkitText.h"
#include "StatusBar.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace afx_theme;

juce::String AfxToolkitText(const std::string& text)
{
    return ToJuceString(text.data(), text.size());
}

namespace {

constexpr int kTextInset = 4;     // an edit box's text from its border
const juce::Colour kBalloon(0xffffffe1);  // a balloon's face, as the system's tips
constexpr uint32_t kListGrid = 0xffe3e3e3;
constexpr int kResizeGrip = 4;    // how near a header edge a press starts a column resize
constexpr int kSizeGripWidth = 14;  // a status bar's size grip, at its right end

RECT RectOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

juce::Rectangle<int> Area(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

juce::String Text(const std::string& text)
{
    return AfxToolkitText(text);
}

// A menu or button text without its '&' marks ("&&" stands for one '&').
juce::String WithoutMarks(const std::string& text)
{
    juce::String t = Text(text);
    return t.replace("&&", "\x01").removeCharacters("&").replace("\x01", "&");
}

bool HasFocus(HWND window)
{
    return GetFocus() == window;
}

// The focus mark: a dotted frame in the accent colour.
void FocusMark(juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour(kAccent);
    for (int x = area.getX(); x < area.getRight(); x += 2) {
        g.fillRect(x, area.getY(), 1, 1);
        g.fillRect(x, area.getBottom() - 1, 1, 1);
    }
    for (int y = area.getY(); y < area.getBottom(); y += 2) {
        g.fillRect(area.getX(), y, 1, 1);
        g.fillRect(area.getRight() - 1, y, 1, 1);
    }
}

// A one-pixel frame, crisp (filled, not stroked); accent-coloured and doubled when focused.
void Frame(juce::Graphics& g, juce::Rectangle<int> area, bool focused)
{
    g.setColour(focused ? kAccent : kBorder);
    g.drawRect(area, focused ? 2 : 1);
}

void PaintText(juce::Graphics& g, const std::string& text, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour(colour);
    g.setFont(Font());
    const int line = LineHeight();
    std::vector<std::string> lines = TextLines(text, area.getWidth());
    // A label with no room for more lines than its own keeps them, cut at its edge.
    if (static_cast<int>(lines.size()) * line > std::max(area.getHeight(), line) && text.find('\n') == std::string::npos)
        lines = {text};
    int y = area.getY();
    for (const std::string& piece : lines) {
        g.drawText(Text(piece), area.getX(), y, area.getWidth(), line, juce::Justification::centredLeft, false);
        y += line;
    }
}

// The rows a list shows from its first shown one, under its header.
void PaintRows(juce::Graphics& g, const AfxListViewModel& list, juce::Rectangle<int> area, bool enabled, bool focused)
{
    const juce::Colour grid(kListGrid);
    juce::Graphics::ScopedSaveState rowsOnly(g);
    g.reduceClipRegion(area.withTrimmedTop(AfxListViewModel::kHeaderHeight));
    for (size_t i = static_cast<size_t>(std::max(0, list.top)); i < list.items.size(); ++i) {
        RECT r = list.ItemRect(static_cast<int>(i), LVIR_BOUNDS);
        if (r.top >= area.getHeight())
            break;
        juce::Rectangle<int> row(area.getX(), area.getY() + r.top, r.right - r.left, r.bottom - r.top);
        const bool selected = (list.items[i].state & LVIS_SELECTED) != 0;
        if (selected) {
            g.setColour(!enabled ? juce::Colour(0xffcccccc) : focused ? kAccent : juce::Colour(0xffd9d9d9));
            g.fillRect(row);
        }
        int cx = area.getX();
        for (size_t c = 0; c < list.columns.size(); ++c) {
            const int width = list.columns[c].width;
            if (c < list.items[i].texts.size()) {
                g.setColour(!enabled ? kGreyText : selected && focused ? kHighlightText : kText);
                g.drawText(Text(list.items[i].texts[c]), cx + 6, row.getY(), width - 8, row.getHeight(),
                           juce::Justification::centredLeft, true);
            }
            cx += width;
        }
        if (list.exStyle & LVS_EX_GRIDLINES) {
            g.setColour(grid);
            g.fillRect(area.getX(), row.getBottom() - 1, r.right, 1);
        }
        if (focused && (list.items[i].state & LVIS_FOCUSED))
            FocusMark(g, row);
    }
}

juce::Rectangle<int> Area(const RECT& r, juce::Point<int> origin)
{
    return juce::Rectangle<int>(r.left, r.top, r.right - r.left, r.bottom - r.top) + origin;
}

// A list's vertical scroll bar (its parts in client pixels, the client's origin at `origin`).
void PaintScrollBar(juce::Graphics& g, const AfxListViewModel::ScrollBar& bar, juce::Point<int> origin, bool enabled)
{
    g.setColour(kFace);
    g.fillRect(Area(bar.bar, origin));
    const juce::Colour mark = enabled ? juce::Colour(0xff606060) : juce::Colour(0xffbfbfbf);
    auto arrow = [&](const RECT& box, bool up) {
        const juce::Rectangle<float> at = Area(box, origin).toFloat().withSizeKeepingCentre(7.0f, 4.0f);
        juce::Path p;
        if (up)
            p.addTriangle(at.getX(), at.getBottom(), at.getRight(), at.getBottom(), at.getCentreX(), at.getY());
        else
            p.addTriangle(at.getX(), at.getY(), at.getRight(), at.getY(), at.getCentreX(), at.getBottom());
        g.setColour(mark);
        g.fillPath(p);
    };
    arrow(bar.up, true);
    arrow(bar.down, false);
    if (enabled) {
        g.setColour(juce::Colour(0xffcdcdcd));
        g.fillRect(Area(bar.thumb, origin).reduced(2, 0));
    }
}

// A list's header and rows, within `area` (where the header and the rows end).
void PaintHeaderAndRows(juce::Graphics& g, const AfxListViewModel& list, juce::Rectangle<int> area, bool enabled,
                        bool focused)
{
    const juce::Colour grid(kListGrid);
    juce::Graphics::ScopedSaveState within(g);
    g.reduceClipRegion(area);
    juce::Rectangle<int> header(area.getX(), area.getY(), area.getWidth(), AfxListViewModel::kHeaderHeight);
    g.setColour(juce::Colour(0xfff7f7f7));
    g.fillRect(header);
    g.setFont(Font());
    int x = area.getX();
    for (const auto& column : list.columns) {
        g.setColour(enabled ? kText : kGreyText);
        g.drawText(Text(column.title), x + 6, header.getY(), column.width - 8, header.getHeight(),
                   juce::Justification::centredLeft, true);
        g.setColour(grid.darker(0.15f));
        g.fillRect(x + column.width - 1, header.getY() + 3, 1, header.getHeight() - 6);
        x += column.width;
    }
    g.setColour(grid.darker(0.15f));
    g.fillRect(area.getX(), header.getBottom() - 1, area.getWidth(), 1);
    PaintRows(g, list, area, enabled, focused);
    if (list.exStyle & LVS_EX_GRIDLINES) {
        g.setColour(grid);
        int edge = area.getX();
        const int bottom = std::min(area.getBottom(),
                                    area.getY() + list.ItemRect(static_cast<int>(list.items.size()), LVIR_BOUNDS).top);
        for (const auto& column : list.columns) {
            edge += column.width;
            g.fillRect(edge - 1, header.getBottom(), 1, bottom - header.getBottom());
        }
    }
}

void PaintList(juce::Graphics& g, HWND window, const AfxListViewModel& list, juce::Rectangle<int> area,
               bool enabled)
{
    g.setColour(kWindow);
    g.fillRect(area);
    const bool focused = HasFocus(window);
    AfxListViewModel::ScrollBar bar{};
    if (list.VerticalScrollBar(area.getWidth(), area.getHeight(), bar)) {
        PaintHeaderAndRows(g, list, area.withRight(area.getX() + bar.bar.left), enabled, focused);
        PaintScrollBar(g, bar, area.getPosition(), enabled);
    } else {
        PaintHeaderAndRows(g, list, area, enabled, focused);
    }
    Frame(g, area, focused);
}

// Where a trackbar `area` wide shows its channel and its values.
struct TrackbarGeometry {
    static constexpr int kMargin = 8;
    float left, right, y;  // the channel's ends and middle line
    int minimum, span;
    TrackbarGeometry(const AfxTrackbarModel& bar, juce::Rectangle<int> area)
        : left(static_cast<float>(area.getX() + kMargin)), right(static_cast<float>(area.getRight() - kMargin)),
          y(static_cast<float>(area.getY() + area.getHeight() / 2 - 3)), minimum(bar.minimum),
          span(std::max(1, bar.maximum - bar.minimum))
    {
    }
    float XOf(int value) const { return left + (right - left) * static_cast<float>(value - minimum) / span; }
    int ValueAt(float x) const
    {
        return minimum + static_cast<int>(std::lround((x - left) / std::max(1.0f, right - left) * span));
    }
    juce::Rectangle<float> Thumb(int position) const { return {XOf(position) - 4.0f, y - 8.0f, 8.0f, 15.0f}; }
};

void PaintTrackbar(juce::Graphics& g, HWND window, const AfxTrackbarModel& bar, juce::Rectangle<int> area,
                   bool enabled)
{
    const TrackbarGeometry at(bar, area);
    const float y = at.y, left = at.left, right = at.right;
    g.setColour(juce::Colour(0xffd6d6d6));
    g.fillRect(juce::Rectangle<float>(left, y - 2.0f, right - left, 4.0f));
    const int span = at.span;
    auto xOf = [&](int value) { return at.XOf(value); };
    g.setColour(juce::Colour(0xffa0a0a0));
    const int step = std::max(1, bar.ticFrequency);
    for (int v = bar.minimum; v <= bar.maximum && span / step <= 200; v += step)
        g.fillRect(static_cast<int>(xOf(v)), static_cast<int>(y) + 8, 1, 3);
    g.setColour(enabled ? kAccent : juce::Colour(0xffcccccc));
    g.fillRoundedRectangle(at.Thumb(std::max(bar.minimum, std::min(bar.maximum, bar.position))), 2.0f);
    if (HasFocus(window))
        FocusMark(g, area);
}

void PaintCombo(juce::Graphics& g, HWND window, const AfxComboBoxModel& combo, juce::Rectangle<int> area,
                bool enabled)
{
    g.setColour(enabled ? kWindow : kFace);
    g.fillRect(area);
    const bool focused = HasFocus(window);
    Frame(g, area, focused);
    juce::Rectangle<int> inner = area.reduced(2);
    auto arrow = inner.removeFromRight(inner.getHeight()).toFloat().reduced(5.0f, 7.0f);
    juce::Path p;
    p.addTriangle(arrow.getX(), arrow.getY(), arrow.getRight(), arrow.getY(), arrow.getCentreX(), arrow.getBottom());
    g.setColour(enabled ? kText : kGreyText);
    g.fillPath(p);
    if (combo.selection >= 0 && combo.selection < static_cast<int>(combo.items.size())) {
        g.setFont(Font());
        g.drawText(Text(combo.items[static_cast<size_t>(combo.selection)].text), inner.reduced(3, 0),
                   juce::Justification::centredLeft, true);
    }
}

void PaintProgress(juce::Graphics& g, const AfxProgressModel& bar, juce::Rectangle<int> area)
{
    g.setColour(juce::Colour(0xffe6e6e6));
    g.fillRect(area);
    const int span = bar.upper - bar.lower;
    if (span > 0) {
        const double part = std::max(0.0, std::min(1.0, double(bar.position - bar.lower) / span));
        g.setColour(juce::Colour(0xff06b025));
        g.fillRect(area.withWidth(static_cast<int>(area.getWidth() * part)).reduced(1));
    }
    Frame(g, area, false);
}

// An edit box's line as the box shows it, measured once a paint. The typeface's glyph
// positions of the whole text, taken in one pass, find the first character shown (by
// halving: positions only grow along a line) and the last one that can show; the part
// between them is measured again from its first character, as the toolkit draws it, and the
// selection, the caret and the character under a press are read from those positions. A
// piece of the line is as wide as the toolkit measures it alone (up to its last character's
// own advance, without the kerning towards the next one), to the bit: the box shows what it
// showed when each paint measured the text from every start up to the caret, which took
// seconds a key in a line of some thousand characters.
class EditLine {
public:
    EditLine(const juce::Font& font, const std::string& bytes)
        : font_(font), typeface_(font.getTypefacePtr()), kerning_(font.getExtraKerningFactor()), text_(Text(bytes)),
          starts_(XCharacterStarts(bytes.data(), bytes.size()))
    {
        for (auto c = text_.getCharPointer(); !c.isEmpty();)
            characters_.push_back(c.getAndAdvance());
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface_->getGlyphPositions(text_, glyphs, offsets);
        left_.assign(offsets.begin(), offsets.end());
        left_.resize(characters_.size() + 1, left_.empty() ? 0.0f : left_.back());
        if (kerning_ != 0.0f)
            for (size_t i = 0; i < left_.size(); ++i)
                left_[i] += static_cast<float>(i) * kerning_;
        starts_.resize(characters_.size() + 1, bytes.size());
        starts_.back() = bytes.size();
    }

    // The character a byte offset of the text stands at, and back.
    int CharacterAt(int offset) const
    {
        auto at = std::upper_bound(starts_.begin(), starts_.end(), static_cast<size_t>(std::max(0, offset)));
        return std::min(Characters(), static_cast<int>(at - starts_.begin()) - 1);
    }
    int ByteOf(int character) const { return static_cast<int>(starts_[static_cast<size_t>(character)]); }

    // Shows the line in a box `width` pixels wide: when the box has the keys, scrolled as far
    // as keeps the caret before character `caret` in sight, else from its start. What starts
    // past the box's right edge does not show; a line height more takes in the ink a
    // character may reach back with.
    void Show(int width, bool focused, int caret)
    {
        first_ = focused ? FirstShown(caret, static_cast<float>(std::max(1, width - 2 * kTextInset))) : 0;
        const float from = left_[static_cast<size_t>(first_)];
        const float right = (static_cast<float>(width) + font_.getHeight()) / Scaled(1.0f);
        end_ = static_cast<int>(std::lower_bound(left_.begin() + first_, left_.end() - 1, from + right) - left_.begin());
        shown_ = text_.substring(first_, end_);
        juce::Array<int> glyphs;
        shownLeft_.clearQuick();
        typeface_->getGlyphPositions(shown_, glyphs, shownLeft_);
    }
    int First() const { return first_; }
    const juce::String& Shown() const { return shown_; }

    // Pixels from the first shown character's left edge to the caret before `character`
    // (for one that does not show, past the box's right edge).
    float X(int character) const
    {
        const int to = std::min(character, end_);
        if (to <= first_)
            return 0.0f;
        float width = shownLeft_[to - 1 - first_] + Advance(to - 1);
        if (kerning_ != 0.0f)
            width += kerning_ * static_cast<float>(to - first_);
        return Scaled(width);
    }

    // The character before which a press `at` pixels from the first shown one puts the
    // caret: the nearer edge of the character it lands on.
    int CharacterNear(float at) const
    {
        for (int i = first_; i < end_; ++i)
            if (at < (X(i) + X(i + 1)) / 2)
                return i;
        return end_;
    }

private:
    int Characters() const { return static_cast<int>(characters_.size()); }

    // The first character shown with the caret before character `caret` in sight, `inner`
    // pixels wide: halving over the line's positions comes within a rounding of it, and the
    // toolkit's measure of the pieces there settles it.
    int FirstShown(int caret, float inner) const
    {
        int low = 0, high = caret;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            const float width = left_[static_cast<size_t>(caret - 1)] - left_[static_cast<size_t>(mid)];
            if (Scaled(width + Advance(caret - 1)) > inner)
                low = mid + 1;
            else
                high = mid;
        }
        while (low > 0 && font_.getStringWidthFloat(text_.substring(low - 1, caret)) <= inner)
            --low;
        while (low < caret && font_.getStringWidthFloat(text_.substring(low, caret)) > inner)
            ++low;
        return low;
    }

    // A character's own advance, without kerning towards the next one (the typeface's units).
    float Advance(int character) const
    {
        return typeface_->getStringWidth(juce::String::charToString(characters_[static_cast<size_t>(character)]));
    }
    // Pixels of the typeface's units, as the toolkit scales a width.
    float Scaled(float width) const { return width * font_.getHeight() * font_.getHorizontalScale(); }

    juce::Font font_;
    juce::Typeface::Ptr typeface_;
    float kerning_;
    juce::String text_;
    std::vector<size_t> starts_;  // the byte each character starts at, then the length
    std::vector<juce::juce_wchar> characters_;
    std::vector<float> left_;  // where each character starts, then the end
    int first_ = 0, end_ = 0;  // the part that shows
    juce::String shown_;
    juce::Array<float> shownLeft_;  // where its characters start, from the first
};

void PaintEdit(juce::Graphics& g, HWND window, const AfxEditModel& model, juce::Rectangle<int> area, bool enabled)
{
    g.setColour(enabled ? kWindow : kFace);
    g.fillRect(area);
    const bool focused = HasFocus(window);
    Frame(g, area, focused);
    const juce::Font font = Font();
    EditLine line(font, AfxWindowText(window));
    const int caret = line.CharacterAt(model.caret);
    const int start = line.CharacterAt(model.SelectionStart());
    const int end = line.CharacterAt(model.SelectionEnd());
    line.Show(area.getWidth(), focused, caret);
    const int first = line.First();
    const int x0 = area.getX() + kTextInset;
    auto xAt = [&](int character) { return x0 + static_cast<int>(std::lround(line.X(character))); };
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area.reduced(2));
    if (focused && end > start && end > first) {
        g.setColour(kAccent.withAlpha(0.35f));
        const int from = xAt(std::max(start, first));
        g.fillRect(from, area.getY() + 3, xAt(end) - from, area.getHeight() - 6);
    }
    g.setFont(font);
    g.setColour(enabled ? kText : kGreyText);
    g.drawText(line.Shown(), x0, area.getY(), area.getWidth() * 4, area.getHeight(), juce::Justification::centredLeft,
               false);
    if (focused) {
        g.setColour(kText);
        g.fillRect(xAt(caret), area.getY() + 3, 1, area.getHeight() - 6);
    }
}

void PaintPushButton(juce::Graphics& g, HWND button, juce::Rectangle<int> area, bool enabled)
{
    const bool isDefault = AfxButtonType(button) == BS_DEFPUSHBUTTON;
    g.setColour(enabled ? kButton : kFace);
    g.fillRect(area.reduced(1));
    g.setColour(enabled && isDefault ? kAccent : kLightBorder);
    g.drawRect(area, enabled && isDefault ? 2 : 1);
    g.setColour(enabled ? kText : kGreyText);
    g.setFont(Font());
    g.drawText(WithoutMarks(AfxWindowText(button)), area, juce::Justification::centred, true);
    if (HasFocus(button))
        FocusMark(g, area.reduced(4));
}

void PaintCheckButton(juce::Graphics& g, HWND button, juce::Rectangle<int> area, UINT type, bool enabled)
{
    if (type == BS_GROUPBOX) {
        g.setColour(juce::Colour(0xffd0d0d0));
        g.drawRoundedRectangle(area.toFloat().reduced(0.5f, 6.5f).withTrimmedBottom(-6.0f), 3.0f, 1.0f);
        return;
    }
    const float d = 13.0f;
    juce::Rectangle<float> mark(static_cast<float>(area.getX()), area.getCentreY() - d / 2, d, d);
    g.setColour(kWindow);
    g.fillEllipse(mark);
    g.setColour(enabled ? juce::Colour(0xff333333) : juce::Colour(0xffa0a0a0));
    g.drawEllipse(mark, 1.0f);
    if (AfxButtonCheck(button) == BST_CHECKED) {
        g.setColour(enabled ? kAccent : juce::Colour(0xffa0a0a0));
        g.fillEllipse(mark.reduced(3.5f));
    }
    const juce::String label = WithoutMarks(AfxWindowText(button));
    g.setFont(Font());
    g.setColour(enabled ? kText : kGreyText);
    juce::Rectangle<int> text = area.withTrimmedLeft(static_cast<int>(d) + 5);
    g.drawText(label, text, juce::Justification::centredLeft, true);
    if (HasFocus(button)) {
        const int width = std::min(text.getWidth(), static_cast<int>(std::ceil(Font().getStringWidthFloat(label))) + 4);
        FocusMark(g, text.withX(text.getX() - 2).withWidth(width).withSizeKeepingCentre(width, LineHeight() + 2));
    }
}

// The system's icons of message boxes, drawn in the light look.
void PaintIcon(juce::Graphics& g, int icon, juce::Rectangle<int> area)
{
    const juce::Rectangle<float> box = area.toFloat().reduced(1.0f);
    juce::String sign;
    juce::Colour body;
    if (icon == IDI_WARNING) {
        juce::Path triangle;
        triangle.addTriangle(box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
        g.setColour(juce::Colour(0xfff2b600));
        g.fillPath(triangle);
        g.setColour(kText);
        g.setFont(juce::Font(box.getHeight() * 0.62f, juce::Font::bold));
        g.drawText("!", box.withTrimmedTop(box.getHeight() * 0.28f), juce::Justification::centred, false);
        return;
    }
    if (icon == IDI_ERROR) {
        g.setColour(juce::Colour(0xffd32f2f));
        g.fillEllipse(box);
        g.setColour(juce::Colours::white);
        const auto cross = box.reduced(box.getWidth() * 0.3f);
        g.drawLine(cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), 3.0f);
        g.drawLine(cross.getRight(), cross.getY(), cross.getX(), cross.getBottom(), 3.0f);
        return;
    }
    body = kAccent;
    sign = icon == IDI_QUESTION ? "?" : "i";
    g.setColour(body);
    g.fillEllipse(box);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(box.getHeight() * 0.7f, juce::Font::bold));
    g.drawText(sign, box, juce::Justification::centred, false);
}

void PaintStatic(juce::Graphics& g, HWND window, juce::Rectangle<int> area, bool enabled)
{
    const std::string label = AfxWindowText(window);
    const UINT kind = StyleOf(window) & SS_TYPEMASK;
    if (kind == SS_ICON) {
        if (label.size() > 1 && label[0] == '#')
            PaintIcon(g, std::atoi(label.c_str() + 1), area);
    } else if (kind == SS_BITMAP) {
        // A picture: the program's banner.
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1c3f6e), area.toFloat().getTopLeft(),
                                               juce::Colour(0xff4f8fd6), area.toFloat().getBottomRight(), false));
        g.fillRect(area);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(static_cast<float>(std::max(12, area.getHeight() / 3)), juce::Font::bold));
        g.drawText("ORV", area, juce::Justification::centred, false);
    } else if (!label.empty()) {
        PaintText(g, label, area, enabled ? kText : kGreyText);
    }
}

void PaintStatusBar(juce::Graphics& g, HWND window, juce::Rectangle<int> area)
{
    // A size grip sizes the window the bar stands in: drawn only when the bar asks for one
    // and that window has a sizing border, as the platform's bars do, and the panes then
    // leave room for it.
    HWND top = window;
    while (HWND parent = GetParent(top))
        top = parent;
    const bool grip = (GetWindowLongA(window, GWL_STYLE) & SBARS_SIZEGRIP) != 0 &&
                      (GetWindowLongA(top, GWL_STYLE) & WS_THICKFRAME) != 0;
    g.setColour(kFace);
    g.fillRect(area);
    g.setColour(kFace.darker(0.08f));
    g.fillRect(area.getX(), area.getY(), area.getWidth(), 1);
    if (auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandle(window))) {
        auto panes = bar->PaneRects(area.getWidth() - (grip ? kSizeGripWidth : 0));
        g.setFont(Font());
        for (int i = 0; i < bar->GetCount(); ++i) {
            const RECT& r = panes[static_cast<size_t>(i)];
            juce::Rectangle<int> pane(area.getX() + r.left + 2, area.getY() + 2, r.right - r.left - 4,
                                      area.getHeight() - 4);
            g.setColour(kFace.darker(0.12f));
            g.fillRect(pane.getRight() - 1, pane.getY() + 2, 1, pane.getHeight() - 4);
            g.setColour(kText);
            g.drawText(Text(bar->GetPaneText(i).GetString()), pane.reduced(4, 0), juce::Justification::centredLeft,
                       true);
        }
    }
    if (!grip)
        return;
    g.setColour(kBorder);
    for (int i = 4; i <= 12; i += 4)
        for (int d = 0; d < i; d += 2)
            g.fillRect(area.getRight() - i + d, area.getBottom() - 2 - d, 1, 1);
}

// The deepest shown child of `window` under `point`, with the point made local to it.
HWND ChildAt(HWND window, juce::Point<int>& point)
{
    for (HWND child : AfxChildWindows(window)) {
        if (!(StyleOf(child) & WS_VISIBLE) || AfxButtonType(child) == BS_GROUPBOX ||
            !Area(RectOf(child)).contains(point))
            continue;
        const RECT r = RectOf(child);
        point -= juce::Point<int>(r.left, r.top);
        juce::Point<int> inner = point;
        if (HWND deeper = ChildAt(child, inner)) {
            point = inner;
            return deeper;
        }
        return child;
    }
    return nullptr;
}

// What the pointer holds between a press and its release.
struct Held {
    HWND button = nullptr;     // a pressed button
    HWND list = nullptr;       // a list whose column is being resized
    int column = -1;
    int startX = 0;
    int startWidth = 0;
    HWND trackbar = nullptr;   // a trackbar whose thumb is being dragged
    float grab = 0.0f;         // where on the thumb it was taken, from its middle
    HWND scrolled = nullptr;   // a list whose scroll bar's thumb is being dragged
    int thumbGrab = 0;         // where on that thumb it was taken, from its top
};
Held gHeld;

// A press on a list's scroll bar (`at` in the list's client pixels): an arrow scrolls a
// row, the channel a page towards the pointer, and the thumb is taken to be dragged. The
// platform repeats a step while the button is held; here one press is one step.
void PressScrollBar(HWND list, const AfxListViewModel::ScrollBar& bar, juce::Point<int> at)
{
    RECT client{};
    GetClientRect(list, &client);
    const int page = AfxListViewModel::RowsShown(client.bottom - client.top);
    if (at.y < bar.up.bottom) {
        AfxUserScrollList(list, -1);
    } else if (at.y >= bar.down.top) {
        AfxUserScrollList(list, 1);
    } else if (at.y < bar.thumb.top) {
        AfxUserScrollList(list, -page);
    } else if (at.y >= bar.thumb.bottom) {
        AfxUserScrollList(list, page);
    } else {
        gHeld = Held{};
        gHeld.scrolled = list;
        gHeld.thumbGrab = at.y - bar.thumb.top;
    }
}

// The scroll bar of `list` when it shows one and `at` (the list's client pixels) is on it.
bool OnScrollBar(HWND list, const AfxListViewModel& model, juce::Point<int> at, AfxListViewModel::ScrollBar& bar)
{
    RECT client{};
    return GetClientRect(list, &client) &&
           model.VerticalScrollBar(client.right - client.left, client.bottom - client.top, bar) &&
           at.x >= bar.bar.left && at.x < bar.bar.right && at.y >= bar.bar.top && at.y < bar.bar.bottom;
}

// The column whose right edge lies within the grip of `x` in a list's header, or -1.
int ColumnEdgeAt(const AfxListViewModel& list, int x)
{
    int edge = 0;
    for (size_t c = 0; c < list.columns.size(); ++c) {
        edge += list.columns[c].width;
        if (std::abs(x - edge) <= kResizeGrip)
            return static_cast<int>(c);
    }
    return -1;
}

HWND TopLevelOf(HWND window)
{
    while (window && (StyleOf(window) & WS_CHILD))
        window = GetParent(window);
    return window;
}

// A press on a balloon takes it away once the press is over. The desktop gave the
// balloon's window the keys with the press: they go back to the box's window.
void PressOnBalloon(HWND edit)
{
    PostMessageA(edit, EM_HIDEBALLOONTIP, 0, 0);
    SetForegroundWindow(TopLevelOf(edit));
}

// A window of a balloon: one the desktop does not manage, which takes no keys.
class BalloonPart : public juce::Component {
public:
    explicit BalloonPart(HWND edit) : edit_(edit)
    {
        setOpaque(true);
        setWantsKeyboardFocus(false);
        setMouseClickGrabsKeyboardFocus(false);
    }
    void Place(juce::Rectangle<int> bounds)
    {
        setBounds(bounds);
        if (!isOnDesktop())
            addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
        setVisible(true);
        repaint();
    }
    void mouseDown(const juce::MouseEvent&) override { PressOnBalloon(edit_); }

protected:
    HWND edit_;
};

// A balloon's point, a window of its own beside the bubble's, so that the balloon stands
// over no more of the box's window than the point does. Around it lies that window, as it
// is drawn.
class BalloonPoint : public BalloonPart {
public:
    using BalloonPart::BalloonPart;
    void paint(juce::Graphics& g) override
    {
        g.fillAll(kFace);
        if (const HWND top = TopLevelOf(edit_))
            AfxPaintWindow(g, top, Area(RectOf(top)) - getPosition());
        const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
        juce::Path point;
        point.addTriangle(0.0f, 0.0f, w, 0.0f, w / 2.0f, h);
        g.setColour(kBalloon);
        g.fillPath(point);
        g.setColour(kBorder);
        g.drawLine(0.5f, 0.0f, w / 2.0f, h);
        g.drawLine(w - 0.5f, 0.0f, w / 2.0f, h);
    }
};

// An edit box's balloon, as windows of their own: above the box, the point on the box's
// top edge, so that it covers neither the box nor what lies under the box in its window
// (a dialog's buttons); under the box's whole window, without a point, where the screen
// has no room above. An icon stands before its title. A press on it takes it away.
class BalloonWindow : public BalloonPart {
public:
    explicit BalloonWindow(HWND edit) : BalloonPart(edit), point_(edit) {}

    // Shows what the box's model holds, where the box is now.
    void Show(const AfxEditModel& edit)
    {
        const int icons[] = {0, IDI_INFORMATION, IDI_WARNING, IDI_ERROR};
        title_ = edit.balloonTitle;
        icon_ = edit.balloonIcon > TTI_NONE && edit.balloonIcon <= TTI_ERROR && !title_.empty() ? icons[edit.balloonIcon] : 0;
        const HWND top = TopLevelOf(edit_);
        const juce::Rectangle<int> client = Area(RectOf(top));  // on the screen
        const juce::Rectangle<int> box = AfxAreaInTopLevel(edit_) + client.getPosition();
        const juce::Rectangle<int> screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        const int width = std::min({kMaxWidth, screen.getWidth() - 2 * kPad,
                                    std::max(TextWidth(edit.balloonText), TextWidth(title_) + TitleIndent()) + 2 * kPad});
        lines_ = TextLines(edit.balloonText, width - 2 * kPad);
        const int height = ((title_.empty() ? 0 : 1) + static_cast<int>(lines_.size())) * LineHeight() + 2 * kPad;
        const int x = std::max(screen.getX(), std::min(box.getX(), screen.getRight() - width));
        pointed_ = box.getY() - kPoint - height >= screen.getY();
        tip_ = std::max(kPoint + 4, std::min(box.getX() + 20 - x, width - kPoint - 4));
        Place({x, pointed_ ? box.getY() - kPoint - height : client.getBottom(), width, height});
        if (pointed_)
            point_.Place({x + tip_ - kPoint, getBottom(), 2 * kPoint + 1, kPoint});
        else
            point_.setVisible(false);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(kBalloon);
        g.setColour(kBorder);
        g.drawRect(getLocalBounds(), 1);
        if (pointed_) {
            g.setColour(kBalloon);  // the point's base
            g.fillRect(tip_ - kPoint + 1, getHeight() - 1, 2 * kPoint - 1, 1);
        }
        int y = kPad;
        const int inner = getWidth() - 2 * kPad;
        if (!title_.empty()) {
            if (icon_)
                PaintIcon(g, icon_, juce::Rectangle<int>(kPad, y + (LineHeight() - kIcon) / 2, kIcon, kIcon));
            g.setColour(kText);
            g.setFont(Font().boldened());
            g.drawText(Text(title_), kPad + TitleIndent(), y, inner - TitleIndent(), LineHeight(),
                       juce::Justification::centredLeft, true);
            y += LineHeight();
        }
        g.setColour(kText);
        g.setFont(Font());
        for (const std::string& line : lines_) {
            g.drawText(Text(line), kPad, y, inner, LineHeight(), juce::Justification::centredLeft, true);
            y += LineHeight();
        }
    }

private:
    static constexpr int kPad = 6, kPoint = 6, kMaxWidth = 320, kIcon = 16;
    int TitleIndent() const { return icon_ ? kIcon + 4 : 0; }

    BalloonPoint point_;
    std::string title_;
    std::vector<std::string> lines_;
    int icon_ = 0;
    bool pointed_ = false;
    int tip_ = 0;  // the middle of the point, from the bubble's left edge
};

std::map<HWND, std::unique_ptr<BalloonWindow>>& Balloons()
{
    static auto* balloons = new std::map<HWND, std::unique_ptr<BalloonWindow>>;
    return *balloons;
}

void HideBalloons(HWND window)
{
    for (HWND child : AfxChildWindows(window, true))
        if (const AfxEditModel* edit = AfxEditOf(child); edit && !edit->balloonText.empty())
            SendMessageA(child, EM_HIDEBALLOONTIP, 0, 0);
}

void OpenDropDown(HWND combo, AfxComboBoxModel& model, juce::Point<int> clientOnScreen)
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < model.items.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, Text(model.items[i].text), true, static_cast<int>(i) == model.selection);
    // Opens under its box, as wide as it, with the chosen item in sight.
    const juce::Rectangle<int> box = AfxAreaInTopLevel(combo) + clientOnScreen;
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea(box)
                       .withMinimumWidth(box.getWidth())
                       .withStandardItemHeight(box.getHeight() - 2)
                       .withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::downwards);
    // The chosen entry is lit as the list opens, so that the arrows go on from it.
    if (model.selection >= 0)
        options = options.withItemThatMustBeVisible(model.selection + 1).withInitiallySelectedItem(model.selection + 1);
    AfxDrawWhileToolkitModal();
    const int chosen = menu.showMenu(options);
    if (chosen > 0 && IsWindow(combo))
        AfxUserSelectComboItem(combo, chosen - 1);
}

}  // namespace

juce::Rectangle<int> AfxAreaInTopLevel(HWND window)
{
    RECT r = RectOf(window);
    juce::Rectangle<int> area = Area(r).withPosition(0, 0);
    for (HWND w = window; w && (StyleOf(w) & WS_CHILD); w = GetParent(w)) {
        const RECT at = RectOf(w);
        area.translate(at.left, at.top);
    }
    return area;
}

int AfxEditOffsetAt(HWND edit, int x)
{
    const AfxEditModel* model = AfxEditOf(edit);
    EditLine line(Font(), AfxWindowText(edit));
    line.Show(Area(RectOf(edit)).getWidth(), HasFocus(edit), model ? line.CharacterAt(model->caret) : 0);
    return line.ByteOf(line.CharacterNear(static_cast<float>(x - kTextInset)));
}

void AfxShowDropDownList(HWND combo)
{
    AfxComboBoxModel* model = AfxComboBoxOf(combo);
    HWND top = combo;
    while (top && (StyleOf(top) & WS_CHILD))
        top = GetParent(top);
    if (model && top)
        OpenDropDown(combo, *model, Area(RectOf(top)).getPosition());
}

void AfxShowBalloon(HWND edit)
{
    const AfxEditModel* model = AfxEditOf(edit);
    if (!model || model->balloonText.empty() || !IsWindowVisible(edit)) {
        Balloons().erase(edit);
        return;
    }
    std::unique_ptr<BalloonWindow>& balloon = Balloons()[edit];
    if (!balloon)
        balloon = std::make_unique<BalloonWindow>(edit);
    balloon->Show(*model);
}

void AfxCloseBalloons()
{
    Balloons().clear();
}

void AfxPaintWindow(juce::Graphics& g, HWND window, juce::Rectangle<int> area)
{
    const std::string cls = AfxWindowClassName(window);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    if (auto* list = AfxListViewOf(window))
        PaintList(g, window, *list, area, enabled);
    else if (auto* bar = AfxTrackbarOf(window))
        PaintTrackbar(g, window, *bar, area, enabled);
    else if (auto* combo = AfxComboBoxOf(window))
        PaintCombo(g, window, *combo, area, enabled);
    else if (auto* progress = AfxProgressOf(window))
        PaintProgress(g, *progress, area);
    else if (auto* edit = AfxEditOf(window))
        PaintEdit(g, window, *edit, area, enabled);
    else if (cls == "msctls_statusbar32")
        PaintStatusBar(g, window, area);
    else if (cls == "Button") {
        const UINT type = AfxButtonType(window);
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            PaintPushButton(g, window, area, enabled);
        else
            PaintCheckButton(g, window, area, type, enabled);
    } else if (cls == "Static")
        PaintStatic(g, window, area, enabled);
    else if (cls == "SysTreeView32") {
        g.setColour(kWindow);
        g.fillRect(area);
        Frame(g, area, false);
    } else {
        g.setColour(kFace);
        g.fillRect(area);
    }

    for (HWND child : AfxChildWindows(window)) {
        if (!(StyleOf(child) & WS_VISIBLE))
            continue;
        const RECT r = RectOf(child);
        const juce::Rectangle<int> childArea = Area(r).translated(area.getX(), area.getY());
        if (!g.clipRegionIntersects(childArea))
            continue;
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(childArea);
        AfxPaintWindow(g, child, childArea);
    }
}

bool AfxPointerWheel(HWND window, juce::Point<int> point, float deltaY)
{
    HWND control = ChildAt(window, point);
    if (!control || !AfxListViewOf(control) || deltaY == 0.0f)
        return false;
    return AfxUserScrollList(control, deltaY > 0 ? -3 : 3);  // three rows a notch
}

bool AfxPointerEvent(HWND window, juce::Point<int> point, AfxPointerAction action, juce::Point<int> clientOnScreen)
{
    if (!IsWindowEnabled(window)) {
        gHeld = Held{};  // a window a modal dialog holds takes no press, nor ends one
        return false;
    }
    if (action == AfxPointerAction::Release) {
        const Held held = gHeld;
        gHeld = Held{};
        if (held.list || held.scrolled)
            return true;
        juce::Point<int> local = point;
        if (held.button && ChildAt(window, local) == held.button)
            return AfxUserClickButton(held.button);
        return false;
    }
    if (action == AfxPointerAction::Drag) {
        if (gHeld.list && IsWindow(gHeld.list))
            return AfxUserResizeColumn(gHeld.list, gHeld.column, gHeld.startWidth + point.x - gHeld.startX);
        if (gHeld.scrolled && IsWindow(gHeld.scrolled)) {
            // The thumb follows the pointer up and down, as it was taken.
            const AfxListViewModel* list = AfxListViewOf(gHeld.scrolled);
            RECT client{};
            if (!list || !GetClientRect(gHeld.scrolled, &client))
                return false;
            const int thumbTop = point.y - AfxAreaInTopLevel(gHeld.scrolled).getY() - gHeld.thumbGrab;
            const int top = list->TopForThumbAt(client.right - client.left, client.bottom - client.top, thumbTop);
            return AfxUserScrollList(gHeld.scrolled, top - list->top);
        }
        if (gHeld.trackbar && IsWindow(gHeld.trackbar)) {
            // The thumb follows the pointer wherever it goes, as it was taken.
            const juce::Rectangle<int> area = AfxAreaInTopLevel(gHeld.trackbar);
            const AfxTrackbarModel* bar = AfxTrackbarOf(gHeld.trackbar);
            return bar && AfxUserMoveTrackbar(gHeld.trackbar, TrackbarGeometry(*bar, area.withPosition(0, 0))
                                                                  .ValueAt(static_cast<float>(point.x - area.getX()) - gHeld.grab));
        }
    }
    if (action == AfxPointerAction::Press)
        HideBalloons(window);

    juce::Point<int> local = point;
    HWND control = ChildAt(window, local);
    // Nothing inside a disabled window takes the pointer, enabled or not itself.
    for (HWND w = control; w && w != window; w = GetParent(w))
        if (!IsWindowEnabled(w))
            return false;
    if (!control)
        return false;
    if (action == AfxPointerAction::Press && (StyleOf(control) & WS_TABSTOP))
        SetFocus(control);

    if (auto* list = AfxListViewOf(control)) {
        // On the scroll bar a double click is no more than its two presses.
        if (AfxListViewModel::ScrollBar bar{}; OnScrollBar(control, *list, local, bar)) {
            if (action == AfxPointerAction::Press)
                PressScrollBar(control, bar, local);
            return true;
        }
        if (action == AfxPointerAction::DoubleClick) {
            AfxUserDoubleClick(control, POINT{local.x, local.y});
        } else if (action == AfxPointerAction::Press) {
            const int column = local.y < AfxListViewModel::kHeaderHeight ? ColumnEdgeAt(*list, local.x) : -1;
            if (column >= 0) {
                gHeld = Held{};
                gHeld.list = control;
                gHeld.column = column;
                gHeld.startX = point.x;
                gHeld.startWidth = list->columns[static_cast<size_t>(column)].width;
            } else if (local.y >= AfxListViewModel::kHeaderHeight) {
                const int row = list->top + (local.y - AfxListViewModel::kHeaderHeight) / AfxListViewModel::kRowHeight;
                if (row < static_cast<int>(list->items.size()))
                    AfxUserSelectListItem(control, row);
            }
        }
        return true;
    }
    if (auto* bar = AfxTrackbarOf(control)) {
        // The thumb is taken and dragged; a press in the channel beside it moves a page
        // towards the pointer. (The second press of a double click has paged already.)
        if (action != AfxPointerAction::Press)
            return true;
        const TrackbarGeometry geometry(*bar, Area(RectOf(control)).withPosition(0, 0));
        const juce::Rectangle<float> thumb = geometry.Thumb(bar->position);
        const float x = static_cast<float>(local.x);
        if (x >= thumb.getX() - 1.0f && x <= thumb.getRight() + 1.0f) {
            gHeld = Held{};
            gHeld.trackbar = control;
            gHeld.grab = x - thumb.getCentreX();
        } else {
            AfxUserPageTrackbar(control, geometry.ValueAt(x));
        }
        return true;
    }
    if (auto* combo = AfxComboBoxOf(control)) {
        if (action == AfxPointerAction::Press)
            OpenDropDown(control, *combo, clientOnScreen);
        return true;
    }
    if (AfxEditOf(control)) {
        if (action == AfxPointerAction::Press)
            AfxUserPlaceCaret(control, AfxEditOffsetAt(control, local.x));
        return true;
    }
    if (AfxWindowClassName(control) == "Button" && action == AfxPointerAction::Press) {
        gHeld = Held{};
        gHeld.button = control;  // clicked when the pointer is let go over it
        return true;
    }
    return false;
}
