#pragma once
// The process-wide trees in which parameters (and parameter groups) are found by a
// backslash path such as "global\SyncMode". Each path segment is one level; lookups
// ignore case because the whole path is lower-cased before use. A registry owns its
// nodes, never the items they point to. The registries take no lock: parameters are
// registered and looked up on the application's thread.
//
// Paths. A path passed alone is taken literally, so a '%' in a parameter's name is an
// ordinary character. A path passed with further arguments is a printf format, and the
// formatted text is then taken literally.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "foundation/XString.h"
#include "foundation/XTypes.h"

class XParam;
class XParamGroup;
struct XParamInfo;

// Longest path a registry accepts, in characters.
constexpr int kXMaxParamPathLength = 1023;

// A leaf: one registered item under its (lower-cased) segment name.
template <class T>
class XRegistryNode
{
public:
    XRegistryNode(T* item, XString const& name) : m_Item(item), m_Name(name) {}
    XRegistryNode(XRegistryNode const&) = delete;
    XRegistryNode& operator=(XRegistryNode const&) = delete;
    virtual ~XRegistryNode() = default;

    virtual bool IsLeaf() const { return true; }
    virtual uint32_t CountChildren() const { return 0; }
    // The node itself, whatever the index.
    virtual XRegistryNode* GetChild(unsigned int) { return this; }

    T* GetItem() const { return m_Item; }
    char const* GetNodeName() const { return m_Name.CStr(); }

protected:
    T* m_Item;
    XString m_Name;
};

// An inner node: children by segment name. A removed leaf leaves its entry behind, empty,
// so the inner nodes of a path stay in place and are reused when it is registered again.
template <class T>
class XRegistryTree : public XRegistryNode<T>
{
public:
    explicit XRegistryTree(XString const& name) : XRegistryNode<T>(nullptr, name) {}
    ~XRegistryTree() override = default;

    bool IsLeaf() const override { return false; }
    // Entries, empty ones included.
    uint32_t CountChildren() const override { return static_cast<uint32_t>(m_Children.size()); }

    // The node (leaf or inner) at a lower-cased path below this node, or null. A leaf met
    // on the way ends the walk: a path that continues below a leaf reaches that leaf.
    XRegistryNode<T>* FindNode(char const* path);
    // kXNoErr, or kXErrFailed when the path is taken (also by a leaf on the way).
    XStatus AddItemRecursive(T* item, char const* path);
    // The item of the leaf reached, which is removed; null when there is none.
    T* RemoveItemRecursive(char const* path);
    // Removes every leaf below this node that holds the item, so that an item going away
    // leaves no path leading to it; the number removed.
    int RemoveItemEverywhere(T const* item);

private:
    struct ltstr
    {
        bool operator()(XString const& a, XString const& b) const { return std::strcmp(a.CStr(), b.CStr()) < 0; }
    };
    using Children = std::map<XString, std::unique_ptr<XRegistryNode<T>>, ltstr>;

    static void splitFirst(char const* path, XString& segment, char const*& rest);
    // The node of the path's first segment, or null; rest gets what follows the segment.
    XRegistryNode<T>* childOf(char const* path, char const*& rest);

    Children m_Children;
};

// The root of a registry: an inner node with an empty name.
template <class T>
class XRegistry : public XRegistryTree<T>
{
public:
    XRegistry() : XRegistryTree<T>(XString()) {}
    ~XRegistry() override = default;

    // kXNoErr, or kXErrFailed for a null item, an empty path, a path that is taken or too
    // long.
    XStatus Register(T* item, char const* path);
    template <class A, class... More>
    XStatus Register(T* item, char const* format, A first, More... more)
    {
        XString path;
        return FormatPath(path, format, first, more...) ? Register(item, path.CStr()) : kXErrFailed;
    }
    // The item of the leaf reached, or null (also for a path that ends at an inner node).
    T* Find(char const* path);
    template <class A, class... More>
    T* Find(char const* format, A first, More... more)
    {
        XString path;
        return FormatPath(path, format, first, more...) ? Find(path.CStr()) : nullptr;
    }
    // Removes the leaf reached and gives its item, or null.
    T* Remove(char const* path);
    template <class A, class... More>
    T* Remove(char const* format, A first, More... more)
    {
        XString path;
        return FormatPath(path, format, first, more...) ? Remove(path.CStr()) : nullptr;
    }

    // printf-style formatting into out; false for a null format or a result longer than
    // kXMaxParamPathLength.
    template <class... Args>
    static bool FormatPath(XString& out, char const* format, Args... args)
    {
        if (format == nullptr)
            return false;
        char buffer[kXMaxParamPathLength + 1];
        const int length = std::snprintf(buffer, sizeof buffer, format, args...);
        if (length < 0 || length > kXMaxParamPathLength)
            return false;
        out = buffer;
        return true;
    }
    // The lower-cased copy of a literal path; false when it is null or too long.
    static bool NormalisePath(XString& out, char const* path);
};

// Every registered parameter, and every group registered by the application. Both live
// until the process ends and are never destroyed, so a parameter that outlives the rest
// of the program can still leave its registry safely.
extern XRegistry<XParam>& gParamRegistry;
extern XRegistry<XParamGroup>& gParamGroupRegistry;
XRegistry<XParam>& ParamRegistry();
XRegistry<XParamGroup>& ParamGroupRegistry();

