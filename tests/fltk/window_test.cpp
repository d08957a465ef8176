// The main window in process, with the real fonts: layout to the pixel, the
// start state, every command, the verdict's colours and the error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "integer_text.h"
#include "window_fixture.h"
#include "window_test_cases.h"

using exercise::Operation;
using widgets::Label;

namespace window_test_cases {

std::vector<int> AllGeometry(window::TForm1& f) {
  std::vector<int> out;
  for (Fl_Widget* w :
       std::vector<Fl_Widget*>{View(f.Lbl_ch1), View(f.Lbl_zn1), View(f.Shape1), View(f.Lbl_ch5),
                               View(f.Lbl_zn5), View(f.Shape5), View(f.Nod_ver)}) {
    out.insert(out.end(), {w->x(), w->y(), w->w(), w->h()});
  }
  return out;
}

}  // namespace window_test_cases

using namespace window_test_cases;

TEST_P(MainWindow, ErrorBoxThenNothingChanged) {
  const std::string title = widgets::Application::Instance().Title();
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "сократить" : "проверка");
    TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
    window::TForm1& f = t.form;
    Press(f, *f.SpeedButton29);
    Press(f, *f.SpeedButton38);  // an earlier wrong verdict must survive
    Press(f, *f.SpeedButton37);
    const std::vector<std::string> captions = AllCaptions(f);
    const std::vector<int> geometry = AllGeometry(f);

    const int boxes =
        WithNativeErrorBoxes([&] { Press(f, reduce ? *f.SpeedButton1 : *f.SpeedButton38); },
                             [&](widgets::ErrorBox& box) {
                               EXPECT_EQ(box.Caption(), title);
                               EXPECT_EQ(box.Text(), "'' is not a valid integer value.");
                               EXPECT_TRUE(box.shown());
                               EXPECT_TRUE(box.modal());
                               EXPECT_FALSE(f.StayOnTop());  // the box shows above the window
                               Press(box, box.OkButton());
                             });
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(f.StayOnTop());
    EXPECT_EQ(AllCaptions(f), captions);
    EXPECT_EQ(AllGeometry(f), geometry);
    EXPECT_TRUE(f.Nod_ver->model().FontColor() == window::clRed);
    EXPECT_EQ(t.drill.ErrorCount(), 1);
  }
}

TEST_P(MainWindow, TitleAndClientSize) {
  TestWindow t(GetParam(), PlainDraws(GetParam()));
  EXPECT_STREQ(View(t.form).label(), "Обыкновенные дроби");
  EXPECT_EQ(View(t.form).w(), window::kClientWidth);
  EXPECT_EQ(View(t.form).h(), window::kClientHeight);
}

TEST_P(MainWindow, CloseButtonClosesTheWindow) {
  TestWindow t(GetParam(), WorkedExampleDraws(GetParam()));
  ASSERT_TRUE(t.form.Shown());
  Press(t.form, *t.form.SpeedButton3);
  EXPECT_FALSE(t.form.Shown());
}

// The box's own layout: the OK button inside it, the lines inside its text
// area, each no wider than the area and one line height apart.
TEST_F(LongAnswer, ErrorBoxLinesFitItsTextArea) {
  const std::string end = "' is not a valid integer value.";
  for (std::size_t digits : {11u, 2000u, 100000u}) {
    SCOPED_TRACE(testing::Message() << digits << " digits");
    TestWindow t(Operation::Addition, WorkedExampleDraws(Operation::Addition));
    window::TForm1& f = t.form;
    TypeAnswer(t, digits);
    const std::string message = "'" + f.Lbl_ch5->model().Caption() + end;
    const int boxes = WithNativeErrorBoxes(
        [&] { Press(f, *f.SpeedButton38); },
        [&](widgets::ErrorBox& box) {
          const Fl_Widget& ok = box.OkButton();
          EXPECT_GE(ok.x(), 0);
          EXPECT_GE(ok.y(), 0);
          EXPECT_LE(ok.x() + ok.w(), box.w());
          EXPECT_LE(ok.y() + ok.h(), box.h());

          const widgets::Rect& text = box.TextArea();
          const widgets::FontSpec font{"Arial", 13};
          const int line_h = t.metrics.LineHeight(font);
          ASSERT_FALSE(box.Lines().empty());
          EXPECT_GE(text.left, 0);
          EXPECT_GE(text.top, 0);
          EXPECT_LE(text.right(), box.w());
          EXPECT_EQ(text.height, static_cast<int>(box.Lines().size()) * line_h);
          EXPECT_LE(text.top + text.height, ok.y());
          for (const std::string& line : box.Lines()) {
            EXPECT_LE(t.metrics.TextWidth(font, line), text.width) << line;
          }
          if (digits == 11) {
            EXPECT_EQ(box.Lines(), std::vector<std::string>{message});
          } else {
            EXPECT_GT(box.Lines().size(), 1u);
          }
          EXPECT_EQ(box.Shortened(), digits == 100000);
          Press(box, box.OkButton());
          EXPECT_FALSE(box.shown());
        });
    EXPECT_EQ(boxes, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MainWindow,
                         ::testing::Values(Operation::Addition, Operation::Subtraction),
                         [](const auto& info) { return Name(info.param); });
