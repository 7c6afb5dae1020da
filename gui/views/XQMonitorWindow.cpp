/*
 * Collects diagnostic lines in a read-only text field. Output formats a line under the lock, then
 * appends it at once on the application thread or queues it in m_Pending. IdleUpdateContents later
 * drains that queue on the application thread, so the text field is changed only there.
 */
#include "gui/views/XQMonitorWindow.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/XThread.h"
#include "gui/views/ToolkitAdapters.h"
#include "runtime/XApplication.h"

namespace {

bool onApplicationThread()
{
    XApplication* app = XApplication::GetInstance();
    // Without an application instance, every caller counts as another thread, so its lines wait
    // for IdleUpdateContents.
    return app != nullptr && app->GetThread() == XThreadSelf();
}

} // namespace

XQMonitorWindow::XQMonitorWindow(XQView* parent) : XQPopupWindow(parent, 0)
{
    m_Text.setReadOnly(true);
    m_Text.setMultiLine(true);
    m_Text.setBounds(getLocalBounds());
    XQView::AddChild(&m_Text, true);
}

XQMonitorWindow::~XQMonitorWindow()
{
    removeChildComponent(&m_Text);
}

void XQMonitorWindow::Output(char const* format, ...)
{
    if (format == nullptr || *format == 0)
        return;
    // The lock covers the shared format buffer and the pending list, which writers on several
    // threads use.
    XSmartLock hold(&m_Lock);
    va_list args;
    va_start(args, format);
    // vsnprintf stops at the buffer's end, so a longer line is cut to 4095 characters plus its
    // terminator.
    std::vsnprintf(m_Buffer, sizeof m_Buffer, format, args);
    va_end(args);
    XString line(m_Buffer);
    if (!line.EndsWith('\n'))
        line += "\n";
    if (onApplicationThread())
        append(line);
    else
        m_Pending.add(line);
}

void XQMonitorWindow::IdleUpdateContents()
{
    XSmartLock hold(&m_Lock);
    // Queued lines show in the order they were written, and the queue is emptied while the lock is
    // still held.
    for (int i = 0; i < m_Pending.size(); ++i)
        append(m_Pending[i]);
    m_Pending.clear();
}

void XQMonitorWindow::append(XString const& line)
{
    m_Text.moveCaretToEnd();
    m_Text.insertTextAtCaret(ToJuceString(line.CStr()));
}

void XQMonitorWindow::ScrollToTop()
{
    m_Text.setCaretPosition(0);
}

void XQMonitorWindow::Clear()
{
    m_Text.clear();
}

void XQMonitorWindow::resized()
{
    XQPopupWindow::resized();
    m_Text.setBounds(0, 0, getWidth(), getHeight());
}
