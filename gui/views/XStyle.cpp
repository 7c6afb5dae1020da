/*
 * Implements XStyle as a registry of named styles, one global style installed as the toolkit's
 * default look and feel, and a set of process-wide caches filled from the global colour dictionary
 * on first read and kept until ResetAll. SetGlobalStyle and AddStyle both run InitFonts and
 * SetupColors, and SetupColors reads the popup and window colours through those caches, so the
 * dictionary has to hold the skin's colours before the first style is set up. Drawing of controls
 * and lists is handed to the hooks from GetGuiHooks together with the style itself, while tooltip
 * and font calls pass straight on to XQView and XFont.
 */
#include "gui/views/XStyle.h"

#include "foundation/XLog.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XFont.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XQView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

// Keys are stored upper-cased by AddStyle and looked up upper-cased by GetStyle, so "dark" and
// "Dark" reach the same entry.
StringToPtrMap<XStyle> XStyle::s_StyleRegistry;
XStyle* XStyle::s_GlobalStyle = nullptr;

namespace {

// What the style reads once per process and then keeps: a colour changed in the colour
// dictionary after its first use is not seen.
struct StyleCaches
{
    // Set before loading is even tried, so a failed load is not retried by later styles either;
    // only ResetAll clears it.
    bool fontsInitialised = false;
    // An empty optional means "not read yet"; once it holds a value the dictionary is not asked
    // again for that colour.
    std::optional<juce::Colour> titlebar;
    std::optional<juce::Colour> windowBack;
    // The dictionary's colours as stored, alpha included; getPopupMenuColours strips the alpha
    // when it hands them out.
    std::optional<XRGB> popupText, popupTextHighlight, popupBackground, popupBackgroundHighlight;
    std::optional<XRGB> focus;
    // A toolkit font object, which releaseCachedFont drops at toolkit shutdown.
    std::optional<juce::Font> popupFont;
};

StyleCaches& caches()
{
    // Allocated once and never deleted, so the caches stay reachable from shutdown callbacks such
    // as releaseCachedFont, whatever order static objects are destroyed in.
    static auto* c = new StyleCaches();
    return *c;
}

// The cached toolkit font must go before the toolkit checks for leaked fonts.
void releaseCachedFont()
{
    // Only the font is dropped; the cached colours stay as they are.
    caches().popupFont.reset();
}

// The XRGB twin of the overload below: same lookup, but the colour comes back unconverted so it
// can be cached and later checked by ReadableOn.
XRGB dictionaryColourOr(char const* name, XRGB const& fallback)
{
    XRGB colour;
    if (XColorDictionary::s_GlobalColorDictionary.GetColor(name, colour) != kXNoErr)
        return fallback;
    return colour;
}

// The dictionary's colour as stored, alpha included, or the fallback.
juce::Colour dictionaryColourOr(char const* name, juce::Colour fallback)
{
    XRGB colour;
    if (XColorDictionary::s_GlobalColorDictionary.GetColor(name, colour) != kXNoErr)
        return fallback;
    return toJUCEColour(colour);
}

juce::Colour opaque(XRGB const& c)
{
    // Alpha is dropped: XRGB(10, 20, 30, 0) becomes a fully opaque colour.
    return juce::Colour(c.r, c.g, c.b);
}

} // namespace

XStyle::XStyle() = default;

XStyle::~XStyle() = default;

// ---- Registry ----------------------------------------------------------------------------

