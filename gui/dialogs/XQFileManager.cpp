/*
 * Runs a two-pane file manager: a source and a destination browser on either side of a column of
 * command buttons, with optional size meters below them. The constructor builds both browsers and
 * connects their refresh, activation, row-selection and delete-key signals to this view.
 * AttachedToWindow lays the children out, then UpdateButtons sets every button's state from the
 * panes' selections. Commands act through the browsers and then reread any pane the change may
 * reach. Burn and Restore drive backup jobs and disc images through a chain of modal dialogs.
 */
#include "gui/dialogs/XQFileManager.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XMeterStick.h"
#include "gui/controls/XText.h"
#include "gui/dialogs/XBackupMediaSelectDialog.h"
#include "gui/dialogs/XDiskImage.h"
#include "gui/dialogs/XFileBackup.h"
#include "gui/dialogs/XFileManagerSelection.h"
#include "gui/dialogs/XQFileBrowser.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/dialogs/XTaskDialog.h"
#include "gui/dialogs/XUnmountSequence.h"
#include "gui/views/XColorDictionary.h"
#include "runtime/XApplication.h"
#include "runtime/XDirectory.h"
#include "runtime/XMessage.h"

#include <cstdlib>
#include <cstring>

namespace {

// Blocks until the user closes the box, since it is shown modally.
void showError(char const* title, char const* text)
{
    XQErrorDialog box{XUString(title), XUString(text)};
    box.DoModal();
}

// Same as the two-argument form, with the title "Error".
void showError(char const* text)
{
    showError("Error", text);
}

void postToApplication(XMessage& message)
{
    // When no application instance exists, the message is simply dropped.
    if (XApplication* app = XApplication::GetInstance())
        app->PostMessage(&message);
}

char const* mediaNames(XDiskImage::MediaType type)
{
    // Names the media for Burn's confirmation. Any type other than the two CD kinds, the DVD types
    // included, reads as "DVDs".
    switch (type)
    {
    case XDiskImage::kMediaCD80Min: return "700 MB (80 min) compact discs";
    case XDiskImage::kMediaCD74Min: return "650 MB (74 min) compact discs";
    default: return "DVDs";
    }
}

// The backup jobs whose images went out with 'burn' (or would have): whoever writes the
// images uses them after Burn returns, so a job lives as long as the process.
std::vector<XFileBackup*>& burnJobs()
{
    // Allocated once and never deleted, so neither the list nor the jobs in it are destroyed at
    // exit.
    static auto* const jobs = new std::vector<XFileBackup*>;
    return *jobs;
}

// What a backup's preparation left out, and the hard links it splits, for the user: one
// line per item, at most ten named of each.
XString describeLeftOut(XFileBackup const& job, bool ask)
{
    constexpr size_t kMostNamed = 10;
    std::vector<XBackupLeftOut> const& leftOut = job.GetLeftOut();
    std::vector<XString> const& hardLinks = job.GetHardLinks();
    XString text;
    if (!leftOut.empty())
    {
        text += "These items can't go on a backup disk and will be left out:\r\n";
        // With 13 left-out items, ten are named and the section ends with "...and 3 more."
        for (size_t i = 0; i < leftOut.size() && i < kMostNamed; ++i)
            text += XString::Formatted("\r\n%s (%s)", leftOut[i].path.CStr(), leftOut[i].reason.CStr());
        if (leftOut.size() > kMostNamed)
            text += XString::Formatted("\r\n...and %d more.", static_cast<int>(leftOut.size() - kMostNamed));
    }
    if (!hardLinks.empty())
    {
        // The blank line separating the sections is added only when the first section wrote
        // something.
        if (text.Length() > 0)
            text += "\r\n\r\n";
        text += "These files have more than one name (hard links). Each name is stored, and restored, "
                "as a separate copy:\r\n";
        for (size_t i = 0; i < hardLinks.size() && i < kMostNamed; ++i)
            text += XString::Formatted("\r\n%s", hardLinks[i].CStr());
        if (hardLinks.size() > kMostNamed)
            text += XString::Formatted("\r\n...and %d more.", static_cast<int>(hardLinks.size() - kMostNamed));
    }
    // Burn's question passes true; its failure message passes false and gets no question.
    if (ask)
        text += "\r\n\r\nDo you want to continue?";
    return text;
}

// Whether the files a restore would replace may go: the question names how many and the
// first of them.
bool askToReplace(std::vector<XString> const& changed)
{
    // Reads changed[0], so the list must not be empty; restoreDiscs checks that before calling.
    XString const text =
        changed.size() == 1
            ? XString::Formatted("The file \"%s\" differs from its copy in the backup. Restoring replaces it "
                                 "with the backup's version.\r\n\r\nReplace it?",
                                 changed[0].CStr())
            : XString::Formatted("%u files differ from their copies in the backup, the first of them \"%s\". "
                                 "Restoring replaces them with the backup's versions.\r\n\r\nReplace them?",
                                 static_cast<unsigned int>(changed.size()), changed[0].CStr());
    XQOKCancelDialog ask(XUString("Replace Files?"), XUString(text), nullptr, nullptr, nullptr, XUString("OK"),
                         XUString("Cancel"));
    // Any answer but OK, including closing the dialog, keeps the files.
    return ask.DoModal() == kXDialogOK;
}

// Runs one operation of the backup job under a progress dialog without an Abort button;
// the dialog's result (1 when the job succeeded). The dialog returns only once the job's
// thread has finished, so the next operation never meets this one still running.
int32_t runJobStep(XFileBackup& job, char const* title, char const* text, void (XFileBackup::*operation)())
{
    XQProgressDialog dialog(XUString(title), XUString(text), nullptr, false);
    // The job's signals decide the dialog's outcome and drive its text and bar. The dialog's start
    // signal launches the chosen operation, so the work begins only once the dialog is running.
    job.FailedSignal.connect(&dialog, &XQProgressDialog::Failed);
    job.SucceededSignal.connect(&dialog, &XQProgressDialog::Succeeded);
    job.TextSignal.connect(&dialog, &XQProgressDialog::SetProgressText);
    job.ProgressSignal.connect(&dialog, &XQProgressDialog::SetProgressNormalized);
    dialog.StartSignal.connect(&job, operation);
    dialog.SetWorker(&job);
    return dialog.DoModal();
}

} // namespace

