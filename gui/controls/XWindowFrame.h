#pragma once
// Window decoration drawn inside a view tree (plain views, not controls).
//
// XWindowFrame: a framed panel with a title strip, painted by the style, and the drawing
// of a shadowed, upper-cased title text for the views built on it.
// XTitleBar: a title bar made of three skin pictures (left cap, right cap and a middle
// piece between them) with the view's label as its title. It takes the left cap's height.

#include <cstdint>

#include "gui/views/XQView.h"

class XCanvas;
class XImage;
class XMessage;

// The places of a frame's pictures. The title bar uses the first three.
enum wfImagePos : int32_t
{
    kWFTitleLeft = 0,
    kWFTitleRight = 1,
    kWFTitleMid = 2,
    kWFImageCount = 8
};

// The skin folder of the title-bar pictures.
extern char const* kImagePath;

class XWindowFrame : public XQView
{
public:
    // Back colour "windowBack" and text colour "windowTitleText" of the skin, where the
    // skin has them.
    XWindowFrame();
    ~XWindowFrame() override;

    void AttachedToWindow() override;
    // "textvoffset": how far down the title text sits.
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;

    // The skin picture of that name at the place; an unknown name or place keeps the
    // picture there.
    virtual void SetImage(char const* name, wfImagePos position);
    // The label in capitals, over a shadow 1 right and textvoffset down in the fore colour
    // at 40 %.
    virtual void DrawTitle(XCanvas& canvas, XRect rect);

    XImage* GetImage(wfImagePos position) const;
    int32_t GetTextVOffset() const { return m_TextVOffset; }

protected:
    XImage* m_FrameImages[kWFImageCount] = {};
    int32_t m_TextVOffset = 1;
};

class XTitleBar : public XWindowFrame
{
public:
    XTitleBar();
    ~XTitleBar() override;

    // Looks up the pictures still missing and takes the left cap's height.
    void AttachedToWindow() override;
    // The background, then (when all three pictures exist) the caps, the middle piece and
    // the title between the caps.
    void Draw(XCanvas& canvas) override;
};

// The factory's create procedures for "windowframe" and "titlebar".
XQView* CreateWindowFrameView();
XQView* CreateTitleBarView();
