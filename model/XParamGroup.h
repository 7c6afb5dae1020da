#pragma once
// XParamGroup: the owner of a set of parameters made from one info table. It creates them
// by units code, registers them under a prefix, finds them by id, name or path, watches
// or resets them together, and moves their values in and out of the system preferences,
// a message (a byte stream under "serialMem", or an array of "param" messages) and an XML
// element. A program embeds a group for its own settings; the A/B group derives from it.
//
// Stored forms. The "serialMem" bytes are little-endian: a 32-bit entry count, then per
// entry a kind byte (0: a 32-bit id follows, 1: the parameter's full path as a text of a
// 16-bit length and its bytes) and the parameter's record: a 32-bit flags word, with flag
// 2 the name (text) and minimum and maximum (floats), then the value (a float, or a text
// for a text parameter, nothing for a time parameter).
//
// Groups take no lock: they are built, read and written on the application's thread.

#include <cstdint>
#include <vector>

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"
#include "model/XParam.h"
#include "runtime/XHandler.h"

class IDataIO;
class XMessage;
class XParam;
struct XParamInfo;
struct XExtParamInfo;

namespace juce { class XmlElement; }


class XParamGroup : public XHandler
{
public:
    struct ParamRec
    {
        XParam* param;
        int32_t pid;   // -1: not in the id map
        bool owned;    // destroyed with the group
    };

    explicit XParamGroup(char const* name);
    // Destroys the owned parameters (each leaves the registry and tells its watchers) and
    // takes the group out of the group registry.
    ~XParamGroup() override;

    // ---- Membership ----------------------------------------------------------------------
    // Enters the id (unless -1) and appends a record; a parameter may be added twice.
    virtual void AddParam(XParam* param, int32_t pid, bool owned);
    // For each record up to the empty name: AddParam(record, prefix, register), registering
    // exactly when the prefix is not empty.
    virtual void AddGroup(XParamInfo* table, char const* prefix);
    // The same; each parameter then gets the record's trailing string procedure.
    virtual void AddGroup(XExtParamInfo* table, char const* prefix);
    // Writes the records' values (flag 4) and descriptions (flag 2) into the message.
    virtual void WriteData(XMessage& message, int32_t flags);
    // The same for the listed ids only (ended by -1); a null list writes every record.
    virtual void WriteData(XMessage& message, int32_t flags, int32_t const* ids);
    virtual void ReadData(XMessage& message, int32_t flags);
    // Enters a group whose path text is not empty as a subgroup under that text.
    virtual void AddGroup(XParamGroup* group);
    // A new, unregistered parameter of the record's kind; null for a null record.
    virtual XParam* AllocParam(XParamInfo* info);
    // Sets the parameters named by id in the "param" children of the element.
    virtual void Load(juce::XmlElement const& element);
    // Adds a "param" child per parameter that has an info record.
    virtual void Store(juce::XmlElement& element);

    // With doRegister, registers the parameter at the path (taken literally) and destroys
    // it when that fails; then AddParam(param, pid, owned). Nothing for a null parameter.
    void AddParam(XParam* param, char const* path, int32_t pid, bool doRegister, bool owned);
    // A new owned parameter from the record, added under its id; with doRegister it is
    // registered at prefix\name (the prefix taken literally) and stays, unregistered, when
    // the path is taken. Null for a null record or an empty name.
    XParam* AddParam(XParamInfo* info, char const* prefix, bool doRegister);
    // The group itself when the name is its path text (any case), else the subgroup.
    XParamGroup* GetGroup(char const* name);

    // ---- Lookup and access ---------------------------------------------------------------
    int32_t CountParams() const;
    XParam* GetParam(int32_t index) const;
    XParam* GetParam(int32_t index, int32_t& pid) const;
    XParam* GetParamFromID(int32_t pid) const;
    // The first parameter whose name or full path is the text (any case), remembered.
    XParam* GetParamFromPath(char const* nameOrPath);
    // kXErrBadArg for a null array or a missing record; kXErrFailed when appending fails.
    XStatus GetParams(ObjectArray<XParam>* params) const;
    float GetParamValue(int32_t pid) const;
    // User input of the value (notice 1000001) when it differs from the present one.
    void SetParamValue(int32_t pid, float value);
    // Every listed id (ended by -1), or every id without a list, gets the watcher, with an
    // immediate 1000000 from each.
    void AddWatcherToGroup(int32_t const* ids, XHandler* watcher, int32_t userData);
    // With flag 4: every parameter (or each listed one) back to its default.
    void ResetData(int32_t flags);
    void ResetData(int32_t flags, int32_t const* ids);

    // ---- System preferences, keyed by each parameter's full path -------------------------
    void WritePrefs();
    void ReadPrefs();

    XString const& GetPathText() const { return m_PathText; }
    void SetPathText(char const* text) { m_PathText = text; }

private:
    // The parameters of the records, in order, without those kept out of preferences.
    std::vector<XParam*> paramsInPrefs() const;
    void writeEntry(IDataIO& stream, XParam& param, int32_t pid, int32_t flags);
    bool readStream(void const* bytes, unsigned int size, int32_t flags);
    void readParamMessages(XMessage& message);

    XString m_PathText;
    XString m_Name;
    ObjectArray<ParamRec> m_Records;
    LongToPtrMap<XParam> m_IdMap;
    StringToPtrMap<XParam> m_NameCache;
    StringToPtrMap<XParamGroup> m_SubGroups;
};