void XStyle::SetGlobalStyle(XStyle* style)
{
    s_GlobalStyle = style;
    // The style's fonts and colours are set up before it becomes the default, so toolkit widgets
    // created afterwards see them; a null style skips set-up and is still passed on, which
    // uninstalls any default look and feel.
    if (style) {
        style->InitFonts();
        style->SetupColors();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(style);
}

XStyle* XStyle::GetStyle(char const* name)
{
    if (!name || !*name)
        return nullptr;
    // An empty or null name is refused before the upper-casing, so it never reaches the registry.
    return s_StyleRegistry.Get(XString(name).ToUpperCase().CStr());
}

void XStyle::AddStyle(XStyle* style, char const* name)
{
    // As in GetStyle, an empty or null name does nothing, so such a style is never registered.
    if (!name || !*name)
        return;
    s_StyleRegistry.Set(XString(name).ToUpperCase().CStr(), style);
    if (style) {
        style->SetupColors();
        style->InitFonts();
    }
}

void XStyle::ResetAll()
{
    // The toolkit default is cleared only when this class installed one, leaving any other look
    // and feel alone.
    if (s_GlobalStyle)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    s_GlobalStyle = nullptr;
    s_StyleRegistry.RemoveAll();
    // Fresh caches: the next InitFonts loads the fonts file again and every cached colour is read
    // again from the dictionary.
    caches() = StyleCaches();
    XQView::DisableTooltips();
    // Tooltips go back to off with a 700 ms delay.
    XQView::SetTooltipTimeout(700);
}

// The tooltip switch belongs to the views, which ask it before showing a tip.
void XStyle::EnableTooltips()
{
    XQView::EnableTooltips();
}

void XStyle::DisableTooltips()
{
    XQView::DisableTooltips();
}

bool XStyle::AllowsTooltips()
{
    return XQView::AllowsTooltips();
}

void XStyle::SetTooltipTimeout(unsigned int ms)
{
    XQView::SetTooltipTimeout(ms);
}

unsigned int XStyle::GetTooltipTimeout()
{
    return XQView::GetTooltipTimeout();
}

XStatus XStyle::LoadFonts(char const* path)
{
    return XFont::LoadDefaults(path);
}

XFont* XStyle::GetFont(char const* name, bool create)
{
    return XFont::GetDefaultFont(name, create);
}

void XStyle::SetFont(char const* name, XFontDescriptor* descriptor)
{
    XFont::SetDefaultFont(name, descriptor);
}

// ---- Set-up ------------------------------------------------------------------------------

void XStyle::InitFonts()
{
    StyleCaches& c = caches();
    if (c.fontsInitialised)
        return;
    c.fontsInitialised = true;
    XString path;
    path.Format("%s//GlobalFonts.dat", GetSystemFolder());
    // When the file cannot be loaded, three arial defaults are set so that "small", "medium" and
    // "large" always resolve.
    if (XFont::LoadDefaults(path.CStr()) != kXNoErr) {
        XFont::SetDefaultFont("small", new XFontDescriptor("arial", 12));
        XFont::SetDefaultFont("medium", new XFontDescriptor("arial", 13));
        XFont::SetDefaultFont("large", new XFontDescriptor("arial", 18));
    }
}

void XStyle::SetupColors()
{
    juce::Colour text, background, highlightText, highlightBackground;
    // On the first call this fills the popup cache from the dictionary; later styles get the same
    // cached colours.
    getPopupMenuColours(text, background, highlightText, highlightBackground);
    setColour(juce::PopupMenu::textColourId, text);
    setColour(juce::PopupMenu::backgroundColourId, background);
    setColour(juce::PopupMenu::highlightedTextColourId, highlightText);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, highlightBackground);
    setUpToolkitLook();
    // The glyph colour is set back to black on every set-up.
    m_GlyphColor = gBlackRGB;
}

