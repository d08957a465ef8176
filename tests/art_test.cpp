// Checks the committed artwork in art/: the title JPEG must be a plain
// baseline JFIF the program can embed and decode, and the picture must keep
// the layout the program draws over (flat writing surface, white margins).
// The icon XPM must stay a small, masked 32 x 32 image.

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef ART_DIR
#error "ART_DIR must name the art folder, e.g. -DART_DIR=\"/path/to/art\""
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 741;
constexpr int kHeight = 250;

std::string artPath(const char* name) {
  return std::string(ART_DIR) + "/" + name;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Bytes& illustration() {
  static const Bytes bytes = readFile(artPath("illustration.jpg"));
  return bytes;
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

// `out` lives outside this function so its contents stay defined after a longjmp.
void decode(const Bytes& data, Decoded& out) {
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

const Decoded& decodedIllustration() {
  static const Decoded d = [] {
    Decoded r;
    decode(illustration(), r);
    return r;
  }();
  return d;
}

// ---------------------------------------------------------------------------
// JPEG container

TEST(IllustrationJpeg, FileSizeFitsTheEmbeddingBudget) {
  const std::size_t size = illustration().size();
  EXPECT_GE(size, 12000u);
  EXPECT_LE(size, 16000u);
}

TEST(IllustrationJpeg, StartsWithSoiThenJfif101App0) {
  const MarkerWalk w = walkMarkers(illustration());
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

TEST(IllustrationJpeg, HasOnlyBaselineMarkersAndNoMetadata) {
  const MarkerWalk w = walkMarkers(illustration());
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

TEST(IllustrationJpeg, FrameIs8Bit741x250YCbCrWith2x2Chroma) {
  const MarkerWalk w = walkMarkers(illustration());
  ASSERT_TRUE(w.complete) << w.error;
  const auto sof = segmentsWith(w, 0xC0);
  ASSERT_EQ(sof.size(), 1u);
  const Bytes& p = sof[0]->payload;
  ASSERT_EQ(p.size(), 6u + 3u * 3u);
  EXPECT_EQ(p[0], 8) << "sample precision";
  EXPECT_EQ((p[1] << 8) | p[2], kHeight);
  EXPECT_EQ((p[3] << 8) | p[4], kWidth);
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

TEST(IllustrationJpeg, DecodesWithLibjpegWithoutWarnings) {
  const Decoded& d = decodedIllustration();
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.warnings, 0);
  EXPECT_EQ(d.width, kWidth);
  EXPECT_EQ(d.height, kHeight);
  EXPECT_EQ(d.components, 3);
  EXPECT_EQ(d.colourSpace, JCS_YCbCr);
  EXPECT_TRUE(d.sawJfif);
  EXPECT_EQ(d.jfifMajor, 1);
  EXPECT_EQ(d.jfifMinor, 1);
  EXPECT_FALSE(d.progressive);
}

// The two checks above only mean something if a damaged file trips them.
TEST(IllustrationJpeg, TruncatedCopyIsNoticedByBothChecks) {
  const Bytes& full = illustration();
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

TEST(IllustrationPixels, RegionsHaveTheirColour) {
  const Decoded& d = decodedIllustration();
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, kWidth);
  ASSERT_EQ(d.height, kHeight);
  for (const Region& r : kRegions) {
    SCOPED_TRACE(std::string(r.name) + ": expected " + describe(r.colour));
    int checked = 0, wrong = 0;
    std::string firstWrong;
    for (int y = r.y0; y <= r.y1; y += r.step) {
      for (int x = r.x0; x <= r.x1; x += r.step) {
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
TEST(IllustrationPixels, WritingSurfaceIsOneFlatColour) {
  const Decoded& d = decodedIllustration();
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, kWidth);
  const char* names[] = {"red", "green", "blue"};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(names[c]);
    int lo = 255, hi = 0;
    for (int y = 20; y <= 130; y += 2)
      for (int x = 175; x <= 725; x += 2) {
        lo = std::min<int>(lo, d.at(x, y, c));
        hi = std::max<int>(hi, d.at(x, y, c));
      }
    EXPECT_LE(hi - lo, 10) << "channel spread " << lo << ".." << hi;
  }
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

}  // namespace
