// Unit and colour conversions of the window layouts: twips to pixels, and colour values as layouts
// write them.
#pragma once
#include <cstdint>

namespace vantrel {

constexpr int kTwipsPerInch = 1440;

// Rounds to the nearest pixel, halves away from zero, as the layouts were laid out at 15 twips per
// pixel at 96 dpi and must land on the same pixels there.
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);

// Point sizes such as 8.25 become a font height in pixels (negative: character height, as
// CreateFont expects).
int PointsToFontHeight(double points, int dpi);

// Layout colours: 0x00BBGGRR is an RGB colour (the same bit order as a COLORREF), and
// 0x800000nn names system colour nn.
struct LayoutColor {
  bool isSystem;
  int systemIndex;  // when isSystem
  uint32_t bgr;     // when !isSystem: 0x00BBGGRR
};
LayoutColor DecodeColor(uint32_t value);

// Marks "no colour of its own" in a layout table.
constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;

}  // namespace vantrel
