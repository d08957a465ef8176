// Checks the committed artwork in art/: the title JPEGs (1x and 2x) must be
// plain baseline JFIF the program can embed and decode, and the picture must
// keep the layout the program draws over (flat writing surface, white
// margins) at both sizes. The icon XPM must stay a small, masked 32 x 32
// image; the window icons built from it and from the SVG must be the same
// picture at every size, and the Windows icon must carry every size.

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources.h"

#ifndef ART_DIR
#error "ART_DIR must name the art folder, e.g. -DART_DIR=\"/path/to/art\""
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture's design size; the 2x file is twice that.
constexpr int kWidth = 741;
constexpr int kHeight = 250;

struct ArtJpeg {
  const char* file;
  int scale;                       // the design's coordinates times this
  std::size_t min_size, max_size;  // what embedding it may cost
};

const ArtJpeg kJpegs[] = {
    {"illustration.jpg", 1, 12000, 16000},
    {"illustration-2x.jpg", 2, 36000, 46000},
};

// Test names and failures show the file, not the struct's bytes.
void PrintTo(const ArtJpeg& jpeg, std::ostream* out) {
  *out << jpeg.file;
}

std::string artPath(const char* name) {
  return std::string(ART_DIR) + "/" + name;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Bytes& artFile(const char* name) {
  static std::map<std::string, Bytes> files;
  auto it = files.find(name);
  if (it == files.end()) it = files.emplace(name, readFile(artPath(name))).first;
  return it->second;
}

// ---------------------------------------------------------------------------
// Marker walk. libjpeg skips markers it does not care about, so COM and APPn
// segments have to be found by reading the stream ourselves.

struct Segment {
  std::uint8_t marker;
  Bytes payload;  // without the two length bytes
};

struct MarkerWalk {
  bool complete = false;  // reached EOI exactly at the end of the file
  std::string error;
  std::vector<Segment> segments;  // in file order, SOI and EOI included
};

bool isStandalone(std::uint8_t m) {
  return m == 0xD8 || m == 0xD9 || m == 0x01 || (m >= 0xD0 && m <= 0xD7);
}

MarkerWalk walkMarkers(const Bytes& b) {
  MarkerWalk w;
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) {
    w.error = "no SOI at start";
    return w;
  }
  w.segments.push_back({0xD8, {}});
  std::size_t pos = 2;
  while (pos < b.size()) {
    if (b[pos] != 0xFF) {
      w.error = "expected a marker at offset " + std::to_string(pos);
      return w;
    }
    while (pos < b.size() && b[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= b.size()) break;
    const std::uint8_t m = b[pos++];
    if (m == 0xD9) {
      w.segments.push_back({m, {}});
      w.complete = (pos == b.size());
      if (!w.complete) w.error = "data after EOI";
      return w;
    }
    if (isStandalone(m)) {
      w.segments.push_back({m, {}});
      continue;
    }
    if (pos + 2 > b.size()) break;
    const std::size_t len = (std::size_t(b[pos]) << 8) | b[pos + 1];
    if (len < 2 || pos + len > b.size()) break;
    w.segments.push_back({m, Bytes(b.begin() + pos + 2, b.begin() + pos + len)});
    pos += len;
    if (m == 0xDA) {
      // Entropy-coded data runs to the next marker that is neither a
      // stuffed zero nor a restart marker.
      while (pos + 1 < b.size()) {
        if (b[pos] == 0xFF && b[pos + 1] != 0x00 && !(b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7))
          break;
        ++pos;
      }
      if (pos + 1 >= b.size()) break;
    }
  }
  if (w.error.empty()) w.error = "stream ends before EOI";
  return w;
}

std::vector<const Segment*> segmentsWith(const MarkerWalk& w, std::uint8_t marker) {
  std::vector<const Segment*> found;
  for (const Segment& s : w.segments)
    if (s.marker == marker) found.push_back(&s);
  return found;
}

// ---------------------------------------------------------------------------
// libjpeg decode with an error manager that returns instead of exiting.

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void quiet(j_common_ptr) {}  // warnings are counted, not printed

struct Decoded {
  bool ok = false;
  std::string error;
  long warnings = 0;
  int width = 0, height = 0, components = 0;
  J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
  bool sawJfif = false;
  int jfifMajor = 0, jfifMinor = 0;
  bool progressive = false;
  Bytes rgb;

  std::uint8_t at(int x, int y, int c) const { return rgb[(std::size_t(y) * width + x) * 3 + c]; }
};

// `out` lives outside this function so its contents stay defined after a
// longjmp. `eighths` is libjpeg's scale_num over a scale_denom of 8.
void decode(const Bytes& data, Decoded& out, unsigned eighths = 8) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.output_message = quiet;
  err.message[0] = '\0';
  if (setjmp(err.jump)) {
    out.ok = false;
    out.error = err.message;
    out.warnings = err.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  out.colourSpace = cinfo.jpeg_color_space;
  out.sawJfif = cinfo.saw_JFIF_marker;
  out.jfifMajor = cinfo.JFIF_major_version;
  out.jfifMinor = cinfo.JFIF_minor_version;
  out.progressive = cinfo.progressive_mode;
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_num = eighths;
  cinfo.scale_denom = 8;
  jpeg_start_decompress(&cinfo);
  out.width = int(cinfo.output_width);
  out.height = int(cinfo.output_height);
  out.components = cinfo.output_components;
  const std::size_t stride = std::size_t(out.width) * out.components;
  out.rgb.assign(stride * out.height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  out.warnings = err.pub.num_warnings;
  out.ok = true;
  jpeg_destroy_decompress(&cinfo);
}

const Decoded& decoded(const char* name) {
  static std::map<std::string, Decoded> pictures;
  auto it = pictures.find(name);
  if (it == pictures.end()) {
    it = pictures.emplace(name, Decoded{}).first;
    decode(artFile(name), it->second);
  }
  return it->second;
}

// Every check of the picture holds for both files, the 2x one at twice the
// design's coordinates.
class IllustrationJpeg : public ::testing::TestWithParam<ArtJpeg> {
 protected:
  const Bytes& bytes() const { return artFile(GetParam().file); }
  const Decoded& picture() const { return decoded(GetParam().file); }
  int width() const { return kWidth * GetParam().scale; }
  int height() const { return kHeight * GetParam().scale; }
};

INSTANTIATE_TEST_SUITE_P(BothSizes, IllustrationJpeg, ::testing::ValuesIn(kJpegs),
                         [](const ::testing::TestParamInfo<ArtJpeg>& info) {
                           return std::string(info.param.scale == 1 ? "OneX" : "TwoX");
                         });

// ---------------------------------------------------------------------------
// JPEG container

TEST_P(IllustrationJpeg, FileSizeFitsTheEmbeddingBudget) {
  const std::size_t size = bytes().size();
  EXPECT_GE(size, GetParam().min_size);
  EXPECT_LE(size, GetParam().max_size);
}

TEST_P(IllustrationJpeg, StartsWithSoiThenJfif101App0) {
  const MarkerWalk w = walkMarkers(bytes());
  ASSERT_TRUE(w.complete) << w.error;
  ASSERT_GE(w.segments.size(), 2u);
  EXPECT_EQ(w.segments[0].marker, 0xD8);
  const Segment& app0 = w.segments[1];
  ASSERT_EQ(app0.marker, 0xE0) << "first segment after SOI must be APP0";
  ASSERT_GE(app0.payload.size(), 7u);
  EXPECT_EQ(std::string(app0.payload.begin(), app0.payload.begin() + 5), std::string("JFIF\0", 5));
  EXPECT_EQ(app0.payload[5], 1) << "JFIF major version";
  EXPECT_EQ(app0.payload[6], 1) << "JFIF minor version";
}

TEST_P(IllustrationJpeg, HasOnlyBaselineMarkersAndNoMetadata) {
  const MarkerWalk w = walkMarkers(bytes());
  ASSERT_TRUE(w.complete) << w.error;

  struct Rule {
    const char* what;
    std::uint8_t first, last;  // marker range
    std::size_t min, max;      // allowed number of segments
  };
  const Rule rules[] = {
      {"APP0 JFIF", 0xE0, 0xE0, 1, 1},
      {"APP1..APP15 (EXIF, XMP, ICC, Adobe...)", 0xE1, 0xEF, 0, 0},
      {"COM comment", 0xFE, 0xFE, 0, 0},
      {"SOF0 baseline", 0xC0, 0xC0, 1, 1},
      {"SOF1 extended sequential", 0xC1, 0xC1, 0, 0},
      {"SOF2 progressive", 0xC2, 0xC2, 0, 0},
      {"SOF3 lossless", 0xC3, 0xC3, 0, 0},
      {"SOF5..SOF7 hierarchical", 0xC5, 0xC7, 0, 0},
      {"SOF9..SOF15 arithmetic", 0xC9, 0xCB, 0, 0},
      {"SOF13..SOF15 arithmetic hierarchical", 0xCD, 0xCF, 0, 0},
      {"SOS (one scan)", 0xDA, 0xDA, 1, 1},
      {"DQT", 0xDB, 0xDB, 1, 4},
      {"DHT", 0xC4, 0xC4, 1, 8},
      {"EOI", 0xD9, 0xD9, 1, 1},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.what);
    std::size_t count = 0;
    for (const Segment& s : w.segments)
      if (s.marker >= r.first && s.marker <= r.last) ++count;
    EXPECT_GE(count, r.min);
    EXPECT_LE(count, r.max);
  }
}

TEST_P(IllustrationJpeg, FrameIs8BitYCbCrWith2x2ChromaAtItsSize) {
  const MarkerWalk w = walkMarkers(bytes());
  ASSERT_TRUE(w.complete) << w.error;
  const auto sof = segmentsWith(w, 0xC0);
  ASSERT_EQ(sof.size(), 1u);
  const Bytes& p = sof[0]->payload;
  ASSERT_EQ(p.size(), 6u + 3u * 3u);
  EXPECT_EQ(p[0], 8) << "sample precision";
  EXPECT_EQ((p[1] << 8) | p[2], height());
  EXPECT_EQ((p[3] << 8) | p[4], width());
  ASSERT_EQ(p[5], 3) << "component count";

  struct Component {
    int id, h, v;
  };
  const Component expected[] = {{1, 2, 2}, {2, 1, 1}, {3, 1, 1}};  // Y, Cb, Cr
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("component " + std::to_string(i + 1));
    const std::uint8_t* c = &p[6 + 3 * i];
    EXPECT_EQ(c[0], expected[i].id);
    EXPECT_EQ(c[1] >> 4, expected[i].h) << "horizontal sampling";
    EXPECT_EQ(c[1] & 0x0F, expected[i].v) << "vertical sampling";
  }
}

