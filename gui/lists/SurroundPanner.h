#pragma once
// SurroundPanner: an XY panner whose field shows a surround loudspeaker layout behind the
// balls. A mode parameter picks the layout (two to eight speakers); eight bus-assign
// parameters say which output buses the panned signal goes to, and each speaker of the
// layout is drawn lit while its bus is assigned and dim otherwise.

#include <cstdint>

#include "gui/lists/XYPanner.h"

// The layout number: 0 none, else 1, 2, 3, 4, 6 or 7.
using SurroundMode = int32_t;
// A speaker place on the field, 1 to 12: 1-5 along the top, 6-10 along the bottom (corner,
// quarter, centre, three-quarter, corner), 11 and 12 at the middle of the left and right.
using SpeakerLayout = int32_t;

class SurroundPanner : public XYPanner
{
public:
    static constexpr int kBusCount = 8;

    SurroundPanner() = default;
    // Stops watching the mode and bus-assign parameters.
    ~SurroundPanner() override;

    // After the panner's keys: "modeparam", "busassignparam" 0 to 7 and the four icons.
    void ParseDesc(XMessage& desc) override;
    // A value notice of the mode or a bus-assign parameter repaints the whole view.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // The panner's field, then the layout's speakers.
    void DrawBackground(XCanvas& canvas) override;
    // True while the bus (0 to 7) has a parameter above 0.0; the mode does not matter.
    virtual bool IsSpeakerLit(long bus, SurroundMode mode);

    XParam* GetModeParam() const { return m_ModeParam; }
    void SetModeParam(XParam* param);
    // Buses 0 to 7 only.
    void SetBusAssignParam(XParam* param, long bus);
    XParam* GetBusAssignParam(long bus) const;
    SurroundMode GetSurroundMode();
    // The rectangle of a speaker icon at the place; empty for a place outside 1 to 12 or
    // without the dim icon of its kind.
    void GetSpeakerRect(XRect& rect, SpeakerLayout place, bool subwoofer);

private:
    XParam* m_ModeParam = nullptr;
    int32_t m_ModeToken = 0;
    XParam* m_BusParams[kBusCount] = {};
    int32_t m_BusTokens[kBusCount] = {};
    XImage* m_DimSpeaker = nullptr;   // resource images, not owned
    XImage* m_LitSpeaker = nullptr;
    XImage* m_DimSubwoofer = nullptr;
    XImage* m_LitSubwoofer = nullptr;
};
