/*
 * Shows the colour panel as a modal framework dialog with no template. The window is sized from
 * the panel's fixed content size plus the window's border. The panel goes into the client view,
 * and its answer is mapped to OK or Cancel. Run wraps construction, DoModal and reading the colour
 * for callers.
 */
#include "gui/dialogs/XQColorDialog.h"

namespace {

// The selector and its buttons, inside the window's frame.
constexpr int kContentWidth = 300;
constexpr int kContentHeight = 330;

} // namespace

XQColorDialog::XQColorDialog(XRGB const& initial) : XQDialog(nullptr, false), m_Panel(initial)
{
    m_Panel.onAnswer = [this](bool chosen) { CompleteDialog(chosen ? kXDialogOK : kXDialogCancel); };
}

XQColorDialog::~XQColorDialog()
{
    if (juce::Component* parent = m_Panel.getParentComponent())
        parent->removeChildComponent(&m_Panel);
}

void XQColorDialog::InitDialog()
{
    // An empty name leaves AttachAndBuild no template to parse.
    SetTemplateFileName("");
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentComponentBorder(left, top, right, bottom);
    SetFrame(XRect(0, 0, kContentWidth + left + right, kContentHeight + top + bottom));
    XQDialog::InitDialog();
    SetTitle(XUString("Colour"));
    XQView* const content = GetClientView();
    content->AddChild(static_cast<juce::Component*>(&m_Panel));
    m_Panel.setBounds(content->getLocalBounds());
}

bool XQColorDialog::HandleEscapeKey()
{
    // Escape cancels here, whereas the base dialog's Escape completes with OK.
    CompleteDialog(kXDialogCancel);
    return true;
}

bool XQColorDialog::Run(XRGB& colour)
{
    XQColorDialog dialog(colour);
    if (dialog.DoModal() != kXDialogOK)
        return false;
    colour = dialog.GetColour();
    return true;
}