XQFileManager::XQFileManager(char const* path, bool sourceHasFilter, bool destHasFilter, bool sourceHasTextBox,
                             bool destHasTextBox)
{
    // Like its browsers, the manager shows the window behind it between its children.
    SetTransparency(true, XRGB(0, 0, 0, 255));
    // Each Pane binds a reference to one browser member, so a single loop can create and wire
    // both; only the name, flags and handlers differ.
    struct Pane
    {
        std::unique_ptr<XQFileBrowser>& browser;
        char const* name;
        bool hasFilter;
        bool hasTextBox;
        void (XQFileManager::*refreshed)();
        void (XQFileManager::*activated)(bool);
        void (XQFileManager::*rowSelected)(XListRow*, bool);
    } const panes[] = {
        {m_SourceBrowser, "SourceBrowser", sourceHasFilter, sourceHasTextBox, &XQFileManager::SourceBrowserRefreshed,
         &XQFileManager::SourceBrowserActivated, &XQFileManager::SourceBrowserRowSelected},
        {m_DestBrowser, "DestBrowser", destHasFilter, destHasTextBox, &XQFileManager::DestBrowserRefreshed,
         &XQFileManager::DestBrowserActivated, &XQFileManager::DestBrowserRowSelected},
    };
    for (Pane const& pane : panes)
    {
        pane.browser = std::make_unique<XQFileBrowser>(pane.name);
        XQFileBrowser& browser = *pane.browser;
        browser.SetHasPath(true);
        browser.SetHasFilter(pane.hasFilter);
        browser.SetHasTextBox(pane.hasTextBox);
        browser.SetHasDelete(false);
        browser.SetAllowsRenaming(true);
        // A null path opens both panes on an empty path.
        browser.SetPath(path != nullptr ? path : "", true);
        browser.SetListTarget(this, nullptr);
        browser.RefreshedSignal.connect(this, pane.refreshed);
        browser.DeleteKeySignal.connect(this, &XQFileManager::DeleteKey);
        // Only a browser with a list gets these connections; without one, that pane's activation
        // and row selection never reach this manager.
        if (XQFileBrowserListView* list = browser.GetList())
        {
            list->ActivatedSignal.connect(this, pane.activated);
            list->RowSelectionSignal.connect(this, pane.rowSelected);
        }
    }
}

