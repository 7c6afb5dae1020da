/*
 * Checks XImage loading and the DecodeImage reader. A picture's kind comes from its content, a
 * failed load leaves the image empty, and PNG and JPEG pictures decode pixel for pixel as the
 * toolkit decodes them. Damaged files are refused, without a crash or a read past their end.
 * Helpers write PNG files in memory through libpng, with a chosen colour type, depth, interlacing
 * and transparency, or write pictures to temporary files through the toolkit's own writers. A
 * written PNG's header can then be given another size with its checksum recomputed. The budget
 * tests measure the room left after pictures other cases still hold.
 */
#include "GuiTestEnvironment.h"
#include "ResourceFolder.h"
#include "ViewCaches.h"
#include "tests/runtime/FileTestFolder.h"

#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A picture of w x h written in a format under a file name of our choosing.
std::string writePicture(TempFolder const& folder, std::string const& name, juce::ImageFileFormat& format,
                         juce::Image::PixelFormat pixels = juce::Image::ARGB)
{
    // A 6 x 3 orange picture. The caller's format decides the bytes, whatever extension the name
    // has.
    juce::Image image(pixels, 6, 3, true);
    image.clear(image.getBounds(), juce::Colours::orange);
    juce::File const file(folder / name);
    juce::FileOutputStream out(file);
    EXPECT_TRUE(format.writeImageToStream(image, out));
    return file.getFullPathName().toStdString();
}

TEST(XImageLoading, PicturesAreToldByContentNotByName)
{
    TempFolder folder;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    struct Case
    {
        std::string path;
        int32_t depth;
    } const cases[] = {
        {writePicture(folder, "plain.png", png), 32},
        {writePicture(folder, "skin.bmp", png), 32}, // shipped under the name the skin asks for
        {writePicture(folder, "photo.JPG", jpeg, juce::Image::RGB), 24},
    };
    for (Case const& c : cases) {
        XImage image;
        EXPECT_EQ(image.Load(c.path.c_str()), kXNoErr) << c.path;
        EXPECT_EQ(image.GetBounds(), XRect(0, 0, 6, 3)) << c.path;
        // Pictures with alpha report 32 bits, and the RGB JPEG reports 24.
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.path;
    }
}

TEST(XImageLoading, AFailedLoadLeavesTheImageEmpty)
{
    TempFolder folder;
    juce::PNGImageFormat png;
    XImage image(writePicture(folder, "first.png", png).c_str());
    ASSERT_TRUE(image.IsValid());

    TempFolder::Write(folder / "text.png", "not a picture");
    // The image was valid before, so each failure must reset it: a missing file and a text file
    // named .png are both refused.
    for (std::string const& path : {folder / "missing.png", folder / "text.png"}) {
        EXPECT_EQ(image.Load(path.c_str()), kXErrFailed);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetBounds(), XRect());
        EXPECT_EQ(image.GetBitDepth(), 0);
        // Besides the bounds and depth, the alpha flag is cleared too, so nothing of the previous
        // picture remains.
        EXPECT_FALSE(image.hasAlphaChannel());
    }
}

TEST(XImageFormats, AlphaAndDepthFollowThePixelFormat)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        bool alpha;
        int32_t depth;
    } const cases[] = {
        {juce::Image::ARGB, true, 32},
        {juce::Image::SingleChannel, true, 32},
        {juce::Image::RGB, false, 24},
    };
    for (Case const& c : cases) {
        XImage image(juce::Image(c.format, 3, 2, true));
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha) << c.format;
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.format;
    }
}

// ---- PNG variants, read by our reader and by the toolkit's ----

struct PngVariant
{
    char const* name;
    int colour; // PNG_COLOR_TYPE_...
    int depth;  // bits a sample
    bool interlaced;
    bool transparentEntry; // a tRNS chunk: palette alpha, or one transparent colour
};

