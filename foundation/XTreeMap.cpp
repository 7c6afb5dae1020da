#include "foundation/XTreeMap.h"

#include "foundation/XMemPool.h"
#include "foundation/XThreadLock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include <sys/mman.h>

XMemPool* BTNode::s_AllocPool = nullptr;
XMemPool* gStr16AllocPool = nullptr;
XMemPool* gStr32AllocPool = nullptr;
XMemPool* gStr64AllocPool = nullptr;
std::atomic<int32_t> gBTNodeCount{0};

namespace
{
// Guards the creation and release of the shared pools, which trees on any thread
// construct and destroy. Never destroyed, so that trees that outlive static
// destruction can still release their references.
XMutex& s_MemPoolLock()
{
    static XMutex* const lock = new XMutex(true);
    return *lock;
}

// Room for sorting a large tree's nodes as it is released. It is mapped from the system
// rather than taken from the heap: a large heap request first makes the heap merge every
// small block freed since its last one, so a map torn down just after other code freed much
// memory paid for all of that. Fresh pages cost more than the sort itself, so a thread keeps
// the room of its largest release (16 bytes a node, beside the 48 of the nodes, which their
// pool keeps too) until it ends.

// Plain thread-local data, so that it is still there during static destruction.
thread_local void* t_Scratch = nullptr;
thread_local size_t t_ScratchSize = 0;
thread_local bool t_ScratchGone = false; // the thread's kept room went back at its end
thread_local bool t_ScratchBusy = false; // a release's hooks may release another tree

struct ScratchOwner
{
    void Arm() {}
    ~ScratchOwner()
    {
        if (t_Scratch)
            munmap(t_Scratch, t_ScratchSize);
        t_Scratch = nullptr;
        t_ScratchSize = 0;
        t_ScratchGone = true;
    }
};
thread_local ScratchOwner t_ScratchOwner;

void* MapScratch(size_t bytes, bool populate)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0),
                   -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// At least bytes of room; null when none can be mapped. Handed back with GiveScratch.
void* TakeScratch(size_t bytes)
{
    if (t_ScratchBusy || t_ScratchGone)
        return MapScratch(bytes, true);
    t_ScratchBusy = true;
    if (bytes <= t_ScratchSize)
        return t_Scratch;
    size_t size = size_t(64) << 10;
    while (size < bytes)
        size *= 2;
    void* p = MapScratch(size, false);
    if (!p)
    {
        t_ScratchBusy = false;
        return nullptr;
    }
    if (t_Scratch)
        munmap(t_Scratch, t_ScratchSize);
    t_ScratchOwner.Arm(); // so that the room goes back when this thread ends
    t_Scratch = p;
    t_ScratchSize = size;
    return p;
}

void GiveScratch(void* p, size_t bytes)
{
    if (p == t_Scratch)
        t_ScratchBusy = false;
    else
        munmap(p, bytes);
}

int32_t SizeOf(const BTNode* n)
{
    return n ? n->leftCount + n->rightCount + 1 : 0;
}

int32_t Imbalance(const BTNode* n)
{
    const int32_t d = n->leftCount - n->rightCount;
    return d < 0 ? -d : d;
}

// Weight balance: a subtree's weight is its size plus one, and a node is rotated when
// one side outweighs the other more than kDelta times. The difference allowed thus
// grows with the subtree, so a rotation mends a node for a number of later changes in
// proportion to its size: balancing costs an amortised constant number of rotations per
// change, and the heavier side never holds more than about three quarters of a subtree,
// which keeps every path logarithmic. (A fixed allowed difference made ascending keys
// rebuild the whole tree every few inserts; one that also spared small subtrees let
// chains as long as the difference grow at the edge that ascending keys walk.)
constexpr int64_t kDelta = 3;
// When rotating, an inner grandchild lighter than kGamma times the outer one lets a
// single rotation do; otherwise a double rotation lifts the inner grandchild.
constexpr int64_t kGamma = 2;

