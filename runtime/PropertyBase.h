#pragma once
// Named properties held inside their owner object. PropertyBase is the face the owner's
// registry (ObjectBase) and the description loaders see: a name and a value read and
// written as an XVariant. XProperty<Owner, T, read_write, variable> is a concrete one: a
// value of type T living in the owner, which tells the owner through a member function
// when the value changes and emits its changed signal after every write.

#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "runtime/ObjectBase.h"
#include "runtime/XSignal.h"
#include "runtime/XVariant.h"

#include <type_traits>

class PropertyBase
{
public:
    explicit PropertyBase(char const* name) : m_Name(name ? name : "") {}
    PropertyBase(PropertyBase const&) = delete;
    PropertyBase& operator=(PropertyBase const&) = delete;

    // The name of the property's kind ("rgb", "int32", "string", ...).
    virtual XString getTypeClassName() = 0;
    virtual XVariant get() = 0;
    virtual void set(XVariant& value) = 0;
    virtual XString toString();

    XString const& getName() const { return m_Name; }

protected:
    // Properties are members of their owner and are never deleted through this type.
    virtual ~PropertyBase() = default;

private:
    XString m_Name;
};

// The access and storage policies of a property: readable and writable, value kept in
// the property itself. They are the only ones there are.
struct read_write {};
struct variable {};

// How each value type travels in a variant: the variant made from a value, and the slot
// a value is taken from (the variant's kind is not looked at).
inline bool propertySlotValue(XVariant const& v, bool const*) { return v.boolValue(); }
inline char propertySlotValue(XVariant const& v, char const*) { return v.charValue(); }
inline int32_t propertySlotValue(XVariant const& v, int32_t const*) { return v.int32Value(); }
inline uint32_t propertySlotValue(XVariant const& v, uint32_t const*) { return v.uint32Value(); }
inline float propertySlotValue(XVariant const& v, float const*) { return v.floatValue(); }
inline double propertySlotValue(XVariant const& v, double const*) { return v.doubleValue(); }
inline XString propertySlotValue(XVariant const& v, XString const*) { return v.stringValue(); }
inline XRect propertySlotValue(XVariant const& v, XRect const*) { return v.rectValue(); }
inline XRGB propertySlotValue(XVariant const& v, XRGB const*) { return v.rgbValue(); }
inline XPoint propertySlotValue(XVariant const& v, XPoint const*) { return v.pointValue(); }

// The storage half of a property.
template <class Owner, class T, class Access, class Storage>
class _property
{
    static_assert(std::is_same<Access, read_write>::value && std::is_same<Storage, variable>::value,
                  "properties are read_write and variable");

public:
    using ChangeHandler = void (Owner::*)();

    _property(Owner* owner, ChangeHandler handler, T const& initial)
        : m_Owner(owner), m_Handler(handler), m_Value(initial) {}

    T const& value() const { return m_Value; }
    // Emitted after every write, also one that changed nothing.
    sigslot::signal0<sigslot::multi_threaded_local>& changedSignal() { return m_Changed; }

protected:
    // Stores the value and tells the owner when it differs; emits the signal either way.
    void store(T const& candidate)
    {
        if (!(candidate == m_Value))
        {
            m_Value = candidate;
            // A property without an owner is a plain value holder: there is no one to tell.
            if (m_Owner != nullptr && m_Handler != nullptr)
                (m_Owner->*m_Handler)();
        }
        m_Changed.emit();
    }

private:
    Owner* m_Owner;
    ChangeHandler m_Handler;
    T m_Value;
    sigslot::signal0<sigslot::multi_threaded_local> m_Changed;
};

template <class Owner, class T, class Access, class Storage>
class XProperty : public PropertyBase, public _property<Owner, T, Access, Storage>
{
    using Storage_ = _property<Owner, T, Access, Storage>;

public:
    // Registers itself with the owner's ObjectBase part; a null owner registers nowhere
    // and a null name is the empty name.
    XProperty(Owner* owner, typename Storage_::ChangeHandler handler, char const* name, T const& initial)
        : PropertyBase(name), Storage_(owner, handler, initial)
    {
        if (owner != nullptr)
            static_cast<ObjectBase*>(owner)->addProperty(this);
    }

    XString getTypeClassName() override { return XString(XVariant::kindName(get().type())); }
    XVariant get() override { return XVariant(this->value()); }
    void set(XVariant& value) override { this->store(propertySlotValue(value, static_cast<T const*>(nullptr))); }
};
