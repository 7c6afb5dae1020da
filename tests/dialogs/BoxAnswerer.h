#pragma once
// Answers the questions and message boxes that come up while a command runs, as a user
// pressing Return would (or Escape, for those the test declines), and leaves progress
// dialogs to their workers. Notes the title of
// every dialog seen (once while it stays up) and the title and text of each box answered.

#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

class BoxAnswerer : public juce::Timer
{
public:
    BoxAnswerer() { startTimer(5); }
    ~BoxAnswerer() override { stopTimer(); }

    void timerCallback() override
    {
        auto* box = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        if (box == nullptr)
            return;
        std::string const title = box->GetWindowTitle().CStr();
        // A dialog made where the last one stood may have its address: the title tells.
        if (box != m_LastSeen || seen.empty() || seen.back() != title) {
            seen.push_back(title);
            if (onSeen)
                onSeen(title);
        }
        m_LastSeen = box;
        if (dynamic_cast<XQProgressDialog*>(box) != nullptr)
            return;
        titles.push_back(title);
        texts.push_back(box->GetMessageText().CStr());
        if (onBox)
            onBox(texts.back());
        m_LastSeen = nullptr;
        bool const no = declines && declines(texts.back());
        box->keyPressed(juce::KeyPress(no ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
    }

    std::vector<std::string> seen;     // every dialog's title, progress dialogs too
    std::vector<std::string> titles;   // of the boxes answered
    std::vector<std::string> texts;
    std::function<void(std::string const& text)> onBox;   // before the answer
    std::function<void(std::string const& title)> onSeen; // a dialog newly up
    std::function<bool(std::string const& text)> declines; // true: Escape instead of Return

private:
    XQOKDialog* m_LastSeen = nullptr;
};
