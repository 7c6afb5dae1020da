#pragma once
// Screenshots of a test's X display, taken with xwd and looked at region by region, and
// what the panel's settings page looks like once it has read the driver.

#include "VirtualDisplay.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

// The screen as xwd sees it, for looking at regions of it.
class ScreenShot {
public:
    explicit ScreenShot(const std::string& display, const std::string& savedAs)
    {
        const std::string x = "DISPLAY=" + display + " ";
        Capture(x + "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > " + savedAs + " 2>/dev/null");
        const std::string ppm = Capture("pngtopnm " + savedAs + " 2>/dev/null");
        int maxValue = 0, consumed = 0;
        if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width_, &height_, &maxValue, &consumed) != 3 ||
            maxValue != 255)
            return;
        const size_t start = static_cast<size_t>(consumed) + 1;
        if (ppm.size() >= start + static_cast<size_t>(width_ * height_ * 3))
            pixels_.assign(ppm.begin() + static_cast<long>(start), ppm.begin() + static_cast<long>(start) + width_ * height_ * 3);
    }
    bool Valid() const { return !pixels_.empty(); }
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
            return 0;
        const size_t i = static_cast<size_t>((y * width_ + x) * 3);
        return (uint32_t(uint8_t(pixels_[i])) << 16) | (uint32_t(uint8_t(pixels_[i + 1])) << 8) | uint8_t(pixels_[i + 2]);
    }
    // The share of a region's pixels that are light (all three channels at least 0xd8),
    // or exactly `colour` when one is given.
    double Share(int x, int y, int width, int height, int64_t colour = -1) const
    {
        int hits = 0, all = 0;
        for (int py = y; py < y + height; ++py)
            for (int px = x; px < x + width; ++px, ++all) {
                const uint32_t c = At(px, py);
                hits += colour >= 0 ? c == static_cast<uint32_t>(colour)
                                    : ((c >> 16) & 0xff) >= 0xd8 && ((c >> 8) & 0xff) >= 0xd8 && (c & 0xff) >= 0xd8;
            }
        return all ? double(hits) / all : 0.0;
    }

    // The share of a region's pixels that are dark (all three channels below 0x50).
    double DarkShare(int x, int y, int width, int height) const
    {
        int hits = 0, all = 0;
        for (int py = y; py < y + height; ++py)
            for (int px = x; px < x + width; ++px, ++all) {
                const uint32_t c = At(px, py);
                hits += ((c >> 16) & 0xff) < 0x50 && ((c >> 8) & 0xff) < 0x50 && (c & 0xff) < 0x50;
            }
        return all ? double(hits) / all : 0.0;
    }

private:
    int width_ = 0, height_ = 0;
    std::string pixels_;
};

// Takes screenshots (the last one saved as `savedAs`) until `seen` holds of one, for at
// most `waitMs`: a slow program (a sanitizer build on a busy machine) is waited for,
// a quick one is not.
inline bool ScreenShows(const std::string& display, const std::string& savedAs, int waitMs,
                        const std::function<bool(const ScreenShot&)>& seen)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        ScreenShot shot(display, savedAs);
        if (shot.Valid() && seen(shot))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// Where the sample-rate box stands on the panel's page (pixels from the client area's top
// left corner; the menu bar above it is 22 high).
constexpr int kRateX = 114, kRateY = 256, kRateWidth = 105, kRateHeight = 22;

// The rate box's list is open under it (its left edge at `x`, its top at `y` on the
// screen): white, or lit where an entry is chosen.
inline bool ListUnderTheBox(const ScreenShot& shot, int x, int y)
{
    return shot.Share(x + 4, y + 3, kRateWidth - 8, 40, 0xffffff) + shot.Share(x + 4, y + 3, kRateWidth - 8, 40, 0xcce8ff) > 0.6;
}

// The page has read the driver and is drawn once its rate shows: dark text in a white box.
inline bool PageShowsItsRate(const ScreenShot& shot, int frameX, int frameY)
{
    const int x = frameX + kRateX, y = frameY + 22 + kRateY;
    const double white = shot.Share(x + 4, y + 4, kRateWidth - kRateHeight, kRateHeight - 8, 0xffffff);
    return white > 0.5 && white < 0.98;
}
