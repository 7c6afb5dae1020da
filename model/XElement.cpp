/*
 * Links elements into doubly linked chains through m_Prev and m_Next, and gives compounds head and
 * tail pointers over such a chain. The static XElement functions work on bare chains and accept
 * null; XCompound wraps them, fixing m_First and m_Last after each change, and deletes its
 * elements when cleared or destroyed. Every compound locks the one global mutex gMIDIDataLock, so
 * holding any compound's lock holds all of them. Counting, lookup by index and membership walk the
 * chain each time.
 */
#include "model/XElement.h"

#include <cstdio>
#include <ostream>
#include <utility>

// ClassTypeStr looks names up here by type code; codes outside the table give an empty name.
char const* const gClassType[kClassTypeCount] = {
    "MIDITRACK", "DRUMTRACK", "MASTERTRACK", "AUDIOTRACK", "COMMENTTRACK", "TRACK", "ABSTRACT",
    "ATOM", "STRING", "POSITION", "REFERENCE", "CONTAINER", "EVENT", "MASTEREVENT", "NOTE",
    "MIDIEVENT", "SYMBOL", "AUDIOEVENT", "COMPOUND", "SONG", "PART", "SELECTION", "VECTOR",
    "TABLE", "OPERATION", "ADDON", "ADDELEMENT", "REMOVEELEMENT", "CONVERTTRACK", "MOVEPART",
    "COPYPART", "COPYGHOSTPART", "MOVEEVENT", "COPYEVENT", "CHANGENOTE", "GLUENOTE", "SPLITNOTE",
    "ADDTOSELECTION", "REMOVEFROMSELECTION", "NEWSELECTION", "SELECTLEFT", "SELECTRIGHT",
    "UNSELECT", "SPLITPART", "GLUEPARTS", "COPYSELECTION", "CUTSELECTION", "PASTESELECTION",
    "DELETESELECTION",
};

// Compound Lock, UnLock and IsLocked all forward here.
XMutex gMIDIDataLock;

// ---- XElement ---------------------------------------------------------------------------

XElement::~XElement() = default;

bool XElement::Inherits(EClassType) const { return false; }

char const* XElement::ClassTypeStr() const
{
    const int32_t code = ElementType();
    return (code >= 0 && code < kClassTypeCount) ? gClassType[code] : "";
}

void XElement::Hide() {}
void XElement::Show() {}
unsigned int XElement::GetStateSize() { return 0; }
void XElement::CaptureState(unsigned char*, unsigned int) {}
void XElement::RestoreState(unsigned char*, unsigned int) {}
void XElement::Read(juce::XmlElement const&) {}
void XElement::Write(juce::XmlElement&) {}

// Both are null for a null element and at the chain's ends.
XElement* XElement::Next(XElement const* e) { return e ? e->m_Next : nullptr; }
XElement* XElement::Prev(XElement const* e) { return e ? e->m_Prev : nullptr; }

// Walks m_Prev to the head, so the cost grows with the distance from it.
XElement* XElement::First(XElement* e)
{
    if (!e)
        return nullptr;
    while (e->m_Prev)
        e = e->m_Prev;
    return e;
}

XElement* XElement::Last(XElement* e)
{
    if (!e)
        return nullptr;
    while (e->m_Next)
        e = e->m_Next;
    return e;
}

// e's m_Next is left as it is, so a whole chain headed by e follows the tail.
void XElement::Append(XElement* e, XElement* chain)
{
    if (!e || !chain)
        return;
    XElement* tail = Last(chain);
    tail->m_Next = e;
    e->m_Prev = tail;
}

// e's m_Prev is not touched; e is returned as the new head, also when chain is null.
XElement* XElement::Preput(XElement* e, XElement* chain)
{
    if (!e || !chain)
        return e;
    XElement* head = First(chain);
    head->m_Prev = e;
    e->m_Next = head;
    return e;
}

// e's old links are overwritten, so it should come detached.
void XElement::InsertAfter(XElement* pos, XElement* e)
{
    if (!pos || !e)
        return;
    e->m_Next = pos->m_Next;
    if (e->m_Next)
        e->m_Next->m_Prev = e;
    e->m_Prev = pos;
    pos->m_Next = e;
}

