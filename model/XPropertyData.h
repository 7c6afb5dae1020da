#pragma once
// Live values published to whoever wants to show them: an IPropertyData object answers a
// numbered set of typed, read-only properties, can be found by name, and tells its
// watchers when a value changes. The profiling counters and the list view's property rows
// stand on it; XPropertyDataProxy stands for one of several such objects, chosen directly
// or by a selector parameter. Also here: the display formatting of numbers with
// thousands separators.
//
// One process-wide recursive lock, IPropertyData::s_WatcherLock, guards every watcher
// list, and watchers' PropertyChanged calls run while it is held: a watcher may add,
// remove or notify from inside its callback, but must not wait there for another thread
// that needs the lock. The name registry is not locked: register on the main thread.

#include <atomic>
#include <cstdint>

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "foundation/XThreadLock.h"
#include "foundation/XTreeMap.h"
#include "runtime/XHandler.h"

class XParam;
class IPropertyData;

// Property type codes answered by GetPropertyInfo.
enum XPropertyType : int32_t
{
    kPropTypeNone = 0,
    kPropTypeBool = 1,
    kPropTypeLong = 2,
    kPropTypeFloat = 3,
    kPropTypeDouble = 4,
};

// In a change notice: any value may have changed.
constexpr unsigned int kAllProperties = 0xFFFFFFFFu;

class IPropertyWatcher
{
public:
    virtual ~IPropertyWatcher() = default;
    virtual void PropertyChanged(IPropertyData* source, unsigned int property) = 0;
};

class IPropertyData : public IPropertyWatcher
{
public:
    IPropertyData() = default;
    IPropertyData(IPropertyData const&) = delete;
    IPropertyData& operator=(IPropertyData const&) = delete;
    // Leaves the registry when this object is what its name leads to, so that a look-up
    // never finds a destroyed object.
    ~IPropertyData() override;

    void PropertyChanged(IPropertyData* source, unsigned int property) override;
    virtual unsigned int CountProperties();
    // The type code; the name goes to nameOut when the implementation has one.
    virtual int32_t GetPropertyInfo(unsigned int property, XString* nameOut);
    virtual unsigned int CountInstances(unsigned int property);
    virtual bool GetPropValueBool(unsigned int property, unsigned int instance);
    virtual int32_t GetPropValueLong(unsigned int property, unsigned int instance);
    virtual float GetPropValueFloat(unsigned int property, unsigned int instance);
    virtual double GetPropValueDouble(unsigned int property, unsigned int instance);
    // The value as display text, always read for instance 0.
    virtual void GetPropValueString(unsigned int property, XString& out, unsigned int instance);
    virtual XParam* GetPropParam(unsigned int property, unsigned int instance);
    virtual void SetPropValueBool(unsigned int property, bool value, unsigned int instance);
    virtual void SetPropValueLong(unsigned int property, int32_t value, unsigned int instance);
    virtual void SetPropValueFloat(unsigned int property, float value, unsigned int instance);
    virtual void SetPropValueDouble(unsigned int property, double value, unsigned int instance);
    virtual void SetPropValueString(unsigned int property, XString& value, unsigned int instance);
    // Registers under the lower-cased name; a name already taken changes nothing.
    virtual XStatus Register(char const* name);

    // A watcher added again moves to the end; either way it hears kAllProperties at once.
    void AddPropertyWatcher(IPropertyWatcher* watcher);
    void RemovePropertyWatcher(IPropertyWatcher* watcher);
    void NotifyPropertyWatchers(unsigned int property);
    int32_t CountPropertyWatchers() const;

    // The name as passed to Register; empty while not registered.
    XString const& GetDataName() const { return m_Name; }

    // Case-blind; null for a null, empty or unknown name.
    static IPropertyData* Lookup(char const* name);

    static XMutex s_WatcherLock;

private:
    XString m_Name;
    ObjectArray<IPropertyWatcher> m_Watchers;
};

// Stands for one of several property-data objects and forwards its queries and change
// notices. Direct mode (no selector, no targets): SetActiveTarget picks the object.
// Selected mode: the selector parameter's value, truncated toward zero, indexes the
// targets. The proxy detaches from its targets and selector when destroyed.
class XPropertyDataProxy : public IPropertyData, public XHandler
{
public:
    XPropertyDataProxy();
    ~XPropertyDataProxy() override;

    void AddTargetData(IPropertyData* target);
    void SetSelector(XParam* selector);
    void SetActiveTarget(IPropertyData* target);
    IPropertyData* GetActiveTarget() const { return m_ActiveTarget.load(); }
    XParam* GetSelector() const { return m_Selector; }

    void PropertyChanged(IPropertyData* source, unsigned int property) override;
    unsigned int CountProperties() override;
    int32_t GetPropertyInfo(unsigned int property, XString* nameOut) override;
    bool GetPropValueBool(unsigned int property, unsigned int instance) override;
    int32_t GetPropValueLong(unsigned int property, unsigned int instance) override;
    float GetPropValueFloat(unsigned int property, unsigned int instance) override;
    double GetPropValueDouble(unsigned int property, unsigned int instance) override;
    void GetPropValueString(unsigned int property, XString& out, unsigned int instance) override;
    XParam* GetPropParam(unsigned int property, unsigned int instance) override;

    // Drops a posted notice whose parameter is gone before its address is read.
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;

private:
    void selectByValue(double value);

    std::atomic<IPropertyData*> m_ActiveTarget{nullptr}; // queries may come from any thread
    XParam* m_Selector = nullptr;
    ObjectArray<IPropertyData> m_Targets;
};

// Display text with "," between groups of three digits. Decimals outside 0 to 9 mean 2;
// with trim and more than 2 decimals, trailing decimals beyond the second are cut when
// they are all zero.
void DoubleToString(XString& out, double value, int decimals, bool trim);
void LongToString(XString& out, int32_t value);
