/*
 * Tests the intrusive doubly linked chain of XElement and the XVector compound built on it, using
 * a Leaf atom that records an id and counts live instances. The helpers walk a chain from its head
 * and check each Prev link against the element visited before, so every list comparison also
 * checks back links. TearDown requires the live count to be back at zero after each test, which
 * catches both leaks and double deletes. Heap leaves are handed to a vector, which is expected to
 * delete them, unless a test removes them and deletes them itself.
 */
#include "model/XElement.h"
#include "tests/model/RemoveCases.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// A leaf that tells which instance it is and counts live instances.
class Leaf : public XAtom
{
public:
    explicit Leaf(int id) : m_Id(id) { ++s_Live; }
    // The copy constructor must bump s_Live as well, because Clone goes through it and every clone
    // is later deleted. CopyingAnElementNeverCopiesItsLinks expects the copy to start with no
    // neighbours even though it copies through XAtom.
    Leaf(Leaf const& other) : XAtom(other), m_Id(other.m_Id) { ++s_Live; }
    ~Leaf() override { --s_Live; }

    bool IsEvent() const override { return false; }
    // Clones are counted Leafs, so a copied compound of three leaves brings the live count to six
    // in CopyingACompoundClonesEveryElement.
    XElement* Clone() const override { return new Leaf(*this); }
    void Print(int indent, std::ostream& out) const override { out << Space(indent).CStr() << "<LEAF/>\n"; }
    void Flush(char const*) const override {}

    int m_Id;
    // Shared by every test in the file, so a test that leaks leaves a nonzero count that TearDown
    // reports against that same test.
    static int s_Live;
};
int Leaf::s_Live = 0;

// The static_cast assumes every non-null element passed in is a Leaf; -1 marks null so a missing
// element shows up in a failed vector comparison.
int idOf(XElement* e) { return e ? static_cast<Leaf*>(e)->m_Id : -1; }

// Ids from head to tail, checking that every back link matches.
std::vector<int> chainIds(XElement* head)
{
    std::vector<int> ids;
    XElement* before = nullptr;
    for (XElement* e = head; e; before = e, e = XElement::Next(e))
    {
        // Because before starts as nullptr, the head must have no Prev; for the chain 1,2,3 this
        // checks Prev(1)==null, Prev(2)==1 and Prev(3)==2.
        EXPECT_EQ(XElement::Prev(e), before) << "broken back link at " << idOf(e);
        ids.push_back(idOf(e));
    }
    return ids;
}

std::vector<int> ids(XCompound const& c)
{
    std::vector<int> result = chainIds(c.First());
    // Also checks that the compound's stored Last matches the tail found by walking, which catches
    // an operation that relinks correctly but forgets to update Last.
    EXPECT_EQ(XElement::Last(c.First()), c.Last());
    return result;
}

class ElementTest : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(Leaf::s_Live, 0) << "elements leaked or deleted twice"; }

    // A vector holding leaves with the given ids.
    static void fill(XVector& v, std::vector<int> const& leafIds)
    {
        // Add appends at the tail, so the leaves end up in the order of leafIds.
        for (int id : leafIds)
            v.Add(new Leaf(id));
    }
};
} // namespace

TEST_F(ElementTest, ClassTypeCodesAndInheritance)
{
    struct Case
    {
        EClassType asked;
        bool atom, vector;
    };
    const Case cases[] = {
        {eAtomType, true, false},
        {eCompoundType, false, true},
        {eVectorType, false, true},
        {eEditHistoryType, false, false},
        {eOperationType, false, false},
    };
    Leaf leaf(1);
    XVector vector;
    EXPECT_EQ(leaf.ElementType(), eAtomType);
    EXPECT_EQ(vector.ElementType(), eVectorType);
    for (Case const& c : cases)
    {
        // Among these codes an atom inherits only eAtomType, while a vector inherits the compound
        // and vector codes but neither the edit history nor the operation code.
        EXPECT_EQ(leaf.Inherits(c.asked), c.atom) << c.asked;
        EXPECT_EQ(vector.Inherits(c.asked), c.vector) << c.asked;
    }
}

TEST_F(ElementTest, ClassTypeTextIsTheTableEntryAtTheCode)
{
    Leaf leaf(1);
    XVector vector;
    EXPECT_STREQ(leaf.ClassTypeStr(), "ATOM");
    EXPECT_STREQ(vector.ClassTypeStr(), "REMOVEELEMENT");
    // These pin gClassType entries at fixed indexes, so reordering the table breaks this test.
    EXPECT_STREQ(gClassType[0], "MIDITRACK");
    EXPECT_STREQ(gClassType[23], "TABLE");
    EXPECT_STREQ(gClassType[48], "DELETESELECTION");
}