// Returns the head of the chain holding pos; a null e just finds that head.
XElement* XElement::InsertBefore(XElement* e, XElement* pos)
{
    if (!pos)
        return nullptr;
    if (e)
    {
        e->m_Prev = pos->m_Prev;
        if (e->m_Prev)
            e->m_Prev->m_Next = e;
        e->m_Next = pos;
        pos->m_Prev = e;
    }
    return First(pos);
}

// Returns the head of what remains: from A B C, removing B gives A and removing A gives B.
XElement* XElement::Remove(XElement* e)
{
    if (!e)
        return nullptr;
    XElement* before = e->m_Prev;
    XElement* after = e->m_Next;
    if (before)
        before->m_Next = after;
    if (after)
        after->m_Prev = before;
    e->m_Next = e->m_Prev = nullptr;
    return before ? First(before) : after;
}

// Cuts the chain in two, with e heading the second part.
void XElement::SplitBefore(XElement* e)
{
    if (!e || !e->m_Prev)
        return;
    e->m_Prev->m_Next = nullptr;
    e->m_Prev = nullptr;
}

// Neighbours need their own case: the general swap below would give a->m_Prev = bPrev = a, linking
// a node to itself.
void XElement::Exchange(XElement* a, XElement* b)
{
    if (!a || !b || a == b)
        return;
    if (b->m_Next == a)
        std::swap(a, b); // from here on, neighbours always come as a then b
    if (a->m_Next == b)
    {
        XElement* before = a->m_Prev;
        XElement* after = b->m_Next;
        b->m_Prev = before;
        if (before)
            before->m_Next = b;
        b->m_Next = a;
        a->m_Prev = b;
        a->m_Next = after;
        if (after)
            after->m_Prev = a;
        return;
    }
    XElement* aPrev = a->m_Prev;
    XElement* aNext = a->m_Next;
    XElement* bPrev = b->m_Prev;
    XElement* bNext = b->m_Next;
    a->m_Prev = bPrev;
    a->m_Next = bNext;
    b->m_Prev = aPrev;
    b->m_Next = aNext;
    if (aPrev)
        aPrev->m_Next = b;
    if (aNext)
        aNext->m_Prev = b;
    if (bPrev)
        bPrev->m_Next = a;
    if (bNext)
        bNext->m_Prev = a;
}

// Counts from the head whatever e's position; null past the end.
XElement* XElement::Get(int n, XElement* e)
{
    XElement* at = First(e);
    for (int i = 0; at && i < n; ++i)
        at = at->m_Next;
    return at;
}

bool XElement::MemberOf(XCompound const* compound) const
{
    return Ord(compound) >= 0;
}

// Linear scan from the compound's head; -1 for a null compound or a non-member.
int32_t XElement::Ord(XCompound const* compound) const
{
    if (!compound)
        return -1;
    int32_t index = 0;
    for (XElement const* e = compound->First(); e; e = e->m_Next, ++index)
        if (e == this)
            return index;
    return -1;
}

XString XElement::Space(int level) const
{
    // Four spaces per level for Print indentation.
    return level > 0 ? XString::RepeatedString("    ", level) : XString();
}

// ---- XCompound --------------------------------------------------------------------------

XCompound::XCompound(XCompound const& other) : XElement(other), IThreadLock(other)
{
    // Each of the other's elements is cloned; Add skips null clones.
    for (XElement* e = other.m_First; e; e = e->m_Next)
        Add(e->Clone());
}

XCompound::~XCompound()
{
    XSmartLock lock(&gMIDIDataLock);
    deleteChain();
}

int32_t XCompound::Lock() { return gMIDIDataLock.Lock(); }
int32_t XCompound::UnLock() { return gMIDIDataLock.UnLock(); }
bool XCompound::IsLocked() const { return gMIDIDataLock.IsLocked(); }

// Deletes the elements without locking; callers such as XEditHistory hold the lock.
void XCompound::Clear() { deleteChain(); }

void XCompound::deleteChain()
{
    XElement* e = m_First;
    while (e)
    {
        XElement* next = e->m_Next;
        delete e;
        e = next;
    }
    m_First = m_Last = nullptr;
}

