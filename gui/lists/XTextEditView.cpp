#include "gui/lists/XTextEditView.h"

#include "gui/lists/XTextEdit.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XClipboard.h"
#include "runtime/XMessage.h"

namespace {

// The engine is a strip far wider than any field; its parent clips it.
constexpr int32_t kEditStripWidth = 16000000;
// Room between the frame and the text at either end, so the text does not start on the
// frame line; the field paints it in its own colour.
constexpr int32_t kTextMargin = 3;

// The clipping child's place: inside the frame, and the margin in from its ends.
XRect clipArea(XRect const& r)
{
    return XRect(r.left + 1 + kTextMargin, r.top + 1, r.right - 1 - kTextMargin, r.bottom - 1);
}

} // namespace

XString ParamDisplayText(XParam* param)
{
    if (param == nullptr)
        return XString();
    XApplication* app = XApplication::GetInstance();
    if (app != nullptr)
        return app->TranslateParamStr(param, static_cast<float>(param->GetValue()));
    return XString(param->GetDisplayStr());
}

XTextEditView::XTextEditView()
{
    SetFrame(XRect(0, 0, 100, 100));
    buildChildren();
}

XTextEditView::XTextEditView(XRect const& frame) : XControl(frame, "", static_cast<XParam*>(nullptr))
{
    buildChildren();
}

XTextEditView::~XTextEditView()
{
    // No focus-loss steps here: they would commit and send messages naming a field that is
    // going away. The edit forgets its focus and its timers as it is destroyed.
    if (m_Edit != nullptr) {
        if (m_ClipView != nullptr)
            m_ClipView->RemoveChild(m_Edit);
        delete m_Edit;
    }
    if (m_ClipView != nullptr) {
        RemoveChild(m_ClipView);
        delete m_ClipView;
    }
}

void XTextEditView::buildChildren()
{
    XRGB colour;
    if (FindSkinColor("editTextFore", colour))
        SetTemplateForeColor(colour);
    if (FindSkinColor("editTextBack", colour))
        SetTemplateBackColor(colour);
    XRect const inner = clipArea(GetBounds(true));
    m_ClipView = new XQView(inner);
    m_ClipView->SetLabel("clipping child", 0);
    m_Edit = new XTextEdit(this, XRect(0, 0, kEditStripWidth, inner.bottom - inner.top), "edit_box");
    if (FindSkinColor("editTextHighlight", colour))
        m_Edit->SetHiliteForeColor(colour);
    if (FindSkinColor("editTextHighlightBack", colour))
        m_Edit->SetHiliteBackColor(colour);
    SetSpecialChildResizeMask(kXResizeAll);
    AddChildren();
}

void XTextEditView::AddChildren()
{
    if (m_ClipView == nullptr || m_Edit == nullptr)
        return;
    if (m_ClipView->GetParent() != this)
        AddChild(m_ClipView);
    if (m_Edit->GetParent() != m_ClipView)
        m_ClipView->AddChild(m_Edit);
}

// ---- Text ---------------------------------------------------------------------------------

void XTextEditView::GetText(XString& out) const
{
    out = m_Edit != nullptr ? m_Edit->GetText() : XString();
}

void XTextEditView::SetText(XUString const& text)
{
    SetText(text, false);
}

// Text the program puts in is where undo stops: without a record of its own, the records
// before it (which counted in the text it replaces) are dropped, so Ctrl+Z can neither
// empty the field nor replay old edits into the new text.
void XTextEditView::SetText(XUString const& text, bool addUndo)
{
    if (m_Edit == nullptr)
        return;
    if (text.Length() == 0) {
        m_Edit->Clear();
        if (!addUndo)
            m_Edit->ClearUndo();
        return;
    }
    if (text == m_Edit->GetText())
        return;
    m_Edit->Clear();
    if (!addUndo)
        m_Edit->ClearUndo();
    m_Edit->InsertString(nullptr, text, addUndo);
}

void XTextEditView::Clear()
{
    if (m_Edit != nullptr)
        m_Edit->Clear();
}

void XTextEditView::Insert(XUString const& text, bool addUndo)
{
    if (m_Edit != nullptr)
        m_Edit->InsertString(nullptr, text, addUndo);
}

// ---- Clipboard and selection --------------------------------------------------------------

void XTextEditView::Copy()
{
    XString ignored;
    GetTextRegion(ignored);
}

void XTextEditView::Cut()
{
    Copy();
    Delete();
}

