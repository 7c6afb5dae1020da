/*
 * Keeps a case-blind name registry of property-data objects, a watcher list for each object, and a
 * proxy that forwards to one chosen object; it also formats numbers for display. Register and the
 * destructor add and remove lower-cased keys in the never-destroyed map, and Lookup reads it.
 * Every watcher list is read and changed under s_WatcherLock. NotifyPropertyWatchers calls each
 * watcher while that lock is held. The proxy watches every target but passes on only the notices
 * of its active target, which selectByValue picks from the selector's value. DoubleToString and
 * LongToString print the digits without a sign, then groupThousands adds the commas, then the
 * minus goes in front.
 */
#include "model/XPropertyData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/XParam.h"

XMutex IPropertyData::s_WatcherLock;

namespace
{
// From lower-cased name to object. Never destroyed, so that an object destroyed late in
// the process's exit can still leave it.
StringToPtrMap<IPropertyData>& propertyRegistry()
{
    static auto* registry = new StringToPtrMap<IPropertyData>();
    return *registry;
}

// Inserts "," between groups of three of the digits that start at `start`.
void groupThousands(XString& text, int start)
{
    // Counts the digits from start and stops at the first non-digit. For "1234567.89" the count is
    // 7 and it stops at '.'.
    int digits = 0;
    while (start + digits < text.Length() && text.GetCh(static_cast<unsigned int>(start + digits)) >= '0'
           && text.GetCh(static_cast<unsigned int>(start + digits)) <= '9')
        ++digits;
    if (digits == 0)
        return;
    XString grouped;
    grouped.Append(text.CStr(), start);
    // lead is the size of the first group. 7 digits give 7-3*2=1, so commas go before digits 1 and
    // 4 and the text becomes "1,234,567.89". 6 digits give 3 and 3 digits give 3, which means no
    // comma.
    const int lead = digits - 3 * ((digits - 1) / 3);
    for (int i = 0; i < digits; ++i)
    {
        if (i >= lead && (i - lead) % 3 == 0)
            grouped += ',';
        grouped += text.GetCh(static_cast<unsigned int>(start + i));
    }
    // Appends whatever follows the digits unchanged, such as ".89".
    grouped += text.CStr() + start + digits;
    text = grouped;
}
} // namespace

// ---- Number display ---------------------------------------------------------------------

void DoubleToString(XString& out, double value, int decimals, bool trim)
{
    // Printing the magnitude keeps the digits at position 0 for groupThousands. For example,
    // -1234.5 with 2 decimals gives "1234.50", then "1,234.50", then "-1,234.50".
    const bool negative = value < 0.0;
    if (negative)
        value = -value;
    const int d = (decimals >= 0 && decimals <= 9) ? decimals : 2;
    char format[8];
    std::snprintf(format, sizeof format, "%%.%df", d);
    char buffer[400]; // room for the largest double in full
    std::snprintf(buffer, sizeof buffer, format, value);
    XString text(buffer);
    if (trim && d > 2)
    {
        // Only the last d-2 characters are checked. 1.5 with 4 decimals prints "1.5000" and is cut
        // to "1.50". "1.2340" ends in "40" and stays as it is.
        const int cut = d - 2;
        const int length = text.Length();
        bool allZero = length >= cut;
        for (int i = length - cut; allZero && i < length; ++i)
            allZero = text.GetCh(static_cast<unsigned int>(i)) == '0';
        if (allZero)
            text.SetLength(length - cut);
    }
    groupThousands(text, 0);
    if (negative)
        text = XString("-") + text;
    out = text;
}

void LongToString(XString& out, int32_t value)
{
    const bool negative = value < 0;
    // Negating in unsigned avoids overflow for the lowest int32_t. 0u - 0x80000000 is 2147483648,
    // which ends up as "-2,147,483,648".
    const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", magnitude);
    XString text(buffer);
    groupThousands(text, 0);
    if (negative)
        text = XString("-") + text;
    out = text;
}

// ---- IPropertyData ----------------------------------------------------------------------

IPropertyData::~IPropertyData()
{
    // An object with an empty name was never registered, so there is no key to remove.
    if (m_Name.Length() == 0)
        return;
    XString key = m_Name.ToLowerCase();
    // The entry is removed only when it leads to this object, so another object's registration is
    // left alone.
    if (propertyRegistry().Get(key.CStr()) == this)
        propertyRegistry().Remove(key.CStr());
}

