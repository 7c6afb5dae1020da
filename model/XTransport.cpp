/*
 * Runs a transport: a play position, a loop range, a playback speed with ramping, a playback state
 * machine, and the lights of the transport buttons. Commands such as Play, Stop, Rewind and
 * RecordEnter only set the mode and lights and raise a start or stop request. The audio side
 * consumes each request in CheckForStartStop and then steps the state and the position once per
 * cycle in AdvancePlaybackState. IdleTransport winds, recues, reloads the loop points and mirrors
 * the position into the engineTime parameter. Button input reaches TransportInput through
 * TransportInputHook and becomes a message for PostTransportEvent; the position, speeds, mode and
 * state are atomics shared by these paths.
 */
#include "model/XTransport.h"

#include <cmath>

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XValueTypes.h"
#include "model/TimeParam.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "model/XTime.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

// Static, so every engine shares one stamp; requestPlayback also writes it, so an idle recue waits
// a full kIdleCueTicks after any start or stop request.
std::atomic<uint32_t> ITransportEngine::s_LastIdleCueTicks{0};
// Static like the stamp above: one loop-point refresh timer for every engine.
std::atomic<uint32_t> ITransportEngine::lastUpdateLoopPoints{0};

namespace
{
// IdleTransport recues only after more than this many ticks since the last recue or request.
constexpr uint32_t kIdleCueTicks = 2000;
// Loop points are re-read from the parameters at most once per this many ticks.
constexpr uint32_t kLoopPointTicks = 500;
// Poll step, in milliseconds, while Stop(true) waits for the playback state to reach stopped.
constexpr unsigned int kStopWaitStepMs = 25;

// The cache is allocated once and never freed, so calls made late in shutdown still find a live
// object.
XCachedParam& isRunningParam()
{
    static XCachedParam& cache = *new XCachedParam("transport\\IsRunning");
    return cache;
}

// A missing parameter is skipped silently, so a request still goes through without one.
void setIsRunning(double value)
{
    if (XParam* running = isRunningParam().Get())
        running->ReadValue(value, true);
}
} // namespace

// ---- The parameter table ----------------------------------------------------------------

XParamProcs gAutoInputProcs = {nullptr, 0, nullptr, 0, nullptr, nullptr, 0, &ITransportEngine::AutoInputEventProc, 0};
XParamProcs gChaseFreewheelProcs = {&ChaseFreewheelStrProc, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, 0};
XParamProcs gChaseRelockProcs = {&ChaseRelockStrProc, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, 0};
XParamProcs gLoopModeProcs = {&LoopModeStrProc, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, 0};

