/*
 * Builds a tree of views from a text template held by the resource manager. BuildTextIntoView runs
 * the text through fixed stages: tabs stripped, "addfile" and "macro" lines expanded into included
 * templates, menu blocks removed, "var:" globals and then [name] variables substituted.
 * runParseLoop then cuts the result into parts at blank lines and parses each part once per array
 * index; parseView turns its lines into a message, and closePart hands that message to the root
 * view or to a view the factory makes. Nested builds and includes share file-level state: the
 * nesting depth, the last frame rectangle and one budget of lines, bytes and views charged at
 * every stage. Views made but left outside the root's window tree are deleted at the end.
 */
#include "gui/views/TemplateParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/IDataIO.h"
#include "foundation/XLog.h"
#include "foundation/XScanner.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XQView.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XResourceMgr.h"
#include "model/FloatParam.h"
#include "model/XParamInfo.h"

namespace {

// The ids must match the numbers written in kCommandLexicon; colour commands must stay a
// contiguous run, since parseLine tests them as a range.
enum TemplateCommand : int32_t
{
    kCmdNone = 0,
    kCmdName = 1,
    kCmdFrame = 2,
    kCmdFrameWH = 3,
    kCmdTextRect = 4,
    kCmdGeometry = 5,
    kCmdConstraint = 6,
    kCmdLabel = 7,
    kCmdImageName = 8,
    kCmdLocation = 9,
    kCmdCenter = 10,
    kCmdFirstColor = 11, // "hiliteforecolor" ... "colorkey"
    kCmdLastColor = 22,
    kCmdParam = 23,
    kCmdBasePath = 24,
    kCmdView = 25,
    kCmdWidget = 26,
    kCmdPushParent = 27,
    kCmdPopParent = 28,
    kCmdArrayWidth = 29,
    kCmdArrayHeight = 30,
    kCmdArraySize = 31,
    kCmdArrayBaseIndex = 32,
    kCmdScratchStr = 33,
    kCmdParamScratchStr = 34,
    kCmdCommandName = 35,
    kCmdItem = 36,
    kCmdMenu = 37,
    kCmdCreateParam = 38,
    kCmdAddToView = 39,
};

struct Keyword
{
    char const* word;
    int32_t id;
};

// Matched with strcmp, so keywords are case-sensitive: "arrayBaseIndex" works only as written.
constexpr Keyword kCommandLexicon[] = {
    {"name", 1},             {"frame", 2},           {"framewh", 3},          {"textrect", 4},
    {"geometry", 5},         {"constraint", 6},      {"label", 7},            {"imagename", 8},
    {"location", 9},         {"center", 10},         {"hiliteforecolor", 11}, {"hilitebackcolor", 12},
    {"forecolor", 13},       {"backcolor", 14},      {"textcolor", 15},       {"textlitcolor", 16},
    {"effectcolor", 17},     {"color1", 18},         {"color2", 19},          {"color3", 20},
    {"color4", 21},          {"colorkey", 22},       {"param", 23},           {"basepath", 24},
    {"view", 25},            {"widget", 26},         {"pushparent", 27},      {"popparent", 28},
    {"arraywidth", 29},      {"arrayheight", 30},    {"arraysize", 31},       {"arrayBaseIndex", 32},
    {"scratchstr", 33},      {"paramscratchstr", 34}, {"commandname", 35},    {"item", 36},
    {"menu", 37},            {"createparam", 38},    {"addtoview", 39},
};

// Value words that parseLine turns into numbers once RegisterTemplateCommandLex has copied them
// into the answer lexicon; several names share a number.
constexpr Keyword kAnswerNames[] = {
    {"PROPID_PROFILE_TOTAL_MICROS", 1},       {"PROPID_PROFILE_CPU_PERCENT", 5},
    {"PROPID_PROFILE_TOTAL_MEASUREMENTS", 2}, {"PROPID_PROFILE_AVG_MICROS", 3},
    {"PROPID_PROFILE_PEAK_MICROS", 4},        {"PROPID_PROFILE_MICROS_PER_SAMPLE", 6},
    {"PROPID_PROFILE_FRAME_MICROS", 7},       {"CPU_TOTAL_TIME", 1},
    {"CPU_USER_TIME", 2},                     {"CPU_KERNEL_TIME", 3},
    {"THREAD_PRIORITY", 4},                   {"THREAD_CTSW", 5},
};

// Templates include templates and build templates into views they made; a template that
// reaches itself again would recurse until the stack runs out. Real templates nest a few
// levels.
constexpr int kMaxNesting = 8;
// A repeated part makes one view per pass; the count comes from the template, and a huge
// one would make views until memory runs out. Real arrays hold a few dozen controls.
constexpr int32_t kMaxArraySize = 1024;

// Counts BuildTextIntoView calls in progress across every parser; at 0 the next build is an
// outermost one and starts a fresh budget.
int gBuildDepth = 0;
// The last explicit frame, shared by all parts and parsers; "next" and "down" values step from it.
XRect gLastRect;

// What one build may cost, shared by everything it starts: the templates it includes, and
// the builds into views it made ("addtoview", panels and dialogs built from their own
// templates). Nesting alone is not enough: five includes of a template by itself are
// 5^8 copies within eight levels. Once any measure is past its bound the build is over:
// nothing more is read, included or made, and the log says which template it was.
struct BuildBudget
{
    int64_t lines = 0;
    int64_t bytes = 0;
    int64_t views = 0;
    bool spent = false;
    XString name; // the template the outermost build was asked for
};

// Charged by every stage of every nested build; replaced only when a build starts at depth 0.
BuildBudget gBudget;

struct BuildLimits
{
    int32_t lines = TemplateParser::kMaxBuildLines;
    int32_t bytes = TemplateParser::kMaxBuildBytes;
    int32_t views = TemplateParser::kMaxBuildViews;
};

// Set by SetBuildLimits and kept for every later build.
BuildLimits gLimits;

// Logs once per build and always returns false, so callers can write "within limit || exhaust()".
bool exhaust()
{
    if (!gBudget.spent) {
        gBudget.spent = true;
        WriteLog("TemplateParser: template \"%s\" needs more than %d views, %d lines or %d bytes of text; "
                 "nothing more is built from it",
                 gBudget.name.CStr(), static_cast<int>(gLimits.views), static_cast<int>(gLimits.lines),
                 static_cast<int>(gLimits.bytes));
    }
    return false;
}

// Text the expansion writes: false once the build may write no more.
bool spendBytes(int64_t count)
{
    if (gBudget.spent)
        return false;
    gBudget.bytes += count;
    // Example: limit 100, 90 bytes spent and 20 more gives 110, which exhausts the budget.
    return gBudget.bytes <= gLimits.bytes || exhaust();
}

// A line read at any stage, with its text: false once the build may read no more.
bool spendLine(XString const& line)
{
    if (gBudget.spent)
        return false;
    ++gBudget.lines;
    // Each line also charges its text length in bytes. A line passing through macro expansion, the
    // part loop and parseView is charged at each of these stages.
    return (gBudget.lines <= gLimits.lines || exhaust()) && spendBytes(line.Length());
}

bool spendView()
{
    if (gBudget.spent)
        return false;
    ++gBudget.views;
    return gBudget.views <= gLimits.views || exhaust();
}

std::map<std::string, int32_t>& answerLexicon()
{
    // Function-local static, built on first use.
    static std::map<std::string, int32_t> lexicon;
    return lexicon;
}

std::vector<std::unique_ptr<FloatParam>>& templateParams()
{
    // Owns every parameter "createparam" makes; they stay registered and alive until
    // DeleteTemplateParams.
    static std::vector<std::unique_ptr<FloatParam>> params;
    return params;
}

// Every line of the text as XString::GetNextLine cuts them.
template <class Visit>
void forEachLine(XString const& text, Visit visit)
{
    // GetNextLine moves pos past the line it returns; visit returning false stops the walk.
    unsigned int pos = 0;
    unsigned int const length = static_cast<unsigned int>(text.Length());
    while (pos < length)
        if (!visit(text.GetNextLine(&pos)))
            return;
}

void appendLine(XString& out, XString const& line)
{
    out += line;
    // Lines are rejoined with CR-LF, which the next stage's GetNextLine cuts again.
    out += "\r\n";
}

// Keyword before the first ':', value after it (the whole line and nothing without one).
void splitLine(XString const& line, XString& keyword, XString& value)
{
    // Only the first colon splits: "param:a:b" gives keyword "param" and value "a:b".
    int const colon = line.IndexOfChar(':');
    if (colon < 0) {
        keyword = line;
        value = XString();
        return;
    }
    keyword = line.SubString(0, colon);
    value = line.SubString(colon + 1);
}

bool startsWith(XString const& line, char const* prefix)
{
    return line.StartsWithIgnoreCase(prefix);
}

// A scanner over text in memory, reading identifiers as identifiers (no keywords).
class TextScanner
{
public:
    TextScanner(XString const& text, bool keepBlanks)
        : m_Text(text), m_Stream(m_Text.CStr(), static_cast<unsigned long>(m_Text.Length())),
          m_Scanner(m_Stream, s_NoKeywords, nullptr, keepBlanks)
    {
    }
    XToken Get() { return m_Scanner.Get(); }
    int32_t Position() { return m_Stream.GetPos(); }

private:
    static ParseTableEntry s_NoKeywords[];
    XString m_Text;
    MemoryDataIO m_Stream;
    XScanner m_Scanner;
};

// Only the end marker: every identifier is read as a plain identifier.
ParseTableEntry TextScanner::s_NoKeywords[] = {{"END_TABLE", 0}};

// Sums in 64 bits, cut back to 32: coordinates from a template may be anything, and a
// sum past the range must wrap rather than overflow.
int32_t add32(int64_t a, int64_t b)
{
    // Example: 2147483647 + 1 gives 2147483648, which wraps to -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a + b)));
}

void offset(XRect& rect, int64_t dx, int64_t dy)
{
    rect.left = add32(rect.left, dx);
    rect.right = add32(rect.right, dx);
    rect.top = add32(rect.top, dy);
    rect.bottom = add32(rect.bottom, dy);
}

int32_t numberWord(XString const& word)
{
    // A word that is not a whole number counts as 0.
    return word.IsNum() ? word.GetIntValue() : 0;
}

// A structured image description: "path" [, name = value ...] [;].
XStatus parseImageDesc(XString const& text, XMessage& message)
{
    // Example: "\"knob.png\", frames = 3, tint = \"red\";" gives imagePath, frames 3 and tint
    // "red".
    message.Clear();
    TextScanner scanner(text, false);
    XToken token = scanner.Get();
    if (token.type != XToken::kStringConst)
        return kXErrFailed;
    message.AddString("imagePath", token.text.CStr());
    token = scanner.Get();
    if (token.type == XToken::TokenType(';') || token.type == XToken::kEndOfInput)
        return kXNoErr;
    if (token.type != XToken::TokenType(','))
        return kXErrFailed;
    for (;;) {
        XToken const name = scanner.Get();
        if (name.type != XToken::kIdentifier || scanner.Get().type != XToken::TokenType('='))
            return kXErrFailed;
        XToken const value = scanner.Get();
        // A number followed by a comma reads as the start of a number tuple: it is the
        // number, and the comma that ends the entry.
        bool const numberThenComma = value.type == XToken::kPoint && value.text.EndsWith(',')
                                     && value.text.DropLastCharacters(1).IsNum();
        if (numberThenComma) {
            // The comma was eaten with the number, so the loop goes straight to the next name.
            message.AddInt32(name.text.CStr(), value.point.x);
            continue;
        }
        switch (value.type) {
        case XToken::kStringConst:
            message.AddString(name.text.CStr(), value.text.CStr());
            break;
        case XToken::kBool:
            message.AddBool(name.text.CStr(), value.boolValue);
            break;
        case XToken::kIntConst:
            message.AddInt32(name.text.CStr(), value.intValue);
            break;
        // Other value types are skipped without failing the description.
        default:
            break;
        }
        token = scanner.Get();
        if (token.type == XToken::TokenType(';') || token.type == XToken::kEndOfInput)
            return kXNoErr;
        if (token.type != XToken::TokenType(','))
            return kXErrFailed;
    }
}

// The words of a macro line: runs of tokens between separators (blanks, '=' and ','),
// each word's text exactly as written.
std::vector<XString> macroWords(XString const& line)
{
    // A blank after the text lets the scanner step back after the last token.
    XString const padded = line + " ";
    // Blanks come back as tokens, so they separate words.
    TextScanner scanner(padded, true);
    std::vector<XString> words;
    XString word;
    bool inWord = false;
    for (;;) {
        int32_t const start = scanner.Position();
        XToken const token = scanner.Get();
        // A position that did not advance gives an empty slice rather than a negative one.
        int32_t const end = std::max(scanner.Position(), start);
        bool const separator = token.type == XToken::kBlanks || token.type == XToken::kEndOfInput
                               || token.type == XToken::TokenType('=') || token.type == XToken::TokenType(',');
        if (separator) {
            // A number just before a comma reads as the first number of a tuple.
            while (word.EndsWith(','))
                word = word.DropLastCharacters(1);
            if (inWord)
                words.push_back(word);
            word = XString();
            inWord = false;
            if (token.type == XToken::kEndOfInput)
                return words;
            continue;
        }
        // Text is sliced from the padded line itself, so a word keeps its exact spelling: "macro
        // knob, size = 12" gives macro, knob, size, 12.
        word += padded.SubString(start, std::min(end, padded.Length()));
        inWord = true;
    }
}

} // namespace