// The toolkit's own pieces (the colour dialog, the toolkit text fields, buttons, sliders
// and lists they are made of, alert windows) in the skin's colours, so that a light skin is
// light everywhere; without a skin, the same light look in neutral colours.
void XStyle::setUpToolkitLook()
{
    // Only the window colour comes through a cache; the others below are read from the dictionary
    // each time SetupColors runs, so they follow later dictionary changes.
    juce::Colour const window = getWindowBackColour();
    juce::Colour const text = dictionaryColourOr("windowText", juce::Colours::black);
    juce::Colour const field = dictionaryColourOr("editTextBack", juce::Colours::white);
    juce::Colour const fieldText = dictionaryColourOr("editTextFore", juce::Colours::black);
    juce::Colour const face = dictionaryColourOr("buttonDim", juce::Colour(223, 224, 225));
    juce::Colour const faceText = dictionaryColourOr("buttonText", juce::Colours::black);
    juce::Colour const border = dictionaryColourOr("listFore", juce::Colour(160, 165, 172));
    juce::Colour const accent = toJUCEColour(GetFocusColor());
    // Without its own selection colour the skin's focus colour is used; both selection highlights
    // below use it at 35% alpha, about 89 of 255.
    juce::Colour const selection = dictionaryColourOr("editTextHighlightBack", accent);

    setColour(juce::ResizableWindow::backgroundColourId, window);
    setColour(juce::DocumentWindow::textColourId, text);
    setColour(juce::AlertWindow::backgroundColourId, window);
    setColour(juce::AlertWindow::textColourId, text);
    setColour(juce::AlertWindow::outlineColourId, border);
    setColour(juce::Label::textColourId, text);
    setColour(juce::TextEditor::backgroundColourId, field);
    setColour(juce::TextEditor::textColourId, fieldText);
    setColour(juce::TextEditor::highlightColourId, selection.withAlpha(0.35f));
    setColour(juce::TextEditor::highlightedTextColourId, fieldText);
    setColour(juce::TextEditor::outlineColourId, border);
    setColour(juce::TextEditor::focusedOutlineColourId, accent);
    setColour(juce::TextButton::buttonColourId, face);
    setColour(juce::TextButton::buttonOnColourId, accent);
    setColour(juce::TextButton::textColourOffId, faceText);
    setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    setColour(juce::ToggleButton::textColourId, text);
    setColour(juce::ComboBox::backgroundColourId, field);
    setColour(juce::ComboBox::textColourId, fieldText);
    setColour(juce::ComboBox::outlineColourId, border);
    setColour(juce::ComboBox::arrowColourId, text);
    setColour(juce::ListBox::backgroundColourId, field);
    setColour(juce::ListBox::textColourId, fieldText);
    setColour(juce::ListBox::outlineColourId, border);
    setColour(juce::ScrollBar::backgroundColourId, window);
    setColour(juce::ScrollBar::thumbColourId, border);
    setColour(juce::ScrollBar::trackColourId, window);
    setColour(juce::Slider::backgroundColourId, field);
    setColour(juce::Slider::thumbColourId, face);
    setColour(juce::Slider::trackColourId, border);
    setColour(juce::Slider::textBoxTextColourId, fieldText);
    setColour(juce::Slider::textBoxBackgroundColourId, field);
    setColour(juce::Slider::textBoxHighlightColourId, selection.withAlpha(0.35f));
    setColour(juce::Slider::textBoxOutlineColourId, border);
    setColour(juce::ColourSelector::backgroundColourId, window);
    setColour(juce::ColourSelector::labelTextColourId, text);
}

void XStyle::getPopupMenuColours(juce::Colour& text, juce::Colour& background,
                                 juce::Colour& highlightText, juce::Colour& highlightBackground)
{
    StyleCaches& c = caches();
    // All four are filled together, so testing one tells whether the others are cached.
    if (!c.popupText) {
        // A skin that names no popup colours still gets a menu that can be read: dark text
        // on white, the highlight in the controls' own lit yellow.
        c.popupText = dictionaryColourOr("popupText", gBlackRGB);
        c.popupBackground = dictionaryColourOr("popupBackground", XRGB(255, 255, 255, 255));
        c.popupBackgroundHighlight = dictionaryColourOr("popupBackgroundHighlight", XRGB(255, 255, 100, 255));
        // The highlight text colour goes through ReadableOn against the highlight background, so a
        // skin's poor pairing is not used as given.
        c.popupTextHighlight =
            ReadableOn(dictionaryColourOr("popupTextHighlight", gBlackRGB), *c.popupBackgroundHighlight);
    }
    text = opaque(*c.popupText);
    // The menu background is drawn at alpha 220 of 255, so it is slightly see-through.
    background = opaque(*c.popupBackground).withAlpha(static_cast<juce::uint8>(220));
    highlightText = opaque(*c.popupTextHighlight);
    highlightBackground = opaque(*c.popupBackgroundHighlight);
}

