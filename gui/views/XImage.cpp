/*
 * Pictures are admitted by the size their header gives, before decoding, against a limit on each
 * side and a limit on the pixel bytes held by every image together. That total lives in an atomic
 * counter. A map under a mutex, keyed by each image's address, says who holds the bytes. Each load
 * first releases the old count, then admits the picture, decodes it and counts it. The destructor
 * releases the count.
 */
#include "gui/views/XImage.h"

#include "foundation/XLog.h"
#include "foundation/XReadFile.h"
#include "gui/views/ToolkitAdapters.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The sum of m_Held over every counted image: count adds to it and release takes it away.
std::atomic<uint64_t> gHeldPixelBytes{0};

// Which pictures hold the bytes counted, so that a refusal names what takes the room: one
// large background can leave no room for the smallest button.
struct HeldPicture
{
    std::string name;
    int64_t width;
    int64_t height;
    uint64_t bytes;
};

std::mutex gHeldLock;

std::map<XImage const*, HeldPicture>& heldPictures()
{
    // The map is made once and never destroyed, so images released while the program ends still
    // find it.
    static auto* held = new std::map<XImage const*, HeldPicture>();
    return *held;
}

// "a.png (4096 x 4096), b.png (18 x 18) and 3 others": the largest first.
std::string largestHolders()
{
    std::vector<HeldPicture> largest;
    {
        std::lock_guard<std::mutex> lock(gHeldLock);
        for (auto const& entry : heldPictures())
            largest.push_back(entry.second);
    }
    size_t constexpr kNamed = 3;
    size_t const named = std::min(largest.size(), kNamed);
    // The entries were copied under the lock, so the sorting and the text are made without holding
    // it. Only the first `named` entries are ordered, largest bytes first.
    std::partial_sort(largest.begin(), largest.begin() + static_cast<std::ptrdiff_t>(named), largest.end(),
                      [](HeldPicture const& a, HeldPicture const& b) { return a.bytes > b.bytes; });
    std::string text;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            text += i + 1 == named && largest.size() == named ? " and " : ", ";
        text += largest[i].name + " (" + std::to_string(largest[i].width) + " x " + std::to_string(largest[i].height) +
                ")";
    }
    if (largest.size() > named)
        text += " and " + std::to_string(largest.size() - named) + (largest.size() - named == 1 ? " other" : " others");
    return text;
}

// Said on standard error, for whoever started the program, and in its log.
void refuse(char const* name, int64_t width, int64_t height, std::string const& why)
{
    char line[4000];
    // The name is capped at 1000 characters and the reason at 2900, so the fixed words still fit
    // in the 4000-byte line.
    std::snprintf(line, sizeof line, "Picture %.1000s refused: %lld x %lld pixels, %.2900s", name ? name : "(unnamed)",
                  static_cast<long long>(width), static_cast<long long>(height), why.c_str());
    std::fprintf(stderr, "%s\n", line);
    WriteLog("%s", line);
}

} // namespace

XImage::XImage() = default;

// Pictures made by this constructor or by size never go through count, so HeldPixelBytes leaves
// them out.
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

XImage::~XImage()
{
    release();
}

uint64_t XImage::HeldPixelBytes()
{
    return gHeldPixelBytes.load();
}

// The refusal texts spell out 4096 and 64 MiB. Changing a bound stops the build until those texts
// agree with it.
static_assert(kMaxPictureSide == 4096 && XImage::kMaxHeldPixelBytes == uint64_t(64) << 20,
              "the refusals below name the bounds");

bool XImage::admit(char const* name, bool sized, int64_t width, int64_t height)
{
    if (!sized)
        return true; // no picture the toolkit reads: decoding finds nothing
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        refuse(name, width, height, "more than 4096 on a side");
        return false;
    }
    // At most 4096 on a side here. A 4096 x 4096 picture needs 67,108,864 bytes, the whole bound,
    // so it is admitted only while nothing else is held.
    uint64_t const bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // The test is strictly greater, so a total that lands exactly on the bound is admitted.
    if (gHeldPixelBytes.load() + bytes > kMaxHeldPixelBytes) {
        std::string const holders = largestHolders();
        refuse(name, width, height,
               "past the 64 MiB of pixels that all loaded pictures may take" +
                   (holders.empty() ? std::string() : "; held by " + holders));
        return false;
    }
    return true;
}

void XImage::release()
{
    // Images that were never counted return here, without taking the lock.
    if (m_Held == 0)
        return;
    gHeldPixelBytes -= m_Held;
    m_Held = 0;
    std::lock_guard<std::mutex> lock(gHeldLock);
    heldPictures().erase(this);
}

XStatus XImage::Load(char const* path)
{
    // The old picture and its count go first, so every failing path leaves the image empty and
    // uncounted.
    m_Image = juce::Image();
    release();
    if (!path || !*path)
        return kXErrFailed;
    XString unixPath(path);
    unixPath.ReplaceChar('\\', '/');
    // A relative path is taken from the current working directory.
    juce::File const file = juce::File::getCurrentWorkingDirectory().getChildFile(ToJuceString(unixPath.CStr()));
    // Read once, through the bounded reader (a pipe or a device in a picture's place is
    // refused, never waited on); the header is then judged from the bytes in memory.
    std::string bytes;
    if (XReadBoundedFile(file.getFullPathName().toRawUTF8(), XFileBound::kPicture, "picture", bytes) != kXNoErr)
        return kXErrFailed;
    // The path as given names the picture in the log.
    return Load(bytes.data(), bytes.size(), path);
}

XStatus XImage::Load(void const* data, size_t size, char const* name)
{
    m_Image = juce::Image();
    release();
    int64_t width = 0, height = 0;
    bool const sized = ReadPictureSize(data, size, width, height);
    if (!admit(name, sized, width, height))
        return kXErrFailed;
    m_Image = DecodeImage(data, size);
    // The count uses the decoded size, not the header's, and only a valid picture is counted.
    count(name);
    return m_Image.isValid() ? kXNoErr : kXErrFailed;
}

void XImage::count(char const* name)
{
    if (!m_Image.isValid())
        return;
    m_Held = static_cast<uint64_t>(m_Image.getWidth()) * static_cast<uint64_t>(m_Image.getHeight()) * 4;
    gHeldPixelBytes += m_Held;
    std::lock_guard<std::mutex> lock(gHeldLock);
    heldPictures()[this] = HeldPicture{name ? name : "(unnamed)", m_Image.getWidth(), m_Image.getHeight(), m_Held};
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
