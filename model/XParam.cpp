#include "model/XParam.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/IDataIO.h"
#include "foundation/XLog.h"
#include "foundation/XThread.h"
#include "foundation/XValueTypes.h"
#include "model/XParamCurves.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"

namespace {

// Created on first use and never destroyed: parameters may be built during static
// initialisation and destroyed during static destruction.
XMutex& valBroadcastLock()
{
    static XMutex* lock = new XMutex;
    return *lock;
}

XMutex& watcherDataLock()
{
    static XMutex* lock = new XMutex;
    return *lock;
}

// The deferral state, under gValBroadcastLock.
struct Deferral
{
    int32_t disabledCount = 0;   // gParamNotifiesDisabledCount
    XList<XParam> broadcastList; // gBroadcastList: each pending parameter once, in order
};

Deferral& deferral()
{
    static Deferral* state = new Deferral;
    return *state;
}

constexpr char const* kTokenField = "paramToken";

// Holds one of this file's two locks for a scope. They are plain XMutex objects, so the
// calls go straight to XMutex rather than through the lock interface.
class Hold
{
public:
    explicit Hold(XMutex& lock) : m_Lock(lock) { m_Lock.XMutex::Lock(); }
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;
    ~Hold() { m_Lock.XMutex::UnLock(); }

private:
    XMutex& m_Lock;
};

bool isValueNotice(unsigned int code)
{
    return code == kParamChanged || code == kParamInputChanged;
}

} // namespace

XMutex& gValBroadcastLock = valBroadcastLock();
XMutex& XParam::s_WatcherDataLock = watcherDataLock();

// ---- Construction and destruction -------------------------------------------------------

XParam::XParam()
    : XHandler("")
{
}

XParam::~XParam()
{
    {
        Hold hold(valBroadcastLock());
        if (m_Pending) {
            deferral().broadcastList.RemoveItem(this);
            m_Pending = false;
        }
    }
    if (!IsExiting()) {
        Notify(kParamGoingAway);
        UnRegister();
    }
    {
        // The records are this parameter's own memory; they go even during exit.
        Hold hold(watcherDataLock());
        m_Watchers.DeleteAllMembers();
        m_WatcherRemovals.fetch_add(1, std::memory_order_relaxed);
    }
    m_ChangeSignal.disconnect_all();
}

// ---- Watchers -----------------------------------------------------------------------------

void XParam::AddWatcher(XHandler* handler, int32_t userData, bool sendNow)
{
    if (!handler || IsExiting())
        return;
    {
        Hold hold(watcherDataLock());
        m_Watchers.AddTail(new WatcherData{handler, userData});
    }
    if (sendNow)
        deliver(handler, kParamChanged, userData);
}

void XParam::Rewatch(XParam*& slot, XParam* next, XHandler* watcher, bool sendNow)
{
    if (slot)
        slot->RemoveWatcher(watcher);
    slot = next;
    if (next)
        next->AddWatcher(watcher, 0, sendNow);
}

