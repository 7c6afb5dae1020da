#include "ControlPaint.h"

#include "CommonControls.h"
#include "foundation/XUtf8.h"

#include <algorithm>

namespace {

const juce::Colour kFace(0xfff0f0f0), kBorder(0xff828790), kSelection(0xff0078d7),
    kGrid(0xffe0e0e0), kHeader(0xfff7f7f7);

bool Enabled(HWND window)
{
    return IsWindowEnabled(window) != FALSE;
}

void PaintList(juce::Graphics& g, const AfxListViewModel& list, juce::Rectangle<int> area, bool enabled)
{
    g.setColour(juce::Colours::white);
    g.fillRect(area);
    juce::Rectangle<int> header(area.getX(), area.getY(), area.getWidth(), AfxListViewModel::kHeaderHeight);
    g.setColour(kHeader);
    g.fillRect(header);
    g.setFont(13.0f);
    int x = area.getX();
    for (const auto& column : list.columns) {
        g.setColour(juce::Colours::black);
        g.drawText(AfxToolkitText(column.title), x + 6, header.getY(), column.width - 8, header.getHeight(),
                   juce::Justification::centredLeft, true);
        g.setColour(kGrid.darker(0.2f));
        g.drawVerticalLine(x + column.width - 1, static_cast<float>(header.getY()),
                           static_cast<float>(header.getBottom()));
        x += column.width;
    }
    g.setColour(kGrid.darker(0.2f));
    g.drawHorizontalLine(header.getBottom() - 1, static_cast<float>(area.getX()),
                         static_cast<float>(area.getRight()));
    for (size_t i = 0; i < list.items.size(); ++i) {
        RECT r = list.ItemRect(static_cast<int>(i), LVIR_BOUNDS);
        juce::Rectangle<int> row(area.getX(), area.getY() + r.top, area.getWidth(), r.bottom - r.top);
        const bool selected = (list.items[i].state & LVIS_SELECTED) != 0;
        if (selected) {
            g.setColour(enabled ? kSelection : juce::Colour(0xffcccccc));
            g.fillRect(row.withWidth(r.right - r.left));
        }
        int cx = area.getX();
        for (size_t c = 0; c < list.columns.size(); ++c) {
            const int width = list.columns[c].width;
            if (c < list.items[i].texts.size()) {
                g.setColour(selected && enabled ? juce::Colours::white
                                                : enabled ? juce::Colours::black : juce::Colours::grey);
                g.drawText(AfxToolkitText(list.items[i].texts[c]), cx + 6, row.getY(), width - 8, row.getHeight(),
                           juce::Justification::centredLeft, true);
            }
            cx += width;
        }
        if (list.exStyle & LVS_EX_GRIDLINES) {
            g.setColour(kGrid);
            g.drawHorizontalLine(row.getBottom() - 1, static_cast<float>(area.getX()),
                                 static_cast<float>(area.getX() + r.right));
        }
    }
    g.setColour(kBorder);
    g.drawRect(area);
}

void PaintTrackbar(juce::Graphics& g, const AfxTrackbarModel& bar, juce::Rectangle<int> area, bool enabled)
{
    const int margin = 8;
    const float y = static_cast<float>(area.getY() + area.getHeight() / 2 - 3);
    const float left = static_cast<float>(area.getX() + margin), right = static_cast<float>(area.getRight() - margin);
    g.setColour(juce::Colour(0xffd6d6d6));
    g.fillRect(juce::Rectangle<float>(left, y - 2.0f, right - left, 4.0f));
    const int span = std::max(1, bar.maximum - bar.minimum);
    auto xOf = [&](int value) { return left + (right - left) * static_cast<float>(value - bar.minimum) / span; };
    g.setColour(juce::Colour(0xffa0a0a0));
    const int step = std::max(1, bar.ticFrequency);
    for (int v = bar.minimum; v <= bar.maximum && span / step <= 200; v += step)
        g.drawVerticalLine(static_cast<int>(xOf(v)), y + 8.0f, y + 11.0f);
    const float tx = xOf(std::max(bar.minimum, std::min(bar.maximum, bar.position)));
    g.setColour(enabled ? kSelection : juce::Colour(0xffcccccc));
    g.fillRoundedRectangle(tx - 4.0f, y - 8.0f, 8.0f, 15.0f, 2.0f);
}

void PaintCombo(juce::Graphics& g, const AfxComboBoxModel& combo, juce::Rectangle<int> area, bool enabled)
{
    g.setColour(enabled ? juce::Colours::white : kFace);
    g.fillRect(area);
    g.setColour(kBorder);
    g.drawRect(area);
    auto arrow = area.removeFromRight(area.getHeight()).toFloat().reduced(6.0f, 8.0f);
    juce::Path p;
    p.addTriangle(arrow.getX(), arrow.getY(), arrow.getRight(), arrow.getY(), arrow.getCentreX(), arrow.getBottom());
    g.setColour(enabled ? juce::Colours::black : juce::Colours::grey);
    g.fillPath(p);
    if (combo.selection >= 0 && combo.selection < static_cast<int>(combo.items.size()))
        g.drawText(AfxToolkitText(combo.items[static_cast<size_t>(combo.selection)].text), area.reduced(4, 0),
                   juce::Justification::centredLeft, true);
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
    g.setColour(kBorder);
    g.drawRect(area);
}

void PaintButton(juce::Graphics& g, HWND button, juce::Rectangle<int> area, UINT type, bool enabled)
{
    const juce::Colour text = enabled ? juce::Colours::black : juce::Colours::grey;
    g.setFont(13.0f);
    if (type == BS_GROUPBOX) {
        g.setColour(juce::Colour(0xffd0d0d0));
        g.drawRoundedRectangle(area.toFloat().reduced(0.5f, 6.5f).withTrimmedBottom(-6.0f), 3.0f, 1.0f);
        return;
    }
    const float d = 13.0f;
    juce::Rectangle<float> mark(static_cast<float>(area.getX()), area.getCentreY() - d / 2, d, d);
    g.setColour(juce::Colours::white);
    g.fillEllipse(mark);
    g.setColour(enabled ? juce::Colour(0xff333333) : juce::Colour(0xffa0a0a0));
    g.drawEllipse(mark, 1.0f);
    if (AfxButtonCheck(button) == BST_CHECKED)
        g.fillEllipse(mark.reduced(3.5f));
    g.setColour(text);
    g.drawText(AfxToolkitText(AfxWindowText(button)), area.withTrimmedLeft(static_cast<int>(d) + 5),
               juce::Justification::centredLeft, true);
}

// The deepest visible child of `window` under `point`, with the point made local to it.
HWND ChildAt(HWND window, juce::Point<int>& point)
{
    struct Search {
        HWND parent;
        juce::Point<int> point;
        HWND found = nullptr;
    } search{window, point};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetParent(child) != s->parent || !(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
                return TRUE;
            RECT r{};
            GetWindowRect(child, &r);
            if (s->found == nullptr && s->point.x >= r.left && s->point.x < r.right && s->point.y >= r.top &&
                s->point.y < r.bottom && AfxButtonType(child) != BS_GROUPBOX) {
                s->found = child;
                s->point -= juce::Point<int>(r.left, r.top);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return nullptr;
    point = search.point;
    juce::Point<int> inner = point;
    if (HWND deeper = ChildAt(search.found, inner)) {
        point = inner;
        return deeper;
    }
    return search.found;
}

void EditText(HWND edit)
{
    juce::AlertWindow window("", "", juce::MessageBoxIconType::NoIcon);
    window.addTextEditor("text", AfxToolkitText(AfxWindowText(edit)));
    window.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    if (window.runModalLoop() == 1)
        AfxUserSetText(edit, window.getTextEditorContents("text").toStdString());
}

}  // namespace

juce::String AfxToolkitText(const std::string& text)
{
    const std::string utf8 = XToTrustedUtf8(text.data(), text.size());
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

bool AfxPaintCommonControl(juce::Graphics& g, HWND window, juce::Rectangle<int> area)
{
    const bool enabled = Enabled(window);
    if (auto* list = AfxListViewOf(window))
        PaintList(g, *list, area, enabled);
    else if (auto* bar = AfxTrackbarOf(window))
        PaintTrackbar(g, *bar, area, enabled);
    else if (auto* combo = AfxComboBoxOf(window))
        PaintCombo(g, *combo, area, enabled);
    else if (auto* progress = AfxProgressOf(window))
        PaintProgress(g, *progress, area);
    else if (AfxWindowClassName(window) == WC_EDITA) {
        g.setColour(juce::Colours::white);
        g.fillRect(area);
        g.setColour(kBorder);
        g.drawRect(area);
        g.setColour(juce::Colours::black);
        g.setFont(13.0f);
        g.drawText(AfxToolkitText(AfxWindowText(window)), area.reduced(4, 0),
                   juce::Justification::centredLeft, true);
    } else if (AfxWindowClassName(window) == "Static" && AfxWindowText(window).empty() &&
               (static_cast<UINT>(GetWindowLongA(window, GWL_STYLE)) & 0x1Fu) != SS_BITMAP) {
        // An empty text is nothing to see (only a picture fills its place).
    } else if (AfxWindowClassName(window) == "Button" &&
               (AfxButtonType(window) == BS_AUTORADIOBUTTON || AfxButtonType(window) == BS_GROUPBOX))
        PaintButton(g, window, area, AfxButtonType(window), enabled);
    else
        return false;
    return true;
}

bool AfxCommonControlPointer(HWND window, juce::Point<int> point, AfxPointerAction action)
{
    HWND control = ChildAt(window, point);
    if (!control || !Enabled(control))
        return false;
    if (auto* list = AfxListViewOf(control)) {
        if (action == AfxPointerAction::DoubleClick) {
            AfxUserDoubleClick(control, POINT{point.x, point.y});
        } else if (action == AfxPointerAction::Press) {
            int row = (point.y - AfxListViewModel::kHeaderHeight) / AfxListViewModel::kRowHeight;
            if (point.y >= AfxListViewModel::kHeaderHeight && row < static_cast<int>(list->items.size()))
                AfxUserSelectListItem(control, row);
        }
        return true;
    }
    if (auto* bar = AfxTrackbarOf(control)) {
        RECT r{};
        GetWindowRect(control, &r);
        const int width = std::max(1, static_cast<int>(r.right - r.left) - 16);
        const double at = double(point.x - 8) / width;
        const int position = bar->minimum + static_cast<int>(std::lround(at * (bar->maximum - bar->minimum)));
        AfxUserMoveTrackbar(control, position);
        return true;
    }
    if (auto* combo = AfxComboBoxOf(control)) {
        if (action != AfxPointerAction::Press)
            return true;
        juce::PopupMenu menu;
        for (size_t i = 0; i < combo->items.size(); ++i)
            menu.addItem(static_cast<int>(i) + 1, AfxToolkitText(combo->items[i].text), true,
                         static_cast<int>(i) == combo->selection);
        const int chosen = menu.show();
        if (chosen > 0)
            AfxUserSelectComboItem(control, chosen - 1);
        return true;
    }
    if (AfxWindowClassName(control) == WC_EDITA) {
        if (action == AfxPointerAction::Press)
            EditText(control);
        return true;
    }
    return false;  // buttons answer the release of the pointer
}