// ---- Lexicons and text helpers ------------------------------------------------------------

int32_t GetTemplateCommandId(char const* keyword)
{
    if (keyword == nullptr)
        return kCmdNone;
    // Linear search, exact case; an unknown keyword gives kCmdNone.
    for (Keyword const& entry : kCommandLexicon)
        if (std::strcmp(entry.word, keyword) == 0)
            return entry.id;
    return kCmdNone;
}

void RegisterTemplateCommandLex()
{
    // emplace never overwrites, so names already registered keep their first value.
    for (Keyword const& entry : kAnswerNames)
        answerLexicon().emplace(entry.word, entry.id);
}

XStatus RegisterMsgCode(char const* name, unsigned int value)
{
    if (name == nullptr)
        return kXErrFailed;
    // A name already present is refused and keeps its earlier value.
    return answerLexicon().emplace(name, static_cast<int32_t>(value)).second ? kXNoErr : kXErrFailed;
}

bool FindAnswerLexValue(char const* name, int32_t& value)
{
    if (name == nullptr)
        return false;
    auto const found = answerLexicon().find(name);
    if (found == answerLexicon().end())
        return false;
    value = found->second;
    return true;
}

XRect StringToRect(XString const& text)
{
    // Blanks dropped first: "10, 20, 110,40" gives left 10, top 20, right 110, bottom 40; missing
    // or non-numeric fields are 0.
    XString const numbers = text.RemoveCharacters(" ");
    unsigned int pos = 0;
    XRect rect;
    rect.left = numberWord(numbers.GetNextWord(&pos, ','));
    rect.top = numberWord(numbers.GetNextWord(&pos, ','));
    rect.right = numberWord(numbers.GetNextWord(&pos, ','));
    rect.bottom = numberWord(numbers.GetNextWord(&pos, ','));
    return rect;
}

