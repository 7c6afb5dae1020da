#pragma once
// XColorDictionary: colours by name. The global dictionary holds the skin's named
// colours from "GlobalColors.dat"; controls, the style, lists and dialogs take their
// default colours from it. Names match without regard to case; an unknown name gives red.

#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"

#include <cstddef>
#include <map>
#include <string>

class XColorDictionary
{
public:
    XColorDictionary();
    XColorDictionary(XColorDictionary const& other);
    XColorDictionary& operator=(XColorDictionary const& other);
    virtual ~XColorDictionary();

    // Reads "name:r,g,b" entries (from the resource archive, else the disk) into this
    // dictionary: 0x80000001 when the file is missing or empty, else 0, even when a
    // malformed entry ended the reading early.
    XStatus Load(char const* path);
    // The same from text in memory: the reader of the file's contents.
    XStatus LoadFromText(char const* text, size_t size);
    // Writes every entry as "NAME:r,g,b\r\n" in name order; nothing for an empty
    // dictionary. Always 0.
    XStatus Save(char const* path);

    // Red when the name is unknown.
    XRGB GetColor(char const* name) const;
    // 0 and the colour, or 0x80000001 and red.
    XStatus GetColor(char const* name, XRGB& colour) const;
    void SetColor(char const* name, XRGB const& colour);
    // The upper-cased name at that position in name order; "N-A" past the end.
    char const* GetColorKey(unsigned int index) const;

    int32_t CountColors() const { return static_cast<int32_t>(m_Colors.size()); }
    // Empties the dictionary (tests reset the global one between cases).
    void Clear() { m_Colors.clear(); }

    static XColorDictionary s_GlobalColorDictionary;

private:
    static std::string Key(char const* name);

    // Ordered by the bytes of the upper-cased names.
    std::map<std::string, XRGB> m_Colors;
};