TEST_P(IllustrationJpeg, DecodesWithLibjpegWithoutWarnings) {
  const Decoded& d = picture();
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.warnings, 0);
  EXPECT_EQ(d.width, width());
  EXPECT_EQ(d.height, height());
  EXPECT_EQ(d.components, 3);
  EXPECT_EQ(d.colourSpace, JCS_YCbCr);
  EXPECT_TRUE(d.sawJfif);
  EXPECT_EQ(d.jfifMajor, 1);
  EXPECT_EQ(d.jfifMinor, 1);
  EXPECT_FALSE(d.progressive);
}

// The two checks above only mean something if a damaged file trips them.
TEST_P(IllustrationJpeg, TruncatedCopyIsNoticedByBothChecks) {
  const Bytes& full = bytes();
  ASSERT_GT(full.size(), 1000u);
  const Bytes cut(full.begin(), full.begin() + full.size() / 2);

  EXPECT_FALSE(walkMarkers(cut).complete);

  Decoded d;
  decode(cut, d);
  EXPECT_TRUE(!d.ok || d.warnings > 0) << "libjpeg accepted half a file silently";
}

// ---------------------------------------------------------------------------
// Picture content: the program writes black digits on the board and places
// controls in the white area, so those areas must be as promised.

enum class Colour { Cream, Brown, White, Blue, Yellow, Red, Dark };

