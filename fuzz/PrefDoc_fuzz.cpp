// The preferences document: a text of a version line, saved parameters and custom values,
// read with the tokenizer. Whatever a file sets, the document saves in its own form, and
// that form must read back to the same values: the second save is the first one again.

#include "FuzzParams.h"
#include "FuzzSupport.h"

#include "foundation/XValueTypes.h"
#include "model/XParam.h"
#include "model/XPrefDoc.h"

#include <cstdio>

namespace {

XParamGroup& group()
{
    return fuzz::ParamGroup("prefs");
}

// The document's file at the scratch path of that name, written by Save.
std::string saved(XPrefDoc& doc, char const* name)
{
    std::string const& path = fuzz::ScratchFile(name);
    std::remove(path.c_str());
    doc.Load(path.c_str());   // no file there: only sets the path
    FUZZ_CHECK(doc.Save() == kXNoErr);
    return fuzz::ReadFile(path);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    XParamGroup& params = group();
    fuzz::ResetParams(params);
    params.GetParamFromID(1)->SetValue(1.0, false);
    params.GetParamFromID(2)->SetValue(-42.0, false);
    params.GetParamFromID(3)->SetValue(0.1234567890123, false);
    params.GetParamFromID(5)->SetValue(-6.5, false);
    params.GetParamFromID(10)->SetValue("Main \"Out\"", false);
    XPrefDoc doc;
    doc.AddSaveParams(&params);
    int32_t const number = -17;
    XString const text("hello \"world\"");
    bool const flag = true;
    XRect const rect(-10, 20, 110, 220);
    XPoint const point(3, -4);
    XRGB const color(1, 2, 3, 128);
    float const real = 1.0e-7f;
    doc.SaveNonParamPref("number", XToken::kIntConst, &number);
    doc.SaveNonParamPref("text", XToken::kStringConst, &text);
    doc.SaveNonParamPref("flag", XToken::kBool, &flag);
    doc.SaveNonParamPref("rect", XToken::kRect, &rect);
    doc.SaveNonParamPref("point", XToken::kPoint, &point);
    doc.SaveNonParamPref("color", XToken::kColor, &color);
    doc.SaveNonParamPref("real", XToken::kReal, &real);
    std::vector<std::string> seeds{saved(doc, "seed.prefs")};
    XPrefDoc bare;
    bare.AddSaveParams(&params);
    fuzz::ResetParams(params);
    seeds.push_back(saved(bare, "bare.prefs"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    XParamGroup& params = group();
    fuzz::ResetParams(params);
    std::string const& input = fuzz::ScratchFile("input.prefs");
    fuzz::WriteFile(input, data, size);

    XPrefDoc doc;
    doc.AddSaveParams(&params);
    doc.Load(input.c_str());
    for (int32_t i = 0; i < params.CountParams(); ++i)
        params.GetParam(i)->GetStr();

    std::string const first = saved(doc, "first.prefs");
    XPrefDoc next;
    next.AddSaveParams(&params);
    FUZZ_CHECK(next.Load(fuzz::ScratchFile("first.prefs").c_str()) == kXNoErr);
    FUZZ_CHECK(next.CountNonParamPrefs() == doc.CountNonParamPrefs());
    FUZZ_CHECK(saved(next, "second.prefs") == first);
    return 0;
}
