// The main window: every control of the drill, built from one table in
// creation order, and the handlers that run the exercise's operations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control_model.h"
#include "controls.h"
#include "exercise.h"
#include "exercise_line.h"

namespace window {

// The visual-styles manifest of the design: a component with nothing to show
// or do; the look it asks for comes with the back end (on Windows, the
// common-controls manifest in the program's resources).
struct XPManifest {};

// Client area of the window.
constexpr int kClientWidth = 895;
constexpr int kClientHeight = 359;

// Verdict colours.
constexpr widgets::Rgb clGreen{0, 128, 0};
constexpr widgets::Rgb clRed{255, 0, 0};

class TForm1 : public widgets::Form {
 public:
  // Builds every control and runs FormCreate; the window is not shown yet.
  TForm1(exercise::Exercise& exercise, const widgets::TextMetrics& metrics);
  ~TForm1() override;

  // Shows the window centred, above ordinary windows, with its icon.
  void ShowMain();

  exercise::Exercise& Exercise() { return exercise_; }
  ExerciseLine& Line() { return *line_; }

  // The 44 components, in declaration order.
  widgets::GroupBox* GroupBox1 = nullptr;
  XPManifest* XPManifest1 = nullptr;
  widgets::PushButton* SpeedButton2 = nullptr;
  widgets::Label* Lbl_ch1 = nullptr;
  widgets::PushButton* Btn_dal = nullptr;
  widgets::PushButton* SpeedButton3 = nullptr;
  widgets::Label* Lbl_osh = nullptr;
  widgets::JpegImage* Image1 = nullptr;
  widgets::Label* Lbl_pl1 = nullptr;
  widgets::Label* Lbl_zn1 = nullptr;
  widgets::Shape* Shape1 = nullptr;
  widgets::Label* Lbl_ch2 = nullptr;
  widgets::Label* Lbl_zn2 = nullptr;
  widgets::Shape* Shape2 = nullptr;
  widgets::Label* Lbl_r1 = nullptr;
  widgets::Shape* Shape3 = nullptr;
  widgets::Label* Lbl_ch3 = nullptr;
  widgets::Label* Lbl_zn3 = nullptr;
  widgets::Shape* Shape4 = nullptr;
  widgets::Label* Label6 = nullptr;
  widgets::Label* Lbl_r2 = nullptr;
  widgets::Label* Lbl_ch5 = nullptr;
  widgets::Shape* Shape5 = nullptr;
  widgets::Label* Lbl_zn5 = nullptr;
  widgets::GroupBox* GB_01 = nullptr;
  widgets::PushButton* SpeedButton27 = nullptr;
  widgets::PushButton* SpeedButton28 = nullptr;
  widgets::PushButton* SpeedButton29 = nullptr;
  widgets::PushButton* SpeedButton30 = nullptr;
  widgets::PushButton* SpeedButton31 = nullptr;
  widgets::PushButton* SpeedButton32 = nullptr;
  widgets::PushButton* SpeedButton33 = nullptr;
  widgets::PushButton* SpeedButton34 = nullptr;
  widgets::PushButton* SpeedButton35 = nullptr;
  widgets::PushButton* SpeedButton36 = nullptr;
  widgets::PushButton* SpeedButton37 = nullptr;
  widgets::Label* Nod_ver = nullptr;
  widgets::PushButton* SpeedButton38 = nullptr;
  widgets::Label* Lbl_ch4 = nullptr;
  widgets::Label* Lbl_pl2 = nullptr;
  widgets::Label* Label1 = nullptr;
  widgets::Label* Lbl_zad = nullptr;
  widgets::Shape* Shape6 = nullptr;
  widgets::PushButton* SpeedButton1 = nullptr;

  // The 17 handlers, in declaration order.
  void FormCreate();
  void Btn_dalClick();
  void SpeedButton3Click();
  void SpeedButton2Click();
  void SpeedButton31Click();
  void SpeedButton32Click();
  void SpeedButton36Click();
  void SpeedButton27Click();
  void SpeedButton28Click();
  void SpeedButton29Click();
  void SpeedButton33Click();
  void SpeedButton34Click();
  void SpeedButton35Click();
  void SpeedButton30Click();
  void SpeedButton37Click();
  void SpeedButton38Click();
  void SpeedButton1Click();

 private:
  struct Row;  // one control of the table, in design pixels
  std::vector<Row> ControlTable();
  void CreateControls(const widgets::TextMetrics& metrics);
  void ScaleChanged() override;
  void DescribeAccessible(widgets::AccessibleTree& tree) override;  // form1_accessibility.cpp
  void BindHandlers();
  // What every new task shows: an empty verdict, the line, both counters.
  void ShowNewTask();
  void ShowCounters();
  void DigitKey(char digit);

  exercise::Exercise& exercise_;
  std::string sign_;
  std::unique_ptr<XPManifest> manifest_;
  std::unique_ptr<ExerciseLine> line_;
};

}  // namespace window
