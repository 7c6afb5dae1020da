#include "model/XPrefDoc.h"

#include "foundation/IDataIO.h"
#include "foundation/XThreadLock.h"
#include "foundation/XValueTypes.h"
#include "model/XParam.h"
#include "model/XParamGroup.h"
#include "model/XParamInfo.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"
#include "runtime/XFileUtils.h"

#include <cmath>
#include <cstdlib>

ParseTableEntry gPrefKeywords[] = {
    {"VERSION", 0},
    {"PARAMS", 1},
    {"OTHER", 2},
    {"END_TABLE", 0},
};

namespace {

constexpr int32_t kVersionSection = 0;
constexpr int32_t kParamsSection = 1;
constexpr int32_t kOtherSection = 2;

XToken::TokenType const kSupportedTypes[] = {XToken::kIntConst, XToken::kStringConst, XToken::kBool,
                                             XToken::kRect,     XToken::kPoint,       XToken::kColor,
                                             XToken::kReal};

bool isSupportedType(XToken::TokenType type)
{
    for (XToken::TokenType supported : kSupportedTypes)
        if (type == supported)
            return true;
    return false;
}

bool isPunct(XToken const& token, char c)
{
    return token.type == static_cast<XToken::TokenType>(c);
}

// ---- Text forms of the writer ---------------------------------------------------------------

// The tokenizer has no escapes and ends a string at the next '"', so a '"' inside the text
// is written twice and the reader joins the two strings that touch there.
XString quoted(char const* text)
{
    XString out("\"");
    for (char const* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    {
        if (*c == '"')
            out += '"';
        out += *c;
    }
    out += '"';
    return out;
}

// "%f", with as many more decimals as it takes for the text to read back as the same
// value (at float precision when asFloat): six decimals lose everything below 1e-6. The
// tokenizer reads no exponent, so the plain decimal form is kept. Only values the
// tokenizer reads back as reals come here (XScannerReadsReal).
XString realText(double value, bool asFloat)
{
    XString text = XString::Formatted("%f", value);
    for (int decimals = 7; decimals <= 400; ++decimals)
    {
        double const back = std::strtod(text.CStr(), nullptr);
        if (asFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value)
            break;
        text = XString::Formatted("%.*f", decimals, value);
    }
    return text;
}

XString paramLine(XParam* param)
{
    XString const name = quoted(param->GetFullPath().CStr());
    int32_t const units = param->GetUnits();
    if (units == kUnitsOnOff)
        return name + (param->GetValue() != 0.0 ? "=true\r\n" : "=false\r\n");
    if (units == kUnitsString)
        return name + "=" + quoted(param->GetStr()) + "\r\n";
    if (units == kUnitsWhole)
        return name + XString::Formatted("=%d\r\n", int(SaturateToInt32(param->GetValue())));
    switch (param->GetParamClass())
    {
    case kParamClassFloat:
    {
        // A value the reader would refuse is not written: the line would be lost anyway,
        // and its word ("inf", or a number past the float range) would be a stray token.
        double const value = param->GetValue();
        if (!XScannerReadsReal(value))
            return XString();
        return name + "=" + realText(value, false) + "\r\n";
    }
    case kParamClassTime:
    case kParamClassString:
        return name + "=" + quoted(param->GetStr()) + "\r\n";
    default:
        return XString();
    }
}

XString customValueText(CustomPrefNode const& pref)
{
    switch (pref.type)
    {
    case XToken::kIntConst: return XString::Formatted("%d", int(pref.intValue));
    case XToken::kStringConst: return quoted(pref.stringValue.CStr());
    case XToken::kBool: return pref.boolValue ? "true" : "false";
    case XToken::kRect:
        return XString::Formatted("%d,%d,%d,%d", int(pref.rect.left), int(pref.rect.top), int(pref.rect.right),
                                  int(pref.rect.bottom));
    case XToken::kPoint: return XString::Formatted("%d,%d", int(pref.point.x), int(pref.point.y));
    case XToken::kColor:
        return XString::Formatted("r:%d,g:%d,b:%d,a:%d", pref.color.r, pref.color.g, pref.color.b, pref.color.a);
    case XToken::kReal: return realText(pref.realValue, true);
    default: return XString();
    }
}

// ---- The reader ------------------------------------------------------------------------------

// One pass over the file text with the tokenizer.
class PrefReader
{
public:
    explicit PrefReader(XString const& text)
        : m_Text(text), m_Stream(m_Text.CStr(), static_cast<unsigned long>(m_Text.Length())),
          m_Scanner(m_Stream, gPrefKeywords, nullptr, false)
    {
    }

    XToken Next() { return m_Token = m_Scanner.Get(); }
    XToken const& Current() const { return m_Token; }

    // The text of the current token; for a string, the strings that touch it are joined
    // to it with the '"' that the writer doubled between them.
    XString TextOfCurrent()
    {
        XString text = m_Token.text;
        if (m_Token.type != XToken::kStringConst)
            return text;
        while (m_Stream.GetPos() < m_Text.Length() && m_Text.GetCh(static_cast<unsigned int>(m_Stream.GetPos())) == '"')
        {
            Next();
            text += '"';
            text += m_Token.text;
            if (m_Token.type != XToken::kStringConst)
                break;
        }
        return text;
    }

    // The next token's text when it is a string, else "".
    XString NextString()
    {
        Next();
        return m_Token.type == XToken::kStringConst ? TextOfCurrent() : XString();
    }

    // The real value of the next token at the full precision of its text; an integer or
    // any other token gives the token's own real value (0.0). False, with no value, for
    // an invalid token (among them a real past the float range): nothing is to be set.
    bool NextReal(double& value)
    {
        Next();
        if (m_Token.type == XToken::kInvalid)
            return false;
        value = m_Token.realValue;
        if (m_Token.type != XToken::kReal)
            return true;
        // The text holds the digits without the sign, which only the value carries.
        double const magnitude = std::strtod(m_Token.text.CStr(), nullptr);
        value = std::signbit(m_Token.realValue) ? -magnitude : magnitude;
        return true;
    }

    // Moves to the token after the next "[" keyword "]" whose keyword has the id; false at
    // the end of the input. The version section is also found this way.
    bool FindSection(int32_t id)
    {
        for (;;)
        {
            if (m_Token.type == XToken::kEndOfInput)
                return false;
            if (!isPunct(m_Token, '['))
            {
                Next();
                continue;
            }
            Next();
            if (m_Token.type != XToken::kKeyword)
            {
                Next();
                continue;
            }
            int32_t const found = m_Token.keywordId;
            bool const closed = isPunct(Next(), ']');
            if (!closed || found != id)
            {
                Next();
                continue;
            }
            Next();
            return true;
        }
    }

    // Every entry (a name, '=' and a value) of every section with the keyword id. For
    // each, readValue(name) reads the value; true when the token after it is to be read,
    // false when the current token already starts the next entry. A section ends at the
    // next '[' (which is passed over) or at the end of the input.
    template <class ReadValue>
    void ForEachEntry(int32_t section, ReadValue readValue)
    {
        Next();
        while (FindSection(section))
        {
            while (m_Token.type != XToken::kEndOfInput && !isPunct(m_Token, '['))
            {
                XString const name = TextOfCurrent();
                if (name.Length() == 0)
                {
                    Next();
                    continue;
                }
                if (!isPunct(Next(), '='))
                    continue;
                if (readValue(name))
                    Next();
            }
            if (m_Token.type != XToken::kEndOfInput)
                Next();
        }
    }

    // A point or rectangle with a negative number, read from the text that comes next:
    // the tokenizer drops the sign of a tuple's first number and breaks a tuple at a '-'
    // after its second comma. False, with nothing read, for any other value, which the
    // tokenizer then reads as before.
    bool ReadSignedTuple(CustomPrefNode& pref)
    {
        int32_t const length = m_Text.Length();
        int32_t pos = m_Stream.GetPos();
        while (pos < length && XString::IsWhitespace(m_Text.GetCh(static_cast<unsigned int>(pos))))
            ++pos;
        int32_t const start = pos;
        int numbers = 0;
        bool negative = false;
        for (;;)
        {
            if (pos < length && m_Text.GetCh(static_cast<unsigned int>(pos)) == '-')
            {
                negative = true;
                ++pos;
            }
            int32_t const digits = pos;
            while (pos < length && XString::IsDigit(m_Text.GetCh(static_cast<unsigned int>(pos))))
                ++pos;
            if (pos == digits)
                return false;
            ++numbers;
            if (pos < length && m_Text.GetCh(static_cast<unsigned int>(pos)) == ',')
            {
                ++pos;
                continue;
            }
            break;
        }
        char const after = pos < length ? m_Text.GetCh(static_cast<unsigned int>(pos)) : ' ';
        if (!negative || (numbers != 2 && numbers != 4) || after == '.' || after == '-' ||
            XString::IsLetterOrDigit(after))
            return false;
        XString const text = m_Text.SubString(start, pos);
        if (numbers == 2)
        {
            pref.type = XToken::kPoint;
            pref.point = text;
        }
        else
        {
            pref.type = XToken::kRect;
            pref.rect = text;
        }
        m_Stream.Seek(static_cast<unsigned long long>(pos), kSeekFromStart);
        return true;
    }

    // The "r:%d,g:%d,b:%d,a:%d" colour form, the current token being its "r".
    bool ReadColorForm(XRGB& color)
    {
        char const names[] = {'r', 'g', 'b', 'a'};
        int values[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
        {
            if (i > 0)
                Next();
            if (m_Token.type != XToken::kIdentifier || m_Token.text != XString::CharToString(names[i]))
                return false;
            if (!isPunct(Next(), ':'))
                return false;
            Next();   // "255," scans as a point that took the comma in
            if (m_Token.type != XToken::kIntConst && m_Token.type != XToken::kPoint)
                return false;
            values[i] = std::atoi(m_Token.text.CStr());
        }
        color = XRGB(uint8_t(values[0]), uint8_t(values[1]), uint8_t(values[2]), uint8_t(values[3]));
        return true;
    }

private:
    XString m_Text;
    MemoryDataIO m_Stream;
    XScanner m_Scanner;
    XToken m_Token;
};

// Sets the parameter from the value that follows, as user input, by the same order of tests
// as the writer. False when the parameter takes no value: the value token then starts the
// next entry.
bool applyValue(PrefReader& reader, XParam* param)
{
    int32_t const units = param->GetUnits();
    int32_t const kind = param->GetParamClass();
    if (units == kUnitsOnOff)
        param->ReadValue(reader.Next().boolValue ? 1.0 : 0.0, true);
    else if (units == kUnitsString)
        param->ReadValue(reader.NextString().CStr(), true);
    else if (units == kUnitsWhole)
        param->ReadValue(static_cast<double>(reader.Next().intValue), true);
    else if (kind == kParamClassFloat)
    {
        double value = 0.0;
        if (reader.NextReal(value))
            param->ReadValue(value, true);
    }
    else if (kind == kParamClassTime || kind == kParamClassString)
        param->ReadValue(reader.NextString().CStr(), true);
    else
    {
        reader.Next();
        return false;
    }
    return true;
}

// The custom preference's type and value from the value that follows; false for a value
// of no supported type, which is passed over.
bool readCustomValue(PrefReader& reader, CustomPrefNode& pref)
{
    if (reader.ReadSignedTuple(pref))
        return true;
    XToken const value = reader.Next();
    pref.type = value.type;
    if (isSupportedType(value.type))
    {
        pref.intValue = value.intValue;
        pref.stringValue = value.type == XToken::kStringConst ? reader.TextOfCurrent() : value.text;
        pref.boolValue = value.boolValue;
        pref.rect = value.rect;
        pref.point = value.point;
        pref.color = value.color;
        pref.realValue = value.realValue;
        return true;
    }
    if (value.type == XToken::kIdentifier && reader.ReadColorForm(pref.color))
    {
        pref.type = XToken::kColor;
        return true;
    }
    return false;
}

} // namespace

// ---- Document ------------------------------------------------------------------------------

XPrefDoc::XPrefDoc() : XHandler("PrefDoc")
{
}

XPrefDoc::~XPrefDoc()
{
    // While the process ends parameters go without notice, so none may be touched then.
    if (!IsExiting())
        for (XParam* param : m_Watched)
            param->RemoveWatcher(this);
    m_Watched.Clear();
    m_SavedParams.Clear();
    m_CustomPrefs.DeleteAllMembers();
}

void XPrefDoc::AddSaveParams(XParamGroup* group)
{
    if (group == nullptr)
        return;
    for (int32_t i = 0; i < group->CountParams(); ++i)
    {
        XParam* param = group->GetParam(i);
        if (param == nullptr || param->GetParamClass() == kParamClassProxy ||
            (param->GetFlags() & kParamFlagSavedInPrefDoc) == 0)
            continue;
        if (m_SavedParams.AddTail(param) != kXNoErr)
            continue;
        param->AddWatcher(this, kPrefDocWatchValue, false);
        m_Watched.AddTail(param);
    }
}

void XPrefDoc::forgetParam(XParam* param)
{
    while (m_SavedParams.IsInList(param))
        m_SavedParams.RemoveItem(param);
    while (m_Watched.IsInList(param))
        m_Watched.RemoveItem(param);
}

void XPrefDoc::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && XParam::IsStaleNotice(*message))
        return;
    XHandler::ReceiveMessage(message);
}