// The entry with id 0 and an empty name ends the table; ids are not in ascending order.
XParamInfo gTransportParams[] = {
    {112000, "IsRunning", 2, 0, 1, 0, 1, 0, nullptr},
    {112001, "Rewind", 1, 0, 2, 0, 2, 0, nullptr},
    {112002, "RTZ", 1, 0, 2, 0, 2, 0, nullptr},
    {112003, "FForward", 1, 0, 2, 0, 2, 0, nullptr},
    {112004, "Stop", 1, 0, 2, 0, 2, 0, nullptr},
    {112005, "Play", 1, 0, 2, 0, 2, 0, nullptr},
    {112006, "Record", 1, 0, 2, 0, 2, 0, nullptr},
    {112007, "Rehearse", 1, 0, 2, 0, 2, 0, nullptr},
    {112008, "AutoPlay", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112010, "Record Safe", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112011, "One Button Record", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112012, "One Button Rehearse", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112013, "Loop Active", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112014, "Loop Start", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {112015, "Loop End", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {112016, "engineTime", 1000, 0, 1, 0, 1, 0, nullptr},
    {112017, "All Input", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112018, "All Safe", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112019, "Auto Input", 1, 0, 2, 1, 2, 0x20, &gAutoInputProcs},
    {112020, "ChaseFreewheel", 1, 0, 3, 1, 4, 0x20, &gChaseFreewheelProcs},
    {112021, "ChaseRelock", 1, 0, 2, 0, 3, 0x20, &gChaseRelockProcs},
    {112022, "ChaseOffset", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {112023, "ChaseOnline", 2, 0, 2, 0, 1, 0x20, nullptr},
    {112024, "Auto Chase", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112025, "PunchToInOut", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112026, "TrackKeyPunch", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112027, "LoopMode", 1, 0, 2, 0, 3, 0x20, &gLoopModeProcs},
    {112009, "UsePreRoll", 2, 0, 1, 0, 1, 0x20, nullptr},
    {112028, "Pre-Roll", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {112029, "Post-Roll", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {112030, "Punch In", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {112031, "Punch Out", 1000, 0, 1, 0, 1, 0x20, nullptr},
    {0, "", 0, 0, 0, 0, 0, 0, nullptr},
};

// The value is saturated to an integer first; only 0 and 1 have their own text, and any other
// value, including negatives, reads as repeating.
char const* LoopModeStrProc(XParam*, double value, XParamUserWord)
{
    switch (SaturateToInt32(value))
    {
    case 0: return "Play Once & Cue";
    case 1: return "Play Once & Stop";
    default: return "Play Repeatedly";
    }
}

// Codes 0 to 3 are named; anything else reads "Error".
char const* ChaseFreewheelStrProc(XParam*, double value, XParamUserWord)
{
    switch (SaturateToInt32(value))
    {
    case 0: return "0 frames";
    case 1: return "5 frames";
    case 2: return "10 frames";
    case 3: return "20 frames";
    default: return "Error";
    }
}

// Codes 0 to 2 are named; anything else reads "Error".
char const* ChaseRelockStrProc(XParam*, double value, XParamUserWord)
{
    switch (SaturateToInt32(value))
    {
    case 0: return "Off if recording";
    case 1: return "Off";
    case 2: return "On";
    default: return "Error";
    }
}

// Only 1 and 2 are named; every other value reads "Off". RegisterParams attaches this proc, not
// the table.
char const* AutoInputStrProc(XParam*, double value, XParamUserWord)
{
    switch (SaturateToInt32(value))
    {
    case 1: return "On";
    case 2: return "ADR";
    default: return "Off";
    }
}

// ---- Construction -----------------------------------------------------------------------

ITransportEngine::ITransportEngine()
    : m_Mode(kTransportStop),
      m_State(kPlaybackStopped),
      m_StartRequest(false),
      m_StopRequest(false),
      m_Position(0.0),
      m_CuePosition(-1.0),
      m_LoopStart(0.0),
      m_LoopEnd(0.0),
      m_Recording(false),
      m_Rehearsing(false),
      m_PlayHeld(false),
      m_RecordHeld(false),
      m_RehearseHeld(false),
      m_WindStart(0),
      m_Speed(1.0f),
      m_PreviousSpeed(1.0f),
      m_SpeedRamp(1.0f),
      m_Params(""),
      m_EngineTime(nullptr)
{
}

// Only drops the pointer; the engine-time parameter belongs to the parameter group.
ITransportEngine::~ITransportEngine()
{
    m_EngineTime = nullptr;
}

// Must run before the commands: light and param need the group, and until then m_EngineTime is
// null, so IdleTransport leaves engine time alone.
void ITransportEngine::RegisterParams(char const* prefix)
{
    m_Params.AddGroup(gTransportParams, prefix);
    // Without an application object there is nowhere to register the group; the
    // parameters are still found by path.
    XApplication* app = XApplication::GetInstance();
    // A null prefix also skips registration with the application.
    if (app != nullptr && prefix != nullptr)
        app->RegisterParamGroup(&m_Params, "%s", prefix);

    // Changes how the stored offset is read without converting it; a parameter that is not a
    // TimeParam is left alone.
    if (auto* offset = dynamic_cast<TimeParam*>(param(kTransportChaseOffsetID)))
        offset->SetFormatInPlace(kTimeFormatSMPTE);

    const int32_t buttons[] = {kTransportStopID,     kTransportPlayID,   kTransportRecordID,
                               kTransportRehearseID, kTransportRewindID, kTransportFForwardID};
    // The engine's own address is the user word, so the engine must outlive these buttons' events.
    for (int32_t pid : buttons)
        if (XParam* button = param(pid))
            button->SetInputEventProc(&TransportInputHook, reinterpret_cast<XParamUserWord>(this));

    if (XParam* autoInput = param(kTransportAutoInputID))
        autoInput->SetStrProc(&AutoInputStrProc, 0);

    // Null when the parameter is missing or is not a TimeParam.
    m_EngineTime = dynamic_cast<TimeParam*>(param(kTransportEngineTimeID));
    // Starts with the stop light lit.
    light(kTransportStopID, 1.0);
}

// ---- Queries ----------------------------------------------------------------------------

bool ITransportEngine::IsRunning()
{
    // The starting and stopping phases do not count as running.
    return GetPlaybackState() == kPlaybackRunning;
}

bool ITransportEngine::IsTransporting()
{
    // Winding or playing mode counts even while playback is stopped.
    return IsRunning() || GetTransportMode() != kTransportStop;
}

double ITransportEngine::GetPlayPosition()
{
    return m_Position.load(std::memory_order_relaxed);
}

bool ITransportEngine::IsRecording()
{
    return m_Recording;
}

bool ITransportEngine::IsRehearsing()
{
    return m_Rehearsing;
}

// Needs both the Loop Active switch and a non-empty range.
bool ITransportEngine::IsLooping()
{
    return paramValue(kTransportLoopActiveID) > 0 && GetLoopEnd() > GetLoopStart();
}

bool ITransportEngine::IsOneButtonRecording()
{
    return paramValue(kTransportOneButtonRecordID) > 0;
}

// ---- Positioning ------------------------------------------------------------------------

void ITransportEngine::SetCurrentPos(double position)
{
    m_Position.store(position, std::memory_order_relaxed);
}

// Also records the cue so that IdleTransport does not recue the same position.
void ITransportEngine::CuePlaybackTo(double position)
{
    SetCurrentPos(position);
    m_CuePosition = position;
}

// Unless the position is exactly -1, the next idle recue finds it different and cues again.
void ITransportEngine::ForceReCue()
{
    m_CuePosition = -1.0;
}

// Both ends are floored and ordered: (100.7, 20.2) becomes start 20, end 100. The two stores are
// separate, so a reader between them can see the new start with the old end.
void ITransportEngine::SetLoopRange(double a, double b)
{
    a = std::floor(a);
    b = std::floor(b);
    const double start = std::fmin(a, b);
    const double end = std::fmax(a, b);
    if (start == GetLoopStart() && end == GetLoopEnd())
        return;
    m_LoopStart.store(start, std::memory_order_relaxed);
    m_LoopEnd.store(end, std::memory_order_relaxed);
}

// While not running the previous speed follows too, so the first running cycle does not ramp from
// a stale speed.
void ITransportEngine::SetPlaybackSpeed(float speed, float ramp)
{
    m_Speed.store(speed, std::memory_order_relaxed);
    if (!IsRunning())
        m_PreviousSpeed.store(speed, std::memory_order_relaxed);
    m_SpeedRamp.store(ramp, std::memory_order_relaxed);
}

// Consumes the ramp: a second call in the same cycle gets from equal to to.
void ITransportEngine::GetPlaybackSpeedRampThisCycle(float& from, float& to)
{
    from = m_PreviousSpeed.load(std::memory_order_relaxed);
    to = m_Speed.load(std::memory_order_relaxed);
    m_PreviousSpeed.store(to, std::memory_order_relaxed);
}

// ---- Transport commands -----------------------------------------------------------------

void ITransportEngine::StartPlayback()
{
    // Only raises a request; the state changes later, in CheckForStartStop.
    if (GetPlaybackState() != kPlaybackRunning)
        requestPlayback(m_StartRequest, 1.0);
}

void ITransportEngine::StopPlayback()
{
    if (GetPlaybackState() != kPlaybackStopped)
        requestPlayback(m_StopRequest, 0.0);
}

// Hands the request to the audio side, which consumes it in CheckForStartStop.
void ITransportEngine::requestPlayback(std::atomic<bool>& request, double isRunning)
{
    // The release store pairs with the acquire load in CheckForStartStop. The IsRunning parameter
    // changes now, before the state machine reaches the new state.
    s_LastIdleCueTicks.store(XGetTicks(), std::memory_order_relaxed);
    request.store(true, std::memory_order_release);
    setIsRunning(isRunning);
}

// While running, Play only leaves recording and keeps playing; otherwise it cues at the current
// position, requests a start and lights Play.
void ITransportEngine::Play()
{
    if (IsRunning())
    {
        RecordExit();
        return;
    }
    CuePlaybackTo(GetPlayPosition());
    StartPlayback();
    SetTransportMode(kTransportPlay, false);
}

// With wait, polls until stopped or kStopWaitLimitTicks pass; after the limit it returns with the
// state not yet stopped. The mode becomes stop even when playback was not running.
void ITransportEngine::Stop(bool wait)
{
    if (IsRunning())
    {
        RecordExit();
        StopPlayback();
        if (wait)
        {
            const uint32_t began = XGetTicks();
            while (GetPlaybackState() != kPlaybackStopped &&
                   XTicksSince(XGetTicks(), began) < kStopWaitLimitTicks)
                XSleep(kStopWaitStepMs);
        }
    }
    SetTransportMode(kTransportStop, false);
}

// Running playback is stopped and waited for first; the start tick sets the wind acceleration in
// MoveCurrentPosition.
void ITransportEngine::FForward()
{
    if (IsRunning())
        Stop(true);
    m_WindStart = XGetTicks();
    SetTransportMode(kTransportFForward, false);
}

void ITransportEngine::Rewind()
{
    if (IsRunning())
        Stop(true);
    m_WindStart = XGetTicks();
    SetTransportMode(kTransportRewind, false);
}

// Used for both record and rehearse and does not read the message. A second call while recording
// does nothing; while running only the record light changes.
void ITransportEngine::RecordEnter(XMessage&)
{
    if (m_Recording)
        return;
    m_Recording = true;
    if (IsRunning())
    {
        SetRecordLED(2);
        return;
    }
    CuePlaybackTo(GetPlayPosition());
    StartPlayback();
    SetTransportMode(kTransportPlay, false);
    SetRecordLED(2);
}

// Always clears the record and rehearse lights, even when not recording.
void ITransportEngine::RecordExit()
{
    m_Recording = false;
    SetRecordLED(0);
}

// Stop waits for the audio side; unknown codes are ignored.
void ITransportEngine::PostTransportEvent(XMessage message)
{
    switch (static_cast<int32_t>(message.GetCode()))
    {
    case kTransportRewind: Rewind(); break;
    case kTransportFForward: FForward(); break;
    case kTransportStop: Stop(true); break;
    case kTransportPlay: Play(); break;
    case kTransportRecord:
    case kTransportRehearse: RecordEnter(message); break;
    default: break;
    }
}

// ---- Button lights ----------------------------------------------------------------------

bool ITransportEngine::light(int32_t pid, double value)
{
    XParam* button = param(pid);
    if (button == nullptr)
        return false;
    button->SetValue(value, true);
    return true;
}

// Clears the five mode lights; the && chain stops at the first missing button and leaves later
// lights as they were.
void ITransportEngine::SetTransportMode(int32_t mode, bool second)
{
    m_Mode.store(mode, std::memory_order_relaxed);
    bool complete = light(kTransportRTZID, 0.0) && light(kTransportPlayID, 0.0) && light(kTransportStopID, 0.0) &&
                    light(kTransportRewindID, 0.0) && light(kTransportFForwardID, 0.0);
    // Leaving play also clears record and rehearse, except values of 2 or more, which are kept.
    if (complete && mode != kTransportPlay)
    {
        XParam* record = param(kTransportRecordID);
        XParam* rehearse = param(kTransportRehearseID);
        complete = record != nullptr && rehearse != nullptr;
        if (complete)
        {
            if (record->GetValue() < 2.0)
                record->SetValue(0.0, true);
            if (rehearse->GetValue() < 2.0)
                rehearse->SetValue(0.0, true);
        }
    }
    if (complete)
    {
        // The button for the new mode shows 1, or 2 when second is set; other modes light nothing.
        const double lit = second ? 2.0 : 1.0;
        switch (mode)
        {
        case kTransportPlay: complete = light(kTransportPlayID, lit); break;
        case kTransportStop: complete = light(kTransportStopID, lit); break;
        case kTransportRewind: complete = light(kTransportRewindID, lit); break;
        case kTransportFForward: complete = light(kTransportFForwardID, lit); break;
        default: break;
        }
    }
    if (!complete)
        LogException("ITransportEngine - missing transport params!");
}

void ITransportEngine::SetRecordLED(int32_t state)
{
    if (state == 0)
    {
        light(kTransportRecordID, 0.0);
        light(kTransportRehearseID, 0.0);
        return;
    }
    const int32_t pid = m_Rehearsing ? kTransportRehearseID : kTransportRecordID;
    light(pid, state == 1 ? 1.0 : 2.0);
}

// ---- Per cycle --------------------------------------------------------------------------

void ITransportEngine::CheckForStartStop()
{
    const int32_t state = GetPlaybackState();
    if (m_StartRequest.load(std::memory_order_acquire))
    {
        // A start asked for while stopping waits until the stop is done.
        if (state != kPlaybackStopping1 && state != kPlaybackStopping2)
        {
            m_State.store(kPlaybackStarting1, std::memory_order_release);
            m_StartRequest.store(false, std::memory_order_release);
        }
    }
    else if (m_StopRequest.load(std::memory_order_acquire))
    {
        if (state != kPlaybackStarting1 && state != kPlaybackStarting2)
        {
            m_State.store(kPlaybackStopping1, std::memory_order_release);
            m_StopRequest.store(false, std::memory_order_release);
        }
    }
}

// Starting takes two cycles without moving the position; each of the two stopping cycles still
// advances it by the block length.
void ITransportEngine::AdvancePlaybackState(unsigned int samples)
{
    const double position = GetPlayPosition();
    switch (GetPlaybackState())
    {
    case kPlaybackStarting1:
        m_State.store(kPlaybackStarting2, std::memory_order_release);
        break;
    case kPlaybackStarting2:
        m_State.store(kPlaybackRunning, std::memory_order_release);
        break;
    case kPlaybackRunning:
    {
        // At speed 1 the position moves by exactly the block length.
        double next = position + samples;
        const float speed = m_Speed.load(std::memory_order_relaxed);
        if (speed != 1.0f)
        {
            const float from = m_PreviousSpeed.load(std::memory_order_relaxed);
            m_PreviousSpeed.store(speed, std::memory_order_relaxed);
            // The speed ramps linearly across the block: from 1 to 2 over 4 samples adds 1 + 1.25
            // + 1.5 + 1.75 = 5.5, so 100 becomes floor(105.5) = 105. An empty block gives
            // floor(position).
            const float step = samples != 0 ? (speed - from) / static_cast<float>(samples) : 0.0f;
            double x = position;
            float s = from;
            for (unsigned int i = 0; i < samples; ++i)
            {
                x += s;
                s += step;
            }
            next = std::floor(x);
            // A ramp other than 1 scales the speed every cycle: 0.02 at ramp 0.5 becomes 0.01,
            // then 0.005, which is under 0.01 in size and snaps to 0 so the decay ends.
            const float ramp = m_SpeedRamp.load(std::memory_order_relaxed);
            if (ramp != 1.0f)
            {
                const float p = ramp * speed;
                const bool tiny = (p > 0.0f && p < 0.01f) || (p < 0.0f && p > -0.01f);
                m_Speed.store(tiny ? 0.0f : p, std::memory_order_relaxed);
            }
        }
        const double loopStart = GetLoopStart();
        const double loopEnd = GetLoopEnd();
        // Past the end the position wraps by the overshoot: start 1000, end 5000, next 5200 gives
        // 1200.
        if (paramValue(kTransportLoopActiveID) > 0 && loopEnd > loopStart && next > loopEnd)
            next = next - loopEnd + loopStart;
        SetCurrentPos(next);
        break;
    }
    case kPlaybackStopping1:
        m_State.store(kPlaybackStopping2, std::memory_order_release);
        SetCurrentPos(position + samples);
        break;
    case kPlaybackStopping2:
        m_State.store(kPlaybackStopped, std::memory_order_release);
        SetCurrentPos(position + samples);
        break;
    default:
        break;
    }
}

// ---- Idle work --------------------------------------------------------------------------

void ITransportEngine::MoveCurrentPosition()
{
    const double position = GetPlayPosition();
    double step = GetSampleRate();
    const uint32_t elapsed = XTicksSince(XGetTicks(), m_WindStart);
    if (elapsed <= 1999)
        step *= 0.125;
    else if (elapsed <= 3999)
        step *= 0.5;

    switch (GetTransportMode())
    {
    case kTransportFForward:
        SetCurrentPos(position + step);
        break;
    // Rewinding past the start stops, which also ends the winding mode, and parks at 0.
    case kTransportRewind:
        if (position > step)
        {
            SetCurrentPos(position - step);
        }
        else
        {
            Stop(true);
            SetCurrentPos(0.0);
        }
        break;
    default:
        SetCurrentPos(position);
        break;
    }
}

// With pre-roll on, the start moves earlier by the pre-roll, not below 0 (start 48000, pre-roll
// 96000 gives 0), and the end moves later by the post-roll.
void ITransportEngine::refreshLoopPoints()
{
    double start = paramValue(kTransportLoopStartID);
    double end = paramValue(kTransportLoopEndID);
    if (paramValue(kTransportUsePreRollID) != 0)
    {
        start = std::fmax(0.0, start - paramValue(kTransportPreRollID));
        end = end + paramValue(kTransportPostRollID);
    }
    SetLoopRange(start, end);
}

void ITransportEngine::IdleTransport()
{
    const int32_t mode = GetTransportMode();
    if (mode == kTransportRewind || mode == kTransportFForward)
        MoveCurrentPosition();

    uint32_t now = XGetTicks();
    // Recues only while fully idle, and only when the position has moved since the last cue.
    if (!IsTransporting() && XTicksSince(now, s_LastIdleCueTicks.load(std::memory_order_relaxed)) > kIdleCueTicks)
    {
        s_LastIdleCueTicks.store(now, std::memory_order_relaxed);
        const double position = GetPlayPosition();
        if (position != m_CuePosition)
        {
            CuePlaybackTo(position);
            m_CuePosition = position;
        }
    }

    now = XGetTicks();
    if (XTicksSince(now, lastUpdateLoopPoints.load(std::memory_order_relaxed)) > kLoopPointTicks)
    {
        lastUpdateLoopPoints.store(now, std::memory_order_relaxed);
        refreshLoopPoints();
    }

    // XTime caps the position at one day less one sample, so engine time never shows more.
    if (m_EngineTime != nullptr)
        m_EngineTime->SetValueTime(XTime(GetPlayPosition()), true);
}

// ---- Input ------------------------------------------------------------------------------

bool ITransportEngine::TransportInputHook(XParam* param, XParamEvent const& event, XParamUserWord user)
{
    if (param == nullptr || user == 0)
        return false;
    reinterpret_cast<ITransportEngine*>(user)->TransportInput(param, event);
    return false;
}

// Begin and end events only track which buttons are held; only a plain event with a nonzero value
// posts the message.
bool ITransportEngine::TransportInput(XParam* button, XParamEvent const& event)
{
    XMessage message(0);
    const int32_t type = event.type;
    const bool begin = type == kParamEventBegin;
    const bool end = type == kParamEventEnd;
    switch (button->GetPID())
    {
    case kTransportRewindID:
        message.SetCode(kTransportRewind);
        break;
    case kTransportFForwardID:
        message.SetCode(kTransportFForward);
        break;
    case kTransportStopID:
        message.SetCode(kTransportStop);
        break;
    case kTransportPlayID:
        if (begin)
            m_PlayHeld = true;
        else if (end)
            m_PlayHeld = false;
        // Held rehearse wins over held record; otherwise Play plays.
        message.SetCode(m_RehearseHeld ? kTransportRehearse : m_RecordHeld ? kTransportRecord : kTransportPlay);
        break;
    case kTransportRecordID:
        if (begin)
            m_RecordHeld = true;
        else if (end)
            m_RecordHeld = false;
        // Without a reserved value of 1, a held Play or one-button record, Record leaves the code
        // 0 and posts nothing.
        if (event.reserved == 1 || m_PlayHeld || IsOneButtonRecording())
            message.SetCode(kTransportRecord);
        break;
    case kTransportRehearseID:
        message.SetCode(kTransportRehearse);
        if (begin)
            m_RehearseHeld = true;
        else if (end)
            m_RehearseHeld = false;
        // RecordEnter receives this message but does not read these flags.
        message.AddBool("playIsDown",
                        paramValue(kTransportOneButtonRehearseID) > 0 || event.reserved == 1 || m_PlayHeld);
        message.AddBool("isRehearse", true);
        break;
    default:
        break;
    }
    if (message.GetCode() != 0 && !begin && !end && event.value != 0.0f)
        PostTransportEvent(message);
    return false;
}

// Events other than value and steps, or with a reserved value other than 1 or 2, return true
// without changing anything.
bool ITransportEngine::AutoInputEventProc(XParam* param, XParamEvent const& event, XParamUserWord)
{
    if (param == nullptr)
        return false;
    const bool handled = event.type == kParamEventValue || event.type == kParamEventSteps;
    if (!handled || (event.reserved != 1 && event.reserved != 2))
        return true;
    // A value event sets 0 for values above 1, else 1 (0.5 gives 1, 2 gives 0); a steps event sets
    // 0 from 1 and 1 from anything else, so it never reaches 2.
    if (event.type == kParamEventValue)
        param->ReadValue(event.value > 1.0f ? 0.0 : 1.0, true);
    else
        param->ReadValue(static_cast<float>(param->GetValue()) == 1.0f ? 0.0 : 1.0, true);
    return false;
}