TEST_F(ElementTest, CopyingAnElementNeverCopiesItsLinks)
{
    XVector v;
    fill(v, {1, 2, 3});
    // The source is the linked middle element (id 2), so a copy that took over its links would
    // show neighbours here.
    Leaf copy(*static_cast<Leaf*>(v.Get(1)));
    EXPECT_EQ(XElement::Next(&copy), nullptr);
    EXPECT_EQ(XElement::Prev(&copy), nullptr);
}

TEST_F(ElementTest, SizeGetAndOrdFollowTheChain)
{
    XVector empty;
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.Get(0), nullptr);

    XVector v;
    fill(v, {10, 11, 12});
    Leaf stranger(99);
    EXPECT_EQ(v.Size(), 3);
    // A negative index gives the head (10), while an index one past the end (3) gives null rather
    // than the tail.
    EXPECT_EQ(idOf(v.Get(-4)), 10);
    EXPECT_EQ(idOf(v.Get(2)), 12);
    EXPECT_EQ(v.Get(3), nullptr);
    EXPECT_EQ(v.First()->Ord(&v), 0);
    EXPECT_EQ(v.Last()->Ord(&v), 2);
    // Ord gives -1 for an element outside the given compound, including a member asked about an
    // empty vector.
    EXPECT_EQ(stranger.Ord(&v), -1);
    EXPECT_EQ(v.First()->Ord(&empty), -1);
    EXPECT_TRUE(v.Last()->MemberOf(&v));
    EXPECT_FALSE(stranger.MemberOf(&v));
}

TEST_F(ElementTest, InsertAtPlacesTheElementAtItsIndex)
{
    struct Case
    {
        std::vector<int> before;
        int index;
        std::vector<int> after; // 7 is the inserted element
    };
    // An index past the size appends: 5 on a two-element vector puts 7 at position 2.
    const Case cases[] = {
        {{}, 0, {7}},
        {{1, 2}, 0, {7, 1, 2}},
        {{1, 2}, 1, {1, 7, 2}},
        {{1, 2}, 2, {1, 2, 7}},
        {{1, 2}, 5, {1, 2, 7}},
    };
    for (Case const& c : cases)
    {
        XVector v;
        fill(v, c.before);
        v.InsertAt(c.index, new Leaf(7));
        EXPECT_EQ(ids(v), c.after) << "index " << c.index;
        EXPECT_EQ(v.Size(), static_cast<int32_t>(c.after.size()));
    }
}

TEST_F(ElementTest, InsertAtANegativeIndexDoesNothing)
{
    XVector v;
    fill(v, {1, 2});
    // A stack leaf, because a negative index must leave the element unlinked; if the vector took
    // it, it would later delete a stack object.
    Leaf e(7);
    v.InsertAt(-1, &e);
    EXPECT_EQ(ids(v), (std::vector<int>{1, 2}));
}

