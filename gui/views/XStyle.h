#pragma once
// XStyle: the look and feel of the view system. It is the toolkit's look and feel, so the
// toolkit's own widgets (popup menus, tooltips) take their fonts and colours from it, and
// it supplies the named fonts, the popup and window colours and the drawing of the
// standard controls. Styles are registered by name; one style is the global style, which
// every view without a style of its own draws with.

#include "foundation/XString.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class XButton;
class XCanvas;
class XCheckBox;
class XCloseBox;
class XFont;
struct XFontDescriptor;
class XMaximizeButton;
class XMinimizeButton;
class XPot;
class XQView;
class XSlider;
class XTextEditView;

// A pot's pointer: a two-pixel line from the centre of the square in rect, turned
// clockwise from 22 degrees (down and to the left) at value 0 to 338 degrees at value 1.
void DrawHashLine(XCanvas& canvas, XRect const& rect, float value);

class XStyle : public juce::LookAndFeel_V2
{
public:
    XStyle();
    ~XStyle() override;

    // ---- Registry and process-wide switches --------------------------------------------
    // Makes style the global style (its fonts and colours set up first) and the toolkit's
    // default look and feel.
    static void SetGlobalStyle(XStyle* style);
    static XStyle* GetGlobalStyle() { return s_GlobalStyle; }
    // Null for an empty or unknown name; names ignore case.
    static XStyle* GetStyle(char const* name);
    static void AddStyle(XStyle* style, char const* name);

    static void EnableTooltips();
    static void DisableTooltips();
    static bool AllowsTooltips();
    static void SetTooltipTimeout(unsigned int ms);
    static unsigned int GetTooltipTimeout();

    static XStatus LoadFonts(char const* path);
    // The named font ("small", "medium", "large", "button", ...); may be null.
    static XFont* GetFont(char const* name, bool create);
    static void SetFont(char const* name, XFontDescriptor* descriptor);

    // Forgets the registry, the global style and every first-use cache, and uninstalls the
    // toolkit look and feel it installed (tests).
    static void ResetAll();

    // ---- Toolkit look and feel ---------------------------------------------------------
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawTooltip(juce::Graphics& g, juce::String const& text, int width, int height) override;

    // ---- The framework's own operations ------------------------------------------------
    virtual void SetupColors();
    virtual void Polish(XQView* view);
    virtual void DrawTextEdit(XTextEditView* view, XRect const& r, XCanvas& canvas);
    virtual int32_t GetPanelViewHeaderHeight() { return 20; }
    virtual int32_t GetPanelViewFrameWidth() { return 2; }
    virtual int32_t getWindowTitlebarHeight() { return 24; }
    virtual int32_t getWindowFrameWidth() { return 1; }
    virtual juce::Colour getWindowBackColour();
    virtual juce::Colour getWindowTitlebarColour();
    // A window that draws its own frame: background, black border and a shaded title bar
    // with the title upper-cased in its middle (XStyleFrames.cpp).
    virtual void drawWindow(juce::Graphics& g, juce::Component* window, juce::String const& title);
    virtual void getPopupMenuColours(juce::Colour& text, juce::Colour& background,
                                     juce::Colour& highlightText, juce::Colour& highlightBackground);
    // Reads "GlobalFonts.dat" once per process, whichever style asks first.
    virtual void InitFonts();

    // ---- Drawing of buttons and boxes --------------------------------------------------
    // Controls never paint themselves: their Draw asks their style. lit is the control's
    // lit state for its value, pressed its pressed state. The painting itself belongs to
    // the controls layer (XGuiHooks); a style of its own overrides any of these, and
    // DrawButton goes through DrawButtonImages or DrawButtonRendered so either can be
    // replaced alone.
    virtual void DrawButton(XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    virtual void DrawButtonImages(XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    virtual void DrawButtonRendered(XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    virtual void DrawButtonLabel(XButton* button, XRect const& labelRect, XCanvas& canvas, bool litOrPressed);
    virtual void DrawCheckBox(XCheckBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    virtual void DrawCloseBox(XCloseBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
    virtual void DrawMinimizeButton(XMinimizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                                    bool pressed);
    virtual void DrawMaximizeButton(XMaximizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                                    bool pressed);

    // ---- Drawing of sliders and pots (XStyleSliders.cpp) ---------------------------------
    // The groove or track image, then the knob: the lit knob image while highlighted or
    // dragging, else the knob image, else a drawn knob with a two-line grip.
    virtual void DrawSlider(XSlider* slider, XRect const& track, XRect const& knob, XCanvas& canvas,
                            bool horizontal, bool highlighted, bool dragging);
    // A shaded round knob in the canvas colour and its pointer for value 0..1.
    virtual void DrawPot(XPot* pot, float value, XRect const& rect, XCanvas& canvas);

    XRGB GetGlyphColor() const { return m_GlyphColor; }

    static StringToPtrMap<XStyle> s_StyleRegistry;
    static XStyle* s_GlobalStyle;

private:
    XRGB m_GlyphColor{0, 0, 0, 255};
};
