/*
 * Implements the parameter group as an ordered list of records, each holding a parameter, its id
 * and whether the group owns it. An id map serves lookups by id, and a name cache is filled by
 * lookups by name or path. Tables of info records become owned parameters, optionally registered
 * under prefix\name. Values move out to and back from the preferences, a message and an XML
 * element; preferences and messages skip parameters kept out of preferences, but the XML form
 * writes them. The destructor frees each owned parameter once and takes the group out of the group
 * registry.
 */
#include "model/XParamGroup.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"
#include "runtime/XToolkitText.h"

namespace {

// Records with this id are never entered in m_IdMap and are written by full path in the message
// form.
constexpr int32_t kNoPid = -1;

// WriteData and ReadData do nothing unless the descriptions or the values flag is set.
bool anyDataFlag(int32_t flags)
{
    return (flags & (kParamDataDescriptions | kParamDataValues)) != 0;
}

bool keptOutOfPrefs(XParam& param)
{
    return (param.GetFlags() & kParamFlagNotInPrefs) != 0;
}

} // namespace

// ---- Construction and membership ------------------------------------------------------------

XParamGroup::XParamGroup(char const* name) : XHandler(name), m_Name(name)
{
}

XParamGroup::~XParamGroup()
{
    // A parameter added twice as owned must still be destroyed only once.
    std::set<XParam*> destroyed;
    const int32_t count = m_Records.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        ParamRec* record = m_Records.GetItem(i);
        if (record == nullptr)
            continue;
        if (record->owned && record->param != nullptr && destroyed.insert(record->param).second)
            delete record->param;
        // The record itself is always freed, whether or not its parameter was owned.
        delete record;
    }
    // The maps are emptied after the deletions so that none of them is left pointing at a freed
    // parameter.
    m_Records.Clear();
    m_IdMap.RemoveAll();
    m_NameCache.RemoveAll();
    // A group registered with the application may still go before the process ends (one
    // that an engine embeds, say): no path of the group registry may lead to it then.
    ParamGroupRegistry().RemoveItemEverywhere(this);
}

XParam* XParamGroup::AllocParam(XParamInfo* info)
{
    return CreateParam(info, nullptr, 0, false);
}

void XParamGroup::AddParam(XParam* param, int32_t pid, bool owned)
{
    // A record is appended even when the same parameter or id is already present.
    if (pid != kNoPid)
        m_IdMap.Set(pid, param);
    m_Records.AddItem(new ParamRec{param, pid, owned});
}

void XParamGroup::AddParam(XParam* param, char const* path, int32_t pid, bool doRegister, bool owned)
{
    if (param == nullptr)
        return;
    // A failed registration deletes the parameter whatever owned says, and adds nothing, so the
    // caller must not use the pointer afterwards.
    if (doRegister && !param->Register("%s", path != nullptr ? path : ""))
    {
        delete param;
        return;
    }
    AddParam(param, pid, owned);
}

XParam* XParamGroup::AddParam(XParamInfo* info, char const* prefix, bool doRegister)
{
    if (info == nullptr || info->name[0] == '\0')
        return nullptr;
    XParam* param = AllocParam(info);
    if (param == nullptr)
        return nullptr;
    // The parameter joins the group before registering, so its membership does not depend on the
    // registration succeeding.
    AddParam(param, info->pid, true);
    if (doRegister)
    {
        // For example, prefix "Mixer" and name "Gain" give "Mixer\Gain", and an empty prefix gives
        // just "Gain".
        XString path(prefix);
        if (path.Length() > 0)
            path += "\\";
        path += info->name;
        // A taken path leaves the parameter in the group, unregistered.
        param->Register("%s", path.CStr());
    }
    return param;
}

void XParamGroup::AddGroup(XParamInfo* table, char const* prefix)
{
    if (table == nullptr)
        return;
    // A null or empty prefix adds every row unregistered.
    const bool doRegister = prefix != nullptr && *prefix != '\0';
    // The table must end with an empty-name record, which stops the loop and is not added.
    for (XParamInfo* record = table; record->name[0] != '\0'; ++record)
        AddParam(record, prefix, doRegister);
}

void XParamGroup::AddGroup(XExtParamInfo* table, char const* prefix)
{
    if (table == nullptr)
        return;
    const bool doRegister = prefix != nullptr && *prefix != '\0';
    for (XExtParamInfo* record = table; record->info.name[0] != '\0'; ++record)
    {
        // Rows whose parameter could not be made are skipped, and their string procedure is never
        // set.
        XParam* param = AddParam(&record->info, prefix, doRegister);
        if (param != nullptr)
            param->SetStrProc(record->strProc, record->strProcData);
    }
}