// libpng's write callback. It appends each block to the vector passed as the I/O pointer, so the
// whole file builds up in memory.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 7 x 5 picture of the variant with a different value in every sample.
std::vector<unsigned char> writePng(PngVariant const& v)
{
    constexpr int kWidth = 7, kHeight = 5;
    int const channels = v.colour == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : v.colour == PNG_COLOR_TYPE_RGB        ? 3
                         : v.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
    // The row size is rounded up to whole bytes. RGBA at 8 bits gives 7 * 4 * 8 = 224 bits, which
    // is 28 bytes. Grey at 1 bit gives 7 bits, which rounds up to 1 byte.
    size_t const rowBytes = (static_cast<size_t>(kWidth) * channels * v.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < kHeight; ++y) {
        for (size_t i = 0; i < rowBytes; ++i)
            rows[y][i] = static_cast<png_byte>(y * 37 + i * 11 + 3);
        rowPointers.push_back(rows[y].data());
    }
    // A palette or alpha table of 2 to the depth entries: 16 at 4 bits and 256 at 8 bits. It is
    // filled for every variant, but only palette pictures and tRNS chunks use it.
    int const entries = 1 << v.depth;
    std::vector<png_color> palette(static_cast<size_t>(entries));
    std::vector<png_byte> alphas(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9), static_cast<png_byte>(i * 5)};
        alphas[i] = static_cast<png_byte>(i * 17);
    }
    // The single transparent colour a tRNS chunk carries for grey or RGB pictures. Only the field
    // for the picture's colour type is read.
    png_color_16 transparent{};
    transparent.gray = 3;
    transparent.red = 40, transparent.green = 41, transparent.blue = 42;

    std::vector<unsigned char> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error. The empty vector then returned is what the tests
    // check with ASSERT_FALSE(file.empty()).
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.clear();
        return file;
    }
    png_set_write_fn(png, &file, appendBytes, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, v.depth, v.colour,
                 v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (v.colour == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), entries);
    if (v.transparentEntry)
        png_set_tRNS(png, info, alphas.data(), v.colour == PNG_COLOR_TYPE_PALETTE ? entries : 0, &transparent);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Returns an empty string when both readers agree, including when both refused the file. Otherwise