XPoint StringToPoint(XString const& text)
{
    XString const numbers = text.RemoveCharacters(" ");
    unsigned int pos = 0;
    XPoint point;
    point.x = numberWord(numbers.GetNextWord(&pos, ','));
    point.y = numberWord(numbers.GetNextWord(&pos, ','));
    return point;
}

void DeleteTemplateParams()
{
    templateParams().clear();
}

// ---- TemplateParser -------------------------------------------------------------------------

TemplateParser::TemplateParser(char const* templateName) : m_TemplateName(templateName) {}

TemplateParser::~TemplateParser() = default;

void TemplateParser::SetVariable(char const* name, char const* value)
{
    if (name != nullptr)
        m_Variables[name] = XString(value);
}

void TemplateParser::ParseArgs(XString const& text, XMessage* message)
{
    if (message == nullptr)
        return;
    unsigned int pos = 0;
    unsigned int const length = static_cast<unsigned int>(text.Length());
    while (pos < length) {
        // Comma-separated name=value pairs, for example "count=4,fill=true,tag=abc".
        XString const pair = text.GetNextWord(&pos, ',');
        int const equals = pair.IndexOfChar('=');
        XString const name = equals < 0 ? pair : pair.SubString(0, equals);
        XString const value = equals < 0 ? XString() : pair.SubString(equals + 1);
        // An empty name ends the parsing, so pairs after it are not read.
        if (name.Length() == 0)
            return;
        // Tried in order: integer, hex, true or false, and otherwise text.
        if (value.IsNum())
            message->AddInt32(name.CStr(), value.GetIntValue());
        else if (value.IsHexInt())
            message->AddInt32(name.CStr(), static_cast<int32_t>(value.GetHexValue32()));
        else if (value.EqualsIgnoreCase("true") || value.EqualsIgnoreCase("false"))
            message->AddBool(name.CStr(), value.EqualsIgnoreCase("true"));
        else
            message->AddString(name.CStr(), value.CStr());
    }
}

