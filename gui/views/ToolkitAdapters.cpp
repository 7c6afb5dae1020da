#include "gui/views/ToolkitAdapters.h"

#include <png.h>
// After <cstdio>: the library's header uses FILE without including it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "foundation/XReadFile.h"
#include "foundation/XUtf8.h"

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

namespace {

// PNG, the skins' format, is read here straight into the picture: the toolkit's reader
// goes through a second full-size buffer and clears the picture before filling it, which
// doubles the memory a start-up touches. The transforms are the toolkit's (no gamma
// correction), so the pixels are the same.

void readPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<juce::InputStream*>(png_get_io_ptr(png));
    if (length > static_cast<png_size_t>(std::numeric_limits<int>::max()) ||
        in->read(out, static_cast<int>(length)) != static_cast<int>(length))
        png_error(png, "truncated");
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

struct PngLayout
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
};

// The two steps that may jump back out of the library own no object with a destructor.
bool readPngHeader(png_structp png, png_infop info, PngLayout& layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &layout.width, &layout.height, &depth, &colour, nullptr, nullptr, nullptr);
    if (depth == 16)
        png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE || depth < 8)
        png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    bool const transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_expand(png);
    layout.alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    // The toolkit's pixels lie blue, green, red (, alpha) in memory.
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<size_t>(layout.width) * (layout.alpha ? 4 : 3);
}

bool readPngRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

// False when the picture is not for this reader (a native picture that does not lie as
// the toolkit's software pictures do); an invalid picture for a damaged file.
bool decodePng(juce::InputStream& in, juce::Image& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (png == nullptr)
        return true;
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, readPngBytes);
    bool ours = true;
    PngLayout layout;
    if (info != nullptr && readPngHeader(png, info, layout) && layout.width > 0 && layout.height > 0 &&
        layout.width <= kMaxPictureSide && layout.height <= kMaxPictureSide) {
        juce::Image image(layout.alpha ? juce::Image::ARGB : juce::Image::RGB, static_cast<int>(layout.width),
                          static_cast<int>(layout.height), false);
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
        ours = pixels.pixelStride == (layout.alpha ? 4 : 3);
        if (ours) {
            std::vector<png_bytep> rows(layout.height);
            for (png_uint_32 y = 0; y < layout.height; ++y)
                rows[y] = pixels.getLinePointer(static_cast<int>(y));
            if (readPngRows(png, info, rows.data())) {
                if (layout.alpha)
                    for (png_uint_32 y = 0; y < layout.height; ++y) {
                        auto* line = reinterpret_cast<juce::PixelARGB*>(rows[y]);
                        for (png_uint_32 x = 0; x < layout.width; ++x)
                            line[x].premultiply();
                    }
                picture = image;
            }
        }
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return ours;
}

