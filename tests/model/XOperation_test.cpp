/*
 * Tests AddElement, RemoveElement and ModifyElement against an XVector, along with XOperation's
 * formatted description, its timestamp and its registry of prototypes keyed by class name. Leaf
 * here adds a 4-byte captured state and counters for Hide and Show, so the tests can see what Undo
 * and Redo do to the element. An add destroyed after an undo, or a remove destroyed while its
 * element is out, deletes the element, and TearDown's live count checks each such case. TearDown
 * also empties the registry so that prototypes from one test never reach the next.
 */
#include "model/XOperation.h"
#include "tests/model/RemoveCases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/XMessage.h"

namespace
{
// A leaf with a 4-byte state and counters for Hide and Show.
class Leaf : public XAtom
{
public:
    // value is the state that CaptureState and RestoreState move; it defaults to 0.
    explicit Leaf(int id, int value = 0) : m_Id(id), m_Value(value) { ++s_Live; }
    Leaf(Leaf const& other) : XAtom(other), m_Id(other.m_Id), m_Value(other.m_Value) { ++s_Live; }
    ~Leaf() override { --s_Live; }

    bool IsEvent() const override { return false; }
    XElement* Clone() const override { return new Leaf(*this); }
    void Print(int, std::ostream&) const override {}
    void Flush(char const*) const override {}
    void Hide() override { ++m_Hidden; }
    void Show() override { ++m_Shown; }
    // m_StateSize is separate from the real four bytes so tests can report no state or a larger
    // one.
    unsigned int GetStateSize() override { return m_StateSize; }
    void CaptureState(unsigned char* buffer, unsigned int size) override
    {
        // At most sizeof m_Value bytes are copied each way, so a reported size larger than the
        // field never reads or writes past it.
        std::memcpy(buffer, &m_Value, std::min<size_t>(size, sizeof m_Value));
    }
    void RestoreState(unsigned char* buffer, unsigned int size) override
    {
        std::memcpy(&m_Value, buffer, std::min<size_t>(size, sizeof m_Value));
    }

    int m_Id;
    int32_t m_Value;
    unsigned int m_StateSize = sizeof(int32_t);
    int m_Hidden = 0;
    int m_Shown = 0;
    static int s_Live;
};
int Leaf::s_Live = 0;

// An operation class that can be registered: it names itself.
class NamedOp : public XOperation
{
public:
    explicit NamedOp(char const* name) : m_Name(name) {}
    // The registry keys on ClassTypeStr, so each NamedOp registers under the name it was built
    // with.
    char const* ClassTypeStr() const override { return m_Name.c_str(); }
    // The copy carries name and description, which is how AllocateOperation's result shows the
    // prototype's name and the description "second".
    XElement* Clone() const override { return new NamedOp(*this); }
    XMessage* GetNotifyMsg(bool) override { return nullptr; }
    void Undo() override {}
    void Redo() override {}

    std::string m_Name;
};

// Follows only Next links; link checks are done in the element tests.
std::vector<int> ids(XCompound const& c)
{
    std::vector<int> result;
    for (XElement* e = c.First(); e; e = XElement::Next(e))
        result.push_back(static_cast<Leaf*>(e)->m_Id);
    return result;
}

class OperationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Clears the prototypes before the live check so later tests start with an empty registry.
        XOperation::ClearRegistry();
        EXPECT_EQ(Leaf::s_Live, 0) << "elements leaked or deleted twice";
    }

    static void fill(XVector& v, std::vector<int> const& leafIds)
    {
        for (int id : leafIds)
            v.Add(new Leaf(id));
    }
};
} // namespace

TEST_F(OperationTest, TimeStampIsTheWallClockTime)
{
    using namespace std::chrono;
    // The stamp is taken in the constructor in milliseconds since the epoch, so it must fall
    // between these two readings. The copy keeps the original stamp instead of taking a new one.
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    NamedOp op("Stamped");
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(op.GetTimeStamp(), before);
    EXPECT_LE(op.GetTimeStamp(), after);
    NamedOp copy(op);
    EXPECT_EQ(copy.GetTimeStamp(), op.GetTimeStamp());
}