XQFileManager::~XQFileManager()
{
    // The browsers' signals reach this manager; nothing of theirs may call in while it goes.
    disconnect_all();
    // Detaches the laid-out children and then the browsers while they still exist; the unique_ptr
    // members free the browsers only after this body ends.
    removeLaidOutChildren();
    for (std::unique_ptr<XQFileBrowser>* browser : {&m_SourceBrowser, &m_DestBrowser})
        if ((*browser)->getParentComponent() == this)
            RemoveChild(browser->get());
}

void XQFileManager::ParseDesc(XMessage& desc)
{
    // Base fields are read first. Each key below changes its field only when present, so a missing
    // key keeps the value already set.
    XQView::ParseDesc(desc);
    int value = 0;
    bool flag = false;
    char const* text = nullptr;
    if (desc.FindInt32("buttonHeight", &value) == kXNoErr)
        m_ButtonHeight = value;
    if (desc.FindInt32("buttonWidth", &value) == kXNoErr)
        m_ButtonWidth = value;
    if (desc.FindBool("hasBurnButton", &flag) == kXNoErr)
        m_HasBurnButton = flag;
    if (desc.FindString("backupInfoFile", &text) == kXNoErr)
        m_BackupInfoFile = text;
    if (desc.FindBool("hasShareButton", &flag) == kXNoErr)
        m_HasShareButton = flag;
    if (desc.FindBool("hasUnmountButton", &flag) == kXNoErr)
        m_HasUnmountButton = flag;
    if (desc.FindBool("hasSelectedSizes", &flag) == kXNoErr)
        m_HasSelectedSizes = flag;
    if (desc.FindInt32("sizeGraphHeight", &value) == kXNoErr)
        m_SizeGraphHeight = value;
}

void XQFileManager::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // The layout creates the buttons without any state; UpdateButtons then enables each one from
    // the current selections.
    LayoutChildren();
    UpdateButtons();
}

// ---- Layout ---------------------------------------------------------------------------------

void XQFileManager::removeLaidOutChildren()
{
    // m_LaidOut owns every button, caption and meter. The raw member pointers alias into it and
    // are nulled as it empties, so no later Light call reaches a freed child.
    for (std::unique_ptr<XQView>& child : m_LaidOut)
        if (child->getParentComponent() == this)
            RemoveChild(child.get());
    m_LaidOut.clear();
    m_CopyToDest = m_CopyToSource = m_MoveToDest = m_MoveToSource = nullptr;
    m_DeleteButton = m_BackupButton = m_RestoreButton = m_ShareButton = m_UnmountButton = nullptr;
    m_SourceMeter = m_DestMeter = nullptr;
}

XButton* XQFileManager::addButton(XRect const& frame, char const* label, void (XQFileManager::*handler)())
{
    // Ownership goes to m_LaidOut; the returned pointer is only an alias for the Light methods.
    auto* button = new XButton(frame, label);
    m_LaidOut.emplace_back(button);
    button->clickSignal.connect(this, handler);
    AddChild(button);
    return button;
}

void XQFileManager::addCaption(XRect const& frame, char const* text)
{
    auto* caption = new XText();
    m_LaidOut.emplace_back(caption);
    // The caption is set up through a description message with the manager's font, the global
    // window-text color and centered text.
    XMessage desc;
    desc.AddRect("frame", frame);
    desc.AddPointer("font", GetFont());
    desc.AddColor("forecolor", XColorDictionary::s_GlobalColorDictionary.GetColor("windowText"));
    desc.AddString("textjustify", "center");
    caption->ParseDesc(desc);
    caption->SetLabel(XTranslateFileDialogText(text).CStr());
    AddChild(caption);
}

