/*
 * Shows one picture, a row or column of tiles of one picture, or one of several pictures chosen by
 * a parameter's value. ParseDesc fills the image list from a description and sizes the frame, then
 * reads tiling for a single image or binds a parameter for several. ParamMessage turns each value
 * change into a frame index, and Draw paints the image at that index. The parameter's token is
 * kept beside its pointer so that unbinding can tell whether the parameter still lives.
 */
#include "gui/views/XPict.h"

#include <algorithm>
#include <limits>

#include "gui/views/XCanvas.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"

namespace {

XImage* findImage(char const* name)
{
    return XResourceMgr::Instance()->GetImage(XString(name), false);
}

// A description may ask for more tiles than coordinates can hold; the frame stops growing
// at the largest coordinate instead of overflowing.
int32_t extentOf(int32_t start, int32_t count, int32_t size)
{
    // Worked in 64 bits: start 10 with 3 tiles of 20 gives 70, and a count that would pass
    // INT32_MAX gives INT32_MAX.
    int64_t const end = int64_t(start) + int64_t(count) * int64_t(size);
    return static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max()));
}

} // namespace

XQView* CreatePictView()
{
    return new XPict;
}

XPict::XPict() = default;

XPict::XPict(XRect frame, char const* imageName, bool sizeToImage) : XQView(frame)
{
    XImage* image = findImage(imageName);
    // A missing image leaves the view with no images and its frame as given.
    if (image == nullptr)
        return;
    if (sizeToImage)
        sizeFrameTo(*image);
    m_Images.Clear();
    m_Images.AddItem(image);
}

XPict::~XPict()
{
    unbindParam();
}

void XPict::SetImage(XImage* image, bool sizeToImage)
{
    // A null image keeps the current images, but the view is still redrawn.
    if (image != nullptr) {
        if (sizeToImage)
            sizeFrameTo(*image);
        m_Images.Clear();
        m_Images.AddItem(image);
    }
    Invalidate(GetBounds(true));
}

void XPict::SetImage(char const* name, bool sizeToImage)
{
    SetImage(findImage(name), sizeToImage);
}

void XPict::sizeFrameTo(XImage const& image)
{
    XRect frame = GetFrame();
    frame.right = frame.left + image.GetWidth();
    frame.bottom = frame.top + image.GetHeight();
    SetFrame(frame);
}

void XPict::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    bool stretch = false;
    desc.FindBool("stretch", &stretch);

    m_Images.Clear();
    char const* name = nullptr;
    // Entries are read in order until one is missing or empty, and "%d" is replaced only when
    // currentArrayIndex is found and not negative. A name whose image is not found is skipped, so
    // indexes follow only the images found.
    for (int entry = 0; desc.FindString("imagename", &name, entry) == kXNoErr && name != nullptr && *name != 0; ++entry) {
        XString imageName(name);
        int32_t index = -1;
        // The name is data: "%d" is replaced as text, never read as a format.
        if (imageName.Contains("%d") && desc.FindInt32("currentArrayIndex", &index) == kXNoErr && index >= 0)
            imageName = ReplaceIndexMarkers(imageName, index, false);
        if (XImage* image = findImage(imageName.CStr()))
            m_Images.AddItem(image);
    }
    // The numbered set, imageCount images under imageArrayBase, is asked for only when no name
    // gave an image.
    if (m_Images.GetCount() == 0) {
        char const* base = nullptr;
        int32_t count = 0;
        desc.FindString("imageArrayBase", &base);
        desc.FindInt32("imageCount", &count);
        if (base != nullptr && *base != 0 && count > 0)
            XResourceMgr::Instance()->GetImageArray(base, static_cast<unsigned int>(count), m_Images);
    }
    XImage* first = m_Images.GetItem(0);
    if (first == nullptr)
        return;
    // Without stretch, the frame takes the first image's size and keeps its top-left corner.
    if (!stretch)
        sizeFrameTo(*first);

    // A single image may be tiled and never watches a parameter; a tilecount below 1 draws it
    // once.
    if (m_Images.GetCount() == 1) {
        m_TileCount = 0;
        desc.FindInt32("tilecount", &m_TileCount);
        if (m_TileCount >= 1) {
            char const* direction = nullptr;
            m_HorizontalTiles = true;
            if (desc.FindString("tileDirection", &direction) == kXNoErr && direction != nullptr
                && (XString(direction) == "vert" || XString(direction) == "vertical"))
                m_HorizontalTiles = false;
            XRect frame = GetFrame();
            if (m_HorizontalTiles)
                frame.right = extentOf(frame.left, m_TileCount, first->GetWidth());
            else
                frame.bottom = extentOf(frame.top, m_TileCount, first->GetHeight());
            SetFrame(frame);
        }
        return;
    }

    void* pointer = nullptr;
    XParam* param = nullptr;
    if (desc.FindPointer("param", &pointer) == kXNoErr && pointer != nullptr) {
        param = static_cast<XParam*>(pointer);
    } else {
        char const* path = nullptr;
        if (desc.FindString("param", &path) == kXNoErr && path != nullptr)
            param = FindParam(path);
    }
    if (param != nullptr)
        bindParam(param);
}

