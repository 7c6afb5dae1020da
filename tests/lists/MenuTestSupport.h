#pragma once
// What the menu tests share: the controls and menus joined to the view system for every
// case, and a scripted user in place of the toolkit's menu. The scripted user records every
// menu it is shown (as text, entry by entry, submenus indented) and where, and answers with
// the entry whose text it was told to pick, or with a dismissal.

#include "tests/controls/ControlTestSupport.h"

#include "gui/lists/XMenusModule.h"
#include "gui/lists/XQMenu.h"

#include <string>
#include <vector>

// One shown menu: its entries, one text each:
//   "---" a separator; "Name >" a submenu, its entries following indented by two spaces;
//   "Name [Key] *" an item with its key text and tick; " (off)" ends a disabled entry.
struct ShownMenu
{
    XPoint at;
    std::vector<std::string> entries;
};

class ScriptedUser
{
public:
    static ScriptedUser& Get()
    {
        static ScriptedUser user;
        return user;
    }
    // The next menus shown are answered with these texts in turn ("" dismisses);
    // once the list runs out every menu is dismissed.
    void Pick(std::vector<std::string> texts)
    {
        m_Picks = std::move(texts);
        m_Next = 0;
    }
    void Reset()
    {
        shown.clear();
        m_Picks.clear();
        m_Next = 0;
        whileShown = nullptr;
    }

    std::vector<ShownMenu> shown;
    // Runs while a menu is "up", before the answer (a stand-in for idle work).
    std::function<void()> whileShown;

    static int Run(juce::PopupMenu const& menu, XPoint const& at)
    {
        ScriptedUser& user = Get();
        ShownMenu record{at, {}};
        describe(menu, "", record.entries);
        user.shown.push_back(record);
        if (user.whileShown)
            user.whileShown();
        if (user.m_Next >= user.m_Picks.size())
            return 0;
        std::string const& pick = user.m_Picks[user.m_Next++];
        return pick.empty() ? 0 : find(menu, pick);
    }

private:
    static void describe(juce::PopupMenu const& menu, std::string const& indent, std::vector<std::string>& out)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
            juce::PopupMenu::Item const& item = it.getItem();
            std::string text = indent;
            if (item.isSeparator) {
                text += "---";
            } else {
                text += item.text.toStdString();
                if (item.subMenu != nullptr)
                    text += " >";
                if (item.shortcutKeyDescription.isNotEmpty())
                    text += " [" + item.shortcutKeyDescription.toStdString() + "]";
                if (item.isTicked)
                    text += " *";
                if (!item.isEnabled)
                    text += " (off)";
            }
            out.push_back(text);
            if (item.subMenu != nullptr)
                describe(*item.subMenu, indent + "  ", out);
        }
    }
    // The result id of the first enabled item with that text, depth first; 0 when none.
    static int find(juce::PopupMenu const& menu, std::string const& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
            juce::PopupMenu::Item const& item = it.getItem();
            if (item.subMenu != nullptr) {
                if (int id = find(*item.subMenu, text))
                    return id;
            } else if (item.isEnabled && item.itemID != 0 && item.text.toStdString() == text) {
                return item.itemID;
            }
        }
        return 0;
    }

    std::vector<std::string> m_Picks;
    size_t m_Next = 0;
};

class MenusTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        VelMenus_Register();
        ScriptedUser::Get().Reset();
        XQMenu::SetMenuRunner(ScriptedUser::Run);
    }
    void TearDown() override
    {
        XQMenu::SetMenuRunner(nullptr);
        ScriptedUser::Get().Reset();
        ControlsTest::TearDown();
    }

    static ScriptedUser& User() { return ScriptedUser::Get(); }
    // The entries of the last menu shown.
    static std::vector<std::string> LastShown()
    {
        return User().shown.empty() ? std::vector<std::string>{} : User().shown.back().entries;
    }
};

// Records, in order, what a menu's two signals report.
class MenuSignalLog : public XTrackable
{
public:
    explicit MenuSignalLog(XQMenu& menu)
    {
        menu.ItemSelectedSignal().connect(this, &MenuSignalLog::Selected);
        menu.ClosedSignal().connect(this, &MenuSignalLog::Closed);
    }
    void Selected(XMenuItem* item)
    {
        events.push_back(item != nullptr ? "selected " + std::string(item->GetItemText().CStr()) : "selected none");
    }
    void Closed() { events.push_back("closed"); }

    std::vector<std::string> events;
};