void XQFileManager::LayoutChildren()
{
    // Each layout starts from nothing, so repeated calls never stack duplicate buttons.
    removeLaidOutChildren();
    XRect const bounds = GetBounds(true);
    int32_t const width = bounds.right - bounds.left;
    int32_t const height = bounds.bottom - bounds.top;
    // With width 800 and button width 100, pane is 350: the source spans 0 to 350, the destination
    // 450 to 800, and the button column 360 to 440.
    int32_t const pane = width / 2 - m_ButtonWidth / 2;
    // When meters are shown, they take the bottom sizeGraphHeight of the height.
    int32_t const paneBottom = m_HasSelectedSizes ? height - m_SizeGraphHeight : height;

    // The browsers join first: filling their lists as they join reports a cleared
    // selection, which must not reach buttons that are yet to start in their own states.
    m_SourceBrowser->SetFrame(XRect(0, 0, pane, paneBottom));
    m_DestBrowser->SetFrame(XRect(width - pane, 0, width, paneBottom));
    for (XQFileBrowser* browser : {m_SourceBrowser.get(), m_DestBrowser.get()})
    {
        browser->SetFont(GetFont());
        // A browser lays itself out once, when it joins; a second layout only moves it.
        if (browser->getParentComponent() != this)
            AddChild(browser);
    }

    // The column sits in the middle of the height left over by its seven rows.
    int32_t top = 0;
    uint32_t const rowsHeight = 7u * static_cast<uint32_t>(std::abs(m_ButtonHeight));
    // When seven rows don't fit in the height, top stays 0.
    if (static_cast<uint32_t>(std::abs(height)) >= rowsHeight)
    {
        uint32_t const shares = 4u + (m_HasBurnButton ? 1u : 0u) + (m_HasShareButton ? 1u : 0u) +
                                (m_HasUnmountButton ? 1u : 0u);
        // With height 400, button height 20 and no optional buttons, rowsHeight is 140 and (400 -
        // 140) / 4 gives top 65. Each optional button adds a share, which moves the column up.
        top = static_cast<int32_t>((static_cast<uint32_t>(std::abs(height)) - rowsHeight) / shares);
    }
    XRect frame(pane + 10, top, width - pane - 10, top + m_ButtonHeight);
    // Moves the frame down by whole rows; down(2) leaves one empty row as a gap between groups.
    auto const down = [this, &frame](int32_t rows) {
        frame.top += rows * m_ButtonHeight;
        frame.bottom += rows * m_ButtonHeight;
    };

    addCaption(frame, "Copy:");
    down(1);
    m_CopyToDest = addButton(frame, ">>", &XQFileManager::CopyToDest);
    down(1);
    m_CopyToSource = addButton(frame, "<<", &XQFileManager::CopyToSource);
    down(2);
    addCaption(frame, "Move:");
    down(1);
    m_MoveToDest = addButton(frame, ">>", &XQFileManager::MoveToDest);
    down(1);
    m_MoveToSource = addButton(frame, "<<", &XQFileManager::MoveToSource);
    down(2);
    m_DeleteButton = addButton(frame, "Delete", &XQFileManager::Delete);
    // The frame moves past Delete here, so with the next down(1) Share or Unmount lands two rows
    // below Delete, after a blank row.
    down(1);
    if (m_HasShareButton)
    {
        down(1);
        m_ShareButton = addButton(frame, "Sharing...", &XQFileManager::Share);
    }
    if (m_HasUnmountButton)
    {
        down(1);
        m_UnmountButton = addButton(frame, "Unmount", &XQFileManager::Unmount);
    }
    if (m_HasBurnButton)
    {
        down(2);
        m_BackupButton = addButton(frame, "Backup", &XQFileManager::Burn);
        down(1);
        m_RestoreButton = addButton(frame, "Restore", &XQFileManager::Restore);
    }

    if (m_HasSelectedSizes)
    {
        XRGB const back(80, 80, 80, 255);
        int32_t const meterTop = paneBottom + 10;
        int32_t const meterBottom = paneBottom + m_SizeGraphHeight - 2;
        // Each meter runs from paneBottom + 10 to paneBottom + sizeGraphHeight - 2, inset 4 pixels
        // within its pane's width.
        m_SourceMeter = new XMeterStick(XRect(4, meterTop, pane - 4, meterBottom), nullptr, gRedRGB, back);
        m_DestMeter = new XMeterStick(XRect(width - pane + 4, meterTop, width - 4, meterBottom), nullptr, gRedRGB, back);
        for (XMeterStick* meter : {m_SourceMeter, m_DestMeter})
        {
            m_LaidOut.emplace_back(meter);
            AddChild(meter);
        }
    }
}

