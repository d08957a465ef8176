// TForm1: the control table, the handlers and the mirroring of the
// exercise's state into captions.
#include "form1.h"

#include <stdexcept>
#include <variant>

#include "integer_text.h"
#include "line_design.h"
#include "resources.h"

namespace window {

using exercise::Operation;
using widgets::Align;
using widgets::FontSpec;
using widgets::ShapeModel;

namespace {

// Builds the drill's window from one table and keeps its captions in step with the exercise. The
// table gives each control's place in design pixels and the member that receives its pointer; it
// is walked once to create the controls and again on each scale change to move them. A button
// press runs its bound handler, which changes the exercise first and then copies the result into
// the label models, so the exercise holds the state and the labels only show it. Controls must
// exist before handlers are bound or captions set, because both go through the member pointers.
constexpr FontSpec kTimes48{"Times New Roman", 48};
constexpr FontSpec kTimes32{"Times New Roman", 32};
constexpr FontSpec kArial19{"Arial", 19};
constexpr FontSpec kArial16{"Arial", 16};
constexpr FontSpec kArial15{"Arial", 15};
constexpr FontSpec kArial13{"Arial", 13};
constexpr FontSpec kSansSerif16{"MS Sans Serif", 16};
// For rows whose control takes no font: the picture, the bars, the frames and the manifest. The
// table walks still scale it, but those branches never pass the result on.
constexpr FontSpec kNoFont{"", 0};

constexpr Align L = Align::Left;
constexpr Align C = Align::Center;
constexpr Align R = Align::Right;

struct RoundFrame {};  // marks a shape row as a rounded counter frame

// Where a row's control goes: its typed member in TForm1.
using Slot = std::variant<widgets::GroupBox**, widgets::JpegImage**, widgets::Shape**,
                          std::pair<widgets::Shape**, RoundFrame>, widgets::PushButton**,
                          widgets::Label**, XPManifest**>;

}  // namespace

// One table entry. It holds addresses of the form's pointer members, not the pointers themselves,
// because the table is built before the controls exist. A parent is therefore read only when its
// child's row is reached, so a group box's row must come before the rows placed inside it.
struct TForm1::Row {
  Row(Slot slot, widgets::GroupBox** parent, int left, int top, int width, int height,
      FontSpec font, Align align, bool auto_size, bool transparent, const char* caption)
      : slot(slot), parent(parent), design{left,  top,       width,       height, font,
                                           align, auto_size, transparent, caption} {}
  // A control of the exercise line, as line_design.h places it.
  Row(Slot slot, widgets::GroupBox** parent, const DesignedControl& design)
      : slot(slot), parent(parent), design(design) {}