void XParamGroup::AddGroup(XParamGroup* group)
{
    if (group != nullptr && group->m_PathText.Length() > 0)
        m_SubGroups.Set(group->m_PathText.CStr(), group);
}

XParamGroup* XParamGroup::GetGroup(char const* name)
{
    XString wanted(name);
    if (m_PathText.EqualsIgnoreCase(wanted))
        return this;
    return m_SubGroups.Get(wanted.CStr());
}

// ---- Lookup and access ----------------------------------------------------------------------

int32_t XParamGroup::CountParams() const
{
    return m_Records.GetCount();
}

XParam* XParamGroup::GetParam(int32_t index) const
{
    ParamRec* record = m_Records.GetItem(index);
    return record != nullptr ? record->param : nullptr;
}

XParam* XParamGroup::GetParam(int32_t index, int32_t& pid) const
{
    ParamRec* record = m_Records.GetItem(index);
    // Without a record, pid comes back as -1.
    pid = record != nullptr ? record->pid : kNoPid;
    return record != nullptr ? record->param : nullptr;
}

XParam* XParamGroup::GetParamFromID(int32_t pid) const
{
    return m_IdMap.Get(pid);
}

XParam* XParamGroup::GetParamFromPath(char const* nameOrPath)
{
    if (nameOrPath == nullptr)
        return nullptr;
    // The cache is keyed by the exact text asked for, so a hit skips the scan. It is filled only
    // here and emptied only in the destructor.
    if (XParam* cached = m_NameCache.Get(nameOrPath))
        return cached;
    const int32_t count = m_Records.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        XParam* param = GetParam(i);
        if (param == nullptr)
            continue;
        // The first match in record order wins. Two parameters named "Gain" under different
        // prefixes are both matched by "Gain", so only the full path reaches the later one.
        if (XString(param->GetName()).EqualsIgnoreCase(nameOrPath)
            || XString(param->GetFullPath()).EqualsIgnoreCase(nameOrPath))
        {
            m_NameCache.Set(nameOrPath, param);
            return param;
        }
    }
    return nullptr;
}

XStatus XParamGroup::GetParams(ObjectArray<XParam>* params) const
{
    if (params == nullptr)
        return kXErrBadArg;
    // The array is cleared first, and after an error it holds the parameters appended before the
    // failure.
    params->Clear();
    const int32_t count = m_Records.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        ParamRec* record = m_Records.GetItem(i);
        if (record == nullptr || record->param == nullptr)
            return kXErrBadArg;
        if (XFailed(params->AddItem(record->param)))
            return kXErrFailed;
    }
    return kXNoErr;
}

float XParamGroup::GetParamValue(int32_t pid) const
{
    XParam* param = m_IdMap.Get(pid);
    // The value is narrowed to float, and an unknown id reads as 0.0.
    return param != nullptr ? static_cast<float>(param->GetValue()) : 0.0f;
}

void XParamGroup::SetParamValue(int32_t pid, float value)
{
    XParam* param = m_IdMap.Get(pid);
    // The comparison is done in float, so a value that rounds to the present float is not fed in
    // again.
    if (param != nullptr && static_cast<float>(param->GetValue()) != value)
        param->ReadValue(value, true);
}

void XParamGroup::AddWatcherToGroup(int32_t const* ids, XHandler* watcher, int32_t userData)
{
    if (ids != nullptr)
    {
        for (; *ids != -1; ++ids)
            if (XParam* param = m_IdMap.Get(*ids))
                param->AddWatcher(watcher, userData, true);
        return;
    }
    // Without a list, only parameters with an id get the watcher; records added with id -1 are
    // left out.
    for (void* node = m_IdMap.GetFirstNode(); node != nullptr; node = m_IdMap.GetNextNode(node))
        if (XParam* param = m_IdMap.Get(node))
            param->AddWatcher(watcher, userData, true);
}

void XParamGroup::ResetData(int32_t flags)
{
    // Only the values flag matters here; a call with just the descriptions flag resets nothing.
    if ((flags & kParamDataValues) == 0)
        return;
    const int32_t count = m_Records.GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (XParam* param = GetParam(i))
            param->Reset();
}