// These base answers describe an object with no properties: reads give zero, false or null, and
// writes are ignored.
void IPropertyData::PropertyChanged(IPropertyData*, unsigned int) {}
unsigned int IPropertyData::CountProperties() { return 0; }
int32_t IPropertyData::GetPropertyInfo(unsigned int, XString*) { return kPropTypeNone; }
unsigned int IPropertyData::CountInstances(unsigned int) { return 1; }
bool IPropertyData::GetPropValueBool(unsigned int, unsigned int) { return false; }
int32_t IPropertyData::GetPropValueLong(unsigned int, unsigned int) { return 0; }
float IPropertyData::GetPropValueFloat(unsigned int, unsigned int) { return 0.0f; }
double IPropertyData::GetPropValueDouble(unsigned int, unsigned int) { return 0.0; }
XParam* IPropertyData::GetPropParam(unsigned int, unsigned int) { return nullptr; }
void IPropertyData::SetPropValueBool(unsigned int, bool, unsigned int) {}
void IPropertyData::SetPropValueLong(unsigned int, int32_t, unsigned int) {}
void IPropertyData::SetPropValueFloat(unsigned int, float, unsigned int) {}
void IPropertyData::SetPropValueDouble(unsigned int, double, unsigned int) {}
void IPropertyData::SetPropValueString(unsigned int, XString&, unsigned int) {}

void IPropertyData::GetPropValueString(unsigned int property, XString& out, unsigned int)
{
    switch (GetPropertyInfo(property, nullptr))
    {
    case kPropTypeNone:
        out = "invalid";
        break;
    case kPropTypeBool:
        out = GetPropValueBool(property, 0) ? "On" : "Off";
        break;
    // Whole numbers are printed here without thousands separators, unlike LongToString.
    case kPropTypeLong:
        out.Format("%d", static_cast<int>(GetPropValueLong(property, 0)));
        break;
    case kPropTypeFloat:
        DoubleToString(out, GetPropValueFloat(property, 0), 2, false);
        break;
    case kPropTypeDouble:
        DoubleToString(out, GetPropValueDouble(property, 0), 2, false);
        break;
    default:
        out = "";
        break;
    }
}

XStatus IPropertyData::Register(char const* name)
{
    if (!name || !*name)
        return kXErrBadArg;
    // The key is lower-cased, so "Load" and "load" are the same name.
    XString key = XString(name).ToLowerCase();
    StringToPtrMap<IPropertyData>& registry = propertyRegistry();
    // A taken name fails here, before m_Name is touched.
    if (registry.Find(key.CStr()))
        return kXErrFailed;
    m_Name = name;
    if (!registry.Set(key.CStr(), this))
    {
        // Clears the name so the object never keeps a name that the map does not hold, and so the
        // destructor looks up nothing.
        m_Name = "";
        return kXErrFailed;
    }
    return kXNoErr;
}

IPropertyData* IPropertyData::Lookup(char const* name)
{
    if (!name || !*name)
        return nullptr;
    XString key = XString(name).ToLowerCase();
    return propertyRegistry().Get(key.CStr());
}

void IPropertyData::AddPropertyWatcher(IPropertyWatcher* watcher)
{
    if (!watcher)
        return;
    XSmartLock lock(&s_WatcherLock);
    // Removes every earlier copy so the watcher is listed once, at the end.
    while (m_Watchers.IsInList(watcher))
        m_Watchers.RemoveItem(watcher);
    m_Watchers.AddItem(watcher);
    // This call runs under the lock. Because the lock is recursive, the watcher may add, remove or
    // notify from inside it.
    watcher->PropertyChanged(this, kAllProperties);
}

void IPropertyData::RemovePropertyWatcher(IPropertyWatcher* watcher)
{
    if (!watcher)
        return;
    XSmartLock lock(&s_WatcherLock);
    m_Watchers.RemoveItem(watcher);
}

void IPropertyData::NotifyPropertyWatchers(unsigned int property)
{
    XSmartLock lock(&s_WatcherLock);
    for (int32_t i = 0; i < m_Watchers.GetCount(); ++i)
        if (IPropertyWatcher* watcher = m_Watchers.GetItem(i))
            watcher->PropertyChanged(this, property);
}

int32_t IPropertyData::CountPropertyWatchers() const
{
    XSmartLock lock(&s_WatcherLock);
    return m_Watchers.GetCount();
}

// ---- XPropertyDataProxy -----------------------------------------------------------------

XPropertyDataProxy::XPropertyDataProxy() : XHandler("") {}

XPropertyDataProxy::~XPropertyDataProxy()
{
    if (m_Selector)
        m_Selector->RemoveWatcher(this);
    // Under the lock, stops watching each target and then the active one. In direct mode the
    // active target is not in m_Targets.
    XSmartLock lock(&s_WatcherLock);
    for (int32_t i = 0; i < m_Targets.GetCount(); ++i)
        if (IPropertyData* target = m_Targets.GetItem(i))
            target->RemovePropertyWatcher(this);
    if (IPropertyData* active = m_ActiveTarget.load())
        active->RemovePropertyWatcher(this);
}