void XPrefDoc::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (code == kParamChanged || code == kParamInputChanged)
    {
        if (param == nullptr)
            return;
        if (userData == kPrefDocWatchValue && param->GetParamClass() != kParamClassProxy)
        {
            if ((param->GetFlags() & kParamFlagSavedInPrefDoc) != 0)
            {
                m_Changed = true;
                if (XApplication* app = XApplication::GetInstance())
                    app->SetPrefsChanged(true);
            }
            return;
        }
    }
    else if (code == kParamGoingAway && param != nullptr)
        forgetParam(param);   // its address must not be used once it is gone
    XHandler::ParamMessage(code, param, userData);
}

CustomPrefNode* XPrefDoc::findCustomPref(char const* name) const
{
    if (name == nullptr)
        return nullptr;
    for (CustomPrefNode* pref : m_CustomPrefs)
        if (pref->name == name)
            return pref;
    return nullptr;
}

XStatus XPrefDoc::SaveNonParamPref(char const* name, XToken::TokenType type, void const* value)
{
    if (!isSupportedType(type) || value == nullptr || name == nullptr)
        return kXErrFailed;
    // The file could not hold it: the reader would refuse the word and the value be lost.
    if (type == XToken::kReal && !XScannerReadsReal(*static_cast<float const*>(value)))
        return kXErrFailed;
    CustomPrefNode* pref = findCustomPref(name);
    if (pref == nullptr)
    {
        pref = new CustomPrefNode;
        pref->name = name;
        m_CustomPrefs.AddTail(pref);
    }
    pref->type = type;
    switch (type)
    {
    case XToken::kIntConst: pref->intValue = *static_cast<int32_t const*>(value); break;
    case XToken::kStringConst: pref->stringValue = *static_cast<XString const*>(value); break;
    case XToken::kBool: pref->boolValue = *static_cast<bool const*>(value); break;
    case XToken::kRect: pref->rect = *static_cast<XRect const*>(value); break;
    case XToken::kPoint: pref->point = *static_cast<XPoint const*>(value); break;
    case XToken::kColor: pref->color = *static_cast<XRGB const*>(value); break;
    case XToken::kReal: pref->realValue = *static_cast<float const*>(value); break;
    default: break;
    }
    return kXNoErr;
}