TEST_F(ElementTest, AddPushAndInsertKeepFirstAndLast)
{
    XVector v;
    // Null pointers are ignored by both Add and Push, so the vector stays empty.
    v.Add(nullptr);
    v.Push(nullptr);
    EXPECT_TRUE(v.Empty());
    v.Add(new Leaf(2));
    // Push puts at the head: Add 2, Push 1 and Add 4 give 1,2,4; InsertAfter Get(1), which is 2,
    // gives 1,2,3,4; then 5 goes after the tail and 0 before the head.
    v.Push(new Leaf(1));
    v.Add(new Leaf(4));
    v.InsertAfter(v.Get(1), new Leaf(3));
    v.InsertAfter(v.Last(), new Leaf(5));
    v.InsertBefore(new Leaf(0), v.First());
    EXPECT_EQ(ids(v), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(idOf(v.First()), 0);
    EXPECT_EQ(idOf(v.Last()), 5);
}

TEST_F(ElementTest, RemoveUnlinksOnlyMembers)
{
    // Each case gives ids before, an index and ids after; Remove detaches the element and clears
    // both its links without deleting it, so the test deletes it.
    for (RemoveCase const& c : RemoveCases())
    {
        XVector v;
        fill(v, c.before);
        XElement* e = v.Get(c.at);
        v.Remove(e);
        EXPECT_EQ(ids(v), c.after);
        EXPECT_EQ(v.Empty(), c.after.empty());
        EXPECT_EQ(XElement::Next(e), nullptr);
        EXPECT_EQ(XElement::Prev(e), nullptr);
        delete e;
    }
}

TEST_F(ElementTest, RemovingAnElementOfAnotherCompoundChangesNeither)
{
    XVector mine;
    XVector other;
    fill(mine, {1, 2});
    fill(other, {3, 4});
    // Remove checks membership, so an element of another vector stays linked there and mine keeps
    // its ends.
    mine.Remove(other.First());
    EXPECT_EQ(ids(mine), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(other), (std::vector<int>{3, 4}));
}

TEST_F(ElementTest, CutFirstAndCutLastHandTheElementBack)
{
    XVector v;
    fill(v, {1, 2, 3});
    // Both return a detached element that the caller now owns and must delete; an empty vector
    // returns null.
    XElement* head = v.CutFirst();
    XElement* tail = v.CutLast();
    EXPECT_EQ(idOf(head), 1);
    EXPECT_EQ(idOf(tail), 3);
    EXPECT_EQ(ids(v), (std::vector<int>{2}));
    delete head;
    delete tail;
    XVector empty;
    EXPECT_EQ(empty.CutFirst(), nullptr);
}

TEST_F(ElementTest, ExchangeSwapsPositions)
{
    struct Case
    {
        int a, b; // indexes into 0..3
        std::vector<int> after;
    };
    const Case cases[] = {
        {0, 1, {1, 0, 2, 3}},
        {1, 0, {1, 0, 2, 3}},
        {2, 1, {0, 2, 1, 3}},
        {0, 3, {3, 1, 2, 0}},
        {1, 3, {0, 3, 2, 1}},
    };
    for (Case const& c : cases)
    {
        // Leaf temporaries are copied into a vector that is never resized afterwards, so the
        // addresses linked below stay valid for the whole case.
        std::vector<Leaf> leaves{Leaf(0), Leaf(1), Leaf(2), Leaf(3)};
        for (size_t i = 1; i < leaves.size(); ++i)
            XElement::InsertAfter(&leaves[i - 1], &leaves[i]);
        XElement::Exchange(&leaves[c.a], &leaves[c.b]);
        // The head is looked up again because an exchange can move leaves[0] off the head;
        // exchanging 0 with 3 makes 3 the head.
        XElement* head = XElement::First(&leaves[0]);
        EXPECT_EQ(chainIds(head), c.after) << c.a << " with " << c.b;
    }
}

TEST_F(ElementTest, ExchangingTheEndsOfATwoElementChainReversesIt)
{
    Leaf a(1), b(2);
    XElement::InsertAfter(&a, &b);
    // Adjacent elements point at each other, so swapping them has to rewrite those mutual links
    // rather than just trade neighbours.
    XElement::Exchange(&a, &b);
    EXPECT_EQ(chainIds(&b), (std::vector<int>{2, 1}));
}

TEST_F(ElementTest, ReplacePutsAFreeElementInThePlaceOfAnother)
{
    struct Case
    {
        int at;
        std::vector<int> after;
    };
    const Case cases[] = {{0, {9, 2, 3}}, {1, {1, 9, 3}}, {2, {1, 2, 9}}};
    for (Case const& c : cases)
    {
        XVector v;
        fill(v, {1, 2, 3});
        XElement* old = v.Get(c.at);
        // The new leaf must be free; the old one comes back detached, and the caller deletes it.
        v.Replace(old, new Leaf(9));
        EXPECT_EQ(ids(v), c.after);
        EXPECT_EQ(XElement::Next(old), nullptr);
        EXPECT_EQ(XElement::Prev(old), nullptr);
        delete old;
    }
}

TEST_F(ElementTest, ChainOperationsOnFreeElements)
{
    Leaf a(1), b(2), c(3), d(4);
    // Append puts its first argument at the tail of the second's chain, giving 1,2 and then 1,2,4;
    // InsertBefore then returns the head of the whole chain, a.
    XElement::Append(&b, &a);
    XElement::Append(&d, &b);
    EXPECT_EQ(XElement::InsertBefore(&c, &d), &a);
    EXPECT_EQ(chainIds(&a), (std::vector<int>{1, 2, 3, 4}));
    // A null element leaves the chain as it is and still returns its head, while a null anchor
    // returns null.
    EXPECT_EQ(XElement::InsertBefore(nullptr, &c), &a);
    EXPECT_EQ(XElement::InsertBefore(&c, nullptr), nullptr);
    // Get counts from the chain's head and not from the element passed in: index 2 from a is c,
    // even when d is given.
    EXPECT_EQ(XElement::Get(2, &d), &c);
    EXPECT_EQ(XElement::Get(9, &d), nullptr);

    // Remove returns the head of what remains, b, both when the head itself is removed and when a
    // middle element is.
    EXPECT_EQ(XElement::Remove(&a), &b);
    EXPECT_EQ(XElement::Remove(&c), &b);
    EXPECT_EQ(chainIds(&b), (std::vector<int>{2, 4}));
    // Cutting before d leaves b alone and d free, so removing d afterwards has no remaining chain
    // to return.
    XElement::SplitBefore(&d);
    EXPECT_EQ(chainIds(&b), (std::vector<int>{2}));
    EXPECT_EQ(XElement::Remove(&d), nullptr);
    // Preput links a in front of b and returns the new head.
    EXPECT_EQ(XElement::Preput(&a, &b), &a);
    EXPECT_EQ(chainIds(&a), (std::vector<int>{1, 2}));
}

TEST_F(ElementTest, CopyingACompoundClonesEveryElement)
{
    XVector source;
    fill(source, {1, 2, 3});
    {
        // The copy constructor clones every element, so the copy holds distinct leaves; destroying
        // it deletes only those clones and leaves source intact.
        XVector copy(source);
        EXPECT_EQ(ids(copy), (std::vector<int>{1, 2, 3}));
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(copy.Get(i), source.Get(i));
        EXPECT_EQ(Leaf::s_Live, 6);
    }
    EXPECT_EQ(ids(source), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Leaf::s_Live, 3);
}

TEST_F(ElementTest, ClearDeletesEveryElement)
{
    XVector v;
    fill(v, {1, 2, 3});
    // Clear deletes the elements rather than just unlinking them, and it resets Last as well as
    // First.
    v.Clear();
    EXPECT_TRUE(v.Empty());
    EXPECT_EQ(v.Last(), nullptr);
    EXPECT_EQ(Leaf::s_Live, 0);
}

TEST_F(ElementTest, SwapElementsExchangesChainsOfTheSameType)
{
    XVector a, b;
    fill(a, {1});
    fill(b, {2, 3});
    // The whole chains trade places; a null argument is ignored and a keeps its two elements.
    a.SwapElements(&b);
    EXPECT_EQ(ids(a), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(b), (std::vector<int>{1}));
    a.SwapElements(nullptr);
    EXPECT_EQ(a.Size(), 2);
}

TEST_F(ElementTest, IndexingAVectorPastTheEndGivesTheLast)
{
    XVector v;
    // Unlike Get, indexing past the end gives the tail (7 gives 3) and a negative index gives the
    // head; an empty vector gives null.
    EXPECT_EQ(v[0], nullptr);
    fill(v, {1, 2, 3});
    EXPECT_EQ(idOf(v[7]), 3);
    EXPECT_EQ(idOf(v[-3]), 1);
    EXPECT_EQ(idOf(v[1]), 2);
}

TEST_F(ElementTest, PrintNestsVectorsByFourSpaces)
{
    XVector outer;
    outer.Add(new XVector());
    std::ostringstream out;
    outer.Print(1, out);
    // Each indent unit is four spaces, and a nested vector prints one unit deeper: indent 1 gives
    // four spaces, its child eight.
    EXPECT_EQ(out.str(), "    <VECTOR>\n        <VECTOR>\n        </VECTOR>\n    </VECTOR>\n");
}

TEST_F(ElementTest, FlushWritesTheElementCount)
{
    XVector v;
    fill(v, {1, 2});
    testing::internal::CaptureStdout();
    // Flush writes to stdout the prefix, a class label and the element count, so stdout is
    // captured to compare it.
    v.Flush("> ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "> VECTOR 2\n");
}

TEST_F(ElementTest, EveryCompoundLocksTheOneElementLock)
{
    // All compounds share the single gMIDIDataLock, so locking a shows b as locked. The lock
    // nests, so two Lock calls need two UnLock calls before IsLocked turns false.
    XVector a, b;
    EXPECT_FALSE(b.IsLocked());
    a.Lock();
    EXPECT_TRUE(b.IsLocked());
    EXPECT_TRUE(gMIDIDataLock.IsLocked());
    IThreadLock& asLock = b;
    asLock.Lock(); // recursive
    asLock.UnLock();
    a.UnLock();
    EXPECT_FALSE(b.IsLocked());
}
