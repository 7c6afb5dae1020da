#pragma once
// ObjectBase: a handler that carries named, typed properties. Every view is one, so a
// description file or an editor can read and set a view's colours and the like by name
// without knowing the view's class. The properties are members of the derived object;
// each registers itself here when it is constructed, and this registry never owns or
// deletes them.

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "runtime/XHandler.h"
#include "runtime/XVariant.h"

#include <map>
#include <string>

class PropertyBase;

class ObjectBase : public XHandler
{
public:
    ObjectBase();
    ~ObjectBase() override;

    // Registers p under its name; a later property of the same name takes the name over,
    // while the earlier one stays in the list (reachable by index only). Null is ignored;
    // the same property twice is listed once.
    void addProperty(PropertyBase* p);

    int numProperties() const;
    // In registration order; null when index is out of range.
    PropertyBase* getProperty(int index) const;
    // Exactly that name (case counts); null when none.
    PropertyBase* getProperty(XString const& name) const;
    bool hasProperty(XString const& name) const;

    // The named property's value; an "int32" variant holding 0 when there is none.
    XVariant getPropertyValue(XString const& name) const;
    // Sets the named property from the variant; an unknown name changes nothing.
    void setPropertyValue(XString const& name, XVariant const& value);

private:
    ObjectArray<PropertyBase> m_Properties;
    std::map<std::string, PropertyBase*> m_ByName; // byte-wise name order
};