void XParamGroup::ResetData(int32_t flags, int32_t const* ids)
{
    if (ids == nullptr)
    {
        // The whole-group form also resets parameters that have no id.
        ResetData(flags);
        return;
    }
    if ((flags & kParamDataValues) == 0)
        return;
    for (; *ids != -1; ++ids)
        if (XParam* param = m_IdMap.Get(*ids))
            param->Reset();
}

// ---- System preferences ---------------------------------------------------------------------

std::vector<XParam*> XParamGroup::paramsInPrefs() const
{
    // Both preference functions use this list, so writing and reading see the same parameters in
    // the same order.
    std::vector<XParam*> params;
    const int32_t count = m_Records.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        XParam* param = GetParam(i);
        if (param != nullptr && !keptOutOfPrefs(*param))
            params.push_back(param);
    }
    return params;
}

void XParamGroup::WritePrefs()
{
    XApplication* app = XApplication::GetInstance();
    if (app == nullptr)
        return;
    for (XParam* param : paramsInPrefs())
    {
        XString path(param->GetFullPath());
        // Only float and text parameters are stored; other classes are skipped.
        if (param->GetParamClass() == kParamClassFloat)
            app->WritePrefFloat(path.CStr(), param->GetValue());
        else if (param->GetParamClass() == kParamClassString)
            app->WritePrefString(path.CStr(), XString(param->GetStr()).CStr());
    }
}

void XParamGroup::ReadPrefs()
{
    XApplication* app = XApplication::GetInstance();
    if (app == nullptr)
        return;
    for (XParam* param : paramsInPrefs())
    {
        XString path(param->GetFullPath());
        if (param->GetParamClass() == kParamClassFloat)
        {
            // Passing the default as the fallback means a missing key resets the parameter to its
            // default.
            param->SetValue(static_cast<double>(app->ReadPrefFloat(path.CStr(), param->GetDefaultValue())), true);
        }
        else if (param->GetParamClass() == kParamClassString)
        {
            // The default's text lives in the parameter's shared buffer: copy it first.
            XString fallback(param->GetStr(param->GetDefaultValue()));
            XString text(app->ReadPrefString(path.CStr(), fallback.CStr()));
            param->SetValue(text.CStr(), true);
        }
    }
}

// ---- Message form ---------------------------------------------------------------------------

void XParamGroup::writeEntry(IDataIO& stream, XParam& param, int32_t pid, int32_t flags)
{
    // Parameters without an id can only be found again by path on reading, so they depend on their
    // registration path staying the same.
    if (pid != kNoPid)
    {
        stream.WriteByte(0);
        stream.WriteLE32(static_cast<uint32_t>(pid));
    }
    else
    {
        stream.WriteByte(1);
        stream.WriteString(XString(param.GetFullPath()).CStr());
    }
    param.Save(stream, flags);
}

void XParamGroup::WriteData(XMessage& message, int32_t flags)
{
    WriteData(message, flags, nullptr);
}

void XParamGroup::WriteData(XMessage& message, int32_t flags, int32_t const* ids)
{
    if (!anyDataFlag(flags))
        return;
    // The version is always 0 here; ReadData does not check it.
    message.AddInt32("version", 0);

    XMemory bytes;
    XMemoryIO stream(bytes, kAccessWrite);
    // The count is not known until the kept-out parameters are skipped. This placeholder is
    // overwritten after the seek: five records with two kept out give a count of 3.
    stream.WriteLE32(0);
    uint32_t count = 0;
    if (ids == nullptr)
    {
        const int32_t records = m_Records.GetCount();
        for (int32_t i = 0; i < records; ++i)
        {
            ParamRec* record = m_Records.GetItem(i);
            if (record == nullptr || record->param == nullptr || keptOutOfPrefs(*record->param))
                continue;
            writeEntry(stream, *record->param, record->pid, flags);
            ++count;
        }
    }
    else
    {
        for (; *ids != -1; ++ids)
        {
            XParam* param = m_IdMap.Get(*ids);
            if (param == nullptr || keptOutOfPrefs(*param))
                continue;
            writeEntry(stream, *param, *ids, flags);
            ++count;
        }
    }
    stream.Seek(0, kSeekFromStart);
    stream.WriteLE32(count);
    message.AddRawData("serialMem", kXRawType, bytes.GetData(), static_cast<unsigned int>(bytes.GetSize()));
}