XStatus XPrefDoc::LoadNonParamPref(char const* name, void* value) const
{
    CustomPrefNode const* pref = findCustomPref(name);
    if (pref == nullptr || value == nullptr)
        return kXErrFailed;
    switch (pref->type)
    {
    case XToken::kIntConst: *static_cast<int32_t*>(value) = pref->intValue; break;
    case XToken::kStringConst: *static_cast<XString*>(value) = pref->stringValue; break;
    case XToken::kBool: *static_cast<bool*>(value) = pref->boolValue; break;
    case XToken::kRect: *static_cast<XRect*>(value) = pref->rect; break;
    case XToken::kPoint: *static_cast<XPoint*>(value) = pref->point; break;
    case XToken::kColor: *static_cast<XRGB*>(value) = pref->color; break;
    case XToken::kReal: *static_cast<float*>(value) = pref->realValue; break;
    default: break;
    }
    return kXNoErr;
}

char const* XPrefDoc::GetExtension() const
{
    static XString extension;
    m_Path.GetExtension(extension);
    return extension.CStr();
}

char const* XPrefDoc::GetFilterDesc()
{
    return "";
}

void XPrefDoc::Reset()
{
    m_Path = "";
    m_FileText = "";
    m_ParamsText = "";
    m_OtherText = "";
    m_SavedParams.Clear();
    m_CustomPrefs.DeleteAllMembers();
    m_Changed = false;
    m_SaveRequested = false;
}

