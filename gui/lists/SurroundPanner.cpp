/*
 * Extends the XY panner with a surround speaker layout drawn behind its field. The mode parameter
 * and eight bus-assign parameters are watched through replaceWatched, which keeps each pointer
 * paired with a token. A watcher is removed only while that token still finds the same live
 * parameter, and the destructor releases all of them the same way. A value notice from any of
 * these parameters repaints the whole view. DrawBackground then maps the mode to a row of kLayouts
 * and draws each speaker's lit or dim icon in the rectangle GetSpeakerRect computes for its place.
 */
#include "gui/lists/SurroundPanner.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"

namespace {

// One drawn speaker: the bus whose assign parameter lights it, its place from 1 to 12, and whether
// the subwoofer icons are used.
struct Speaker
{
    int32_t bus;
    SpeakerLayout place;
    bool subwoofer;
};

struct Layout
{
    SurroundMode mode;
    int count;
    Speaker speakers[8]; // in drawing order
};

// Each row gives a layout number, its speaker count and the speakers; only the first count entries
// are read. Example: layout 2 puts buses 0, 1, 4 and 5 at places 1, 5, 6 and 10, which are the
// four corners.
Layout const kLayouts[] = {
    {1, 2, {{0, 1, false}, {1, 5, false}}},
    {2, 4, {{0, 1, false}, {1, 5, false}, {4, 6, false}, {5, 10, false}}},
    {3, 4, {{0, 1, false}, {1, 5, false}, {2, 3, false}, {3, 8, false}}},
    {4, 6, {{0, 1, false}, {1, 5, false}, {2, 3, false}, {4, 6, false}, {5, 10, false}, {3, 8, true}}},
    {6, 8,
     {{0, 1, false}, {1, 5, false}, {2, 3, false}, {6, 2, false}, {7, 4, false}, {4, 6, false}, {5, 10, false},
      {3, 8, true}}},
    {7, 8,
     {{0, 1, false}, {1, 5, false}, {2, 3, false}, {4, 6, false}, {5, 10, false}, {6, 11, false}, {7, 12, false},
      {3, 8, true}}},
};

// The mode parameter's whole values 0 to 5 in layout numbers (there is no layout 5).
SurroundMode const kModeOfValue[] = {1, 2, 3, 4, 6, 7};

void replaceWatched(XParam*& slot, int32_t& token, XParam* next, XHandler* watcher)
{
    // The old parameter is asked to drop the watcher only when the stored token still resolves to
    // it, so a parameter that no longer exists is not touched. An empty slot keeps token 0.
    if (slot != nullptr && XHandler::FindLiveHandler(token) == slot)
        slot->RemoveWatcher(watcher);
    slot = next;
    token = next != nullptr ? next->GetToken() : 0;
    if (next != nullptr)
        next->AddWatcher(watcher, 0, true);
}

void loadIcon(XMessage& desc, char const* key, XImage*& icon)
{
    char const* name = nullptr;
    // A missing key or a null or empty name leaves the icon as it was, and so does an image the
    // resource manager cannot supply.
    if (desc.FindString(key, &name) != kXNoErr || name == nullptr || *name == 0)
        return;
    if (XImage* loaded = XResourceMgr::Instance()->GetImage(XString(name), false))
        icon = loaded;
}

} // namespace

SurroundPanner::~SurroundPanner()
{
    replaceWatched(m_ModeParam, m_ModeToken, nullptr, this);
    for (int i = 0; i < kBusCount; ++i)
        replaceWatched(m_BusParams[i], m_BusTokens[i], nullptr, this);
}

void SurroundPanner::ParseDesc(XMessage& desc)
{
    // The base keys are read first; a key that yields no parameter leaves the current one in
    // place.
    XYPanner::ParseDesc(desc);
    if (XParam* mode = DescribedParam(desc, "modeparam", 0))
        SetModeParam(mode);
    for (int bus = 0; bus < kBusCount; ++bus)
        if (XParam* param = DescribedParam(desc, "busassignparam", bus))
            SetBusAssignParam(param, bus);
    loadIcon(desc, "dimspeakericon", m_DimSpeaker);
    loadIcon(desc, "litspeakericon", m_LitSpeaker);
    loadIcon(desc, "dimsubwoofericon", m_DimSubwoofer);
    loadIcon(desc, "litsubwoofericon", m_LitSubwoofer);
}

void SurroundPanner::SetModeParam(XParam* param)
{
    replaceWatched(m_ModeParam, m_ModeToken, param, this);
    Invalidate(GetBounds(true));
}

