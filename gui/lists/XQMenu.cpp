#include "gui/lists/XQMenu.h"

#include "foundation/XString.h"
#include "gui/controls/XControl.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"
#include "runtime/XToolkitText.h"

namespace {

char const kKeyTextMark[] = "<end>";

// The toolkit's own menu, shown asynchronously and waited for in the framework's modal
// step: the toolkit's synchronous show would stop the application looper while it is up.
int runToolkitMenu(juce::PopupMenu const& menu, XPoint const& at)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || !XHaveDisplay())
        return 0;
    struct Outcome
    {
        bool done = false;
        int result = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    juce::PopupMenu shown(menu);
    shown.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(juce::Rectangle<int>(at.x, at.y, 1, 1)),
                        [outcome](int result) {
                            outcome->result = result;
                            outcome->done = true;
                        });
    while (!outcome->done && XGuiModalStep()) {
    }
    if (!outcome->done) {
        // The program is quitting: take the menu down rather than leave it to the toolkit.
        juce::PopupMenu::dismissAllActiveMenus();
        return 0;
    }
    return outcome->result;
}

XMenuRunner gRunner = runToolkitMenu;

} // namespace

XUString BuildItemText(XUString const& text, XUString const& key)
{
    if (key.Length() == 0)
        return text;
    XUString built(text);
    built += kKeyTextMark;
    built += key;
    return built;
}

void XQMenu::SetMenuRunner(XMenuRunner runner)
{
    gRunner = runner != nullptr ? runner : runToolkitMenu;
}

XQMenu::XQMenu(char const* name, bool dynamic) : m_Dynamic(dynamic), m_JUCEMenu(std::make_unique<juce::PopupMenu>())
{
    SetName(name);
}

XQMenu::~XQMenu()
{
    m_JUCEMenu.reset();
    for (XMenuItem* item : m_Items)
        delete item;
    m_Items.clear();
    DeleteDynamicMenuItems();
}

void XQMenu::ParseDesc(XMessage& desc)
{
    bool flag = false;
    if (desc.FindBool("valuetree", &flag) == kXNoErr)
        m_ValueTree = flag;
    if (desc.FindBool("dynamic", &flag) == kXNoErr) {
        m_Dynamic = flag;
    } else {
        ForEachStyleWord(desc, [this](XString const& word) {
            if (word.CompareIgnoreCase("dynamic") == 0)
                m_Dynamic = true;
        });
    }
    int limit = 0;
    if (desc.FindInt32("maxItemsPerColumn", &limit) == kXNoErr)
        m_ColumnLimit = limit;
    if (m_Dynamic)
        m_Rebuild = true;
}

// ---- Building --------------------------------------------------------------------------------

void XQMenu::append(XMenuItem* item)
{
    m_Items.push_back(item);
    m_Rebuild = true;
}

void XQMenu::AddSpacer()
{
    append(new XSpacerItem);
}

void XQMenu::AddCommandItem(char const* name)
{
    append(new XCommandItem(name));
}

void XQMenu::AddTextItem(XUString const& text, bool checked)
{
    append(new XTextItem(text, checked));
}

void XQMenu::AddMessageItem(XUString const& text, XMessage* msg, XHandler* target)
{
    append(new XMessageItem(text, msg, target));
}

void XQMenu::AddSubMenu(XUString const& text, XQMenu* menu)
{
    if (menu != nullptr)
        append(new XSubMenuItem(text, menu));
}

void XQMenu::ClearMenuItems()
{
    for (XMenuItem* item : m_Items)
        delete item;
    m_Items.clear();
    m_Rebuild = true;
}

void XQMenu::RemoveCmdItem(char const* name)
{
    if (name == nullptr)
        return;
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
        if ((*it)->GetMenuItemClass() != kMenuItemCommand)
            continue;
        auto* command = static_cast<XCommandItem*>(*it);
        if (command->GetCommandName() == name) {
            m_Items.erase(it);
            delete command;
            return;
        }
    }
}

// ---- Opening ---------------------------------------------------------------------------------

void XQMenu::Open(XPoint const& at, IViewContainer*, XMessage*, XFont*)
{
    Open(at, nullptr, nullptr);
}