const char* describe(Colour c) {
  switch (c) {
    case Colour::Cream:
      return "very light cream (every channel >= 235)";
    case Colour::Brown:
      return "brown (R > G > B, R < 200)";
    case Colour::White:
      return "near white (every channel >= 245)";
    case Colour::Blue:
      return "blue (B > R + 60, B > G)";
    case Colour::Yellow:
      return "yellow (R, G > 170, B < 120)";
    case Colour::Red:
      return "red (R > 150, G and B < 100)";
    case Colour::Dark:
      return "dark (R + G + B < 300)";
  }
  return "?";
}

bool matches(Colour c, int r, int g, int b) {
  switch (c) {
    case Colour::Cream:
      return r >= 235 && g >= 235 && b >= 235;
    case Colour::Brown:
      return r > g && g > b && r < 200;
    case Colour::White:
      return r >= 245 && g >= 245 && b >= 245;
    case Colour::Blue:
      return b > r + 60 && b > g;
    case Colour::Yellow:
      return r > 170 && g > 170 && b < 120;
    case Colour::Red:
      return r > 150 && g < 100 && b < 100;
    case Colour::Dark:
      return r + g + b < 300;
  }
  return false;
}

struct Region {
  const char* name;
  int x0, x1, y0, y1, step;  // inclusive bounds
  Colour colour;
};