// The default does nothing; a style of its own overrides it.
void XStyle::Polish(XQView*) {}

// ---- Keyboard focus -------------------------------------------------------------------------

XRGB XStyle::GetFocusColor()
{
    StyleCaches& c = caches();
    if (!c.focus) {
        XRGB colour;
        if (XColorDictionary::s_GlobalColorDictionary.GetColor("focusMark", colour) != kXNoErr)
            colour = XRGB(0, 120, 215, 255);
        c.focus = colour;
    }
    return *c.focus;
}

void XStyle::DrawFocusMark(XQView*, XRect const& rect, XCanvas& canvas)
{
    // Around the label of a button-sized view, clear of its edge; one pixel in on a small
    // one (a check box's row, an image button).
    int32_t const width = rect.right - rect.left;
    int32_t const height = rect.bottom - rect.top;
    // Example: an 80×24 button gets an inset of 3; a 20×20 check box gets 1, since its width is
    // not over 24.
    int32_t const in = width > 24 && height > 18 ? 3 : 1;
    XRect const r(rect.left + in, rect.top + in, rect.right - in, rect.bottom - in);
    // Nothing is drawn when less than 2 pixels remain either way, e.g. a 3×3 rect inset by 1
    // leaves 1×1.
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    XRGB const colour = GetFocusColor();
    // Every other pixel of the frame, crisp on any face.
    for (int32_t x = r.left; x < r.right; x += 2) {
        canvas.FillRect(XRect(x, r.top, x + 1, r.top + 1), colour);
        canvas.FillRect(XRect(x, r.bottom - 1, x + 1, r.bottom), colour);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2) {
        canvas.FillRect(XRect(r.left, y, r.left + 1, y + 1), colour);
        canvas.FillRect(XRect(r.right - 1, y, r.right, y + 1), colour);
    }
}

void XStyle::DrawTextEdit(XTextEditView*, XRect const&, XCanvas&) {}

// ---- Drawing of buttons and boxes ----------------------------------------------------------

void XStyle::DrawButton(XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    // The style passes itself, so the hook can call back into its overridable parts such as
    // DrawButtonImages or DrawButtonRendered.
    GetGuiHooks().drawButton(*this, button, rect, canvas, lit, pressed);
}

void XStyle::DrawPopup(XPopupMenu* popup, XRect const& rect, XCanvas& canvas, bool open, bool disabled)
{
    GetGuiHooks().drawPopup(*this, popup, rect, canvas, open, disabled);
}

void XStyle::DrawPanelViewFrame(XPanelView& panel, XCanvas& canvas, XRect const& rect)
{
    GetGuiHooks().drawPanelViewFrame(*this, panel, canvas, rect);
}

void XStyle::DrawButtonImages(XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    GetGuiHooks().drawButtonImages(*this, button, rect, canvas, lit, pressed);
}

void XStyle::DrawButtonRendered(XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    GetGuiHooks().drawButtonRendered(*this, button, rect, canvas, lit, pressed);
}

void XStyle::DrawButtonLabel(XButton* button, XRect const& labelRect, XCanvas& canvas, bool litOrPressed)
{
    GetGuiHooks().drawButtonLabel(*this, button, labelRect, canvas, litOrPressed);
}

void XStyle::DrawCheckBox(XCheckBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    GetGuiHooks().drawCheckBox(*this, box, rect, canvas, lit, pressed);
}

void XStyle::DrawCloseBox(XCloseBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    GetGuiHooks().drawCloseBox(*this, box, rect, canvas, lit, pressed);
}

void XStyle::DrawMinimizeButton(XMinimizeButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    GetGuiHooks().drawMinimizeButton(*this, button, rect, canvas, lit, pressed);
}

void XStyle::DrawMaximizeButton(XMaximizeButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    GetGuiHooks().drawMaximizeButton(*this, button, rect, canvas, lit, pressed);
}

