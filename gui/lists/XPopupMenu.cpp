/*
 * Implements the popup control. SetupGUIDefaults takes colours from the skin. ParseDesc keeps a
 * copy of the description and reads pictures, style words and colours, and AttachedToWindow sizes
 * the control to its picture and builds a menu from the parameter. A mouse down or a key opens the
 * menu below the control. The menu's closed signal clears the pressed look and refreshes the
 * display text, and its item-selected signal is re-emitted through the control's own signal.
 * Parameter notices keep the display text current, and Draw paints from the pictures when both
 * exist, else through the style.
 */
#include "gui/lists/XPopupMenu.h"

#include <algorithm>

#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace {

constexpr int32_t kCentredFlags = 164; // centred horizontally and vertically

XImage* imageNamed(char const* name)
{
    // A null or empty name gives no picture, without asking the resource manager.
    if (name == nullptr || *name == 0)
        return nullptr;
    return XResourceMgr::Instance()->GetImage(XString(name), false);
}

bool isEmpty(XRect const& r)
{
    // Only zero width or zero height counts as empty; drawImages then uses the computed text band
    // instead of m_LabelRect.
    return r.right - r.left == 0 || r.bottom - r.top == 0;
}

} // namespace

XPopupMenu::XPopupMenu()
{
    SetupGUIDefaults();
}

XPopupMenu::XPopupMenu(XRect const& frame, char const* image, char const* clickedImage)
{
    // The frame is set first, but the pictures do not resize it here; AttachedToWindow does that.
    SetupGUIDefaults();
    SetFrame(frame);
    SetImages(image, clickedImage);
}

XPopupMenu::~XPopupMenu()
{
    delete m_Desc;
    m_Desc = nullptr;
    XQMenu* menu = GetContextMenu();
    // The base setter is called directly because this class's override ignores null.
    XQView::SetContextMenu(nullptr);
    // Idle work may delete the control while its menu shows; the menu goes once it closes.
    XQMenu::Dispose(menu);
}

void XPopupMenu::SetupGUIDefaults()
{
    // Built-in colours, used wherever the skin has none.
    m_BackColor = XRGB(223, 224, 225, 255);
    m_BackHighlightColor = XRGB(255, 255, 100, 255);
    m_TextColor = XRGB(0, 0, 0, 255);
    m_TextHighlightColor = XRGB(0, 0, 0, 255);
    FindSkinColor("popupText", m_TextColor);
    // The skin's highlight comes as a pair, text and background, or not at all: its light
    // text on the built-in yellow could not be read.
    XRGB text, back;
    if (FindSkinColor("popupTextHighlight", text) && FindSkinColor("popupBackgroundHighlight", back)) {
        m_TextHighlightColor = text;
        m_BackHighlightColor = back;
    }
    // Kept so readColours can restore this highlight when a description names none.
    m_DefaultBackHighlight = m_BackHighlightColor;
}

void XPopupMenu::InitMembers()
{
    // Resets flags and pictures and drops the description copy; the colours stay as they are.
    m_TitleMargin = 0;
    m_Image = m_ClickedImage = nullptr;
    m_Clicked = false;
    m_ShowTitle = m_Frame = m_Arrow = true;
    delete m_Desc;
    m_Desc = nullptr;
    m_MenuOpen = false;
    m_FancyRender = m_NoDraw = false;
    m_UseDisplayProc = m_StripValTreeLabels = true;
}

void XPopupMenu::SetImages(XImage* image, XImage* clickedImage)
{
    // The pointers are stored as given; the control does not own them.
    m_Image = image;
    m_ClickedImage = clickedImage;
}

void XPopupMenu::SetImages(char const* image, char const* clickedImage)
{
    SetImages(imageNamed(image), imageNamed(clickedImage));
}

void XPopupMenu::SetBackColors(XRGB const& back, XRGB const& highlight)
{
    SetTemplateBackColor(back);
    m_BackHighlightColor = highlight;
}

void XPopupMenu::SetTextColors(XRGB const& text, XRGB const& highlight)
{
    m_TextColor = text;
    m_TextHighlightColor = highlight;
}