int32_t TemplateParser::GetAnswerLexValue(char const* text)
{
    int32_t value = 0;
    // A lexicon name first, then a whole number, otherwise 0.
    if (FindAnswerLexValue(text, value))
        return value;
    XString const number(text);
    return number.IsNum() ? number.GetIntValue() : 0;
}

XStatus TemplateParser::AddAnswerLex(char const* name, int32_t value)
{
    return RegisterMsgCode(name, static_cast<unsigned int>(value));
}

bool TemplateParser::OpenFile(XString& text)
{
    text = XString();
    XResourceMgr::Instance()->GetTemplate(text, m_TemplateName.CStr());
    // True means the template was empty or not found, and callers stop on true.
    return text.Length() == 0;
}

void TemplateParser::OpenPart()
{
    m_PartType = m_Value;
    m_PartMessage.Clear();
}

void TemplateParser::PushParent()
{
    // The view made last becomes the parent of the views that follow.
    m_CurrentParent = m_LastView;
    m_ParentStack.Push(m_LastView);
}

void TemplateParser::PopParent()
{
    m_ParentStack.Pop();
    m_CurrentParent = m_ParentStack.Top();
}

void TemplateParser::ParseMenus()
{
    XString text;
    OpenFile(text);
}

void TemplateParser::ParseMenuTemplate(XString&) {}

void TemplateParser::SetBuildLimits(int32_t lines, int32_t bytes, int32_t views)
{
    gLimits = BuildLimits{lines, bytes, views};
}

void TemplateParser::reset()
{
    m_GlobalVariables.clear();
    m_PartMessage.Clear();
    // Pops until the stack gives null, emptying it.
    while (m_ParentStack.Pop() != nullptr) {
    }
    m_RootView = nullptr;
    m_CurrentParent = nullptr;
    m_LastView = nullptr;
    m_ArrayIndex = 0;
    m_Command = 0;
    m_ArraySize = 1;
    m_ArrayBaseIndex = 0;
    m_Value = XString();
    m_Keyword = XString();
    m_PartType = XString();
    m_Made.clear();
}

void TemplateParser::BuildIntoView(XQView* view, XQView* parent)
{
    // Inside a build whose budget is spent nothing more is even read.
    if (view == nullptr || parent == nullptr || (gBuildDepth > 0 && gBudget.spent))
        return;
    XString text;
    if (OpenFile(text))
        return;
    BuildTextIntoView(text, view, parent);
}

