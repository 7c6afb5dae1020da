#pragma once
// XYPanner: a two-dimensional panner. Balls sit on a rectangular field, each bound to a pair
// of parameters (x grows to the right, y upward); a ball's place shows the two values, and
// dragging it writes them back as user input. The mouse never moves a ball itself: the new
// values come back as parameter notices, which move and repaint it. The field shows a
// background picture or a plain cross, crosshair lines through the current ball, and a
// label on each ball. SurroundPanner adds a loudspeaker layout behind the balls.
//
// Main thread only; parameter changes made on other threads arrive as posted notices.

#include <cstdint>

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "gui/views/XQView.h"

class XImage;
class XParam;

// One ball: its two parameters (not owned), its look, and its place now and as last drawn.
struct PannerBall
{
    XParam* xParam = nullptr;
    XParam* yParam = nullptr;
    int32_t xToken = 0; // tell whether the parameters still exist
    int32_t yToken = 0;
    XImage* image = nullptr; // a resource image, not owned; null: a filled circle
    int32_t size = 0;
    XRGB labelColor{0, 0, 0, 255};
    XRect drawnRect;
    XRGB drawnColor{0, 0, 0, 255};
    XString drawnName;
    XRect rect;
    XRGB color{0, 0, 0, 255};
    XString name;
};

class XYPanner : public XQView
{
public:
    XYPanner();
    // Stops watching every ball's parameters.
    ~XYPanner() override;

    // Places every ball and makes the last one current.
    void AttachedToWindow() override;
    // "imagename", "ballheight", then per ball i "xparam", "yparam", "ballimage",
    // "ballName", "color1", "color2" until a parameter is missing; then the style words
    // "nocrosshairs" and "nolabels".
    void ParseDesc(XMessage& desc) override;
    // A value notice of a ball's parameter moves and repaints that ball.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    // The current ball's x parameter.
    XParam* GetParam() override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // The plain field: the background picture, else a cross a little darker than the back
    // colour.
    virtual void DrawBackground(XCanvas& canvas);

    void SetupBallRect(long index);
    void SetupAllBallRects();
    // Repaints around the ball's present rectangle, or the one it was last drawn at.
    void InvalidateBall(long index, bool useDrawn);

    int32_t CountBalls() const { return m_Balls.GetCount(); }
    PannerBall* GetBall(long index) const;
    int32_t GetCurrentBall() const { return m_CurrentBall; }
    int32_t GetGrabbedBall() const { return m_GrabbedBall; }
    bool HasCrosshairs() const { return m_Crosshairs; }
    bool HasLabels() const { return m_Labels; }

private:
    void readBalls(XMessage& desc);
    void resetBall(PannerBall& ball);
    // Writes the point's place on the field to the ball's parameters, y first; only the
    // coordinates that differ from the last point when onlyChanged.
    void writePoint(PannerBall& ball, XPoint const& point, bool onlyChanged);
    void setSwipeCapture(bool on);

    XImage* m_Background = nullptr;
    ObjectArray<PannerBall> m_Balls;
    XPoint m_LastPoint;
    int32_t m_GrabbedBall = -1;
    int32_t m_CurrentBall = 0;
    bool m_Crosshairs = true;
    bool m_Labels = true;
    bool m_SwipeCapture = false;
};

// Registers "xypanner" and "surroundpanner" with the view factory.
void RegisterXYPanner();

// The parameter a description names under the key at that index: the pointer field, else
// the parameter registered under the text path; null when neither gives one.
XParam* DescribedParam(XMessage& desc, char const* name, int index);