void XTextEditView::Paste()
{
    if (m_Edit == nullptr)
        return;
    XClipboard clipboard;
    clipboard.Lock();
    XString text;
    bool found = false;
    if (XMessage* data = clipboard.GetData()) {
        char const* pasted = nullptr;
        if (data->FindString("text/plain", &pasted) == kXNoErr && pasted != nullptr) {
            text = pasted;
            found = true;
        }
    }
    clipboard.UnLock();
    // Inserted after the lock is given back: the edit tells its owner, who may copy again.
    if (found)
        m_Edit->InsertString(nullptr, XUString(text), true);
}

void XTextEditView::Delete()
{
    if (m_Edit != nullptr)
        m_Edit->Delete();
}

void XTextEditView::SelectAll()
{
    if (m_Edit != nullptr)
        m_Edit->SelectAll();
}

bool XTextEditView::IsAllSelected() const
{
    return m_Edit != nullptr && m_Edit->IsAllSelected();
}

void XTextEditView::GetTextRegion(XString& out)
{
    if (m_Edit != nullptr)
        m_Edit->GetTextRegion(out, true);
    else
        out = XString();
}

// ---- Set-up -------------------------------------------------------------------------------

void XTextEditView::SetHiliteForeColor(XRGB const& colour)
{
    if (m_Edit != nullptr)
        m_Edit->SetHiliteForeColor(colour);
}

void XTextEditView::SetHiliteBackColor(XRGB const& colour)
{
    if (m_Edit != nullptr)
        m_Edit->SetHiliteBackColor(colour);
}

void XTextEditView::SetSpecialChildResizeMask(int32_t mask)
{
    if (m_ClipView != nullptr)
        m_ClipView->SetResizeMask(mask);
    if (m_Edit != nullptr)
        m_Edit->SetResizeMask(mask);
}

// ---- What the edit calls ------------------------------------------------------------------

bool XTextEditView::FilterKeyStroke(XKey)
{
    return true;
}

void XTextEditView::IncDecField(bool up, int32_t amount)
{
    if (m_Edit == nullptr)
        return;
    XString const before = m_Edit->GetText();
    m_Edit->IncDecField(up, amount);
    XParam* param = GetParam();
    if (param == nullptr || m_Edit->GetIsTimeEdit() || m_Edit->GetText() == before)
        return;
    commitToParam();
    // A value past the range ends at its edge without a notice: the field shows it anyway.
    SetText(XUString(ParamDisplayText(param)), false);
}

void XTextEditView::EditComplete()
{
    XMessage message(kXMsgTextEditComplete);
    message.AddPointer("texteditview", this);
    Invoke(&message);
}

// ---- Views and messages -------------------------------------------------------------------

void XTextEditView::AttachedToWindow()
{
    XControl::AttachedToWindow();
    if (m_Edit == nullptr)
        return;
    m_Edit->SetTemplateBackColor(GetTemplateBackColor());
    m_Edit->SetTemplateForeColor(GetTemplateForeColor());
    m_Edit->SetTextJustification(GetTextJustification());
    m_Edit->SetTransparent(IsTransparent());
    m_Edit->SetFont(GetFont());
}

void XTextEditView::FrameSized(XPoint const& delta)
{
    // The clipping child and the edit follow through their resize masks, which the view
    // system applies after this: the edit stays as high as the clipping child, so its text
    // is centred in what shows.
    XControl::FrameSized(delta);
}

void XTextEditView::Activated(bool active)
{
    if (m_Edit != nullptr)
        m_Edit->Activated(active);
}

void XTextEditView::MakeFocus(bool focus)
{
    if (focus)
        m_Committed = false;
    if (m_Edit != nullptr)
        m_Edit->MakeFocus(focus);
}

bool XTextEditView::KeyDown(XKey key, KeyModifier const& modifiers)
{
    return m_Edit != nullptr && m_Edit->KeyDown(key, modifiers);
}

void XTextEditView::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    if (m_Edit == nullptr)
        return;
    XRGB colour;
    m_Edit->SetHiliteForeColor(desc.FindColor("hiliteforecolor", colour) == kXNoErr ? colour
                                                                                  : GetTemplateBackColor());
    m_Edit->SetHiliteBackColor(desc.FindColor("hilitebackcolor", colour) == kXNoErr ? colour
                                                                                  : GetTemplateForeColor());
    char const* text = nullptr;
    if (desc.FindString("text", &text) == kXNoErr)
        SetText(XUString(text), false);
    m_Edit->SetFont(GetFont());
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("noframe"))
            m_DrawFrame = false;
        else if (word.EqualsIgnoreCase("simpleframe"))
            m_SimpleFrame = true;
        else if (word.EqualsIgnoreCase("numeric"))
            m_Edit->SetNumeric(true);
        else if (word.EqualsIgnoreCase("readonly"))
            m_Edit->SetReadOnly(true);
        else if (word.EqualsIgnoreCase("inspinner"))
            m_Edit->SetInSpinner(true);
        else if (word.EqualsIgnoreCase("password"))
            m_Edit->SetPasswordMode(true);
    });
    if (XParam* param = GetParam())
        SetText(XUString(param->GetStr()), false);
    // Read for the list's rename-in-place, which asks for it; it changes nothing here.
    bool defaultFocus = false;
    desc.FindBool("defaultFocus", &defaultFocus);
}

