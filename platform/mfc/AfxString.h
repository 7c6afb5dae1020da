#pragma once
// CString: the class library's text value, 8-bit text in the system code page. Only what
// the panel uses: building, comparing, formatting, loading from the string table.

#include "win32/WinTypes.h"

#include <string>

class CString {
public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}
    CString(const std::string& text) : text_(text) {}
    CString(const char* text, int length);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    char GetAt(int index) const { return text_.at(static_cast<size_t>(index)); }

    operator const char*() const { return text_.c_str(); }
    const char* GetString() const { return text_.c_str(); }
    const std::string& Str() const { return text_; }

    CString& operator=(const char* text);
    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char c);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.text_ == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return a.text_ != b.text_; }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }

    int Compare(const char* other) const;        // byte for byte
    int CompareNoCase(const char* other) const;  // ASCII letters without case
    CString Mid(int first, int count = -1) const;
    CString Left(int count) const;
    int Find(char c, int start = 0) const;

    // printf-style; the text is rebuilt from scratch.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // From the program's string table; false (and empty) when the id is unknown.
    BOOL LoadString(UINT id);

private:
    std::string text_;
};