int64_t Weight(int32_t count)
{
    return static_cast<int64_t>(count) + 1;
}

bool OutOfBalance(const BTNode* n)
{
    const int64_t l = Weight(n->leftCount);
    const int64_t r = Weight(n->rightCount);
    return l > kDelta * r || r > kDelta * l;
}

BTNode* Rightmost(BTNode* n)
{
    while (n && n->right)
        n = n->right;
    return n;
}

BTNode* Leftmost(BTNode* n)
{
    while (n && n->left)
        n = n->left;
    return n;
}

XMemPool* PoolForLength(size_t length, uint32_t& slot)
{
    if (length < 16) { slot = 16; return gStr16AllocPool; }
    if (length < 32) { slot = 32; return gStr32AllocPool; }
    if (length < 64) { slot = 64; return gStr64AllocPool; }
    slot = 0;
    return nullptr;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

void* LongKey(int32_t v)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(v));
}

int32_t LongOf(void* key)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(key));
}
// The text-key hooks shared by the two maps whose keys are texts.
void DropTextKey(void*& key)
{
    FreeTinyStr(key);
    key = nullptr;
}

bool CloneTextKey(BTNode* node, void* key)
{
    node->key = CloneAndAllocateTinyStr(key);
    return node->key != nullptr;
}

// The map kinds' orders as function objects, so that searches compare inline.
//
// A text search follows one path down from the root and remembers how much of the sought
// key it found equal to the nearest keys the path went right of (below) and left of
// (above). Every key in the subtree it goes on into lies between those two, and so
// shares with the sought key at least the shorter of the two matches: the next compare
// starts there. Where the path has no key on one side yet (down the edge of the tree),
// the beginning every key of the tree shares stands in for it, as far as the sought key
// matched the root. Names of one kind share long beginnings ("global\\param..."), which
// are then read once at the root instead of at every level.
struct TextOrder
{
    static constexpr size_t kNoMatch = static_cast<size_t>(-1);
    // sharedPrefix: how many bytes every key in the tree begins with alike.
    explicit TextOrder(size_t sharedPrefix) : sharedPrefix(sharedPrefix) {}
    int operator()(void* a, void* b);

    size_t sharedPrefix;
    size_t rootMatch = kNoMatch; // bytes the sought key shares with the root's key
    size_t matchBelow = 0;
    size_t matchAbove = 0;
};

struct LongOrder
{
    int operator()(void* a, void* b) const;
};

int CompareTextKeys(void* a, void* b)
{
    return Sign(std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)));
}

int CompareLongKeys(void* a, void* b)
{
    const int32_t x = LongOf(a);
    const int32_t y = LongOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Searches only look at the sign, so the bytes' own difference will do; bytes compare
// unsigned, as strcmp does.
inline int TextOrder::operator()(void* a, void* b)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    size_t i = std::min(matchBelow, matchAbove);
    while (x[i] == y[i] && x[i] != 0)
        ++i;
    const int c = static_cast<int>(x[i]) - static_cast<int>(y[i]);
    if (rootMatch == kNoMatch)
    {
        rootMatch = i;
        matchBelow = matchAbove = std::min(i, sharedPrefix);
    }
    (c < 0 ? matchAbove : matchBelow) = i;
    return c;
}

inline int LongOrder::operator()(void* a, void* b) const
{
    return CompareLongKeys(a, b);
}
} // namespace

// ---- tiny strings ----

char* CloneAndAllocateTinyStr(const void* text)
{
    if (!text)
        return nullptr;
    const char* src = static_cast<const char*>(text);
    const size_t length = std::strlen(src);
    uint32_t slot = 0;
    char* copy = nullptr;
    if (XMemPool* pool = PoolForLength(length, slot))
        copy = static_cast<char*>(pool->Allocate(slot));
    else if (slot == 0)
        copy = static_cast<char*>(std::malloc((length & ~static_cast<size_t>(3)) + 4));
    if (copy)
        std::memcpy(copy, src, length + 1);
    return copy;
}

