#pragma once
// XParam: the abstract parameter, a named setting that other objects watch. Every setting
// the framework shows or edits is one. A parameter is a handler so that it can watch other
// parameters itself; it carries the backslash path it is registered under, a list of
// watchers with a user word each, and a change signal.
//
// When its value changes it tells every watcher (directly when the watcher's looper runs
// on the calling thread, as a posted 'pmsg' notice otherwise) and then emits the signal.
// Value notices can be held back process-wide and delivered once per parameter later.
// A parameter that goes away tells its watchers first and leaves the registry.
//
// Locks: gValBroadcastLock (deferral state, pending flags, and the delivery of notices,
// one parameter at a time) is taken before s_WatcherDataLock (the watcher lists), never
// the reverse; no watcher is called while s_WatcherDataLock is held. Both are recursive,
// so a watcher may set other parameters from inside its notice.
//
// A posted notice carries the parameter's handler token beside its address: a notice whose
// parameter was destroyed before it was handled is told by that token, never by reading
// the stale address (IsStaleNotice). A parameter that watches others drops such notices;
// every other receiver of posted notices applies the same test before it reads one.

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XThreadLock.h"
#include "model/XParamInfo.h"
#include "runtime/XHandler.h"
#include "runtime/XSignal.h"

class IDataIO;
class XMessage;

// ---- Notice codes (the first argument of ParamMessage) ----------------------------------
constexpr unsigned int kParamChanged = 1000000;      // the value changed
constexpr unsigned int kParamInputChanged = 1000001; // the value changed by user input
constexpr unsigned int kParamBind = 1000005;         // a request to attach to the sender
constexpr unsigned int kParamGoingAway = 1000006;    // the parameter is being destroyed

// Data flags of the stored forms (XParam::Save, XParamGroup::WriteData, ReadData, ResetData).
constexpr int32_t kParamDataDescriptions = 2; // each record also carries name and range
constexpr int32_t kParamDataValues = 4;

// What GetParamClass answers.
enum XParamClass : int32_t
{
    kParamClassFloat = 0,
    kParamClassTime = 1,
    kParamClassString = 2,
    kParamClassProxy = 3,
};

using XParamSignal = sigslot::signal1<XParam*, sigslot::multi_threaded_local>;

// Guards the deferral counter, the deferred list and every pending flag, and serialises
// the delivery of notices process-wide.
extern XMutex& gValBroadcastLock;

class XParam : public XHandler
{
public:
    static constexpr int kMaxPathChars = 1023;

    // One watcher of a parameter.
    struct WatcherData
    {
        XHandler* handler; // not owned
        int32_t userData;  // handed back with every notice
    };

    // Guards every parameter's watcher list; held only while a list is read or changed.
    static XMutex& s_WatcherDataLock;

    XParam();
    ~XParam() override;

    // ---- Watchers and notices -------------------------------------------------------------
    // Appends a watcher record; with sendNow the new watcher alone gets kParamChanged at
    // once (no signal). Nothing for null or while the process is exiting.
    void AddWatcher(XHandler* handler, int32_t userData, bool sendNow);
    // Removes the first record of that handler, whatever its user word. Waits for a notice
    // being delivered on another thread; once it returns the watcher is not called again.
    void RemoveWatcher(XHandler* handler);
    bool HasWatcher(XHandler* handler, int32_t userData);
    // Points slot at next, moving watcher (user word 0) off the parameter slot held, if any,
    // and onto next, if any; with sendNow next tells it its value at once.
    static void Rewatch(XParam*& slot, XParam* next, XHandler* watcher, bool sendNow);
    int32_t CountWatchers();
    // Announces a notice: value codes may be deferred, others go out at once.
    void Notify(unsigned int code);
    // Delivers to every watcher but except (null: all), then emits the change signal.
    virtual void NotifyExcept(unsigned int code, XHandler* except);

    // Begin and end a stretch during which value notices are deferred; they nest. The last
    // enable delivers kParamChanged once to each parameter that changed, in order.
    static void DisableValueChgNotifies();
    static void EnableValueChgNotifies();

    // Emitted with the parameter after every delivered notice, on the delivering thread.
    XParamSignal& GetChangeSignal() { return m_ChangeSignal; }

    // True for a posted notice whose parameter no longer exists: its pointer must not be
    // used. The test needs only the notice: the field "paramToken" (the parameter's handler
    // token) must still name a live handler at the notice's address. The going-away notice
    // is never stale: its receivers only compare the address with the parameter they hold,
    // to let go of it.
    static bool IsStaleNotice(XMessage const& notice);

    // ---- Registration paths (in gParamRegistry) ------------------------------------------
    // Leaves any old path and enters the new one (at most 1023 characters); false, and no
    // path, when the registry refuses. A path alone is taken literally; with arguments it
    // is a printf format whose result is taken literally.
    bool Register(char const* path);
    template <class A, class... More>
    bool Register(char const* format, A first, More... more)
    {
        char path[kMaxPathChars + 1];
        int const length = format ? std::snprintf(path, sizeof path, format, first, more...) : -1;
        return Register(length >= 0 && length <= kMaxPathChars ? path : nullptr);
    }
    void UnRegister();
    XString const& GetFullPath() const { return m_Path; }
    // The parent path with '/' separators; a shared text, valid until the next call.
    char const* GetPath();
    // The first path segment as a whole number, else 0.
    int32_t GetPathIndex();