bool isPng(juce::InputStream& in)
{
    unsigned char signature[8];
    return in.read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

uint32_t bigEndian(unsigned char const* at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | at[i];
    return value;
}

// The size in a JPEG's frame header: the markers before it are stepped over by their lengths.
bool readJpegSize(juce::InputStream& in, int64_t& width, int64_t& height)
{
    unsigned char marker[2];
    if (in.read(marker, 2) != 2 || marker[0] != 0xFF || marker[1] != 0xD8)
        return false;
    for (;;) {
        // A marker: 0xFF, any number of 0xFF fill bytes, then its code.
        if (in.read(marker, 1) != 1 || marker[0] != 0xFF)
            return false;
        int byte = 0xFF;
        while (byte == 0xFF) {
            if (in.read(marker, 1) != 1)
                return false;
            byte = marker[0];
        }
        if ((byte >= 0xD0 && byte <= 0xD7) || byte == 0x01)
            continue;
        if (byte == 0xD9 || byte == 0xDA)
            return false; // the end, or the picture data, before any frame header
        unsigned char length[2];
        if (in.read(length, 2) != 2)
            return false;
        uint32_t const segment = bigEndian(length, 2);
        if (segment < 2)
            return false;
        bool const frame = byte >= 0xC0 && byte <= 0xCF && byte != 0xC4 && byte != 0xC8 && byte != 0xCC;
        if (frame) {
            unsigned char header[5];
            if (segment < 7 || in.read(header, 5) != 5)
                return false;
            height = bigEndian(header + 1, 2);
            width = bigEndian(header + 3, 2);
            return true;
        }
        if (!in.setPosition(in.getPosition() + segment - 2))
            return false;
    }
}

bool readPictureSize(juce::InputStream& in, int64_t& width, int64_t& height)
{
    unsigned char head[24];
    int const got = in.read(head, sizeof head);
    if (got >= 24 && png_sig_cmp(head, 0, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        width = bigEndian(head + 16, 4);
        height = bigEndian(head + 20, 4);
        return true;
    }
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        in.setPosition(in.getPosition() - got);
        return readJpegSize(in, width, height);
    }
    return false;
}

bool withinBounds(juce::InputStream& in)
{
    int64_t width = 0, height = 0;
    return ReadPictureSize(in, width, height) && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// JPEG is read here too: the toolkit's reader lets the library go on after an error, which a
// damaged file turns into a crash. Errors jump back out of the library, which owns no
// object with a destructor in the steps between.
struct JpegFailure
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void jpegSaysNothing(j_common_ptr) {}

// The picture's size once the library has read the header and is ready to give rows of
// blue, green and red, as the toolkit's pictures lie.
bool startJpeg(jpeg_decompress_struct& info, JpegFailure& failure, unsigned char const* data, size_t size)
{
    if (setjmp(failure.jump))
        return false;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxPictureSide ||
        info.image_height > kMaxPictureSide)
        return false;
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    return info.output_components == 3;
}

bool readJpegRows(jpeg_decompress_struct& info, JpegFailure& failure, JSAMPROW* rows)
{
    if (setjmp(failure.jump))
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows[info.output_scanline];
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool isJpeg(juce::InputStream& in)
{
    unsigned char start[3];
    return in.read(start, 3) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

// An invalid picture for a damaged file.
juce::Image decodeJpeg(juce::InputStream& in)
{
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes);
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.output_message = jpegSaysNothing;
    jpeg_create_decompress(&info);
    juce::Image picture;
    if (startJpeg(info, failure, static_cast<unsigned char const*>(bytes.getData()), bytes.getSize())) {
        juce::Image image(juce::Image::RGB, static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                          false);
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
        if (pixels.pixelStride == 3) {
            std::vector<JSAMPROW> rows(info.output_height);
            for (JDIMENSION y = 0; y < info.output_height; ++y)
                rows[y] = pixels.getLinePointer(static_cast<int>(y));
            if (readJpegRows(info, failure, rows.data()))
                picture = image;
        }
    }
    jpeg_destroy_decompress(&info);
    return picture;
}

juce::Image decodeByContent(juce::InputStream& in)
{
    if (!withinBounds(in))
        return {};
    juce::Image picture;
    bool const png = isPng(in);
    in.setPosition(0);
    if (png && decodePng(in, picture))
        return picture;
    in.setPosition(0);
    bool const jpeg = isJpeg(in);
    in.setPosition(0);
    if (jpeg)
        return decodeJpeg(in);
    // The toolkit's GIF reader runs off its buffers on damaged files, and no skin needs GIF.
    return {};
}

} // namespace

bool ReadPictureSize(juce::InputStream& in, int64_t& width, int64_t& height)
{
    int64_t const start = in.getPosition();
    bool const read = readPictureSize(in, width, height);
    in.setPosition(start);
    return read;
}

bool ReadPictureSize(void const* data, size_t size, int64_t& width, int64_t& height)
{
    if (!data || size == 0)
        return false;
    juce::MemoryInputStream stream(data, size, false);
    return ReadPictureSize(stream, width, height);
}

juce::Image DecodeImage(void const* data, size_t size)
{
    if (!data || size == 0)
        return {};
    juce::MemoryInputStream stream(data, size, false);
    return decodeByContent(stream);
}

juce::Image DecodeImageFile(juce::File const& file)
{
    std::string bytes;
    if (XReadBoundedFile(file.getFullPathName().toRawUTF8(), XFileBound::kPicture, "picture", bytes) != kXNoErr)
        return {};
    return DecodeImage(bytes.data(), bytes.size());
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