void FreeTinyStr(void* text)
{
    if (!text)
        return;
    uint32_t slot = 0;
    XMemPool* pool = PoolForLength(std::strlen(static_cast<const char*>(text)), slot);
    if (pool)
        pool->Free(text, slot);
    else if (slot == 0)
        std::free(text);
}

// ---- BinaryTree ----

BinaryTree::BinaryTree()
{
    XSmartLock lock(&s_MemPoolLock());
    if (!BTNode::s_AllocPool)
    {
        BTNode::s_AllocPool = new XMemPool(static_cast<uint32_t>(sizeof(BTNode)), 100, 0, "BTNode");
        gStr16AllocPool = CreateMemPool(16, 100, 0);
        gStr32AllocPool = CreateMemPool(32, 200, 0);
        gStr64AllocPool = CreateMemPool(64, 100, 0);
    }
    else
    {
        BTNode::s_AllocPool->AddRef();
        gStr16AllocPool->AddRef();
        gStr32AllocPool->AddRef();
        gStr64AllocPool->AddRef();
    }
}

BinaryTree::~BinaryTree()
{
    XSmartLock lock(&s_MemPoolLock());
    for (XMemPool** pool : {&BTNode::s_AllocPool, &gStr16AllocPool, &gStr32AllocPool, &gStr64AllocPool})
        if (*pool && (*pool)->Release() == 0)
            *pool = nullptr;
}

template <class Compare>
BTNode* BinaryTree::findNodeWith(void* key, Compare&& compare) const
{
    BTNode* n = root;
    while (n)
    {
        // Both children are fetched while this node's key is compared: the next node then
        // waits in the cache instead of behind the key.
        __builtin_prefetch(n->left);
        __builtin_prefetch(n->right);
        const int c = compare(key, n->key);
        if (c == 0)
            return n;
        n = c < 0 ? n->left : n->right;
    }
    return nullptr;
}

BTNode* BinaryTree::findNode(void* key) const
{
    auto* self = const_cast<BinaryTree*>(this);
    return findNodeWith(key, [self](void* a, void* b) { return self->onCompareKeys(a, b); });
}

BTNode* BinaryTree::findText(const char* key) const
{
    return findNodeWith(const_cast<char*>(key), TextOrder(sharedKeyPrefix));
}

int BinaryTree::setText(char* key, void* data)
{
    TextOrder order(sharedKeyPrefix);
    const int result = setWith(key, data, order);
    // The new key shares with the root what it matched of it, and every other key shares
    // with the root at least the old prefix.
    sharedKeyPrefix = std::min(sharedKeyPrefix, order.rootMatch);
    return result;
}

bool BinaryTree::removeKey(void* key)
{
    BTNode* n = findNode(key);
    if (!n)
        return false;
    nodeRemove(n);
    return true;
}

BTNode* BinaryTree::nodeCreate(void* key, void* data)
{
    void* p = BTNode::s_AllocPool ? BTNode::s_AllocPool->Allocate(static_cast<uint32_t>(sizeof(BTNode))) : nullptr;
    if (!p)
        return nullptr;
    BTNode* n = new (p) BTNode{};
    gBTNodeCount.fetch_add(1, std::memory_order_relaxed);
    if (!onSetKey(n, key) || !onSetData(n->data, data))
    {
        if (n->key)
            onDeleteKey(n->key);
        if (n->data)
            onDeleteData(n->data);
        nodeFree(n);
        return nullptr;
    }
    return n;
}

void BinaryTree::nodeFree(BTNode* n)
{
    gBTNodeCount.fetch_sub(1, std::memory_order_relaxed);
    if (BTNode::s_AllocPool)
        BTNode::s_AllocPool->Free(n, static_cast<uint32_t>(sizeof(BTNode)));
}

int BinaryTree::set(void* key, void* data)
{
    // The key's match with the others is not measured here.
    sharedKeyPrefix = 0;
    return setWith(key, data, [this](void* a, void* b) { return onCompareKeys(a, b); });
}