// ---- Writing -----------------------------------------------------------------------------

XStatus XPrefDoc::storeFile()
{
    m_FileText = m_VersionText + m_ParamsText + m_OtherText;
    return m_FileText.SaveFile(m_Path.CStr()) ? kXNoErr : kXErrFailed;
}

void XPrefDoc::buildParamsText()
{
    m_ParamsText = XString("[") + gPrefKeywords[kParamsSection].word + "]\r\n";
    for (XParam* param : m_SavedParams)
        if ((param->GetFlags() & kParamFlagSavedInPrefDoc) != 0)
            m_ParamsText += paramLine(param);
}

void XPrefDoc::buildOtherText()
{
    m_OtherText = "";
    if (m_CustomPrefs.IsEmpty())
        return;
    m_OtherText = XString("[") + gPrefKeywords[kOtherSection].word + "]\r\n";
    for (CustomPrefNode const* pref : m_CustomPrefs)
        m_OtherText += quoted(pref->name.CStr()) + "=" + customValueText(*pref) + "\r\n";
}

XStatus XPrefDoc::Save()
{
    if (m_Path.Length() == 0)
        return kXErrFailed;
    XStatus status = SaveVersion();
    if (status == kXNoErr)
        status = SaveParamPrefs(true);
    if (status == kXNoErr)
        status = SaveNonParamPrefs();
    return status;
}

