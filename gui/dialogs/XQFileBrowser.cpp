/*
 * Implements a file browser view: a list of the current folder's entries, optional Up, Del and New
 * buttons, a folder popup, a path line, a name field and a filter popup. The folder is held in
 * m_Directory. SetPath reads it, RebuildList refills the rows through the current filter, and
 * UpdateDirTree resets the folder popup's parameter to the path's components. The folder and
 * filter popups show parameters this view watches, so a choice comes back through ParamMessage and
 * moves the folder or rebuilds the list. Display procedures turn those parameters' values into
 * text.
 */
#include "gui/dialogs/XQFileBrowser.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XText.h"
#include "gui/dialogs/XFileRow.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/ListPainter.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XTextEditView.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XStyle.h"
#include "model/XVolumeManager.h"
#include "runtime/XApplication.h"
#include "runtime/XFileUtils.h"
#include "runtime/XMessage.h"

#include <algorithm>

// Semicolon-separated rules read by IsVisibleFile: a word with a drive letter applies only on that
// drive, a word with "*." matches an extension, and the others match by containment or equality.
char const* const invisiblePaths = "C:\\Windows;D:\\Windows;*.sys";

namespace {

// The first filter. Each filter entry is a description, a '|' and its patterns, and takesEntry
// lets every file through for this one.
char const* const kAllFiles = "All Files (*.*)|*.*";

// The folder and filter popups: every value of the parameter is an item, made afresh at each
// opening from the parameter's range of the moment. A dynamic menu would show a parameter of
// two values (two filters, or "Root" and "/") as one item, for the second value.
class BrowserPopup : public XPopupMenu
{
public:
    // The items are rebuilt from the parameter before the base opens the menu, so a range just
    // changed by UpdateDirTree or AddFilter shows at once.
    void OpenMenu() override
    {
        CreateMenu();
        XPopupMenu::OpenMenu();
    }
};

bool isRoot(XString const& path)
{
    // Compared ignoring case, so any spelling of the root name counts as the volume list.
    return path.EqualsIgnoreCase(kRootDriveStr);
}

XRGB globalColour(char const* name)
{
    return XColorDictionary::s_GlobalColorDictionary.GetColor(name);
}

XString displayNameOf(char const* path)
{
    XApplication* app = XApplication::GetInstance();
    // Without an application instance the path itself is shown.
    return app != nullptr ? XString(app->GetFileDisplayName(path, 0)) : XString(path);
}

// The path the directory popup's entry v stands for: components 1 to v, each ended by '/'.
XString pathUpTo(std::vector<XString> const& components, int32_t v)
{
    // For components {x, "/", "a", "b"} and v = 2, the loop adds "/" then "a/", giving "/a/".
    // Component 0 never goes in, v past the end stops at the last component, and v of 0 or below
    // gives an empty path, which SetPath turns into the volume list.
    XString path;
    for (int32_t i = 1; i <= v && i < static_cast<int32_t>(components.size()); ++i) {
        if (components[i] == "/") {
            path += "/";
            continue;
        }
        path += components[i];
        path += "/";
    }
    return path;
}

// Wide enough for the widest date a row shows (its text starts 5 pixels in, and the
// column's divider takes the last two): the date of every month at its widest digits.
int32_t dateColumnWidth()
{
    XFont* font = GetListRowFont();
    // Returning 0 makes the wanted extra width negative, so LayoutChildren keeps its plain shares.
    if (font == nullptr)
        return 0;
    static char const* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int widest = 0;
    // Every month is measured because their glyph widths differ.
    for (char const* month : months)
        widest = std::max(widest, font->GetTextWidth(XUString(XString::Formatted("28 %s 2028 12:58:58pm", month)),
                                                     false));
    // The 8 covers the 5-pixel inset and the 2-pixel divider, with one pixel to spare.
    return widest + 8;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------

XQFileBrowser::XQFileBrowser(char const* name)
{
    // The label is set before InitMembers, which derives the filter parameter's name and the
    // list's name from it.
    SetLabel(name);
    SetName(name);
    InitMembers();
    XVolumeManager::Instance()->AddClient(this);
}

XQFileBrowser::~XQFileBrowser()
{
    // The parameter watchers are removed before the children go, so no parameter notice reaches a
    // view being taken apart.
    XVolumeManager::Instance()->RemoveClient(this);
    m_DirTreeParam.RemoveWatcher(this);
    m_FilterParam.RemoveWatcher(this);
    // The children go before the rows they show.
    if (m_List != nullptr)
        m_List->Clear();
    // The labels are made by addLabel at each layout and owned here.
    m_Labels.clear();
    m_NameText.reset();
    m_PathText.reset();
    m_FilterPopup.reset();
    m_DirTreePopup.reset();
    m_NewFolderButton.reset();
    m_DeleteButton.reset();
    m_UpButton.reset();
    m_List.reset();
}

void XQFileBrowser::InitMembers()
{
    SetTransparency(true, XRGB(0, 0, 0, 255));

    // m_Filters must hold an entry before the parameter is configured, because GetCurrentFilter
    // indexes it by the parameter's value.
    m_Filters.add(kAllFiles);
    XParamInfo info;
    info.Init();
    info.units = kUnitsWhole;
    m_FilterParam.Configure(&info);
    // One step, value 0, for the single All Files entry.
    reconfigureFilterParam(1);
    // The procedure gets the filter array's address as its user word, so the popup text follows
    // the array's current contents.
    m_FilterParam.SetStrProc(FileDialogFilterStrProc, reinterpret_cast<XParamUserWord>(&m_Filters));
    XString filterName(GetLabel());
    filterName += "FiltersParam";
    m_FilterParam.GetInfo()->name[0] = '\0';
    // The name is the label plus "FiltersParam", and snprintf cuts it to the info's name size and
    // terminates it.
    std::snprintf(m_FilterParam.GetInfo()->name, XParamInfo::kNameSize, "%s", filterName.CStr());
    m_FilterParam.AddWatcher(this, 0, true);

    // The folder parameter starts with a single step at 0; UpdateDirTree widens it to the path's
    // components.
    XParamInfo tree;
    tree.Init();
    tree.units = kUnitsWhole;
    tree.max = 0;
    tree.numSteps = 1;
    m_DirTreeParam.Configure(&tree);
    m_DirTreeParam.SetStrProc(DirTreeStrProc, reinterpret_cast<XParamUserWord>(this));
    m_DirTreeParam.AddWatcher(this, 0, true);

    // The path line shows m_PathParam through CurrentPathStrProc, which reads this browser's
    // listing rather than the parameter's value.
    m_PathParam.SetDisplayStrProc(CurrentPathStrProc, reinterpret_cast<XParamUserWord>(this), 0);

    createChildren();
}

void XQFileBrowser::createChildren()
{
    m_List = std::make_unique<XQFileBrowserListView>();
    m_List->SetName(GetLabel().CStr());
    XMessage desc;
    // Three columns: icon, name and date. The widths given here are replaced by LayoutChildren
    // from the list's real width.
    desc.AddString("insertcolumn", " ,50,center");
    desc.AddString("insertcolumn", "File Name,80");
    desc.AddString("insertcolumn", "Date,100");
    desc.AddInt32("rowHeight", 20);
    desc.AddColor("backcolor", globalColour("listBackColor"));
    desc.AddColor("forecolor", globalColour("listForeColor"));
    desc.AddColor("color1", globalColour("listHeaderBack"));
    desc.AddColor("color2", globalColour("listHeaderFore"));
    desc.AddString("font", "arial,12");
    desc.AddString("style", "noscrollbarimages");
    m_List->ParseDesc(desc);
    // Double clicks, selection changes, refresh requests and the Delete key come back to this
    // browser through these slots.
    m_List->RowDoubleClickSignal.connect(this, &XQFileBrowser::DoDoubleClickList);
    m_List->SelectionChangedSignal.connect(this, &XQFileBrowser::ListSelChanged);
    m_List->RefreshRequestSignal.connect(this, &XQFileBrowser::Refresh);
    m_List->DeleteKeySignal.connect(this, &XQFileBrowser::DeleteKey);

    // All three buttons are made here, but LayoutChildren labels, places and shows each one only
    // when its flag is set.
    m_UpButton = std::make_unique<XButton>(XRect(0, 0, 65, 28), "Up");
    m_DeleteButton = std::make_unique<XButton>(XRect(0, 0, 65, 28), "Del");
    m_NewFolderButton = std::make_unique<XButton>(XRect(0, 0, 65, 28), "New");
    m_PathText = std::make_unique<XText>(XRect(0, 0, 100, 28), &m_PathParam, globalColour("windowText"),
                                         kXJustifyLeft);

    // Both popups are built the same way and differ only in the parameter they show.
    auto makePopup = [](XParam* param) -> std::unique_ptr<XPopupMenu> {
        auto popup = std::make_unique<BrowserPopup>();
        XMessage popupDesc;
        popupDesc.AddRect("frame", XRect(0, 0, 0, 0));
        popupDesc.AddString("textjustify", "center");
        popupDesc.AddBool("dynamic", false);   // the popup makes its items at each opening
        popupDesc.AddPointer("param", param);
        popupDesc.AddString("style", "transparent");
        popup->ParseDesc(popupDesc);
        return popup;
    };
    m_DirTreePopup = makePopup(&m_DirTreeParam);
    m_FilterPopup = makePopup(&m_FilterParam);
    // The name field is configured from a description in LayoutChildren, only when a text box is
    // wanted.
    m_NameText = std::make_unique<XTextEditView>();
}

void XQFileBrowser::SetListTarget(XHandler const* handler, XLooper const* looper)
{
    if (m_List != nullptr)
        m_List->SetTarget(handler, looper);
}

// ---- Layout -----------------------------------------------------------------------------------

XText* XQFileBrowser::addLabel(char const* text, XRect const& frame)
{
    XFont* font = nullptr;
    // The global style's label font comes first, with a fixed Arial 12 font as the fallback.
    if (XStyle* style = XStyle::GetGlobalStyle())
        font = style->GetFont("label", false);
    if (font == nullptr)
        font = XFont::GetFont("arial", 12, true, false, false);
    // Label text passes through XTranslateFileDialogText, like the button labels.
    m_Labels.push_back(std::make_unique<XText>(frame, XTranslateFileDialogText(text).CStr(), globalColour("windowText"), font,
                                               kXJustifyLeft));
    AddChild(m_Labels.back().get());
    m_Labels.back()->Show();
    return m_Labels.back().get();
}

void XQFileBrowser::LayoutChildren()
{
    // Layout needs every child made by createChildren; before that, nothing is placed.
    if (m_List == nullptr || m_UpButton == nullptr || m_DeleteButton == nullptr || m_NewFolderButton == nullptr
        || m_DirTreePopup == nullptr || m_FilterPopup == nullptr || m_PathText == nullptr)
        return;
    XRect const b = GetBounds();
    // r is the top row, 28 high, filled from right to left starting 5 pixels inside the right
    // edge.
    XRect r(b.left, b.top, b.right - 5, b.top + 28);
    bool const topRow = m_HasNewFolder || m_HasDelete || m_HasUpButton || m_HasDirTreePopup;

    // Each button takes the 65 pixels left of r.right, then r.right moves 70 to the left (button
    // plus a 5-pixel gap). With b.right 400, New spans 330 to 395, Del 260 to 325 and Up 190 to
    // 255, and r.right ends at 185.
    auto placeButton = [&](XButton* button, char const* label) {
        r.left = r.right - 65;
        button->SetLabel(XTranslateFileDialogText(label).CStr());
        button->SetFrame(r);
        AddChild(button);
        button->Show();
        r.right -= 70;
        r.left = r.right;
    };
    if (m_HasNewFolder) {
        placeButton(m_NewFolderButton.get(), "New");
        m_NewFolderButton->clickSignal.connect(this, &XQFileBrowser::NewFolder);
    }
    if (m_HasDelete) {
        placeButton(m_DeleteButton.get(), "Del");
        m_DeleteButton->clickSignal.connect(this, &XQFileBrowser::Delete);
    }
    if (m_HasUpButton) {
        placeButton(m_UpButton.get(), "Up");
        m_UpButton->clickSignal.connect(this, &XQFileBrowser::NavigateUp);
    }
    if (m_HasDirTreePopup) {
        // The folder popup fills what the buttons leave, from 5 pixels inside the left edge to
        // r.right.
        r.left = b.left + 5;
        m_DirTreePopup->SetFrame(r);
        AddChild(m_DirTreePopup.get());
        m_DirTreePopup->Show();
    }

    // The list's upper limit, below the top row when one is shown.
    int32_t top = topRow ? b.top + 28 : b.top;
    if (m_HasPath) {
        int32_t left = b.left;
        if (m_HasDirTreePopup)
            left = b.left + 5;
        else if (topRow)
            left = r.right - 65;
        // The path row takes the top row's place, and the top row's children then move down 33.
        // The list therefore starts 61 below the top: 28 for the path row plus 33.
        addLabel("Path:", XRect(left, b.top, left + 40, b.top + 28));
        m_PathText->SetFrame(XRect(left + 45, b.top, b.right - 5, b.top + 28));
        m_PathText->SetFont(GetFont());
        m_PathText->SetTemplateForeColor(globalColour("windowText"));
        AddChild(m_PathText.get());
        m_PathText->Show();
        XPoint const down(0, 33);
        if (m_HasNewFolder)
            m_NewFolderButton->MoveViewBy(down);
        if (m_HasDelete)
            m_DeleteButton->MoveViewBy(down);
        m_UpButton->MoveViewBy(down);
        m_DirTreePopup->MoveViewBy(down);
        top = b.top + 61;
    }

    // The name and filter rows are 28 high at the bottom. With both, the rows start raised by 33,
    // the name goes there, and they drop back so the filter takes the bottom row.
    XRect label(b.left + 6, b.bottom - 28, b.left + 66, b.bottom);
    XRect field(b.left + 71, b.bottom - 28, b.right - 5, b.bottom);
    if (m_HasFilter && m_HasTextBox) {
        label.top -= 33;
        label.bottom -= 33;
        field.top -= 33;
        field.bottom -= 33;
    }
    // The list stops 5 pixels above the highest bottom row, or 5 above the bottom edge when there
    // is none.
    int32_t const listBottom = (m_HasTextBox || m_HasFilter) ? field.top - 5 : b.bottom - 5;
    if (m_HasTextBox) {
        addLabel("Name:", label);
        XMessage desc;
        desc.AddColor("backcolor", globalColour("editTextBack"));
        desc.AddColor("forecolor", globalColour("editTextFore"));
        desc.AddString("style", "simpleframe");
        desc.AddString("font", "edittext");
        desc.AddString("textjustify", "left");
        // The edit field is 2 pixels inside its row at the top and at the bottom.
        desc.AddRect("frame", XRect(field.left, field.top + 2, field.right, field.bottom - 2));
        m_NameText->ParseDesc(desc);
        AddChild(m_NameText.get());
        m_NameText->Show();
        label.top += 33;
        label.bottom += 33;
        field.top += 33;
        field.bottom += 33;
    }
    if (m_HasFilter) {
        addLabel("Filter:", label);
        m_FilterPopup->SetFrame(field);
        AddChild(m_FilterPopup.get());
        m_FilterPopup->Show();
    }

    m_List->SetFrame(XRect(b.left + 5, top + 5, b.right - 5, listBottom));
    AddChild(m_List.get());
    m_List->Show();
    // Icons, names and dates share the width one to five to three and a half; the dates
    // take what they need from the names (which keep a quarter), as a cut date says nothing.
    int32_t const width = m_List->Width();
    // With a width of 400 the name gets 200, the date 140 and the icon 40. If the dates need 180,
    // wanted is 40. The name may give up to 200 - 100 = 100, so it drops to 160 and the date rises
    // to 180.
    int32_t name = width * 50 / 100;
    int32_t date = width * 35 / 100;
    int32_t const wanted = dateColumnWidth() - date;
    if (wanted > 0) {
        int32_t const taken = std::max(0, std::min(wanted, name - width * 25 / 100));
        name -= taken;
        date += taken;
    }
    m_List->SetColumnWidth(0, width * 10 / 100);
    m_List->SetColumnWidth(1, name);
    m_List->SetColumnWidth(2, date);
}

void XQFileBrowser::FinalizeChildren()
{
    // The name field's messages go to this browser.
    if (m_NameText != nullptr)
        m_NameText->SetTarget(this, nullptr);
}

void XQFileBrowser::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // Each attachment lays out again, adding its labels anew, then targets the name field and
    // reads the folder.
    LayoutChildren();
    FinalizeChildren();
    if (m_List != nullptr)
        Refresh();   // the rebuilt list comes sorted by name
}

void XQFileBrowser::Show()
{
    XQView::Show();
    // Every Show re-reads the folder and rebuilds the list.
    Refresh();
}

// ---- Folder and list --------------------------------------------------------------------------

void XQFileBrowser::SetPath(char const* path, bool flag)
{
    // A null or empty path means the volume list.
    XString target(path != nullptr ? path : "");
    if (target.Length() == 0)
        target = kRootDriveStr;
    // One trailing '/' is dropped unless the path is that single character, so a path given with
    // or without its final '/' reaches EnsureDelimited the same way.
    if (target.Length() > 1 && target.EndsWith('/'))
        target.SetLength(target.Length() - 1);
    // Any spelling of "Root" is the list of volumes, never a folder of that name.
    if (isRoot(target))
        target = kRootDriveStr;
    else
        target.EnsureDelimited();
    // Asking for the folder already shown, in any case, does nothing: no re-read, no rebuild and
    // no notices.
    if (target.EqualsIgnoreCase(m_Directory.GetPath()))
        return;
    m_Directory.SetPath(target.CStr(), flag, "*", false);   // reads the folder
    // The rows are rebuilt from the new listing first. Only then are the path line and the folder
    // popup told, and their procedures read the browser's listing.
    RebuildList(true);
    m_PathParam.Notify(kParamChanged);
    UpdateDirTree();
}

char const* XQFileBrowser::GetPath()
{
    // The returned text is a static shared by every browser and is overwritten by the next call.
    static XString s_Path;
    s_Path = m_Directory.GetPath();
    return s_Path.CStr();
}

void XQFileBrowser::Refresh()
{
    // Re-reads the listing with the same "*" pattern SetPath uses, then rebuilds the rows and
    // emits RefreshedSignal.
    RefreshDirectory();
    RebuildList(true);
}

void XQFileBrowser::RefreshDirectory()
{
    m_Directory.Refresh(true, "*", false);
}

bool XQFileBrowser::takesEntry(XFileEntry& entry, XString const& filter, XString const& patterns) const
{
    // Folders always pass, so navigation works under any filter.
    if (entry.IsDirectory())
        return true;
    if (filter.EqualsIgnoreCase(kAllFiles))
        return true;
    XString const extension = entry.GetExtension();
    // Otherwise a file passes when "*." plus its extension appears anywhere in the filter text.
    // For example, "Audio|*.wav;*.aif" takes "song.WAV", and a file with no extension never
    // passes.
    if (extension.Length() == 0)
        return false;
    XString wanted("*.");
    wanted += extension;
    return patterns.ContainsIgnoreCase(wanted.CStr());
}

void XQFileBrowser::RebuildList(bool notify)
{
    if (m_List == nullptr)
        return;
    // The list lets go of its rows before the rows themselves are released.
    m_List->Clear();
    releaseRows(m_Rows);

    XString filter;
    GetCurrentFilter(filter);
    // The '|' is removed so the description and the patterns form one searchable text.
    XString const patterns = filter.Replace("|", "");
    XString const path = m_Directory.GetPath();
    // Compared exactly, since SetPath stores any spelling of the root as kRootDriveStr.
    bool const atRoot = path == kRootDriveStr;
    XApplication* app = XApplication::GetInstance();
    bool inserted = false;
    for (int32_t i = 0; i < m_Directory.CountEntries(); ++i) {
        XFileEntry entry;
        if (m_Directory.GetEntry(entry, static_cast<unsigned int>(i)) != kXNoErr)
            continue;
        if (!takesEntry(entry, filter, patterns))
            continue;
        // A volume is known by where it is mounted: its path, not its last word.
        XString shown = atRoot ? entry.GetFullPath() : path + entry.GetFileName();
        // The application may hide an entry by the path the row shows.
        if (app != nullptr && !app->ShouldDisplayFile(shown.CStr()))
            continue;
        m_Rows.push_back(std::make_unique<XFileRow>(&entry, -1));
        if (atRoot)
            m_Rows.back()->MarkAsVolume();
        m_List->InsertRow(m_Rows.back().get(), false);
        inserted = true;
    }
    // UpdateContents runs only when a row was added; the sort on the name column runs every time.
    if (inserted)
        m_List->UpdateContents();
    m_List->Sort(1, false);
    Invalidate(GetBounds());
    if (notify)
        RefreshedSignal.emit();
}

void XQFileBrowser::releaseRows(std::vector<std::unique_ptr<XFileRow>>& rows)
{
    // While a hold is taken, the old rows move to m_HeldRows instead of being destroyed. Row
    // pointers taken before the rebuild then stay valid until the last ReleaseRows.
    if (m_RowHolds > 0) {
        for (auto& row : rows)
            m_HeldRows.push_back(std::move(row));
    }
    rows.clear();
}

void XQFileBrowser::HoldRows()
{
    ++m_RowHolds;
}

void XQFileBrowser::ReleaseRows()
{
    // Releases beyond the holds taken are ignored; the held rows go only when the count reaches 0.
    if (m_RowHolds > 0 && --m_RowHolds == 0)
        m_HeldRows.clear();
}

void XQFileBrowser::NavigateUp()
{
    // The parent as the directory's own cdUp finds it, without reading either folder; from
    // the top, and from the volume list, up is the volume list.
    XString const path = m_Directory.GetPath();
    XString parent;
    path.ShrinkPathName(parent);
    // The top is reached when ShrinkPathName gives back the same path, ".", or nothing.
    bool const top = parent == path || parent == "." || parent.Length() == 0;
    SetPath(top ? kRootDriveStr : parent.CStr(), true);
}

std::vector<XString> XQFileBrowser::PathComponents(XString const& path)
{
    XStringArray words;
    words.splitPathIntoStrings(path, true);
    std::vector<XString> components;
    // For a path starting with '/', a "/" component is inserted after the first word, and pathUpTo
    // turns it into the leading slash.
    for (int i = 0; i < words.size(); ++i) {
        components.push_back(words[i]);
        if (i == 0 && path.StartsWith('/'))
            components.push_back("/");
    }
    return components;
}

void XQFileBrowser::UpdateDirTree()
{
    XString const path = m_Directory.GetPath();
    XParamInfo info = *m_DirTreeParam.GetInfo();
    int32_t last = 0;
    // One step per component, from 0 to last, with the value at last so the popup shows the folder
    // itself. With four components that is 0 to 3 in 4 steps at value 3. At the root the popup has
    // the single step 0.
    if (!isRoot(path))
        last = static_cast<int32_t>(PathComponents(path).size()) - 1;
    info.min = 0;
    info.max = last;
    info.numSteps = static_cast<uint32_t>(last + 1);
    m_DirTreeParam.Configure(&info);
    m_DirTreeParam.SetStrProc(DirTreeStrProc, reinterpret_cast<XParamUserWord>(this));
    m_DirTreeParam.ReadValue(static_cast<double>(last), true);
    // A new range makes the popup read its parameter's steps again.
    m_DirTreeParam.Notify(kParamChanged);
}

// ---- Filters ----------------------------------------------------------------------------------

void XQFileBrowser::reconfigureFilterParam(int32_t count)
{
    XParamInfo info = *m_FilterParam.GetInfo();
    double const value = m_FilterParam.GetValue();
    info.min = 0;
    // A count of 3 gives 0 to 2 in 3 steps; a count of 0 still gives one step at 0.
    info.max = std::max(count - 1, 0);
    info.numSteps = static_cast<uint32_t>(std::max(count, 1));
    m_FilterParam.Configure(&info);
    // The current choice is kept only when it is still inside the new range.
    if (value <= info.max)
        m_FilterParam.SetValue(value, false);
}

void XQFileBrowser::AddFilter(char const* description, char const* patterns, bool select)
{
    // A missing description or missing patterns adds nothing.
    if (description == nullptr || patterns == nullptr)
        return;
    XString entry(description);
    entry += "|";
    entry += patterns;
    m_Filters.add(entry);
    reconfigureFilterParam(m_Filters.size());
    m_FilterParam.SetStrProc(FileDialogFilterStrProc, reinterpret_cast<XParamUserWord>(&m_Filters));
    // select makes the newly added entry, the last one, current.
    if (select)
        m_FilterParam.SetValue(static_cast<double>(m_Filters.size() - 1), true);
}

void XQFileBrowser::ClearFilters()
{
    // This also removes All Files; a caller adds its own filters afterwards.
    m_Filters.clear();
    reconfigureFilterParam(1);
    m_FilterParam.SetStrProc(FileDialogFilterStrProc, reinterpret_cast<XParamUserWord>(&m_Filters));
}

void XQFileBrowser::GetCurrentFilter(XString& out)
{
    // The parameter's value is the filter's index in m_Filters.
    out = m_Filters[static_cast<int>(static_cast<uint32_t>(m_FilterParam.GetValue()))];
}

char const* XQFileBrowser::GetSelectedFilterExt()
{
    static XString s_Extension;
    XString filter;
    GetCurrentFilter(filter);
    s_Extension = "";
    // Takes the text after the last '.' of the part after '|'. For example, "Audio|*.wav;*.aif"
    // gives "aif", All Files gives "*", and an entry without '|' gives an empty string.
    int const bar = filter.IndexOfChar('|');
    if (bar < 0)
        return s_Extension.CStr();
    XString const pattern = filter.SubString(bar + 1);
    int const dot = pattern.LastIndexOfChar('.');
    if (dot >= 0)
        s_Extension = pattern.SubString(dot + 1);
    return s_Extension.CStr();
}

// ---- Slots and messages -----------------------------------------------------------------------

void XQFileBrowser::DoDoubleClickList(XListRow* row, int32_t column)
{
    XFileRow* fileRow = CastToFileRow(row);
    if (fileRow == nullptr)
        return;
    XString const fullPath = fileRow->GetPath();
    // Rows of the volume list are entered without an existence check.
    if (m_Directory.GetPath() == kRootDriveStr) {
        // A volume is entered where it is mounted.
        SetPath(fullPath.CStr(), true);
        return;
    }
    if (!fileRow->FileExists())
        return;
    // Elsewhere a missing file is ignored. A double click on the name column renames when renaming
    // is allowed, a file is reported through FileDoubleClickedSignal, and a folder is opened.
    if (m_AllowsRenaming && column == 1) {
        m_List->RenameRowColumn(row, 1);
        return;
    }
    if (!fileRow->IsDirectory()) {
        FileDoubleClickedSignal.emit(fullPath.CStr());
        return;
    }
    SetPath(fullPath.CStr(), true);
}

void XQFileBrowser::ReceiveMessage(XMessage* message)
{
    // A change of volumes matters only while the volume list is shown.
    if (message != nullptr && message->GetCode() == kXMsgVolumesChanged && isRoot(m_Directory.GetPath()))
        Refresh();
    XQView::ReceiveMessage(message);
}

void XQFileBrowser::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Other codes, and notices that come before the list exists, go to the base class.
    if ((code != kParamChanged && code != kParamInputChanged) || m_List == nullptr) {
        XQView::ParamMessage(code, param, userData);
        return;
    }
    if (param == &m_FilterParam) {
        // A new filter re-reads the folder and rebuilds the list.
        Refresh();
        return;
    }
    if (param == &m_DirTreeParam) {
        // The folder popup's value is a component index, and pathUpTo cuts the current path there.
        // Value 2 of {x, "/", "a", "b"} opens "/a/".
        int32_t const v = static_cast<int32_t>(param->GetValue());
        SetPath(pathUpTo(PathComponents(m_Directory.GetPath()), v).CStr(), true);
        return;
    }
    XQView::ParamMessage(code, param, userData);
}

