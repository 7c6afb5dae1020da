#pragma once
// XQFileManager: two file browsers side by side ("SourceBrowser" left, "DestBrowser" right)
// with a column of buttons between them that copy or move one pane's selection into the
// other pane's folder, delete, unmount removable volumes, back the selection up into a set
// of disc images and restore such a set, and ask for a file to be shared. Descriptions make
// it by the type name "filemanager".
//
// Writing the images to a disc and sharing a file are left to the application: the manager
// posts 'burn' with the prepared images ("discImage", one pointer per image, in image order;
// the backup job that owns them is never deleted here) or 'shar' with the file ("filePath").
//
// A button is enabled only while it can do something: the two buttons of each direction
// while their pane has a selection; Delete, Backup, Sharing and Unmount while the active
// pane (the one activated last, which the commands work on) has a selection they apply to;
// Restore while the active pane shows, or has selected, the root of a backup disc.
// Activating a pane clears the other's selection. The Delete key in a pane does what the
// Delete button does, while it is on. Once a command has changed anything, both panes show
// their folders as they are on disk.

#include "foundation/XString.h"
#include "gui/views/XQView.h"
#include "runtime/XFileEntry.h"

#include <memory>
#include <vector>

class XButton;
class XListRow;
class XMeterStick;
class XQFileBrowser;

// Posted to the application.
constexpr unsigned int kXMsgBurnDiscImages = 0x6275726E;   // 'burn'
constexpr unsigned int kXMsgShareFile = 0x73686172;        // 'shar'

class XQFileManager : public XQView
{
public:
    // Both browsers start at path (null or empty: the list of volumes).
    XQFileManager(char const* path, bool sourceHasFilter, bool destHasFilter, bool sourceHasTextBox,
                  bool destHasTextBox);
    ~XQFileManager() override;

    // Lays the children out; with nothing selected yet, every button is off.
    void AttachedToWindow() override;
    // "buttonHeight", "buttonWidth", "hasBurnButton", "backupInfoFile", "hasShareButton",
    // "hasUnmountButton", "hasSelectedSizes", "sizeGraphHeight"; absent keys change nothing.
    void ParseDesc(XMessage& desc) override;

    // Places the browsers and builds the button column (and the size meters) for the
    // manager's bounds; a second run replaces what the first built.
    virtual void LayoutChildren();
    // The selection of one browser copied (or moved) into the other's folder; an error box
    // when that fails.
    virtual void CopyFiles(bool toDest, bool move);

    // ---- Commands (the buttons' handlers) ---------------------------------------------------
    void CopyToDest() { CopyFiles(true, false); }
    void CopyToSource() { CopyFiles(false, false); }
    void MoveToDest() { CopyFiles(true, true); }
    void MoveToSource() { CopyFiles(false, true); }
    // Each browser deletes what is selected in it.
    void Delete();
    // A pane's Delete key: Delete, while the Delete button is on.
    void DeleteKey();
    void Share();
    void Unmount();
    void Burn();
    void Restore();

    void AddFilter(char const* description, char const* patterns);
    void UpdateSelectedSize(bool source);

    // Every button from the panes' selections as they are now (see above).
    void UpdateButtons();
    void LightSrcButtons(bool on);
    void LightDestButtons(bool on);
    void LightDeleteButton(bool on);
    void LightBurnButton(bool on);
    void LightRestoreButton(bool on);
    void LightShareButton(bool on);
    void LightUnmountButton(bool on);

    // The entry is the root of a backup disc: a volume root holding the backup info file.
    bool PathContainsBackupInfo(XFileEntry const& entry) const;

    // ---- Slots of the browsers and their lists ----------------------------------------------
    void SourceBrowserActivated(bool active);
    void DestBrowserActivated(bool active);
    void SourceBrowserRowSelected(XListRow* row, bool selected);
    void DestBrowserRowSelected(XListRow* row, bool selected);
    void SourceBrowserRefreshed();
    void DestBrowserRefreshed();
    void ChildBrowserRefreshed(XQFileBrowser* browser);
    // Both panes read their folders again (and the buttons follow).
    void RefreshPanes();