// it names the first difference: validity, then format or size, then the first pixel that differs,
// in row order.
std::string pixelFault(juce::Image const& ours, juce::Image const& toolkit)
{
    if (ours.isValid() != toolkit.isValid())
        return ours.isValid() ? "ours read a picture the toolkit refused" : "ours refused a picture the toolkit read";
    if (!ours.isValid())
        return "";
    if (ours.getFormat() != toolkit.getFormat() || ours.getBounds() != toolkit.getBounds())
        return "format or size";
    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
            if (ours.getPixelAt(x, y) != toolkit.getPixelAt(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       ours.getPixelAt(x, y).toString().toStdString() + " against " +
                       toolkit.getPixelAt(x, y).toString().toStdString();
    return "";
}

juce::Image toolkitReading(std::vector<unsigned char> const& file)
{
    // The final false makes the stream read the vector in place without copying it, so the vector
    // must outlive the decode.
    juce::MemoryInputStream stream(file.data(), file.size(), false);
    return juce::PNGImageFormat().decodeImage(stream);
}

TEST(XImagePng, EveryKindOfPngReadsAsTheToolkitReadsIt)
{
    PngVariant const variants[] = {
        {"RGBA, 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"RGB, 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"RGBA, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"palette, 4 bits", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey, 8 bits, a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    };
    for (PngVariant const& v : variants) {
        std::vector<unsigned char> const file = writePng(v);
        ASSERT_FALSE(file.empty()) << v.name;
        // Our reader is given the same bytes as the toolkit's, so any difference comes from
        // decoding alone.
        juce::Image const ours = DecodeImage(file.data(), file.size());
        EXPECT_TRUE(ours.isValid()) << v.name;
        EXPECT_EQ(pixelFault(ours, toolkitReading(file)), "") << v.name;
    }
}

TEST(XImagePng, DamagedFilesAreRefusedWithoutReadingPastThem)
{
    TempFolder folder;
    std::vector<unsigned char> const good = writePng({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    ASSERT_GT(good.size(), 60u);
    std::vector<unsigned char> badCrc = good;
    // Flipping bits in the middle of the file damages compressed data, so the chunk's checksum no
    // longer matches.
    badCrc[good.size() / 2] ^= 0x55; // inside the picture data
    // A header that claims 100,000 x 100,000 pixels (its checksum mended) before the
    // small picture's data.
    std::vector<unsigned char> huge = good;
    // In a PNG the 8-byte signature is followed by the IHDR length at 8, its type at 12, its width
    // at 16 and its height at 20. Its 13 data bytes end at 29, where the CRC of type and data
    // begins: 4 + 13 = 17 bytes from offset 12.
    png_save_uint_32(&huge[16], 100000);
    png_save_uint_32(&huge[20], 100000);
    // zlib's crc32 called with a null buffer returns the starting value. The recomputed CRC makes
    // the header look valid, so the size alone must cause the refusal.
    png_save_uint_32(&huge[29], static_cast<png_uint_32>(crc32(crc32(0, nullptr, 0), &huge[12], 17)));
    struct Case
    {
        char const* name;
        std::vector<unsigned char> file;
    } const cases[] = {
        {"cut after the header", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
        {"cut in the picture data", std::vector<unsigned char>(good.begin(), good.end() - 20)},
        {"a damaged checksum", badCrc},
        {"an enormous picture", huge},
        {"the signature alone", std::vector<unsigned char>(good.begin(), good.begin() + 8)},
    };
    for (Case const& c : cases) {
        // A copy of exactly the file's size, so that a read past its end shows under the
        // address checker.
        std::unique_ptr<unsigned char[]> const exact(new unsigned char[c.file.size()]);
        // A heap block exactly as long as the file, so any read past its end goes outside the
        // allocation, where an address checker reports it.
        std::memcpy(exact.get(), c.file.data(), c.file.size());
        EXPECT_FALSE(DecodeImage(exact.get(), c.file.size()).isValid()) << c.name;
        // A loose skin file goes the same way.
        std::string const path = folder / "damaged.png";
        TempFolder::Write(path, std::string(c.file.begin(), c.file.end()));
        XImage image;
        // The same bytes loaded from a file must be refused the same way.
        EXPECT_EQ(image.Load(path.c_str()), kXErrFailed) << c.name;
    }
}

// ---- What loaded pictures may cost ----

// A PNG of the given size with its header's checksum mended: all a decoder reads before it
// allocates the picture. A few hundred bytes of such a file can be a real, valid picture.
std::vector<unsigned char> pngClaiming(uint32_t width, uint32_t height)
{
    // Starts from a small, valid RGBA picture and changes only the header's size, as the PNG case
    // above does.
    std::vector<unsigned char> file = writePng({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    png_save_uint_32(&file[16], width);
    png_save_uint_32(&file[20], height);
    png_save_uint_32(&file[29], static_cast<png_uint_32>(crc32(crc32(0, nullptr, 0), &file[12], 17)));
    return file;
}

std::vector<unsigned char> bytesOf(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A picture of one flat colour written as PNG: small on the disc, width x height decoded.
std::string flatPng(TempFolder const& folder, std::string const& name, int width, int height)
{
    // A single flat colour compresses to a small file but decodes to the full width x height x 4
    // bytes.
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), juce::Colours::grey);
    juce::File const file(folder / name);
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    return file.getFullPathName().toStdString();
}

TEST(XImageBudget, APictureLargerThanASkinNeedsIsRefusedByItsHeaderWithItsName)
{
    TempFolder folder;
    // A JPEG header of 16,384 x 16,384 pixels; its frame header follows an application
    // segment, as in a camera's file.
    std::string const jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x4A\x46\xFF\xFF\xC0\x00\x11\x08\x40\x00\x40\x00\x03", 19) +
                             std::string(9, '\x01') + "\xFF\xD9";
    struct Case
    {
        char const* what;
        std::vector<unsigned char> file;
        char const* said; // null: loads
    } const cases[] = {
        {"PNG, 16,384 x 16,384", pngClaiming(16384, 16384), "16384 x 16384 pixels, more than 4096 on a side"},
        {"PNG, one pixel too wide", pngClaiming(4097, 1), "4097 x 1 pixels, more than 4096 on a side"},
        {"PNG, one pixel too high", pngClaiming(1, 4097), "1 x 4097 pixels, more than 4096 on a side"},
        {"JPEG, 16,384 x 16,384", bytesOf(jpeg), "16384 x 16384 pixels, more than 4096 on a side"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A loose skin file, and the same bytes as an archive entry.
        std::string const path = folder / "btn_x_lit.png";
        // Every case, even the JPEG bytes, is written under a .png name, because content decides
        // how it is read.
        TempFolder::Write(path, std::string(c.file.begin(), c.file.end()));
        {
            CapturedLog log;
            XImage image;
            EXPECT_EQ(kXErrFailed, image.Load(path.c_str()));
            // The refusal names the loose file's full path and gives the size from the header, so
            // no pixels needed decoding.
            EXPECT_NE(std::string::npos, log.Text().find("Picture " + path + " refused: " + c.said)) << log.Text();
        }
        {
            CapturedLog log;
            XImage image;
            // Loaded from memory, the entry name passed in is the name the message uses.
            EXPECT_EQ(kXErrFailed, image.Load(c.file.data(), c.file.size(), "Skins/Skin1/Images/btn_x_lit.png"));
            EXPECT_NE(std::string::npos,
                      log.Text().find(std::string("Picture Skins/Skin1/Images/btn_x_lit.png refused: ") + c.said))
                << log.Text();
        }
    }
    // The largest side allowed loads.
    XImage widest(flatPng(folder, "widest.png", 4096, 2).c_str());
    // 4096 is the largest size allowed on a side, not the first refused one.
    EXPECT_EQ(XRect(0, 0, 4096, 2), widest.GetBounds());
}

TEST(XImageBudget, PicturesHeldAtOnceStayWithinTheirBytesOfPixels)
{
    TempFolder folder;
    std::string const quarter = flatPng(folder, "quarter.png", 4096, 1024); // 16 MiB decoded
    // 4096 * 1024 * 4 bytes is 16 MiB, so four such pictures fit in 64 MiB when nothing else is
    // held.
    uint64_t constexpr kQuarter = uint64_t(4096) * 1024 * 4;
    uint64_t const before = XImage::HeldPixelBytes();
    ASSERT_LE(before, XImage::kMaxHeldPixelBytes - kQuarter) << "the cached pictures of earlier cases";
    // As many copies as fit in what earlier cases left. For example, with nothing held that is 4,
    // and with 10 MiB held it is 3.
    uint64_t const fit = (XImage::kMaxHeldPixelBytes - before) / kQuarter;

    CapturedLog log;
    std::vector<std::unique_ptr<XImage>> held;
    for (uint64_t i = 0; i < fit; ++i) {
        held.push_back(std::make_unique<XImage>(quarter.c_str()));
        ASSERT_TRUE(held.back()->IsValid()) << i;
    }
    // Each held copy counts its full decoded size, even though every copy comes from the same
    // file.
    EXPECT_EQ(before + fit * kQuarter, XImage::HeldPixelBytes());
    XImage refused;
    EXPECT_EQ(kXErrFailed, refused.Load(quarter.c_str()));
    EXPECT_NE(std::string::npos,
              log.Text().find("Picture " + quarter +
                              " refused: 4096 x 1024 pixels, past the 64 MiB of pixels that all loaded pictures may take"))
        << log.Text();
    // A picture let go, or replaced, gives its bytes back.
    held.pop_back();
    EXPECT_EQ(kXNoErr, refused.Load(quarter.c_str()));
    // A failed load also gives back the bytes of the picture the image held before, which is why
    // clearing the list brings the count back to where it started.
    EXPECT_EQ(kXErrFailed, refused.Load((folder / "missing.png").c_str()));
    held.clear();
    EXPECT_EQ(before, XImage::HeldPixelBytes());
}

// One background as large as a picture may be takes all the room, and then even the
// smallest button is refused: the refusal names the pictures that hold the room, the
// largest first, not only the small picture that did not fit.
TEST(XImageBudget, ARefusalNamesThePicturesThatHoldTheRoom)
{
    ResetViewCaches();
    TempFolder folder;
    // The room left, in pixels of 4 bytes each. With nothing else held it is 64 MiB / 4 =
    // 16,777,216 pixels: a 4096 x 4096 background and no filler.
    uint64_t const room = (XImage::kMaxHeldPixelBytes - XImage::HeldPixelBytes()) / 4; // pixels
    int const rows = static_cast<int>(std::min<uint64_t>(room / 4096, 4096));
    // rest is the pixels under one full row, taken by a picture one row high, so that together
    // they fill the budget exactly.
    int const rest = static_cast<int>(room - uint64_t(rows) * 4096);
    ASSERT_LT(rest, 4096) << "the pictures of earlier cases leave room for more than two";
    std::string const background = flatPng(folder, "bg.png", 4096, rows);
    XImage const bg(background.c_str());
    ASSERT_TRUE(bg.IsValid());
    std::unique_ptr<XImage> filler;
    std::string const fillerName = rest > 0 ? flatPng(folder, "fill.png", rest, 1) : std::string();
    if (rest > 0) {
        filler = std::make_unique<XImage>(fillerName.c_str());
        ASSERT_TRUE(filler->IsValid());
    }
    // The budget must be exactly full, so even an 18 x 18 button has no room.
    ASSERT_EQ(XImage::kMaxHeldPixelBytes, XImage::HeldPixelBytes());

    std::string const button = flatPng(folder, "btn_ok.png", 18, 18);
    CapturedLog log;
    XImage refused;
    EXPECT_EQ(kXErrFailed, refused.Load(button.c_str()));
    // The refusal also lists the pictures that hold the room, with their sizes, the largest first.
    std::string const said = "Picture " + button +
                             " refused: 18 x 18 pixels, past the 64 MiB of pixels that all loaded pictures may take; "
                             "held by " +
                             background + " (4096 x " + std::to_string(rows) + ")";
    EXPECT_NE(std::string::npos, log.Text().find(said)) << log.Text();
    if (rest > 0)
        EXPECT_NE(std::string::npos, log.Text().find(fillerName + " (" + std::to_string(rest) + " x 1)")) << log.Text();
    // A picture let go no longer counts as a holder.
    filler.reset();
    // Loading the background again fails, because freeing the filler returns fewer pixels than a
    // second background needs.
    XImage const second(background.c_str());
    EXPECT_FALSE(second.IsValid());
    // The search starts at the latest message about the background, so the filler's name from the
    // earlier message doesn't count.
    EXPECT_EQ(std::string::npos, log.Text().find("fill.png (", log.Text().rfind("Picture " + background)))
        << log.Text();
}

// A JPEG of the 7 x 5 test pattern, as the toolkit writes one.
std::vector<unsigned char> writeJpeg()
{
    juce::Image image(juce::Image::RGB, 7, 5, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x * 36), static_cast<juce::uint8>(y * 60), 200));
    juce::MemoryOutputStream out;
    EXPECT_TRUE(juce::JPEGImageFormat().writeImageToStream(image, out));
    auto const* bytes = static_cast<unsigned char const*>(out.getData());
    return std::vector<unsigned char>(bytes, bytes + out.getDataSize());
}

TEST(XImageJpeg, APictureReadsAsTheToolkitReadsIt)
{
    std::vector<unsigned char> const file = writeJpeg();
    juce::MemoryInputStream stream(file.data(), file.size(), false);
    juce::Image const toolkit = juce::JPEGImageFormat().decodeImage(stream);
    juce::Image const ours = DecodeImage(file.data(), file.size());
    EXPECT_TRUE(ours.isValid());
    // Both readers decode the same bytes, so the pixels must match exactly.
    EXPECT_EQ(pixelFault(ours, toolkit), "");
}

// The toolkit's JPEG reader let the library go on after an error, and its GIF reader ran off
// its buffers, so a damaged file crashed the program that loaded it: each case in a child
// process. GIF is not read at all.
TEST(XImageDamaged, JpegAndGifFilesNeverCrash)
{
    std::vector<unsigned char> const good = writeJpeg();
    ASSERT_GT(good.size(), 200u);
    std::vector<unsigned char> badTables = good;
    // Bytes 20 to 89 are set to 0xFF, which damages the start of the file.
    for (size_t i = 20; i < 90; ++i)
        badTables[i] = 0xFF; // the quantisation tables and what follows, all marker bytes
    TempFolder folder;
    struct Case
    {
        char const* name;
        std::vector<unsigned char> file;
    } const cases[] = {
        {"found by fuzzing", bytesOf(TempFolder::Read(ORV_REPRODUCERS "/Pictures/"
                                                      "damaged-jpeg-the-toolkit-reads-on-after-an-error.jpg"))},
        {"cut in the picture data", std::vector<unsigned char>(good.begin(), good.end() - 40)},
        {"damaged tables", badTables},
        {"the start of a file alone", std::vector<unsigned char>(good.begin(), good.begin() + 4)},
        {"a GIF whose data block is cut short",
         bytesOf(TempFolder::Read(ORV_REPRODUCERS "/Pictures/gif-data-block-cut-short.gif"))},
    };
    // Saved here and set back after the loop. The "threadsafe" style runs each case in a freshly
    // started child process, so this process's threads and toolkit state don't interfere.
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (Case const& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        std::string const path = folder / "damaged.jpg";
        TempFolder::Write(path, std::string(c.file.begin(), c.file.end()));
        // Refused, or read as far as the library could (JPEG): never a crash.
        EXPECT_EXIT(
            {
                XImage fromFile;
                fromFile.Load(path.c_str());
                XImage fromBytes;
                fromBytes.Load(c.file.data(), c.file.size(), "damaged.jpg");
                std::_Exit(fromFile.IsValid() == fromBytes.IsValid() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(XImageFormats, ImagesWithoutPixelsAreEmpty)
{
    // A zero width gives an image with no pixels, which is therefore not valid.
    XImage blank(0, 10, 0);
    EXPECT_FALSE(blank.IsValid());
    XImage sized(7, 5, 0);
    // Non-zero sizes keep their bounds.
    EXPECT_EQ(sized.GetBounds(), XRect(0, 0, 7, 5));
    char data[4] = {1, 2, 3, 4};
    // Four bytes that are not a picture leave the image invalid, whatever the name.
    EXPECT_FALSE(XImage("named", data, 4).IsValid());
}

} // namespace