template <class Compare>
int BinaryTree::setWith(void* key, void* data, Compare&& compare)
{
    if (!root)
    {
        root = nodeCreate(key, data);
        return root ? 1 : 0;
    }
    // The counts are raised on the way down, as if the key were new, and each node that
    // the new node would put out of balance is noted (only the side that grows can become
    // too heavy; the weights to come are known on the way down, and rotations below a node
    // leave its counts alone). A key that is found, or a node that cannot be made, takes
    // the counts back. Rotations then run from the deepest noted node up.
    const bool balancing = threshold != kBalanceOff;
    BTNode* heavy[kNotedNodes];
    uint32_t noted = 0;
    bool overflow = false;
    BTNode* parent = nullptr;
    int c = 0;
    for (BTNode* n = root; n; n = c < 0 ? n->left : n->right)
    {
        c = compare(key, n->key);
        if (c == 0)
        {
            countBackFrom(n);
            // The new data is stored before the old is released, so that storing a
            // map's own value again never copies from released text.
            void* old = n->data;
            n->data = nullptr;
            onSetData(n->data, data);
            if (old)
                onDeleteData(old);
            return 1;
        }
        int32_t& grown = c < 0 ? n->leftCount : n->rightCount;
        const int32_t other = c < 0 ? n->rightCount : n->leftCount;
        ++grown;
        if (balancing && Weight(grown) > kDelta * Weight(other))
        {
            if (noted < kNotedNodes)
                heavy[noted++] = n;
            else
                overflow = true;
        }
        parent = n;
    }
    BTNode* fresh = nodeCreate(key, data);
    if (!fresh)
    {
        countBackFrom(parent, c > 0);
        return 0;
    }
    fresh->parent = parent;
    (c < 0 ? parent->left : parent->right) = fresh;
    if (overflow)
    {
        // Only a tree built with balancing off can need this many rotations at once.
        rebalanceUpward(parent);
        return 1;
    }
    while (noted > 0)
        rotateToBalance(heavy[--noted]);
    return 1;
}

// Takes back the counts raised on the way down to node, whose own counts were not raised.
void BinaryTree::countBackFrom(BTNode* node)
{
    for (BTNode* n = node; n->parent; n = n->parent)
        --(n->parent->left == n ? n->parent->leftCount : n->parent->rightCount);
}

// The same when the way ended below parent on the given side, where no node was made.
void BinaryTree::countBackFrom(BTNode* parent, bool rightSide)
{
    --(rightSide ? parent->rightCount : parent->leftCount);
    countBackFrom(parent);
}

// Walks from `from` to the root, writing each node's size into its parent and, unless
// balancing is off, rotating every node on the way that is out of balance. Each node's
// counts are exact when it is looked at: the walk comes up from the side that changed.
void BinaryTree::rebalanceUpward(BTNode* from)
{
    // Most nodes on the way need only their count: the size just written is carried
    // along rather than read back.
    BTNode* n = from;
    if (!n)
        return;
    const bool balancing = threshold != kBalanceOff;
    int32_t size = SizeOf(n);
    for (;;)
    {
        if (balancing && OutOfBalance(n))
        {
            n = rotateToBalance(n);
            size = SizeOf(n);
        }
        BTNode* p = n->parent;
        if (!p)
            return;
        int32_t other;
        if (p->left == n)
        {
            p->leftCount = size;
            other = p->rightCount;
        }
        else
        {
            p->rightCount = size;
            other = p->leftCount;
        }
        size += other + 1;
        n = p;
    }
}