void TemplateParser::BuildTextIntoView(XString const& source, XQView* view, XQView* parent)
{
    // reset runs even for a build that is then refused, so no state from an earlier build is kept.
    reset();
    if (view == nullptr || parent == nullptr || source.Length() == 0 || gBuildDepth >= kMaxNesting)
        return;
    if (gBuildDepth == 0)
        gBudget = BuildBudget{0, 0, 0, false, m_TemplateName};
    // The whole source is charged before any stage runs.
    if (!spendBytes(source.Length()))
        return;
    ++gBuildDepth;
    // Attaches the root to the given parent unless it already sits in a component tree or is that
    // parent itself.
    if (view->getParentComponent() == nullptr && view != parent)
        parent->AddChild(view, false);
    // The first part that closes fills this view instead of having the factory make one.
    m_RootView = view;
    m_CurrentParent = parent;

    XString text = source;
    text.StripChar('\t');
    // Includes are expanded before the other stages, so included text also has its menus removed
    // and its variables replaced.
    text = preProcessMacros(text, 0);
    text = preProcessMenuDefinitions(text);
    if (findGlobalVariables(text))
        text = replaceGlobalVariables(text);
    // m_Variables holds SetVariable values and every macro argument set while expanding.
    if (!m_Variables.empty())
        text = replaceVariables(text);
    runParseLoop(text);
    // Runs after the whole parse, once every view has had its chance to be attached.
    deleteOrphans(view);
    --gBuildDepth;
}

void TemplateParser::deleteOrphans(XQView* root)
{
    // A made view counts as an orphan when its top-level component differs from the root's. Its
    // children share that top-level, so they go too, the latest made first.
    juce::Component const* tree = root->getTopLevelComponent();
    for (auto made = m_Made.rbegin(); made != m_Made.rend(); ++made)
        if (*made != root && (*made)->getTopLevelComponent() != tree)
            delete *made;
    m_Made.clear();
    m_LastView = nullptr;
    m_CurrentParent = nullptr;
}

// ---- Expansion ------------------------------------------------------------------------------

XString TemplateParser::includeTemplate(char const* name, int depth)
{
    XString text;
    // Past the nesting bound or once the budget is spent, an include adds nothing.
    if (depth >= kMaxNesting || gBudget.spent)
        return text;
    XResourceMgr::Instance()->GetTemplate(text, name);
    if (!spendBytes(text.Length()))
        return XString();
    // Variables are replaced before the include's own includes are expanded, so macro arguments
    // reach them.
    if (!m_Variables.empty())
        text = replaceVariables(text);
    // The included text's own includes are expanded one level deeper.
    return preProcessMacros(text, depth + 1);
}

void TemplateParser::expandMacroLine(XString const& line, XString& out, int depth)
{
    // Only a line that begins with "macro" as written can have it as its first word;
    // includes need no tokenizing.
    std::vector<XString> const words = line.StartsWith("macro") ? macroWords(line) : std::vector<XString>();
    if (words.empty() || words[0] != "macro") {
        // An include, or a longer word beginning with "macro": the name follows the colon.
        int const colon = line.IndexOfChar(':');
        // Example: "addfile:knobs" includes the template "knobs".
        out += includeTemplate(colon < 0 ? "" : line.SubString(colon + 1).CStr(), depth);
        return;
    }
    // Words after the template name pair up as variable and value; an odd last word is ignored.
    // The variables stay set for the rest of this parser's build.
    for (size_t i = 2; i + 1 < words.size(); i += 2)
        m_Variables[words[i].CStr()] = words[i + 1];
    out += includeTemplate(words.size() > 1 ? words[1].CStr() : "", depth);
}

XString TemplateParser::preProcessMacros(XString const& source, int depth)
{
    XString text = source;
    text.StripChar('\t');
    XString out;
    bool inComment = false;
    forEachLine(text, [&](XString const& line) {
        if (!spendLine(line))
            return false;
        if (inComment) {
            if (startsWith(line, "*/"))
                inComment = false;
        } else if (startsWith(line, "addfile") || startsWith(line, "macro")) {
            expandMacroLine(line, out, depth);
        } else if (startsWith(line, "/*")) {
            inComment = true;
        } else {
            appendLine(out, line);
        }
        return true;
    });
    // A spent budget discards the whole expansion, not just its tail.
    return gBudget.spent ? XString() : out;
}

XString TemplateParser::preProcessMenuDefinitions(XString const& text)
{
    XString out;
    bool inMenu = false;
    forEachLine(text, [&](XString const& line) {
        if (inMenu) {
            // A menu block runs to its first empty line; that line is dropped with it.
            if (line.Length() == 0)
                inMenu = false;
        } else if (startsWith(line, "menu:") || startsWith(line, "menubar:")) {
            inMenu = true;
        } else {
            appendLine(out, line);
        }
        return true;
    });
    return out;
}

