/*
 * Implements the menu items that stand for one parameter value or a registered command, and the
 * item that posts a stored message. Parameter items read their parameter at every query, so their
 * tick and text follow its current value. Command items look up their command by name on every
 * call and send the run-command request through the application. Texts are cached in members but
 * are refreshed whenever the state behind them may have changed.
 */
#include "gui/lists/XMenuItem.h"

#include "model/XCommand.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "runtime/XApplication.h"
#include "runtime/XHandler.h"
#include "runtime/XMessage.h"
#include "runtime/XMessenger.h"

namespace {

// The parameter's display text for the value as the menus show it: translated by the
// application ("MainMenu"), or the plain display text in a program without one.
XUString paramText(XParam* param, float value)
{
    // With an application, its translation is used; without one, a null display string becomes
    // empty text instead of a string built from null.
    if (XApplication* app = XApplication::GetInstance())
        return app->TranslateParamStr(param, value);
    char const* display = param->GetDisplayStr(static_cast<double>(value));
    return XUString(display != nullptr ? display : "");
}

} // namespace

bool IsOnOffParam(XParam* param)
{
    // A null parameter is never on/off, so callers need not test for null first.
    return param != nullptr && param->GetUnits() == kUnitsOnOff;
}

// ---- XParamItem ------------------------------------------------------------------------------

XParamItem::XParamItem(XParam* param, float value, XUString const& text, char const* path)
    : m_Path(path != nullptr ? path : ""), m_Param(param), m_Match(value), m_Text(text)
{
}

bool XParamItem::isOnOffSwitch() const
{
    return IsOnOffParam(m_Param);
}

int32_t XParamItem::GetCheckType()
{
    // Check types: 0 means no tick at all, 2 means one value among several (a non-switch or a
    // dynamic item), and 1 means a plain switch's tick.
    if (m_NoCheck || m_Param == nullptr)
        return 0;
    if (!m_Param->IsSwitch() || IsDynamic())
        return 2;
    return 1;
}

bool XParamItem::IsChecked()
{
    // Check type 0 short-circuits first, so a null parameter is never read; the test is exact
    // equality after the match is widened to double.
    return GetCheckType() != 0 && m_Param->GetValue() == static_cast<double>(m_Match);
}

void XParamItem::SetIsChecked(bool on)
{
    if (m_Param == nullptr)
        return;
    // Unchecking a switch writes the match value too: nothing calls this with false, and
    // which other value it should write is not known here.
    if (on || m_Param->IsSwitch())
        m_Param->ReadValue(static_cast<double>(m_Match), true);
}

void XParamItem::Execute(XMessage*)
{
    if (m_Param == nullptr)
        return;
    // A static on/off item toggles rather than writing its match, so choosing it flips the current
    // state whatever value the item was made with.
    if (isOnOffSwitch() && !IsDynamic()) {
        // One step up from the last step wraps to the first: a toggle.
        m_Param->DeltaSteps(1, true);
        return;
    }
    m_Param->ReadValue(static_cast<double>(m_Match), true);
}

XUString XParamItem::GetItemText()
{
    // A null parameter gets fixed error text, and value items always rebuild their text from the
    // match. A static switch keeps a given text or, if it has none, shows the parameter's current
    // value without caching it.
    if (m_Param == nullptr)
        m_Text = "param not found";
    else if (!isOnOffSwitch() || IsDynamic())
        m_Text = paramText(m_Param, m_Match);
    else if (m_Text.Length() == 0)
        return paramText(m_Param, static_cast<float>(m_Param->GetValue()));
    return m_Text;
}

// ---- XCommandItem ----------------------------------------------------------------------------

XCommandItem::XCommandItem(char const* name) : m_Name(name != nullptr ? name : "")
{
}

XUString XCommandItem::GetItemText()
{
    // A dynamic title is read again on every call; a fixed title is read only the first time.
    if (XCommand* command = FindCommand(m_Name.CStr())) {
        if (m_Title.Length() == 0 || command->IsDynamicTitle())
            m_Title = command->GetTranslatedTitle();
    } else if (m_Title.Length() == 0) {
        // While no command exists and no title is cached, the name followed by " - NA" is cached
        // as the title.
        m_Title = m_Name + " - NA";
    }
    return m_Title;
}

XUString XCommandItem::GetKeyText()
{
    XCommand* command = FindCommand(m_Name.CStr());
    char const* key = command != nullptr ? command->GetHotKey() : nullptr;
    return XUString(key != nullptr ? key : "");
}

bool XCommandItem::CanDo(XMessage* msg)
{
    XCommand* command = FindCommand(m_Name.CStr());
    return command != nullptr && command->CanDo(msg);
}

bool XCommandItem::IsChecked()
{
    XCommand* command = FindCommand(m_Name.CStr());
    return command != nullptr && command->IsChecked();
}

void XCommandItem::Execute(XMessage* msg)
{
    // The caller's message is copied so that its fields go with the request; its code is then
    // overwritten and the name is added under "commandname".
    XMessage request = msg != nullptr ? *msg : XMessage(kXMsgRunCommand);
    request.SetCode(kXMsgRunCommand);
    request.AddString("commandname", m_Name.CStr());
    XApplication* app = XApplication::GetInstance();
    XMessenger(app, app).SendMessage(&request);
}

// ---- XMessageItem ----------------------------------------------------------------------------

XMessageItem::XMessageItem(XUString const& text, XMessage* msg, XHandler* target)
    : m_Text(text), m_Target(target), m_Message(msg)
{
}

XMessageItem::~XMessageItem()
{
    // The item owns the message it was given at construction.
    delete m_Message;
}

void XMessageItem::Execute(XMessage*)
{
    // If either the target or the message is null, choosing the item does nothing.
    if (m_Target == nullptr || m_Message == nullptr)
        return;
    m_Target->PostMessage(m_Message);
}