// ---- Display procedures -----------------------------------------------------------------------

char const* CurrentPathStrProc(XParam*, double, XParamUserWord browserWord, XParamUserWord)
{
    static XString s_Text;
    auto* browser = reinterpret_cast<XQFileBrowser*>(browserWord);
    if (browser == nullptr) {
        s_Text = "Error";
        return s_Text.CStr();
    }
    XString path = browser->GetListing().GetPath();
    // A single space is shown when there is no path, and the root name when the volume list is
    // shown.
    if (path.Length() == 0) {
        s_Text = " ";
        return s_Text.CStr();
    }
    if (path == kRootDriveStr) {
        s_Text = kRootDriveStr;
        return s_Text.CStr();
    }
    path.EnsureDelimited();
    // Paths not starting with '/' begin with a drive. It is shown by the application's display
    // name, or the whole path becomes "[Missing]" when the first component is not a drive.
    if (!path.StartsWith('/')) {
        int const slash = path.IndexOfChar('/');
        XString const drive = path.SubString(0, slash);
        if (XIsDrive(drive.CStr()))
            path = displayNameOf(drive.CStr()) + path.SubString(slash);
        else
            path = "[Missing]";
    }
    // Every ':' is shown as '|'.
    s_Text = path.ReplaceCharacter(':', '|');
    return s_Text.CStr();
}