TEST_F(OperationTest, ClassCodesAndNames)
{
    XVector v;
    Leaf* leaf = new Leaf(1);
    // Constructing the add already links leaf into v; the remove and modify are built with null
    // elements.
    AddElement add(leaf, &v);
    RemoveElement remove(nullptr, &v);
    ModifyElement modify(nullptr, &v);
    struct Case
    {
        XOperation const& op;
        EClassType code;
    };
    const Case cases[] = {{add, eAddElementType}, {remove, eRemoveElementType}, {modify, eModifyElementType}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.op.ElementType(), c.code);
        EXPECT_TRUE(c.op.Inherits(c.code));
        EXPECT_TRUE(c.op.Inherits(eOperationType));
        EXPECT_TRUE(c.op.Inherits(eAtomType));
        EXPECT_FALSE(c.op.Inherits(eCompoundType));
        // All three built-in operations report "XOperation" as their class name whatever their
        // code.
        EXPECT_STREQ(c.op.ClassTypeStr(), "XOperation");
    }
    EXPECT_STREQ(add.GetDescription().CStr(), "Add Element");
    EXPECT_STREQ(remove.GetDescription().CStr(), "Remove Element");
    EXPECT_STREQ(modify.GetDescription().CStr(), "Modify Element");
    EXPECT_TRUE(add.IsUndoable());
    // A bare NamedOp is not undoable, while AddElement is.
    EXPECT_FALSE(NamedOp("Bare").IsUndoable());
}

TEST_F(OperationTest, DescriptionIsFormattedAndCutAt4095)
{
    NamedOp op("Described");
    // The description takes printf-style formatting.
    op.SetDescription("Move %d notes by %s", 3, "a bar");
    EXPECT_STREQ(op.GetDescription().CStr(), "Move 3 notes by a bar");
    const std::string longText(5000, 'x');
    op.SetDescription("%s", longText.c_str());
    // 5000 characters are cut to 4095.
    EXPECT_EQ(op.GetDescription().Length(), 4095);
}

TEST_F(OperationTest, RegistryMakesOperationsByClassName)
{
    XOperation::RegisterOperation(new NamedOp("MoveNote"));
    // A null prototype is ignored.
    XOperation::RegisterOperation(nullptr);
    std::unique_ptr<XOperation> made(XOperation::AllocateOperation("MoveNote"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->ClassTypeStr(), "MoveNote");
    // Lookup is case-sensitive, and an unknown or null name gives null.
    EXPECT_EQ(XOperation::AllocateOperation("movenote"), nullptr);
    EXPECT_EQ(XOperation::AllocateOperation("Unknown"), nullptr);
    EXPECT_EQ(XOperation::AllocateOperation(nullptr), nullptr);
}

TEST_F(OperationTest, RegistryRefusesTheBareNames)
{
    for (char const* name : {"XOperation", "UndoableCommand"})
    {
        // A stack prototype works because a refused registration leaves the object with its owner;
        // an accepted one would later be deleted by ClearRegistry.
        NamedOp prototype(name);
        XOperation::RegisterOperation(&prototype);
        EXPECT_EQ(XOperation::AllocateOperation(name), nullptr) << name;
    }
    XVector v;
    AddElement add(nullptr, &v);
    XOperation::RegisterOperation(&add); // named "XOperation": refused, still the caller's
    EXPECT_EQ(XOperation::AllocateOperation("XOperation"), nullptr);
}

TEST_F(OperationTest, RegisteringANameAgainReplacesAndFreesTheOldPrototype)
{
    // Registering under a taken name replaces the first prototype, and the registry deletes the
    // one it replaced.
    XOperation::RegisterOperation(new NamedOp("MoveNote"));
    auto* second = new NamedOp("MoveNote");
    second->SetDescription("second");
    XOperation::RegisterOperation(second);
    XOperation::RegisterOperation(second); // the same prototype again is kept, not freed
    std::unique_ptr<XOperation> made(XOperation::AllocateOperation("MoveNote"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetDescription().CStr(), "second");
}

TEST_F(OperationTest, AddUndoRedoMovesTheElementInAndOut)
{
    XVector v;
    fill(v, {1, 2});
    Leaf* leaf = new Leaf(3);
    {
        // Undo unlinks the leaf and calls Hide once but keeps it alive; Redo appends it again and
        // calls Show once.
        AddElement add(leaf, &v);
        EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3}));
        add.Undo();
        EXPECT_EQ(ids(v), (std::vector<int>{1, 2}));
        EXPECT_EQ(leaf->m_Hidden, 1);
        EXPECT_EQ(Leaf::s_Live, 3); // held, not deleted
        add.Redo();
        EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(leaf->m_Shown, 1);
        add.Redo(); // already in: must not be linked twice
        EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3}));
        // The final Undo leaves the leaf out, so destroying the add deletes it and only v's two
        // leaves remain.
        add.Undo();
    }
    EXPECT_EQ(Leaf::s_Live, 2); // the undone add deleted its element
    EXPECT_EQ(ids(v), (std::vector<int>{1, 2}));
}

