#pragma once
// XPopupMenu: the control that descriptions name "popupmenu". It shows the current value
// text of its parameter (or its label) in a button-like box and, when clicked, opens a menu
// just below itself: a menu it builds for its parameter, or any menu given to it with
// SetContextMenu. Choosing an item changes the parameter, and the control then shows the
// new value. It draws itself from two pictures when it has them, else through its style.
//
// The menu sits in the view's context-menu slot and belongs to the control. Main thread
// only: parameter changes made on other threads arrive as posted notices.

#include <cstdint>

#include "foundation/XString.h"
#include "gui/controls/XControl.h"
#include "gui/lists/XQMenu.h"

class XImage;

class XPopupMenu : public XControl
{
public:
    // The view factory's form: configured by ParseDesc.
    XPopupMenu();
    // Pictures looked up by name; a missing one leaves that picture null.
    XPopupMenu(XRect const& frame, char const* image, char const* clickedImage);
    // Deletes the description copy and the menu (a showing menu once it has closed).
    ~XPopupMenu() override;

    void InitMembers();
    void SetImages(XImage* image, XImage* clickedImage);
    void SetImages(char const* image, char const* clickedImage);
    void SetIsClicked(bool clicked) { m_Clicked = clicked; }
    bool IsClicked() const { return m_Clicked; }
    bool IsMenuOpen() const { return m_MenuOpen; }
    // back becomes the template back colour.
    void SetBackColors(XRGB const& back, XRGB const& highlight);
    void SetTextColors(XRGB const& text, XRGB const& highlight);

    // Keeps a copy of the description (its menu reads "dynamic", "valuetree",
    // "maxItemsPerColumn" from it), then the control's keys and its own.
    void ParseDesc(XMessage& desc) override;
    // With a picture the frame takes its size; makes the menu when there is none yet.
    void AttachedToWindow() override;
    // A new menu for a new parameter, once the control has a parent.
    void ChangedParam(XParam* param) override;
    // Value notices of its own parameter update the display text.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    // Any button opens the menu on an enabled control; a disabled one hands the click on.
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // The wheel never changes the value.
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    // Space, Return and the up and down arrows open the menu, whose own keys then choose.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    bool IsTabStop() override { return IsEnabled(); }
    // Replaces (and deletes, a showing one once it has closed) the control's menu and
    // listens to the new one's signals.
    void SetContextMenu(XQMenu* menu) override;
    // Opens the menu with its top-left corner at the control's bottom-left corner.
    virtual void OpenMenu();

    void CreateMenu();
    void HandleItemSelected(XMenuItem* item);
    void NotifyMenuClosed();
    void UpdateDisplayText();

    XString const& GetDisplayText() const { return m_DisplayText; }
    bool IsShowTitle() const { return m_ShowTitle; }
    XQMenu* GetMenu() const { return GetContextMenu(); }
    XMenuItemSignal& ItemSelectedSignal() { return m_ItemSelectedSignal; }
    XRGB GetBackColor() const { return m_BackColor; }
    XRGB GetBackHighlightColor() const { return m_BackHighlightColor; }
    XRGB GetTextColor() const { return m_TextColor; }
    XRGB GetTextHighlightColor() const { return m_TextHighlightColor; }
    XRect GetLabelRect() const { return m_LabelRect; }
    XImage* GetImage() const { return m_Image; }
    XImage* GetClickedImage() const { return m_ClickedImage; }

private:
    void SetupGUIDefaults();
    void readStyleWords(XMessage& desc);
    void readColours(XMessage& desc);
    void drawImages(XCanvas& canvas, XRect const& bounds, int32_t textHeight);
    void invalidateBounds();

    XMenuItemSignal m_ItemSelectedSignal;
    int32_t m_TitleMargin = 0;
    XImage* m_Image = nullptr;        // resource images, not owned
    XImage* m_ClickedImage = nullptr;
    bool m_Clicked = false;
    bool m_ShowTitle = true;
    bool m_Frame = true;
    bool m_Arrow = true;
    XMessage* m_Desc = nullptr;       // owned
    bool m_MenuOpen = false;
    bool m_FancyRender = false;
    bool m_NoDraw = false;
    bool m_UseDisplayProc = true;
    bool m_StripValTreeLabels = true;
    XString m_DisplayText;
    XRGB m_BackHighlightColor;
    XRGB m_DefaultBackHighlight{255, 255, 100, 255}; // the highlight when a description sets none
    XRGB m_BackColor;
    XRGB m_TextHighlightColor;
    XRGB m_TextColor;
    XRect m_LabelRect;
};
