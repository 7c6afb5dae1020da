/*
 * Checks the XTreeMap binary trees: LongToPtrMapBase and StringToPtrMapBase keep keys in order
 * with one data pointer per key, and StringToStringMap stores copied text values. Nodes are BTNode
 * records with parent links and left and right subtree counts; the helpers recompute those counts
 * and links from scratch and test the weight balance that the tree keeps. Randomised cases replay
 * thousands of inserts, erases and finds against std::map, checking after every step. The
 * remaining cases cover null data, key ordering, which XMemPool a text key lands in, node handles,
 * the balancing controls, bulk release through RemoveAll, and the shared BTNode and string pools,
 * which exist only while some tree lives.
 */
#include <gtest/gtest.h>

#include "foundation/XMemPool.h"
#include "foundation/XTreeMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Counts nodes by walking the subtree, independent of the stored counts it is used to check.
int32_t SubtreeSize(const BTNode* n)
{
    return n ? 1 + SubtreeSize(n->left) + SubtreeSize(n->right) : 0;
}

const BTNode* RootOf(const BinaryTree& t)
{
    // Climbs parent links from the first node in order; an empty tree gives null.
    auto* n = static_cast<const BTNode*>(t.GetFirstNode());
    while (n && n->parent)
        n = n->parent;
    return n;
}

// Checks links and counts of every node; returns a description of the first fault.
std::string StructureFault(const BinaryTree& t)
{
    const BTNode* root = RootOf(t);
    // The tree's count must equal the number of nodes actually reachable from the root.
    if (t.GetCount() != SubtreeSize(root))
        return "tree count";
    int32_t seen = 0;
    // Walks in traversal order, checking each node's stored side counts and that both children
    // point back to it.
    for (void* h = t.GetFirstNode(); h; h = t.GetNextNode(h), ++seen)
    {
        auto* n = static_cast<const BTNode*>(h);
        if (n->leftCount != SubtreeSize(n->left) || n->rightCount != SubtreeSize(n->right))
            return "counts";
        if ((n->left && n->left->parent != n) || (n->right && n->right->parent != n))
            return "parent links";
    }
    // A count that matches but a walk that stops early or runs long means GetNextNode skips or
    // repeats nodes.
    return seen == t.GetCount() ? "" : "traversal length";
}

int32_t RootImbalance(const BinaryTree& t)
{
    const BTNode* root = RootOf(t);
    return root ? std::abs(root->leftCount - root->rightCount) : 0;
}

// The balance the tree keeps at every node: neither side, counted with one extra node,
// outweighs the other more than three times, so the difference allowed grows with the
// subtree.
bool InBalance(const BTNode* n)
{
    // Adding one to each side keeps the rule meaningful for empty sides: leftCount 5 and
    // rightCount 1 give 6 <= 3 * 2, in balance, while leftCount 6 gives 7 > 6, out of balance.
    const int64_t l = n->leftCount + 1;
    const int64_t r = n->rightCount + 1;
    return l <= 3 * r && r <= 3 * l;
}

bool RootInBalance(const BinaryTree& t)
{
    // An empty tree counts as balanced.
    const BTNode* root = RootOf(t);
    return !root || InBalance(root);
}

std::vector<int32_t> LongKeysInOrder(const LongToPtrMapBase& m)
{
    std::vector<int32_t> keys;
    for (void* h = m.GetFirstNode(); h; h = m.GetNextNode(h))
        keys.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(m.GetKey(h))));
    return keys;
}

void* Ptr(intptr_t v)
{
    return reinterpret_cast<void*>(v);
}
} // namespace

TEST(LongToPtrMap, AscendingInsertsStayBalancedAtTheRoot)
{
    LongToPtrMap<int> map;
    // Indexed by key, so slot 0 stays unused and each key has its own address as data.
    std::vector<int> values(101);
    for (int32_t k = 1; k <= 100; ++k)
    {
        ASSERT_TRUE(map.Set(k, &values[static_cast<size_t>(k)]));
        // Checked after every insert: ascending keys would grow a one-sided chain unless the tree
        // rebalances as it goes.
        ASSERT_TRUE(RootInBalance(map)) << "after key " << k;
    }
    EXPECT_EQ(StructureFault(map), "");
    EXPECT_EQ(map.GetCount(), 100);
    for (int32_t k = 1; k <= 100; ++k)
        EXPECT_EQ(map.Get(k), &values[static_cast<size_t>(k)]);
    EXPECT_EQ(map.Get(0), nullptr);
    EXPECT_EQ(map.Get(101), nullptr);
}