juce::Colour XStyle::getWindowTitlebarColour()
{
    StyleCaches& c = caches();
    // Light grey when the skin names no title bar colour; cached like the others.
    if (!c.titlebar)
        c.titlebar = dictionaryColourOr("windowTitlebar", juce::Colours::lightgrey);
    return *c.titlebar;
}

juce::Colour XStyle::getWindowBackColour()
{
    StyleCaches& c = caches();
    if (!c.windowBack)
        c.windowBack = dictionaryColourOr("windowBackground", juce::Colours::grey.brighter(0.4f));
    return *c.windowBack;
}

// ---- Toolkit look and feel ---------------------------------------------------------------

void XStyle::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    juce::Colour const background = findColour(juce::PopupMenu::backgroundColourId);
    g.fillAll(background);
    // A one-pixel border in a colour just off the background keeps the menu's edge visible on a
    // similar window.
    g.setColour(background.contrasting(0.1f));
    g.drawRect(0, 0, width, height, 1);
}

juce::Font XStyle::getPopupMenuFont()
{
    StyleCaches& c = caches();
    if (!c.popupFont) {
        // The "menuItem" alias first, else arial at size 10.
        XFont* font = XFont::GetAliasedFont("menuItem", false);
        if (!font)
            font = XFont::GetFont("arial", 10, false, false, false);
        c.popupFont = font->GetJuceFont();
        // Registered each time the cache is filled, which after ResetAll can happen more than once
        // per process.
        ReleaseAtToolkitShutdown(releaseCachedFont);
    }
    return *c.popupFont;
}

void XStyle::drawTooltip(juce::Graphics& g, juce::String const& text, int width, int height)
{
    // A dark rounded box with a one-pixel lighter outline fills the whole tooltip.
    juce::Rectangle<float> const area(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    g.setColour(juce::Colours::darkgrey.darker(0.4f));
    g.fillRoundedRectangle(area, 3.0f);
    g.setColour(juce::Colours::darkgrey);
    g.drawRoundedRectangle(area, 3.0f, 1.0f);

    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::left);
    attributed.append(text, juce::Font(12.0f), juce::Colours::antiquewhite);
    juce::TextLayout layout;
    // Lines are balanced within width minus 14, 7 pixels each side: a 200-wide tooltip lays its
    // text out in 186.
    layout.createLayoutWithBalancedLineLengths(attributed, static_cast<float>(width - 14));
    float const w = layout.getWidth();
    float const h = layout.getHeight();
    // The laid-out text is centred in both directions within the tooltip.
    layout.draw(g, juce::Rectangle<float>((static_cast<float>(width) - w) / 2.0f,
                                          (static_cast<float>(height) - h) / 2.0f, w, h));
}

// ---- Drawing of lists -----------------------------------------------------------------------

void XStyle::DrawListBackground(XCanvas& canvas, XRect const& rect)
{
    GetGuiHooks().drawListBackground(*this, canvas, rect);
}

void XStyle::DrawListRow(XListRow* row, XRect const& rect, XCanvas& canvas, int32_t column, bool selected,
                         bool highlighted, bool hasFocus, bool drawDividers, bool even, bool active)
{
    // Every flag is passed on unchanged; only the hook decides what selected, highlighted,
    // hasFocus and active look like.
    GetGuiHooks().drawListRow(*this, row, rect, canvas, column, selected, highlighted, hasFocus, drawDividers, even,
                              active);
}

void XStyle::DrawEmptyListRow(XCanvas& canvas, XRect const& rect, bool even)
{
    GetGuiHooks().drawEmptyListRow(*this, canvas, rect, even);
}

void XStyle::DrawListHeaderCell(XCanvas& canvas, XUString const& text, XRect const& rect, bool showArrow,
                                uint32_t state, bool descending)
{
    // state and descending reach the hook as given; the style itself does not read them.
    GetGuiHooks().drawListHeaderCell(*this, canvas, text, rect, showArrow, state, descending);
}
