#pragma once
// XQMonitorWindow: a window of diagnostic text. Any thread may write lines to it; lines
// from the application's thread show at once, others wait until IdleUpdateContents runs
// on that thread, since only it may touch the window's text field.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/XStringArray.h"
#include "foundation/XThreadLock.h"
#include "gui/views/XQPopupWindow.h"

class XQMonitorWindow : public XQPopupWindow
{
public:
    // A read-only, multi-line text field fills the window.
    explicit XQMonitorWindow(XQView* parent);
    ~XQMonitorWindow() override;

    // One line of formatted text (a line feed is added unless it ends with one), at most
    // 4095 characters; nothing for a null or empty format. The format is the caller's
    // own text, never text from outside.
    void Output(char const* format, ...) __attribute__((format(printf, 2, 3)));
    // Shows the lines other threads wrote; on the application's thread.
    void IdleUpdateContents();
    void ScrollToTop();
    void Clear();
    juce::String GetText() const { return m_Text.getText(); }

    void resized() override;

private:
    void append(XString const& line);

    juce::TextEditor m_Text;
    XMutex m_Lock;
    XStringArray m_Pending;
    char m_Buffer[4096] = {};
};
