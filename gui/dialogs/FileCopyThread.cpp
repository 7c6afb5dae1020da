/*
 * Runs the copy or move on the worker. Execute walks the items and reports each through the
 * progress signals. It hands each item to transfer, which picks the file or folder operation and
 * fills the shared report.
 */
#include "gui/dialogs/FileCopyThread.h"

#include "foundation/XClock.h"

#include <utility>

FileCopyThread::FileCopyThread(std::vector<XString> sources, XString const& destinationFolder, bool move,
                               bool replaceFiles)
    : XWorkerThread("CopyThread"),
      m_Sources(std::move(sources)),
      m_DestinationFolder(destinationFolder),
      m_Move(move),
      m_ReplaceFiles(replaceFiles)
{
}

FileCopyThread::~FileCopyThread()
{
    // Waiting first keeps Execute from running on a destroyed object; disconnect_all then drops
    // this thread's slot connections.
    WaitUntilFinished();
    disconnect_all();
}

bool FileCopyThread::transfer(XString const& source)
{
    XString destination = m_DestinationFolder;
    destination.EnsureDelimited();
    destination += source.GetLastPathWord();
    // An empty path fails and names the destination folder as the failing place.
    if (source.Length() == 0) {
        m_Report.failed = true;
        m_Report.failedDestination = m_DestinationFolder.CStr();
        m_Report.reason = "the item has no path";
        return false;
    }
    if (XFileExists(source)) {
        if (destination == source.CStr())
            return true;   // already where it should go
        // The copy flag is the inverse of m_Move, and the replace policy follows replaceFiles.
        return XMoveFile(source.CStr(), destination.CStr(), !m_Move, false,
                         m_ReplaceFiles ? kXReplaceExisting : kXKeepExisting, &m_Report) == kXNoErr;
    }
    destination.ShrinkPathName();
    // A source that is neither file nor folder (gone since it was chosen) is named by this.
    return XMoveDirectory(source.CStr(), destination.CStr(), !m_Move, false, &m_Report) == kXNoErr;
}

void FileCopyThread::Execute()
{
    // Each run gets a fresh report. The stop callback lets the transfer functions give up between
    // files, and started feeds FileTextSignal.
    m_Report = XTransferReport();
    m_Report.stop = [this] { return StopRequested(); };
    m_Report.started = [this](char const* file) { FileTextSignal(file); };
    // With no items the run ends without emitting any signal.
    if (m_Sources.empty())
        return;
    XSleep(200);
    unsigned int const total = static_cast<unsigned int>(m_Sources.size()) + 1;
    unsigned int done = 0;
    for (XString const& source : m_Sources) {
        if (StopRequested()) {
            m_Report.stopped = true;
            FailedSignal();
            return;
        }
        ProgressTextSignal(source.CStr());
        // With 3 items the total is 4, so the bar shows 1/4, 2/4 and 3/4 as each item begins and
        // 4/4 below.
        ProgressSignal(++done, total);
        if (!transfer(source)) {
            FailedSignal();
            return;
        }
    }
    ProgressSignal(total, total);
    SucceededSignal();
}
