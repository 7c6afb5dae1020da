// The parameter menus of XQMenu: value items made from a parameter's range, and the
// regeneration of dynamic menus at every opening, with value trees grouped into submenus.

#include "gui/lists/XQMenu.h"

#include <algorithm>
#include <cstring>

#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"

namespace {

// More values than this make no menu: a parameter of that size is not a list to pick from.
constexpr uint32_t kMaxValueItems = 1025;

// Maximum minus minimum plus one, cut toward zero into 0 .. 4294967295.
uint32_t valueCount(XParam* param)
{
    double const count = param->GetMax() - param->GetMin() + 1.0;
    if (!(count > 0.0))
        return 0;
    if (count >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(count);
}

// Calls visit(value) for each value, in single precision as the items keep them.
template <class Visit>
void forEachValue(XParam* param, uint32_t count, Visit visit)
{
    float value = static_cast<float>(param->GetMin());
    for (uint32_t i = 0; i < count; ++i, value += 1.0f)
        visit(value);
}

XUString translated(char const* context, XString const& text)
{
    if (XApplication* app = XApplication::GetInstance())
        return app->Translate(context, text.CStr());
    return text;
}

} // namespace

void XQMenu::AddParamItem(XParam* param, bool dynamic, bool noCheck, XUString const& text)
{
    addParamPrivate(param, nullptr, dynamic, noCheck, text);
    m_Rebuild = true;
}

void XQMenu::AddParamItem(char const* path, bool dynamic, bool noCheck, XUString const& text)
{
    if (path == nullptr)
        return;
    addParamPrivate(FindParam(path), path, dynamic, noCheck, text);
    m_Rebuild = true;
}

void XQMenu::AddParamMatchItem(XParam* param, float value, XUString const& text)
{
    append(new XParamItem(param, value, text, nullptr));
}

void XQMenu::addParamPrivate(XParam* param, char const* path, bool dynamic, bool noCheck, XUString const& text)
{
    if (dynamic) {
        // The template item: regeneration makes the value items from it at every opening.
        m_Dynamic = true;
        auto* item = new XParamItem(param, 1.0f, text, path);
        item->SetDynamic(true);
        item->SetNoCheck(noCheck);
        m_Items.push_back(item);
        return;
    }
    if (param == nullptr || IsOnOffParam(param)) {
        auto* item = new XParamItem(param, 1.0f, text, path);
        item->SetNoCheck(noCheck);
        m_Items.push_back(item);
        return;
    }
    uint32_t const count = valueCount(param);
    if (count == 0 || count > kMaxValueItems)
        return;
    // Each value item shows the parameter's own text for its value; the text is not used.
    forEachValue(param, count, [&](float value) {
        auto* item = new XParamItem(param, value, XUString(""), path);
        item->SetNoCheck(noCheck);
        m_Items.push_back(item);
    });
}

void XQMenu::DeleteDynamicMenuItems()
{
    for (XMenuItem* item : m_Generated)
        delete item;
    m_Generated.clear();
    m_GeneratedMenus.clear();
    m_Shown.clear();
}

void XQMenu::RebuildDynamicParamMenu()
{
    if (!m_Dynamic)
        return;
    DeleteDynamicMenuItems();
    for (XMenuItem* entry : m_Items) {
        if (entry == nullptr)
            break;
        if (!entry->IsParamItem()) {
            if (std::find(m_Shown.begin(), m_Shown.end(), entry) == m_Shown.end())
                m_Shown.push_back(entry);
            continue;
        }
        XParam* param = static_cast<XParamItem*>(entry)->GetParam();
        if (param == nullptr || IsOnOffParam(param)) {
            auto* item = new XParamItem(param, 1.0f, XUString(""), nullptr);
            m_Shown.push_back(item);
            m_Generated.push_back(item);
            continue;
        }
        uint32_t const count = valueCount(param);
        if (count > kMaxValueItems)
            return; // the entries after this one are not taken either
        if (m_ValueTree) {
            generateValueTree(param);
            continue;
        }
        bool const noCheck = entry->GetCheckType() == 0;
        forEachValue(param, count, [&](float value) {
            auto* item = new XParamItem(param, value, XUString(""), nullptr);
            item->SetDynamic(true);
            item->SetNoCheck(noCheck);
            m_Shown.push_back(item);
            m_Generated.push_back(item);
        });
    }
}

XQMenu* XQMenu::findShownSubMenu(XUString const& title)
{
    for (auto it = m_Shown.rbegin(); it != m_Shown.rend(); ++it)
        if ((*it)->IsSubMenu() && (*it)->GetItemText() == title)
            return (*it)->GetMenu();
    return nullptr;
}

void XQMenu::generateValueTree(XParam* param)
{
    forEachValue(param, valueCount(param), [&](float value) {
        // The raw value text: the display text would already have dropped the group.
        char const* raw = param->GetStr(static_cast<double>(value));
        XString const text(raw != nullptr ? raw : "");
        char const* colon = std::strchr(text.CStr(), ':');
        XString const group = colon != nullptr ? XString(text.CStr(), static_cast<int>(colon - text.CStr())) : text;
        XString rest = colon != nullptr ? XString(colon + 1) : XString();
        if (char const* lineEnd = std::strpbrk(rest.CStr(), "\r\n"))
            rest = XString(rest.CStr(), static_cast<int>(lineEnd - rest.CStr()));
        if (rest.Length() == 0) {
            auto* item = new XParamItem(param, value, text, nullptr);
            m_Shown.push_back(item);
            m_Generated.push_back(item);
            return;
        }
        XUString const title = translated("MainMenu", group);
        XQMenu* sub = findShownSubMenu(title);
        if (sub == nullptr) {
            m_GeneratedMenus.push_back(std::make_unique<XQMenu>(group.CStr(), false));
            sub = m_GeneratedMenus.back().get();
            sub->m_ColumnLimit = m_ColumnLimit;
            auto* item = new XSubMenuItem(title, sub);
            m_Shown.push_back(item);
            m_Generated.push_back(item);
        }
        sub->m_Items.push_back(new XParamItem(param, value, rest, nullptr));
        sub->m_Rebuild = true;
    });
}