bool TemplateParser::findGlobalVariables(XString& text)
{
    XString out;
    bool found = false;
    forEachLine(text, [&](XString const& line) {
        if (!startsWith(line, "var:")) {
            appendLine(out, line);
            return true;
        }
        // "var:size=12" defines size as 12 and removes the line from the text.
        XString const definition = line.SubString(line.IndexOfChar(':') + 1);
        int const equals = definition.IndexOfChar('=');
        XString const name = equals < 0 ? definition : definition.SubString(0, equals);
        // A name defined again takes the later value.
        m_GlobalVariables[name.CStr()] = equals < 0 ? XString() : definition.SubString(equals + 1);
        found = true;
        return true;
    });
    text = out;
    return found;
}

XString TemplateParser::replaceGlobalVariables(XString const& text) const
{
    XString out;
    forEachLine(text, [&](XString const& line) {
        // The whole value after the first colon must name a global: "width:size" becomes
        // "width:12".
        int const colon = line.IndexOfChar(':');
        if (colon >= 0) {
            auto const found = m_GlobalVariables.find(line.SubString(colon + 1).CStr());
            if (found != m_GlobalVariables.end()) {
                // Each use writes the whole value again.
                if (!spendBytes(found->second.Length()))
                    return false;
                appendLine(out, line.SubString(0, colon) + ":" + found->second);
                return true;
            }
        }
        appendLine(out, line);
        return true;
    });
    return out;
}

// Works on the text itself, so every character that is not part of a reference stays as
// it was written: quoted texts, signs and slashes alike.
XString TemplateParser::replaceVariables(XString const& text) const
{
    XString out;
    char const* c = text.CStr();
    while (*c != 0) {
        // A "[" with no later "]" is copied as a plain character.
        char const* close = *c == '[' ? std::strchr(c + 1, ']') : nullptr;
        if (close == nullptr) {
            out += *c++;
            continue;
        }
        std::string const name(c + 1, close);
        auto const found = m_Variables.find(name);
        // Example: with n set to 3, "label:[n] dB" becomes "label:3 dB"; an unknown name or an
        // empty value keeps "[n]" as written.
        if (found != m_Variables.end() && found->second.Length() > 0) {
            // Each reference writes the whole value again.
            if (!spendBytes(found->second.Length()))
                return XString();
            out += found->second;
        } else {
            out += "[";
            out += name.c_str();
            out += "]";
        }
        c = close + 1;
    }
    return out;
}

// ---- Parts ----------------------------------------------------------------------------------

void TemplateParser::runParseLoop(XString const& text)
{
    XString part;
    bool collected = false;
    bool inComment = false;
    // Index 0 is always parsed, so an array size of 0 still makes one pass. Size, base index and
    // height then go back to their defaults for the next part.
    auto const endPart = [&]() {
        if (collected) {
            parseView(part, 0);
            for (int32_t i = 1; i < m_ArraySize && !gBudget.spent; ++i)
                parseView(part, i);
            m_ArraySize = 1;
            m_ArrayBaseIndex = 0;
            m_ArrayHeight = 0;
        }
        part = XString();
        collected = false;
    };
    forEachLine(text, [&](XString const& line) {
        if (!spendLine(line))
            return false;
        if (inComment) {
            if (startsWith(line, "*/"))
                inComment = false;
            return true;
        }
        if (startsWith(line, "comment") || startsWith(line, "//"))
            return true;
        if (startsWith(line, "/*")) {
            inComment = true;
            return true;
        }
        // A blank line ends a part; blank lines with no part open are skipped.
        if (line.Length() == 0 && collected) {
            endPart();
            return true;
        }
        XString keyword, value;
        splitLine(line, keyword, value);
        // These four settings are read here because they must be known before the passes start;
        // the line stays in the part, and parseView passes over it.
        switch (GetTemplateCommandId(keyword.CStr())) {
        case kCmdArraySize:
            // Example: 5000 becomes 1024 and -3 becomes 0.
            m_ArraySize = std::clamp(value.GetIntValue(), int32_t(0), kMaxArraySize);
            break;
        case kCmdArrayBaseIndex:
            m_ArrayBaseIndex = value.GetIntValue();
            break;
        case kCmdScratchStr:
            m_ScratchStr = value;
            break;
        case kCmdParamScratchStr:
            m_ParamScratchStr = value;
            break;
        default:
            break;
        }
        appendLine(part, line);
        collected = true;
        return true;
    });
    endPart();
}

void TemplateParser::parseView(XString const& part, int32_t index)
{
    // Read by closePart for the "currentArrayIndex" field and for label markers.
    m_ArrayIndex = index;
    bool finished = false;
    forEachLine(part, [&](XString const& line) {
        if (!spendLine(line))
            return false;
        if (line.Length() == 0)
            return true;
        splitLine(line, m_Keyword, m_Value);
        m_Command = GetTemplateCommandId(m_Keyword.CStr());
        switch (m_Command) {
        case kCmdView:
            OpenPart();
            break;
        case kCmdPushParent:
            PushParent();
            break;
        case kCmdPopParent:
            PopParent();
            break;
        case kCmdArrayWidth:
            m_ArrayWidth = m_Value.GetIntValue();
            break;
        case kCmdArrayHeight:
            m_ArrayHeight = m_Value.GetIntValue();
            break;
        case kCmdArraySize:
        case kCmdArrayBaseIndex:
        case kCmdScratchStr:
        case kCmdParamScratchStr:
            break;
        // A "createparam" part describes a parameter, not a view, so no view is closed for it.
        case kCmdCreateParam:
            parseParam(part);
            finished = true;
            return false;
        case kCmdAddToView: {
            // Closing first makes m_LastView the view just made. A fresh parser then builds the
            // named template into it, sharing depth and budget.
            closePart();
            if (gBudget.spent)
                return false;
            TemplateParser inner(m_Value.CStr());
            inner.BuildIntoView(m_LastView, m_LastView);
            break;
        }
        default:
            parseLine(index, m_PartMessage);
            break;
        }
        return true;
    });
    if (!finished)
        closePart();
}

