#pragma once
// ITransportEngine: the framework's tape-style transport (play, stop, record, rehearse,
// wind, return to zero, looping and cueing), driven by 32 parameters registered under
// "transport". Transport buttons are ordinary controls bound to those parameters: the
// engine intercepts their input, turns it into transport events, moves its own state and
// lights the buttons again (0 off, 1 lit, 2 lit at the second level, which the record
// and rehearse lights keep through a change of mode).
//
// Two sides meet here without a lock. The main thread runs the transport commands and
// IdleTransport (wind moves, re-cueing, loop points, publishing "transport\engineTime").
// An audio side calls CheckForStartStop and AdvancePlaybackState once per processing
// cycle and takes the speed ramp with GetPlaybackSpeedRampThisCycle. Start and stop
// requests are the handshake: the main thread raises one, the audio side turns it into
// state changes and clears it. The fields both sides touch are atomics, so the per-cycle
// operations take no lock and allocate nothing.
//
// The class is complete; a derived engine may replace any virtual step.

#include <atomic>
#include <cstdint>

#include "foundation/XString.h"
#include "model/XParamGroup.h"
#include "model/XParamInfo.h"

class TimeParam;
class XMessage;
class XParam;

// Transport event and mode codes; the mode is one of the first four.
constexpr int32_t kTransportRewind = 1001500;
constexpr int32_t kTransportFForward = 1001501;
constexpr int32_t kTransportStop = 1001502;
constexpr int32_t kTransportPlay = 1001503;
constexpr int32_t kTransportRecord = 1001504;
constexpr int32_t kTransportRehearse = 1001505;

// Playback states.
enum XPlaybackState : int32_t
{
    kPlaybackStopped = 0,
    kPlaybackStarting1 = 1,
    kPlaybackStarting2 = 2,
    kPlaybackRunning = 3,
    kPlaybackStopping1 = 4,
    kPlaybackStopping2 = 5,
};

// Ids of the transport parameters (names in gTransportParams).
enum XTransportParamID : int32_t
{
    kTransportIsRunningID = 112000,
    kTransportRewindID = 112001,
    kTransportRTZID = 112002,
    kTransportFForwardID = 112003,
    kTransportStopID = 112004,
    kTransportPlayID = 112005,
    kTransportRecordID = 112006,
    kTransportRehearseID = 112007,
    kTransportAutoPlayID = 112008,
    kTransportUsePreRollID = 112009,
    kTransportRecordSafeID = 112010,
    kTransportOneButtonRecordID = 112011,
    kTransportOneButtonRehearseID = 112012,
    kTransportLoopActiveID = 112013,
    kTransportLoopStartID = 112014,
    kTransportLoopEndID = 112015,
    kTransportEngineTimeID = 112016,
    kTransportAllInputID = 112017,
    kTransportAllSafeID = 112018,
    kTransportAutoInputID = 112019,
    kTransportChaseFreewheelID = 112020,
    kTransportChaseRelockID = 112021,
    kTransportChaseOffsetID = 112022,
    kTransportChaseOnlineID = 112023,
    kTransportAutoChaseID = 112024,
    kTransportPunchToInOutID = 112025,
    kTransportTrackKeyPunchID = 112026,
    kTransportLoopModeID = 112027,
    kTransportPreRollID = 112028,
    kTransportPostRollID = 112029,
    kTransportPunchInID = 112030,
    kTransportPunchOutID = 112031,
};

// The transport's parameter table (32 records and the empty one that ends it).
extern XParamInfo gTransportParams[];
extern XParamProcs gAutoInputProcs;
extern XParamProcs gChaseFreewheelProcs;
extern XParamProcs gChaseRelockProcs;
extern XParamProcs gLoopModeProcs;

// Texts of the transport's numbered settings (the value cut toward zero).
char const* LoopModeStrProc(XParam* param, double value, XParamUserWord data);
char const* ChaseFreewheelStrProc(XParam* param, double value, XParamUserWord data);
char const* ChaseRelockStrProc(XParam* param, double value, XParamUserWord data);
char const* AutoInputStrProc(XParam* param, double value, XParamUserWord data);

class ITransportEngine
{
public:
    // Mode stop, state stopped, position 0, no cue, an empty group without a name.
    ITransportEngine();
    ITransportEngine(ITransportEngine const&) = delete;
    ITransportEngine& operator=(ITransportEngine const&) = delete;
    // Destroys the group and its parameters, and takes the group out of the group
    // registry when it is registered there.
    virtual ~ITransportEngine();