const Region kRegions[] = {
    // writing surface, leaving out the pencil and fist near the left edge
    {"writing surface", 175, 725, 20, 130, 5, Colour::Cream},
    {"writing surface above the pencil", 140, 170, 20, 65, 5, Colour::Cream},
    // frame bars (the fist and pencil cover the left bar around y 85..115)
    {"frame top bar", 130, 730, 5, 5, 10, Colour::Brown},
    {"frame bottom bar", 130, 730, 141, 141, 10, Colour::Brown},
    {"frame left bar, above the fist", 122, 122, 5, 75, 5, Colour::Brown},
    {"frame left bar, below the pencil", 122, 122, 125, 140, 5, Colour::Brown},
    {"frame right bar", 736, 736, 5, 140, 5, Colour::Brown},
    // white margins
    {"under the board, right of the boy", 130, 740, 152, 249, 4, Colour::White},
    {"top-left corner above the boy", 0, 100, 0, 40, 4, Colour::White},
    // a few landmarks of the boy, so a lost or shifted figure is noticed
    {"graphite point on the board", 156, 157, 110, 110, 1, Colour::Dark},
    {"pencil body", 132, 135, 99, 100, 1, Colour::Yellow},
    {"shirt", 45, 66, 160, 172, 7, Colour::Blue},
    {"hair", 40, 70, 62, 66, 10, Colour::Brown},
    {"trainers", 44, 44, 236, 236, 1, Colour::Red},
    {"trainers (right foot)", 70, 72, 235, 236, 2, Colour::Red},
};

// A design pixel (x, y) covers (k x .. k x + k - 1, k y .. k y + k - 1) at
// scale k; the samples keep their spacing in design pixels.
TEST_P(IllustrationJpeg, RegionsHaveTheirColour) {
  const Decoded& d = picture();
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, width());
  ASSERT_EQ(d.height, height());
  const int k = GetParam().scale;
  for (const Region& r : kRegions) {
    SCOPED_TRACE(std::string(r.name) + ": expected " + describe(r.colour));
    int checked = 0, wrong = 0;
    std::string firstWrong;
    for (int y = r.y0 * k; y <= r.y1 * k + k - 1; y += r.step * k) {
      for (int x = r.x0 * k; x <= r.x1 * k + k - 1; x += r.step * k) {
        ++checked;
        const int red = d.at(x, y, 0), green = d.at(x, y, 1), blue = d.at(x, y, 2);
        if (!matches(r.colour, red, green, blue) && wrong++ == 0) {
          std::ostringstream s;
          s << "(" << x << "," << y << ") is rgb(" << red << "," << green << "," << blue << ")";
          firstWrong = s.str();
        }
      }
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, 0) << wrong << " of " << checked << " samples wrong, first " << firstWrong;
  }
}

// Chalk marks or a texture would fight with the digits drawn on top.
TEST_P(IllustrationJpeg, WritingSurfaceIsOneFlatColour) {
  const Decoded& d = picture();
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, width());
  const int k = GetParam().scale;
  const char* names[] = {"red", "green", "blue"};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(names[c]);
    int lo = 255, hi = 0;
    for (int y = 20 * k; y <= 130 * k; y += 2)
      for (int x = 175 * k; x <= 725 * k; x += 2) {
        lo = std::min<int>(lo, d.at(x, y, c));
        hi = std::max<int>(hi, d.at(x, y, c));
      }
    EXPECT_LE(hi - lo, 10) << "channel spread " << lo << ".." << hi;
  }
}

