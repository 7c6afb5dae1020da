// Menus built from outside names: the file browser's folder popup shows the names of the
// folders of a path, which may hold any bytes (a removable disc's folder names), and menus
// show item and submenu texts that come from templates and parameters. Each name reaches
// the toolkit's menu without fault, as the checked conversion reads it.
//
// The input is names, one a line. The first byte of a line chooses what the name becomes in
// the menu: a text item, a ticked one, a submenu with the name inside too, a spacer.

#include "FuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "FuzzToolkit.h"
#include "gui/controls/XControlsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XQMenu.h"
#include "model/FloatParam.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"
#include "runtime/XToolkitText.h"

#include <memory>
#include <string>
#include <vector>

namespace {

void start()
{
    fuzz::StartToolkit();
    static bool const started = [] {
        VelControls_Register();
        VelMenus_Register();
        return true;
    }();
    (void)started;
}

std::vector<std::string> splitLines(std::string const& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size() && lines.size() < 256) {
        size_t const end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

// The entries of a toolkit menu, submenus after their entry, one text each.
void entries(juce::PopupMenu const& menu, std::vector<std::string>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
        juce::PopupMenu::Item const& item = it.getItem();
        out.push_back(item.isSeparator ? std::string("---") : item.text.toStdString());
        if (item.subMenu != nullptr)
            entries(*item.subMenu, out);
    }
}

std::string shown(std::string const& name)
{
    return ToJuceString(name.c_str()).toStdString();
}

std::vector<std::string> const* gFolderNames = nullptr;

// As the file browser's folder popup names a path's folders.
char const* folderName(XParam*, double value, XParamUserWord)
{
    static std::string s_Text;
    size_t const index = value < 0 ? 0 : static_cast<size_t>(value);
    s_Text = gFolderNames != nullptr && index < gFolderNames->size() ? (*gFolderNames)[index] : "Error";
    return s_Text.c_str();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::string const overlong = "\xF0\x80\x80\x81";
    std::string folder;
    for (int i = 0; i < 63; ++i)
        folder += overlong;
    return {
        "tOpen\nkSaved\n-\nsRecent\ntCaf\xC3\xA9\n",
        "t" + overlong + overlong + overlong + overlong + "\nsDisc " + overlong + "\n",
        "t/\ntmedia\nt" + folder + "\n",
        "tCaf\xE9\nt\xED\xA0\x80\nt\xC0\xAF\nk\xF4\x90\x80\x80\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    start();
    std::vector<std::string> const lines = splitLines(std::string(reinterpret_cast<char const*>(data), size));

    // A menu of the names.
    std::vector<std::string> expected;
    std::vector<std::unique_ptr<XQMenu>> subs;
    XQMenu menu("fuzz", false);
    for (std::string const& line : lines) {
        char const kind = line.empty() ? 't' : line[0];
        std::string const name = line.empty() ? line : line.substr(1);
        XUString const text(name.c_str());
        switch (kind) {
        case '-':
            menu.AddSpacer();
            expected.push_back("---");
            break;
        case 's':
            subs.push_back(std::make_unique<XQMenu>("sub", false));
            subs.back()->AddTextItem(text, false);
            menu.AddSubMenu(text, subs.back().get());
            expected.push_back(shown(text.CStr()));
            expected.push_back(shown(text.CStr()));
            break;
        default:
            menu.AddTextItem(text, kind == 'k');
            expected.push_back(shown(text.CStr()));
            break;
        }
    }
    menu.AboutToOpen();
    std::vector<std::string> made;
    entries(menu.GetJUCEMenu(), made);
    FUZZ_CHECK(made == expected);

    // The folder popup of a path of those names.
    std::vector<std::string> folders;
    for (std::string const& line : lines)
        folders.push_back(XString(line.c_str()).ReplaceCharacter(':', '|').CStr());
    gFolderNames = &folders;
    XParamInfo info;
    info.Init();
    info.units = kUnitsWhole;
    info.min = 0;
    info.max = static_cast<double>(folders.size() - 1);
    info.numSteps = static_cast<uint32_t>(folders.size());
    FloatParam param;
    param.Configure(&info);
    param.SetStrProc(folderName, 0);
    {
        XPopupMenu popup;
        XMessage desc;
        desc.AddRect("frame", XRect(0, 0, 0, 0));
        desc.AddBool("dynamic", false);
        desc.AddPointer("param", &param);
        popup.ParseDesc(desc);
        popup.CreateMenu(); // as when the browser shows it
        XQMenu* popupMenu = popup.GetMenu();
        FUZZ_CHECK(popupMenu != nullptr);
        popupMenu->AboutToOpen();
        std::vector<std::string> items;
        entries(popupMenu->GetJUCEMenu(), items);
        // One entry a folder; the parameter's texts may be cut, so only their number is
        // the folders'.
        FUZZ_CHECK(items.size() == folders.size());
    }
    gFolderNames = nullptr;
    return 0;
}
