#pragma once
// The platform's colour dialog: the toolkit's colour selector with OK and Cancel in one of
// the framework's modal dialogs (its title, owner, title bar and close box, and its modal
// step, so timers, posted messages and parameter notices go on while it is up), which the
// dialogs layer provides. Without a display, or without that layer, there is nothing to
// show and the answer is "no choice".

#include <cstdint>
#include <functional>

#include <juce_gui_extra/juce_gui_extra.h>

#include "foundation/XValueTypes.h"

// Offers colour: 1 with the chosen colour in colour, 0 (colour unchanged) when cancelled or
// when no dialog can be shown.
int32_t NativeColorPickerDialog(XRGB& colour);

// Runs one dialog: true with the choice in colour, false (colour untouched) otherwise.
using XColorDialogRunner = bool (*)(XRGB& colour);
// Replaces the dialog NativeColorPickerDialog runs (tests); null puts the framework's back.
void SetColorDialogRunner(XColorDialogRunner runner);

// The dialog's content: the selector, preset to a colour, and the two buttons. OK answers
// true and Cancel false through onAnswer; without one, they end the panel's own modal state
// with 1 or 0.
class XColorDialogPanel : public juce::Component
{
public:
    explicit XColorDialogPanel(XRGB const& initial);
    ~XColorDialogPanel() override;

    XRGB GetColour() const;
    juce::ColourSelector& Selector() { return m_Selector; }
    juce::TextButton& OkButton() { return m_Ok; }
    juce::TextButton& CancelButton() { return m_Cancel; }

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(bool chosen)> onAnswer;

private:
    juce::ColourSelector m_Selector;
    juce::TextButton m_Ok;
    juce::TextButton m_Cancel;
};

// Runs one dialog: on the desktop as the framework's dialog (GetGuiHooks().runColorDialog),
// or (onDesktop false, for tests without a display) the panel alone, modal as a component
// of no window, through the modal step.
bool RunColorDialog(XRGB& colour, bool onDesktop);
