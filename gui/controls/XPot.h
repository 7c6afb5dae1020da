#pragma once
// XPot: the rotary knob. Dragging turns it with the pointer hidden (right or up turns it
// up; Alt turns it finely), and the pointer comes back where the drag began; arrow and
// page keys step its parameter. It shows one frame of an image strip chosen by the
// parameter's step, or, without images, the style draws it (XStyle::DrawPot). With the
// style word "simButton" it is a push button that sends its message on press and release.

#include <cstdint>

#include "foundation/ObjectArray.h"
#include "gui/controls/XControl.h"

class XImage;

// Posted to the application when a pot is touched; the application may answer it.
constexpr unsigned int kXMsgPotTouched = 1004005;

enum PotType : int32_t
{
    kPotPlain = 0,
    kPotPan = 1,
    kPotFan = 2,
};

class XPot : public XControl
{
public:
    XPot();
    XPot(XRect const& frame, XParam* param, bool transparent);
    // Lets go of the strip; its images stay the resource manager's.
    ~XPot() override;

    void InitMembers();
    // The strip base0.png, base1.png ... (count frames); the frame takes the first's size.
    void SetImageArrayBase(XString const& base, unsigned int count);

    virtual bool ShouldDrawBackward() { return false; }
    virtual int16_t GetRadius() { return m_Radius; }
    virtual bool ActsAsButton() { return m_ActsAsButton; }
    virtual bool IsClicked() { return m_Clicked; }
    virtual bool DrawValueText() { return m_DrawValueText; }
    virtual bool DrawValueLine() { return m_DrawValueLine; }
    virtual XPoint GetCenterPoint() { return m_Center; }
    virtual PotType GetPotType() { return m_PotType; }
    virtual void SetPotType(PotType type) { m_PotType = type; }
    // The strip frame that stands for the lowest value.
    virtual int32_t GetImageBaseOffset() { return 0; }
    int32_t GetImageCount() const { return m_Images.GetCount(); }

    // The control's keys, then "imagename" (or "imageArrayBase" with "imageCount"),
    // "center", "radius", "valuetext", the style words "noline" and "simButton" (with
    // "simButtonImage"), and "type".
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // Its arrow keys make it a tab stop while it is enabled.
    bool IsTabStop() override { return IsEnabled(); }
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    bool TouchDown(XPoint const& point) override;
    // Twice the height.
    uint32_t GetControlPixelSize() override;
    // The knob angle in degrees: 22 at the lowest step to 338 at the highest.
    uint32_t ParamToControlValue(XParam* param) override;

private:
    // The parameter's step as a fraction 0..1; 0.5 without a parameter of two steps or more.
    bool stepFraction(float& fraction);
    bool buttonPress(XPoint const& point, unsigned int button);
    bool buttonRelease(XPoint const& point);
    void endSwipe();

    bool m_Clicked = false;
    bool m_DrawValueText = false;
    bool m_DrawValueLine = true;
    bool m_Swiping = false;
    bool m_ActsAsButton = false;
    XImage* m_SimButtonImage = nullptr; // the resource manager's
    PotType m_PotType = kPotPlain;
    ObjectArray<XImage> m_Images;       // entries are the resource manager's
    XPoint m_Center{0, 0};
    int16_t m_Radius = 0;
    XPoint m_PressPoint{0, 0};
    bool m_CursorHidden = false;

    // Where the pointer was at the previous step of the drag; one drag runs at a time.
    static XPoint s_ClickedPoint;
};
