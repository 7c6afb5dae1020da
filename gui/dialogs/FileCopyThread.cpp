#include "gui/dialogs/FileCopyThread.h"

#include "foundation/XClock.h"
#include "runtime/XFileUtils.h"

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
    WaitUntilFinished();
    disconnect_all();
}

bool FileCopyThread::transfer(XString const& source)
{
    if (source.Length() == 0)
        return false;
    XString destination = m_DestinationFolder;
    destination.EnsureDelimited();
    destination += source.GetLastPathWord();
    if (XFileExists(source)) {
        if (destination == source.CStr())
            return true;   // already where it should go
        return XMoveFile(source.CStr(), destination.CStr(), !m_Move, false,
                         m_ReplaceFiles ? kXReplaceExisting : kXKeepExisting) == kXNoErr;
    }
    if (!XDirectoryExists(source.CStr()))
        return false;
    destination.ShrinkPathName();
    return XMoveDirectory(source.CStr(), destination.CStr(), !m_Move, false) == kXNoErr;
}

void FileCopyThread::Execute()
{
    if (m_Sources.empty())
        return;
    XSleep(200);
    unsigned int const total = static_cast<unsigned int>(m_Sources.size()) + 1;
    unsigned int done = 0;
    for (XString const& source : m_Sources) {
        if (StopRequested()) {
            FailedSignal();
            return;
        }
        ProgressTextSignal(source.CStr());
        ProgressSignal(++done, total);
        if (!transfer(source)) {
            FailedSignal();
            return;
        }
    }
    ProgressSignal(total, total);
    SucceededSignal();
}