  // The alternative held here decides what the table walks do with the row. Bars and counter
  // frames are both Shape**, so a frame is paired with RoundFrame to give it a type of its own.
  Slot slot;
  widgets::GroupBox** parent;  // nullptr: the form itself
  // Stays unscaled. Each scale change starts again from these numbers, so rounding errors do not
  // add up over several changes.
  DesignedControl design;
};

TForm1::TForm1(exercise::Exercise& exercise, const widgets::TextMetrics& metrics)
    : widgets::Form(kClientWidth, kClientHeight, "Обыкновенные дроби"),
      exercise_(exercise),
      metrics_(metrics),
      sign_(exercise.operation() == Operation::Addition ? "+" : "_") {
  CreateControls();
  BindHandlers();
  FormCreate();
}

TForm1::~TForm1() = default;

// Returns the rows in creation order, built afresh on each call. Order counts where controls
// overlap: Shape4 and Lbl_osh share the rectangle 790, 110, 57 x 36, and the frame's row comes
// first so that the transparent counter text is added after it. GroupBox1 and GB_01 must stay
// ahead of the rows that name them as parent.
std::vector<TForm1::Row> TForm1::ControlTable() {
  const bool add = exercise_.operation() == Operation::Addition;
  const LineDesign& line = DesignOfLine(exercise_.operation());
  // A tag without data; std::make_pair drops its const, so the pair has exactly the type that Slot
  // lists.
  const RoundFrame round;
  // clang-format off
  return {
    // slot                 parent      left top  width height font      align auto  transp caption
    {&GroupBox1,            nullptr,    8,   8,   880, 345, kSansSerif16, L, false, false,
        add ? "Сложение дробей с одинаковыми знаменателями"
            : "Вычитание дробей с одинаковыми знаменателями"},
    {&Image1,               &GroupBox1, 8,   24,  741, 250, kNoFont,  L, true,  false, ""},
    {std::make_pair(&Shape4, round), &GroupBox1, 790, 110, 57, 36, kNoFont, L, false, false, ""},
    {&SpeedButton2,         &GroupBox1, 750, 224, 100, 30,  kArial19, C, false, false, "Сброс"},
    {&Lbl_ch1, &GroupBox1, line.Lbl_ch1},
    {&Btn_dal,              &GroupBox1, 750, 189, 100, 30,  kArial19, C, false, false, "Далее"},
    {&SpeedButton3,         &GroupBox1, 750, 259, 100, 30,  kArial19, C, false, false, "Закрыть"},
    {&Lbl_osh,              &GroupBox1, 790, 110, 57,  36,  kTimes32, C, false, true,  "1,2"},
    {&Lbl_pl1, &GroupBox1, line.Lbl_pl1},
    {&Lbl_zn1, &GroupBox1, line.Lbl_zn1},
    {&Shape1, &GroupBox1, line.Shape1},
    {&Lbl_ch2, &GroupBox1, line.Lbl_ch2},
    {&Lbl_zn2, &GroupBox1, line.Lbl_zn2},
    {&Shape2, &GroupBox1, line.Shape2},
    {&Lbl_r1, &GroupBox1, line.Lbl_r1},
    {&Shape3, &GroupBox1, line.Shape3},
    {&Lbl_ch3, &GroupBox1, line.Lbl_ch3},
    {&Lbl_zn3, &GroupBox1, line.Lbl_zn3},
    {&Label6,               &GroupBox1, 780, 150, 64,  22,  kArial19, L, true,  false, "ошибки"},
    {&Lbl_r2, &GroupBox1, line.Lbl_r2},
    {&Lbl_ch5, &GroupBox1, line.Lbl_ch5},
    {&Shape5, &GroupBox1, line.Shape5},
    {&Lbl_zn5, &GroupBox1, line.Lbl_zn5},
    {&Lbl_ch4, &GroupBox1, line.Lbl_ch4},
    {&Lbl_pl2, &GroupBox1, line.Lbl_pl2},
    {&Label1,               &GroupBox1, 780, 78,  70,  22,  kArial19, L, true,  false, "задания"},
    {std::make_pair(&Shape6, round), &GroupBox1, 790, 38, 57, 36, kNoFont, L, false, false, ""},
    {&Lbl_zad,              &GroupBox1, 790, 38,  57,  36,  kTimes32, C, false, true,  "1,2"},
    {&SpeedButton1,         &GroupBox1, 623, 218, 80,  20,  kArial15, C, false, false, "сократить"},
    {&GB_01,                &GroupBox1, 445, 180, 135, 110, kSansSerif16, L, false, false,
        add ? "сумма" : "разность"},
    {&SpeedButton27,        &GB_01,     55,  40,  23,  20,  kArial16, C, false, false, "7"},
    {&SpeedButton28,        &GB_01,     80,  40,  23,  20,  kArial16, C, false, false, "8"},
    {&SpeedButton29,        &GB_01,     105, 40,  23,  20,  kArial16, C, false, false, "9"},
    {&SpeedButton30,        &GB_01,     105, 61,  23,  20,  kArial16, C, false, false, "4"},
    {&SpeedButton31,        &GB_01,     5,   40,  23,  20,  kArial16, C, false, false, "5"},
    {&SpeedButton32,        &GB_01,     30,  40,  23,  20,  kArial16, C, false, false, "6"},
    {&SpeedButton33,        &GB_01,     30,  61,  23,  20,  kArial16, C, false, false, "1"},
    {&SpeedButton34,        &GB_01,     55,  61,  23,  20,  kArial16, C, false, false, "2"},
    {&SpeedButton35,        &GB_01,     80,  61,  23,  20,  kArial16, C, false, false, "3"},
    {&SpeedButton36,        &GB_01,     5,   61,  23,  20,  kArial16, C, false, false, "0"},
    {&SpeedButton37,        &GB_01,     5,   82,  48,  20,  kArial13, C, false, false, "<<<"},
    {&Nod_ver,              &GB_01,     75,  16,  53,  22,  kArial19, R, true,  true,  "верно"},
    {&SpeedButton38,        &GB_01,     55,  82,  73,  20,  kArial15, C, false, false, "проверка"},
    {&XPManifest1,          nullptr,    0,   0,   0,   0,   kNoFont,  L, false, false, ""},
  };
  // clang-format on
}

namespace {

// One row's control placed at the window's scale: made where it does not
// exist yet, moved and given its new font where it does. The same path
// runs at creation and at every change of scale.
struct Placement {
  widgets::Container& parent;
  const DesignedControl& d;
  widgets::Rect bounds;
  FontSpec font;
  widgets::Scale s;
  const widgets::TextMetrics& m;
  std::unique_ptr<XPManifest>& manifest;

