// Layout units: twips to pixels at common DPIs, font heights, and layout colour values.
#include "framework/twips.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(Twips, ConvertsLayoutSizesAtCommonDpis) {
  struct Case { int twips, dpi, pixels; };
  const Case cases[] = {
      {9645, 96, 643}, {5715, 96, 381}, {15, 96, 1}, {0, 96, 0},  {7, 96, 0},
      {8, 96, 1},      {375, 96, 25},   {9645, 120, 804}, {9645, 144, 965}, {9645, 192, 1286},
      {-15, 96, -1},   {-8, 96, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
  EXPECT_EQ(PixelsToTwips(643, 96), 9645);
  EXPECT_EQ(PixelsToTwips(1280, 96), 19200);
  EXPECT_EQ(PixelsToTwips(1, 144), 10);
}

TEST(Twips, FontHeightsFromPointSizes) {
  EXPECT_EQ(PointsToFontHeight(8.25, 96), -11);
  EXPECT_EQ(PointsToFontHeight(13.5, 96), -18);
  EXPECT_EQ(PointsToFontHeight(9.75, 96), -13);
  EXPECT_EQ(PointsToFontHeight(12, 96), -16);
  EXPECT_EQ(PointsToFontHeight(8.25, 144), -17);
}

TEST(Twips, DecodesRgbAndSystemColours) {
  LayoutColor blue = DecodeColor(0x00FF0000u);
  EXPECT_FALSE(blue.isSystem);
  EXPECT_EQ(blue.bgr, 0x00FF0000u);  // same bit order as a COLORREF: blue in the high byte
  LayoutColor window = DecodeColor(0x80000005u);
  EXPECT_TRUE(window.isSystem);
  EXPECT_EQ(window.systemIndex, 5);
  EXPECT_TRUE(DecodeColor(0x8000000Eu).isSystem);
  EXPECT_EQ(DecodeColor(0x8000000Eu).systemIndex, 14);
  EXPECT_FALSE(DecodeColor(0x00404080u).isSystem);
}

}  // namespace
}  // namespace vantrel
