/*
 * Builds a message box as a dialog template held in memory and runs it modally. AfxShowMessageBox
 * picks the buttons and the icon from the bit fields of `type` and measures the text with the
 * theme's font and line breaking. It then places the icon, the text and the buttons in pixels and
 * hands the template to CMessageBoxDialog. That dialog puts the focus on the default button and
 * ends with the id of whichever of its own buttons is pressed, or with the escape id on cancel.
 */
#include "MessageBox.h"

#include "CommonControls.h"
#include "Dialog.h"
#include "Theme.h"

#include <algorithm>

namespace {

constexpr int kMargin = 12, kIcon = 32, kGap = 12, kButtonWidth = 80, kButtonHeight = 24,
              kButtonGap = 8, kMinimumWidth = 220;

struct Button {
    int id;
    const char* text;
};

// Any button type but the three listed, MB_OK included, gives a lone OK button.
std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// Zero means no icon, and the layout below then leaves no room for one.
int IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return IDI_ERROR;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONWARNING:
        return IDI_WARNING;
    case MB_ICONINFORMATION:
        return IDI_INFORMATION;
    default:
        return 0;
    }
}

class CMessageBoxDialog : public CDialog {
public:
    CMessageBoxDialog(HWND owner, std::vector<Button> buttons, int defaultId, int escapeId)
        : CDialog(0, CWnd::FromHandle(owner)), m_buttons(std::move(buttons)), m_defaultId(defaultId),
          m_escapeId(escapeId)
    {
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (CWnd* button = GetDlgItem(m_defaultId))
            ::SetFocus(button->m_hWnd);
        return FALSE;  // the focus is set
    }
    // Only ids in the button list end the dialog with that id. An IDCANCEL that is not in the
    // list, as in a box without Cancel, goes through OnCancel to the escape id. Every command is
    // reported as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        const int id = LOWORD(wParam);
        const bool ours = std::any_of(m_buttons.begin(), m_buttons.end(),
                                      [id](const Button& b) { return b.id == id; });
        if (ours)
            EndDialog(id);
        else if (id == IDCANCEL)
            OnCancel();
        return TRUE;
    }
    void OnCancel() override { EndDialog(m_escapeId); }

private:
    std::vector<Button> m_buttons;
    int m_defaultId;
    int m_escapeId;
};

}  // namespace

int AfxShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    AfxInitCommonControls();
    const std::vector<Button> buttons = ButtonsOf(type);
    // A default beyond the buttons there are falls back to the first.
    const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    // MB_DEFBUTTON3 gives index 2. With MB_YESNO's two buttons that is out of range, so Yes
    // becomes the default.
    const int defaultId = buttons[defaultIndex < buttons.size() ? defaultIndex : 0].id;
    // The escape answer is Cancel when there is one, else No, else the first button. A No seen
    // after Cancel cannot replace it: MB_YESNOCANCEL goes Yes, then No, then Cancel.
    int escapeId = buttons.front().id;
    for (const Button& b : buttons)
        if (b.id == IDCANCEL || (b.id == IDNO && escapeId != IDCANCEL))
            escapeId = b.id;

    const int icon = IconOf(type);
    const int lineHeight = afx_theme::LineHeight();
    // The text area is as wide as the widest of the text's own lines, capped at
    // kAfxMessageBoxTextWidth. Lines are counted after wrapping to that width.
    const int textWidth = std::min(afx_theme::TextWidth(text), kAfxMessageBoxTextWidth);
    const int lines = static_cast<int>(afx_theme::TextLines(text, textWidth).size());
    const int textHeight = lines * lineHeight;
    const int textLeft = kMargin + (icon ? kIcon + kGap : 0);
    // A short text stands level with the icon's middle.
    const int textTop = kMargin + (icon && textHeight < kIcon ? (kIcon - textHeight) / 2 : 0);
    // The content ends below whichever is lower, the text or the icon.
    const int contentBottom = std::max(textTop + textHeight, icon ? kMargin + kIcon : 0);
    // Three buttons take 3 * 88 - 8 = 256 pixels, so the box is at least 256 + 24 = 280 wide,
    // above kMinimumWidth.
    const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max({textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin, kMinimumWidth});
    const int buttonTop = contentBottom + 2 * kMargin;

    AfxDialogTemplate dialog;
    dialog.caption = caption;
    dialog.inPixels = true;
    dialog.cx = width;
    dialog.cy = buttonTop + kButtonHeight + kMargin;
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    if (icon)
        dialog.controls.push_back({"Static", "#" + std::to_string(icon), -1, kMargin, kMargin, kIcon, kIcon,
                                   kShown | SS_ICON});
    dialog.controls.push_back({"Static", text, -1, textLeft, textTop, textWidth + 1, textHeight, kShown | SS_LEFT});
    // The row of buttons is right-aligned: it starts one margin plus its own width in from the
    // right edge.
    int x = width - kMargin - buttonsWidth;
    for (const Button& b : buttons) {
        const DWORD kind = b.id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        dialog.controls.push_back({"Button", b.text, b.id, x, buttonTop, kButtonWidth, kButtonHeight,
                                   kShown | WS_TABSTOP | kind});
        x += kButtonWidth + kButtonGap;
    }

    CMessageBoxDialog box(owner, buttons, defaultId, escapeId);
    box.InitModalIndirect(dialog);
    const INT_PTR answer = box.DoModal();
    // A negative DoModal result is answered as if the box had been escaped.
    return answer < 0 ? escapeId : static_cast<int>(answer);
}