  void operator()(widgets::GroupBox** c) const {
    if (*c != nullptr) {
      (*c)->SetGeometry(bounds, font);
    } else {
      *c = parent.Add<widgets::GroupBox>(bounds, font, d.caption);
    }
  }
  void operator()(widgets::JpegImage** c) const {
    if (*c != nullptr) {
      (*c)->SetGeometry(bounds, s);
    } else {
      *c = parent.Add<widgets::JpegImage>(
          bounds,
          widgets::JpegPair{kIllustrationJpeg, kIllustrationJpeg_size, kIllustration2xJpeg,
                            kIllustration2xJpeg_size},
          s);
    }
  }
  void operator()(widgets::Shape** c) const { PlaceShape(c, ShapeModel::Kind::Bar); }
  void operator()(std::pair<widgets::Shape**, RoundFrame> c) const {
    PlaceShape(c.first, ShapeModel::Kind::RoundFrame);
  }
  void operator()(widgets::PushButton** c) const {
    if (*c != nullptr) {
      (*c)->SetGeometry(bounds, font);
    } else {
      *c = parent.Add<widgets::PushButton>(bounds, font, d.caption);
    }
  }
  void operator()(widgets::Label** c) const {
    if (*c != nullptr) {
      (*c)->model().Rescale(bounds, font);
    } else {
      *c = parent.Add<widgets::Label>(m, bounds, font, d.align, d.auto_size, d.transparent,
                                      d.caption);
    }
  }
  void operator()(XPManifest** c) const {
    if (*c == nullptr) {
      manifest = std::make_unique<XPManifest>();
      *c = manifest.get();
    }
  }
  void PlaceShape(widgets::Shape** c, ShapeModel::Kind kind) const {
    if (*c != nullptr) {
      (*c)->model().SetBounds(bounds);
    } else {
      *c = parent.Add<widgets::Shape>(bounds, kind);
    }
  }
};

}  // namespace

void TForm1::PlaceControls() {
  const widgets::Scale s = WindowScale();
  for (const Row& row : ControlTable()) {
    widgets::Container& parent = row.parent != nullptr
                                     ? static_cast<widgets::Container&>(**row.parent)
                                     : static_cast<widgets::Container&>(*this);
    // The table holds design pixels; the controls are placed at the
    // window's scale, each value rounded on its own.
    const DesignedControl& d = row.design;
    std::visit(Placement{parent, d, widgets::ScaleRect({d.left, d.top, d.width, d.height}, s),
                         widgets::ScaleFont(d.font, s), s, metrics_, manifest_},
               row.slot);
  }
}

void TForm1::CreateControls() {
  PlaceControls();
  // The keypad box has a window of its own in the design, so it paints over
  // every plain control of the outer box.
  GB_01->PaintAboveSiblings();

  line_.reset(new ExerciseLine{
      Lbl_ch1->model(), Lbl_zn1->model(), Shape1->model(), Lbl_pl1->model(), Lbl_ch2->model(),
      Lbl_zn2->model(), Shape2->model(), Lbl_r1->model(), Lbl_ch3->model(), Lbl_pl2->model(),
      Lbl_ch4->model(), Shape3->model(), Lbl_zn3->model(), Lbl_r2->model(), Lbl_ch5->model(),
      Shape5->model(), Lbl_zn5->model(), widgets::ScaleValue(kGap, WindowScale())});
}

void TForm1::ScaleChanged() {
  // Every control where the table puts it at the new scale, then the line
  // laid out again for what the drill shows now.
  PlaceControls();
  const widgets::Scale s = WindowScale();
  line_->gap = widgets::ScaleValue(kGap, s);
  ShowTask(*line_, exercise_.task(), sign_);
  const std::string& numerator = exercise_.AnswerNumerator();
  if (exercise_.AnswerDenominator() != exercise::IntToStr(exercise_.task().Zn1)) {
    ShowAnswerAfterReduction(*line_, numerator, exercise_.AnswerDenominator());
  } else if (!numerator.empty()) {
    ShowAnswerAfterDigit(*line_, numerator);
  }
}

// Copies the button pointers into a local table, so it must run after CreateControls.
void TForm1::BindHandlers() {
  const struct {
    widgets::PushButton* button;
    void (TForm1::*handler)();
  } bindings[] = {
      {Btn_dal, &TForm1::Btn_dalClick},
      {SpeedButton3, &TForm1::SpeedButton3Click},
      {SpeedButton2, &TForm1::SpeedButton2Click},
      {SpeedButton31, &TForm1::SpeedButton31Click},
      {SpeedButton32, &TForm1::SpeedButton32Click},
      {SpeedButton36, &TForm1::SpeedButton36Click},
      {SpeedButton27, &TForm1::SpeedButton27Click},
      {SpeedButton28, &TForm1::SpeedButton28Click},
      {SpeedButton29, &TForm1::SpeedButton29Click},
      {SpeedButton33, &TForm1::SpeedButton33Click},
      {SpeedButton34, &TForm1::SpeedButton34Click},
      {SpeedButton35, &TForm1::SpeedButton35Click},
      {SpeedButton30, &TForm1::SpeedButton30Click},
      {SpeedButton37, &TForm1::SpeedButton37Click},
      {SpeedButton38, &TForm1::SpeedButton38Click},
      {SpeedButton1, &TForm1::SpeedButton1Click},
  };
  for (const auto& b : bindings) {
    // The handler is copied into the lambda because the bindings array is gone once this method
    // returns; only the form is captured by pointer.
    b.button->SetCommand([this, handler = b.handler] { (this->*handler)(); });
  }
}

void TForm1::ShowMain() {
  ShowCentred();
}

// Reads both counts from the exercise rather than counting here. It runs after a new task, a reset
// and a check.
void TForm1::ShowCounters() {
  Lbl_zad->model().SetCaption(exercise::IntToStr(exercise_.TaskCount()));
  Lbl_osh->model().SetCaption(exercise::IntToStr(exercise_.ErrorCount()));
}

// Shows the task the exercise holds now, so callers change the exercise first.
void TForm1::ShowNewTask() {
  Nod_ver->model().SetCaption("");  // the colour stays as the last check set it
  ShowTask(*line_, exercise_.task(), sign_);
  ShowCounters();
}

// StartExercise comes first because ShowNewTask reads the task and counters from the exercise.
void TForm1::FormCreate() {
  exercise_.StartExercise();
  Lbl_ch3->model().SetCaption("");
  Lbl_zn3->model().SetCaption("");
  ShowNewTask();
}

void TForm1::Btn_dalClick() {
  exercise_.NewTask();
  ShowNewTask();
}

void TForm1::SpeedButton3Click() {
  Close();
}

// Shows the whole line again, not just the counters, so a typed answer and the verdict text
// disappear too.
void TForm1::SpeedButton2Click() {
  exercise_.ResetCounters();
  ShowNewTask();
}

// When the exercise refuses the digit, the line stays untouched. Otherwise the whole numerator is
// read back from the exercise, so the label cannot drift from the stored answer.
void TForm1::DigitKey(char digit) {
  if (exercise_.AppendDigit(digit)) ShowAnswerAfterDigit(*line_, exercise_.AnswerNumerator());
}

// Button numbers do not follow the digits: the caption in ControlTable tells which digit a handler
// must pass, so 31, captioned "5", sends '5'. Change caption and handler together.
void TForm1::SpeedButton31Click() {
  DigitKey('5');
}
void TForm1::SpeedButton32Click() {
  DigitKey('6');
}
// The keys run 5 to 9 along the upper row and 0 to 4 along the lower, which puts this one directly
// under "5".
void TForm1::SpeedButton36Click() {
  DigitKey('0');
}
void TForm1::SpeedButton27Click() {
  DigitKey('7');
}
void TForm1::SpeedButton28Click() {
  DigitKey('8');
}
void TForm1::SpeedButton29Click() {
  DigitKey('9');
}
void TForm1::SpeedButton33Click() {
  DigitKey('1');
}
void TForm1::SpeedButton34Click() {
  DigitKey('2');
}
void TForm1::SpeedButton35Click() {
  DigitKey('3');
}
void TForm1::SpeedButton30Click() {
  DigitKey('4');
}

// Only the numerator's text goes; the bar and denominator keep their widths until the next digit
// refits them, and the verdict stays as it was.
void TForm1::SpeedButton37Click() {
  exercise_.ClearAnswer();
  ShowAnswerCleared(*line_);
}

// A failed check throws before any label is touched, so the old verdict and counters remain on
// screen. The verdict is read only after success, and anything other than Correct is shown as an
// error.
void TForm1::SpeedButton38Click() {
  const exercise::CommandOutcome outcome = exercise_.CheckAnswer();
  if (!outcome.ok) throw exercise::ConvertError(outcome.error);
  const bool right = exercise_.verdict() == exercise::Verdict::Correct;
  Nod_ver->model().SetCaption(right ? "верно" : "ошибка");
  Nod_ver->model().SetFontColor(right ? clGreen : clRed);
  ShowCounters();
}

// A failed reduction throws before the line changes. On success both texts are replaced, since
// reducing changes the denominator too; the verdict label is not updated.
void TForm1::SpeedButton1Click() {
  const exercise::CommandOutcome outcome = exercise_.ReduceAnswer();
  if (!outcome.ok) throw exercise::ConvertError(outcome.error);
  ShowAnswerAfterReduction(*line_, exercise_.AnswerNumerator(), exercise_.AnswerDenominator());
}

}  // namespace window
