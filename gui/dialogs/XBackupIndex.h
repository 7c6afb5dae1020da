#pragma once
// XBackupIndex: the contents of a backup index file, the XML document at the root of every
// disc of a backup set (its form is described at the top of XDiskImage.h), with its writer
// and its reader.
//
// The reader is the only gate between a disc, which anyone can make, and the file system a
// restore writes to; so it reads from memory, takes nothing for granted and refuses the
// whole document on the first thing that is not of this form: a document type or entity
// declaration, nesting deeper than any index needs, text that is not UTF-8 or holds a
// character XML does not allow, and every path that could lead out of the folder it
// belongs to (absolute relative paths, "." or ".." components, empty components,
// backslashes). A document without a "group" names its set and its place in it and holds no
// files. The writer holds itself to the same rules, so a set we write can always be read back.

#include "foundation/XString.h"
#include "foundation/XStringArray.h"
#include "foundation/XTypes.h"

#include <cstddef>
#include <cstdint>

struct XBackupIndex
{
    XString name;             // the set's name, for display only
    int32_t indexInSet = 0;   // this disc's 0-based place in the set
    int32_t discCount = 0;    // discs in the set
    XString origBase;         // absolute folder the files came from, '/' separated
    XString imageBase;        // where that folder lies below the disc root ('/' at the front is the root)
    XStringArray relPaths;    // each file below both bases
    XStringArray folders;     // each empty folder below both bases ("folder" elements, which
                              // readers before them pass over: such a disc restores its files)

    // Reads a document: 0 with out filled, or kXErrFailed with out untouched.
    static XStatus Read(char const* data, size_t size, XBackupIndex& out);
    // Writes the document to the file, UTF-8 with the XML declaration: 0, kXErrBadArg when a
    // text breaks the rules above (nothing is written), or kXErrShortWrite.
    XStatus Write(XString const& path) const;
    // Whether every text obeys the rules above.
    bool IsValid() const;

    // A file's path below a base: not empty, not absolute, only plain components.
    static bool IsSafeRelativePath(XString const& path);
    // An absolute folder of plain components ("/" itself included).
    static bool IsSafeOriginBase(XString const& base);
    // A folder of plain components below the disc root; may be empty or "/".
    static bool IsSafeImageBase(XString const& base);
    // Strict UTF-8 of characters an XML document may hold: no control characters but tab,
    // line feed and carriage return, which no reference can spell either.
    static bool IsXmlText(char const* text, size_t size);
};