TEST(LongToPtrMap, RandomEditsMatchAnOrderedModel)
{
    struct Case
    {
        uint32_t seed;
        int32_t threshold; // 0 turns balancing off
    };
    // Thresholds 15 (the default), 1 and 4 rebalance at different points, while 0 runs the
    // unbalanced path.
    for (Case c : {Case{1, 15}, Case{2, 1}, Case{3, 0}, Case{4, 4}})
    {
        LongToPtrMapBase map;
        map.SetAutoBalance(c.threshold);
        std::map<int32_t, intptr_t> model;
        uint32_t s = c.seed;
        for (int step = 0; step < 3000; ++step)
        {
            // A linear congruential generator with a fixed seed keeps each case repeatable.
            s = s * 1664525u + 1013904223u;
            // Bits above the lowest eight give keys from -200 to 199, so keys repeat and removals
            // often find something.
            const int32_t key = static_cast<int32_t>((s >> 8) % 400) - 200;
            // The top four bits choose the action: 10 of 16 values insert and 6 remove.
            if ((s >> 28) < 10)
            {
                // Data is step + 1, never null, because null data for a new key is refused.
                map.Set(key, Ptr(step + 1));
                model[key] = step + 1;
            }
            else
                EXPECT_EQ(map.Remove(key), model.erase(key) == 1);
        }
        EXPECT_EQ(StructureFault(map), "") << "seed " << c.seed;
        std::vector<int32_t> expectedKeys;
        for (const auto& kv : model)
        {
            expectedKeys.push_back(kv.first);
            EXPECT_EQ(map.Get(kv.first), Ptr(kv.second));
        }
        EXPECT_EQ(LongKeysInOrder(map), expectedKeys) << "seed " << c.seed;
        // Root balance is checked only when a threshold is set; with 0 the tree may take any
        // shape.
        if (c.threshold > 0)
        {
            EXPECT_TRUE(RootInBalance(map));
        }
    }
}

// Every key with its data, in traversal order.
std::vector<std::pair<int32_t, intptr_t>> Contents(const LongToPtrMapBase& m)
{
    // Reads the key and data of each node through its handle, so that the whole map can be
    // compared with std::map at once.
    std::vector<std::pair<int32_t, intptr_t>> items;
    for (void* h = m.GetFirstNode(); h; h = m.GetNextNode(h))
        items.emplace_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(m.GetKey(h))),
                           reinterpret_cast<intptr_t>(m.Get(h)));
    return items;
}

std::vector<std::pair<int32_t, intptr_t>> Contents(const std::map<int32_t, intptr_t>& model)
{
    return {model.begin(), model.end()};
}

// Size of the subtree under n, or -1 when a count or a parent link under it is wrong
// or, when the tree balances, a node under it is out of balance.
int32_t CheckedSize(const BTNode* n, const BTNode* parent, bool balancing)
{
    if (!n)
        return 0;
    // Sizes are rebuilt bottom-up, so a wrong count or link anywhere below surfaces as -1 at the
    // root; the root itself is checked against a null parent.
    if (n->parent != parent)
        return -1;
    const int32_t l = CheckedSize(n->left, n, balancing);
    const int32_t r = CheckedSize(n->right, n, balancing);
    if (l < 0 || r < 0 || l != n->leftCount || r != n->rightCount || (balancing && !InBalance(n)))
        return -1;
    return l + r + 1;
}

int32_t Height(const BTNode* n)
{
    return n ? 1 + std::max(Height(n->left), Height(n->right)) : 0;
}

