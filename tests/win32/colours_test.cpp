// The window's colours under the system's colour schemes: in high contrast
// (set in process: Wine reports none) grounds, texts, bars and frames take
// the scheme's window colours, the verdict keeps its colour only where it
// stands out, and the picture with the line on it stays as it is; in a dark
// scheme without visual styles (a prefix of its own) nothing vanishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_fixture.h"

using exercise::Operation;

namespace {

using Colour = Snapshot::Rgb;

constexpr Colour kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Colour kGreen{0, 128, 0}, kRed{255, 0, 0};

Colour Of(COLORREF c) {
  return Colour{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// 7/12 + 9/12 and 9/12 _ 7/12: the right answer is 16 and 2, "9" is wrong.
std::vector<int> Draws(Operation op) {
  return op == Operation::Addition ? std::vector<int>{5, 10, 7} : std::vector<int>{7, 5, 10};
}
void TypeRightAnswer(window::TForm1& f, Operation op) {
  if (op == Operation::Addition) {
    Press(f, *f.SpeedButton33);
    Press(f, *f.SpeedButton32);
  } else {
    Press(f, *f.SpeedButton34);
  }
}

bool SameIn(const Snapshot& a, const Snapshot& b, const widgets::Rect& r) {
  for (int y = r.top; y < r.top + r.height; ++y)
    for (int x = r.left; x < r.right(); ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}

widgets::Rect ShapeOnScreen(const widgets::Shape& shape) {
  const POINT o = shape.impl().parent.Origin();
  const widgets::Rect& r = shape.model().Bounds();
  return {o.x + r.left, o.y + r.top, r.width, r.height};
}
widgets::Rect Inset(const widgets::Rect& r, int by) {
  return {r.left + by, r.top + by, r.width - 2 * by, r.height - 2 * by};
}

// Windows' own high-contrast schemes, black and white.
widgets::Palette HighContrast(COLORREF window, COLORREF text, COLORREF highlight,
                              COLORREF highlight_text) {
  widgets::Palette p;
  p.high_contrast = true;
  p.ground = window;
  p.text = text;
  p.frame = text;
  p.highlight = highlight;
  p.highlight_text = highlight_text;
  return p;
}

class HighContrastWindow : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override { OpenDisplayOnce(); }
};

TEST_P(HighContrastWindow, SchemeColoursExceptThePictureVerdictWhereItStandsOut) {
  struct Row {
    const char* name;
    widgets::Palette palette;
    bool green_stays, red_stays;  // against this ground, by the 4.5:1 rule
  };
  const Row rows[] = {
      {"black scheme: green gives way, red stays",
       HighContrast(RGB(0, 0, 0), RGB(255, 255, 255), RGB(26, 235, 255), RGB(0, 0, 0)), false,
       true},
      {"white scheme: green stays, red gives way",
       HighContrast(RGB(255, 255, 255), RGB(0, 0, 0), RGB(55, 0, 110), RGB(255, 255, 255)), true,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWindow t(GetParam(), Draws(GetParam()));
    window::TForm1& f = t.form;
    widgets::Form::Impl& native = f.impl();
    const Snapshot design = FullDraw(f);
    native.palette = row.palette;
    SendMessageW(Handle(f), WM_THEMECHANGED, 0, 0);  // no themed looks in high contrast
    EXPECT_FALSE(native.Themed());
    const Snapshot hc = FullDraw(f);
    const Colour ground = Of(row.palette.ground), text = Of(row.palette.text);

    // The form's and the group boxes' ground, the titles in the scheme's text.
    EXPECT_TRUE(hc.At(2, 2) == ground);
    const widgets::Rect title{f.GB_01->impl().container.Origin().x + 8,
                              f.GB_01->impl().container.Origin().y, 40, 10};
    EXPECT_GT(hc.Count(title, text), 5);
    EXPECT_GT(hc.Count(title, ground), title.width * title.height / 2);
    // The counters: ground inside, the number in the scheme's text, the
    // outline in it too.
    const widgets::Rect counter = ShapeOnScreen(*f.Shape6);
    const widgets::Rect inside = Inset(counter, 3);
    EXPECT_GT(hc.Count(inside, ground), inside.width * inside.height / 2);
    EXPECT_GT(hc.Count(inside, text), 10);
    EXPECT_TRUE(design.At(counter.left + counter.width / 2, counter.top) ==
                (Colour{128, 128, 128}));
    EXPECT_TRUE(hc.At(counter.left + counter.width / 2, counter.top) == text);
    // The picture, and the line written on its board, as they are: all of
    // it that the keypad and the reduction key below the board leave free.
    const widgets::Rect picture = OnScreen(*f.Image1);
    const POINT pad = f.GB_01->impl().container.Origin();
    EXPECT_TRUE(
        SameIn(design, hc, {picture.left, picture.top, picture.width, pad.y - picture.top}));
    EXPECT_TRUE(
        SameIn(design, hc, {picture.left, picture.top, pad.x - picture.left, picture.height}));

    // The verdict in its own colour where that stands out, else in the
    // highlight colours.
    const auto expect_verdict = [&](const Colour& own, bool stays) {
      const Snapshot shot = WhatTheWindowShows(f);
      const widgets::Rect v = OnScreen(*f.Nod_ver);
      const Colour mark = Of(row.palette.highlight);
      if (stays) {
        EXPECT_GT(shot.Count(v, own), 20);
        EXPECT_EQ(shot.Count(v, mark), 0);
      } else {
        EXPECT_EQ(shot.Count(v, own), 0);
        EXPECT_GT(shot.Count(v, mark), v.width * v.height / 2);
        EXPECT_GT(shot.Count(v, Of(row.palette.highlight_text)), 20);
      }
      EXPECT_TRUE(shot.SameAs(FullDraw(f)));
    };
    TypeRightAnswer(f, GetParam());
    Press(f, *f.SpeedButton38);
    ASSERT_EQ(f.Nod_ver->model().Caption(), "верно");
    expect_verdict(kGreen, row.green_stays);
    Press(f, *f.SpeedButton37);
    Press(f, *f.SpeedButton29);
    Press(f, *f.SpeedButton38);
    ASSERT_EQ(f.Nod_ver->model().Caption(), "ошибка");
    expect_verdict(kRed, row.red_stays);
    // A new task empties the verdict: no mark is left behind.
    t.random.Append({0, 1, 0});
    Press(f, *f.Btn_dal);
    {
      const Snapshot shot = WhatTheWindowShows(f);
      EXPECT_EQ(shot.Count(ClientArea(f), Of(row.palette.highlight)), 0);
      EXPECT_TRUE(shot.SameAs(FullDraw(f)));
    }

    // The system's colours change: read again, and Wine reports no high
    // contrast, so the design's colours and its themed look come back.
    SendMessageW(Handle(f), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_FALSE(native.palette.high_contrast);
    EXPECT_EQ(native.Themed(), IsThemeActive() && IsAppThemed());
    const Snapshot back = FullDraw(f);
    EXPECT_TRUE(back.At(2, 2) == kWhite);
    EXPECT_GT(back.Count(inside, kWhite), inside.width * inside.height / 2);
  }
}

// Run in a prefix of a dark scheme (light window text) without visual
// styles: both titles are written in the design's black on its white.
TEST(DarkScheme, GroupBoxTitlesStayReadable) {
  OpenDisplayOnce();
  ASSERT_FALSE(IsThemeActive() && IsAppThemed()) << "the prefix has visual styles";
  ASSERT_TRUE(Of(GetSysColor(COLOR_WINDOWTEXT)) == kWhite) << "the prefix's scheme is not dark";
  TestWindow t(Operation::Addition, Draws(Operation::Addition));
  window::TForm1& f = t.form;
  const Snapshot shot = FullDraw(f);
  for (const widgets::GroupBox* box : {f.GroupBox1, f.GB_01}) {
    SCOPED_TRACE(box->Title());
    const POINT o = box->impl().container.Origin();
    const widgets::Rect title{o.x + 8, o.y, 40, 10};
    EXPECT_GT(shot.Count(title, kBlack), 5);
    EXPECT_GT(shot.Count(title, kWhite), title.width * title.height / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, HighContrastWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const auto& info) {
                           return std::string(info.param == Operation::Addition ? "addition"
                                                                                : "subtraction");
                         });

}  // namespace