// Lifts n's right child (liftRight) or left child into n's place; returns it. The
// lifted child's inner subtree moves across to n.
BTNode* BinaryTree::rotate(BTNode* n, bool liftRight)
{
    BTNode* parent = n->parent;
    BTNode*& toUp = liftRight ? n->right : n->left;
    int32_t& toUpCount = liftRight ? n->rightCount : n->leftCount;
    BTNode* up = toUp;
    BTNode*& inner = liftRight ? up->left : up->right;
    int32_t& innerCount = liftRight ? up->leftCount : up->rightCount;
    toUp = inner;
    toUpCount = innerCount;
    if (toUp)
        toUp->parent = n;
    inner = n;
    innerCount = SizeOf(n);
    n->parent = up;
    replaceChild(parent, n, up, SizeOf(up));
    return up;
}

// Rotates the heavy side of n up; returns the subtree's new root.
BTNode* BinaryTree::rotateToBalance(BTNode* n)
{
    const bool rightHeavy = n->rightCount > n->leftCount;
    BTNode* heavy = rightHeavy ? n->right : n->left;
    const int32_t inner = rightHeavy ? heavy->leftCount : heavy->rightCount;
    const int32_t outer = rightHeavy ? heavy->rightCount : heavy->leftCount;
    if (Weight(inner) >= kGamma * Weight(outer))
        rotate(heavy, !rightHeavy);
    return rotate(n, rightHeavy);
}

void BinaryTree::replaceChild(BTNode* parent, BTNode* oldChild, BTNode* newChild, int32_t newCount)
{
    if (newChild)
        newChild->parent = parent;
    if (!parent)
    {
        root = newChild;
        if (!root)
            sharedKeyPrefix = kWholeKey;
    }
    else if (parent->left == oldChild)
    {
        parent->left = newChild;
        parent->leftCount = newCount;
    }
    else
    {
        parent->right = newChild;
        parent->rightCount = newCount;
    }
}

void BinaryTree::nodeRemove(BTNode* node)
{
    BTNode* parent = node->parent;
    BTNode* fixFrom = parent;

    if (!node->left || !node->right)
    {
        BTNode* child = node->left ? node->left : node->right;
        replaceChild(parent, node, child, SizeOf(child));
    }
    else
    {
        // The in-order neighbour on the heavier side takes the node's place: no path gets
        // longer and each count on the way changes by one. The neighbour node itself
        // moves, key and data with it, so handles to every other node stay valid.
        const bool fromLeft = node->leftCount > node->rightCount;
        BTNode* heir = fromLeft ? Rightmost(node->left) : Leftmost(node->right);
        BTNode* heirParent = heir->parent;
        if (heirParent != node)
        {
            // The heir's one possible child takes the heir's place.
            BTNode* orphan = fromLeft ? heir->left : heir->right;
            if (fromLeft)
            {
                heirParent->right = orphan;
                heirParent->rightCount = heir->leftCount;
            }
            else
            {
                heirParent->left = orphan;
                heirParent->leftCount = heir->rightCount;
            }
            if (orphan)
                orphan->parent = heirParent;
            heir->left = node->left;
            heir->right = node->right;
            heir->left->parent = heir;
            heir->right->parent = heir;
            fixFrom = heirParent;
        }
        else
        {
            if (fromLeft)
                heir->right = node->right;
            else
                heir->left = node->left;
            (fromLeft ? heir->right : heir->left)->parent = heir;
            fixFrom = heir;
        }
        heir->leftCount = node->leftCount - (fromLeft ? 1 : 0);
        heir->rightCount = node->rightCount - (fromLeft ? 0 : 1);
        replaceChild(parent, node, heir, SizeOf(heir));
    }

    if (node->key)
        onDeleteKey(node->key);
    if (node->data)
        onDeleteData(node->data);
    nodeFree(node);

    rebalanceUpward(fixFrom);
}

