#pragma once
// XFaderBar: a slider drawn as a bar graph. A lit part whose extent follows the value and
// an unlit rest, in colours or cut from two images as large as the bar (the track image
// unlit, the knob image lit), with an optional sunken border and a nub image at the lit
// edge. Draw styles: normal, positive/negative around the middle, grow from the centre,
// inverted, and panning (drawn as a plain slider). It takes the slider's mouse and keys;
// the level meter derives from it.
//
// Every style measures from the active area (the bounds less the sunken border), and a
// vertical bar lights upward from its bottom for larger values, so the lit edge is where
// the pointer sets it.

#include <cstdint>

#include "gui/controls/XSlider.h"

enum FBDrawStyle : int32_t
{
    kFBNormal = 0,
    kFBPosNeg = 1,
    kFBGrowFromCenter = 2,
    kFBInverted = 3,
    kFBPanning = 4,
};

class XFaderBar : public XSlider
{
public:
    XFaderBar();
    ~XFaderBar() override;

    void SetDrawStyle(FBDrawStyle style);
    FBDrawStyle GetDrawStyle() const { return m_DrawStyle; }
    void SetEffect(bool sunken, int16_t size, XRGB const& colour);
    bool IsSunken() const { return m_Effect == 1; }
    int16_t GetEffectSize() const { return m_EffectSize; }
    XRGB GetEffectColor() const { return m_EffectColor; }
    XRGB GetHiliteColor() const { return m_HiliteColor; }
    void SetHiliteColor(XRGB const& colour) { m_HiliteColor = colour; }
    bool IsDashed() const { return m_Dashed; }
    XRGB GetDashColor() const { return m_DashColor; }
    XImage* GetNubImage() const { return m_NubImage; }
    // Kept for descriptions that name cache images; there is nothing to cache.
    void _SetupCacheImages() {}

    // The bounds, less the sunken border on every side when there is one.
    XRect GetActiveBounds() const;
    // The lit part for the pixel value v in the bar's draw style.
    virtual XRect GetLitRect(uint32_t v);
    // The nub image's place, centred on the lit edge of the value v.
    XRect GetNubRect(uint32_t v);

    // The slider's keys, then "effectsize", "effect", "effectcolor", "nubImage", the draw
    // style words, "hiliteforecolor" and "color1".
    void ParseDesc(XMessage& desc) override;
    // Value notices repaint only the strip between the old and new lit edges.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    // The active length, 2 less with simple rendering.
    uint32_t GetControlPixelSize() override;
    uint32_t PointInTrack(XPoint& point) override;
    // The slider's, turned around for the inverted style.
    float PixelToScaleValue(XPoint const& point) override;

protected:
    // The black outline of the bounds and, when sunken, the border.
    void DrawOutline(XCanvas& canvas);
    bool InImageMode() const { return GetTrackImage() != nullptr && GetKnobImage() != nullptr; }
    void DrawNub(XCanvas& canvas, uint32_t value);

private:
    // The middle of the active area along the axis, in view coordinates, and the one-pixel
    // centre line there.
    int32_t middle() const;
    XRect centreLine() const;
    void drawNormal(XCanvas& canvas, bool inverted);
    void drawAroundMiddle(XCanvas& canvas, bool growFromCentre);
    XRect repaintRegion(XRect const& before, XRect const& after) const;

    XRGB m_EffectColor{0, 0, 0, 255};
    int32_t m_Effect = 0;
    int16_t m_EffectSize = 4;
    FBDrawStyle m_DrawStyle = kFBNormal;
    XRGB m_HiliteColor{0, 0, 0, 255};
    bool m_Dashed = false;
    XRGB m_DashColor{0, 0, 0, 255};
    XImage* m_NubImage = nullptr; // the resource manager's
};