XStatus XPrefDoc::SaveVersion()
{
    if (m_Path.Length() == 0)
        return kXErrFailed;
    m_VersionText = XString("[") + gPrefKeywords[kVersionSection].word +
                    XString::Formatted("]=%d\r\n", int(kCorvanePrefsFileVersion));
    return storeFile();
}

XStatus XPrefDoc::SaveParamPrefs(bool always)
{
    if (!always && !m_Changed)
        return kXNoErr;
    if (m_Path.Length() == 0)
        return kXErrFailed;
    buildParamsText();
    if (storeFile() != kXNoErr)
        return kXErrFailed;
    m_Changed = false;
    return kXNoErr;
}

XStatus XPrefDoc::SaveNonParamPrefs()
{
    buildOtherText();
    return storeFile();
}

XStatus XPrefDoc::ResetToDefaults()
{
    for (XParam* param : m_SavedParams)
        if ((param->GetFlags() & kParamFlagSavedInPrefDoc) != 0)
            param->Reset();
    // Without a file the defaults are all there is to restore.
    return m_Path.Length() == 0 ? kXNoErr : Save();
}

// ---- Reading -----------------------------------------------------------------------------

XStatus XPrefDoc::Load(char const* path)
{
    m_Path = path != nullptr ? path : "";
    if (!XFileExists(m_Path))
        return kXErrFailed;
    return Load();
}

