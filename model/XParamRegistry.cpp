/*
 * Creates parameters from info records and registers them under backslash paths in two
 * process-wide registries that are never destroyed. FormatParamPrefix turns a prefix and an index
 * into the head of a path, formatting at most one whole-number conversion, so only one int
 * argument is ever read. CreateParam picks the parameter class by units code, joins prefix and
 * name, passes the path as the argument of "%s", and deletes the parameter when registration
 * fails. CreateParamList runs CreateParam over a table.
 */
#include "model/XParamRegistry.h"

#include <cstdio>

#include "model/FloatParam.h"
#include "model/StringParam.h"
#include "model/TimeParam.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "model/XProxyParam.h"

namespace {

// The conversion letter of a printf whole-number conversion at cursor (just past the '%'),
// with the conversion rebuilt in cleaned and cursor moved past it; 0 when the text there
// is no such conversion. Length modifiers are dropped, since the index is always an int.
char wholeNumberConversion(char const*& cursor, XString& cleaned)
{
    // Works on a copy of cursor, which moves only on success; for example "05d" after the '%'
    // gives cleaned "%05d", returns 'd' and leaves cursor past the 'd'.
    char const* p = cursor;
    cleaned = "%";
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
        cleaned += *p++;
    while (XString::IsDigit(*p))
        cleaned += *p++;
    if (*p == '.')
    {
        cleaned += *p++;
        while (XString::IsDigit(*p))
            cleaned += *p++;
    }
    // Length modifiers are skipped, so "%ld" is rebuilt as "%d" to match the int argument.
    while (*p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't')
        ++p;
    if (*p == '\0' || std::strchr("diouxXc", *p) == nullptr)
        return 0;
    cleaned += *p;
    cursor = p + 1;
    return *p;
}

} // namespace

XRegistry<XParam>& ParamRegistry()
{
    // Never destroyed: parameters that outlive the rest of the program still leave it.
    static auto* registry = new XRegistry<XParam>();
    return *registry;
}

XRegistry<XParamGroup>& ParamGroupRegistry()
{
    static auto* registry = new XRegistry<XParamGroup>();
    return *registry;
}

// Bound through the accessors, so the registries exist however early either accessor is first
// called.
XRegistry<XParam>& gParamRegistry = ParamRegistry();
XRegistry<XParamGroup>& gParamGroupRegistry = ParamGroupRegistry();

XParam* FindParam(char const* path)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    return ParamRegistry().Find(path);
}

XString FormatParamPrefix(char const* prefix, short index)
{
    XString result;
    if (prefix == nullptr)
        return result;
    // Only the first whole-number conversion takes the index: "ch%d_%d" with 3 gives "ch3_%d".
    bool formatted = false;
    for (char const* p = prefix; *p != '\0';)
    {
        if (*p != '%')
        {
            result += *p++;
            continue;
        }
        if (p[1] == '%')
        {
            result += '%';
            p += 2;
            continue;
        }
        char const* cursor = p + 1;
        XString cleaned;
        if (!formatted && wholeNumberConversion(cursor, cleaned) != 0)
        {
            char buffer[64];
            // A result longer than 63 characters is cut by snprintf to fit the buffer.
            std::snprintf(buffer, sizeof buffer, cleaned.CStr(), static_cast<int>(index));
            result += buffer;
            formatted = true;
            p = cursor;
            continue;
        }
        // A non-numeric or second conversion copies only its '%'; the letters after it follow as
        // plain text.
        result += *p++;
    }
    return result;
}

XParam* CreateParam(XParamInfo* info, char const* prefix, short index, bool doRegister)
{
    if (info == nullptr)
        return nullptr;
    XParam* param = nullptr;
    switch (info->units)
    {
    case kUnitsString: param = new StringParam(info); break;
    case kUnitsProxy: param = new XProxyParam(info); break;
    case kUnitsTime: param = new TimeParam(info); break;
    default: param = new FloatParam(info); break;
    }
    if (!doRegister)
        return param;

    XString path;
    // Prefix "ch%d", index 3 and name "Gain" give "ch3\Gain".
    if (prefix != nullptr && *prefix != '\0')
    {
        path = FormatParamPrefix(prefix, index);
        path += "\\";
    }
    path += info->name;
    if (!param->Register("%s", path.CStr()))
    {
        delete param;
        return nullptr;
    }
    return param;
}

void CreateParamList(XParamInfo* table, char const* prefix, short index)
{
    if (table == nullptr)
        return;
    // Results are not checked, so a record whose path is taken is dropped silently.
    for (XParamInfo* record = table; record->name[0] != '\0'; ++record)
        CreateParam(record, prefix, index, true);
}
