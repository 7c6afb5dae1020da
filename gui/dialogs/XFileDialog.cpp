/*
 * Builds the framework's modal file dialogs in code: the base dialog lays out a file browser with
 * Cancel and action buttons, and each subclass's InitDialog runs that layout and then finishInit
 * to label the action button and choose where the keys start. The browser and both buttons report
 * to the dialog. ReceiveMessage turns the action message (from the button or the Return key) into
 * the subclass's choice: open a file or enter a folder, save under a confirmed name, or select a
 * folder. A chosen name passes the optional validator, whose folder is set to the browser's,
 * before the dialog completes with OK.
 */
#include "gui/dialogs/XFileDialog.h"

#include "gui/controls/XButton.h"
#include "gui/dialogs/XFileNameValidator.h"
#include "gui/dialogs/XFileQuestionDialogs.h"
#include "gui/dialogs/XQFileBrowser.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/XListView.h"
#include "runtime/XApplication.h"
#include "runtime/XFileUtils.h"
#include "runtime/XMessage.h"

#include <cstdlib>

char const* const gFileDialogTemplateFileName = "FileDialog.txt";

// Set through SetFileIconTypeProc and handed to the list rows in InitDialog; while null, the rows
// keep their own setting.
FileIconType (*XFileDialog::s_FileIconTypeProc)(char const*) = nullptr;

namespace {

// The folder a dialog starts in: the path, or its nearest existing parent, or "/".
XString startFolder(char const* path)
{
    XString folder(path != nullptr ? path : "");
    // The root drive path is returned as given, without asking whether it exists as a folder.
    if (folder.EqualsIgnoreCase(kRootDriveStr))
        return folder;
    // Climbs one level per pass. The length test stops the climb when a shrink yields nothing or
    // no shorter path, so a path that never exists cannot loop forever. Example: for
    // /home/u/gone/x with only /home/u present, the loop tries /home/u/gone and then stops at
    // /home/u.
    while (!XDirectoryExists(folder.CStr())) {
        XString parent;
        folder.ShrinkPathName(parent);
        if (parent.Length() == 0 || parent.Length() >= folder.Length())
            break;
        folder = parent;
    }
    // Reached after a break with a path that still does not exist.
    if (!XDirectoryExists(folder.CStr()))
        folder = "/";
    return folder;
}

std::unique_ptr<XButton> makeButton(char const* name, XRect const& frame, unsigned int code, XHandler* target)
{
    auto button = std::make_unique<XButton>();
    XMessage desc;
    desc.AddString("name", name);
    // Any code other than cancel is labelled OK here; finishInit later relabels the action button
    // with the dialog's own action word.
    desc.AddString("label", code == kXMsgFileDialogCancel ? "Cancel" : "OK");
    desc.AddRect("frame", frame);
    button->ParseDesc(desc);
    // A click sends a new message with this code to the target, where ReceiveMessage handles it.
    button->SetMessage(new XMessage(code));
    button->SetTarget(target, nullptr);
    return button;
}

} // namespace

// ---- XFileDialog -------------------------------------------------------------------------------

XFileDialog::XFileDialog(char const* title, char const* path, char const* actionLabel, bool hasTextBox,
                         bool hasFilter, XFileNameValidator* validator)
    : XQDialog(nullptr, true, gFileDialogTemplateFileName),
      m_Title(title != nullptr ? title : ""),
      m_ActionLabel(actionLabel != nullptr ? actionLabel : ""),
      m_Validator(validator)
{
    // The start folder is worked out before the browser exists, so the browser opens in a folder
    // that is there.
    XString const start = startFolder(path);
    m_Browser = std::make_unique<XQFileBrowser>("XFileDialog Browser");
    m_Browser->SetHasPath(false);
    m_Browser->SetHasFilter(hasFilter);
    m_Browser->SetHasTextBox(hasTextBox);
    m_Browser->SetHasDelete(true);
    m_Browser->SetAllowsRenaming(false);
    m_Browser->SetPath(start.CStr(), true);
}

XFileDialog::~XFileDialog()
{
    // The browser and the buttons leave the window before it goes.
    m_Browser.reset();
    m_ActionButton.reset();
    m_CancelButton.reset();
}

