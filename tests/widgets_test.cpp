// Pieces of the widget layer that need no display: the application title
// rule, the error box's full-stop rule and the embedded picture's decoding.
#include <gtest/gtest.h>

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
