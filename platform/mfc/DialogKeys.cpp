/*
 * Turns key-downs aimed inside a dialog into the dialog manager's moves. AfxIsDialogMessage first
 * asks the focused control through WM_GETDLGCODE which keys it keeps, then maps Tab, the arrows,
 * Enter, Escape and Space to focus moves or button presses. Tab order comes from AfxTabStops,
 * which walks the dialog's child windows in order and folds each radio group into a single stop.
 * The arrows move within the group RadioGroup builds from a radio's siblings. Styles and checks
 * are read from the windows at the moment of the key, so the result follows whatever state the
 * controls have then.
 */
#include "DialogKeys.h"

#include "CommonControls.h"

#include <algorithm>

namespace {

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

// A group box has the Button class too, but Space must not press it, so it is left out.
bool IsButton(HWND window)
{
    return AfxWindowClassName(window) == "Button" && AfxButtonType(window) != BS_GROUPBOX;
}

bool IsPushButton(HWND window)
{
    if (AfxWindowClassName(window) != "Button")
        return false;
    const UINT type = AfxButtonType(window);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Only BS_AUTORADIOBUTTON counts as a radio here; a Button of any other type gets the plain-button
// rules for Tab, arrows and Space.
bool IsRadio(HWND window)
{
    return AfxWindowClassName(window) == "Button" && AfxButtonType(window) == BS_AUTORADIOBUTTON;
}

// Tests real visibility with IsWindowVisible, unlike the style-only test that AfxTabStops uses.
bool Usable(HWND window)
{
    return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The radio buttons of `radio`'s group: the run of sibling radio buttons that starts at
// the last one with WS_GROUP before it.
std::vector<HWND> RadioGroup(HWND radio)
{
    // Example: the siblings are Static, R1 (WS_GROUP), R2, R3 (WS_GROUP), R4, and `radio` is R4.
    // The Static clears the run, R1 and R2 gather, and R3's WS_GROUP finds R4 not yet gathered and
    // starts over, so the result is R3, R4.
    std::vector<HWND> siblings = AfxChildWindows(GetParent(radio)), group;
    for (HWND sibling : siblings) {
        if (!IsRadio(sibling)) {
            // A non-radio sibling ends the run: the run is kept when it already holds `radio`,
            // else it is dropped.
            if (std::find(group.begin(), group.end(), radio) != group.end())
                break;
            group.clear();
            continue;
        }
        if ((StyleOf(sibling) & WS_GROUP) && !group.empty()) {
            if (std::find(group.begin(), group.end(), radio) != group.end())
                break;
            group.clear();
        }
        group.push_back(sibling);
    }
    return group;
}

bool MoveInGroup(HWND radio, int step)
{
    std::vector<HWND> group = RadioGroup(radio);
    auto at = std::find(group.begin(), group.end(), radio);
    if (at == group.end())
        return false;
    // Each other member is tried once, with wrap-around; with 3 members at index 0 and step -1 the
    // first one tried is (0 - 1 + 3) % 3 = 2. The first usable one takes the focus and is clicked.
    const int count = static_cast<int>(group.size());
    int index = static_cast<int>(at - group.begin());
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        HWND next = group[static_cast<size_t>(index)];
        if (Usable(next)) {
            SetFocus(next);
            AfxUserClickButton(next);
            return true;
        }
    }
    // The same true comes back when no other member is usable, so the arrow is used up either way.
    return true;  // alone in its group: the key is still the group's
}

void MoveTab(HWND dialog, HWND from, bool backwards)
{
    std::vector<HWND> stops = AfxTabStops(dialog);
    if (stops.empty())
        return;
    auto at = std::find(stops.begin(), stops.end(), from);
    // A radio button that is not its group's stop moves on from the group's stop.
    if (at == stops.end() && from && IsRadio(from))
        for (HWND member : RadioGroup(from))
            if ((at = std::find(stops.begin(), stops.end(), member)) != stops.end())
                break;
    const int count = static_cast<int>(stops.size());
    // When `from` is no stop, Tab goes to the first stop and Shift+Tab to the last. With 4 stops,
    // backwards starts at 0 and lands on (0 - 1 + 4) % 4 = 3; forwards starts at -1 and lands on
    // 0.
    int index = at == stops.end() ? (backwards ? 0 : -1) : static_cast<int>(at - stops.begin());
    index = (index + (backwards ? -1 : 1) + count) % count;
    AfxFocusControl(stops[static_cast<size_t>(index)]);
}

}  // namespace

bool AfxIsWithin(HWND window, HWND ancestor)
{
    for (HWND w = window; w; w = GetParent(w))
        if (w == ancestor)
            return true;
    return false;
}

std::vector<HWND> AfxTabStops(HWND dialog)
{
    // Shown and enabled within the dialog; the dialog itself may not be shown yet.
    auto shownWithin = [dialog](HWND window) {
        // Only the WS_VISIBLE style is tested, on each window up to but not including the dialog,
        // so a hidden page hides its controls even while the dialog is not shown yet.
        for (HWND w = window; w && w != dialog; w = GetParent(w))
            if (!(StyleOf(w) & WS_VISIBLE))
                return false;
        return true;
    };
    auto usable = [&](HWND window) { return IsWindowEnabled(window) && shownWithin(window); };
    std::vector<HWND> stops, groupsDone;
    for (HWND child : AfxChildWindows(dialog, true)) {
        if (!IsRadio(child)) {
            if ((StyleOf(child) & WS_TABSTOP) && usable(child))
                stops.push_back(child);
            continue;
        }
        // A radio group is one stop, if any of it is one: the checked button, else the
        // first of its stops, so that Tab lands where the arrows go on from.
        const std::vector<HWND> group = RadioGroup(child);
        // Each group is taken once, keyed by its first member, however many of its buttons the
        // walk meets.
        if (std::find(groupsDone.begin(), groupsDone.end(), group.front()) != groupsDone.end())
            continue;
        groupsDone.push_back(group.front());
        HWND checked = nullptr, first = nullptr;
        for (HWND member : group) {
            if (!usable(member))
                continue;
            if (!checked && AfxButtonCheck(member) == BST_CHECKED)
                checked = member;
            if (!first && (StyleOf(member) & WS_TABSTOP))
                first = member;
        }
        // The checked button need not have WS_TABSTOP itself; the group is a stop only when some
        // usable member has it.
        if (first)
            stops.push_back(checked ? checked : first);
    }
    return stops;
}

void AfxFocusControl(HWND control)
{
    SetFocus(control);
    // Only controls whose WM_GETDLGCODE answer has DLGC_HASSETSEL, such as edit boxes, get their
    // whole text selected (0 to -1).
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

HWND AfxDefaultButton(HWND dialog)
{
    HWND ok = nullptr;
    // The first usable BS_DEFPUSHBUTTON in child order wins at once; failing that, the last usable
    // push button with ID IDOK that is a direct child of the dialog is used.
    for (HWND child : AfxChildWindows(dialog, true)) {
        if (!IsPushButton(child) || !Usable(child))
            continue;
        if (AfxButtonType(child) == BS_DEFPUSHBUTTON)
            return child;
        if (GetDlgCtrlID(child) == IDOK && GetParent(child) == dialog)
            ok = child;
    }
    return ok;
}

HWND AfxKeyTarget(HWND window)
{
    // For a disabled window, the keys go to its last active popup when that is a different,
    // enabled window, and the target is then looked for inside that popup.
    if (!IsWindowEnabled(window)) {
        // A window a modal dialog holds takes no keys: they are the dialog's.
        const HWND popup = GetLastActivePopup(window);
        return popup && popup != window && IsWindowEnabled(popup) ? AfxKeyTarget(popup) : nullptr;
    }
    HWND focus = GetFocus();
    if (focus && AfxIsWithin(focus, window))
        return focus;
    std::vector<HWND> stops = AfxTabStops(window);
    if (stops.empty())
        return window;
    // With the focus outside the window, the first tab stop takes the focus before it is returned.
    AfxFocusControl(stops.front());
    return stops.front();
}

bool AfxIsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN || !AfxIsWithin(msg->hwnd, dialog))
        return false;
    // A key sent to the dialog window itself has no focused control: `focus` stays null and
    // `wants` stays zero, so only Tab, Enter and Escape can act.
    HWND focus = msg->hwnd != dialog ? msg->hwnd : nullptr;
    const UINT wants = focus ? static_cast<UINT>(SendMessageA(focus, WM_GETDLGCODE, msg->wParam,
                                                              reinterpret_cast<LPARAM>(msg)))
                             : 0u;
    if (wants & DLGC_WANTALLKEYS)
        return false;
    // GetKeyState is negative while the key is held down.
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    switch (msg->wParam) {
    case VK_TAB:
        if (control || alt || (wants & DLGC_WANTTAB))
            return false;
        MoveTab(dialog, focus, shift);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if ((wants & DLGC_WANTARROWS) || !focus || !IsRadio(focus))
            return false;
        return MoveInGroup(focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP ? -1 : 1);
    case VK_RETURN: {
        // A focused push button that is usable is pressed; otherwise the default button is
        // pressed. With neither, the key passes on.
        HWND button = focus && IsPushButton(focus) && Usable(focus) ? focus : AfxDefaultButton(dialog);
        if (!button)
            return false;
        AfxUserClickButton(button);
        return true;
    }
    case VK_ESCAPE:
        if (StyleOf(dialog) & WS_CHILD)
            return false;  // a page inside a window has nothing to cancel
        // GetDlgItem gives a null handle when there is no Cancel control, yet the IDCANCEL command
        // is still sent.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    case VK_SPACE:
        // Space presses any focused Button-class control except a group box, including check boxes
        // and radio buttons.
        if (!focus || !IsButton(focus))
            return false;
        AfxUserClickButton(focus);
        return true;
    default:
        return false;
    }
}
