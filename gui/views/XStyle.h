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
class XScaler;
class XFont;
class XFrame;
struct XFontDescriptor;
class XListRow;
class XUString;
class XMaximizeButton;
class XMinimizeButton;
class XPopupMenu;
class XPanelView;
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

    // ---- Keyboard focus --------------------------------------------------------------------
    // The colour of the focus mark: the skin's "focusMark", else a clear blue.
    virtual XRGB GetFocusColor();
    // The mark of the view that takes the keys: a dotted frame three pixels inside rect,
    // or one for a view no more than 24 wide or 18 high.
    virtual void DrawFocusMark(XQView* view, XRect const& rect, XCanvas& canvas);

    // ---- Drawing of scaler bars (XStyleScalers.cpp) --------------------------------------
    // The end buttons (flat while held), the track and the knob, all placed by the
    // scaler's own geometry; rect and pressed are not used.
    virtual void DrawScaler(XScaler* scaler, XRect const& rect, XCanvas& canvas, bool pressed);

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

    // ---- Drawing of frames (XStyleFrames.cpp) ---------------------------------------------
    // width nested rectangles in the canvas colour; a label is set into the top edge, in the
    // frame's text colour, with a gap of 10 pixels either side of it.
    virtual void DrawFrame(XFrame* frame, XRect const& rect, XCanvas& canvas, unsigned int width);
    // A framed panel with a shaded title strip that carries the view's label.
    virtual void DrawWindowFrame(XQView* view, XRect const& rect, XCanvas& canvas);
    // ---- Drawing of lists -----------------------------------------------------------------
    // The lists layer paints these (through XGuiHooks), as the controls layer paints the
    // buttons. even tells the alternating row colour; hasFocus and active are passed on for
    // a style of its own. state of a header cell: 0 normal, 2 pressed, 3 the flat band right
    // of the last column.
    virtual void DrawListBackground(XCanvas& canvas, XRect const& rect);
    virtual void DrawListRow(XListRow* row, XRect const& rect, XCanvas& canvas, int32_t column, bool selected,
                             bool highlighted, bool hasFocus, bool drawDividers, bool even, bool active);
    virtual void DrawEmptyListRow(XCanvas& canvas, XRect const& rect, bool even);
    virtual void DrawListHeaderCell(XCanvas& canvas, XUString const& text, XRect const& rect, bool showArrow,
                                    uint32_t state, bool descending);
    // A closed popup-menu control with its arrow; open: its menu is showing or it is
    // pressed. Painted by the lists layer (XGuiHooks).
    virtual void DrawPopup(XPopupMenu* popup, XRect const& rect, XCanvas& canvas, bool open, bool disabled);
    // A collapsible panel's header: its disclosure triangle and title (the rectangle is not
    // used). Painted by the lists layer (XGuiHooks).
    virtual void DrawPanelViewFrame(XPanelView& panel, XCanvas& canvas, XRect const& rect);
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
    void setUpToolkitLook();

    XRGB m_GlyphColor{0, 0, 0, 255};
};