// ---- Buttons --------------------------------------------------------------------------------

void XQFileManager::lightButton(XButton* button, bool on)
{
    if (button != nullptr)
        button->SetEnable(on);
}

bool XQFileManager::allCopyButtons() const
{
    // All four exist only after a layout. Before one, the two copy-light methods do nothing.
    return m_CopyToDest != nullptr && m_CopyToSource != nullptr && m_MoveToDest != nullptr && m_MoveToSource != nullptr;
}

void XQFileManager::LightSrcButtons(bool on)
{
    // A selection in the source enables the buttons that send items to the destination.
    if (!allCopyButtons())
        return;
    lightButton(m_CopyToDest, on);
    lightButton(m_MoveToDest, on);
}

void XQFileManager::LightDestButtons(bool on)
{
    // A selection in the destination enables the buttons that send items back to the source.
    if (!allCopyButtons())
        return;
    lightButton(m_CopyToSource, on);
    lightButton(m_MoveToSource, on);
}

void XQFileManager::LightDeleteButton(bool on) { lightButton(m_DeleteButton, on); }
void XQFileManager::LightBurnButton(bool on) { lightButton(m_BackupButton, on); }
void XQFileManager::LightRestoreButton(bool on) { lightButton(m_RestoreButton, on); }
void XQFileManager::LightShareButton(bool on) { lightButton(m_ShareButton, on); }
void XQFileManager::LightUnmountButton(bool on) { lightButton(m_UnmountButton, on); }

// ---- Selection and activation ---------------------------------------------------------------

void XQFileManager::UpdateButtons()
{
    auto const hasSelection = [](XQFileBrowser* browser) {
        // A negative first-selected index means the pane has no selected row.
        return browser != nullptr && browser->GetList() != nullptr && browser->GetList()->GetFirstSelected() >= 0;
    };
    LightSrcButtons(hasSelection(m_SourceBrowser.get()));
    LightDestButtons(hasSelection(m_DestBrowser.get()));

    // The other commands work on the active pane.
    XArray<XFileEntry> entries;
    // Until a pane has been activated, entries stays empty and the other commands take their
    // states for an empty selection.
    if (m_ActiveBrowser != nullptr)
        m_ActiveBrowser->GetSelectedFiles(entries);
    bool const selected = entries.GetCount() > 0;
    // The selection and the backup info file name together decide the delete, backup, unmount and
    // share states.
    XFileManagerButtonStates const states = XButtonStatesFor(selected, XExamineSelection(entries, m_BackupInfoFile));
    LightDeleteButton(states.deleteButton);
    LightBurnButton(states.backup);
    LightUnmountButton(states.unmount);
    LightShareButton(states.share);
    XString folder;
    // The check for an active browser comes first because findBackupFolder dereferences it.
    LightRestoreButton(m_ActiveBrowser != nullptr && findBackupFolder(folder));
    if (selected && m_HasSelectedSizes)
        (void)m_ActiveBrowser->GetSelectedFileSize();   // the meters have no way to show it yet
}

void XQFileManager::SourceBrowserRowSelected(XListRow*, bool)
{
    UpdateButtons();
}

void XQFileManager::DestBrowserRowSelected(XListRow*, bool)
{
    UpdateButtons();
}

void XQFileManager::browserActivated(XQFileBrowser* browser, XQFileBrowser* other, bool active)
{
    // Losing activation changes nothing; only the pane that gains it acts.
    if (!active)
        return;
    if (other != nullptr)
        other->ListDeselect();
    m_ActiveBrowser = browser;
    UpdateButtons();
}

void XQFileManager::SourceBrowserActivated(bool active)
{
    browserActivated(m_SourceBrowser.get(), m_DestBrowser.get(), active);
}

void XQFileManager::DestBrowserActivated(bool active)
{
    browserActivated(m_DestBrowser.get(), m_SourceBrowser.get(), active);
}