// ---- Description -----------------------------------------------------------------------------

void XPopupMenu::ParseDesc(XMessage& desc)
{
    // The previous copy is deleted before the new one is taken; CreateMenu reads the copy.
    delete m_Desc;
    m_Desc = new XMessage(desc);
    XControl::ParseDesc(desc);
    char const* text = nullptr;
    if (desc.FindString("imagename", &text, 0) == kXNoErr)
        m_Image = imageNamed(text);
    int margin = 0;
    if (desc.FindInt32("titlemargin", &margin) == kXNoErr)
        m_TitleMargin = margin;
    // A second "imagename" entry is the pressed picture; without it the normal picture serves
    // both, so one picture is enough for drawImages.
    m_ClickedImage = desc.FindString("imagename", &text, 1) == kXNoErr ? imageNamed(text) : m_Image;
    // Style words are read after the pictures, so "fancyrender" clears any picture just read.
    readStyleWords(desc);
    XRect label;
    if (desc.FindRect("labelRect", label) == kXNoErr)
        m_LabelRect = label;
    readColours(desc);
    bool flag = true;
    // The same flag is reused; only keys that are present change a field.
    if (desc.FindBool("useDisplayProc", &flag) == kXNoErr)
        m_UseDisplayProc = flag;
    if (desc.FindBool("stripValTreeLabels", &flag) == kXNoErr)
        m_StripValTreeLabels = flag;
}

void XPopupMenu::readStyleWords(XMessage& desc)
{
    ForEachStyleWord(desc, [this](XString const& word) {
        // Words are compared ignoring case; unknown words are skipped.
        if (word.CompareIgnoreCase("noframe") == 0) {
            m_Frame = false;
        } else if (word.CompareIgnoreCase("noTitle") == 0) {
            m_ShowTitle = false;
        } else if (word.CompareIgnoreCase("noarrow") == 0) {
            m_Arrow = false;
        } else if (word.CompareIgnoreCase("fancyrender") == 0) {
            m_FancyRender = true;
            m_Image = nullptr;
        } else if (word.CompareIgnoreCase("nodraw") == 0) {
            m_NoDraw = true;
        }
    });
}

void XPopupMenu::readColours(XMessage& desc)
{
    XRGB colour;
    // The back colour comes from "color1", else the template back colour.
    m_BackColor = desc.FindColor("color1", colour) == kXNoErr ? colour : GetTemplateBackColor();
    // Without a highlight of its own the open control takes the default one: its back
    // colour would hide the highlighted text.
    if (desc.FindColor("hiliteforecolor", colour) == kXNoErr || desc.FindColor("color2", colour) == kXNoErr)
        m_BackHighlightColor = colour;
    else
        m_BackHighlightColor = m_DefaultBackHighlight;
    // A named key wins over the numbered one; when both are missing the current text colour stays.
    if (desc.FindColor("textcolor", colour) == kXNoErr || desc.FindColor("color3", colour) == kXNoErr)
        m_TextColor = colour;
    if (desc.FindColor("textlitcolor", colour) == kXNoErr || desc.FindColor("color4", colour) == kXNoErr)
        m_TextHighlightColor = colour;
}

// ---- The menu --------------------------------------------------------------------------------

void XPopupMenu::AttachedToWindow()
{
    XControl::AttachedToWindow();
    if (m_Image != nullptr) {
        XRect frame = GetFrame();
        // The picture's size replaces the frame's width and height; left and top stay.
        frame.right = frame.left + m_Image->GetWidth();
        frame.bottom = frame.top + m_Image->GetHeight();
        SetFrame(frame);
    }
    // A menu given earlier through SetContextMenu is kept.
    if (GetContextMenu() == nullptr)
        CreateMenu();
    UpdateDisplayText();
}

void XPopupMenu::ChangedParam(XParam*)
{
    // Before the control has a parent, AttachedToWindow builds the menu instead.
    if (XQView::GetParent() != nullptr)
        CreateMenu();
}