    // ---- Queries ------------------------------------------------------------------------
    virtual bool IsRunning();       // state running
    virtual bool IsTransporting();  // running, or a mode other than stop
    virtual double GetPlayPosition();
    virtual bool IsRecording();
    virtual bool IsRehearsing();
    double GetLoopStart() const { return m_LoopStart.load(std::memory_order_relaxed); }
    double GetLoopEnd() const { return m_LoopEnd.load(std::memory_order_relaxed); }
    bool IsLooping();               // "Loop Active" and an end after the start
    bool IsOneButtonRecording();
    int32_t GetTransportMode() const { return m_Mode.load(std::memory_order_relaxed); }
    int32_t GetPlaybackState() const { return m_State.load(std::memory_order_acquire); }
    XParamGroup& GetParamGroup() { return m_Params; }

    // ---- Positioning --------------------------------------------------------------------
    virtual void CuePlaybackTo(double position);
    // Forgets the last cue, so that the next idle pass cues again.
    void ForceReCue();
    // Both floored; the smaller becomes the start.
    void SetLoopRange(double a, double b);
    void SetPlaybackSpeed(float speed, float ramp);
    // The speeds at the start and end of this cycle; the end becomes the next start.
    void GetPlaybackSpeedRampThisCycle(float& from, float& to);

    // ---- Transport commands (main thread) -----------------------------------------------
    virtual void IdleTransport();
    // With wait, sleeps in 25 ms steps until the audio side has stopped, for at most
    // kStopWaitLimitTicks: an audio side that never runs must not hang the caller.
    virtual void Stop(bool wait);
    virtual void Play();
    virtual void FForward();
    virtual void Rewind();
    virtual void RecordEnter(XMessage& message);
    virtual void RecordExit();
    virtual void MoveCurrentPosition();
    // Creates and registers the parameters under the prefix; the rest of the system finds
    // them under "transport".
    virtual void RegisterParams(char const* prefix);
    virtual void PostTransportEvent(XMessage message);
    virtual void SetCurrentPos(double position);
    virtual void SetTransportMode(int32_t mode, bool second);
    // 0 record and rehearse lights off; 1 the active one lit; any other: lit at level 2.
    virtual void SetRecordLED(int32_t state);
    // The start and stop steps: raise a request for the audio side.
    void StartPlayback();
    void StopPlayback();

    // ---- Per cycle (audio side) ---------------------------------------------------------
    void CheckForStartStop();
    void AdvancePlaybackState(unsigned int samples);

    // ---- Input ---------------------------------------------------------------------------
    // The input-event procedure of the six transport buttons; user is the engine. Always
    // false: a button never takes the control's value itself.
    static bool TransportInputHook(XParam* param, XParamEvent const& event, XParamUserWord user);
    bool TransportInput(XParam* param, XParamEvent const& event);
    // The input-event procedure of "Auto Input": toggles between off and on.
    static bool AutoInputEventProc(XParam* param, XParamEvent const& event, XParamUserWord user);

    // Longest wait of Stop(true), in XGetTicks units.
    static constexpr uint32_t kStopWaitLimitTicks = 2000;

    // Times (XGetTicks) of the last start, stop or idle cue, and of the last loop-point
    // refresh; shared by every engine of the process.
    static std::atomic<uint32_t> s_LastIdleCueTicks;
    static std::atomic<uint32_t> lastUpdateLoopPoints;

protected:
    // The value of a transport parameter in single precision; 0 when it is missing.
    float paramValue(int32_t pid) const { return m_Params.GetParamValue(pid); }
    XParam* param(int32_t pid) const { return m_Params.GetParamFromID(pid); }

private:
    // Sets the parameter's value (notify) when it exists; false when it is missing.
    bool light(int32_t pid, double value);
    void refreshLoopPoints();
    void requestPlayback(std::atomic<bool>& request, double isRunning);

    std::atomic<int32_t> m_Mode;
    std::atomic<int32_t> m_State;
    std::atomic<bool> m_StartRequest;
    std::atomic<bool> m_StopRequest;
    std::atomic<double> m_Position;
    double m_CuePosition;
    std::atomic<double> m_LoopStart;
    std::atomic<double> m_LoopEnd;
    bool m_Recording;
    bool m_Rehearsing;
    bool m_PlayHeld;
    bool m_RecordHeld;
    bool m_RehearseHeld;
    uint32_t m_WindStart;
    std::atomic<float> m_Speed;
    std::atomic<float> m_PreviousSpeed;
    std::atomic<float> m_SpeedRamp;
    XParamGroup m_Params;
    TimeParam* m_EngineTime;
};