// The 2x file is the 1x picture drawn at twice the size, not a shifted or
// other drawing: libjpeg's own 4/8 decode of it, as a back end at s = 1 would
// never do but which lines the two up pixel for pixel, stays close to the 1x
// file everywhere. Measured: a mean of 0.92 and 13 far samples as rendered;
// the 2x file shifted by one design pixel gives 2.8 and 6,826 (sideways) or
// 4.8 and 13,324 (down).
TEST(Illustration2x, IsThe1xPictureAtTwiceTheSize) {
  const Decoded& one = decoded("illustration.jpg");
  ASSERT_TRUE(one.ok) << one.error;
  Decoded half;
  decode(artFile("illustration-2x.jpg"), half, 4);
  ASSERT_TRUE(half.ok) << half.error;
  ASSERT_EQ(half.width, one.width);
  ASSERT_EQ(half.height, one.height);
  long long total = 0;
  int far = 0;  // samples off by more than a JPEG's own noise
  for (std::size_t i = 0; i < one.rgb.size(); ++i) {
    const int diff = std::abs(int(one.rgb[i]) - int(half.rgb[i]));
    total += diff;
    if (diff > 64) ++far;
  }
  const double mean = double(total) / double(one.rgb.size());
  EXPECT_LT(mean, 2.0) << "mean difference per sample";
  EXPECT_LT(far, 500) << "samples off by more than 64, of " << one.rgb.size();
}

// ---------------------------------------------------------------------------
// Icon XPM, read as text the way an XPM loader does.

struct Xpm {
  std::string text;
  std::vector<std::string> strings;  // the C string literals, in order
};

Xpm loadXpm() {
  Xpm x;
  const Bytes raw = readFile(artPath("mainicon.xpm"));
  x.text.assign(raw.begin(), raw.end());
  const std::string& t = x.text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 2, "/*") == 0) {
      const std::size_t end = t.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 1;
    } else if (t[i] == '"') {
      const std::size_t end = t.find('"', i + 1);
      if (end == std::string::npos) break;
      x.strings.push_back(t.substr(i + 1, end - i - 1));
      i = end;
    }
  }
  return x;
}

TEST(IconXpm, IsA32x32MaskedImageWithFewColours) {
  const Xpm xpm = loadXpm();
  ASSERT_FALSE(xpm.text.empty()) << "cannot read " << artPath("mainicon.xpm");
  EXPECT_EQ(xpm.text.rfind("/* XPM */", 0), 0u) << "XPM3 files start with /* XPM */";
  EXPECT_NE(xpm.text.find("static const char *const mainicon_xpm[] = {"), std::string::npos);
  ASSERT_FALSE(xpm.strings.empty());

  std::istringstream values(xpm.strings[0]);
  int width = 0, height = 0, colours = 0, cpp = 0;
  values >> width >> height >> colours >> cpp;
  ASSERT_FALSE(values.fail()) << "values line: \"" << xpm.strings[0] << "\"";
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  EXPECT_LE(colours, 17) << "at most 16 colours plus None";
  ASSERT_GE(cpp, 1);
  ASSERT_EQ(xpm.strings.size(), std::size_t(1 + colours + height));

  std::set<std::string> keys, transparentKeys;
  for (int i = 0; i < colours; ++i) {
    const std::string& entry = xpm.strings[1 + i];
    SCOPED_TRACE("colour entry \"" + entry + "\"");
    ASSERT_GT(entry.size(), std::size_t(cpp));
    const std::string key = entry.substr(0, cpp);
    EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
    std::istringstream rest(entry.substr(cpp));
    std::string kind, value;
    rest >> kind >> value;
    EXPECT_EQ(kind, "c");
    if (value == "None") {
      transparentKeys.insert(key);
    } else {
      EXPECT_TRUE(value.size() == 7 && value[0] == '#' &&
                  value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
          << "value " << value;
    }
  }
  ASSERT_EQ(transparentKeys.size(), 1u) << "exactly one None colour";

  int opaque = 0;
  for (int y = 0; y < height; ++y) {
    const std::string& row = xpm.strings[1 + colours + y];
    SCOPED_TRACE("pixel row " + std::to_string(y));
    ASSERT_EQ(row.size(), std::size_t(width * cpp));
    for (int x = 0; x < width; ++x) {
      const std::string key = row.substr(std::size_t(x) * cpp, cpp);
      ASSERT_TRUE(keys.count(key)) << "undefined key '" << key << "' at x " << x;
      if (!transparentKeys.count(key)) ++opaque;
    }
  }
  // A shaped icon: the mask is used, yet most of the square is drawn.
  EXPECT_GT(opaque, 400);
  EXPECT_LT(opaque, width * height);

  struct Corner {
    const char* name;
    int x, y;
  };
  const Corner corners[] = {
      {"top left", 0, 0}, {"top right", 31, 0}, {"bottom left", 0, 31}, {"bottom right", 31, 31}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.name);
    const std::string key = xpm.strings[1 + colours + c.y].substr(std::size_t(c.x) * cpp, cpp);
    EXPECT_TRUE(transparentKeys.count(key)) << "corner should be transparent";
  }
}

