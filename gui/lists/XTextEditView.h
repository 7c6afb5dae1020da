#pragma once
// XTextEditView: the one-line text field ("edittext"), optionally bound to a parameter. It
// holds the editing engine (XTextEdit) in a clipping child one pixel inside its frame, sets
// the engine up from its description, passes it focus and keys, writes the committed text
// into its parameter and shows the parameter's text when the parameter changes. Dialogs,
// lists, spinners and time-code fields build on it.
//
// A touch asks the application for on-screen text entry (1004004); what answers it is the
// application's choice.

#include <cstdint>

#include "foundation/XString.h"
#include "foundation/XUString.h"
#include "gui/controls/XControl.h"

class XTextEdit;

// Messages of the text fields.
constexpr unsigned int kXMsgTextEditComplete = 1004000; // pointer "texteditview", through the invoker
constexpr unsigned int kXMsgStepUp = 1004001;
constexpr unsigned int kXMsgStepDown = 1004002;
constexpr unsigned int kXMsgTextEntryRequest = 1004004; // to the application
constexpr unsigned int kXMsgSelectAllText = 0x73656C41; // 'selA'
constexpr unsigned int kXMsgSetText = 0x74657874;       // 'text': string "text", bool "selectAll"

class XTextEditView : public XControl
{
public:
    // The factory's form: the frame (0, 0, 100, 100), no label, no parameter.
    XTextEditView();
    explicit XTextEditView(XRect const& frame);
    ~XTextEditView() override;

    // ---- Text ----------------------------------------------------------------------------
    void GetText(XString& out) const;
    // The program's text: undo stops at it (no record, the older records dropped).
    void SetText(XUString const& text);
    // An empty text clears without a record; the text already shown changes nothing.
    // Without addUndo the older records are dropped too; with it the text is recorded.
    virtual void SetText(XUString const& text, bool addUndo);
    void Clear();
    void Insert(XUString const& text, bool addUndo);

    // ---- Clipboard and selection ---------------------------------------------------------
    // The selection to the clipboard (an empty selection puts an empty text there).
    void Copy();
    // Copy, then the forward delete: with nothing selected the next character goes.
    void Cut();
    // The clipboard's "text/plain" at the cursor, with undo; a selection is not replaced.
    void Paste();
    void Delete();
    void SelectAll();
    bool IsAllSelected() const;
    // The selected text, also put on the clipboard.
    void GetTextRegion(XString& out);

    // ---- Set-up --------------------------------------------------------------------------
    void SetHiliteForeColor(XRGB const& colour);
    void SetHiliteBackColor(XRGB const& colour);
    void SetSpecialChildResizeMask(int32_t mask);
    // Adds the clipping child to the field and the edit to it (construction does).
    void AddChildren();
    XTextEdit* GetEdit() const { return m_Edit; }
    XQView* GetClippingChild() const { return m_ClipView; }
    bool DrawsFrame() const { return m_DrawFrame; }
    bool HasSimpleFrame() const { return m_SimpleFrame; }

    // ---- What the edit calls -------------------------------------------------------------
    // Whether the edit takes the typed character; every one here.
    virtual bool FilterKeyStroke(XKey key);
    // Steps the selected number (the edit's step). A field bound to a parameter takes the
    // stepped text into it at once and shows what the parameter made of it: the field
    // holds what it shows after every key, as a spinner's buttons and a time field's steps
    // do. A time field commits its steps itself.
    virtual void IncDecField(bool up, int32_t amount);
    // Fires 1004000 with "texteditview" through the control's invoker.
    virtual void EditComplete();
    // Whether the edit committed its text (Return, Tab, a click elsewhere after a change)
    // since the field last took the focus; Escape ends an edit without committing. A
    // field that edits something in place applies the text only when this is true.
    bool WasCommitted() const { return m_Committed; }

    // ---- XControl ------------------------------------------------------------------------
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    void Activated(bool active) override;
    // The control's keys, then "hiliteforecolor", "hilitebackcolor", "text", "style"
    // (noframe, simpleframe, numeric, readonly, inspinner, password) and "defaultFocus".
    void ParseDesc(XMessage& desc) override;
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    bool TouchDown(XPoint const& point) override;
    void MakeFocus(bool focus) override;
    // The field, not its edit, is the tab stop; while its edit has the focus the field's
    // frame is drawn in the focus colour instead of a mark.
    bool IsTabStop() override;
    bool ShowsFocusMark() override { return false; }
    bool EditHasFocus();

protected:
    void SetDrawFrame(bool draw) { m_DrawFrame = draw; }

private:
    void buildChildren();
    void commitToParam();

    bool m_DrawFrame = true;
    bool m_SimpleFrame = false;
    XTextEdit* m_Edit = nullptr;   // a child of the clipping child
    XQView* m_ClipView = nullptr;  // a child of the field
    bool m_Committed = false;
};

// The parameter's display text as the application translates it.
XString ParamDisplayText(XParam* param);