void XCompound::Add(XElement* e)
{
    if (!e)
        return;
    if (Empty())
    {
        m_First = m_Last = e;
        return;
    }
    // Last(m_Last) reaches the true end even when an element added earlier brought followers after
    // m_Last.
    XElement::InsertAfter(XElement::Last(m_Last), e);
    m_Last = e;
}

void XCompound::Push(XElement* e)
{
    if (!e)
        return;
    if (Empty())
    {
        m_First = m_Last = e;
        return;
    }
    XElement::InsertBefore(e, XElement::First(m_First));
    m_First = e;
}

// A compound with no elements only detaches e; an element not in the chain is left untouched. A
// middle element needs no head or tail update.
void XCompound::Remove(XElement* e)
{
    if (!e)
        return;
    if (Empty())
    {
        e->m_Next = e->m_Prev = nullptr;
        return;
    }
    if (!e->MemberOf(this))
        return;
    if (e == m_First)
    {
        m_First = e->m_Next;
        if (!m_First)
            m_Last = nullptr;
    }
    else if (e == m_Last)
    {
        m_Last = e->m_Prev;
        if (!m_Last)
            m_First = nullptr;
    }
    XElement::Remove(e);
}

// Counts from the real head each call.
int32_t XCompound::Size() const
{
    if (!m_First)
        return 0;
    int32_t count = 0;
    for (XElement* e = XElement::First(m_First); e; e = e->m_Next)
        ++count;
    return count;
}

XElement* XCompound::Get(int n) const
{
    return m_First ? XElement::Get(n, m_First) : nullptr;
}

void XCompound::InsertBefore(XElement* e, XElement* pos)
{
    // A compound with no elements refuses; InsertAt and Add fill one.
    if (!e || !pos || Empty())
        return;
    m_First = XElement::InsertBefore(e, pos);
}

void XCompound::InsertAfter(XElement* pos, XElement* e)
{
    if (!e || !pos || Empty())
        return;
    XElement::InsertAfter(pos, e);
    // m_Last moves only when e became the tail.
    if (!e->m_Next)
        m_Last = e;
}

void XCompound::InsertAt(int index, XElement* e)
{
    if (index < 0)
        return;
    if (Empty())
    {
        m_First = m_Last = e;
        return;
    }
    // With three elements, index 1 goes before the element at 1 and index 5 is appended.
    if (index < Size())
        InsertBefore(e, Get(index));
    else
        Add(e);
}

XCompound* XCompound::Replace(XElement* oldElement, XElement* newElement)
{
    if (!oldElement || !newElement)
        return this;
    const bool wasFirst = oldElement == m_First;
    const bool wasLast = oldElement == m_Last;
    // The two elements trade places, so newElement should come from outside the chain.
    XElement::Exchange(oldElement, newElement);
    if (wasFirst)
        m_First = newElement;
    if (wasLast)
        m_Last = newElement;
    return this;
}

XElement* XCompound::CutFirst()
{
    // Null when there are no elements; the caller then owns the element cut out.
    XElement* e = m_First;
    Remove(e);
    return e;
}

XElement* XCompound::CutLast()
{
    XElement* e = m_Last;
    Remove(e);
    return e;
}

void XCompound::SwapElements(XCompound* other)
{
    // Only compounds of the same element type swap, and only head and tail pointers change hands.
    if (!other || other->ElementType() != ElementType())
        return;
    std::swap(m_First, other->m_First);
    std::swap(m_Last, other->m_Last);
}

void XCompound::PrintContent(int indent, std::ostream& out) const
{
    for (XElement* e = m_First; e; e = e->m_Next)
        e->Print(indent + 1, out);
}

// ---- XVector ----------------------------------------------------------------------------

XElement* XVector::operator[](int index) const
{
    XElement* e = Get(index);
    // Out-of-range indexes give the last element; null only when there are none.
    return e ? e : Last();
}

void XVector::Print(int indent, std::ostream& out) const
{
    out << Space(indent).CStr() << "<VECTOR>\n";
    PrintContent(indent, out);
    out << Space(indent).CStr() << "</VECTOR>\n";
}

void XVector::Flush(char const* prefix) const
{
    // Prints the element count, counted afresh.
    std::printf("%sVECTOR %d\n", prefix ? prefix : "", static_cast<int>(Size()));
}
