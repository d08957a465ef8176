// Pieces of the widget layer that need no display: the application title
// rule, the error box's full-stop rule and the embedded pictures' decoding,
// at full size and at every screen scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application.h"
#include "jpeg.h"
#include "resources.h"

TEST(TitleFromFileName, FollowsTheRunningFile) {
  struct Row {
    const char* name;
    const char* path;
    const char* title;
  };
  const Row rows[] = {
      {"as delivered", "/usr/local/bin/fractadd", "fractadd"},
      {"capitals keep only the first", "/opt/FRACTSUB", "Fractsub"},
      {"mixed case", "FractAdd", "Fractadd"},
      {"cut at the first dot", "/x/fractadd.old.exe", "fractadd"},
      {"a dot in a folder is not the name's", "/home/a.b/fractsub", "fractsub"},
      {"Cyrillic capitals", "/x/ДРОБИ", "Дроби"},
      {"Cyrillic first letter stays as it is", "/x/дРОБИ.v2", "дроби"},
      {"Latin-1 letters", "/x/ÉCOLE", "École"},
      {"a stray byte is kept",
       "/x/A\xff"
       "B",
       "A\xff"
       "b"},
      {"name starting with a dot", "/x/.hidden", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::TitleFromFileName(row.path), row.title);
  }
}

TEST(EmbeddedIllustration, DecodesToItsStatedSize) {
  const widgets::JpegInfo header =
      widgets::ReadJpegHeader(kIllustrationJpeg, kIllustrationJpeg_size);
  ASSERT_TRUE(header.ok);
  EXPECT_EQ(header.width, 741);
  EXPECT_EQ(header.height, 250);

  widgets::JpegInfo info;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(widgets::DecodeJpeg(kIllustrationJpeg, kIllustrationJpeg_size, info, rgb));
  EXPECT_EQ(rgb.size(), 741u * 250u * 3u);
  // The top-left corner is white, so the picture has no border on the window.
  EXPECT_GE(rgb[0], 245);
  EXPECT_GE(rgb[1], 245);
  EXPECT_GE(rgb[2], 245);
}

