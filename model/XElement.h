#pragma once
// The element model of editable documents: everything a document holds is an element,
// elements hang in doubly linked chains, and a compound owns one chain. Operations and
// the edit history are elements too, so the same chain code keeps undo lists.
//
// All element data of the process shares one recursive lock, gMIDIDataLock, taken through
// any compound's Lock; compounds have no lock of their own.

#include <cstdint>
#include <iosfwd>

#include "foundation/XString.h"
#include "foundation/XThreadLock.h"

namespace juce
{
class XmlElement;
}

class XCompound;

// Class-type codes answered by ElementType(); they also index gClassType.
enum EClassType : int32_t
{
    eAtomType = 7,
    eCompoundType = 22,
    eEditHistoryType = 23,
    eAddOnType = 25,
    eVectorType = 27,
    eUndoableCommandType = 30,
    eOperationType = 31,
    eAddElementType = 33,
    eRemoveElementType = 34,
    eModifyElementType = 35,
};

constexpr int kClassTypeCount = 49;
// Class-type names indexed directly by code (so code 27 reads "REMOVEELEMENT").
extern char const* const gClassType[kClassTypeCount];

// The one lock of all element data.
extern XMutex gMIDIDataLock;

class XElement
{
public:
    XElement() = default;
    // A copy never takes the source's links.
    XElement(XElement const&) : XElement() {}
    XElement& operator=(XElement const&) { return *this; }
    virtual ~XElement();

    virtual EClassType ElementType() const = 0;
    virtual bool Inherits(EClassType type) const;
    virtual bool IsEvent() const = 0;
    virtual bool IsTrack() const = 0;
    // gClassType at ElementType(); "" for a code outside the table.
    virtual char const* ClassTypeStr() const;
    virtual XElement* Clone() const = 0;
    virtual void Hide();
    virtual void Show();
    virtual void Print(int indent, std::ostream& out) const = 0;
    virtual void Flush(char const* prefix) const = 0;
    // State capture for the modify operation: GetStateSize bytes, written and read back.
    virtual unsigned int GetStateSize();
    virtual void CaptureState(unsigned char* buffer, unsigned int size);
    virtual void RestoreState(unsigned char* buffer, unsigned int size);
    virtual void Read(juce::XmlElement const& xml);
    virtual void Write(juce::XmlElement& xml);

    // ---- Chain operations (a null element gives null or does nothing) ------------------
    static XElement* Next(XElement const* e);
    static XElement* Prev(XElement const* e);
    static XElement* First(XElement* e);
    static XElement* Last(XElement* e);
    // Links e (with the elements that follow it) after the tail of chain.
    static void Append(XElement* e, XElement* chain);
    // Links e before the head of chain; returns e.
    static XElement* Preput(XElement* e, XElement* chain);
    static void InsertAfter(XElement* pos, XElement* e);
    // Returns the head afterwards; null for a null pos; the head of pos's chain for a null e.
    static XElement* InsertBefore(XElement* e, XElement* pos);
    // Unlinks e and clears its links; returns the head of what remains.
    static XElement* Remove(XElement* e);
    static void SplitBefore(XElement* e);
    static void Exchange(XElement* a, XElement* b);
    // The element n steps from the head of e's chain (n below 1: the head).
    static XElement* Get(int n, XElement* e);

    bool MemberOf(XCompound const* compound) const;
    // Position in the compound's chain from 0; -1 when absent.
    int32_t Ord(XCompound const* compound) const;
    // 4 x level spaces: the indent of Print.
    XString Space(int level) const;

private:
    friend class XCompound;

    XElement* m_Next = nullptr;
    XElement* m_Prev = nullptr;
};

// A leaf element.
class XAtom : public XElement
{
public:
    EClassType ElementType() const override { return eAtomType; }
    bool Inherits(EClassType type) const override { return type == eAtomType; }
    bool IsTrack() const override { return false; }
};

// An element that owns a chain of elements.
class XCompound : public XElement, public IThreadLock
{
public:
    XCompound() = default;
    // A deep copy: every element of the source is cloned, in order.
    XCompound(XCompound const& other);
    XCompound& operator=(XCompound const&) = delete;
    // Deletes the chain under gMIDIDataLock.
    ~XCompound() override;

    EClassType ElementType() const override { return eCompoundType; }
    bool Inherits(EClassType type) const override { return type == eCompoundType; }
    bool IsEvent() const override { return false; }
    bool IsTrack() const override { return false; }
    void Hide() override {}
    void Show() override {}

    // All three act on gMIDIDataLock; IsLocked tells whether any thread holds it.
    int32_t Lock() override;
    int32_t UnLock() override;
    bool IsLocked() const override;
    // Deletes every element without taking the lock.
    virtual void Clear();
    // Appends at the tail; null is ignored.
    virtual void Add(XElement* e);
    // Unlinks e when it is in this compound; the caller owns it again.
    virtual void Remove(XElement* e);

    XElement* First() const { return m_First; }
    XElement* Last() const { return m_Last; }
    bool Empty() const { return m_First == nullptr; }
    XElement* Next(XElement const* e) const { return XElement::Next(e); }
    XElement* Prev(XElement const* e) const { return XElement::Prev(e); }
    int32_t Size() const;
    XElement* Get(int n) const;

    void Push(XElement* e);
    void InsertBefore(XElement* e, XElement* pos);
    void InsertAfter(XElement* pos, XElement* e);
    // e takes position index; past the end it is appended; a negative index does nothing.
    void InsertAt(int index, XElement* e);
    // For a free newElement: it takes old's place and old is left free.
    XCompound* Replace(XElement* oldElement, XElement* newElement);
    XElement* CutFirst();
    XElement* CutLast();
    // first = last = e, without walking e's chain.
    void SetContent(XElement* e) { m_First = m_Last = e; }
    void SplitBefore(XElement* e) const { XElement::SplitBefore(e); }
    // Exchanges the chains of two compounds of the same class type.
    void SwapElements(XCompound* other);
    void PrintContent(int indent, std::ostream& out) const;

private:
    void deleteChain();

    XElement* m_First = nullptr;
    XElement* m_Last = nullptr;
};

// A plain printable compound.
class XVector : public XCompound
{
public:
    XVector() = default;
    XVector(XVector const& other) = default;

    EClassType ElementType() const override { return eVectorType; }
    bool Inherits(EClassType type) const override { return type == eVectorType || type == eCompoundType; }
    XElement* Clone() const override { return new XVector(*this); }
    // Past the end: the last element; empty: null.
    XElement* operator[](int index) const;
    void Print(int indent, std::ostream& out) const override;
    void Flush(char const* prefix) const override;
};
