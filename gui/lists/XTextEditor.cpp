#include "gui/lists/XTextEditor.h"

#include <cstdlib>

#include "gui/lists/XTextEditView.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "model/XParam.h"

namespace {

// The skin's colour of that name, else the fallback (the dictionary's own answer for a
// missing name is red).
juce::Colour skinColour(char const* name, juce::Colour fallback)
{
    XRGB colour;
    if (XColorDictionary::s_GlobalColorDictionary.GetColor(name, colour) != kXNoErr)
        return fallback;
    return toJUCEColour(colour);
}

} // namespace

XTextEditor::XTextEditor() : juce::TextEditor(juce::String(), 0), XHandler("")
{
    setUp();
}

XTextEditor::XTextEditor(XRect const& r) : juce::TextEditor(juce::String(), 0), XHandler("")
{
    setBounds(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
    setUp();
}

XTextEditor::~XTextEditor()
{
    CommitSignal.disconnect_all();
    removeListener(this);
    if (m_Param != nullptr && XHandler::FindLiveHandler(m_ParamToken) == m_Param)
        m_Param->RemoveWatcher(this);
}

void XTextEditor::setUp()
{
    addListener(this);
    juce::Colour const text = skinColour("editTextFore", juce::Colours::black);
    setColour(juce::TextEditor::textColourId, text);
    setColour(juce::TextEditor::backgroundColourId, skinColour("editTextBack", juce::Colours::white));
    // The selection is filled with the skin's selection colour, lightly, so the text stays
    // readable on it; "editTextHighlight" is the text colour of a selection, and filling
    // with it (white on a white field) hid the selection.
    setColour(juce::TextEditor::highlightColourId,
              skinColour("editTextHighlightBack", juce::Colour(0, 120, 215)).withAlpha(0.35f));
    setColour(juce::TextEditor::highlightedTextColourId, text);
    // A hairline frame, so a white field stands out on a light window.
    setColour(juce::TextEditor::outlineColourId, skinColour("listFore", juce::Colour(160, 165, 172)));
    setColour(juce::TextEditor::shadowColourId, juce::Colours::black.withAlpha(0.22f));
}

void XTextEditor::append(XString const& text, bool notify)
{
    setText(getText() + ToJuceString(text.CStr()), notify);
}

void XTextEditor::SetParam(XParam* param)
{
    if (m_Param != nullptr) {
        if (XHandler::FindLiveHandler(m_ParamToken) == m_Param)
            m_Param->RemoveWatcher(this);
        m_Param = nullptr;
        setText(juce::String(), true);
    }
    if (param == nullptr)
        return;
    m_Param = param;
    m_ParamToken = param->GetToken();
    param->AddWatcher(this, 0, true);
    showParamText();
}

void XTextEditor::SetNumericEntryOnly()
{
    setInputRestrictions(1000, "0123456789.-+");
}

void XTextEditor::SetTextJustify(int) {}

void XTextEditor::showParamText()
{
    if (m_Param != nullptr)
        setText(ToJuceString(ParamDisplayText(m_Param).CStr()), true);
}

void XTextEditor::ParamMessage(unsigned int code, XParam* param, int32_t)
{
    if ((code == kParamChanged || code == kParamInputChanged) && param != nullptr && param == m_Param)
        showParamText();
}

void XTextEditor::commit(bool toStart)
{
    XString const text = FromJuceString(getText());
    if (m_Param != nullptr)
        m_Param->ReadValue(text.CStr(), true);
    // Shown from its start again once the user has left it.
    if (toStart)
        setCaretPosition(0);
    CommitSignal.emit(text);
}

void XTextEditor::textEditorTextChanged(juce::TextEditor&) {}

void XTextEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    commit(false);
}

void XTextEditor::textEditorFocusLost(juce::TextEditor&)
{
    commit(true);
}

void XTextEditor::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    showParamText();
}