// Rebuilds the subtree under n so that every subtree has its in-order median (at
// position size / 2) at its root. Works from an in-order list of the subtree's nodes
// and an explicit stack of ranges, so deep trees cannot exhaust the call stack.
void BinaryTree::nodeBalance(BTNode* n)
{
    const int32_t size = SizeOf(n);
    if (!n || size < 3)
        return;
    BTNode* const top = n->parent;

    // Reused between calls: rebuilding is frequent enough that fresh buffers show.
    thread_local std::vector<BTNode*> buffer;
    std::vector<BTNode*>& order = buffer;
    order.clear();
    order.reserve(static_cast<size_t>(size));
    {
        BTNode* cur = Leftmost(n);
        while (cur)
        {
            order.push_back(cur);
            if (cur->right)
                cur = Leftmost(cur->right);
            else
            {
                while (cur != n && cur->parent->right == cur)
                    cur = cur->parent;
                cur = cur == n ? nullptr : cur->parent;
            }
        }
    }

    struct Range
    {
        int32_t lo, hi; // [lo, hi) of order, never empty
        BTNode* parent;
        bool isLeft;
    };
    // Each range splits into halves, so the stack never holds more than two ranges per
    // level of a tree of at most 2^31 nodes.
    Range work[70];
    int32_t depth = 0;
    work[depth++] = {0, static_cast<int32_t>(order.size()), top, top && top->left == n};
    while (depth > 0)
    {
        const Range r = work[--depth];
        const int32_t mid = r.lo + (r.hi - r.lo) / 2;
        BTNode* sub = order[static_cast<size_t>(mid)];
        sub->parent = r.parent;
        sub->left = sub->right = nullptr;
        sub->leftCount = mid - r.lo;
        sub->rightCount = r.hi - mid - 1;
        if (!r.parent)
            root = sub;
        else if (r.isLeft)
            r.parent->left = sub;
        else
            r.parent->right = sub;
        if (mid + 1 < r.hi)
            work[depth++] = {mid + 1, r.hi, sub, false};
        if (r.lo < mid)
            work[depth++] = {r.lo, mid, sub, true};
    }
}

void* BinaryTree::Get(void* node) const
{
    return node ? static_cast<BTNode*>(node)->data : nullptr;
}

void* BinaryTree::GetKey(void* node) const
{
    return node ? static_cast<BTNode*>(node)->key : nullptr;
}

bool BinaryTree::Set(void* node, void* data)
{
    if (!node)
        return false;
    BTNode* n = static_cast<BTNode*>(node);
    void* old = n->data;
    n->data = nullptr;
    const bool accepted = onSetData(n->data, data);
    if (old)
        onDeleteData(old);
    return accepted;
}

bool BinaryTree::Remove(void*& node)
{
    if (!node)
        return false;
    nodeRemove(static_cast<BTNode*>(node));
    node = nullptr;
    return true;
}

void BinaryTree::RemoveAll()
{
    if (GetCount() >= kOrderedRelease)
        releaseInAddressOrder(); // empties the tree: the walk below finds nothing left
    BTNode* n = root;
    while (n)
    {
        if (n->left)
            n = n->left;
        else if (n->right)
            n = n->right;
        else
        {
            BTNode* p = n->parent;
            if (p)
            {
                if (p->left == n)
                    p->left = nullptr;
                else
                    p->right = nullptr;
            }
            if (n->key)
                onDeleteKey(n->key);
            if (n->data)
                onDeleteData(n->data);
            nodeFree(n);
            n = p;
        }
    }
    root = nullptr;
    sharedKeyPrefix = kWholeKey;
}