void SurroundPanner::SetBusAssignParam(XParam* param, long bus)
{
    // Out-of-range buses are ignored, not clamped.
    if (bus < 0 || bus >= kBusCount)
        return;
    replaceWatched(m_BusParams[bus], m_BusTokens[bus], param, this);
    Invalidate(GetBounds(true));
}

XParam* SurroundPanner::GetBusAssignParam(long bus) const
{
    return bus >= 0 && bus < kBusCount ? m_BusParams[bus] : nullptr;
}

SurroundMode SurroundPanner::GetSurroundMode()
{
    if (m_ModeParam == nullptr)
        return 0;
    double const value = m_ModeParam->GetValue();
    // Values outside the open range (-1, 6) give no layout, and so does NaN, which fails both
    // tests.
    if (!(value > -1.0 && value < 6.0))
        return 0;
    int const whole = static_cast<int>(value); // toward zero: -0.5 is 0
    // Example: 4.7 truncates to 4 and picks layout 6; -0.5 truncates to 0 and picks layout 1.
    return whole >= 0 && whole <= 5 ? kModeOfValue[whole] : 0;
}

bool SurroundPanner::IsSpeakerLit(long bus, SurroundMode)
{
    XParam* param = GetBusAssignParam(bus);
    return param != nullptr && param->GetValue() > 0.0;
}

void SurroundPanner::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    if (code == kParamChanged || code == kParamInputChanged) {
        // Notices from other parameters, and codes other than the two value changes, go on to the
        // base panner.
        bool ours = param == m_ModeParam;
        for (XParam* bus : m_BusParams)
            ours = ours || param == bus;
        if (ours) {
            Invalidate(GetBounds(true));
            return;
        }
    }
    XYPanner::ParamMessage(code, param, userData);
}

void SurroundPanner::GetSpeakerRect(XRect& rect, SpeakerLayout place, bool subwoofer)
{
    // The rectangle is cleared first, so each early return leaves it empty.
    rect = XRect(0, 0, 0, 0);
    XImage* icon = subwoofer ? m_DimSubwoofer : m_DimSpeaker;
    if (place < 1 || place > 12 || icon == nullptr)
        return;
    int32_t const iw = icon->GetWidth();
    int32_t const ih = icon->GetHeight();
    XRect const b = GetBounds(true);
    int32_t const w = b.right - b.left;
    int32_t const h = b.bottom - b.top;
    // Five x positions for the top and bottom rows: 5 from the left, quarter, centre,
    // three-quarter, and 5 from the right, each offset by half the icon. A 200 wide field with a
    // 20 wide icon gives 5, 42, 90, 138 and 175.
    int32_t const columns[] = {5, w / 4 - iw / 2 + 2, w / 2 - iw / 2, w / 2 + w / 4 - iw / 2 - 2, w - iw - 5};
    int32_t x = 0;
    int32_t y = 0;
    if (place <= 10) {
        x = columns[(place - 1) % 5];
        // Places 1-5 sit 5 pixels below the top and 6-10 sit 5 pixels above the bottom. (place -
        // 1) % 5 picks the column, so place 8 uses the centre column.
        y = place <= 5 ? 5 : h - ih - 5;
    } else {
        x = place == 11 ? 5 : w - iw - 5;
        // Places 11 and 12 sit at the left and right edges, vertically centred and raised by 2.
        y = h / 2 - ih / 2 - 2;
    }
    rect = XRect(x, y, x + iw, y + ih);
}

void SurroundPanner::DrawBackground(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    XYPanner::DrawBackground(canvas);
    SurroundMode const mode = GetSurroundMode();
    // Without both plain speaker icons, or without a layout, only the panner's field is drawn; a
    // missing subwoofer icon skips only that speaker.
    if (m_DimSpeaker == nullptr || m_LitSpeaker == nullptr || mode == 0)
        return;
    for (Layout const& layout : kLayouts) {
        if (layout.mode != mode)
            continue;
        for (int i = 0; i < layout.count; ++i) {
            Speaker const& speaker = layout.speakers[i];
            bool const lit = IsSpeakerLit(speaker.bus, mode);
            XImage* image = speaker.subwoofer ? (lit ? m_LitSubwoofer : m_DimSubwoofer)
                                              : (lit ? m_LitSpeaker : m_DimSpeaker);
            if (image == nullptr)
                continue;
            XRect place;
            GetSpeakerRect(place, speaker.place, speaker.subwoofer);
            canvas.DrawImage(image, image->GetBounds(), place, 0);
        }
    }
}
