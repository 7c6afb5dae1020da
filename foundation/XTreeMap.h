#pragma once
// The framework's associative containers: size-balanced search trees that index
// commands, parameters, ports, handlers, images, styles and more. BinaryTree keeps the
// nodes and the balance; the map kinds supply key and data handling through hooks.
// Text keys and values are copied into short pooled strings; a map never deletes the
// objects its pointers refer to. Trees take no locks: a shared map is locked by its
// user (the pools underneath lock themselves).

#include "foundation/XTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class XMemPool;

struct BTNode
{
    void* key;  // a pooled text or a 32-bit value
    void* data; // a pointer or a pooled text
    BTNode* parent;
    BTNode* left;
    BTNode* right;
    // The two counts sit together after the pointers, so that a node fills 48 bytes.
    int32_t leftCount; // nodes in the left subtree
    int32_t rightCount;

    // Shared by every tree while at least one tree exists.
    static XMemPool* s_AllocPool;
};

// The string pools behind tiny strings, shared like the node pool.
extern XMemPool* gStr16AllocPool;
extern XMemPool* gStr32AllocPool;
extern XMemPool* gStr64AllocPool;
// Live tree nodes.
extern std::atomic<int32_t> gBTNodeCount;

// Copies a NUL-terminated text into a 16, 32 or 64-byte pooled string, or onto the
// heap when it is longer; null when no copy can be made. The copy must keep its
// length while it lives, since FreeTinyStr finds its pool by measuring it again.
char* CloneAndAllocateTinyStr(const void* text);
void FreeTinyStr(void* text);

class BinaryTree
{
public:
    BinaryTree();
    virtual ~BinaryTree();
    BinaryTree(const BinaryTree&) = delete;
    BinaryTree& operator=(const BinaryTree&) = delete;

    // Stores data under key, replacing the data of an existing key. 1 on success,
    // 0 when no node can be made.
    int set(void* key, void* data);

    // Node handles (null when absent).
    void* Get(void* node) const;
    void* GetKey(void* node) const;
    // Replaces the data of a node; false for a null handle or refused data.
    bool Set(void* node, void* data);
    // Removes the node and clears the handle; false for a null handle.
    bool Remove(void*& node);
    void RemoveAll();

    // In-order traversal by node handles.
    void* GetFirstNode() const;
    void* GetNextNode(void* node) const;
    int32_t GetCount() const;

    // 0 turns balancing off; a positive n becomes the threshold; negative changes
    // nothing. Returns the previous threshold, or 0 when balancing was off. While it is
    // on, every change keeps each node's sides within a weight ratio of three (see the
    // source); the threshold is what Balance checks.
    int32_t SetAutoBalance(int32_t n);
    // Rebuilds the whole tree perfectly balanced when forced or when the root's sides
    // differ by more than the threshold; 1 when it did.
    int Balance(int force);

    void dumpStructure(BTNode* node, int depth);
    const char* getNodeInfo(BTNode* node);

protected:
    virtual void onDeleteKey(void*& key) = 0;
    virtual void onDeleteData(void*& data) = 0;
    virtual bool onSetKey(BTNode* node, void* key) = 0;
    virtual bool onSetData(void*& slot, void* data) = 0;
    virtual int onCompareKeys(void* a, void* b) = 0;
    virtual const char* onGetKeyName(void* key);

    BTNode* findNode(void* key) const;
    bool removeKey(void* key);
    // Lookup and insert with a given comparison. The map kinds pass their own, which
    // they declare final, so a search compares inline instead of calling a hook at every
    // level; the results are those of the hook.
    template <class Compare>
    BTNode* findNodeWith(void* key, Compare&& compare) const;
    template <class Compare>
    int setWith(void* key, void* data, Compare&& compare);
    // The same for the kinds whose keys are texts in byte order; they skip the
    // beginning the keys share (see sharedKeyPrefix).
    BTNode* findText(const char* key) const;
    int setText(char* key, void* data);

