#pragma once
// XPrefDoc: the parameter preferences document. It remembers which parameters are saved
// (flag 0x20), watches them so that a change marks the application's preferences for
// saving, keeps a list of other named, typed values (the custom preferences) and reads
// and writes both as one text file:
//
//   [VERSION]=2
//   [PARAMS]
//   "global\Level"=0.250000
//   [OTHER]
//   "Window"=10,20,110,220
//
// Text values are quoted, a '"' inside one written twice; reals carry as many decimals as
// it takes to read back the same value; colours are "r:%d,g:%d,b:%d,a:%d" and are read
// back in that form as well as in the three-number form.
//
// The file is read and written only once a path is set with Load(path). Used on the
// application's thread only.

#include "foundation/XList.h"
#include "foundation/XScanner.h"
#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"
#include "runtime/XHandler.h"

#include <atomic>
#include <cstdint>

class XParam;
class XParamGroup;

// One custom preference; only the field of its type is meaningful.
struct CustomPrefNode
{
    XString name;                                   // exact case
    XToken::TokenType type = XToken::kIntConst;
    XString stringValue;
    int32_t intValue = 0;
    float realValue = 0.0f;
    bool boolValue = false;
    XRect rect;
    XPoint point;
    XRGB color;                                     // 0, 0, 0, alpha 255 when new
};

// The section words of the file: "VERSION" 0, "PARAMS" 1, "OTHER" 2.
extern ParseTableEntry gPrefKeywords[];
constexpr int32_t kCorvanePrefsFileVersion = 2;
// The user value under which the document watches each saved parameter.
constexpr int32_t kPrefDocWatchValue = 1234;

class XPrefDoc : public XHandler
{
public:
    XPrefDoc();
    // Ends its watch of every parameter it still watches.
    ~XPrefDoc() override;

    // Saved parameters: each parameter of the group with flag 0x20 that is no proxy is
    // appended to the saved list and watched. A null group does nothing.
    void AddSaveParams(XParamGroup* group);
    // Drops a posted notice whose parameter is gone before its address is read.
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;

    bool CheckSave() const { return m_SaveRequested; }
    bool IsChanged() const { return m_Changed; }

    // Custom preferences. value points at an XString (kStringConst), int32_t (kIntConst),
    // bool (kBool), XRect (kRect), XPoint (kPoint), XRGB (kColor) or float (kReal); any
    // other type, and a real that is not a finite number (no file could hold it), is
    // refused with kXErrFailed. A name (exact case) is stored once.
    XStatus SaveNonParamPref(char const* name, XToken::TokenType type, void const* value);
    // Copies the stored value into value by the record's type; kXErrFailed for no record.
    XStatus LoadNonParamPref(char const* name, void* value) const;
    int32_t CountNonParamPrefs() const { return static_cast<int32_t>(m_CustomPrefs.GetCount()); }

    // The extension of the path; a shared text valid until the next call.
    char const* GetExtension() const;
    virtual char const* GetFilterDesc();
    XString const& GetPath() const { return m_Path; }

    // Forgets the path, the texts (the version line stays), both lists and both flags;
    // the parameters stay watched.
    void Reset();

    // Writing: each step stores the whole file as its three texts stand at that moment.
    XStatus Save();
    XStatus SaveVersion();
    XStatus SaveParamPrefs(bool always);
    XStatus SaveNonParamPrefs();
    // Every saved parameter back to its default; then, with a path, Save.
    XStatus ResetToDefaults();

    // Sets the path (also for a missing file); kXErrFailed when there is no file, else
    // Load().
    XStatus Load(char const* path);
    // With no file at the path: ResetToDefaults. Else the three reading steps.
    XStatus Load();
    // 0, kXErrFailed for no readable file or no version entry, kXErrVersion for another
    // version (nothing is then read).
    XStatus CheckVersion();
    XStatus LoadParamPrefs();
    XStatus LoadNonParamPrefs();

private:
    CustomPrefNode* findCustomPref(char const* name) const;
    XStatus storeFile();
    XStatus readFileText();
    // Checks the version and reads the file again: 0, kXErrFileMissing when the text lacks
    // the section's word, or the failure.
    XStatus openSection(int32_t section);
    void buildParamsText();
    void buildOtherText();
    void forgetParam(XParam* param);

    XList<XParam> m_SavedParams;          // not owned
    std::atomic<bool> m_Changed{false};   // a notice may come straight from the changing thread
    XList<CustomPrefNode> m_CustomPrefs;  // owned
    XString m_VersionText;
    XString m_ParamsText;
    XString m_OtherText;
    XString m_FileText;
    bool m_SaveRequested = false;
    XString m_Path;
    // Every parameter this document watches (one entry per watch), so that the destructor
    // can end the watches even for parameters that Reset dropped from the saved list.
    XList<XParam> m_Watched;              // not owned
};