void XTextEditView::commitToParam()
{
    XParam* param = GetParam();
    if (param == nullptr || IsParamDisabled())
        return;
    // A refused text is not kept: every view shows the parameter's value again.
    if (!param->ReadValue(m_Edit->GetText().CStr(), true))
        param->Notify(kParamChanged);
}

void XTextEditView::ReceiveMessage(XMessage* message)
{
    if (message == nullptr || m_Edit == nullptr)
        return;
    switch (message->GetCode()) {
    case kXMsgEditCommitted:
        m_Committed = true;
        commitToParam();
        return;
    case kXMsgEditSelectionSet:
        return;
    case kXMsgStepUp:
    case kXMsgStepDown:
        if (XParam* param = GetParam())
            param->DeltaSteps(message->GetCode() == kXMsgStepUp ? 1 : -1, true);
        return;
    case kXMsgSelectAllText:
        m_Edit->SelectAll();
        if (IsVisible())
            MakeFocus(true);
        return;
    case kXMsgSetText: {
        char const* text = nullptr;
        SetText(XUString(message->FindString("text", &text) == kXNoErr && text != nullptr ? text : ""), false);
        bool selectAll = false;
        if (message->FindBool("selectAll", &selectAll) == kXNoErr && selectAll)
            m_Edit->SelectAll();
        Invalidate(GetBounds(true));
        return;
    }
    default:
        XControl::ReceiveMessage(message);
    }
}

void XTextEditView::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    if ((code == kParamChanged || code == kParamInputChanged) && param == GetParam()) {
        SetText(XUString(ParamDisplayText(param)), false);
        return;
    }
    XControl::ParamMessage(code, param, userData);
}

void XTextEditView::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    // The field is opaque to the toolkit, so the ring around its clipping child must be
    // painted here: the field's background, and its frame unless "noframe" turned it off.
    XRect const bounds = GetBounds(true);
    if (!IsTransparent())
        canvas.EraseRect(bounds);
    XStyle* style = GetStyle();
    if (EditHasFocus() && style != nullptr)
        canvas.SetForeColor(style->GetFocusColor());
    if (m_DrawFrame || EditHasFocus())
        canvas.FrameRect(bounds);
    LoadCanvasDefaults(canvas);
    if (style != nullptr)
        style->DrawTextEdit(this, bounds, canvas);
}

bool XTextEditView::IsTabStop()
{
    return m_Edit != nullptr && IsEnabled();
}

bool XTextEditView::EditHasFocus()
{
    XQView* top = GetTopLevelView();
    return m_Edit != nullptr && top != nullptr && top != this && top->GetFocusChild() == m_Edit;
}

bool XTextEditView::TouchDown(XPoint const&)
{
    if (!IsTouchAllowed() || !IsEnabled())
        return true;
    if (m_Edit == nullptr)
        return false;
    XMessage request(kXMsgTextEntryRequest);
    XParam* param = GetParam();
    bool const inSpinner = m_Edit->IsInSpinner();
    bool const timeEdit = m_Edit->GetIsTimeEdit();
    bool ok = request.AddPointer("pView", GetTopLevelView()) == kXNoErr
              && request.AddPointer("textview", this) == kXNoErr
              && request.AddBool("isNumeric", m_Edit->IsNumeric()) == kXNoErr
              && request.AddBool("isInSpinner", inSpinner) == kXNoErr
              && request.AddBool("isTimeEdit", timeEdit) == kXNoErr;
    if (ok && param != nullptr)
        ok = request.AddPointer("param", param) == kXNoErr;
    bool const dateSpinner = (inSpinner || timeEdit) && param != nullptr
                             && param->GetFullPath().StartsWithIgnoreCase("time\\");
    if (ok)
        ok = request.AddBool("isDateSpinner", dateSpinner) == kXNoErr;
    XApplication* app = XApplication::GetInstance();
    if (!ok || app == nullptr)
        return false;
    app->PostMessage(&request);
    return true;
}