TEST(LongToPtrMap, EveryStepOfInsertsErasesAndFindsMatchesStdMap)
{
    enum Order
    {
        kRandomKeys,     // random inserts, erases and finds over a key range
        kAscendingKeys,  // each insert a new highest key; erases take the lowest
        kDescendingKeys, // each insert a new lowest key; erases take the highest
    };
    struct Case
    {
        const char* name;
        Order order;
        uint32_t seed;
        bool balancing;
    };
    const Case cases[] = {
        {"random keys", kRandomKeys, 11, true},
        {"random keys, balancing off", kRandomKeys, 13, false},
        {"ascending keys", kAscendingKeys, 14, true},
        {"ascending keys, balancing off", kAscendingKeys, 15, false},
        {"descending keys", kDescendingKeys, 16, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LongToPtrMapBase map;
        if (!c.balancing)
            map.SetAutoBalance(0);
        std::map<int32_t, intptr_t> model;
        uint32_t s = c.seed;
        // Same generator as above; each call advances it once, so the order of the calls fixes the
        // sequence.
        auto next = [&s](uint32_t range) {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) % range;
        };
        int32_t fresh = 0; // the next key of an ordered case
        for (int step = 0; step < 3000; ++step)
        {
            const uint32_t what = next(6); // 0-3 insert, 4 erase, 5 find
            // Drawn on every step, so the sequence does not depend on the branch taken.
            const int32_t randomKey = static_cast<int32_t>(next(1000)) - 500;
            if (what < 4)
            {
                // Ordered cases ignore the random key and take the next fresh key, upward or
                // downward.
                const int32_t key = c.order == kRandomKeys ? randomKey : (c.order == kAscendingKeys ? fresh++ : fresh--);
                ASSERT_TRUE(map.Set(key, Ptr(step + 1)));
                model[key] = step + 1;
            }
            else if (what == 4)
            {
                int32_t key = randomKey;
                // Ordered erases take the end of the model opposite to where inserts go, like a
                // queue; an empty model falls back to the random key, which then finds nothing.
                if (c.order != kRandomKeys && !model.empty())
                    key = c.order == kAscendingKeys ? model.begin()->first : model.rbegin()->first;
                ASSERT_EQ(map.Remove(key), model.erase(key) == 1) << "step " << step;
            }
            else
            {
                // Ordered cases look among the most recent keys, some of them erased.
                const int32_t back = randomKey + 500;
                // back runs from 0 to 999; in the ascending case the probe is fresh - 1 - back, so
                // back 0 is the newest key.
                const int32_t key = c.order == kRandomKeys ? randomKey
                                    : c.order == kAscendingKeys ? fresh - 1 - back : fresh + 1 + back;
                const auto it = model.find(key);
                ASSERT_EQ(map.Get(key), it == model.end() ? nullptr : Ptr(it->second)) << "step " << step;
            }
            // Comparing the full contents after every step pins any mismatch to the step that
            // caused it.
            ASSERT_EQ(Contents(map), Contents(model)) << "step " << step;
            ASSERT_EQ(CheckedSize(RootOf(map), nullptr, c.balancing), map.GetCount()) << "step " << step;
        }
        if (c.balancing)
        {
            // Lookups stay logarithmic: with each side at most three quarters of its
            // subtree's weight, no path is longer than log base 4/3 of half the weight.
            const double weight = static_cast<double>(map.GetCount()) + 1;
            // For 1023 keys the weight is 1024: log(512) / log(4/3) is about 21.7, so the height
            // may be at most 22.
            EXPECT_LE(Height(RootOf(map)), std::log(weight / 2) / std::log(4.0 / 3.0) + 1) << map.GetCount();
        }
    }
}