// ---------------------------------------------------------------------------
// Window icons (X11's _NET_WM_ICON), as built into the programs.

std::uint32_t alphaOf(std::uint32_t argb) {
  return argb >> 24;
}

// The XPM's picture as 0xAARRGGBB: its colours opaque, None transparent.
std::vector<std::uint32_t> xpmAsArgb(const Xpm& xpm) {
  std::istringstream values(xpm.strings.at(0));
  int width = 0, height = 0, colours = 0, cpp = 0;
  values >> width >> height >> colours >> cpp;
  std::map<std::string, std::uint32_t> colour;
  for (int i = 0; i < colours; ++i) {
    const std::string& entry = xpm.strings.at(1 + i);
    std::istringstream rest(entry.substr(cpp));
    std::string kind, value;
    rest >> kind >> value;
    colour[entry.substr(0, cpp)] =
        value == "None" ? 0u
                        : 0xff000000u | std::uint32_t(std::stoul(value.substr(1), nullptr, 16));
  }
  std::vector<std::uint32_t> argb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      argb.push_back(colour.at(xpm.strings.at(1 + colours + y).substr(std::size_t(x) * cpp, cpp)));
  return argb;
}

// How much of the square the icon covers, 0..1, counting partial alpha.
double coverage(const IconPicture& icon) {
  const int n = icon.size * icon.size;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += alphaOf(icon.argb[i]) / 255.0;
  return sum / n;
}

TEST(WindowIcons, CarryEverySizeAsTheSamePicture) {
  const IconList icons = WindowIcons();
  const int expected[] = {16, 32, 48, 64};
  ASSERT_EQ(icons.count, std::size(expected));
  const IconPicture* reference = nullptr;
  for (std::size_t i = 0; i < icons.count; ++i)
    if (icons.pictures[i].size == 32) reference = &icons.pictures[i];
  ASSERT_NE(reference, nullptr);
  const double reference_coverage = coverage(*reference);

  for (std::size_t i = 0; i < icons.count; ++i) {
    const IconPicture& icon = icons.pictures[i];
    SCOPED_TRACE(std::to_string(icon.size) + " px");
    EXPECT_EQ(icon.size, expected[i]) << "smallest first";
    ASSERT_NE(icon.argb, nullptr);
    const int s = icon.size, n = s * s;
    int drawn = 0;  // at least half opaque
    std::set<std::uint32_t> colours;
    for (int p = 0; p < n; ++p) {
      if (alphaOf(icon.argb[p]) >= 128) ++drawn;
      if (alphaOf(icon.argb[p]) == 255) colours.insert(icon.argb[p]);
    }
    // A shaped cog: most of the square drawn, the corners clear, in
    // several colours (outline, faces, the yellow ring). Measured: 57 to 64 %
    // drawn.
    EXPECT_GT(drawn, n * 45 / 100);
    EXPECT_LT(drawn, n * 90 / 100);
    EXPECT_GE(colours.size(), 4u);
    const int corners[] = {0, s - 1, (s - 1) * s, n - 1};
    for (int c : corners) EXPECT_EQ(alphaOf(icon.argb[c]), 0u) << "corner pixel " << c;
    // Rendered at its own size from the same drawing, it covers as much of
    // its square as the 32 px one does.
    EXPECT_NEAR(coverage(icon), reference_coverage, 0.08);
  }
}