// The parameter registered at a path, or null (also for a null or empty path).
XParam* FindParam(char const* path);
template <class A, class... More>
XParam* FindParam(char const* format, A first, More... more)
{
    XString path;
    return XRegistry<XParam>::FormatPath(path, format, first, more...) ? FindParam(path.CStr()) : nullptr;
}

// A new parameter of the kind the record's units code names (1001 text, 1002 proxy, 1000
// time, any other numeric), made from the record; null for a null record. Its path is
// the prefix formatted with the index (for example "ch%d" and 3 give "ch3"), a backslash
// and the record's name, or the name alone without a prefix. With doRegister it is
// registered there, and destroyed (null result) when the path is taken. The caller owns it.
XParam* CreateParam(XParamInfo* info, char const* prefix, short index, bool doRegister);
// CreateParam(record, prefix, index, true) for each record up to the one with an empty
// name. The parameters are reachable only through the registry.
void CreateParamList(XParamInfo* table, char const* prefix, short index);

// The prefix formatted with the index as its one argument. Only whole-number conversions
// (and "%%") are formatted; any other '%' is kept as text, so a prefix can never make the
// formatter read an argument that is not there.
XString FormatParamPrefix(char const* prefix, short index);

// ---- Implementation of the templates ---------------------------------------------------

template <class T>
void XRegistryTree<T>::splitFirst(char const* path, XString& segment, char const*& rest)
{
    char const* separator = std::strchr(path, '\\');
    if (separator == nullptr)
    {
        segment = path;
        rest = path + std::strlen(path);
    }
    else
    {
        segment = XString(path, static_cast<int>(separator - path));
        rest = separator + 1;
    }
}

template <class T>
XRegistryNode<T>* XRegistryTree<T>::childOf(char const* path, char const*& rest)
{
    XString segment;
    splitFirst(path, segment, rest);
    auto found = m_Children.find(segment);
    return found != m_Children.end() ? found->second.get() : nullptr;
}

template <class T>
XRegistryNode<T>* XRegistryTree<T>::FindNode(char const* path)
{
    char const* rest = nullptr;
    XRegistryNode<T>* child = childOf(path, rest);
    if (child == nullptr || child->IsLeaf() || *rest == '\0')
        return child;
    return static_cast<XRegistryTree<T>*>(child)->FindNode(rest);
}

template <class T>
XStatus XRegistryTree<T>::AddItemRecursive(T* item, char const* path)
{
    XString segment;
    char const* rest = nullptr;
    splitFirst(path, segment, rest);
    std::unique_ptr<XRegistryNode<T>>& slot = m_Children[segment];
    if (*rest == '\0')
    {
        if (slot)
            return kXErrFailed;
        slot.reset(new XRegistryNode<T>(item, segment));
        return kXNoErr;
    }
    if (!slot)
        slot.reset(new XRegistryTree<T>(segment));
    else if (slot->IsLeaf())
        return kXErrFailed;
    return static_cast<XRegistryTree<T>*>(slot.get())->AddItemRecursive(item, rest);
}

template <class T>
T* XRegistryTree<T>::RemoveItemRecursive(char const* path)
{
    char const* rest = nullptr;
    XRegistryNode<T>* child = childOf(path, rest);
    if (child == nullptr)
        return nullptr;
    T* item = child->IsLeaf() ? child->GetItem()
                              : static_cast<XRegistryTree<T>*>(child)->RemoveItemRecursive(rest);
    // A leaf goes; an inner node only once it has no entries at all, which never happens
    // after a leaf was entered below it, since removal leaves the entry empty.
    if (child->IsLeaf() || child->CountChildren() == 0)
        m_Children[XString(child->GetNodeName())].reset();
    return item;
}

template <class T>
int XRegistryTree<T>::RemoveItemEverywhere(T const* item)
{
    int removed = 0;
    for (auto& entry : m_Children)
    {
        std::unique_ptr<XRegistryNode<T>>& child = entry.second;
        if (!child)
            continue;
        if (!child->IsLeaf())
            removed += static_cast<XRegistryTree<T>*>(child.get())->RemoveItemEverywhere(item);
        else if (child->GetItem() == item)
        {
            child.reset();
            ++removed;
        }
    }
    return removed;
}

template <class T>
bool XRegistry<T>::NormalisePath(XString& out, char const* path)
{
    if (path == nullptr || std::strlen(path) > static_cast<size_t>(kXMaxParamPathLength))
        return false;
    out = path;
    out.MakeLowerCase();
    return true;
}

template <class T>
XStatus XRegistry<T>::Register(T* item, char const* path)
{
    XString key;
    // An empty path is no path to its owner, which would never take it out again: the entry
    // would outlive the item, and any path that starts with a separator would reach it.
    if (item == nullptr || !NormalisePath(key, path) || key.Length() == 0)
        return kXErrFailed;
    if (this->FindNode(key.CStr()) != nullptr)
        return kXErrFailed;
    return this->AddItemRecursive(item, key.CStr());
}

template <class T>
T* XRegistry<T>::Find(char const* path)
{
    XString key;
    if (!NormalisePath(key, path))
        return nullptr;
    XRegistryNode<T>* node = this->FindNode(key.CStr());
    return node != nullptr && node->IsLeaf() ? node->GetItem() : nullptr;
}

template <class T>
T* XRegistry<T>::Remove(char const* path)
{
    XString key;
    if (!NormalisePath(key, path))
        return nullptr;
    return this->RemoveItemRecursive(key.CStr());
}

