/*
 * One static info table, a group built from it once per prefix and kept for the process, and a
 * reset back to defaults. ParamGroup gives the same object for the same prefix, so values an input
 * sets stay until ResetParams runs.
 */
#include "FuzzParams.h"

#include "model/XParam.h"
#include "runtime/XApplication.h"

#include <map>
#include <memory>
#include <string>

namespace fuzz {

XParamInfo* ParamTable()
{
    constexpr uint32_t kSaved = kParamFlagSavedInPrefDoc;
    // Static, so the returned pointer stays valid after the call; the last record, id 0 with an
    // empty name, ends the table.
    static XParamInfo table[] = {
        {1, "Sync", kUnitsOnOff, 0.0, 1.0, 0.0, 2, kSaved, nullptr},
        {2, "Count", kUnitsWhole, -100000.0, 100000.0, 0.0, 200001, kSaved, nullptr},
        {3, "Level", kUnitsPlain, -1.0e9, 1.0e9, 0.0, 100, kSaved, nullptr},
        {4, "Mix", kUnitsPercent, 0.0, 1.0, 0.5, 101, kSaved, nullptr},
        {5, "Gain", kUnitsDecibels, -96.0, 12.0, 0.0, 128, kSaved, nullptr},
        {6, "Frequency", kUnitsHertz, 20.0, 20000.0, 1000.0, 64, kSaved, nullptr},
        {7, "Pan", kUnitsBalance, -100.0, 100.0, 0.0, 201, kSaved, nullptr},
        {8, "Fader", kUnitsFaderDB, -96.0, 6.0, 0.0, 100, kSaved, nullptr},
        {9, "Delay", kUnitsMilliseconds, 0.0, 2000.0, 10.0, 2001, kSaved, nullptr},
        {10, "Title", kUnitsString, 0.0, 1.0, 0.0, 1, kSaved, nullptr},
        {11, "Position", kUnitsTime, 0.0, 1.0e9, 0.0, 1, kSaved, nullptr},
        {12, "Hidden", kUnitsPlain, 0.0, 1.0, 0.0, 2, kParamFlagNotInPrefs, nullptr},
        {0, "", 0, 0.0, 1.0, 0.0, 1, 0, nullptr},
    };
    return table;
}

XParamGroup& ParamGroup(char const* prefix)
{
    // Made once and kept for the whole run: parameters expect an application object, and
    // destroying it would end every notice of the process.
    static XApplication* const app = new XApplication("FuzzParams");
    (void)app;
    static std::map<std::string, std::unique_ptr<XParamGroup>> groups;
    // operator[] inserts an empty pointer for a new prefix, so the group is built only on that
    // first call; map nodes never move, so the returned reference holds for the whole run.
    std::unique_ptr<XParamGroup>& group = groups[prefix];
    if (!group)
    {
        group = std::make_unique<XParamGroup>(prefix);
        group->AddGroup(ParamTable(), prefix);
    }
    return *group;
}

void ResetParams(XParamGroup& group)
{
    for (int32_t i = 0; i < group.CountParams(); ++i)
    {
        XParam* param = group.GetParam(i);
        if (param == nullptr)
            continue;
        // String parameters get an empty text rather than the numeric default.
        if (param->GetUnits() == kUnitsString)
            param->SetValue("", false);
        else
            param->SetValue(param->GetDefaultValue(), false);
    }
}

} // namespace fuzz