void XFileDialog::SetHasDirTreePopup(bool on)
{
    if (m_Browser != nullptr)
        m_Browser->SetHasDirTreePopup(on);
}

void XFileDialog::SetHasUpButton(bool on)
{
    if (m_Browser != nullptr)
        m_Browser->SetHasUpButton(on);
}

void XFileDialog::SetHasDelButton(bool on)
{
    if (m_Browser != nullptr)
        m_Browser->SetHasDelete(on);
}

void XFileDialog::SetHasNewFolderButton(bool on)
{
    if (m_Browser != nullptr)
        m_Browser->SetHasNewFolder(on);
}

void XFileDialog::SetHasFilterPopup(bool on)
{
    if (m_Browser != nullptr)
        m_Browser->SetHasFilter(on);
}

void XFileDialog::AddFilter(char const* description, char const* extensions, bool select)
{
    if (m_Browser != nullptr)
        m_Browser->AddFilter(description, extensions, select);
}

void XFileDialog::ClearFilters()
{
    if (m_Browser != nullptr)
        m_Browser->ClearFilters();
}

char const* XFileDialog::GetSelectedFile()
{
    // Without a browser, the string getters answer an empty string, and the list and path getters
    // answer null.
    return m_Browser != nullptr ? m_Browser->GetSelectedFile() : "";
}

char const* XFileDialog::GetSelectedFiles()
{
    return m_Browser != nullptr ? m_Browser->GetSelectedListItems() : nullptr;
}

char const* XFileDialog::GetLastPath()
{
    return m_Browser != nullptr ? m_Browser->GetPath() : nullptr;
}

char const* XFileDialog::GetSelectedFilterExt()
{
    return m_Browser != nullptr ? m_Browser->GetSelectedFilterExt() : "";
}

char const* XFileDialog::GetCurrentFilterExtensions(unsigned int*)
{
    // Answers an empty list and leaves the count untouched.
    return "";
}

void XFileDialog::SetPath(char const* path, bool flag)
{
    // A path that is not an existing folder is ignored, and the browser stays where it was.
    if (path != nullptr && XDirectoryExists(path) && m_Browser != nullptr)
        m_Browser->SetPath(path, flag);
}

void XFileDialog::DoubleClicked(char const* path)
{
    // Connected to the browser's double-click signal in InitDialog; only a path that exists as a
    // file reaches the subclass.
    if (path != nullptr && XFileExists(XString(path)))
        FileDoubleClicked(path);
}

void XFileDialog::InitDialog()
{
    // Clears the template name given to the constructor and fixes a 600 by 500 frame before the
    // base initialisation; the layout below works from the client bounds that result.
    SetTemplateFileName("");
    SetFrame(XRect(0, 0, 600, 500));
    XQDialog::InitDialog();
    // Without a browser, no buttons are made, and finishInit then stops at the missing action
    // button.
    if (m_Browser == nullptr)
        return;
    XRect const client = GetClientView()->GetBounds();
    if (s_FileIconTypeProc != nullptr)
        XFileRow::s_FileIconTypeProc = s_FileIconTypeProc;
    SetTitle(XTranslateFileDialogText(m_Title.CStr()));

    // Cancel is 90 by 30 pixels, 10 from the client's right and bottom edges, and the action
    // button has the same size 100 pixels to its left. Example: a 580 by 460 client puts Cancel at
    // x 480–570, y 420–450, and the action button at x 380–470.
    XRect const cancel(client.right - 100, client.bottom - 40, client.right - 10, client.bottom - 10);
    m_CancelButton = makeButton("FileDialogCancelSwitch", cancel, kXMsgFileDialogCancel, this);
    AddChild(m_CancelButton.get());
    m_CancelButton->SetTransparent(true);
    XRect const action(cancel.left - 100, cancel.top, cancel.right - 100, cancel.bottom);
    m_ActionButton = makeButton("FileDialogActionSwitch", action, kXMsgFileDialogAction, this);
    AddChild(m_ActionButton.get());
    m_ActionButton->SetTransparent(true);
    SetDefaultButton(m_ActionButton.get());

    int32_t const width = std::abs(client.right - client.left);
    // The browser spans the width less 5 pixels on each side and ends 45 pixels above the bottom,
    // which is 5 pixels above the buttons' top edge.
    m_Browser->SetFrame(XRect(5, 15, width - 5, client.bottom - 45));
    AddChild(m_Browser.get());
    m_Browser->FileDoubleClickedSignal.connect(this, &XFileDialog::DoubleClicked);
}