void XQFileManager::UpdateSelectedSize(bool source)
{
    XQFileBrowser* browser = source ? m_SourceBrowser.get() : m_DestBrowser.get();
    if (m_HasSelectedSizes && browser != nullptr)
        (void)browser->GetSelectedFileSize();
}

// ---- Refresh --------------------------------------------------------------------------------

void XQFileManager::SourceBrowserRefreshed()
{
    if (m_SourceBrowser)
        ChildBrowserRefreshed(m_SourceBrowser.get());
}

void XQFileManager::DestBrowserRefreshed()
{
    if (m_DestBrowser)
        ChildBrowserRefreshed(m_DestBrowser.get());
}

void XQFileManager::ChildBrowserRefreshed(XQFileBrowser* browser)
{
    if (browser == nullptr)
        return;
    // The other pane is whichever one did not refresh.
    XQFileBrowser* other = browser == m_SourceBrowser.get() ? m_DestBrowser.get() : m_SourceBrowser.get();
    XString const path(browser->GetPath());
    // Both panes on one folder: what changed in one shows in the other.
    if (other != nullptr && path == other->GetPath())
    {
        other->RefreshDirectory();
        other->RebuildList(false);
    }
    // A rebuilt list has lost its selection, and the folder may have become a backup disc.
    UpdateButtons();
}

void XQFileManager::rereadWithin(XQFileBrowser* changed)
{
    XQFileBrowser* other = changed == m_SourceBrowser.get() ? m_DestBrowser.get() : m_SourceBrowser.get();
    if (changed == nullptr || other == nullptr)
        return;
    XString const path(changed->GetPath());
    XString const otherPath(other->GetPath());
    // The same folder is kept current by the refresh itself (ChildBrowserRefreshed).
    if (path != kRootDriveStr && otherPath != path && otherPath.StartsWith(path.CStr()))
        other->Refresh();
}

void XQFileManager::RefreshPanes()
{
    for (XQFileBrowser* browser : {m_SourceBrowser.get(), m_DestBrowser.get()})
        if (browser != nullptr)
            browser->Refresh();
    // Refreshing rebuilds the lists and drops their selections, so the states are worked out
    // again.
    UpdateButtons();
}

bool XQFileManager::PathContainsBackupInfo(XFileEntry const& entry) const
{
    return XPathContainsBackupInfo(entry, m_BackupInfoFile);
}

// ---- Commands -------------------------------------------------------------------------------

void XQFileManager::CopyFiles(bool toDest, bool move)
{
    if (!m_SourceBrowser || !m_DestBrowser)
        return;
    XQFileBrowser* target = toDest ? m_DestBrowser.get() : m_SourceBrowser.get();
    XQFileBrowser* origin = toDest ? m_SourceBrowser.get() : m_DestBrowser.get();
    // The target pane receives the origin pane's selection, with move passed on to the browser.
    // The reread below runs whether or not the copy succeeded.
    if (target->CopySelectedItems(origin, move) != kXNoErr)
        showError(XTranslateFileDialogText("Could not complete copy operation because of an error.").CStr());
    // A folder merged into the target's may be the one the origin shows.
    rereadWithin(target);
}

void XQFileManager::Delete()
{
    if (!m_SourceBrowser || !m_DestBrowser)
        return;
    // Both panes are asked to delete; the pane without a selection has nothing to remove.
    m_SourceBrowser->Delete();
    m_DestBrowser->Delete();
    // A folder deleted in one pane may be the one the other shows, or hold it. Only the
    // active pane has a selection, so the other loses nothing by being read again.
    rereadWithin(m_SourceBrowser.get());
    rereadWithin(m_DestBrowser.get());
}

void XQFileManager::DeleteKey()
{
    // The key follows the button's enabled state, so it never deletes where the button is dark.
    if (m_DeleteButton != nullptr && m_DeleteButton->IsEnabled())
        Delete();
}

void XQFileManager::Share()
{
    if (m_ActiveBrowser == nullptr)
        return;
    char const* file = m_ActiveBrowser->GetSelectedFile();
    XMessage share(kXMsgShareFile);
    // When nothing is selected, the posted path is empty.
    share.AddString("filePath", file != nullptr ? file : "");
    postToApplication(share);
}