TEST(LongToPtrMap, NullDataIsRefusedForANewKeyButStoredForAnExistingOne)
{
    LongToPtrMapBase map;
    // A new key with null data is refused and leaves no node behind.
    EXPECT_FALSE(map.Set(5, nullptr));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Find(5), nullptr);

    EXPECT_TRUE(map.Set(5, Ptr(8)));
    // An existing key accepts null: the node stays, and Get returns the stored null.
    EXPECT_TRUE(map.Set(5, nullptr));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_NE(map.Find(5), nullptr);
    EXPECT_EQ(map.Get(5), nullptr);

    // Deep in a larger tree, a refused key and a replaced one leave every count exact
    // (an insert counts its way down before it knows the key is new).
    for (int32_t key = 0; key < 200; ++key)
        ASSERT_TRUE(map.Set(key * 2, Ptr(key + 1)));
    for (int32_t key : {401, 399, 0, -7, 157, 158, 398})
    {
        // The stored keys are the even numbers 0 to 398, which include 0, 158 and 398; 401, 399,
        // -7 and 157 are not stored and must be refused.
        const bool existing = key >= 0 && key <= 398 && key % 2 == 0;
        EXPECT_EQ(map.Set(key, nullptr), existing) << key;
        EXPECT_EQ(StructureFault(map), "") << key;
    }
    // Key 5 plus the 200 even keys.
    EXPECT_EQ(map.GetCount(), 201);
}

TEST(LongToPtrMap, NegativeKeysSortBeforePositiveOnes)
{
    LongToPtrMapBase map;
    // The lowest and highest int32_t values check that keys compare as signed 32-bit numbers.
    for (int32_t k : {3, -2147483647 - 1, 0, -5, 2147483647})
        map.Set(k, Ptr(1));
    EXPECT_EQ(LongKeysInOrder(map), (std::vector<int32_t>{-2147483647 - 1, -5, 0, 3, 2147483647}));
}

TEST(StringToPtrMap, SettingAKeyAgainReplacesItsData)
{
    StringToPtrMap<int> map;
    int p = 0, q = 0;
    EXPECT_TRUE(map.Set("a", &p));
    EXPECT_TRUE(map.Set("a", &q));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Get("a"), &q);
    EXPECT_EQ(map.Get("b"), nullptr);
    // A null key finds nothing.
    EXPECT_EQ(map.Get(static_cast<const char*>(nullptr)), nullptr);
}

TEST(StringToPtrMap, KeysAreCopiedAndOrderedByUnsignedBytes)
{
    StringToPtrMapBase map;
    char key[8] = "b";
    map.Set(key, Ptr(1));
    // Overwriting the caller's buffer after Set must not change the stored key, which shows that
    // the map keeps its own copy.
    std::strcpy(key, "zz");
    EXPECT_EQ(map.Get("b"), Ptr(1));
    EXPECT_EQ(map.Get("zz"), nullptr);

    map.Set("\xC3\xA9", Ptr(2));
    map.Set("Z", Ptr(3));
    map.Set("a", Ptr(4));
    std::vector<std::string> order;
    for (void* h = map.GetFirstNode(); h; h = map.GetNextNode(h))
        order.push_back(static_cast<const char*>(map.GetKey(h)));
    // Z (0x5A) sorts before a (0x61), and the key made of bytes above 0x7F sorts last, which holds
    // when bytes compare as unsigned.
    EXPECT_EQ(order, (std::vector<std::string>{"Z", "a", "b", "\xC3\xA9"}));
}

