#pragma once
// FileCopyThread ("CopyThread"): the worker that copies or moves the chosen items, one after
// the other, into the destination folder, under a progress dialog that shows each item's
// path and the share done. Files go through XMoveFile, folders through XMoveDirectory (a
// folder of the same name is merged). The first item that fails ends the run with
// FailedSignal; the items before it stay done, and an item's source is only removed once
// its copy is whole, so no source data is lost. A stop request (Stop, connected to the
// dialog's CancelSignal) ends the run before the next file, inside a folder too, also with
// FailedSignal: SucceededSignal means every item was handled. Once the run is over,
// GetReport tells a stop from a failure, and names the failing file, the system's reason
// and a moved folder left in two places.
//
// Every signal is emitted on the worker.

#include "foundation/XString.h"
#include "gui/dialogs/XWorkerThread.h"
#include "runtime/XFileUtils.h"
#include "runtime/XSignal.h"

#include <vector>

class FileCopyThread : public XWorkerThread, public XTrackable
{
public:
    // The items are full paths; an empty one fails the run when it is reached. With
    // replaceFiles (the user agreed to overwrite) a file of the same name at the
    // destination is replaced; otherwise such an item fails, and nothing is overwritten.
    FileCopyThread(std::vector<XString> sources, XString const& destinationFolder, bool move, bool replaceFiles);
    ~FileCopyThread() override;   // waits for a run in progress

    sigslot::signal0<sigslot::multi_threaded_local> FailedSignal;
    sigslot::signal0<sigslot::multi_threaded_local> SucceededSignal;
    // The source path of the item being handled.
    sigslot::signal1<char const*, sigslot::multi_threaded_local> ProgressTextSignal;
    // Items begun and the total, which is one more than the items: the bar is full only
    // once the last item is done.
    sigslot::signal2<unsigned int, unsigned int, sigslot::multi_threaded_local> ProgressSignal;
    // The source path of each file begun inside a folder.
    sigslot::signal1<char const*, sigslot::multi_threaded_local> FileTextSignal;
    // Connected like the others; the copy never emits them.
    sigslot::signal2<unsigned long, bool, sigslot::multi_threaded_local> IncProgressSignal;
    sigslot::signal0<sigslot::multi_threaded_local> ResetProgressSignal;
    sigslot::signal0<sigslot::multi_threaded_local> CompleteProgressSignal;

    // Slot: stop before the next file.
    void Stop() { Signal(); }

    void Execute() override;
    void Cleanup() override {}

    std::vector<XString> const& GetSources() const { return m_Sources; }
    XString const& GetDestinationFolder() const { return m_DestinationFolder; }
    bool IsMove() const { return m_Move; }
    // What the last run met; read once it has finished (WaitUntilFinished).
    XTransferReport const& GetReport() const { return m_Report; }

private:
    bool transfer(XString const& source);

    std::vector<XString> m_Sources;
    XString m_DestinationFolder;
    bool m_Move;
    bool m_ReplaceFiles;
    XTransferReport m_Report;
};
