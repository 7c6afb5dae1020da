#pragma once
// XImage: a picture the views draw (skin images, button faces, pictures, pot frames).
// Images normally come by name from the resource manager, which keeps them; an image is
// empty or holds one toolkit picture, and every query of an empty image answers 0.

#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class XImage
{
public:
    XImage();
    // Its own copy of the picture.
    explicit XImage(juce::Image const& image);
    // A new ARGB picture of w x h whose pixels are not cleared; nothing for a size of zero
    // or less. The third argument is not used.
    XImage(int32_t width, int32_t height, int32_t);
    explicit XImage(char const* path);
    // Always empty: pictures are not made from named data blocks.
    XImage(char const* name, char* data, int32_t size);
    virtual ~XImage();

    XImage(XImage const&) = delete;
    XImage& operator=(XImage const&) = delete;

    // Replaces the picture by the file's, whatever its name says its format is; on
    // failure the image is empty and the result 0x80000001.
    XStatus Load(char const* path);
    // The same from bytes already in memory (archive entries).
    XStatus Load(void const* data, size_t size);

    bool IsValid() const { return m_Image.isValid(); }
    int32_t GetWidth() const { return m_Image.isValid() ? m_Image.getWidth() : 0; }
    int32_t GetHeight() const { return m_Image.isValid() ? m_Image.getHeight() : 0; }
    XRect GetBounds() const { return XRect(0, 0, GetWidth(), GetHeight()); }
    // True for ARGB and single-channel pictures, false for plain RGB and empty images.
    bool hasAlphaChannel() const;
    // 32 with an alpha channel, 24 without, 0 when empty.
    int32_t GetBitDepth() const;

    // Images carry their own alpha, so a colour key changes nothing.
    bool IsSrcColorKey() const { return false; }
    XRGB GetColorKey() const { return gBlackRGB; }
    void SetColorKey(XRGB const&) {}

    juce::Image const& GetJuceImage() const { return m_Image; }

private:
    juce::Image m_Image;
};
