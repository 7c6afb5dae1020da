#pragma once
// XSpinner ("spinner"): a "+" button, a "-" button and a text field on one parameter. A
// press on a button steps the parameter by one step; the field shows the parameter's text
// and takes typed values. A spinner on a time parameter gets a time-code field. The plain
// layout puts "-" and "+" side by side at the right, each the spinner's height;
// "fancyRender" puts a button picture at each end.
//
// The children are made when the spinner joins its window and belong to it.

#include "foundation/XValueTypes.h"
#include "gui/controls/XControl.h"

class XButton;
class XImage;
class XTextEditView;

class XSpinner : public XControl
{
public:
    XSpinner();
    ~XSpinner() override;

    // The buttons' messages (and the spinner's own) go to the target from now on; 0x80000002
    // before the buttons exist or for a null target.
    XStatus SetTarget(XHandler const* target, XLooper const* looper) override;

    XButton* GetUpButton() const { return m_UpButton; }
    XButton* GetDownButton() const { return m_DownButton; }
    XTextEditView* GetField() const { return m_Field; }
    bool IsFancyRender() const { return m_FancyRender; }
    XRect GetTextArea() const { return m_TextArea; }

    // ---- XControl ------------------------------------------------------------------------
    // Builds the buttons and the field (once).
    void AttachedToWindow() override;
    // The control's keys, then "buttonwidth", "separatorwidth", "color1" to "color4",
    // "textcolor", "hiliteforecolor", "hilitebackcolor" and "style" (numeric, readonly,
    // fancyRender).
    void ParseDesc(XMessage& desc) override;
    // 1004001 and 1004002 step the parameter up and down.
    void ReceiveMessage(XMessage* message) override;
    void Draw(XCanvas& canvas) override;

private:
    bool loadImages(XImage*& left, XImage*& right);
    XButton* makeButton(bool up, XRect const& frame, XImage* image);
    void makeField(XRect const& frame);

    XRGB m_Color1;
    XRGB m_Color2;
    XRGB m_Color3;
    XRGB m_Color4;
    XRGB m_TextColor;
    XRGB m_HiliteFore;
    XRGB m_HiliteBack;
    int32_t m_ButtonWidth = 0;
    int32_t m_SeparatorWidth = 0;
    bool m_ReadOnly = false;
    bool m_Numeric = false;
    XButton* m_UpButton = nullptr;
    XButton* m_DownButton = nullptr;
    bool m_FancyRender = false;
    XRect m_TextArea;
    XTextEditView* m_Field = nullptr;
};