bool XParamGroup::readStream(void const* bytes, unsigned int size, int32_t flags)
{
    MemoryDataIO stream(static_cast<char const*>(bytes), size);
    const uint32_t count = stream.ReadLE32();
    if (stream.GetStatus() != kXNoErr)
        return false;
    // The loop also stops when the bytes run out, so a count of 10 with three entries present
    // reads three and returns true.
    for (uint32_t i = 0; i < count && stream.BytesLeft() > 0; ++i)
    {
        // Any kind other than 0 is read as a path.
        const signed char kind = stream.ReadByte();
        XParam* param = nullptr;
        if (kind == 0)
        {
            param = m_IdMap.Get(static_cast<int32_t>(stream.ReadLE32()));
        }
        else
        {
            XString path;
            stream.ReadString(path);
            param = GetParamFromPath(path.CStr());
        }
        // Without the parameter the length of its record is unknown: stop here.
        if (stream.GetStatus() != kXNoErr || param == nullptr || keptOutOfPrefs(*param))
            return false;
        param->Load(stream, flags);
        if (stream.GetStatus() != kXNoErr)
            return false;
    }
    return true;
}

void XParamGroup::readParamMessages(XMessage& message)
{
    XMessage entry;
    for (int i = 0; message.FindMessage("param", entry, i) == kXNoErr; ++i)
    {
        XParam* param = nullptr;
        int32_t pid = 0;
        char const* path = nullptr;
        // An id takes precedence over a path when an entry carries both.
        if (entry.FindInt32("pid", &pid) == kXNoErr)
            param = m_IdMap.Get(pid);
        else if (entry.FindString("path", &path) == kXNoErr)
            param = GetParamFromPath(path);
        // An entry that names no known parameter ends the whole read, leaving later entries
        // unapplied. Kept-out parameters are skipped and the loop goes on.
        if (param == nullptr)
            return;
        if (!keptOutOfPrefs(*param))
            param->ReadData(entry, -1, 0);
    }
}

void XParamGroup::ReadData(XMessage& message, int32_t flags)
{
    if (!anyDataFlag(flags))
        return;
    void const* bytes = nullptr;
    unsigned int size = 0;
    // The byte stream is used whenever it is present, and the array of "param" messages only
    // without it. The result of readStream is dropped, so a partial read keeps what it applied.
    if (message.FindRawData("serialMem", kXRawType, &bytes, &size) == kXNoErr)
        readStream(bytes, size, flags);
    else
        readParamMessages(message);
}

// ---- XML form -------------------------------------------------------------------------------

namespace {

// A text value may have come from a stored form, a message or a preference file, so it is
// never handed to the toolkit as UTF-8 unchecked.
juce::String toolkitText(char const* text)
{
    return ToJuceString(text);
}

} // namespace

void XParamGroup::Store(juce::XmlElement& element)
{
    const int32_t count = m_Records.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        ParamRec* record = m_Records.GetItem(i);
        if (record == nullptr || record->param == nullptr)
            continue;
        XParam& param = *record->param;
        XParamInfo* info = param.GetInfo();
        if (info == nullptr)
            continue;
        // Every record with an info record gets a child, including kept-out parameters and records
        // with id -1.
        juce::XmlElement* child = element.createNewChildElement("param");
        child->setAttribute("name", toolkitText(info->name));
        child->setAttribute("pid", static_cast<int>(record->pid));
        // Text parameters store only "valstr"; the range attributes belong to numeric parameters.
        if (param.GetUnits() == kUnitsString)
        {
            child->setAttribute("valstr", toolkitText(XString(param.GetStr()).CStr()));
        }
        else
        {
            child->setAttribute("val", param.GetValue());
            // The range comes from the info record and is written for reference only; Load never
            // reads it back.
            child->setAttribute("min", info->min);
            child->setAttribute("max", info->max);
        }
    }
}

void XParamGroup::Load(juce::XmlElement const& element)
{
    for (auto* child : element.getChildWithTagNameIterator("param"))
    {
        // Children are matched by id alone, and a child without "pid" falls back to 0. A child
        // written with id -1 finds nothing, since -1 is never entered in the map.
        XParam* param = m_IdMap.Get(child->getIntAttribute("pid", 0));
        if (param == nullptr)
            continue;
        if (param->GetUnits() == kUnitsString)
            param->SetValue(child->getStringAttribute("valstr").toRawUTF8(), true);
        else
            param->SetValue(child->getDoubleAttribute("val", 0.0), true);
    }
}