XStatus XPrefDoc::Load()
{
    if (m_Path.Length() == 0)
        return kXErrFailed;
    if (!XFileExists(m_Path))
    {
        ResetToDefaults();
        return kXNoErr;
    }
    XStatus status = CheckVersion();
    if (status == kXNoErr)
        status = LoadParamPrefs();
    if (status == kXNoErr)
        status = LoadNonParamPrefs();
    return status;
}

XStatus XPrefDoc::readFileText()
{
    if (m_Path.Length() == 0 || !XFileExists(m_Path) || !m_FileText.LoadFile(m_Path.CStr()) ||
        m_FileText.Length() == 0)
        return kXErrFailed;
    return kXNoErr;
}

XStatus XPrefDoc::CheckVersion()
{
    if (readFileText() != kXNoErr)
        return kXErrFailed;
    if (!m_FileText.ContainsIgnoreCase(gPrefKeywords[kVersionSection].word))
        return kXErrFailed;
    PrefReader reader(m_FileText);
    reader.Next();
    if (!reader.FindSection(kVersionSection))
        return kXErrFailed;
    // FindSection stops on the token after "]": the version entry is "=" and a number.
    for (;;)
    {
        XToken const& token = reader.Current();
        if (token.type == XToken::kEndOfInput)
            return kXErrFailed;
        if (isPunct(token, '='))
            return reader.Next().intValue == kCorvanePrefsFileVersion ? kXNoErr : kXErrVersion;
        // Anything else goes on looking for a version entry.
        if (!reader.FindSection(kVersionSection))
            return kXErrFailed;
    }
}

XStatus XPrefDoc::openSection(int32_t section)
{
    if (m_Path.Length() == 0)
        return kXErrFailed;
    XStatus const version = CheckVersion();
    if (version != kXNoErr)
        return version;
    if (readFileText() != kXNoErr)
        return kXErrFailed;
    return m_FileText.ContainsIgnoreCase(gPrefKeywords[section].word) ? kXNoErr : kXErrFileMissing;
}

XStatus XPrefDoc::LoadParamPrefs()
{
    XStatus const opened = openSection(kParamsSection);
    if (opened != kXNoErr)
        return opened == kXErrFileMissing ? kXNoErr : opened;

    PrefReader reader(m_FileText);
    reader.ForEachEntry(kParamsSection, [&reader](XString const& name) {
        // The name is data: a '%' in it means nothing.
        XParam* param = FindParam(name.CStr());
        XParamInfo const* info = param != nullptr ? param->GetInfo() : nullptr;
        if (info == nullptr || (info->flags & kParamFlagSavedInPrefDoc) == 0)
        {
            reader.Next();
            reader.TextOfCurrent();   // the whole value, also a text with a '"' in it
            return true;
        }
        return applyValue(reader, param);
    });
    return kXNoErr;
}

XStatus XPrefDoc::LoadNonParamPrefs()
{
    XStatus const opened = openSection(kOtherSection);
    if (opened != kXNoErr)
        return opened == kXErrFileMissing ? kXNoErr : opened;

    m_CustomPrefs.DeleteAllMembers();
    PrefReader reader(m_FileText);
    reader.ForEachEntry(kOtherSection, [this, &reader](XString const& name) {
        auto* pref = new CustomPrefNode;
        pref->name = name;
        if (readCustomValue(reader, *pref))
            m_CustomPrefs.AddTail(pref);
        else
            delete pref;
        return true;
    });
    return kXNoErr;
}