char const* DirTreeStrProc(XParam*, double value, XParamUserWord browserWord)
{
    static XString s_Text;
    auto* browser = reinterpret_cast<XQFileBrowser*>(browserWord);
    std::vector<XString> const components =
        browser != nullptr ? XQFileBrowser::PathComponents(browser->GetListing().GetPath()) : std::vector<XString>();
    // Each value is a component index into the current path; an index out of range, or a missing
    // browser, shows "Error".
    if (browser == nullptr || value < 0 || value >= static_cast<double>(components.size())) {
        s_Text = "Error";
        return s_Text.CStr();
    }
    XString component = components[static_cast<size_t>(value)];
    // A drive component shows its display name, and ':' becomes '|' as in the path line.
    if (XIsDrive(component.CStr()))
        component = displayNameOf(component.CStr());
    s_Text = component.ReplaceCharacter(':', '|');
    return s_Text.CStr();
}

char const* FileDialogFilterStrProc(XParam*, double value, XParamUserWord filterListWord)
{
    static XString s_Text;
    auto const* filters = reinterpret_cast<XStringArray const*>(filterListWord);
    if (filters == nullptr) {
        s_Text = "error";
        return s_Text.CStr();
    }
    double const index = value < 0 ? -1.0 : value;
    // A negative or out-of-range value returns the previous text unchanged.
    if (index < 0 || index >= filters->size())
        return s_Text.CStr();
    XString const& entry = (*filters)[static_cast<int>(static_cast<uint32_t>(index))];
    int const bar = entry.IndexOfChar('|');
    // Only the description before '|' is shown.
    s_Text = bar >= 0 ? entry.SubString(0, bar) : entry;
    return s_Text.CStr();
}

