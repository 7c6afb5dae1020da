/*
 * Keeps a view's properties in two indexes at once: a list in registration order for look-ups by
 * index, and a map from name to property for look-ups by name. Reads and writes by name go through
 * the map and then through the property's own get and set.
 */
#include "runtime/ObjectBase.h"

#include "runtime/PropertyBase.h"

ObjectBase::ObjectBase() : XHandler("")
{
}

ObjectBase::~ObjectBase()
{
    m_ByName.clear();
    m_Properties.Clear();
}

void ObjectBase::addProperty(PropertyBase* p)
{
    if (p == nullptr)
        return;
    m_ByName[p->getName().CStr()] = p;
    m_Properties.AddItem(p, true);
}

int ObjectBase::numProperties() const
{
    return m_Properties.GetCount();
}

PropertyBase* ObjectBase::getProperty(int index) const
{
    if (index < 0 || index >= m_Properties.GetCount())
        return nullptr;
    return m_Properties.GetItem(index);
}

PropertyBase* ObjectBase::getProperty(XString const& name) const
{
    auto found = m_ByName.find(name.CStr());
    return found != m_ByName.end() ? found->second : nullptr;
}

bool ObjectBase::hasProperty(XString const& name) const
{
    return m_ByName.count(name.CStr()) != 0;
}

XVariant ObjectBase::getPropertyValue(XString const& name) const
{
    PropertyBase* p = getProperty(name);
    return p != nullptr ? p->get() : XVariant(int32_t(0));
}

void ObjectBase::setPropertyValue(XString const& name, XVariant const& value)
{
    PropertyBase* p = getProperty(name);
    if (p == nullptr)
        return;
    // set takes a non-const reference, so the caller's const variant is copied first.
    XVariant copy(value);
    p->set(copy);
}