void XPopupMenu::CreateMenu()
{
    XParam* param = XControl::GetParam();
    // Without a parameter no menu is built, and UpdateDisplayText falls back to the menu or the
    // label.
    if (param == nullptr)
        return;
    auto* menu = new XQMenu(param->GetName(), false);
    bool dynamic = true; // a control made in code follows its parameter's range
    if (m_Desc != nullptr) {
        // With a description, "dynamic" defaults to false unless the description sets it.
        dynamic = false;
        m_Desc->FindBool("dynamic", &dynamic);
        menu->ParseDesc(*m_Desc);
    }
    menu->AddParamItem(param, dynamic, false, XUString(""));
    SetContextMenu(menu);
}

void XPopupMenu::SetContextMenu(XQMenu* menu)
{
    // A null menu is ignored; only the destructor clears the slot, through the base setter.
    if (menu == nullptr)
        return;
    if (XQMenu* old = GetContextMenu()) {
        // A parameter change while the old menu shows replaces it from inside its modal
        // loop: it goes once it closes, and its closed signal still clears the pressed look.
        old->ItemSelectedSignal().disconnect(this);
        XQMenu::Dispose(old);
    }
    XQView::SetContextMenu(menu);
    menu->ClosedSignal().connect(this, &XPopupMenu::NotifyMenuClosed);
    menu->ItemSelectedSignal().connect(this, &XPopupMenu::HandleItemSelected);
}

void XPopupMenu::OpenMenu()
{
    // The pressed look is set even when there is no menu; MouseUp clears it.
    m_Clicked = true;
    invalidateBounds();
    XQMenu* menu = GetContextMenu();
    if (menu == nullptr)
        return;
    m_MenuOpen = true;
    XRect const bounds = GetBounds(true);
    // The bottom-left corner of the bounds, in global coordinates, is where the menu opens.
    XPoint at(bounds.left, bounds.bottom);
    ConvertToGlobal(at);
    menu->Open(at, nullptr, nullptr);
}

void XPopupMenu::HandleItemSelected(XMenuItem* item)
{
    // Null items are not forwarded.
    if (item != nullptr)
        m_ItemSelectedSignal.emit(item);
}

void XPopupMenu::NotifyMenuClosed()
{
    // A chosen item may have changed the value, so the text is read again.
    UpdateDisplayText();
    m_Clicked = false;
    m_MenuOpen = false;
    invalidateBounds();
}

void XPopupMenu::UpdateDisplayText()
{
    if (XParam* param = XControl::GetParam()) {
        // The value is narrowed to float. The application's translation is preferred; otherwise
        // the parameter's display string is used, with null giving empty text.
        float const value = static_cast<float>(param->GetValue());
        if (XApplication* app = XApplication::GetInstance()) {
            m_DisplayText = app->TranslateParamStr(param, value);
        } else {
            char const* display = param->GetDisplayStr(static_cast<double>(value));
            m_DisplayText = display != nullptr ? display : "";
        }
        return;
    }
    // Without a parameter, the first checked item's text is shown, else the label.
    XQMenu* menu = GetContextMenu();
    if (XMenuItem* checked = menu != nullptr ? menu->GetFirstCheckedItem() : nullptr)
        m_DisplayText = checked->GetItemText();
    else
        m_DisplayText = GetLabel();
}

void XPopupMenu::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Value notices of the control's own parameter stop here; every other notice goes to the base
    // class.
    if ((code == kParamChanged || code == kParamInputChanged) && param == XControl::GetParam()) {
        if (IsVisible()) {
            UpdateDisplayText();
            invalidateBounds();
        } else {
            // Drawing computes it again; a hidden control need not format every change.
            m_DisplayText = XString();
        }
        return;
    }
    XControl::ParamMessage(code, param, userData);
}

// ---- Mouse -----------------------------------------------------------------------------------