bool IsVisibleFile(char const* path)
{
    XString const target(path != nullptr ? path : "");
    char const drive = target.GetDriveLetter();
    XString const list(invisiblePaths);
    XString targetExtension;
    target.GetExtension(targetExtension);
    int start = 0;
    // start runs to one past the end so the last word is read; empty words from ";;" are skipped.
    while (start <= list.Length()) {
        int end = list.IndexOfChar(start, ';');
        if (end < 0)
            end = list.Length();
        XString const word = list.SubString(start, end);
        start = end + 1;
        if (word.Length() == 0)
            continue;
        char const wordDrive = word.GetDriveLetter();
        // A word with a drive letter is skipped on other drives, compared ignoring case.
        if (wordDrive != 0 && std::tolower(static_cast<unsigned char>(wordDrive))
                                  != std::tolower(static_cast<unsigned char>(drive)))
            continue;
        // "*.sys" hides every path whose extension is "sys" in any case.
        if (word.Contains("*.")) {
            XString wordExtension;
            word.GetExtension(wordExtension);
            if (wordExtension.EqualsIgnoreCase(targetExtension))
                return false;
            continue;
        }
        // Containment is tried only for words without a drive. A word with a drive hides only that
        // exact path, in any case, and not what lies inside it.
        if (wordDrive == 0 && target.ContainsIgnoreCase(word.CStr()))
            return false;
        if (target.EqualsIgnoreCase(word))
            return false;
    }
    return true;
}
