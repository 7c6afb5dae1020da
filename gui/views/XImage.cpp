#include "gui/views/XImage.h"

#include "gui/views/ToolkitAdapters.h"

XImage::XImage() = default;

XImage::XImage(juce::Image const& image) : m_Image(image.isValid() ? image.createCopy() : juce::Image()) {}

XImage::XImage(int32_t width, int32_t height, int32_t)
{
    // The toolkit refuses pictures without pixels.
    if (width > 0 && height > 0)
        m_Image = juce::Image(juce::Image::ARGB, width, height, false);
}

XImage::XImage(char const* path)
{
    Load(path);
}

XImage::XImage(char const*, char*, int32_t) {}

XImage::~XImage() = default;

XStatus XImage::Load(char const* path)
{
    m_Image = juce::Image();
    if (!path || !*path)
        return kXErrFailed;
    XString unixPath(path);
    unixPath.ReplaceChar('\\', '/');
    juce::File const file = juce::File::getCurrentWorkingDirectory().getChildFile(ToJuceString(unixPath.CStr()));
    m_Image = DecodeImageFile(file);
    return m_Image.isValid() ? kXNoErr : kXErrFailed;
}

XStatus XImage::Load(void const* data, size_t size)
{
    m_Image = DecodeImage(data, size);
    return m_Image.isValid() ? kXNoErr : kXErrFailed;
}

bool XImage::hasAlphaChannel() const
{
    return m_Image.isValid() && m_Image.getFormat() != juce::Image::RGB;
}

int32_t XImage::GetBitDepth() const
{
    if (!m_Image.isValid())
        return 0;
    return hasAlphaChannel() ? 32 : 24;
}