    // ---- For the description's reader and tests ------------------------------------------------
    XQFileBrowser* GetSourceBrowser() const { return m_SourceBrowser.get(); }
    XQFileBrowser* GetDestBrowser() const { return m_DestBrowser.get(); }
    XQFileBrowser* GetActiveBrowser() const { return m_ActiveBrowser; }
    XButton* GetCopyToDestButton() const { return m_CopyToDest; }
    XButton* GetCopyToSourceButton() const { return m_CopyToSource; }
    XButton* GetMoveToDestButton() const { return m_MoveToDest; }
    XButton* GetMoveToSourceButton() const { return m_MoveToSource; }
    XButton* GetDeleteButton() const { return m_DeleteButton; }
    XButton* GetBackupButton() const { return m_BackupButton; }
    XButton* GetRestoreButton() const { return m_RestoreButton; }
    XButton* GetShareButton() const { return m_ShareButton; }
    XButton* GetUnmountButton() const { return m_UnmountButton; }
    XMeterStick* GetSizeMeter(bool source) const { return source ? m_SourceMeter : m_DestMeter; }
    int32_t GetButtonWidth() const { return m_ButtonWidth; }
    int32_t GetButtonHeight() const { return m_ButtonHeight; }
    bool HasShareButton() const { return m_HasShareButton; }
    bool HasUnmountButton() const { return m_HasUnmountButton; }
    bool HasBurnButton() const { return m_HasBurnButton; }
    bool HasSelectedSizes() const { return m_HasSelectedSizes; }
    int32_t GetSizeGraphHeight() const { return m_SizeGraphHeight; }
    XString const& GetBackupInfoFile() const { return m_BackupInfoFile; }

private:
    void browserActivated(XQFileBrowser* browser, XQFileBrowser* other, bool active);
    void removeLaidOutChildren();
    XButton* addButton(XRect const& frame, char const* label, void (XQFileManager::*handler)());
    void addCaption(XRect const& frame, char const* text);
    static void lightButton(XButton* button, bool on);
    bool allCopyButtons() const;
    // The backup folder of a restore: the active pane's folder or the first selected disc.
    bool findBackupFolder(XString& folder) const;
    // Reads the other pane again when it shows a folder inside the changed pane's folder.
    void rereadWithin(XQFileBrowser* changed);
    // The restore sequence; true once anything may have been written.
    bool restoreDiscs();

    std::unique_ptr<XQFileBrowser> m_SourceBrowser;
    std::unique_ptr<XQFileBrowser> m_DestBrowser;
    XQFileBrowser* m_ActiveBrowser = nullptr;
    XButton* m_CopyToDest = nullptr;
    XButton* m_CopyToSource = nullptr;
    XButton* m_MoveToDest = nullptr;
    XButton* m_MoveToSource = nullptr;
    XButton* m_DeleteButton = nullptr;
    XButton* m_BackupButton = nullptr;
    XButton* m_RestoreButton = nullptr;
    XButton* m_ShareButton = nullptr;
    XButton* m_UnmountButton = nullptr;
    int32_t m_ButtonWidth = 100;
    int32_t m_ButtonHeight = 28;
    bool m_HasShareButton = false;
    bool m_HasUnmountButton = false;
    bool m_HasBurnButton = false;
    bool m_HasSelectedSizes = false;
    int32_t m_SizeGraphHeight = 30;
    XMeterStick* m_SourceMeter = nullptr;
    XMeterStick* m_DestMeter = nullptr;
    XString m_BackupInfoFile;
    // What the layout built besides the browsers; views never delete their children.
    std::vector<std::unique_ptr<XQView>> m_LaidOut;
};