// The pools give freed slots out again most recently freed first. A large tree that went
// back in the order of its own shape would leave the next one built scattered over memory
// wherever this one lay; handed back highest address first, they come out again in
// address order, and the next tree lies in memory as it is built. Nodes are sorted by
// their addresses alone (a radix sort, reading no node), and each node's key and data go
// back with it: they were made with their node, so they lie in the same order.
void BinaryTree::releaseInAddressOrder()
{
    const size_t count = static_cast<size_t>(GetCount());
    // Digits small enough that clearing the counts stays a small part of a pass.
    const unsigned kDigitBits = count < 16384 ? 8 : 11;
    const size_t kBuckets = size_t(1) << kDigitBits;
    const size_t bytes = (2 * count + kBuckets + 1) * sizeof(uintptr_t);
    void* const scratch = TakeScratch(bytes);
    if (!scratch)
        return; // RemoveAll's walk hands the tree back as it meets it
    uintptr_t* nodes = static_cast<uintptr_t*>(scratch);
    uintptr_t* spare = nodes + count;
    size_t* const starts = reinterpret_cast<size_t*>(spare + count);
    // Breadth first, the list itself holding the nodes still to visit: the nodes of a level
    // are read together instead of one behind another.
    size_t filled = 0;
    nodes[filled++] = reinterpret_cast<uintptr_t>(root);
    for (size_t i = 0; i < filled; ++i)
    {
        const BTNode* n = reinterpret_cast<const BTNode*>(nodes[i]);
        if (n->left)
            nodes[filled++] = reinterpret_cast<uintptr_t>(n->left);
        if (n->right)
            nodes[filled++] = reinterpret_cast<uintptr_t>(n->right);
    }
    root = nullptr;

    // Least significant digit first, over the bits in which the addresses differ.
    const uintptr_t base = *std::min_element(nodes, nodes + count);
    uintptr_t differ = 0;
    for (size_t i = 0; i < count; ++i)
        differ |= nodes[i] - base;
    const unsigned lowest = differ ? static_cast<unsigned>(__builtin_ctzll(differ)) : 0;
    for (unsigned shift = lowest; shift < 64 && (differ >> shift) != 0; shift += kDigitBits)
    {
        std::fill(starts, starts + kBuckets + 1, 0);
        for (size_t i = 0; i < count; ++i)
            ++starts[(((nodes[i] - base) >> shift) & (kBuckets - 1)) + 1];
        for (size_t b = 1; b <= kBuckets; ++b)
            starts[b] += starts[b - 1];
        for (size_t i = 0; i < count; ++i)
            spare[starts[((nodes[i] - base) >> shift) & (kBuckets - 1)]++] = nodes[i];
        std::swap(nodes, spare);
    }

    for (size_t i = count; i-- > 0;)
    {
        BTNode* n = reinterpret_cast<BTNode*>(nodes[i]);
        if (n->key)
            onDeleteKey(n->key);
        if (n->data)
            onDeleteData(n->data);
        if (BTNode::s_AllocPool)
            BTNode::s_AllocPool->Free(n, static_cast<uint32_t>(sizeof(BTNode)));
    }
    GiveScratch(scratch, bytes);
    gBTNodeCount.fetch_sub(static_cast<int32_t>(count), std::memory_order_relaxed);
}

void* BinaryTree::GetFirstNode() const
{
    return Leftmost(root);
}

void* BinaryTree::GetNextNode(void* node) const
{
    BTNode* n = static_cast<BTNode*>(node);
    if (!n)
        return nullptr;
    if (n->right)
        return Leftmost(n->right);
    while (n->parent && n->parent->right == n)
        n = n->parent;
    return n->parent;
}

int32_t BinaryTree::GetCount() const
{
    return SizeOf(root);
}

int32_t BinaryTree::SetAutoBalance(int32_t n)
{
    const int32_t previous = threshold == kBalanceOff ? 0 : threshold;
    if (n == 0)
        threshold = kBalanceOff;
    else if (n > 0)
        threshold = n;
    return previous;
}

int BinaryTree::Balance(int force)
{
    if (!root)
        return 0;
    if (!force && Imbalance(root) <= threshold)
        return 0;
    nodeBalance(root);
    return 1;
}

void BinaryTree::dumpStructure(BTNode*, int) {}

const char* BinaryTree::getNodeInfo(BTNode*)
{
    return nullptr;
}

const char* BinaryTree::onGetKeyName(void* key)
{
    static thread_local char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%p", key);
    return buffer;
}

// ---- StringToPtrMapBase ----

StringToPtrMapBase::~StringToPtrMapBase()
{
    RemoveAll();
}

bool StringToPtrMapBase::Set(const char* key, void* data)
{
    return key && setText(const_cast<char*>(key), data) == 1;
}