void XQMenu::Dispose(XQMenu* menu)
{
    if (menu == nullptr)
        return;
    if (!menu->m_Showing) {
        delete menu;
        return;
    }
    // Its modal loop still runs inside Open, which goes on with the menu once the toolkit
    // has closed it; the toolkit's own copy is taken down now, as nothing it offers applies.
    if (!menu->m_Disposed) {
        menu->m_Disposed = true;
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

void XQMenu::Open(XPoint const& at, XArray<XPoint>*, XMessage* msg)
{
    // Opened again from its own modal loop (a timer, a message): the one showing answers,
    // and rebuilding now would change the items it answers with.
    if (m_JUCEMenu == nullptr || m_Showing)
        return;
    AboutToOpen();
    m_Showing = true;
    int const result = gRunner(*m_JUCEMenu, at);
    m_Showing = false;
    if (m_Disposed) {
        // Given up while it showed: its owner has let go of it, and of what it offered.
        m_ClosedSignal.emit();
        delete this;
        return;
    }
    XMenuItem* chosen = ItemForResult(result);
    if (chosen != nullptr)
        chosen->Execute(msg);
    m_ItemSelectedSignal.emit(chosen);
    Close(true);
}

void XQMenu::Close(bool)
{
    if (m_JUCEMenu == nullptr)
        return;
    if (m_Showing)
        juce::PopupMenu::dismissAllActiveMenus();
    m_ClosedSignal.emit();
}

// ---- The toolkit menu ------------------------------------------------------------------------

bool XQMenu::usesShownList()
{
    if (!m_Dynamic || m_Items.empty() || m_Items.front() == nullptr || !m_Items.front()->IsParamItem())
        return false;
    XParam* param = static_cast<XParamItem*>(m_Items.front())->GetParam();
    return param != nullptr && param->GetMax() > 1.0;
}

std::vector<XMenuItem*> const& XQMenu::listInUse()
{
    return usesShownList() ? m_Shown : m_Items;
}

void XQMenu::AboutToOpen()
{
    if (m_Rebuild || m_Dynamic)
        RebuildQMenu();
    RebuildJUCEMenuTree();
}

void XQMenu::RebuildQMenu()
{
    if (!m_Rebuild && !m_Dynamic)
        return;
    if (usesShownList())
        RebuildDynamicParamMenu();
    m_ResultIds.clear();
    fillToolkitMenu(listInUse(), m_ResultIds, false);
    m_Rebuild = false;
}

void XQMenu::RebuildJUCEMenuTree()
{
    m_ResultIds.clear();
    rebuildTree(m_ResultIds);
}

void XQMenu::rebuildTree(std::vector<XMenuItem*>& ids)
{
    fillToolkitMenu(listInUse(), ids, true);
}

void XQMenu::fillToolkitMenu(std::vector<XMenuItem*> const& list, std::vector<XMenuItem*>& ids, bool wholeTree)
{
    m_JUCEMenu->clear();
    // The toolkit copies a submenu when it is attached, so the tree below an entry is
    // brought up to date before the entry is added.
    for (XMenuItem* item : list) {
        if (item == nullptr)
            break;
        if (!item->IsSubMenu() || item->GetMenu() == nullptr)
            continue;
        if (wholeTree)
            item->GetMenu()->rebuildTree(ids);
    }
    for (XMenuItem* item : list) {
        if (item == nullptr)
            break;
        if (!wholeTree && item->IsSubMenu() && item->GetMenu() != nullptr)
            item->GetMenu()->AboutToOpen();
        addToToolkitMenu(item, ids);
    }
}

void XQMenu::addToToolkitMenu(XMenuItem* item, std::vector<XMenuItem*>& ids)
{
    XUString const text = item->GetItemText();
    XUString const key = item->GetKeyText();
    switch (item->GetMenuItemClass()) {
    case kMenuItemSpacer: {
        // Added as an entry of its own: the toolkit's addSeparator folds a second one in a
        // row into the first, and each spacer is to show.
        juce::PopupMenu::Item separator;
        separator.isSeparator = true;
        m_JUCEMenu->addItem(std::move(separator));
        return;
    }
    case kMenuItemSubMenu: {
        XQMenu* sub = item->GetMenu();
        m_JUCEMenu->addSubMenu(ToJuceString(text.CStr()), sub != nullptr ? *sub->m_JUCEMenu : juce::PopupMenu(),
                               item->CanDo(nullptr));
        return;
    }
    default:
        break;
    }
    ids.push_back(item);
    // The toolkit keeps the key text apart: what follows the mark is shown at the right.
    juce::String const built = ToJuceString(BuildItemText(text, key).CStr());
    juce::PopupMenu::Item entry(built.upToFirstOccurrenceOf(kKeyTextMark, false, false));
    entry.shortcutKeyDescription = built.fromFirstOccurrenceOf(kKeyTextMark, false, false);
    entry.itemID = static_cast<int>(ids.size());
    entry.isEnabled = item->CanDo(nullptr);
    entry.isTicked = item->IsChecked();
    m_JUCEMenu->addItem(std::move(entry));
}

XMenuItem* XQMenu::ItemForResult(int id) const
{
    if (id <= 0 || static_cast<size_t>(id) > m_ResultIds.size())
        return nullptr;
    return m_ResultIds[static_cast<size_t>(id) - 1];
}