// Example: "frame:10,10,50,30" is stored as given; "framewh:10,10,40,20" gives the same rectangle
// under "frame". Pass 2 with array height 25 moves either one down by 50.
void TemplateParser::addRectField(int32_t index, XMessage& message)
{
    XRect rect;
    char const* name = m_Keyword.CStr();
    bool const isFrame = m_Command == kCmdFrame || m_Command == kCmdFrameWH;
    if (startsWith(m_Value, "next") || startsWith(m_Value, "down")) {
        bool const across = startsWith(m_Value, "next");
        int32_t step = across ? m_ArrayWidth : m_ArrayHeight;
        int const comma = m_Value.IndexOfChar(',');
        if (comma >= 0 && m_Value.SubString(comma + 1).IsNum())
            step = m_Value.SubString(comma + 1).GetIntValue();
        if (index == 0) {
            // Only pass 0 of a "next" or "down" value moves gLastRect itself, by the step after
            // the comma or else the array width or height.
            offset(gLastRect, across ? step : 0, across ? 0 : step);
            rect = gLastRect;
        } else if (m_Command == kCmdFrame) {
            rect = gLastRect;
            // Later passes of "frame:next" step from the moved rectangle by index times the array
            // width or height; other commands reuse it unmoved.
            offset(rect, across ? int64_t(index) * m_ArrayWidth : 0, across ? 0 : int64_t(index) * m_ArrayHeight);
        } else {
            rect = gLastRect;
        }
    } else if (m_Value.EqualsIgnoreCase("client")) {
        // "client" gives an empty rectangle.
        rect = XRect();
    } else {
        rect = StringToRect(m_Value);
        if (m_Command == kCmdFrameWH) {
            rect.right = add32(rect.left, rect.right);
            rect.bottom = add32(rect.top, rect.bottom);
            name = "frame";
        }
        // Saved before the pass offset, so a following "next" steps from the first copy's place.
        gLastRect = rect;
        if (index > 0 && isFrame) {
            if (m_ArrayHeight != 0)
                offset(rect, 0, int64_t(index) * m_ArrayHeight);
            else
                offset(rect, int64_t(index) * m_ArrayWidth, 0);
        }
    }
    message.AddRect(name, rect);
}

void TemplateParser::parseLine(int32_t index, XMessage& message)
{
    char const* name = m_Keyword.CStr();
    // Parameter paths and labels count from the base index; "item" values use the plain pass
    // index.
    int32_t const number = add32(index, m_ArrayBaseIndex);
    int32_t answer = 0;
    // Checked before the command: a value that is a lexicon name, a number, a float or true/false
    // is stored as such, so "frame:12" gives an integer, not a rectangle.
    if (FindAnswerLexValue(m_Value.CStr(), answer)) {
        message.AddInt32(name, answer);
        return;
    }
    if (m_Value.IsNum()) {
        message.AddInt32(name, m_Value.GetIntValue());
        return;
    }
    if (m_Value.IsFloat()) {
        message.AddFloat(name, m_Value.GetFloatValue());
        return;
    }
    if (m_Value.EqualsIgnoreCase("true") || m_Value.EqualsIgnoreCase("false")) {
        message.AddBool(name, m_Value.EqualsIgnoreCase("true"));
        return;
    }
    switch (m_Command) {
    case kCmdFrame:
    case kCmdFrameWH:
    case kCmdTextRect:
    case kCmdConstraint:
        addRectField(index, message);
        return;
    case kCmdImageName:
        // An unquoted value is an image name; a quoted one is a structured description, and one
        // that fails to parse adds nothing.
        if (!m_Value.StartsWith('"')) {
            message.AddString(name, m_Value.CStr());
        } else {
            XMessage image;
            if (parseImageDesc(m_Value, image) == kXNoErr)
                message.AddMessage("imageDesc", image);
        }
        return;
    case kCmdLocation:
    case kCmdCenter:
        message.AddPoint(name, StringToPoint(m_Value));
        return;
    case kCmdParam:
    case kCmdBasePath: {
        // "param:%s" takes the text set by "paramscratchstr".
        XString const value = m_Command == kCmdParam && m_Value.EqualsIgnoreCase("%s") ? m_ParamScratchStr : m_Value;
        message.AddString(name, ReplaceIndexMarkers(value, number, false).CStr());
        return;
    }
    case kCmdItem:
        message.AddString(name, ReplaceIndexMarkers(m_Value, index, false).CStr());
        return;
    default:
        break;
    }
    if (m_Command >= kCmdFirstColor && m_Command <= kCmdLastColor) {
        XRGB colour;
        // A dictionary colour name first, otherwise the value read as a colour.
        if (XColorDictionary::s_GlobalColorDictionary.GetColor(m_Value.CStr(), colour) != kXNoErr)
            colour = StringToColor(m_Value);
        message.AddColor(name, colour);
        return;
    }
    if (m_Keyword == "label") {
        message.AddString(name, m_Value.CStr());
        message.AddInt32("labelArg", number);
        return;
    }
    // A value that reads as a rectangle, point or colour is stored typed and also as text.
    XToken const token = TextScanner(m_Value, false).Get();
    if (token.type == XToken::kRect)
        message.AddRect(name, token.rect);
    else if (token.type == XToken::kPoint)
        message.AddPoint(name, token.point);
    else if (token.type == XToken::kColor)
        message.AddColor(name, token.color);
    message.AddString(name, ReplaceIndexMarkers(m_Value, number, false).CStr());
}