TEST_F(OperationTest, AddWithoutCompoundDoesNothing)
{
    Leaf leaf(1);
    // With no compound, neither Undo nor Redo touches the element, so Hide and Show are never
    // called.
    AddElement add(&leaf, nullptr);
    add.Undo();
    add.Redo();
    EXPECT_EQ(leaf.m_Hidden + leaf.m_Shown, 0);
}

TEST_F(OperationTest, RemoveAndUndoRestoresThePosition)
{
    for (RemoveCase const& c : RemoveCases())
    {
        XVector v;
        fill(v, c.before);
        // Constructing the remove performs it and records the index; Undo puts the element back at
        // that index, first and last included, and the Last check confirms the tail was kept.
        RemoveElement remove(v.Get(c.at), &v);
        EXPECT_EQ(remove.GetIndex(), c.at);
        EXPECT_EQ(ids(v), c.after);
        remove.Undo();
        EXPECT_EQ(ids(v), c.before);
        EXPECT_EQ(v.Last(), XElement::Last(v.First()));
        remove.Redo();
        EXPECT_EQ(ids(v), c.after);
    }
}

TEST_F(OperationTest, RemovingAnElementOfAnotherCompoundNeitherMovesNorOwnsIt)
{
    XVector mine, other;
    fill(mine, {1});
    fill(other, {2});
    {
        // The element is not in mine, so the index is -1, Undo and Redo do nothing, and destroying
        // the operation leaves other's element alone.
        RemoveElement remove(other.First(), &mine);
        EXPECT_EQ(remove.GetIndex(), -1);
        remove.Undo();
        remove.Redo();
        EXPECT_EQ(ids(mine), (std::vector<int>{1}));
        EXPECT_EQ(ids(other), (std::vector<int>{2}));
    }
    EXPECT_EQ(Leaf::s_Live, 2); // the operation deleted nothing of other's
}

TEST_F(OperationTest, CopiesReferToTheElementWithoutOwningIt)
{
    XVector v;
    fill(v, {1, 2});
    // Held by unique_ptr so the copy and the original can be destroyed in a chosen order.
    auto remove = std::make_unique<RemoveElement>(v.Get(1), &v);
    remove->SetDescription("copied");
    std::unique_ptr<XElement> copy(remove->Clone());
    auto* removeCopy = static_cast<RemoveElement*>(copy.get());
    EXPECT_EQ(removeCopy->GetIndex(), 1);
    EXPECT_STREQ(removeCopy->GetDescription().CStr(), "copied");
    EXPECT_EQ(removeCopy->GetTimeStamp(), remove->GetTimeStamp());
    // Destroying the clone keeps the held leaf alive, while destroying the original remove, whose
    // element is out, deletes it (two live become one).
    copy.reset();
    EXPECT_EQ(Leaf::s_Live, 2); // the copy did not delete the held element
    remove.reset();
    EXPECT_EQ(Leaf::s_Live, 1);
}