void XParam::RemoveWatcher(XHandler* handler)
{
    if (!handler || IsExiting())
        return;
    // Every delivery holds the broadcast lock while it calls watchers, so a notice running
    // on another thread has finished once this is taken: after RemoveWatcher returns the
    // watcher is never called again, and its owner may destroy it.
    Hold broadcast(valBroadcastLock());
    Hold hold(watcherDataLock());
    for (WatcherData* record : m_Watchers) {
        if (record->handler == handler) {
            m_Watchers.RemoveItem(record);
            delete record;
            m_WatcherRemovals.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

bool XParam::HasWatcher(XHandler* handler, int32_t userData)
{
    if (!handler)
        return false;
    Hold hold(watcherDataLock());
    for (WatcherData* record : m_Watchers)
        if (record->handler == handler && record->userData == userData)
            return true;
    return false;
}

int32_t XParam::CountWatchers()
{
    Hold hold(watcherDataLock());
    return static_cast<int32_t>(m_Watchers.GetCount());
}

uint32_t XParam::copyWatchers(WatcherData* buffer, uint32_t capacity, WatcherData** heapCopy, uint32_t& removals)
{
    Hold hold(watcherDataLock());
    removals = m_WatcherRemovals.load(std::memory_order_relaxed);
    uint32_t const count = m_Watchers.GetCount();
    WatcherData* out = buffer;
    if (count > capacity) {
        *heapCopy = new WatcherData[count];
        out = *heapCopy;
    }
    uint32_t i = 0;
    for (WatcherData* record : m_Watchers)
        out[i++] = *record;
    return count;
}

template <class Visit>
void XParam::forEachWatcherCopy(Visit visit)
{
    constexpr uint32_t kInline = 16;
    WatcherData inlineCopy[kInline];
    WatcherData* heapCopy = nullptr;
    uint32_t removals = 0;
    uint32_t const count = copyWatchers(inlineCopy, kInline, &heapCopy, removals);
    WatcherData const* watchers = heapCopy ? heapCopy : inlineCopy;
    for (uint32_t i = 0; i < count; ++i) {
        // A watcher called earlier in the same delivery may have removed a later one, whose
        // owner may then have destroyed it. Records are removed only under the broadcast
        // lock, which every caller holds, so only this thread can have removed one: the
        // list is asked again only when the count of removals moved.
        if (m_WatcherRemovals.load(std::memory_order_relaxed) != removals
            && !HasWatcher(watchers[i].handler, watchers[i].userData))
            continue;
        visit(watchers[i]);
    }
    delete[] heapCopy;
}

// ---- Notices ------------------------------------------------------------------------------

void XParam::Notify(unsigned int code)
{
    if (IsExiting())
        return;
    if (!isValueNotice(code)) {
        NotifyExcept(code, nullptr);
        return;
    }
    // The delivery takes this lock again (it is recursive); keeping it saves a round trip.
    Hold hold(valBroadcastLock());
    Deferral& state = deferral();
    if (state.disabledCount > 0) {
        if (!m_Pending) {
            m_Pending = true;
            state.broadcastList.AddTail(this);
        }
        return;
    }
    if (m_Pending)
        return; // a flush will announce it
    NotifyExcept(code, nullptr);
}

void XParam::NotifyExcept(unsigned int code, XHandler* except)
{
    if (IsExiting())
        return;
    Hold hold(valBroadcastLock());
    if (m_Pending)
        return;

    forEachWatcherCopy([&](WatcherData const& watcher) {
        if (watcher.handler != except)
            deliver(watcher.handler, code, watcher.userData);
    });

    m_ChangeSignal.emit(this);
}

void XParam::MarkDocumentModified()
{
    if (GetFlags() & kParamFlagNotInPrefs)
        return;
    XApplication* app = XApplication::GetInstance();
    if (XDocument* document = app ? app->GetActiveDocument() : nullptr)
        document->SetModified(true);
}

void XParam::NotifyAutomation()
{
    // Held while watchers are called, as for every other notice (see RemoveWatcher).
    Hold hold(valBroadcastLock());
    forEachWatcherCopy([this](WatcherData const& watcher) {
        watcher.handler->ParamAutomationMessage(kParamChanged, this, watcher.userData);
    });
}

void XParam::deliver(XHandler* watcher, unsigned int code, int32_t userData)
{
    XLooper* looper = watcher->GetLooper();
    if (!looper || looper->GetThread() == XThreadSelf()) {
        // What DeliverParamMessage does on the watcher's own thread, without asking again.
        if (watcher->IsAlive())
            watcher->ParamMessage(code, this, userData);
        return;
    }
    if (!watcher->IsAlive())
        return;
    // As the handler's own posted notice, plus this parameter's token: the notice may be
    // handled after this parameter has gone, and the token is how that is told.
    XMessage notice(kXParamNoticeCode, this);
    notice.AddInt32("code", static_cast<int>(code));
    if (userData != 0)
        notice.AddInt32("userData", userData);
    notice.AddInt32(kTokenField, GetToken());
    looper->PostMessage(&notice, watcher, nullptr);
}

bool XParam::IsStaleNotice(XMessage const& notice)
{
    if (notice.GetCode() != kXParamNoticeCode)
        return false;
    int token = 0;
    if (notice.FindInt32(kTokenField, &token) != kXNoErr)
        return false;
    if (static_cast<unsigned int>(notice.GetInt32("code")) == kParamGoingAway)
        return false;
    // Tokens are never reused, so a live handler with this token is this very parameter.
    XHandler* live = XHandler::FindLiveHandler(token);
    return !live || static_cast<void*>(dynamic_cast<XParam*>(live)) != notice.GetPointerSlot();
}

void XParam::ReceiveMessage(XMessage* message)
{
    if (message && IsStaleNotice(*message))
        return;
    XHandler::ReceiveMessage(message);
}

void XParam::ParamMessage(unsigned int code, XParam*, int32_t)
{
    Notify(code);
}

// ---- Deferral -----------------------------------------------------------------------------

void XParam::DisableValueChgNotifies()
{
    Hold hold(valBroadcastLock());
    ++deferral().disabledCount;
}

void XParam::EnableValueChgNotifies()
{
    Hold hold(valBroadcastLock());
    Deferral& state = deferral();
    if (--state.disabledCount < 0) {
        state.disabledCount = 0;
        return;
    }
    if (state.disabledCount > 0)
        return;
    // Each parameter is taken off the list only when its turn comes: a watcher of an
    // earlier one may destroy it meanwhile, and the destructor then takes it off itself.
    while (XParam* param = state.broadcastList.GetItem(0)) {
        state.broadcastList.RemoveItem(param);
        param->m_Pending = false;
        param->NotifyExcept(kParamChanged, nullptr);
    }
}

// ---- Paths --------------------------------------------------------------------------------

bool XParam::Register(char const* path)
{
    UnRegister();
    if (!path || std::strlen(path) > static_cast<size_t>(kMaxPathChars))
        return false;
    m_Path = path;
    // The path alone, never as a format: a '%' in a name is an ordinary character.
    if (ParamRegistry().Register(this, path) != kXNoErr) {
        m_Path = XString();
        return false;
    }
    return true;
}

void XParam::UnRegister()
{
    if (m_Path.Length() == 0)
        return;
    // Only its own entry: the path may have been taken out and given to another since.
    if (ParamRegistry().Find(m_Path.CStr()) == this)
        ParamRegistry().Remove(m_Path.CStr());
    m_Path = XString();
}

char const* XParam::GetName() const
{
    static XString name;
    int const cut = std::max(m_Path.LastIndexOfChar('\\'), m_Path.LastIndexOfChar('/'));
    name = m_Path.SubString(cut + 1);
    if (name.Length() == 0) {
        XParamInfo* info = const_cast<XParam*>(this)->GetInfo();
        name = info ? info->name : "";
    }
    return name.CStr();
}

char const* XParam::GetPath()
{
    static XString parent;
    XString path = m_Path;
    path.ReplaceChar('\\', '/');
    while (path.Length() > 0 && path.GetLastCharacter() == '/')
        path = path.DropLastCharacters(1);
    int const slash = path.LastIndexOfChar('/');
    parent = slash >= 1 ? path.Left(static_cast<unsigned int>(slash)) : XString();
    return parent.CStr();
}

int32_t XParam::GetPathIndex()
{
    int const separator = m_Path.IndexOfChar('\\');
    XString const first = separator >= 0 ? m_Path.Left(static_cast<unsigned int>(separator)) : m_Path;
    return first.IsNum() ? first.GetIntValue() : 0;
}

// ---- Stored forms ---------------------------------------------------------------------------

void XParam::Save(IDataIO& stream, int32_t flags)
{
    stream.WriteLE32(static_cast<uint32_t>(flags));
    if ((flags & kParamDataDescriptions) != 0)
    {
        stream.WriteString(XString(GetName()).CStr());
        stream.WriteFloatLE(static_cast<float>(GetMin()));
        stream.WriteFloatLE(static_cast<float>(GetMax()));
    }
    const int32_t kind = GetParamClass();
    if (kind == kParamClassString)
        stream.WriteString(XString(GetStr()).CStr());
    else if (kind != kParamClassTime)
        stream.WriteFloatLE(static_cast<float>(GetValue()));
}

void XParam::Load(IDataIO& stream, int32_t)
{
    const uint32_t stored = stream.ReadLE32();
    if ((stored & kParamDataDescriptions) != 0)
    {
        XString name;
        stream.ReadString(name);
        stream.ReadFloatLE();
        stream.ReadFloatLE();
    }
    const int32_t kind = GetParamClass();
    if (kind == kParamClassString)
    {
        XString text;
        stream.ReadString(text);
        if (stream.GetStatus() == kXNoErr)
            SetValue(text.CStr(), true);
    }
    else if (kind != kParamClassTime)
    {
        const float value = stream.ReadFloatLE();
        // A record cut short must not set the parameter to what a failed read leaves.
        if (stream.GetStatus() == kXNoErr)
            SetValue(static_cast<double>(value), true);
    }
}

void XParam::WriteData(XMessage& message, int32_t flags, unsigned int index)
{
    if (index == 0 && (flags & kParamDataDescriptions) != 0)
    {
        message.AddString("name", XString(GetName()).CStr());
        message.AddFloat("min", static_cast<float>(GetMin()));
        message.AddFloat("max", static_cast<float>(GetMax()));
    }
    const int32_t kind = GetParamClass();
    if (kind == kParamClassFloat)
        message.AddFloat("value", static_cast<float>(GetValue()));
    else if (kind == kParamClassString)
        message.AddString("value", XString(GetStr()).CStr());
}

void XParam::ReadData(XMessage& message, int32_t, unsigned int index)
{
    const int32_t kind = GetParamClass();
    if (kind == kParamClassFloat)
    {
        float value = 0.0f;
        if (message.FindFloat("value", &value, static_cast<int>(index)) == kXNoErr)
            SetValue(static_cast<double>(value), true);
    }
    else if (kind == kParamClassString)
    {
        char const* text = nullptr;
        if (message.FindString("value", &text, static_cast<int>(index)) == kXNoErr)
            SetValue(XString(text).CStr(), true);
    }
}

// ---- Default behaviours -------------------------------------------------------------------

void XParam::Configure(XParamInfo const*) {}
int32_t XParam::GetUnits() { return kUnitsPlain; }
XParamInfo* XParam::GetInfo() { return nullptr; }
uint32_t XParam::GetFlags() { return 0; }
void XParam::SetFlags(uint32_t) {}
int32_t XParam::GetAutomatorData() { return 0; }
void XParam::SetAutomatorData(int32_t) {}
int32_t XParam::GetPID() { return -1; }
void XParam::SetStrProc(XParamStrProc, XParamUserWord) {}
void XParam::SetInputProc(XParamInputProc, XParamUserWord) {}
void XParam::SetGetValueProc(XParamGetValueProc, XParamUserWord) {}
void XParam::SetInputEventProc(XParamInputEventProc, XParamUserWord) {}
XParamDisplayStrProc XParam::GetDisplayStrProc() { return nullptr; }
void XParam::SetDisplayStrProc(XParamDisplayStrProc, XParamUserWord, XParamUserWord) {}
double XParam::GetMin() { return 0.0; }
double XParam::GetMax() { return 1.0; }
uint32_t XParam::GetNumSteps() { return 1; }
void XParam::SetMin(double) {}
void XParam::SetMax(double) {}
bool XParam::IsSwitch() { return GetNumSteps() <= 2; }
void XParam::BeginInput() {}
void XParam::EndInput() {}
bool XParam::IsSwitchHeld() { return false; }
XParam* XParam::GetProxyTarget() { return this; }

double XParam::GetValue()
{
    WriteLog("Pure Virtual Called! - XParam::GetValue()");
    return 0.0;
}

// ---- Scaled values and steps --------------------------------------------------------------

namespace {

// The intervals a fraction spans: n - 1 from two steps on, else n itself.
uint32_t scaleDivisor(uint32_t numSteps)
{
    return numSteps >= 2 ? numSteps - 1 : numSteps;
}

} // namespace

double XParam::GetValueScaled()
{
    return scaledStep(GetValue());
}

double XParam::GetValueScaled(float value)
{
    return scaledStep(static_cast<double>(value));
}

double XParam::scaledStep(double value)
{
    uint32_t const d = scaleDivisor(GetNumSteps());
    if (d == 0)
        return 0.0; // no steps: every value sits at the start
    return static_cast<double>(ValToStep(value)) / static_cast<double>(d);
}

float XParam::CalcValueFromScaled(float fraction)
{
    uint32_t const step = SaturateToUInt32(static_cast<double>(fraction) * scaleDivisor(GetNumSteps()));
    return static_cast<float>(StepToVal(step));
}

bool XParam::SetValueScaled(double fraction, bool notify)
{
    uint32_t const step = SaturateToUInt32(fraction * scaleDivisor(GetNumSteps()));
    return SetValue(StepToVal(step), notify);
}

bool XParam::ReadValueScaled(double fraction, bool notify)
{
    uint32_t const step = SaturateToUInt32(fraction * scaleDivisor(GetNumSteps()));
    return ReadValue(StepToVal(step), notify);
}

uint32_t XParam::GetStepVal()
{
    return ValToStep(GetValue());
}

bool XParam::ReadStepVal(uint32_t step)
{
    return ReadValue(StepToVal(step), true);
}

// ---- Input events -------------------------------------------------------------------------

bool XParam::ApplyInputEvent(XParamEvent const& event, bool wrap)
{
    switch (event.type) {
    case kParamEventBegin:
        BeginInput();
        return false;
    case kParamEventValue:
        return ReadValue(static_cast<double>(event.value), true);
    case kParamEventStep:
        return ReadStepVal(SaturateToUInt32(static_cast<double>(event.value)));
    case kParamEventFraction: {
        float const min = static_cast<float>(GetMin());
        float const max = static_cast<float>(GetMax());
        return ReadValue(static_cast<double>(min + event.value * (max - min)), true);
    }
    case kParamEventDelta: {
        float value = static_cast<float>(GetValue()) + event.value;
        if (value > GetMax())
            value = static_cast<float>(GetMax());
        if (value < GetMin())
            value = static_cast<float>(GetMin());
        ReadValue(static_cast<double>(value), true);
        return false;
    }
    case kParamEventSteps: {
        // Any count beyond the step range lands on an end all the same.
        double const whole = std::trunc(std::fmax(-4294967296.0, std::fmin(4294967296.0, event.value)));
        int64_t const k = std::isnan(whole) ? 0 : static_cast<int64_t>(whole);
        if (k == 0)
            return false;
        int64_t const current = ValToStep(GetValue());
        int64_t const n = GetNumSteps();
        int64_t target;
        if (k > 0)
            target = k > n - current ? (wrap ? 0 : n) : current + k;
        else
            target = -k > current ? (wrap ? n : 0) : current + k;
        return ReadValue(StepToVal(static_cast<uint32_t>(target)), true);
    }
    case kParamEventEnd:
        EndInput();
        return false;
    default:
        return false;
    }
}
