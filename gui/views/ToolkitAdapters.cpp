#include "gui/views/ToolkitAdapters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "foundation/XUtf8.h"

juce::String ToJuceString(char const* text)
{
    return text ? ToJuceString(text, std::strlen(text)) : juce::String();
}

juce::String ToJuceString(char const* text, size_t length)
{
    if (!text || length == 0)
        return {};
    // The toolkit's own validity test lets overlong forms through, and those overrun its
    // buffer: only strict UTF-8 goes to it as UTF-8.
    if (XIsStrictUtf8(text, length))
        return juce::String::fromUTF8(text, static_cast<int>(length));
    // Not UTF-8: each byte is its own character, as the 8-bit original showed it.
    juce::String result;
    result.preallocateBytes(length * 2);
    for (size_t i = 0; i < length; ++i)
        result += static_cast<juce::juce_wchar>(static_cast<unsigned char>(text[i]));
    return result;
}

XString FromJuceString(juce::String const& text)
{
    return XString(text.toRawUTF8());
}

juce::Justification ToJustification(int32_t flags)
{
    return juce::Justification(flags & 0x7F);
}

void FillPixelLine(juce::Graphics& g, int x1, int y1, int x2, int y2)
{
    if (y1 == y2) {
        g.fillRect(std::min(x1, x2), y1, std::abs(x2 - x1) + 1, 1);
        return;
    }
    if (x1 == x2) {
        g.fillRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1) + 1);
        return;
    }
    // Bresenham, filling each straight run with one rectangle.
    int const dx = std::abs(x2 - x1);
    int const dy = -std::abs(y2 - y1);
    int const sx = x1 < x2 ? 1 : -1;
    int const sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    int runX = x;
    int runY = y;
    bool const mostlyHorizontal = dx >= -dy;
    auto flush = [&](int endX, int endY) {
        g.fillRect(std::min(runX, endX), std::min(runY, endY),
                   std::abs(endX - runX) + 1, std::abs(endY - runY) + 1);
    };
    for (;;) {
        if (x == x2 && y == y2) {
            flush(x, y);
            return;
        }
        int const e2 = 2 * err;
        int nx = x;
        int ny = y;
        if (e2 >= dy) {
            err += dy;
            nx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ny += sy;
        }
        bool const leavesRun = mostlyHorizontal ? ny != y : nx != x;
        if (leavesRun) {
            flush(x, y);
            runX = nx;
            runY = ny;
        }
        x = nx;
        y = ny;
    }
}

void DrawImagePart(juce::Graphics& g, juce::Image const& image,
                   juce::Rectangle<int> const& source, juce::Rectangle<int> const& dest)
{
    if (!image.isValid() || source.isEmpty() || dest.isEmpty())
        return;
    // Only the part of the source that lies on the picture is drawn, where it would have
    // landed had the whole source been there.
    juce::Rectangle<int> const onPicture = source.getIntersection(image.getBounds());
    if (onPicture.isEmpty())
        return;
    double const sx = static_cast<double>(dest.getWidth()) / source.getWidth();
    double const sy = static_cast<double>(dest.getHeight()) / source.getHeight();
    int const left = dest.getX() + juce::roundToInt((onPicture.getX() - source.getX()) * sx);
    int const top = dest.getY() + juce::roundToInt((onPicture.getY() - source.getY()) * sy);
    int const right = dest.getX() + juce::roundToInt((onPicture.getRight() - source.getX()) * sx);
    int const bottom = dest.getY() + juce::roundToInt((onPicture.getBottom() - source.getY()) * sy);
    if (right <= left || bottom <= top)
        return;
    g.drawImage(image, left, top, right - left, bottom - top, onPicture.getX(), onPicture.getY(),
                onPicture.getWidth(), onPicture.getHeight());
}

juce::Image DecodeImage(void const* data, size_t size)
{
    if (!data || size == 0)
        return {};
    juce::MemoryInputStream stream(data, size, false);
    return juce::ImageFileFormat::loadFrom(stream);
}

juce::Image DecodeImageFile(juce::File const& file)
{
    if (!file.existsAsFile())
        return {};
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return {};
    return juce::ImageFileFormat::loadFrom(stream);
}

namespace {

std::set<void (*)()>& pendingReleases()
{
    static auto* pending = new std::set<void (*)()>();
    return *pending;
}

class ShutdownRelease : public juce::DeletedAtShutdown
{
public:
    explicit ShutdownRelease(void (*release)()) : m_Release(release) {}
    ~ShutdownRelease() override
    {
        pendingReleases().erase(m_Release);
        m_Release();
    }

private:
    void (*m_Release)();
};

} // namespace

void ReleaseAtToolkitShutdown(void (*release)())
{
    if (release && pendingReleases().insert(release).second)
        new ShutdownRelease(release);
}