// Text searches skip the beginning that the keys around them share with the sought
// key, and the beginning every key of the tree shares; each step of these edits checks
// every lookup against std::map, with keys that are beginnings of one another, long
// shared beginnings that later keys break, and bytes above 0x7F.
TEST(StringToPtrMap, EditsOfKeysWithSharedBeginningsMatchStdMap)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> stems; // a key is a stem and up to three tail bytes
        uint32_t seed;
    };
    const Case cases[] = {
        {"one long shared beginning", {"global\\param"}, 21},
        {"a key that breaks the shared beginning comes late", {"global\\param", "global\\pa", "g", ""}, 22},
        {"stems that begin one another", {"a", "ab", "abc", "abd", "b"}, 23},
        {"bytes above 0x7F", {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "\xFF", "\x7F"}, 24},
    };
    // Two of the tail bytes lie above 0x7F, so the tails also exercise unsigned ordering.
    const char tails[] = {'0', '1', '9', 'a', '\xC3', '\xFF'};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StringToPtrMapBase map;
        std::map<std::string, intptr_t> model;
        uint32_t s = c.seed;
        auto next = [&s](uint32_t range) {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) % range;
        };
        auto randomKey = [&] {
            // The other stems come in once the map holds 40 keys of the first.
            std::string key = c.stems[next(model.size() < 40 ? 1 : static_cast<uint32_t>(c.stems.size()))];
            // Zero to three tail bytes, so a bare stem is itself a key.
            for (uint32_t n = next(4); n > 0; --n)
                key += tails[next(sizeof tails)];
            return key;
        };
        for (int step = 0; step < 3000; ++step)
        {
            const uint32_t what = next(10); // 0-4 insert, 5-6 erase, 7 erase by handle, 8 empty, 9 insert by hook
            const std::string key = randomKey();
            if (what < 5)
            {
                ASSERT_TRUE(map.Set(key.c_str(), Ptr(step + 1)));
                model[key] = step + 1;
            }
            else if (what < 7)
                ASSERT_EQ(map.Remove(key.c_str()), model.erase(key) == 1) << "step " << step;
            else if (what == 7 && !model.empty())
            {
                // Erases the smallest key through its node handle, covering removal without a key
                // search.
                void* node = map.Find(model.begin()->first.c_str());
                ASSERT_TRUE(map.Remove(node));
                model.erase(model.begin());
            }
            else if (what == 8 && next(20) == 0)
            {
                // Only one in twenty draws with what == 8 empties the map, so it mostly keeps
                // growing.
                map.RemoveAll();
                model.clear();
            }
            else if (what == 9)
            {
                // The lower-case set takes a non-const key and is expected to return 1 whether the
                // key is new or already present.
                ASSERT_EQ(map.set(const_cast<char*>(key.c_str()), Ptr(step + 1)), 1);
                model[key] = step + 1;
            }
            // Probe 0 looks up the key just edited; the other three look up fresh random keys that
            // may or may not be present.
            for (int probe = 0; probe < 4; ++probe)
            {
                const std::string sought = probe == 0 ? key : randomKey();
                const auto it = model.find(sought);
                ASSERT_EQ(map.Get(sought.c_str()), it == model.end() ? nullptr : Ptr(it->second))
                    << "step " << step << ", key \"" << sought << "\"";
            }
            ASSERT_EQ(static_cast<size_t>(map.GetCount()), model.size()) << "step " << step;
        }
        // A final pass checks every surviving key once more.
        for (const auto& [key, value] : model)
            EXPECT_EQ(map.Get(key.c_str()), Ptr(value)) << key;
    }
}

TEST(StringToPtrMap, TextKeysGoToTheStringPoolOfTheirLength)
{
    StringToPtrMapBase map;
    struct Case
    {
        size_t length;
        XMemPool* pool; // null: the heap
    };
    // Each pool's boundary is probed from both sides: up to 15 characters go to the 16 pool, 16 to
    // 31 to the 32 pool, 32 to 63 to the 64 pool, and 64 or more to the heap.
    const Case cases[] = {{0, gStr16AllocPool}, {15, gStr16AllocPool}, {16, gStr32AllocPool},
                          {31, gStr32AllocPool}, {32, gStr64AllocPool}, {63, gStr64AllocPool},
                          {64, nullptr}, {300, nullptr}};
    for (const Case& c : cases)
    {
        const uint32_t before16 = gStr16AllocPool->GetNumObjectsAllocated();
        const uint32_t before32 = gStr32AllocPool->GetNumObjectsAllocated();
        const uint32_t before64 = gStr64AllocPool->GetNumObjectsAllocated();
        const std::string key(c.length, 'k');
        ASSERT_TRUE(map.Set(key.c_str(), Ptr(1)));
        // Exactly one pool gains one object per case, or none when the text goes to the heap.
        EXPECT_EQ(gStr16AllocPool->GetNumObjectsAllocated(), before16 + (c.pool == gStr16AllocPool)) << c.length;
        EXPECT_EQ(gStr32AllocPool->GetNumObjectsAllocated(), before32 + (c.pool == gStr32AllocPool)) << c.length;
        EXPECT_EQ(gStr64AllocPool->GetNumObjectsAllocated(), before64 + (c.pool == gStr64AllocPool)) << c.length;
        EXPECT_EQ(map.Get(key.c_str()), Ptr(1));
        // Removing the key gives its text back, so every pool returns to its count from before the
        // case.
        EXPECT_TRUE(map.Remove(key.c_str()));
        EXPECT_EQ(gStr16AllocPool->GetNumObjectsAllocated(), before16) << c.length;
        EXPECT_EQ(gStr32AllocPool->GetNumObjectsAllocated(), before32) << c.length;
        EXPECT_EQ(gStr64AllocPool->GetNumObjectsAllocated(), before64) << c.length;
    }
}

