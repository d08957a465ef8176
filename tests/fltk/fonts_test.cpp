// Face resolution under the system's fontconfig rules, also against private
// font folders: every design face resolves to a face that writes Russian,
// the metric-compatible faces stand in for missing Microsoft ones, and real
// ones win where installed. Needs fontconfig only, no display.
#include "fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kFaces[] = {"Times New Roman", "Arial", "MS Sans Serif"};
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
const fs::path kLiberation = "/usr/share/fonts/truetype/liberation";

// Reads the font file itself: does it have every letter of the Russian
// alphabet?
bool FileWritesRussian(const std::string& file) {
  int count = 0;
  FcPattern* font =
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
  if (font == nullptr) return false;
  FcCharSet* chars = nullptr;
  bool all = FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch;
  for (FcChar32 c = 0x410; all && c <= 0x44f; ++c) all = FcCharSetHasChar(chars, c);
  all = all && FcCharSetHasChar(chars, 0x401) && FcCharSetHasChar(chars, 0x451);  // Ё ё
  FcPatternDestroy(font);
  return all;
}

// A font folder and a cache folder of the test's own, so that nothing is
// scanned into or read from the system's caches, under the system's rules
// (Debian's conf.d: the metric aliases, the preferred faces, the rendering).
class FontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fonts_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    fs::create_directory(root_ / "fonts");
    fs::create_directory(root_ / "cache");
  }
  void TearDown() override {
    if (config_ != nullptr) FcConfigDestroy(config_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void Add(const fs::path& file) {
    ASSERT_TRUE(fs::exists(file)) << file << " is not installed";
    fs::create_symlink(file, root_ / "fonts" / file.filename());
  }
  void AddAll(const fs::path& folder) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is not installed";
    for (const auto& entry : fs::directory_iterator(folder)) Add(entry.path());
  }

  FcConfig* Config(const char* extra = "") {
    const std::string xml = "<?xml version=\"1.0\"?><fontconfig><dir>" +
                            (root_ / "fonts").string() + "</dir><cachedir>" +
                            (root_ / "cache").string() + "</cachedir>" + extra +
                            "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>"
                            "</fontconfig>";
    config_ = FcConfigCreate();
    EXPECT_TRUE(FcConfigParseAndLoadFromMemory(
        config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue));
    EXPECT_TRUE(FcConfigBuildFonts(config_));
    return config_;
  }

  fs::path root_;
  FcConfig* config_ = nullptr;
};

struct Expected {
  const char* face;
  const char* family;
};

void ExpectFaces(FcConfig* config, const std::vector<Expected>& rows) {
  for (const Expected& row : rows) {
    SCOPED_TRACE(row.face);
    widgets::ResolvedFace got;
    ASSERT_TRUE(widgets::ResolveFace(config, row.face, got));
    EXPECT_EQ(got.family, row.family);
    EXPECT_TRUE(FileWritesRussian(got.file)) << got.file << " cannot write Russian";
  }
}

}  // namespace

// The installation the layout is measured in, with the system's own
// configuration.
TEST(FontConfig, TheSystemGivesTheMetricCompatibleFaces) {
  ASSERT_TRUE(FcInit());
  ExpectFaces(FcConfigGetCurrent(), {{"Times New Roman", "Liberation Serif"},
                                     {"Arial", "Liberation Sans"},
                                     {"MS Sans Serif", "DejaVu Sans"}});
}

// A machine with the DejaVu faces only, DejaVu Math TeX Gyre among them: it
// has no Cyrillic, so it must never be picked.
TEST_F(FontFolder, OnlyDejaVuGivesFacesThatWriteRussian) {
  AddAll(kDejaVu);
  ASSERT_TRUE(fs::exists(root_ / "fonts" / "DejaVuMathTeXGyre.ttf"));
  ExpectFaces(Config(), {{"Times New Roman", "DejaVu Serif"},
                         {"Arial", "DejaVu Sans"},
                         {"MS Sans Serif", "DejaVu Sans"}});
}

// No face of the families asked for: whatever writes Russian comes before
// a nearer name that cannot.
TEST_F(FontFolder, AFaceThatWritesRussianBeatsOneThatCannot) {
  Add(kDejaVu / "DejaVuMathTeXGyre.ttf");
  Add(kDejaVu / "DejaVuSansMono.ttf");
  ExpectFaces(Config(), {{"Times New Roman", "DejaVu Sans Mono"},
                         {"Arial", "DejaVu Sans Mono"},
                         {"MS Sans Serif", "DejaVu Sans Mono"}});
}

TEST_F(FontFolder, NoFaceThatWritesRussianIsRefused) {
  Add(kDejaVu / "DejaVuMathTeXGyre.ttf");
  ASSERT_FALSE(FileWritesRussian((root_ / "fonts" / "DejaVuMathTeXGyre.ttf").string()));
  FcConfig* config = Config();
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    widgets::ResolvedFace got;
    EXPECT_FALSE(widgets::ResolveFace(config, face, got)) << "resolved to " << got.family;
  }
}

TEST_F(FontFolder, NoFontsAtAllIsRefused) {
  FcConfig* config = Config();
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    widgets::ResolvedFace got;
    EXPECT_FALSE(widgets::ResolveFace(config, face, got));
  }
}

// A school that installed the real Times New Roman keeps it: here a face
// renamed at scan time plays it, next to the Liberation faces.
TEST_F(FontFolder, RealTimesNewRomanWinsOverLiberation) {
  AddAll(kLiberation);
  Add(kDejaVu / "DejaVuSerif.ttf");
  FcConfig* config = Config(R"(
    <match target="scan">
      <test name="family"><string>DejaVu Serif</string></test>
      <edit name="family" mode="assign"><string>Times New Roman</string></edit>
    </match>)");
  widgets::ResolvedFace got;
  ASSERT_TRUE(widgets::ResolveFace(config, "Times New Roman", got));
  EXPECT_EQ(got.family, "Times New Roman");
  EXPECT_EQ(fs::path(got.file).filename(), "DejaVuSerif.ttf");
  ExpectFaces(config, {{"Arial", "Liberation Sans"}});
}

// With no face at all the program says, in one line of its own, which
// package to install, and ends with a failure status.
TEST_F(FontFolder, WithoutAFaceTheProgramNamesThePackageAndEnds) {
  FcConfig* config = Config();
  EXPECT_EXIT(
      {
        FcConfigSetCurrent(config);
        widgets::FontFor("Arial");
      },
      ::testing::ExitedWithCode(1),
      "^fonts_test: no installed font can write Russian; install the package "
      "fonts-liberation\n$");
}
