#pragma once
// What the file browser tests share: a real temporary folder filled with a few files and
// folders, a browser in a window-like parent, the texts of the browser's rows, an answerer
// for the message boxes and questions that come up while the browser works, and a user at
// a popup's menu.

#include "DialogTestSupport.h"

#include "gui/dialogs/XFileRow.h"
#include "gui/dialogs/XQFileBrowser.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XQMenu.h"
#include "gui/lists/XTextEditView.h"
#include "tests/runtime/FileTestFolder.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Answers every dialog that comes up modal: keeps its title and text, lets the test act on
// it (type a name, say), then presses the given key.
class ModalAnswerer : public juce::Timer
{
public:
    explicit ModalAnswerer(juce::KeyPress key = juce::KeyPress(juce::KeyPress::returnKey)) : m_Key(key)
    {
        startTimer(5);
    }
    ~ModalAnswerer() override { stopTimer(); }

    void timerCallback() override
    {
        auto* box = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        if (box == nullptr || box == m_Last)
            return;
        m_Last = box;
        titles.push_back(box->GetWindowTitle().CStr());
        texts.push_back(box->GetMessageText().CStr());
        if (onDialog)
            onDialog(*box);
        juce::KeyPress key = m_Key;
        if (keys.size() > texts.size() - 1)
            key = keys[texts.size() - 1];
        m_Last = nullptr;
        box->keyPressed(key);
    }

    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::vector<juce::KeyPress> keys;   // per dialog, in order; the default key after
    std::function<void(XQOKDialog&)> onDialog;

private:
    juce::KeyPress m_Key;
    XQOKDialog* m_Last = nullptr;
};

// Stands in for the user at a popup's menu: notes the entries shown and picks one by its
// text (nothing when it is not there).
struct PopupMenuUser
{
    static inline std::vector<std::string> shown;
    static inline std::string pick;

    static int Run(juce::PopupMenu const& menu, XPoint const&)
    {
        shown.clear();
        int chosen = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
            shown.push_back(it.getItem().text.toStdString());
            if (it.getItem().text.toStdString() == pick)
                chosen = it.getItem().itemID;
        }
        return chosen;
    }
    // Opens the popup's menu and picks the entry; the entries shown.
    static std::vector<std::string> Choose(XPopupMenu& popup, std::string const& entry)
    {
        pick = entry;
        XQMenu::SetMenuRunner(Run);
        popup.OpenMenu();
        XQMenu::SetMenuRunner(nullptr);
        return shown;
    }
};

// The file names the browser lists, in order.
inline std::vector<std::string> FileNames(XQFileBrowser& browser)
{
    std::vector<std::string> names;
    XListView* list = browser.GetList();
    for (int32_t i = 0; i < list->GetRowCount(); ++i) {
        XString text;
        list->GetRow(i)->GetFieldText(1, text);
        names.push_back(text.CStr());
    }
    return names;
}

class FileBrowserTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The list's and the popups' drawing, as a program's start-up registers it.
        VelLists_Register();
        VelMenus_Register();
        ASSERT_TRUE(m_Folder.IsValid());
        m_Path = m_Folder.Path() + "/";
    }
    void TearDown() override
    {
        m_Browser.reset();
        m_Window.reset();
        DialogTest::TearDown();
    }

    void MakeFile(std::string const& name, char const* text = "x")
    {
        std::ofstream(m_Folder / name) << text;
    }
    void MakeFolder(std::string const& name) { std::filesystem::create_directories(m_Folder / name); }

    // A browser with the given options, its first path set, then attached to a window.
    XQFileBrowser& Attach(std::function<void(XQFileBrowser&)> configure = {}, XRect frame = XRect(0, 0, 420, 360))
    {
        m_Window = std::make_unique<TestWindow>(XRect(0, 0, frame.right + 10, frame.bottom + 10),
                                                SkinColor("windowBackground"));
        m_Browser = std::make_unique<XQFileBrowser>("browser");
        m_Browser->SetFrame(frame);
        if (configure)
            configure(*m_Browser);
        m_Browser->SetPath(m_Path.c_str(), true);
        m_Window->AddChild(m_Browser.get());
        return *m_Browser;
    }

    // The name column of every row, in list order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        XListView* list = m_Browser->GetList();
        for (int32_t i = 0; i < list->GetRowCount(); ++i) {
            XString text;
            list->GetRow(i)->GetFieldText(1, text);
            names.push_back(text.CStr());
        }
        return names;
    }
    int32_t RowOf(char const* name) const
    {
        std::vector<std::string> const names = Names();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    static std::string PathText(XQFileBrowser& browser) { return browser.GetPathParam().GetDisplayStr(); }

    TempFolder m_Folder;
    std::string m_Path;
    std::unique_ptr<TestWindow> m_Window;
    std::unique_ptr<XQFileBrowser> m_Browser;
};