void* StringToPtrMapBase::Get(const char* key) const
{
    return key ? BinaryTree::Get(findText(key)) : nullptr;
}

void* StringToPtrMapBase::Find(const char* key) const
{
    return key ? findText(key) : nullptr;
}

bool StringToPtrMapBase::Remove(const char* key)
{
    void* node = key ? findText(key) : nullptr;
    return BinaryTree::Remove(node);
}

void StringToPtrMapBase::onDeleteKey(void*& key)
{
    DropTextKey(key);
}

void StringToPtrMapBase::onDeleteData(void*& data)
{
    data = nullptr;
}

bool StringToPtrMapBase::onSetKey(BTNode* node, void* key)
{
    return CloneTextKey(node, key);
}

bool StringToPtrMapBase::onSetData(void*& slot, void* data)
{
    slot = data;
    return data != nullptr;
}

int StringToPtrMapBase::onCompareKeys(void* a, void* b)
{
    return CompareTextKeys(a, b);
}

const char* StringToPtrMapBase::onGetKeyName(void* key)
{
    return static_cast<const char*>(key);
}

// ---- LongToPtrMapBase ----

LongToPtrMapBase::~LongToPtrMapBase()
{
    RemoveAll();
}

bool LongToPtrMapBase::Set(int32_t key, void* data)
{
    return setWith(LongKey(key), data, LongOrder()) == 1;
}

void* LongToPtrMapBase::Get(int32_t key) const
{
    return BinaryTree::Get(findNodeWith(LongKey(key), LongOrder()));
}

void* LongToPtrMapBase::Find(int32_t key) const
{
    return findNodeWith(LongKey(key), LongOrder());
}

bool LongToPtrMapBase::Remove(int32_t key)
{
    void* node = findNodeWith(LongKey(key), LongOrder());
    return BinaryTree::Remove(node);
}

void LongToPtrMapBase::onDeleteKey(void*& key)
{
    key = nullptr;
}

void LongToPtrMapBase::onDeleteData(void*& data)
{
    data = nullptr;
}

bool LongToPtrMapBase::onSetKey(BTNode* node, void* key)
{
    node->key = key;
    return true;
}

bool LongToPtrMapBase::onSetData(void*& slot, void* data)
{
    slot = data;
    return data != nullptr;
}

int LongToPtrMapBase::onCompareKeys(void* a, void* b)
{
    return CompareLongKeys(a, b);
}

const char* LongToPtrMapBase::onGetKeyName(void* key)
{
    static thread_local char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", LongOf(key));
    return buffer;
}

// ---- StringToStringMap ----

StringToStringMap::~StringToStringMap()
{
    RemoveAll();
}

bool StringToStringMap::Set(const char* key, const char* value)
{
    return key && value && setText(const_cast<char*>(key), const_cast<char*>(value)) == 1;
}

const char* StringToStringMap::Get(const char* key) const
{
    return key ? static_cast<const char*>(BinaryTree::Get(findText(key)))
               : nullptr;
}

void* StringToStringMap::Find(const char* key) const
{
    return key ? findText(key) : nullptr;
}

bool StringToStringMap::Remove(const char* key)
{
    void* node = key ? findText(key) : nullptr;
    return BinaryTree::Remove(node);
}

void StringToStringMap::onDeleteKey(void*& key)
{
    DropTextKey(key);
}

void StringToStringMap::onDeleteData(void*& data)
{
    FreeTinyStr(data);
    data = nullptr;
}

bool StringToStringMap::onSetKey(BTNode* node, void* key)
{
    return CloneTextKey(node, key);
}

bool StringToStringMap::onSetData(void*& slot, void* data)
{
    slot = CloneAndAllocateTinyStr(data);
    return slot != nullptr;
}

int StringToStringMap::onCompareKeys(void* a, void* b)
{
    return CompareTextKeys(a, b);
}

const char* StringToStringMap::onGetKeyName(void* key)
{
    return static_cast<const char*>(key);
}
