#pragma once
// TemplateParser: builds view trees from text templates. A template is a resource text of
// "keyword:value" lines grouped into parts by blank lines; each part becomes one view, made
// by the view factory from its "view:" type, configured from the part's fields through
// ParseDesc and added to the current parent. Before the parts are read the text is
// expanded: "addfile:" and "macro" lines include other templates (a macro with bracket
// variables set), "/* ... */" blocks and menu blocks are dropped, "var:" lines define
// global variables that replace whole values, and "[name]" references take bracket
// variables. A part may be repeated ("arraysize:") with its frames stepped across or down,
// and frames may be given relative to the previous part's ("next", "down").
//
// Template text is data: values are never used as formats. A value's "%d" markers take
// the number of the repeated view, and nothing else in it has a meaning.
//
// The module also owns the two lexicons of the language: the keywords and the answer
// table of symbolic values (message-code names registered with RegisterMsgCode).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"
#include "runtime/XMessage.h"

class XQView;

class TemplateParser
{
public:
    // The most one build may cost, counted over everything it includes and every build it
    // starts into the views it made: lines read (at every stage, each pass of a repeated
    // part again), bytes of text read or written by the expansion, and views made. Past any
    // of them the build stops, logs the template's name and makes nothing more; what it
    // made until then stays. Real templates cost a few hundred lines and views.
    static constexpr int32_t kMaxBuildLines = 100000;
    static constexpr int32_t kMaxBuildBytes = 16 * 1024 * 1024;
    static constexpr int32_t kMaxBuildViews = 4096;
    // Replaces the three bounds for the builds that start after it (the fuzz program uses
    // small ones to try more inputs in its time); without a call they are the ones above.
    static void SetBuildLimits(int32_t lines, int32_t bytes, int32_t views);

    explicit TemplateParser(char const* templateName);
    ~TemplateParser();
    TemplateParser(TemplateParser const&) = delete;
    TemplateParser& operator=(TemplateParser const&) = delete;

    // Builds the template into view, which is first added to parent when it has no parent
    // and differs from it. Nothing for a null view or parent, or an empty or unknown
    // template.
    void BuildIntoView(XQView* view, XQView* parent);
    void BuildIntoView(XQView* view) { BuildIntoView(view, view); }
    // The same with the template's text given instead of fetched by name (includes and
    // macros still come from the resources): the reader's entry for text from anywhere.
    void BuildTextIntoView(XString const& text, XQView* view, XQView* parent);

    // A bracket variable ("[name]" in the text) for the next build; panels set
    // "paramBase" this way.
    void SetVariable(char const* name, char const* value);

    // name=value pairs separated by commas into fields: decimal or hexadecimal integers as
    // int32, "true"/"false" (any case) as bool, anything else as string. Reading stops at
    // the first empty name; nothing for a null message.
    static void ParseArgs(XString const& text, XMessage* message);
    // The answer table's value of the text, else its integer value when it is a number,
    // else 0.
    static int32_t GetAnswerLexValue(char const* text);
    static XStatus AddAnswerLex(char const* name, int32_t value);

    // The template's text from the resources; true when it is empty.
    bool OpenFile(XString& text);
    void OpenPart();
    void PushParent();
    void PopParent();
    // Menus are described in templates but never built: reading one changes nothing.
    void ParseMenus();
    void ParseMenuTemplate(XString& text);

private:
    void reset();
    XString preProcessMacros(XString const& text, int depth);
    XString includeTemplate(char const* name, int depth);
    void expandMacroLine(XString const& line, XString& out, int depth);
    static XString preProcessMenuDefinitions(XString const& text);
    bool findGlobalVariables(XString& text);
    XString replaceGlobalVariables(XString const& text) const;
    XString replaceVariables(XString const& text) const;
    void runParseLoop(XString const& text);
    void parseView(XString const& part, int32_t index);
    void parseLine(int32_t index, XMessage& message);
    void addRectField(int32_t index, XMessage& message);
    void parseParam(XString const& part);
    void closePart();
    void deleteOrphans(XQView* root);

    XString m_TemplateName;
    XQView* m_RootView = nullptr;
    XQView* m_CurrentParent = nullptr;
    XQView* m_LastView = nullptr;
    XString m_Value;
    XString m_Keyword;
    int32_t m_Command = 0;
    int32_t m_ArrayIndex = 0;
    XMessage m_PartMessage;
    XString m_PartType;
    XString m_ScratchStr;
    XString m_ParamScratchStr;
    int32_t m_ArraySize = 1;
    int32_t m_ArrayWidth = 100;
    int32_t m_ArrayHeight = 0;
    int32_t m_ArrayBaseIndex = 0;
    std::map<std::string, XString> m_GlobalVariables;
    std::map<std::string, XString> m_Variables;
    XStack<XQView> m_ParentStack;
    // Views this build made, in order; those that end up in no tree are deleted at the
    // end of the build, as nothing else would ever reach them.
    std::vector<XQView*> m_Made;
};

// The keyword's id in the command lexicon (exact case); 0 for any other word.
int32_t GetTemplateCommandId(char const* keyword);
// Adds the answer table's fixed names (profiling and thread property ids); names already
// there keep their values.
void RegisterTemplateCommandLex();
// Makes a message code usable by name in descriptions: 0, or 0x80000001 without change
// when the name is already registered.
XStatus RegisterMsgCode(char const* name, unsigned int value);
// The value registered under the name; false when there is none.
bool FindAnswerLexValue(char const* name, int32_t& value);

// Four comma-separated integers left, top, right, bottom, spaces ignored; missing or
// non-numeric parts are 0.
XRect StringToRect(XString const& text);
// Two comma-separated integers x, y, spaces ignored.
XPoint StringToPoint(XString const& text);

// The parameters that "createparam" parts made belong to the GUI module, which deletes
// them when it exits.
void DeleteTemplateParams();