TEST_F(OperationTest, ModifySwapsSavedAndPresentState)
{
    XVector v;
    Leaf* leaf = new Leaf(1, 10);
    v.Add(leaf);
    // Construction captures 10. Each Undo or Redo swaps saved and present state, so after the
    // change to 20 an Undo restores 10 and saves 20, and a Redo swaps back.
    ModifyElement modify(leaf, &v);
    leaf->m_Value = 20;
    modify.Undo();
    EXPECT_EQ(leaf->m_Value, 10);
    modify.Redo();
    EXPECT_EQ(leaf->m_Value, 20);
    modify.Undo();
    modify.Undo();
    EXPECT_EQ(leaf->m_Value, 20); // two undos swap back to the changed state
    EXPECT_EQ(ids(v), (std::vector<int>{1}));

    // The clone carries the saved buffer, which holds 10 at this point, so undoing the clone
    // restores 10.
    std::unique_ptr<XElement> copy(modify.Clone());
    static_cast<ModifyElement*>(copy.get())->Undo();
    EXPECT_EQ(leaf->m_Value, 10);
}

TEST_F(OperationTest, ModifyOfAStatelessOrResizedElementDoesNothing)
{
    XVector v;
    Leaf* stateless = new Leaf(1, 5);
    stateless->m_StateSize = 0;
    Leaf* growing = new Leaf(2, 7);
    v.Add(stateless);
    v.Add(growing);
    // With a state size of 0 nothing is saved, so Undo leaves the changed value 6.
    ModifyElement noState(stateless, &v);
    ModifyElement resized(growing, &v);
    stateless->m_Value = 6;
    growing->m_Value = 8;
    growing->m_StateSize = 64; // a state larger than the one saved
    noState.Undo();
    // The size at Undo (64) differs from the size saved (4), so Undo restores nothing and 8 stays.
    resized.Undo();
    EXPECT_EQ(stateless->m_Value, 6);
    EXPECT_EQ(growing->m_Value, 8);
}

TEST_F(OperationTest, NoticesNameTheChangedCompound)
{
    XVector v;
    Leaf* leaf = new Leaf(1);
    AddElement add(leaf, &v);
    RemoveElement remove(leaf, &v);
    ModifyElement modify(nullptr, &v);
    struct Case
    {
        XOperation& op;
        bool undo;
        unsigned int code;
    };
    // Add notices carry code 0, while remove and modify use kXMsgTrackChanged; each notice names v
    // as "track" with a trackCount of 1.
    const Case cases[] = {
        {add, false, 0},
        {add, true, 0},
        {remove, false, kXMsgTrackChanged},
        {remove, true, kXMsgTrackChanged},
        {modify, false, kXMsgTrackChanged},
    };
    for (Case const& c : cases)
    {
        // The caller owns the returned notice.
        std::unique_ptr<XMessage> notice(c.op.GetNotifyMsg(c.undo));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->GetCode(), c.code);
        EXPECT_EQ(notice->GetInt32("trackCount"), 1);
        EXPECT_EQ(notice->GetPointer("track"), &v);
    }
}

TEST_F(OperationTest, PrintNamesElementAndCompoundTypes)
{
    XVector v;
    Leaf* leaf = new Leaf(1);
    AddElement add(leaf, &v);
    std::ostringstream out;
    add.Print(1, out);
    // The element and compound attributes carry each one's ClassTypeStr, indented four spaces per
    // unit.
    EXPECT_EQ(out.str(), "    <AddElement element=\"ATOM\" compound=\"REMOVEELEMENT\" />\n");
    RemoveElement remove(leaf, nullptr);
    out.str("");
    remove.Print(0, out);
    // A null compound prints an empty compound attribute.
    EXPECT_EQ(out.str(), "<REMOVEELEMENT element=\"ATOM\" compound=\"\" />\n");
    testing::internal::CaptureStdout();
    add.Flush("* ");
    remove.Flush("* ");
    // Flush writes the prefix and the operation's tag to stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "* AddElement\n* REMOVEELEMENT\n");
}