void XPict::bindParam(XParam* param)
{
    unbindParam();
    m_Param = param;
    m_ParamToken = param->GetToken();
    param->AddWatcher(this, 0, true);
}

void XPict::unbindParam()
{
    // A parameter that was destroyed without its notice reaching us is only forgotten.
    if (m_Param != nullptr && XHandler::FindLiveHandler(m_ParamToken) == m_Param)
        m_Param->RemoveWatcher(this);
    m_Param = nullptr;
    m_ParamToken = 0;
}

void XPict::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    if (param == m_Param && (code == kParamChanged || code == kParamInputChanged)) {
        double const value = param->GetValue();
        // The value picks the frame by truncation, so 2.7 with four images shows image 2. Values
        // below 0, or at least the image count, keep the frame already shown.
        if (value >= 0.0 && value < static_cast<double>(m_Images.GetCount())) {
            m_FrameIndex = static_cast<int32_t>(value);
            Invalidate(GetBounds(true));
        }
        return;
    }
    if (param == m_Param && code == kParamGoingAway) {
        // Forgotten here so that the destructor does not remove a watcher from it.
        m_Param = nullptr;
        m_ParamToken = 0;
    }
    // Value changes of the bound parameter stop above; every other notice reaches the base view.
    XQView::ParamMessage(code, param, userData);
}

void XPict::AttachedToWindow()
{
    XQView::AttachedToWindow();
    XImage* first = m_Images.GetItem(0);
    // An image with alpha turns transparency on; nothing here turns it off.
    if (!IsTransparent() && first != nullptr && first->hasAlphaChannel())
        SetTransparent(true);
}

XImage* XPict::imageToDraw() const
{
    if (m_FrameIndex >= 0 && m_FrameIndex < m_Images.GetCount())
        if (XImage* image = m_Images.GetItem(m_FrameIndex))
            return image;
    // An index out of range, or one without an image, falls back to the first image.
    return m_Images.GetItem(0);
}

void XPict::Draw(XCanvas& canvas)
{
    XRect r = GetBounds(true);
    if (m_Images.GetCount() == 0) {
        canvas.SetForeColor(XRGB{255, 255, 255, 255});
        canvas.FillRect(r);
        return;
    }
    XImage* image = imageToDraw();
    if (image == nullptr)
        return;
    int32_t const mode = IsTransparent() ? kBlitTransparent : kBlitCopy;
    XRect const imageBounds = image->GetBounds();
    // Untiled, an image of the view's size is drawn as it is, and any other is stretched over the
    // view.
    if (m_TileCount < 1) {
        if (imageBounds == r)
            canvas.DrawImage(image, r, mode);
        else
            canvas.StretchBlit(image, imageBounds, r, mode);
        return;
    }
    int32_t const step = m_HorizontalTiles ? image->GetWidth() : image->GetHeight();
    if (step <= 0)
        return;
    int32_t const end = m_HorizontalTiles ? r.right : r.bottom;
    // Each tile is the view's rectangle moved by one image size. With width 20 in a view from 0 to
    // 60, four tiles draw at 0, 20 and 40, and the fourth would start at 60, so it is not drawn.
    for (int32_t tile = 0; tile < m_TileCount; ++tile) {
        // Tiles past the view's edge cannot be seen.
        if ((m_HorizontalTiles ? r.left : r.top) >= end)
            break;
        canvas.DrawImage(image, r, mode);
        if (m_HorizontalTiles) {
            r.left += step;
            r.right += step;
        } else {
            r.top += step;
            r.bottom += step;
        }
    }
}

bool XPict::SupportsNewDraw()
{
    return true;
}

XGrowThumb::XGrowThumb(XRect& frame) : XPict(frame, "winframe\\growbox.bmp", true)
{
    SetResizeMask(kXResizeRight | kXResizeBottom);
}

XGrowThumb::~XGrowThumb() = default;