    // ---- Stored forms -----------------------------------------------------------------------
    // This parameter's record of a group's "serialMem" stream: the flags word, with
    // kParamDataDescriptions the name and range, then the value by class (a time writes none).
    void Save(IDataIO& stream, int32_t flags);
    // Reads a record written by Save; the flags word comes from the stream.
    void Load(IDataIO& stream, int32_t flags);
    // "name", "min" and "max" (at index 0 with kParamDataDescriptions) and "value" of a
    // "param" message.
    void WriteData(XMessage& message, int32_t flags, unsigned int index);
    // Sets the parameter from element index of the message's "value".
    void ReadData(XMessage& message, int32_t flags, unsigned int index);

    // ---- XHandler -------------------------------------------------------------------------
    // Drops stale notices (IsStaleNotice) before the handler sees them.
    void ReceiveMessage(XMessage* message) override;
    // Passes every notice on to this parameter's own watchers with the same code.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // The last path segment, else the description's name; a shared text, valid until the
    // next call for any parameter.
    char const* GetName() const override;

    // ---- Description ----------------------------------------------------------------------
    virtual void Configure(XParamInfo const* info);
    virtual int32_t GetUnits();
    virtual XParamInfo* GetInfo();
    virtual uint32_t GetFlags();
    virtual void SetFlags(uint32_t flags);
    virtual int32_t GetAutomatorData();
    virtual void SetAutomatorData(int32_t data);
    virtual int32_t GetPID();
    virtual void SetStrProc(XParamStrProc proc, XParamUserWord data);
    virtual void SetInputProc(XParamInputProc proc, XParamUserWord data);
    virtual void SetGetValueProc(XParamGetValueProc proc, XParamUserWord data);
    virtual void SetInputEventProc(XParamInputEventProc proc, XParamUserWord data);
    virtual XParamDisplayStrProc GetDisplayStrProc();
    virtual void SetDisplayStrProc(XParamDisplayStrProc proc, XParamUserWord data1, XParamUserWord data2);
    virtual char const* GetDisplayStr() = 0;
    virtual char const* GetDisplayStr(double value) = 0;
    virtual double GetMin();
    virtual double GetMax();
    virtual uint32_t GetNumSteps();
    virtual void SetMin(double min);
    virtual void SetMax(double max);
    virtual bool IsSwitch();
    virtual double StepToVal(uint32_t step) = 0;
    virtual uint32_t ValToStep(double value) = 0;
    virtual int32_t GetParamClass() = 0;

    // ---- Value ----------------------------------------------------------------------------
    // Every setter returns true when the value changed; notify false changes it silently.
    virtual double GetValue() = 0;
    virtual double GetDefaultValue() = 0;
    virtual double GetValueScaled();           // the current step as a fraction 0..1
    virtual double GetValueScaled(float value); // the step of a value as a fraction
    virtual float CalcValueFromScaled(float fraction);
    virtual char const* GetStr() = 0;
    virtual char const* GetStr(double value) = 0;
    virtual void BeginInput();
    virtual void EndInput();
    virtual bool IsSwitchHeld();
    virtual bool ReadInputEvent(XParamEvent const& event) = 0;
    virtual bool ReadValue(double value, bool notify) = 0;
    virtual bool ReadValue(char const* text, bool notify) = 0;
    virtual bool ReadValueScaled(double fraction, bool notify);
    virtual bool SetValue(double value, bool notify) = 0;
    virtual bool SetValue(char const* text, bool notify) = 0;
    virtual bool SetValueScaled(double fraction, bool notify);
    virtual bool SetValueAutomated(double value, bool notify) = 0;
    virtual bool Reset() = 0;
    virtual bool DeltaSteps(int32_t steps, bool notify) = 0;
    virtual uint32_t GetStepVal();
    virtual bool ReadStepVal(uint32_t step);
    // The parameter that really holds the value: itself, or a proxy's last target.
    virtual XParam* GetProxyTarget();

protected:
    // After a stored change: the application's active document, when there is one, is
    // marked modified, unless flags bit 0 keeps this parameter out of preferences.
    void MarkDocumentModified();
    // Each watcher's ParamAutomationMessage(kParamChanged): no deferral, no signal.
    void NotifyAutomation();
    // Types 0 to 6 through this parameter's own operations; with wrap, stepping past
    // either end of an on/off parameter comes round to the other end.
    bool ApplyInputEvent(XParamEvent const& event, bool wrap);

private:
    void deliver(XHandler* watcher, unsigned int code, int32_t userData);
    double scaledStep(double value);
    // Copies the watcher records under the watcher lock; returns the count, and the count
    // of removals so far in removals.
    uint32_t copyWatchers(WatcherData* buffer, uint32_t capacity, WatcherData** heapCopy, uint32_t& removals);
    // Calls visit for each record of a copy taken under the watcher lock that is still in
    // the list when its turn comes, with the lock released: a watcher may change the list
    // meanwhile. The caller holds the broadcast lock.
    template <class Visit>
    void forEachWatcherCopy(Visit visit);

    XParamSignal m_ChangeSignal;
    bool m_Pending = false;          // under gValBroadcastLock
    XString m_Path;
    XList<WatcherData> m_Watchers;   // under s_WatcherDataLock; records owned
    // Raised with every record removed (under both locks).
    std::atomic<uint32_t> m_WatcherRemovals{0};
};