void XFileDialog::finishInit(char const* defaultAction)
{
    // A label passed to the constructor wins over the subclass's default.
    if (m_ActionLabel.Length() == 0)
        m_ActionLabel = defaultAction;
    if (m_ActionButton == nullptr)
        return;
    m_ActionButton->SetLabel(XTranslateFileDialogText(m_ActionLabel.CStr()).CStr(), 0);
    m_ActionButton->SetTarget(this, nullptr);
    if (m_Browser == nullptr)
        return;
    // The list's messages also go to the dialog, where the folder dialog drops selection changes
    // and double clicks.
    m_Browser->SetListTarget(this, nullptr);
    // The keys start where the choice is made: in the save dialog's name box, in the other
    // dialogs' list, which the mouse alone reached before.
    if (XQView* focus = m_Browser->SuggestDefaultFocusView())
        SetDefaultFocusView(focus);
}

bool XFileDialog::HandleEscapeKey()
{
    // Returning false leaves Escape to the row being edited, so the key ends the edit instead of
    // closing the dialog.
    if (m_Browser != nullptr && m_Browser->IsEditingRow())
        return false;
    CompleteDialog(kXDialogCancel);
    return true;
}

bool XFileDialog::HandleEnterKey()
{
    if (m_Browser != nullptr && m_Browser->IsEditingRow())
        return false;
    // The message is posted rather than handled here, so Return takes the same ReceiveMessage path
    // as a click on the action button.
    PostMessage(kXMsgFileDialogAction);
    return true;
}

void XFileDialog::ReceiveMessage(XMessage* message)
{
    // Without a browser, every message is dropped, cancel included.
    if (m_Browser == nullptr || message == nullptr)
        return;
    unsigned int const code = message->GetCode();
    if (code == kXMsgFileDialogCancel || code == kXMsgCloseRequested) {
        CompleteDialog(kXDialogCancel);
        return;
    }
    XQDialog::ReceiveMessage(message);
}

XString XFileDialog::nameOf(char const* path)
{
    XString name;
    XString(path != nullptr ? path : "").GetFileName(name);
    return name;
}

bool XFileDialog::validatorAccepts(char const* path)
{
    if (m_Validator == nullptr)
        return true;
    // The validator sees only the name part, with the browser's current folder as its folder, so a
    // path into another folder is judged as if it were in the one shown.
    m_Validator->SetFolder(m_Browser->GetPath());
    return m_Validator->IsValid(nameOf(path).CStr(), this);
}

// ---- Open ---------------------------------------------------------------------------------------

XOpenFileDialog::XOpenFileDialog(char const* title, char const* path, bool hasFilter, XFileNameValidator* validator)
    : XFileDialog(title, path, "Open", false, hasFilter, validator)
{
}

void XOpenFileDialog::InitDialog()
{
    if (m_Title.Length() == 0)
        m_Title = "Open";
    XFileDialog::InitDialog();
    finishInit("Open");
}

void XOpenFileDialog::ReceiveMessage(XMessage* message)
{
    if (m_Browser == nullptr || message == nullptr || message->GetCode() != kXMsgFileDialogAction) {
        XFileDialog::ReceiveMessage(message);
        return;
    }
    XString const selection = m_Browser->GetSelectedFile();
    if (selection.Length() == 0)
        return;
    // In the root drive listing the selection names a drive, which is opened as a folder instead
    // of being looked up.
    if (XString(m_Browser->GetPath()) == kRootDriveStr) {
        m_Browser->SetPath(selection.CStr(), true);
        m_Browser->Refresh();
        return;
    }
    XString path;
    bool isFile = false;
    // SearchDirectory resolves the selection in the folder shown and reports whether it is a file;
    // a folder is entered, and a file must still pass the validator.
    if (!m_Browser->SearchDirectory(selection.CStr(), path, isFile))
        return;
    if (!isFile) {
        m_Browser->SetPath(path.CStr(), true);
        return;
    }
    if (validatorAccepts(path.CStr()))
        CompleteDialog(kXDialogOK);
}