TEST(StringToStringMap, ValuesAreCopiesAndStoringAValueAgainKeepsIt)
{
    StringToStringMap map;
    char value[80] = "first";
    EXPECT_TRUE(map.Set("k", value));
    // The value is copied at Set, so changing the caller's buffer leaves the stored text alone.
    std::strcpy(value, "changed");
    EXPECT_STREQ(map.Get("k"), "first");

    // The stored text handed straight back must not be released before it is copied.
    const std::string longText(100, 'v');
    // Lengths of 5, 39 and 100 characters put the value in the 16 pool, the 64 pool and the heap,
    // by the rule shown in the previous case.
    for (const char* text : {"short", "a value of some forty characters, or so", longText.c_str()})
    {
        map.Set("k", text);
        const std::string expected = map.Get("k");
        // Passes the map's own stored pointer back as the new value.
        EXPECT_TRUE(map.Set("k", map.Get("k")));
        EXPECT_EQ(std::string(map.Get("k")), expected);
        void* node = map.Find("k");
        // The same, through the node handle.
        EXPECT_TRUE(map.Set(node, map.Get(node)));
        EXPECT_EQ(std::string(static_cast<const char*>(map.Get(node))), expected);
    }
    // Unlike LongToPtrMapBase, a null value is refused here even though key k exists.
    EXPECT_FALSE(map.Set("k", nullptr));
    EXPECT_EQ(map.Get("absent"), nullptr);
    EXPECT_TRUE(map.Remove("k"));
    // A second Remove finds nothing and returns false.
    EXPECT_FALSE(map.Remove("k"));
}

