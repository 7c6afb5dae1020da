#pragma once
// An operation is one undoable change to element data. It is itself an atom, so an edit
// history keeps its operations in a compound. The three concrete operations act on a
// compound when they are built, undo and redo that change, describe themselves for a
// history menu and build a change notice for the views that show the data.
//
// Operation classes can be registered by class name as prototypes, so that a stored
// history can make operations by name.

#include <cstdint>

#include "foundation/XString.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"
#include "model/XElement.h"

class IDataIO;
class XMessage;

// Change-notice codes (four characters, big-endian).
constexpr unsigned int kXMsgTrackAdded = 0x6F747261;      // 'otra'
constexpr unsigned int kXMsgTrackRemoved = 0x6F747272;    // 'otrr'
constexpr unsigned int kXMsgTrackChanged = 0x6F747263;    // 'otrc'
constexpr unsigned int kXMsgPartChanged = 0x6F707463;     // 'optc'

// Milliseconds since the epoch, from the wall clock.
int64_t GetMsSinceEpoch();

class XOperation : public XAtom
{
public:
    // Not undoable, empty description, stamped with the present time.
    XOperation();
    XOperation(XOperation const& other);
    XOperation& operator=(XOperation const&) = delete;
    ~XOperation() override;

    EClassType ElementType() const override { return eOperationType; }
    bool Inherits(EClassType type) const override { return type == eOperationType || type == eAtomType; }
    bool IsEvent() const override { return false; }
    char const* ClassTypeStr() const override { return "XOperation"; }
    void Print(int indent, std::ostream& out) const override;
    void Flush(char const* prefix) const override;

    // A new notice for the views; the caller owns it. Null when there is none.
    virtual XMessage* GetNotifyMsg(bool undo) = 0;
    virtual bool IsUndoable();
    virtual void SetUndoable(bool undoable);
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The operation's own data in a stored history; the base has none.
    using XElement::Read;
    using XElement::Write;
    virtual XStatus Read(IDataIO& stream);
    virtual XStatus Write(IDataIO& stream);

    // printf conventions; at most 4095 characters are kept.
    void SetDescription(char const* format, ...) __attribute__((format(printf, 2, 3)));
    XString const& GetDescription() const { return m_Description; }
    int64_t GetTimeStamp() const { return m_TimeStamp; }

    // The map takes the prototype, keyed by its ClassTypeStr(); a prototype already
    // registered under that name is deleted. The bare names "XOperation" and
    // "UndoableCommand" are refused: the caller keeps such a prototype.
    static void RegisterOperation(XOperation* prototype);
    // A clone of the prototype of exactly that name; null when there is none.
    static XOperation* AllocateOperation(char const* className);
    static void ClearRegistry();

    static StringToPtrMap<XOperation> s_OpClassMap;

private:
    XString m_Description;
    bool m_Undoable = false;
    int64_t m_TimeStamp;
};

// Adds an element to a compound when built. While undone it owns the element.
class AddElement : public XOperation
{
public:
    AddElement(XElement* element, XCompound* compound);
    // The copy refers to the same element but never owns it.
    AddElement(AddElement const& other);
    ~AddElement() override;

    EClassType ElementType() const override { return eAddElementType; }
    bool Inherits(EClassType type) const override { return type == eAddElementType || XOperation::Inherits(type); }
    XElement* Clone() const override { return new AddElement(*this); }
    void Print(int indent, std::ostream& out) const override;
    void Flush(char const* prefix) const override;
    XMessage* GetNotifyMsg(bool undo) override;
    void Undo() override;
    void Redo() override;

    XElement* GetElement() const { return m_Element; }
    XCompound* GetCompound() const { return m_Compound; }

private:
    XElement* m_Element;
    XCompound* m_Compound;
    XElement* m_Held = nullptr;
};

// Removes an element from a compound when built. While done it owns the element.
class RemoveElement : public XOperation
{
public:
    RemoveElement(XElement* element, XCompound* compound);
    // The copy refers to the same element but never owns it.
    RemoveElement(RemoveElement const& other);
    ~RemoveElement() override;

    EClassType ElementType() const override { return eRemoveElementType; }
    bool Inherits(EClassType type) const override { return type == eRemoveElementType || XOperation::Inherits(type); }
    XElement* Clone() const override { return new RemoveElement(*this); }
    void Print(int indent, std::ostream& out) const override;
    void Flush(char const* prefix) const override;
    XMessage* GetNotifyMsg(bool undo) override;
    void Undo() override;
    void Redo() override;

    // The element's position before it was removed; -1 when it was not in the compound.
    int32_t GetIndex() const { return m_Index; }

private:
    XElement* m_Element;
    XCompound* m_Compound;
    int32_t m_Index = -1;
    XElement* m_Held = nullptr;
};

// Built just before an element changes: keeps the element's captured state, and each
// undo or redo swaps the kept state with the present one.
class ModifyElement : public XOperation
{
public:
    ModifyElement(XElement* element, XCompound* compound);
    ModifyElement(ModifyElement const& other);
    ~ModifyElement() override;

    EClassType ElementType() const override { return eModifyElementType; }
    bool Inherits(EClassType type) const override { return type == eModifyElementType || XOperation::Inherits(type); }
    XElement* Clone() const override { return new ModifyElement(*this); }
    XMessage* GetNotifyMsg(bool undo) override;
    void Undo() override;
    void Redo() override { Undo(); }

private:
    XElement* m_Element;
    XCompound* m_Compound;
    unsigned char* m_Saved = nullptr;
    unsigned int m_SavedSize = 0;
};