void TemplateParser::parseParam(XString const& part)
{
    XMessage fields;
    XString path;
    bool havePath = false;
    forEachLine(part, [&](XString const& line) {
        // Reading stops at the part's first empty line.
        if (line.Length() == 0 || !spendLine(line))
            return false;
        splitLine(line, m_Keyword, m_Value);
        m_Command = GetTemplateCommandId(m_Keyword.CStr());
        if (m_Command == kCmdCreateParam) {
            path = m_Value;
            havePath = true;
        } else {
            // Every other line of the part goes in as a field with pass index 0.
            parseLine(0, fields);
        }
        return true;
    });
    if (!havePath || gBudget.spent)
        return;

    XParamInfo info;
    info.pid = -1;
    info.Init();
    float min = 0.0f;
    float max = 0.0f;
    fields.FindFloat("min", &min);
    fields.FindFloat("max", &max);
    info.min = min;
    info.max = max;
    info.defaultValue = fields.GetInt32("default");
    int32_t const steps = fields.GetInt32("maxsteps");
    // A range below zero would make no step at all, and step counts divide.
    double const fromRange = std::clamp(std::trunc(double(max) + 1.0), 1.0, 4294967295.0);
    info.numSteps = steps != 0 ? static_cast<uint32_t>(steps) : static_cast<uint32_t>(fromRange);
    XString const units(fields.GetString("units"));
    // Any units text other than "integer" or "boolean" gives plain units.
    info.units = units == "integer" ? kUnitsWhole : units == "boolean" ? kUnitsOnOff : kUnitsPlain;
    auto param = std::make_unique<FloatParam>(&info);
    param->Register(path.CStr());
    // Registered under the path, then kept alive by templateParams.
    templateParams().push_back(std::move(param));
}

void TemplateParser::closePart()
{
    // Nothing to close when no "view:" line opened a part.
    if (m_PartType.Length() == 0)
        return;
    XQView* view = m_RootView;
    bool const isRoot = view != nullptr;
    // The root is not charged as a view; a part cut off by the budget is discarded whole.
    if (gBudget.spent || (!isRoot && !spendView())) {
        // A part cut short describes nothing that was meant.
        m_PartType = XString();
        m_PartMessage.Clear();
        return;
    }
    if (isRoot) {
        m_RootView = nullptr;
    } else {
        view = XQViewFactory::CreateView(m_PartType.CStr());
        m_Made.push_back(view);
    }
    m_LastView = view;
    // One-based, and added only when the part repeats.
    if (m_ArraySize > 1)
        m_PartMessage.AddInt32("currentArrayIndex", m_ArrayIndex + 1);
    view->ParseDesc(m_PartMessage);
    // Attached to the top of the parent stack unless it already has a parent; the root was
    // attached in BuildTextIntoView and then becomes the parent of the parts after it.
    if (view->getParentComponent() == nullptr && m_ParentStack.Top() != nullptr)
        m_ParentStack.Top()->AddChild(view, false);
    if (isRoot) {
        m_CurrentParent = view;
        m_ParentStack.Push(view);
    }
    // Example: "Ch %i L" at pass 2 becomes "Ch 3 L"; "%s" takes the scratch text, and any other
    // character after "%" is dropped.
    if (m_ArraySize != 1) {
        XString const label = view->GetLabel();
        int const percent = label.IndexOfChar('%');
        if (percent >= 0) {
            XString text = label.SubString(0, percent);
            char const marker = label.GetCh(static_cast<unsigned int>(percent + 1));
            if (marker == 'i')
                text += XString(m_ArrayIndex + 1);
            else if (marker == 's')
                text += m_ScratchStr;
            if (percent + 2 <= label.Length())
                text += label.SubString(percent + 2);
            view->SetLabel(text.CStr());
        }
    }
    m_PartType = XString();
    m_PartMessage.Clear();
}