TEST(BinaryTree, NodeHandlesReadReplaceAndRemove)
{
    LongToPtrMapBase map;
    map.Set(1, Ptr(10));
    map.Set(2, Ptr(20));
    void* node = map.Find(2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(map.Get(node), Ptr(20));
    EXPECT_TRUE(map.Set(node, Ptr(21)));
    EXPECT_EQ(map.Get(2), Ptr(21));
    // Remove takes the handle by reference and clears it, so the stale pointer cannot be used
    // again.
    EXPECT_TRUE(map.Remove(node));
    EXPECT_EQ(node, nullptr);
    // Every call on the now-null handle fails or returns null, and key 1 is still there.
    EXPECT_FALSE(map.Remove(node));
    EXPECT_FALSE(map.Set(node, Ptr(1)));
    EXPECT_EQ(map.Get(node), nullptr);
    EXPECT_EQ(map.GetKey(node), nullptr);
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(BinaryTree, RemovingTheRootOfThreeNodesKeepsCountsExact)
{
    for (int32_t removed : {1, 2, 3})
    {
        LongToPtrMapBase map;
        // Inserting 2 first makes it the root, so removing 2 covers a root with two children, and
        // removing 1 or 3 covers a leaf.
        for (int32_t k : {2, 1, 3})
            map.Set(k, Ptr(k));
        ASSERT_EQ(RootOf(map)->key, Ptr(2));
        EXPECT_TRUE(map.Remove(removed));
        EXPECT_EQ(map.GetCount(), 2);
        EXPECT_EQ(StructureFault(map), "") << removed;
        EXPECT_EQ(map.Get(removed), nullptr);
    }
}

TEST(BinaryTree, AutoBalanceSettingReportsThePreviousThreshold)
{
    LongToPtrMapBase map;
    // The default threshold is 15, and each call returns the threshold it replaces.
    EXPECT_EQ(map.SetAutoBalance(0), 15);
    EXPECT_EQ(map.SetAutoBalance(0), 0);
    EXPECT_EQ(map.SetAutoBalance(7), 0);
    // A negative value is expected to leave 7 in place, since the next call reports 7 again.
    EXPECT_EQ(map.SetAutoBalance(-3), 7);
    EXPECT_EQ(map.SetAutoBalance(15), 7);
}

TEST(BinaryTree, BalanceRebuildsOnlyWhenForcedOrNeeded)
{
    LongToPtrMapBase map;
    // Balancing an empty tree has nothing to do and returns 0, even when forced.
    EXPECT_EQ(map.Balance(1), 0);
    map.SetAutoBalance(0);
    for (int32_t k = 1; k <= 40; ++k)
        map.Set(k, Ptr(k));
    // With balancing off, ascending keys make a chain: root 1 has 39 nodes on its right and none
    // on its left.
    EXPECT_EQ(RootImbalance(map), 39);
    map.SetAutoBalance(15);
    // Balance(0) rebuilds only when needed and returns 1 when it did; afterwards the root's sides
    // differ by at most one node.
    EXPECT_EQ(map.Balance(0), 1);
    EXPECT_LE(RootImbalance(map), 1);
    EXPECT_EQ(StructureFault(map), "");
    // Now that the tree is balanced, an unforced call does nothing, while a forced one rebuilds
    // anyway.
    EXPECT_EQ(map.Balance(0), 0);
    EXPECT_EQ(map.Balance(1), 1);
    EXPECT_EQ(LongKeysInOrder(map).size(), 40u);
    // These calls with null arguments must return normally, and getNodeInfo of a null node gives
    // null.
    map.dumpStructure(nullptr, 0);
    EXPECT_EQ(map.getNodeInfo(nullptr), nullptr);
}

TEST(BinaryTree, RemoveAllReleasesEveryNodeAndText)
{
    // Small trees and large ones, which go back in address order (sorted by smaller digits
    // below 16,384 nodes, by larger ones from there).
    for (int count : {50, 1000, 40000})
    {
        SCOPED_TRACE(count);
        const int32_t nodesBefore = gBTNodeCount.load();
        StringToStringMap map;
        // Read after the map is built: while no tree is alive the string pools do not exist.
        const uint32_t textsBefore = gStr16AllocPool->GetNumObjectsAllocated();
        for (int i = 0; i < count; ++i)
            map.Set(std::to_string(i).c_str(), i % 2 ? "v" : nullptr);
        EXPECT_EQ(gBTNodeCount.load(), nodesBefore + count / 2);
        map.RemoveAll();
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.GetFirstNode(), nullptr);
        EXPECT_EQ(gBTNodeCount.load(), nodesBefore);
        // Both the decimal keys and the "v" values used the 16 pool, and all of it comes back.
        EXPECT_EQ(gStr16AllocPool->GetNumObjectsAllocated(), textsBefore);
        // The emptied map accepts new keys.
        map.Set("again", "v");
        EXPECT_EQ(map.GetCount(), 1);
    }
}

namespace
{
// A map that owns other maps: releasing an entry destroys the map it holds, so that one
// large release runs inside another.
class MapOfMaps : public LongToPtrMapBase
{
public:
    // The destructor releases the entries itself, so that each inner map is deleted through
    // onDeleteData.
    ~MapOfMaps() override { RemoveAll(); }

protected:
    // Called for each entry's data when it is released; takes the pointer by reference and clears
    // it after deleting the inner map.
    void onDeleteData(void*& data) override
    {
        delete static_cast<LongToPtrMapBase*>(data);
        data = nullptr;
    }
};

LongToPtrMapBase* FilledLongMap(int32_t from, int count)
{
    auto* map = new LongToPtrMapBase;
    // Data is i + 1, so the last key, from + count - 1, holds count.
    for (int i = 0; i < count; ++i)
        map->Set(from + i, Ptr(i + 1));
    return map;
}
} // namespace

TEST(BinaryTree, LargeReleasesInsideOneAnotherAndOnSeveralThreads)
{
    const int32_t nodesBefore = gBTNodeCount.load();
    {
        MapOfMaps outer;
        for (int i = 0; i < 300; ++i)
            outer.Set(i, FilledLongMap(i * 1000, i % 50 == 0 ? 600 : 3));
        outer.RemoveAll();
        EXPECT_EQ(outer.GetCount(), 0);
        // gBTNodeCount back at its start means that every inner node was freed too.
        EXPECT_EQ(gBTNodeCount.load(), nodesBefore);
        // The room a release sorts in serves the next one of any size.
        outer.Set(1, FilledLongMap(0, 5000));
        outer.Set(2, FilledLongMap(0, 300));
    }
    // The outer map's destructor released the last two inner maps through RemoveAll.
    EXPECT_EQ(gBTNodeCount.load(), nodesBefore);

    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Three threads each build and free maps of 300, 4000 and 1000 keys at the same time.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&wrong, t] {
            for (int size : {300, 4000, 1000})
            {
                std::unique_ptr<LongToPtrMapBase> map(FilledLongMap(t * 10000, size));
                // The highest key, t * 10000 + size - 1, must hold size.
                if (map->Get(t * 10000 + size - 1) != Ptr(size))
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(gBTNodeCount.load(), nodesBefore);
}

// A large tree goes back to the node pool so that the next tree, built in key order, lies
// in memory in that order.
TEST(BinaryTree, NodesOfAReleasedTreeComeBackInAddressOrder)
{
    LongToPtrMapBase keeper; // keeps the pools between the two trees
    constexpr int kCount = 3000;
    {
        LongToPtrMapBase first;
        uint32_t s = 99;
        for (int i = 0; i < kCount; ++i)
        {
            s = s * 1664525u + 1013904223u;
            // Shifting right by one keeps every key non-negative as an int32_t.
            first.Set(static_cast<int32_t>(s >> 1), Ptr(i + 1));
        }
    }
    LongToPtrMapBase second;
    // Built after the first tree is released, so its nodes come from the ones just returned.
    for (int i = 0; i < kCount; ++i)
        second.Set(i, Ptr(i + 1));
    int ascending = 0;
    for (int i = 1; i < kCount; ++i)
        ascending += second.Find(i - 1) < second.Find(i) ? 1 : 0;
    EXPECT_EQ(ascending, kCount - 1);
}

TEST(BinaryTree, SharedPoolsLiveExactlyAsLongAsSomeTree)
{
    // Requires that no tree is left alive by earlier cases, since the pool exists only while some
    // tree does.
    ASSERT_EQ(BTNode::s_AllocPool, nullptr);
    {
        LongToPtrMapBase first;
        XMemPool* pool = BTNode::s_AllocPool;
        ASSERT_NE(pool, nullptr);
        EXPECT_STREQ(pool->GetName(), "BTNode");
        StringToStringMap second;
        EXPECT_EQ(BTNode::s_AllocPool, pool);
        // Each live tree holds one reference, so two trees give a count of two.
        EXPECT_EQ(pool->GetRefCount(), 2);
        // Both tree types hold a reference on the string pools too, as the count of 2 shows.
        EXPECT_EQ(gStr32AllocPool->GetRefCount(), 2);
    }
    // With the last tree gone, every shared pool is released and its pointer reset to null.
    EXPECT_EQ(BTNode::s_AllocPool, nullptr);
    EXPECT_EQ(gStr16AllocPool, nullptr);
    EXPECT_EQ(gStr32AllocPool, nullptr);
    EXPECT_EQ(gStr64AllocPool, nullptr);
}

TEST(BinaryTree, TreesComeAndGoOnSeveralThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Six threads each create and destroy 200 small maps, so the shared pools are taken and given
    // back on several threads at once.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&wrong, t] {
            for (int round = 0; round < 200; ++round)
            {
                StringToPtrMapBase map;
                for (int k = 0; k < 20; ++k)
                    map.Set(("key" + std::to_string(t * 100 + k)).c_str(), Ptr(k + 1));
                for (int k = 0; k < 20; ++k)
                    if (map.Get(("key" + std::to_string(t * 100 + k)).c_str()) != Ptr(k + 1))
                        ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
