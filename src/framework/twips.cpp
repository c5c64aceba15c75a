// Twips, points and layout colours.
#include "framework/twips.h"

#include <cmath>

namespace vantrel {

namespace {
int RoundedRatio(long long value, long long mul, long long div) {
  long long scaled = value * mul;
  long long half = div / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / div : -((-scaled + half) / div));
}
}  // namespace

int TwipsToPixels(int twips, int dpi) {
  return RoundedRatio(twips, dpi, kTwipsPerInch);
}

int PixelsToTwips(int pixels, int dpi) {
  return RoundedRatio(pixels, kTwipsPerInch, dpi);
}

int PointsToFontHeight(double points, int dpi) {
  return -static_cast<int>(std::lround(points * dpi / 72.0));
}

LayoutColor DecodeColor(uint32_t value) {
  if ((value & 0xFF000000u) == 0x80000000u) {
    return {true, static_cast<int>(value & 0xFFu), 0};
  }
  return {false, 0, value & 0x00FFFFFFu};
}

}  // namespace vantrel
