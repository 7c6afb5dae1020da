#pragma once
// XTextEditor: a plain editable box on the toolkit's own text editor, for places that use
// the toolkit's component tree directly (the monitor window's output, the view properties
// editor). It may be bound to a parameter, whose display text it shows and into which it
// writes what the user enters, and it announces every entered text (Return or focus loss)
// through its commit signal.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "runtime/XHandler.h"
#include "runtime/XSignal.h"

class XParam;

class XTextEditor : public juce::TextEditor, public juce::TextEditor::Listener, public XHandler
{
public:
    XTextEditor();
    // Placed at the rectangle (width and height are the absolute differences of its edges).
    explicit XTextEditor(XRect const& r);
    // Disconnects the commit signal's slots and stops watching the parameter.
    ~XTextEditor() override;

    // The current text followed by the given one, nothing between.
    void append(XString const& text, bool notify);
    // Unbinds the old parameter (emptying the text), binds the new one and shows its text.
    void SetParam(XParam* param);
    XParam* GetParam() const { return m_Param; }
    // At most 1000 characters, only digits, ".", "-" and "+".
    void SetNumericEntryOnly();
    // Kept for callers; the toolkit editor places its own text.
    void SetTextJustify(int justification);

    // Emitted with the text on Return and on focus loss.
    sigslot::signal1<XString const&> CommitSignal;

    // ---- Parameter notices and the toolkit's callbacks -----------------------------------
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    void setUp();
    void showParamText();
    void commit(bool toStart);

    XParam* m_Param = nullptr;
    int32_t m_ParamToken = 0; // tells whether the parameter still exists
};
