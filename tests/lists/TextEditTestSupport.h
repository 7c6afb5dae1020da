#pragma once
// What the text field tests share: the controls' fixture, a window to put fields in, and a
// field that keeps what its edit tells it (the messages and the completed edits).

#include "tests/controls/ControlTestSupport.h"

#include "gui/lists/ListPainter.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XTextEdit.h"
#include "gui/lists/XTextEditView.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/XQViewFactory.h"

#include <string>
#include <vector>

// A text field that records the edit's messages and completions, then handles them as a
// field does.
class RecordingField : public XTextEditView
{
public:
    explicit RecordingField(XRect const& frame) : XTextEditView(frame) {}
    void ReceiveMessage(XMessage* message) override
    {
        if (message != nullptr)
            codes.push_back(message->GetCode());
        XTextEditView::ReceiveMessage(message);
    }
    void EditComplete() override
    {
        ++completions;
        XTextEditView::EditComplete();
    }
    int Count(unsigned int code) const
    {
        int n = 0;
        for (unsigned int c : codes)
            n += c == code ? 1 : 0;
        return n;
    }

    std::vector<unsigned int> codes;
    int completions = 0;
};

class TextFieldTest : public SkinnedControlsTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Views.rbegin(); it != m_Views.rend(); ++it) {
            window.RemoveChild(*it);
            delete *it;
        }
        m_Views.clear();
        XTextEdit::SetCursorBlinkPhase(false);
        SkinnedControlsTest::TearDown();
    }
    template <class View>
    View* Add(View* view)
    {
        window.AddChild(view);
        m_Views.push_back(view);
        return view;
    }
    // A field in the window holding the text, focused, with the cursor where asked and
    // nothing selected.
    RecordingField* Field(char const* text, int32_t cursor = 0, XRect frame = XRect(10, 10, 210, 32))
    {
        RecordingField* field = Add(new RecordingField(frame));
        field->SetText(XUString(text), false);
        field->MakeFocus(true);
        XTextEdit* edit = field->GetEdit();
        edit->SetSelectionRange(XPoint(cursor, 0), XPoint(cursor, 0), true);
        field->codes.clear();
        field->completions = 0;
        return field;
    }
    static bool Press(XTextEdit* edit, uint32_t key, uint32_t modifiers = 0)
    {
        KeyModifier mods;
        mods.bits = modifiers;
        return edit->KeyDown(key, mods);
    }
    static void Type(XTextEdit* edit, char const* keys, uint32_t modifiers = 0)
    {
        for (char const* k = keys; *k != 0; ++k)
            Press(edit, static_cast<unsigned char>(*k), modifiers);
    }
    static std::string Text(XTextEdit* edit) { return edit->GetText().CStr(); }
    static std::string Sel(XTextEdit* edit)
    {
        return std::to_string(edit->GetSelectionStart().x) + ".." + std::to_string(edit->GetSelectionEnd().x);
    }

    static constexpr uint32_t kShift = KeyModifier::kShiftMask;
    static constexpr uint32_t kControl = KeyModifier::kControlMask;
    static constexpr uint32_t kAlt = KeyModifier::kAltMask;

    TestWindow window{XRect(0, 0, 400, 300)};

private:
    std::vector<XQView*> m_Views;
};

// A panel for views built from a description, with the view types of the controls, the
// lists and the text fields known to the factory by name. The test adds the panel to the
// window and builds into it; the built views go when the case ends.
class DescribedViewsTest : public TextFieldTest
{
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        // The list painting remembers a font, which the view caches drop between cases.
        ResetListPaintCaches();
        VelLists_Register();
        VelTextFields_Register();
        for (size_t i = 0; i < CountViewRows(); ++i)
            if (GetViewRows()[i].proc != nullptr)
                XQViewFactory::RegisterView(GetViewRows()[i].name, GetViewRows()[i].proc);
    }
    void TearDown() override
    {
        std::vector<XQView*> built;
        for (int i = 0; i < m_Panel.getNumChildComponents(); ++i)
            if (auto* view = dynamic_cast<XQView*>(m_Panel.getChildComponent(i)))
                built.push_back(view);
        for (XQView* view : built) {
            m_Panel.RemoveChild(view);
            delete view;
        }
        window.RemoveChild(&m_Panel);
        ResetListPaintCaches();
        TextFieldTest::TearDown();
    }
    template <class View>
    View* Built(char const* name)
    {
        return dynamic_cast<View*>(m_Panel.FindChild(name, false));
    }
    // How many pixels of the rectangle are darker than the brightness.
    static int DarkPixels(juce::Image const& image, XRect const& r, float brightness)
    {
        int dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                dark += image.getPixelAt(x, y).getBrightness() < brightness ? 1 : 0;
        return dark;
    }

    XQView m_Panel;
};
