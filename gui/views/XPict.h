#pragma once
// XPict: the view that shows a picture from the skin. It keeps an ordered set of images and
// draws one of them: the only one, the one a bound parameter's value selects (a
// multi-position indicator), or one image repeated in a row or a column (tiles). The panel's
// window background is one. A view without an image paints white, so a missing skin picture
// shows as a gap rather than as whatever was behind it.
//
// XGrowThumb: a picture view preset to the window grow-box picture, keeping its place in the
// lower right corner of its parent.

#include <cstdint>

#include "foundation/ObjectArray.h"
#include "gui/views/XImage.h"
#include "gui/views/XQView.h"

class XParam;

class XPict : public XQView
{
public:
    // No image; the factory's form, configured by ParseDesc.
    XPict();
    // The named image from the resource manager; with sizeToImage the frame keeps its
    // top-left corner and takes the image's size. An unknown name leaves the view without
    // an image.
    XPict(XRect frame, char const* imageName, bool sizeToImage);
    // Stops watching the bound parameter, if it still exists.
    ~XPict() override;

    // The image alone becomes the view's (a null image changes nothing); the view redraws
    // either way.
    void SetImage(XImage* image, bool sizeToImage);
    void SetImage(char const* name, bool sizeToImage);

    // "stretch", "imagename" (repeated), "currentArrayIndex", "imageArrayBase",
    // "imageCount", "tilecount", "tileDirection" and, with two or more images, "param".
    void ParseDesc(XMessage& desc) override;
    // Value notices of the bound parameter select the image; its going-away notice drops
    // the binding. Everything else goes to the base view.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // A picture with an alpha channel makes the view transparent, so that what lies behind
    // shows through its clear parts.
    void AttachedToWindow() override;
    void Draw(XCanvas& canvas) override;
    virtual bool SupportsNewDraw();

    // For callers that inspect the view.
    int32_t CountImages() const { return m_Images.GetCount(); }
    XImage* GetImageAt(int32_t index) const { return m_Images.GetItem(index); }
    int32_t GetFrameIndex() const { return m_FrameIndex; }
    XParam* GetBoundParam() const { return m_Param; }
    int32_t GetTileCount() const { return m_TileCount; }
    bool TilesHorizontally() const { return m_HorizontalTiles; }

private:
    void sizeFrameTo(XImage const& image);
    void bindParam(XParam* param);
    void unbindParam();
    XImage* imageToDraw() const;

    XParam* m_Param = nullptr;
    int32_t m_ParamToken = 0; // tells whether the parameter still exists
    ObjectArray<XImage> m_Images;
    int32_t m_FrameIndex = 0;
    bool m_HorizontalTiles = true;
    int32_t m_TileCount = 0;
};

// The factory's create procedure for "pict".
XQView* CreatePictView();

class XGrowThumb : public XPict
{
public:
    explicit XGrowThumb(XRect& frame);
    ~XGrowThumb() override;
};
