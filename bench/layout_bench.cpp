// Micro-benchmarks of the exercise-line layout and of the answer's refit at
// growing answer lengths, with the fixed metrics of the layout tests and,
// when a display can be opened, with the real fonts as well.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "application.h"
#include "controls.h"
#include "exercise_line.h"
#include "fixed_metrics.h"

namespace {

using widgets::Align;
using widgets::LabelModel;
using widgets::Rect;
using widgets::ShapeModel;

constexpr widgets::FontSpec kTimes48{"Times New Roman", 48};

// The line's controls with the form's design-time edges and auto-size modes.
struct Line {
  explicit Line(const widgets::TextMetrics& m) : m(m) {}

  LabelModel Fraction(int left, int top, bool auto_size = false) const {
    return LabelModel(m, Rect{left, top, 48, 55}, kTimes48, Align::Center, auto_size, true, "12");
  }
  LabelModel Sign(int left, int top, const char* caption) const {
    return LabelModel(m, Rect{left, top, 27, 55}, kTimes48, Align::Left, true, true, caption);
  }
  static ShapeModel Bar(int left, int width) {
    return ShapeModel(Rect{left, 98, width, 2}, ShapeModel::Kind::Bar);
  }

  const widgets::TextMetrics& m;
  LabelModel ch1 = Fraction(190, 48), zn1 = Fraction(190, 96);
  ShapeModel bar1 = Bar(190, 20);
  LabelModel pl1 = Sign(248, 72, "+");
  LabelModel ch2 = Fraction(290, 48), zn2 = Fraction(290, 96);
  ShapeModel bar2 = Bar(290, 47);
  LabelModel r1 = Sign(340, 72, "=");
  LabelModel ch3 = Fraction(390, 48);
  LabelModel pl2 = Sign(432, 50, "+");
  LabelModel ch4 = Fraction(454, 48);
  ShapeModel bar3 = Bar(390, 47);
  LabelModel zn3 = Fraction(390, 96);
  LabelModel r2 = Sign(444, 72, "=");
  LabelModel ch5 = Fraction(518, 48, true);
  ShapeModel bar5 = Bar(518, 47);
  LabelModel zn5 = Fraction(518, 96);
  window::ExerciseLine line{ch1, zn1, bar1, pl1, ch2, zn2, bar2, r1, ch3,
                            pl2, ch4, bar3, zn3, r2,  ch5, bar5, zn5};
};

const FixedMetrics kFixed;

void ShowTask(benchmark::State& state, const widgets::TextMetrics* metrics) {
  Line l(*metrics);
  // Two tasks in turn: a caption set to its own text costs nothing.
  const exercise::Task tasks[] = {{7, 12, 9, 12}, {23, 24, 1, 24}};
  int i = 0;
  for (auto _ : state) {
    window::ShowTask(l.line, tasks[i ^= 1], "+");
    benchmark::DoNotOptimize(l.bar5.Width());
  }
}

// One digit key at an answer of state.range(0) digits: the answer alternates
// between n and n + 1 digits, so every call measures and refits.
void AfterDigit(benchmark::State& state, const widgets::TextMetrics* metrics) {
  Line l(*metrics);
  window::ShowTask(l.line, {7, 12, 9, 12}, "+");
  const std::string texts[] = {std::string(state.range(0), '1'),
                               std::string(state.range(0) + 1, '1')};
  int i = 0;
  for (auto _ : state) {
    window::ShowAnswerAfterDigit(l.line, texts[i ^= 1]);
    benchmark::DoNotOptimize(l.bar5.Width());
  }
  state.SetComplexityN(state.range(0));
}

// "сократить" leaving a numerator of state.range(0) digits over "12".
void AfterReduction(benchmark::State& state, const widgets::TextMetrics* metrics) {
  Line l(*metrics);
  window::ShowTask(l.line, {7, 12, 9, 12}, "+");
  const std::string texts[] = {std::string(state.range(0), '1'),
                               std::string(state.range(0) + 1, '1')};
  int i = 0;
  for (auto _ : state) {
    window::ShowAnswerAfterReduction(l.line, texts[i ^= 1], "12");
    benchmark::DoNotOptimize(l.bar5.Width());
  }
  state.SetComplexityN(state.range(0));
}

void Register(const char* suffix, const widgets::TextMetrics* metrics) {
  const std::string s = suffix;
  benchmark::RegisterBenchmark(("ShowTask/" + s).c_str(), ShowTask, metrics);
  for (auto* b :
       {benchmark::RegisterBenchmark(("ShowAnswerAfterDigit/" + s).c_str(), AfterDigit, metrics),
        benchmark::RegisterBenchmark(("ShowAnswerAfterReduction/" + s).c_str(), AfterReduction,
                                     metrics)}) {
    b->Arg(1)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register("fixed", &kFixed);
  // The real fonts need the display, opened as the programs open it;
  // without one only the fixed metrics run.
  if (std::getenv("DISPLAY") != nullptr &&
      widgets::Application::Instance().Initialize("layout_bench")) {
    Register("real", &widgets::ScreenTextMetrics());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