TEST(EmbeddedIllustration, DamagedDataIsRefusedWithoutCrashing) {
  struct Row {
    const char* name;
    std::size_t size;  // how much of the picture is kept
    bool header_ok;
  };
  const Row rows[] = {
      {"nothing", 0, false},
      {"a few bytes", 10, false},
      {"header only", 700, true},
      {"half the picture", kIllustrationJpeg_size / 2, true},
      {"all but the last byte", kIllustrationJpeg_size - 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<unsigned char> part(kIllustrationJpeg, kIllustrationJpeg + row.size);
    const widgets::JpegInfo header = widgets::ReadJpegHeader(part.data(), part.size());
    EXPECT_EQ(header.ok, row.header_ok);
    widgets::JpegInfo info;
    std::vector<unsigned char> rgb;
    EXPECT_FALSE(widgets::DecodeJpeg(part.data(), part.size(), info, rgb));
    EXPECT_TRUE(rgb.empty());
  }
}

TEST(WithFullStop, AppendsOnlyAfterCharactersSortingAboveTheStop) {
  struct Row {
    const char* name;
    std::string in, out;
  };
  const Row rows[] = {
      {"conversion message", "'' is not a valid integer value", "'' is not a valid integer value."},
      {"already a full stop", "Done.", "Done."},
      {"ends in a digit", "code 7", "code 7."},
      {"ends in a comma sorts below", "wait,", "wait,"},
      {"ends in an exclamation mark sorts below", "stop!", "stop!"},
      {"ends in a Cyrillic letter", "ошибка", "ошибка."},
      {"empty stays empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::WithFullStop(row.in), row.out);
  }
}

// Decoding in bands straight into BGRX pixels gives the same picture as the
// RGB decode, whatever the band height, each row exactly once and in order.
TEST(EmbeddedIllustration, BandsOfBgrxPixelsMatchTheRgbDecode) {
  widgets::JpegInfo info;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(widgets::DecodeJpeg(kIllustrationJpeg, kIllustrationJpeg_size, info, rgb));
  const int w = info.width, h = info.height;
  const std::size_t stride = static_cast<std::size_t>(w) * 4 + 12;  // rows may be padded
  struct Row {
    const char* name;
    int band_rows;
  };
  const Row rows[] = {
      {"one row at a time", 1},
      {"bands that do not divide the height", 7},
      {"the bands the window uses", 32},
      {"the whole picture at once", 250},
      {"a buffer taller than the picture", 1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<unsigned char> band(stride * static_cast<std::size_t>(row.band_rows), 0);
    std::vector<unsigned char> picture(static_cast<std::size_t>(w) * h * 3, 0);
    int next = 0;
    bool in_order = true;
    ASSERT_TRUE(widgets::DecodeJpegBgrxBands(
        kIllustrationJpeg, kIllustrationJpeg_size, w, h, band.data(), stride, row.band_rows,
        [&](int first, int count) {
          in_order = in_order && first == next && count >= 1 && count <= row.band_rows;
          next = first + count;
          for (int y = 0; y < count; ++y)
            for (int x = 0; x < w; ++x) {
              const unsigned char* p = band.data() + stride * y + 4 * x;
              unsigned char* q = picture.data() + (static_cast<std::size_t>(first + y) * w + x) * 3;
              q[0] = p[2];
              q[1] = p[1];
              q[2] = p[0];
            }
        }));
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next, h);
    EXPECT_TRUE(picture == rgb);
  }
}

TEST(EmbeddedIllustration, BgrxDecodeRefusesDamagedDataAndWrongSizes) {
  struct Row {
    const char* name;
    std::size_t size;
    int width, height;
  };
  const Row rows[] = {
      {"half the picture", kIllustrationJpeg_size / 2, 741, 250},
      {"all but the last byte", kIllustrationJpeg_size - 1, 741, 250},
      {"a narrower buffer", kIllustrationJpeg_size, 740, 250},
      {"a shorter buffer", kIllustrationJpeg_size, 741, 249},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t stride = static_cast<std::size_t>(row.width) * 4;
    std::vector<unsigned char> pixels(stride * row.height);
    EXPECT_FALSE(widgets::DecodeJpegBgrx(kIllustrationJpeg, row.size, row.width, row.height,
                                         pixels.data(), stride));
  }
}

// A scale outside libjpeg's eighths, or a buffer of the unscaled size for a
// scaled decode, is refused rather than decoded into the wrong rows.
TEST(ScaledIllustration, RefusesScalesLibjpegLacksAndUnscaledBuffers) {
  struct Row {
    const char* name;
    int eighths;
    int width, height;  // the buffer's
  };
  const Row rows[] = {
      {"no scale at all", 0, 1482, 500},
      {"a negative scale", -8, 1482, 500},
      {"one eighth above the largest", 17, 2964, 1000},
      {"the unscaled size at 5/8", 5, 1482, 500},
      {"the exact product at 5/8 instead of libjpeg's rounded-up size", 5, 926, 312},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t stride = static_cast<std::size_t>(row.width) * 4;
    std::vector<unsigned char> band(stride * 32);
    bool called = false;
    EXPECT_FALSE(widgets::DecodeJpegBgrxBands(
        kIllustration2xJpeg, kIllustration2xJpeg_size, row.width, row.height, band.data(), stride,
        32, [&](int, int) { called = true; }, row.eighths));
    EXPECT_FALSE(called);
  }
  EXPECT_FALSE(widgets::ReadJpegHeader(kIllustration2xJpeg, kIllustration2xJpeg_size, 0).ok);
  EXPECT_FALSE(widgets::ReadJpegHeader(kIllustration2xJpeg, kIllustration2xJpeg_size, 17).ok);
}

// Each window scale gets the file, the eighths and the size in the table, and
// decoding at that choice really gives that size, the same pixels into BGRX
// bands, into one BGRX buffer and as RGB rows, with the board where the
// scaled layout expects it.
TEST(ScaledIllustration, EachScaleDecodesToItsSize) {
  struct Row {
    const char* name;
    int quarters;  // s = quarters / 4
    bool two_x;
    int eighths;
    int width, height;
  };
  // libjpeg rounds up: 1482 * 5 / 8 = 926.25 and 500 * 5 / 8 = 312.5.
  const Row rows[] = {
      {"1: the 1x file as it stands", 4, false, 8, 741, 250},
      {"1.25: 5/8 of the 2x file, rounded up", 5, true, 5, 927, 313},
      {"1.5: 6/8, width rounded up", 6, true, 6, 1112, 375},
      {"1.75: 7/8, both rounded up", 7, true, 7, 1297, 438},
      {"2: the 2x file as it stands", 8, true, 8, 1482, 500},
      {"3: 12/8", 12, true, 12, 2223, 750},
      {"4: 16/8, the largest libjpeg offers", 16, true, 16, 2964, 1000},
      {"4.25: still 16/8", 17, true, 16, 2964, 1000},
      {"6: still 16/8", 24, true, 16, 2964, 1000},
  };
  const widgets::JpegPair pair{kIllustrationJpeg, kIllustrationJpeg_size, kIllustration2xJpeg,
                               kIllustration2xJpeg_size};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const widgets::Scale s = widgets::Scale::FromQuarters(row.quarters);
    const widgets::JpegChoice choice = widgets::ChooseScaledJpeg(s, pair);
    ASSERT_TRUE(choice.ok);
    EXPECT_EQ(choice.data, row.two_x ? kIllustration2xJpeg : kIllustrationJpeg);
    EXPECT_EQ(choice.size, row.two_x ? kIllustration2xJpeg_size : kIllustrationJpeg_size);
    EXPECT_EQ(choice.eighths, row.eighths);
    EXPECT_EQ(choice.width, row.width);
    EXPECT_EQ(choice.height, row.height);
    // Up to 4x the picture covers the control scaled from 741 x 250, and is
    // at most the one column wider that libjpeg's rounding up adds (at 1.25,
    // 2.25, 3.25): a back end clips, it never pads.
    if (row.quarters <= 16) {
      EXPECT_GE(choice.width - widgets::ScaleValue(741, s), 0);
      EXPECT_LE(choice.width - widgets::ScaleValue(741, s), 1);
      EXPECT_EQ(choice.height, widgets::ScaleValue(250, s));
    }

    const int w = choice.width, h = choice.height;
    constexpr int kBand = 32;
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    std::vector<unsigned char> band(stride * kBand);
    std::vector<unsigned char> bgr(static_cast<std::size_t>(w) * h * 3);
    int next = 0;
    ASSERT_TRUE(widgets::DecodeJpegBgrxBands(
        choice.data, choice.size, w, h, band.data(), stride, kBand,
        [&](int first, int count) {
          EXPECT_EQ(first, next);
          next = first + count;
          for (int y = 0; y < count; ++y)
            for (int x = 0; x < w; ++x)
              std::copy_n(band.data() + stride * y + 4 * x, 3,
                          bgr.data() + (static_cast<std::size_t>(first + y) * w + x) * 3);
        },
        choice.eighths));
    EXPECT_EQ(next, h);

    // The whole picture at once, as into a DIB section, gives the same pixels.
    std::vector<unsigned char> whole(stride * h);
    ASSERT_TRUE(widgets::DecodeJpegBgrx(choice.data, choice.size, w, h, whole.data(), stride,
                                        choice.eighths));
    int pixels_differing = 0;
    for (std::size_t p = 0; p < static_cast<std::size_t>(w) * h; ++p)
      if (!std::equal(bgr.begin() + 3 * p, bgr.begin() + 3 * p + 3, whole.begin() + 4 * p))
        ++pixels_differing;
    EXPECT_EQ(pixels_differing, 0);

    widgets::JpegInfo info;
    int rows_seen = 0, rows_differing = 0;
    ASSERT_TRUE(widgets::DecodeJpegRows(
        choice.data, choice.size, info,
        [&](int y, const unsigned char* rgb) {
          ++rows_seen;
          const unsigned char* q = bgr.data() + static_cast<std::size_t>(y) * w * 3;
          for (int x = 0; x < w; ++x)
            if (rgb[3 * x] != q[3 * x + 2] || rgb[3 * x + 1] != q[3 * x + 1] ||
                rgb[3 * x + 2] != q[3 * x]) {
              ++rows_differing;
              break;
            }
        },
        choice.eighths));
    EXPECT_EQ(info.width, w);
    EXPECT_EQ(info.height, h);
    EXPECT_EQ(rows_seen, h);
    EXPECT_EQ(rows_differing, 0);

    // Design (1x) points of the picture, found at the decoded picture's own
    // scale (up to 4x above s = 4).
    struct Point {
      const char* what;
      int x, y;
      bool cream;  // else brown
    };
    const Point points[] = {
        {"the writing surface", 430, 70, true},
        {"the board's bottom bar", 430, 141, false},
        {"the board's right bar", 736, 70, false},
    };
    for (const Point& p : points) {
      SCOPED_TRACE(p.what);
      const int x = p.x * w / 741, y = p.y * h / 250;
      const unsigned char* px = bgr.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      const int b = px[0], g = px[1], r = px[2];
      if (p.cream) {
        EXPECT_TRUE(r >= 235 && g >= 235 && b >= 235) << r << "," << g << "," << b;
      } else {
        EXPECT_TRUE(r > g && g > b && r < 200) << r << "," << g << "," << b;
      }
    }
  }
}

// At s = 1 the 2x file is never read, so it cannot cost start-up time there;
// above 1 the 1x file is not needed.
TEST(ScaledIllustration, ReadsOnlyTheChosenFile) {
  struct Row {
    const char* name;
    int quarters;
    bool one_x_present, two_x_present;
    bool ok;
  };
  const Row rows[] = {
      {"1 without the 2x file", 4, true, false, true},
      {"1 without the 1x file", 4, false, true, false},
      {"2 without the 1x file", 8, false, true, true},
      {"1.25 without the 2x file", 5, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const widgets::JpegPair pair{row.one_x_present ? kIllustrationJpeg : nullptr,
                                 row.one_x_present ? kIllustrationJpeg_size : 0,
                                 row.two_x_present ? kIllustration2xJpeg : nullptr,
                                 row.two_x_present ? kIllustration2xJpeg_size : 0};
    EXPECT_EQ(widgets::ChooseScaledJpeg(widgets::Scale::FromQuarters(row.quarters), pair).ok,
              row.ok);
  }
}