void XQFileManager::Unmount()
{
    if (m_ActiveBrowser == nullptr)
        return;
    XArray<XFileEntry> selection;
    m_ActiveBrowser->GetSelectedFiles(selection);
    // The unmount sequence receives the whole selection and this view.
    XRunUnmountSequence(selection, this);
}

void XQFileManager::AddFilter(char const* description, char const* patterns)
{
    // Without a source browser, neither pane gets the filter.
    if (!m_SourceBrowser)
        return;
    m_SourceBrowser->AddFilter(description, patterns, false);
    if (m_DestBrowser)
        m_DestBrowser->AddFilter(description, patterns, false);
}

// ---- Backup ---------------------------------------------------------------------------------

void XQFileManager::Burn()
{
    if (m_ActiveBrowser == nullptr)
        return;

    bool burner = false;
    XDirectory const drives(kRootDriveStr, true, "*", false);
    XFileEntry drive;
    // The scan stops at the first optical CD or DVD drive, and skips any entry that can't be read.
    for (int32_t i = 0; i < drives.CountEntries() && !burner; ++i)
        if (drives.GetEntry(drive, static_cast<unsigned int>(i)) == kXNoErr)
            burner = drive.GetDriveType() == kXDriveOpticalCD || drive.GetDriveType() == kXDriveOpticalDVD;
    if (!burner)
    {
        showError("Can't burn files...", "There are no burnable CD or DVD drives in the system.");
        return;
    }

    XArray<XFileEntry> selection;
    m_ActiveBrowser->GetSelectedFiles(selection);
    if (selection.GetCount() == 0)
    {
        showError("Can't burn files...", "You didn't select any files or folders to burn.");
        return;
    }

    auto* job = new XFileBackup(XString("K52_Backup"));
    // The job is recorded before any step, so it stays alive whichever path returns below.
    burnJobs().push_back(job);
    for (int32_t i = 0; i < selection.GetCount(); ++i)
        job->AddFile(selection[i]);

    double total = 0.0;
    // Preparation runs only when the total size can't be read yet. The error appears only when
    // that preparation then fails as well.
    if (job->GetTotalSize(total) == kXErrFailed &&
        runJobStep(*job, "Preparing to Burn...", "Preparing to burn...", &XFileBackup::PrepareForBackup) != kXDialogOK)
    {
        XString text = "An error occurred assembling the list of files to burn.";
        if (!job->GetLeftOut().empty())
        {
            text += "\r\n\r\n";
            text += describeLeftOut(*job, false);
        }
        showError(text.CStr());
        return;
    }
    // Left-out items or split hard links need the user's consent before the backup goes on.
    if (!job->GetLeftOut().empty() || !job->GetHardLinks().empty())
    {
        XQOKCancelDialog ask(XUString("Backup..."), XUString(describeLeftOut(*job, true)), nullptr, nullptr,
                             nullptr, XUString("Continue"), XUString("Cancel"));
        if (ask.DoModal() != kXDialogOK)
            return;
    }
    // The total is read again after any preparation. Zero, a negative value or NaN all fail the
    // test below and stop the burn.
    total = 0.0;
    job->GetTotalSize(total);
    if (!(total > 0.0))
    {
        showError("There are no files to burn...");
        return;
    }

    // The media dialog is given the total so it can offer media that fit.
    XBackupMediaSelectDialog media(total);
    if (media.DoModal() != kXDialogOK)
        return;
    job->SetMediaType(media.GetSelectedMedia());

    if (runJobStep(*job, "Building Disk Images...", "Building Disk Images...", &XFileBackup::BuildDiskImages) !=
        kXDialogOK)
    {
        XString text = "An error occurred building the disk images to burn.";
        if (job->GetFailure().Length() > 0)
            text += XString("\r\n\r\n") + job->GetFailure();
        showError(text.CStr());
        return;
    }

    unsigned int count = 0;
    job->GetNumRequiredDiskImages(count);
    // A single disc goes ahead without asking. From two discs on, the user confirms, for example
    // "require 3 - DVDs".
    if (count >= 2)
    {
        XQOKCancelDialog confirm(
            XUString("Backup Confirmation..."),
            XUString(XString::Formatted("This backup operation will require %u - %s.\r\n\r\nDo you want to continue?",
                                        count, mediaNames(job->GetMediaType()))),
            nullptr, nullptr, nullptr, XUString("Yes"), XUString("No"));
        if (confirm.DoModal() != kXDialogOK)
            return;
    }

    XMessage burn(kXMsgBurnDiscImages);
    // Each image that can be fetched goes into the message under the same "discImage" key, in disc
    // order; failed fetches are left out.
    for (unsigned int i = 0; i < count; ++i)
    {
        XDiskImage* image = nullptr;
        if (job->GetDiskImage(i, &image) == kXNoErr && image != nullptr)
            burn.AddPointer("discImage", image);
    }
    postToApplication(burn);
}

