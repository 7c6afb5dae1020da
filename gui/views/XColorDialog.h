#pragma once
// The platform's colour dialog: the toolkit's colour selector with OK and Cancel, run as a
// modal window through the framework's modal step (so timers, posted messages and
// parameter notices go on while it is up). Without a display there is nothing to show and
// the answer is "no choice".

#include <cstdint>

#include <juce_gui_extra/juce_gui_extra.h>

#include "foundation/XValueTypes.h"

// Offers colour: 1 with the chosen colour in colour, 0 (colour unchanged) when cancelled or
// when no dialog can be shown.
int32_t NativeColorPickerDialog(XRGB& colour);

// Runs one dialog: true with the choice in colour, false (colour untouched) otherwise.
using XColorDialogRunner = bool (*)(XRGB& colour);
// Replaces the dialog NativeColorPickerDialog runs (tests); null puts the toolkit's back.
void SetColorDialogRunner(XColorDialogRunner runner);

// The dialog's content: the selector, preset to a colour, and the two buttons; OK ends
// the modal state with 1, Cancel with 0.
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
    // The window's close button answers as Cancel does.
    void userTriedToCloseWindow() override { exitModalState(0); }
    void paint(juce::Graphics& g) override;

private:
    juce::ColourSelector m_Selector;
    juce::TextButton m_Ok;
    juce::TextButton m_Cancel;
};

// Shows the panel modally and waits for its answer through the modal step: as a window on
// the desktop, or (onDesktop false, for tests without a display) as a component of no
// window.
bool RunColorDialog(XRGB& colour, bool onDesktop);
