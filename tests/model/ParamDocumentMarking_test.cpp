/*
 * Checks that a stored change to a parameter marks the application's active document as modified.
 * It uses a DocumentApp that a shared test environment creates, whose one document every test
 * reads and clears. A table of cases drives each setter on a number or text parameter and states
 * whether the document must end up marked, and a second test takes the document away.
 */
#include "foundation/XClock.h"
#include "model/FloatParam.h"
#include "model/StringParam.h"
#include "runtime/XApplication.h"
#include "tests/model/AppEnvironment.h"
#include "tests/model/ParamRecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An application with one open document, as a program with documents has.
class DocumentApp : public XApplication
{
public:
    DocumentApp() : XApplication("MarkingTest") {}
    XDocument* GetActiveDocument() override { return hasDocument ? &document : nullptr; }

    XDocument document;
    bool hasDocument = true;
};

using AppEnvironment = SharedAppEnvironment<DocumentApp>;
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment([] { return new DocumentApp; }));

// The range is 0 to 10, so the 11.0 in the refused case lies outside it.
XParamInfo record(int32_t units, uint32_t flags)
{
    return ParamRecord(1, "", units, 0.0, 10.0, 11, flags);
}

TEST(ParamDocumentMarkingTest, StoredChangeOfASavedParameterMarksTheActiveDocument)
{
    struct Case
    {
        char const* what;
        int32_t units;
        uint32_t flags;
        std::function<bool(XParam&)> change;
        bool marks;
    };
    Case const cases[] = {
        {"number set", 0, 0, [](XParam& p) { return p.SetValue(3.0, true); }, true},
        {"number set silently", 0, 0, [](XParam& p) { return p.SetValue(3.0, false); }, true},
        {"number read from input", 0, 0, [](XParam& p) { return p.ReadValue(3.0, true); }, true},
        {"number kept out of preferences", 0, kParamFlagNotInPrefs,
         [](XParam& p) { return p.SetValue(3.0, true); }, false},
        {"number refused", 0, 0, [](XParam& p) { return p.SetValue(11.0, true); }, false},
        {"number automated", 0, 0, [](XParam& p) { return p.SetValueAutomated(3.0, true); }, false},
        {"text set", kUnitsString, 0, [](XParam& p) { return p.SetValue("abc", true); }, true},
        {"text kept out of preferences", kUnitsString, kParamFlagNotInPrefs,
         [](XParam& p) { return p.SetValue("abc", true); }, false},
        {"text unchanged", kUnitsString, 0, [](XParam& p) { return p.SetValue("", true); }, false},
    };
    // Both kinds are built on every pass, and the case's units pick which one the change goes to.
    for (Case const& c : cases) {
        XParamInfo info = record(c.units, c.flags);
        FloatParam number(&info);
        StringParam text(&info);
        XParam& param = c.units == kUnitsString ? static_cast<XParam&>(text) : number;
        // The document is shared by every case and every test, so its flag is cleared before each
        // change.
        AppEnvironment::app->document.SetModified(false);

        bool const changed = c.change(param);

        EXPECT_EQ(AppEnvironment::app->document.IsModified(), c.marks) << c.what;
        // Only marking cases require a true return, because a change kept out of preferences may
        // still succeed without marking.
        if (c.marks) {
            EXPECT_TRUE(changed) << c.what;
        }
    }
}

TEST(ParamDocumentMarkingTest, ChangeWithoutAnActiveDocumentMarksNothing)
{
    XParamInfo info = record(0, 0);
    FloatParam param(&info);
    AppEnvironment::app->document.SetModified(false);
    AppEnvironment::app->hasDocument = false;

    EXPECT_TRUE(param.SetValue(4.0, true));

    // Restored before the check, so later tests find a document even if this expectation fails.
    AppEnvironment::app->hasDocument = true;
    EXPECT_FALSE(AppEnvironment::app->document.IsModified());
}

} // namespace