void XOpenFileDialog::FileDoubleClicked(char const* path)
{
    if (path == nullptr || !XFileExists(XString(path)))
        return;
    // A refused name keeps the dialog open with the text box selected.
    if (!validatorAccepts(path)) {
        m_Browser->SelectTextBox();
        return;
    }
    CompleteDialog(kXDialogOK);
}

// ---- Save ---------------------------------------------------------------------------------------

XSaveFileDialog::XSaveFileDialog(char const* title, char const* path, bool hasFilter, XFileNameValidator* validator)
    : XFileDialog(title, path, "Save", true, hasFilter, validator)
{
}

void XSaveFileDialog::InitDialog()
{
    if (m_Title.Length() == 0)
        m_Title = "Save";
    XFileDialog::InitDialog();
    finishInit("Save");
}

void XSaveFileDialog::ReceiveMessage(XMessage* message)
{
    if (m_Browser == nullptr || message == nullptr || message->GetCode() != kXMsgFileDialogAction) {
        XFileDialog::ReceiveMessage(message);
        return;
    }
    // Nothing can be saved in the root drive listing, so the action does nothing there.
    if (XString(m_Browser->GetPath()) == kRootDriveStr)
        return;
    // The browser builds the path from the last word of what was typed, in the folder
    // shown, so a typed path cannot save anywhere else.
    XString chosen = m_Browser->GetInputFileName();
    // A typed name takes precedence; the list selection is used only when the name box is empty.
    if (chosen.Length() == 0)
        chosen = m_Browser->GetSelectedFile();
    if (chosen.Length() > 0)
        SaveFile(chosen.CStr());
}

void XSaveFileDialog::FileDoubleClicked(char const* path)
{
    SaveFile(path);
}

void XSaveFileDialog::SaveFile(char const* path)
{
    if (!validatorAccepts(path)) {
        m_Browser->SelectTextBox();
        return;
    }
    // Only an existing file prompts a question; any answer but OK keeps the dialog open for
    // another name.
    if (XFileExists(XString(path))) {
        XUString const question = XTranslateFileDialogText(gFileOverwriteStr.CStr()).arg(XUString(nameOf(path)));
        XQOKCancelDialog confirm(XTranslateFileDialogText("Confirm Overwrite"), question, nullptr, nullptr, nullptr, "OK", "Cancel");
        if (confirm.DoModal(this, 0) != kXDialogOK)
            return;
    }
    CompleteDialog(kXDialogOK);
}

// ---- Select folder ------------------------------------------------------------------------------

XSelectFolderDialog::XSelectFolderDialog(char const* title, char const* path, XFileNameValidator* validator)
    : XFileDialog(title, path, "Select", false, false, validator)
{
}

void XSelectFolderDialog::InitDialog()
{
    if (m_Title.Length() == 0)
        m_Title = "Select Folder";
    XFileDialog::InitDialog();
    finishInit("Select");
}

void XSelectFolderDialog::ReceiveMessage(XMessage* message)
{
    if (m_Browser == nullptr || message == nullptr) {
        XFileDialog::ReceiveMessage(message);
        return;
    }
    unsigned int const code = message->GetCode();
    // Selection changes and double clicks in the list are swallowed, so a folder is chosen only
    // through the action message.
    if (code == kXMsgListSelectionChanged || code == kXMsgListDoubleClick)
        return;
    if (code != kXMsgFileDialogAction) {
        XFileDialog::ReceiveMessage(message);
        return;
    }
    XString const selection = m_Browser->GetSelectedFile();
    if (selection.Length() == 0)
        return;
    // In the root drive listing the selected drive is accepted at once, without a search or the
    // validator.
    if (XString(m_Browser->GetPath()) == kRootDriveStr) {
        CompleteDialog(kXDialogOK);
        return;
    }
    XString path;
    // isFile starts true, so the selection passes only when the search succeeds and reports a
    // folder.
    bool isFile = true;
    if (!m_Browser->SearchDirectory(selection.CStr(), path, isFile) || isFile)
        return;
    if (validatorAccepts(path.CStr()))
        CompleteDialog(kXDialogOK);
}
