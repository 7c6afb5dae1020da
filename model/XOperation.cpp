/*
 * Builds operations on element chains and registers operation prototypes by name. Each concrete
 * operation records the element and compound it acts on. Add and remove operations take the
 * element out of the compound under the compound's lock and keep it in m_Held while it is out, so
 * the destructor deletes it only when no chain holds it. The modify operation keeps a byte copy of
 * the element's state and swaps it with the present state on each undo. GetNotifyMsg builds a new
 * XMessage for views, and s_OpClassMap keeps prototypes that AllocateOperation clones.
 */
#include "model/XOperation.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "foundation/IDataIO.h"
#include "runtime/XMessage.h"

// Owns each registered prototype, keyed by its ClassTypeStr() name; ClearRegistry deletes them
// all.
StringToPtrMap<XOperation> XOperation::s_OpClassMap;

// The real time of creation, to the millisecond. (Building it from broken-down local date
// fields would put it a month late, since those count months from 1 and the C library from 0.)
int64_t GetMsSinceEpoch()
{
    using namespace std::chrono;
    // Wall-clock milliseconds since the system clock's epoch.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace
{
// The notice that names the changed compound as the changed track.
XMessage* trackChangedNotice(unsigned int code, XCompound* compound)
{
    // One compound, reported as the single changed track: "trackCount" is 1 and "track" points at
    // the compound.
    auto* notice = new XMessage(code);
    notice->AddInt32("trackCount", 1);
    notice->AddPointer("track", compound);
    return notice;
}

XMessage* trackNotice(unsigned int code, XElement* element, XCompound* compound)
{
    auto* notice = new XMessage(code);
    notice->AddPointer("track", element);
    notice->AddPointer("owner", compound);
    return notice;
}

// A null element prints as an empty class name.
char const* classTypeOf(XElement const* e) { return e ? e->ClassTypeStr() : ""; }

// Print of the add and remove operations: <TAG element="..." compound="..." />
void printElementOp(std::ostream& out, XString const& indent, char const* tag, XElement const* element,
                    XCompound const* compound)
{
    // The tag carries its first attribute, so AddElement prints `<AddElement element="X"
    // compound="Y" />`.
    out << indent.CStr() << tag << "\"" << classTypeOf(element) << "\" compound=\"" << classTypeOf(compound)
        << "\" />\n";
}
} // namespace

// ---- XOperation -------------------------------------------------------------------------

XOperation::XOperation() : m_TimeStamp(GetMsSinceEpoch()) {}

// The time stamp is copied too, so a clone keeps its source's creation time.
XOperation::XOperation(XOperation const& other)
    : XAtom(other), m_Description(other.m_Description), m_Undoable(other.m_Undoable),
      m_TimeStamp(other.m_TimeStamp)
{
}

XOperation::~XOperation() = default;

void XOperation::Print(int, std::ostream&) const {}
void XOperation::Flush(char const*) const {}
bool XOperation::IsUndoable() { return m_Undoable; }
void XOperation::SetUndoable(bool undoable) { m_Undoable = undoable; }
// The base stores nothing, so reading and writing succeed without touching the stream.
XStatus XOperation::Read(IDataIO&) { return kXNoErr; }
XStatus XOperation::Write(IDataIO&) { return kXNoErr; }

void XOperation::SetDescription(char const* format, ...)
{
    // A buffer per call: operations may be described on any thread.
    char buffer[4096];
    buffer[0] = '\0';
    if (format)
    {
        va_list args;
        va_start(args, format);
        // Output longer than the buffer is cut at 4095 characters plus the terminator. A null
        // format leaves the description empty.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
    }
    m_Description = buffer;
}

void XOperation::RegisterOperation(XOperation* prototype)
{
    if (!prototype)
        return;
    char const* name = prototype->ClassTypeStr();
    if (!name || std::strcmp(name, "XOperation") == 0 || std::strcmp(name, "UndoableCommand") == 0)
        return;
    XOperation* previous = s_OpClassMap.Get(name);
    // When Set fails, the map has not taken the prototype and nothing is deleted.
    if (!s_OpClassMap.Set(name, prototype))
        return;
    // Registering the same object again must not delete the prototype now stored.
    if (previous != prototype)
        delete previous;
}

XOperation* XOperation::AllocateOperation(char const* className)
{
    if (!className)
        return nullptr;
    XOperation* prototype = s_OpClassMap.Get(className);
    // Each call returns a new clone that the caller owns; the prototype stays in the map.
    return prototype ? static_cast<XOperation*>(prototype->Clone()) : nullptr;
}

void XOperation::ClearRegistry()
{
    // Frees every prototype before the map drops its nodes; RemoveAll alone would leave them
    // allocated.
    for (void* node = s_OpClassMap.GetFirstNode(); node; node = s_OpClassMap.GetNextNode(node))
        delete s_OpClassMap.Get(node);
    s_OpClassMap.RemoveAll();
}

// ---- AddElement -------------------------------------------------------------------------

AddElement::AddElement(XElement* element, XCompound* compound) : m_Element(element), m_Compound(compound)
{
    SetDescription("Add Element");
    SetUndoable(true);
    // With a null compound nothing is added, and Undo and Redo then do nothing.
    if (m_Compound)
        m_Compound->Add(m_Element);
}

AddElement::AddElement(AddElement const& other)
    : XOperation(other), m_Element(other.m_Element), m_Compound(other.m_Compound)
{
}

// m_Held is non-null only while this operation has taken the element out of its compound.
AddElement::~AddElement() { delete m_Held; }

void AddElement::Undo()
{
    // A non-null m_Held means the add is already undone.
    if (!m_Compound || !m_Element || m_Held)
        return;
    m_Element->Hide();
    XSmartLock lock(m_Compound);
    if (!m_Element->MemberOf(m_Compound))
        return; // not ours to take
    // Once out of the chain the element belongs to this operation until Redo or destruction.
    m_Compound->Remove(m_Element);
    m_Held = m_Element;
}

void AddElement::Redo()
{
    if (!m_Compound || !m_Held)
        return; // only an element this operation took out goes back in
    XSmartLock lock(m_Compound);
    // Add appends, so after a redo the element sits at the compound's tail.
    m_Compound->Add(m_Held);
    m_Held = nullptr;
    lock.UnLock();
    // Show runs after the lock is released.
    m_Element->Show();
}

XMessage* AddElement::GetNotifyMsg(bool undo)
{
    // For a track, the code follows the direction: undoing an add reports kXMsgTrackRemoved, and
    // doing it reports kXMsgTrackAdded.
    if (m_Element && m_Element->IsTrack())
        return trackNotice(undo ? kXMsgTrackRemoved : kXMsgTrackAdded, m_Element, m_Compound);
    if (m_Compound && m_Compound->IsTrack())
        return trackChangedNotice(kXMsgTrackChanged, m_Compound);
    if (m_Compound && m_Compound->ElementType() == eAddOnType)
        return trackChangedNotice(kXMsgPartChanged, m_Compound);
    // Neither a track nor an add-on compound: the notice carries code 0.
    return trackChangedNotice(0, m_Compound);
}

void AddElement::Print(int indent, std::ostream& out) const
{
    printElementOp(out, Space(indent), "<AddElement element=", m_Element, m_Compound);
}

void AddElement::Flush(char const* prefix) const { std::printf("%sAddElement\n", prefix ? prefix : ""); }

// ---- RemoveElement ----------------------------------------------------------------------

RemoveElement::RemoveElement(XElement* element, XCompound* compound) : m_Element(element), m_Compound(compound)
{
    SetDescription("Remove Element");
    SetUndoable(true);
    if (!m_Element || !m_Compound)
        return;
    XSmartLock lock(m_Compound);
    // The position is taken before removal; removing the third element records 2.
    m_Index = m_Element->Ord(m_Compound);
    if (m_Index < 0)
        return; // an element of another compound stays where it is
    m_Element->Hide();
    m_Compound->Remove(m_Element);
    // Only here, after membership is confirmed, does the operation take ownership.
    m_Held = m_Element;
}

RemoveElement::RemoveElement(RemoveElement const& other)
    : XOperation(other), m_Element(other.m_Element), m_Compound(other.m_Compound), m_Index(other.m_Index)
{
}

// Deletes the element only while it is removed, that is, done and not undone.
RemoveElement::~RemoveElement() { delete m_Held; }

void RemoveElement::Undo()
{
    if (!m_Compound || !m_Held)
        return; // only an element this operation took out goes back in
    XSmartLock lock(m_Compound);
    // Reinserts at the index recorded when built, so the element removed as third goes back as
    // third. m_Held is set only when that index was 0 or more.
    m_Compound->InsertAt(m_Index, m_Held);
    m_Held = nullptr;
    m_Element->Show();
}

void RemoveElement::Redo()
{
    // A held element means the removal is already in effect.
    if (!m_Compound || !m_Element || m_Held)
        return;
    XSmartLock lock(m_Compound);
    if (!m_Element->MemberOf(m_Compound))
        return;
    m_Element->Hide();
    m_Compound->Remove(m_Element);
    m_Held = m_Element;
}

XMessage* RemoveElement::GetNotifyMsg(bool undo)
{
    if (m_Element && m_Element->IsTrack())
        return trackNotice(undo ? kXMsgTrackAdded : kXMsgTrackRemoved, m_Element, m_Compound);
    // Every non-track removal reports the compound as a changed track.
    return trackChangedNotice(kXMsgTrackChanged, m_Compound);
}

void RemoveElement::Print(int indent, std::ostream& out) const
{
    printElementOp(out, Space(indent), "<REMOVEELEMENT element=", m_Element, m_Compound);
}

void RemoveElement::Flush(char const* prefix) const { std::printf("%sREMOVEELEMENT\n", prefix ? prefix : ""); }

// ---- ModifyElement ----------------------------------------------------------------------

ModifyElement::ModifyElement(XElement* element, XCompound* compound) : m_Element(element), m_Compound(compound)
{
    const unsigned int size = m_Element ? m_Element->GetStateSize() : 0;
    if (size != 0)
    {
        // The buffer is zero-filled before CaptureState writes into it. A zero size keeps no
        // buffer, and Undo then does nothing.
        m_Saved = new unsigned char[size]();
        m_SavedSize = size;
        m_Element->CaptureState(m_Saved, size);
    }
    SetDescription("Modify Element");
    SetUndoable(true);
}

ModifyElement::ModifyElement(ModifyElement const& other)
    : XOperation(other), m_Element(other.m_Element), m_Compound(other.m_Compound), m_SavedSize(other.m_SavedSize)
{
    if (other.m_Saved)
    {
        // A deep copy: each clone swaps its own state buffer.
        m_Saved = new unsigned char[m_SavedSize];
        std::memcpy(m_Saved, other.m_Saved, m_SavedSize);
    }
}

ModifyElement::~ModifyElement() { delete[] m_Saved; }

void ModifyElement::Undo()
{
    if (!m_Element || !m_Saved || !m_Compound)
        return;
    const unsigned int size = m_Element->GetStateSize();
    // A state that changed size since it was saved cannot be swapped without overrunning
    // one of the two buffers.
    if (size == 0 || size != m_SavedSize)
        return;
    // Swaps the kept and present states. Saved A and present B leave the element restored to A and
    // m_Saved holding B, so the next Undo or Redo swaps back.
    unsigned char* restore = new unsigned char[size];
    std::memcpy(restore, m_Saved, size);
    m_Element->CaptureState(m_Saved, size);
    {
        XSmartLock lock(m_Compound);
        // The element is taken out and added again around RestoreState, so it ends at the
        // compound's tail.
        m_Compound->Remove(m_Element);
        m_Element->RestoreState(restore, size);
        m_Compound->Add(m_Element);
    }
    delete[] restore;
}

// Every modify reports the compound as a changed track, whether undone or redone.
XMessage* ModifyElement::GetNotifyMsg(bool) { return trackChangedNotice(kXMsgTrackChanged, m_Compound); }