void XPropertyDataProxy::AddTargetData(IPropertyData* target)
{
    if (!target)
        return;
    {
        XSmartLock lock(&s_WatcherLock);
        m_Targets.AddItem(target);
    }
    // The proxy now hears this target, but PropertyChanged forwards a notice only while the target
    // is active.
    target->AddPropertyWatcher(this);
}

void XPropertyDataProxy::selectByValue(double value)
{
    // Truncation is toward zero. 1.9 selects target 1, and -0.5 becomes -0.0, which passes >= 0.0
    // and selects target 0. An index past the end, or NaN, leaves no active target, so queries
    // give the defaults.
    const double index = std::trunc(value);
    XSmartLock lock(&s_WatcherLock);
    const int32_t count = m_Targets.GetCount();
    IPropertyData* chosen = nullptr;
    if (index >= 0.0 && index < static_cast<double>(count))
        chosen = m_Targets.GetItem(static_cast<int32_t>(index));
    m_ActiveTarget.store(chosen);
    // Watchers hear kAllProperties after every selection, even when the same target is chosen
    // again.
    NotifyPropertyWatchers(kAllProperties);
}

void XPropertyDataProxy::SetSelector(XParam* selector)
{
    if (!selector)
        return;
    XParam::Rewatch(m_Selector, selector, this, true);
    const double value = selector->GetValue();
    // A value that truncates below zero, such as -1, keeps the previous choice. An index that is
    // too large clears it instead.
    if (std::trunc(value) < 0.0)
        return;
    selectByValue(value);
}

void XPropertyDataProxy::SetActiveTarget(IPropertyData* target)
{
    {
        XSmartLock lock(&s_WatcherLock);
        if (m_Selector || m_Targets.GetCount() > 0)
            return; // the selector alone chooses
        // Stops watching the old target before the new one is watched.
        if (IPropertyData* active = m_ActiveTarget.load())
            active->RemovePropertyWatcher(this);
    }
    if (target)
        target->AddPropertyWatcher(this);
    // The kAllProperties that AddPropertyWatcher sends at once arrives before the store, so it is
    // not forwarded. The notice below covers it.
    m_ActiveTarget.store(target);
    NotifyPropertyWatchers(kAllProperties);
}

void XPropertyDataProxy::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && XParam::IsStaleNotice(*message))
        return;
    XHandler::ReceiveMessage(message);
}

void XPropertyDataProxy::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    // Bind notices end here and do not reach XHandler.
    if (!param || code == kParamBind)
        return;
    if (code == kParamGoingAway && param == m_Selector)
    {
        // Losing the selector leaves no active target. While targets are still listed,
        // SetActiveTarget keeps refusing.
        m_ActiveTarget.store(nullptr);
        m_Selector = nullptr;
    }
    else if ((code == kParamChanged || code == kParamInputChanged) && param == m_Selector)
    {
        const double value = param->GetValue();
        if (std::trunc(value) < 0.0)
            return;
        selectByValue(value);
    }
    XHandler::ParamMessage(code, param, userData);
}

void XPropertyDataProxy::PropertyChanged(IPropertyData* source, unsigned int property)
{
    // Notices from targets that are not active are dropped.
    if (source && source == m_ActiveTarget.load())
        NotifyPropertyWatchers(property);
}

unsigned int XPropertyDataProxy::CountProperties()
{
    // The active target is read once per query, so a selection made at the same moment cannot
    // split the call across two objects.
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->CountProperties() : 0;
}

int32_t XPropertyDataProxy::GetPropertyInfo(unsigned int property, XString* nameOut)
{
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->GetPropertyInfo(property, nameOut) : kPropTypeNone;
}

bool XPropertyDataProxy::GetPropValueBool(unsigned int property, unsigned int instance)
{
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->GetPropValueBool(property, instance) : false;
}

int32_t XPropertyDataProxy::GetPropValueLong(unsigned int property, unsigned int instance)
{
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->GetPropValueLong(property, instance) : 0;
}

float XPropertyDataProxy::GetPropValueFloat(unsigned int property, unsigned int instance)
{
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->GetPropValueFloat(property, instance) : 0.0f;
}

double XPropertyDataProxy::GetPropValueDouble(unsigned int property, unsigned int instance)
{
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->GetPropValueDouble(property, instance) : 0.0;
}

void XPropertyDataProxy::GetPropValueString(unsigned int property, XString& out, unsigned int instance)
{
    // With no active target, out is left untouched, whereas the base writes "invalid" or an empty
    // text.
    if (IPropertyData* active = m_ActiveTarget.load())
        active->GetPropValueString(property, out, instance);
}

XParam* XPropertyDataProxy::GetPropParam(unsigned int property, unsigned int instance)
{
    IPropertyData* active = m_ActiveTarget.load();
    return active ? active->GetPropParam(property, instance) : nullptr;
}