TEST(WindowIcons, The32PxIconIsTheXpmPicture) {
  const Xpm xpm = loadXpm();
  ASSERT_FALSE(xpm.strings.empty()) << "cannot read " << artPath("mainicon.xpm");
  const std::vector<std::uint32_t> expected = xpmAsArgb(xpm);
  ASSERT_EQ(expected.size(), 32u * 32u);
  const IconList icons = WindowIcons();
  const IconPicture* icon = nullptr;
  for (std::size_t i = 0; i < icons.count; ++i)
    if (icons.pictures[i].size == 32) icon = &icons.pictures[i];
  ASSERT_NE(icon, nullptr);
  int differing = 0;
  for (std::size_t p = 0; p < expected.size(); ++p)
    if (icon->argb[p] != expected[p] && differing++ == 0)
      ADD_FAILURE() << "first difference at (" << p % 32 << "," << p / 32 << "): " << std::hex
                    << icon->argb[p] << " instead of " << expected[p];
  EXPECT_EQ(differing, 0);
}

#ifdef WINDOWS_ICON
// ---------------------------------------------------------------------------
// The Windows build's icon file, read as the shell reads its directory.

std::uint32_t le(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t(b.at(at)) << 24) | (b.at(at + 1) << 16) | (b.at(at + 2) << 8) |
         b.at(at + 3);
}

TEST(WindowsIcon, HoldsEverySizeTheShellAsksFor) {
  const Bytes ico = readFile(WINDOWS_ICON);
  ASSERT_GE(ico.size(), 6u) << "cannot read " << WINDOWS_ICON;
  EXPECT_EQ(le(ico, 0, 2), 0u) << "reserved";
  EXPECT_EQ(le(ico, 2, 2), 1u) << "type: icon";
  const std::size_t count = le(ico, 4, 2);
  ASSERT_GE(ico.size(), 6 + 16 * count);

  // Pictures by size and bits per pixel (of the DIB, or 0 for PNG).
  std::set<std::pair<int, int>> found;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int width = ico[entry] == 0 ? 256 : ico[entry];
    const int height = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
    const std::size_t length = le(ico, entry + 8, 4), offset = le(ico, entry + 12, 4);
    SCOPED_TRACE("entry " + std::to_string(i) + ", " + std::to_string(width) + " px");
    EXPECT_EQ(width, height);
    ASSERT_LE(offset + length, ico.size());
    ASSERT_GE(length, 40u);
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::equal(std::begin(kPng), std::end(kPng), ico.begin() + offset)) {
      // IHDR holds the size, big-endian.
      EXPECT_EQ(be32(ico, offset + 16), std::uint32_t(width));
      EXPECT_EQ(be32(ico, offset + 20), std::uint32_t(height));
      found.insert({width, 0});
    } else {
      // A BITMAPINFOHEADER, twice as high for the AND mask.
      EXPECT_EQ(le(ico, offset, 4), 40u);
      EXPECT_EQ(le(ico, offset + 4, 4), std::uint32_t(width));
      EXPECT_EQ(le(ico, offset + 8, 4), std::uint32_t(2 * height));
      found.insert({width, int(le(ico, offset + 14, 2))});
    }
  }
  struct Row {
    int size;
    int bits;
  };
  // 32 px twice: the 16-colour picture for 16-colour displays, the deep one
  // for every other.
  const Row rows[] = {{16, 32}, {20, 32}, {24, 32}, {32, 4}, {32, 32},
                      {40, 32}, {48, 32}, {64, 32}, {256, 0}};
  EXPECT_EQ(found.size(), std::size(rows)) << "one image per size and depth, no others";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.size) + " px, " + std::to_string(row.bits) +
                 " bits per pixel (0: PNG)");
    EXPECT_EQ(found.count({row.size, row.bits}), 1u) << "missing";
  }
}
#endif

}  // namespace