// ---- Restore --------------------------------------------------------------------------------

bool XQFileManager::findBackupFolder(XString& folder) const
{
    // The active browser must be set: UpdateButtons and restoreDiscs reach this only after
    // checking for it.
    XString const current(m_ActiveBrowser->GetPath());
    // The folder the pane shows wins. Otherwise the first selected entry that holds the backup
    // info is used.
    if (PathContainsBackupInfo(XFileEntry(current)))
    {
        folder = current;
        return true;
    }
    XArray<XFileEntry> selection;
    m_ActiveBrowser->GetSelectedFiles(selection);
    for (int32_t i = 0; i < selection.GetCount(); ++i)
        if (PathContainsBackupInfo(selection[i]))
        {
            folder = selection[i].GetFullPath();
            return true;
        }
    return false;
}

void XQFileManager::Restore()
{
    if (m_ActiveBrowser == nullptr)
        return;
    // The restored files land in folders either pane may show.
    if (restoreDiscs())
        RefreshPanes();
}

bool XQFileManager::restoreDiscs()
{
    XString folder;
    if (!findBackupFolder(folder))
        return false;
    // The delimiter makes joining the info file name give a path inside the folder.
    folder.EnsureDelimited();
    XString const indexPath = folder + m_BackupInfoFile;

    XDiskImage disc;
    if (disc.ParseIndexFile(indexPath) != kXNoErr)
    {
        showError("An error occurred reading the restore data.");
        return false;
    }
    int32_t const discs = disc.GetDiscCount();
    // A set with no discs restores nothing and returns false, so the panes are not refreshed.
    if (discs <= 0)
        return false;

    int32_t next = 0;   // the place in the set of the disc to restore next
    for (;;)
    {
        // With three discs, the first pass finds index 0 and restores "disk 1 of 3". If the same
        // disc is still in after rereading, index 0 differs from next 1, and the user is asked for
        // disk 2.
        while (disc.GetIndexInSet() != next)
        {
            XQOKCancelDialog ask(XUString("Restore"),
                                 XUString(XString::Formatted("Please insert disk %d of the restore set...", next + 1)),
                                 nullptr, nullptr, nullptr, XUString("OK"), XUString("Cancel"));
            if (ask.DoModal() != kXDialogOK)
                return next > 0;
            // The result is not checked here: the loop compares the index again and keeps asking
            // until the expected disc reads.
            disc.ParseIndexFile(indexPath);   // a disc not yet readable is asked for again
        }
        // The disc's version would take the place of a file changed since the backup, and
        // the change would be lost: the user says so first, once for the disc.
        std::vector<XString> const changed = disc.ChangedTargets();
        // Declining the replacement stops the restore; the earlier discs' files stay, and Restore
        // refreshes only when one was restored.
        if (!changed.empty() && !askToReplace(changed))
            return next > 0;
        ++next;
        // next is advanced before the message, so the disc numbers the user sees start at 1.
        XTaskDialog task(XUString("Restoring..."), XUString(XString::Formatted("Restoring disk %d of %d.", next, discs)),
                         &disc, nullptr, false);
        // A disc's task may have written files even when it failed.
        if (task.DoModal() != kXDialogOK)
            return true;
        // When the last disc of the set is done, the restore is finished.
        if (next >= discs)
            return true;
        // Rereading the index shows which disc is now in the drive; if it isn't the next one, the
        // loop above asks for it.
        if (disc.ParseIndexFile(indexPath) != kXNoErr)
        {
            showError("An error occurred reading the restore data.");
            return true;
        }
    }
}