bool XPopupMenu::MouseDown(XPoint const& point, unsigned int button)
{
    if (!IsEnabled())
        return XQView::MouseDown(point, button);
    // Focus is taken so that KeyDown can open the menu later.
    MakeFocus(true);
    m_Clicked = true;
    XRect const b = GetBounds(true);
    // The bounds test includes the edges.
    if (point.x >= b.left && point.x <= b.right && point.y >= b.top && point.y <= b.bottom)
        OpenMenu();
    return true;
}

bool XPopupMenu::MouseMove(XPoint const&, unsigned int)
{
    return true;
}

bool XPopupMenu::MouseUp(XPoint const& point, unsigned int buttons)
{
    XQView::MouseUp(point, buttons);
    // Only the click flag is cleared; m_MenuOpen keeps the pressed look while the menu shows.
    invalidateBounds();
    m_Clicked = false;
    return true;
}

bool XPopupMenu::WheelDelta(XPoint const&, int32_t)
{
    return true;
}

bool XPopupMenu::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // Returning false lets modified keys, and keys on a disabled control, pass on.
    if (modifiers.HasControl() || modifiers.HasAlt() || !IsEnabled())
        return false;
    if (key != kXKeySpace && key != kXKeyReturn && key != kXKeyUp && key != kXKeyDown)
        return false;
    // A second key while the menu is open does not reopen it.
    if (!m_MenuOpen)
        OpenMenu();
    return true;
}

// ---- Drawing ---------------------------------------------------------------------------------

void XPopupMenu::invalidateBounds()
{
    Invalidate(GetBounds(true));
}

void XPopupMenu::Draw(XCanvas& canvas)
{
    if (m_NoDraw || !CanDraw())
        return;
    // Recomputes text that ParamMessage cleared while the control was hidden.
    if (m_DisplayText.Length() == 0)
        UpdateDisplayText();
    LoadCanvasDefaults(canvas);
    int32_t const h = GetFont()->GetTextHeight(false);
    XRect const bounds = GetBounds(true);
    // Pictures are used only when both exist; otherwise the style draws the control.
    if (m_Image != nullptr && m_ClickedImage != nullptr) {
        drawImages(canvas, bounds, h);
        return;
    }
    bool const pressed = m_Clicked || m_MenuOpen;
    if (pressed) {
        canvas.SetBackColor(m_BackHighlightColor);
        // The foreground comes from ReadableOn, given the highlight text and back colours.
        canvas.SetForeColor(ReadableOn(m_TextHighlightColor, m_BackHighlightColor));
    }
    if (XStyle* style = GetStyle())
        style->DrawPopup(this, bounds, canvas, pressed, !IsEnabled());
}

void XPopupMenu::drawImages(XCanvas& canvas, XRect const& bounds, int32_t h)
{
    bool const pressed = m_Clicked || m_MenuOpen;
    XImage* picture = pressed ? m_ClickedImage : m_Image;
    int32_t const mode = IsTransparent() ? 36 : 0;
    // A picture whose width matches the bounds is drawn as it is; any other is stretched to the
    // bounds.
    if (picture->GetWidth() == bounds.right - bounds.left)
        canvas.DrawImage(picture, bounds, mode);
    else
        canvas.StretchBlit(picture, picture->GetBounds(), bounds, mode);

    XRect text = bounds;
    if (bounds.bottom - bounds.top > h)
        text.top = bounds.top + (bounds.bottom - bounds.top - h + 1) / 2;
    text.bottom = text.top + h;
    if (pressed) {
        // When pressed, the text shifts one pixel right and down; the bottom stays, so the band
        // loses a pixel.
        ++text.left;
        ++text.top;
        ++text.right;
    }
    if (!m_ShowTitle || m_DisplayText.Length() == 0)
        return;
    // Highlight text follows m_Clicked only. A disabled control blends the colour with the back
    // colour.
    XRGB colour = m_Clicked ? m_TextHighlightColor : m_TextColor;
    if (!IsEnabled())
        colour = DisabledColor(colour, m_BackColor);
    canvas.SetForeColor(colour);
    // A non-empty label rectangle overrides the computed text band.
    canvas.DrawString(isEmpty(m_LabelRect) ? text : m_LabelRect, m_DisplayText, kCentredFlags, -1);
}
