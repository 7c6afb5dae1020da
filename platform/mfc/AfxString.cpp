/*
 * Implements CString on a std::string, treating a null char pointer as empty text wherever one is
 * accepted.
 */
#include "AfxString.h"

#include "win32/WinUser.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

CString::CString(const char* text, int length)
{
    // A null text or a length of zero or less leaves the string empty.
    if (text && length > 0)
        text_.assign(text, static_cast<size_t>(length));
}

CString& CString::operator=(const char* text)
{
    text_ = text ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    text_ += other.text_;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text)
        text_ += text;
    return *this;
}

CString& CString::operator+=(char c)
{
    text_ += c;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.text_ + b.text_);
}

CString operator+(const CString& a, const char* b)
{
    return CString(a.text_ + (b ? b : ""));
}

CString operator+(const char* a, const CString& b)
{
    return CString(std::string(a ? a : "") + b.text_);
}

int CString::Compare(const char* other) const
{
    return text_.compare(other ? other : "");
}

int CString::CompareNoCase(const char* other) const
{
    return strcasecmp(text_.c_str(), other ? other : "");
}

CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    // A negative first counts from 0, a start at or past the end gives empty text, and a negative
    // count takes the rest: "abcdef".Mid(2, 3) is "cde", and Mid(2) is "cdef".
    if (static_cast<size_t>(first) >= text_.size())
        return CString();
    return CString(text_.substr(static_cast<size_t>(first),
                                count < 0 ? std::string::npos : static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    // A negative count gives empty text; a count past the end is cut to the whole string by
    // substr.
    return CString(text_.substr(0, count < 0 ? 0 : static_cast<size_t>(count)));
}

int CString::Find(char c, int start) const
{
    if (start < 0)
        start = 0;
    size_t at = text_.find(c, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list probe;
    // The first vsnprintf only measures, and a va_list cannot be walked twice, so each pass gets
    // its own copy of args.
    va_copy(probe, args);
    int length = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (length < 0) {
        text_.clear();
    } else {
        // One extra byte holds the terminator vsnprintf writes; the resize cuts it off again.
        std::string result(static_cast<size_t>(length) + 1, '\0');
        va_list fill;
        va_copy(fill, args);
        std::vsnprintf(&result[0], result.size(), format, fill);
        va_end(fill);
        result.resize(static_cast<size_t>(length));
        text_ = std::move(result);
    }
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    text_ = winuser::LoadString(id);
    // A string-table entry that is itself empty also gives FALSE.
    return text_.empty() ? FALSE : TRUE;
}
