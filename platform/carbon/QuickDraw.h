#pragma once
// The original's screen rectangle: four 16-bit edges in the order top, left, bottom,
// right. Only the view system's conversions and desktop rectangle still use it.

#include <cstdint>

struct Rect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};
