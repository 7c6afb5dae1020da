#include "gui/views/XColorDialog.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XGuiLoop.h"

namespace {

constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 330;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 10;

bool frameworkDialog(XRGB& colour)
{
    // Without a screen there is no window to put the dialog in.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    return RunColorDialog(colour, true);
}

XColorDialogRunner gRunner = frameworkDialog;

} // namespace

int32_t NativeColorPickerDialog(XRGB& colour)
{
    return gRunner(colour) ? 1 : 0;
}

void SetColorDialogRunner(XColorDialogRunner runner)
{
    gRunner = runner != nullptr ? runner : frameworkDialog;
}

XColorDialogPanel::XColorDialogPanel(XRGB const& initial)
    : m_Selector(juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                 juce::ColourSelector::showColourspace),
      m_Ok("OK"),
      m_Cancel("Cancel")
{
    setName("Colour");
    m_Selector.setCurrentColour(toJUCEColour(XRGB(initial.r, initial.g, initial.b, 255)),
                                juce::dontSendNotification);
    addAndMakeVisible(m_Selector);
    addAndMakeVisible(m_Ok);
    addAndMakeVisible(m_Cancel);
    auto const answer = [this](bool chosen) {
        if (onAnswer)
            onAnswer(chosen);
        else
            exitModalState(chosen ? 1 : 0);
    };
    m_Ok.onClick = [answer] { answer(true); };
    m_Cancel.onClick = [answer] { answer(false); };
    setSize(kDialogWidth, kDialogHeight);
}

XColorDialogPanel::~XColorDialogPanel() = default;

XRGB XColorDialogPanel::GetColour() const
{
    juce::Colour const c = m_Selector.getCurrentColour();
    return XRGB(c.getRed(), c.getGreen(), c.getBlue(), 255);
}

void XColorDialogPanel::resized()
{
    juce::Rectangle<int> area = getLocalBounds().reduced(kMargin);
    juce::Rectangle<int> buttons = area.removeFromBottom(kButtonHeight);
    area.removeFromBottom(kMargin);
    m_Selector.setBounds(area);
    m_Ok.setBounds(buttons.removeFromRight(80));
    buttons.removeFromRight(kMargin);
    m_Cancel.setBounds(buttons.removeFromRight(80));
}

void XColorDialogPanel::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

bool RunColorDialog(XRGB& colour, bool onDesktop)
{
    // A bare component on the desktop had none of what the framework's windows carry: no
    // title for the desktop, no owner to stay above, no title bar or close box without a
    // window manager, and Escape did not reach it.
    if (onDesktop)
        return GetGuiHooks().runColorDialog(colour);
    XColorDialogPanel panel(colour);
    if (XRunModalLoop(panel) != 1)
        return false;
    colour = panel.GetColour();
    return true;
}
