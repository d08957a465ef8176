// Micro-benchmarks of the exercise-line layout and of the answer's refit at
// growing answer lengths, with the fixed metrics of the layout tests and,
// when a display can be opened, with the real fonts as well.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "application.h"
#include "controls.h"
#include "designed_line.h"
#include "exercise_line.h"
#include "fixed_metrics.h"

namespace {

const FixedMetrics kFixed;

void ShowTask(benchmark::State& state, const widgets::TextMetrics* metrics) {
  DesignedLineModels l(*metrics, exercise::Operation::Addition);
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
  DesignedLineModels l(*metrics, exercise::Operation::Addition);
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
  DesignedLineModels l(*metrics, exercise::Operation::Addition);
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
