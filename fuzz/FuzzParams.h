#pragma once
// One parameter of every kind the info tables make, for the programs that read parameter
// values from outside (the preference document, texts, the group's stored forms).

#include "model/XParamGroup.h"
#include "model/XParamInfo.h"

namespace fuzz {

// The table, ended by its empty record; every parameter is saved by the preference
// document. Ids run from 1.
XParamInfo* ParamTable();

// A group made from the table, registered under the prefix (so paths read
// prefix\Name), and the application object parameters and documents expect.
XParamGroup& ParamGroup(char const* prefix);

// Every parameter of the group back to its default, without notices.
void ResetParams(XParamGroup& group);

} // namespace fuzz
