#pragma once
// What the dialog tests share: the skinned controls' world (System.rsc beside the program,
// the skin, its colours and a global style), the framework's loop joined to the toolkit's,
// and input scheduled into a running modal loop: keys through the toolkit's key callback
// and clicks through the mouse callbacks of the view under the point, as a user gives them.

#include "tests/controls/ControlTestSupport.h"
#include "tests/views/TestImages.h"

#include "gui/dialogs/XDialogsModule.h"
#include "gui/dialogs/XQDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/ListPainter.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XGuiModule.h"

#include <functional>
#include <string>
#include <vector>

// A sentinel result: the scheduled input left the dialog open, and the test closed it.
constexpr XDialogResult kStayedOpen = static_cast<XDialogResult>(77);
// What a dialog answers when the watchdog had to end a loop that nothing ended.
constexpr XDialogResult kHung = static_cast<XDialogResult>(99);

// A left press and release at the middle of the named child, delivered to the view under
// that point.
inline void ClickChild(XQDialog& dialog, char const* name)
{
    XQView* content = dialog.GetClientView();
    XQView* child = content->FindChild(name, true);
    ASSERT_NE(nullptr, child) << name;
    juce::Point<int> const at = content->getLocalPoint(child, child->getLocalBounds().getCentre());
    juce::Component* target = content->getComponentAt(at);
    ASSERT_NE(nullptr, target) << name;
    juce::Point<float> const local = target->getLocalPoint(content, at).toFloat();
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
    juce::Time const now = juce::Time::getCurrentTime();
    juce::MouseEvent const event(juce::Desktop::getInstance().getMainMouseSource(), local, left,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, target, target,
                                 now, local, now, 1, false);
    target->mouseDown(event);
    target->mouseUp(event);
}

// The window's close request, as its close box sends it.
inline void PostCloseRequest(XQDialog& dialog)
{
    XMessage close(kXMsgCloseRequested);
    dialog.PostMessage(&close);
}

// An input a user gives a dialog, by name.
struct UserInput
{
    char const* what;
    void (*give)(XQDialog&);
};

// Every way a user may try to end a progress dialog: the keys that answer OK, the close
// request and "Abort".
inline std::vector<UserInput> const& EndingInputs()
{
    static std::vector<UserInput> const inputs = {
        {"Return", [](XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }},
        {"Escape", [](XQDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"o", [](XQDialog& d) { d.keyPressed(juce::KeyPress('o', {}, 'o')); }},
        {"y", [](XQDialog& d) { d.keyPressed(juce::KeyPress('y', {}, 'y')); }},
        {"close request", PostCloseRequest},
        {"Abort", [](XQDialog& d) { ClickChild(d, "OKButton"); }},
    };
    return inputs;
}

// Answers a message box that comes up over a running dialog: keeps its title and text,
// saves a picture of it once, and presses Return on it.
class MessageBoxAnswerer : public juce::Timer
{
public:
    explicit MessageBoxAnswerer(XQDialog& below, char const* picture = nullptr) : m_Below(below), m_Picture(picture)
    {
        startTimer(5);
    }
    ~MessageBoxAnswerer() override { stopTimer(); }

    void timerCallback() override
    {
        auto* box = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        if (box == nullptr || box == &m_Below)
            return;
        title = box->GetWindowTitle().CStr();
        text = box->GetMessageText().CStr();
        ++boxes;
        if (m_Picture != nullptr) {
            SaveTestImage(box->createComponentSnapshot(box->getLocalBounds()), m_Picture);
            m_Picture = nullptr;
        }
        box->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    }

    std::string title;
    std::string text;
    int boxes = 0;

private:
    XQDialog& m_Below;
    char const* m_Picture;
};

class DialogTest : public SkinnedControlsTest
{
protected:
    void SetUp() override
    {
        SkinnedControlsTest::SetUp();
        // The list painting remembers a font, which each case's end lets go of.
        ResetListPaintCaches();
        VelTextFields_Register();
        VelDialogs_Register();
        // The view types the templates name, as a program's start-up makes them.
        VelGui_Init();
    }
    void TearDown() override
    {
        ResetListPaintCaches();
        SkinnedControlsTest::TearDown();
    }

    // Runs the action on the main thread once the loop dispatches again (inside DoModal).
    static void Later(std::function<void()> action) { juce::MessageManager::callAsync(std::move(action)); }

    // The key as the toolkit delivers it to the dialog window.
    static void Press(XQDialog& dialog, juce::KeyPress const& key) { dialog.keyPressed(key); }
    static void Press(XQDialog& dialog, char letter) { Press(dialog, juce::KeyPress(letter, {}, letter)); }

    // DoModal, ended with kHung when nothing has ended it after ten seconds.
    static int32_t RunModal(XQDialog& dialog, XQView* parent = nullptr, int32_t autoClose = 0)
    {
        struct Watchdog : juce::Timer
        {
            explicit Watchdog(XQDialog& d) : dialog(d) { startTimer(10000); }
            ~Watchdog() override { stopTimer(); }
            void timerCallback() override
            {
                stopTimer();
                dialog.CompleteDialog(kHung);
            }
            XQDialog& dialog;
        } watchdog(dialog);
        return dialog.DoModal(parent, autoClose);
    }

    // The dialog window as the toolkit paints it, saved as <name>.png in the test images.
    static juce::Image Render(XQDialog& dialog, char const* name)
    {
        juce::Image const image = dialog.createComponentSnapshot(dialog.getLocalBounds());
        SaveTestImage(image, name);
        return image;
    }

    // Completes the dialog with kStayedOpen once the application looper has handled what
    // was posted to it before (a button's message among them), if the dialog is still up.
    void CloseIfStillOpen(XQDialog& dialog)
    {
        AfterLooper([&dialog] {
            if (dialog.isCurrentlyModal(false))
                dialog.CompleteDialog(kStayedOpen);
        });
    }
    // Runs the action once the application looper has handled what was posted before.
    void AfterLooper(std::function<void()> action)
    {
        m_Closer.action = std::move(action);
        m_Closer.PostMessage(1u);
    }

    XGuiHost m_Host{TestApp()};

private:
    struct Closer : XHandler
    {
        Closer() : XHandler("closer") { TestApp().AddHandler(this); }
        ~Closer() override { TestApp().RemoveHandler(this); }
        void ReceiveMessage(XMessage*) override
        {
            std::function<void()> run;
            run.swap(action);
            if (run)
                run();
        }
        std::function<void()> action;
    } m_Closer;
};