    static constexpr int32_t kBalanceOff = 2147483647;
    // The nodes an insert notes for rotation at most. A balanced tree stays below
    // 2.5 log2 n levels, under 80 for the largest tree a 32-bit count allows.
    static constexpr uint32_t kNotedNodes = 96;
    // From this many nodes on, RemoveAll hands them back in address order.
    static constexpr int32_t kOrderedRelease = 256;

private:
    BTNode* nodeCreate(void* key, void* data);
    void nodeFree(BTNode* node);
    void nodeRemove(BTNode* node);
    void nodeBalance(BTNode* node);
    void rebalanceUpward(BTNode* from);
    void releaseInAddressOrder();
    void countBackFrom(BTNode* node);
    void countBackFrom(BTNode* parent, bool rightSide);
    BTNode* rotate(BTNode* n, bool liftRight);
    BTNode* rotateToBalance(BTNode* n);
    void replaceChild(BTNode* parent, BTNode* oldChild, BTNode* newChild, int32_t newCount);

    BTNode* root = nullptr;
    int32_t threshold = 15;
    // For text keys: every two keys in the tree begin with at least this many equal
    // bytes. Lowered as keys come in, left as keys go (it stays true), reset when the
    // tree empties.
    static constexpr size_t kWholeKey = static_cast<size_t>(-1);
    size_t sharedKeyPrefix = kWholeKey;
};

class StringToPtrMapBase : public BinaryTree
{
public:
    StringToPtrMapBase() = default;
    ~StringToPtrMapBase() override;

    bool Set(const char* key, void* data);
    void* Get(const char* key) const;
    void* Find(const char* key) const;
    bool Remove(const char* key);

    using BinaryTree::Get;
    using BinaryTree::Remove;
    using BinaryTree::Set;

protected:
    void onDeleteKey(void*& key) override;
    void onDeleteData(void*& data) override;
    bool onSetKey(BTNode* node, void* key) override;
    bool onSetData(void*& slot, void* data) override;
    int onCompareKeys(void* a, void* b) final;
    const char* onGetKeyName(void* key) override;
};

class LongToPtrMapBase : public BinaryTree
{
public:
    LongToPtrMapBase() = default;
    ~LongToPtrMapBase() override;

    bool Set(int32_t key, void* data);
    void* Get(int32_t key) const;
    void* Find(int32_t key) const;
    bool Remove(int32_t key);

    using BinaryTree::Get;
    using BinaryTree::Remove;
    using BinaryTree::Set;

protected:
    void onDeleteKey(void*& key) override;
    void onDeleteData(void*& data) override;
    bool onSetKey(BTNode* node, void* key) override;
    bool onSetData(void*& slot, void* data) override;
    int onCompareKeys(void* a, void* b) final;
    const char* onGetKeyName(void* key) override;
};

class StringToStringMap : public BinaryTree
{
public:
    StringToStringMap() = default;
    ~StringToStringMap() override;

    bool Set(const char* key, const char* value);
    const char* Get(const char* key) const;
    void* Find(const char* key) const;
    bool Remove(const char* key);

    using BinaryTree::Get;
    using BinaryTree::Remove;
    using BinaryTree::Set;

protected:
    void onDeleteKey(void*& key) override;
    void onDeleteData(void*& data) override;
    bool onSetKey(BTNode* node, void* key) override;
    bool onSetData(void*& slot, void* data) override;
    int onCompareKeys(void* a, void* b) final;
    const char* onGetKeyName(void* key) override;
};

template <class T>
class StringToPtrMap : public StringToPtrMapBase
{
public:
    bool Set(const char* key, T* data) { return StringToPtrMapBase::Set(key, const_cast<void*>(static_cast<const void*>(data))); }
    T* Get(const char* key) const { return static_cast<T*>(StringToPtrMapBase::Get(key)); }
    bool Set(void* node, T* data) { return BinaryTree::Set(node, const_cast<void*>(static_cast<const void*>(data))); }
    T* Get(void* node) const { return static_cast<T*>(BinaryTree::Get(node)); }
};

template <class T>
class LongToPtrMap : public LongToPtrMapBase
{
public:
    bool Set(int32_t key, T* data) { return LongToPtrMapBase::Set(key, const_cast<void*>(static_cast<const void*>(data))); }
    T* Get(int32_t key) const { return static_cast<T*>(LongToPtrMapBase::Get(key)); }
    bool Set(void* node, T* data) { return BinaryTree::Set(node, const_cast<void*>(static_cast<const void*>(data))); }
    T* Get(void* node) const { return static_cast<T*>(BinaryTree::Get(node)); }
};
