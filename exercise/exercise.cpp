// Task generation, counters, answer entry, check and reduction.
#include "exercise.h"

#include <chrono>
#include <limits>
#include <numeric>
#include <utility>

#include "integer_text.h"

namespace exercise {

void Counter::Raise() {
  if (value_ < std::numeric_limits<std::int32_t>::max()) ++value_;
}

void ClockRandomSource::Seed() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  const auto ticks64 = static_cast<std::uint64_t>(ticks);
  std::seed_seq seq{static_cast<std::uint32_t>(ticks64), static_cast<std::uint32_t>(ticks64 >> 32)};
  engine_.seed(seq);
}

int ClockRandomSource::Draw() {
  return draw_(engine_);
}

Task DrawTask(Operation operation, RandomSource& random) {
  Task t;
  if (operation == Operation::Addition) {
    t.Ch1 = random.Draw() + 2;
    t.Zn1 = random.Draw() + 2;
    if (t.Zn1 == t.Ch1) t.Zn1 += 1;
    t.Ch2 = random.Draw() + 2;
  } else {
    t.Ch1 = random.Draw() + 2;
    t.Ch2 = random.Draw() + 2;
    if (!(t.Ch1 > t.Ch2)) std::swap(t.Ch1, t.Ch2);
    if (t.Ch1 == t.Ch2) t.Ch1 += 1;
    t.Zn1 = random.Draw() + 2;
    if (t.Zn1 == t.Ch1) t.Zn1 += 1;
  }
  // Both fractions share one denominator, also when Ch2 equals it: the worked
  // step and the expected answer are over Zn1.
  t.Zn2 = t.Zn1;
  return t;
}

std::int32_t ExpectedNumerator(Operation operation, const Task& task) {
  return operation == Operation::Addition ? task.Ch1 + task.Ch2 : task.Ch1 - task.Ch2;
}

Exercise::Exercise(Operation operation, RandomSource& random)
    : operation_(operation), random_(random) {}

void Exercise::StartExercise() {
  random_.Seed();
  NewTask();
}

void Exercise::NewTask() {
  verdict_ = Verdict::Empty;
  task_ = DrawTask(operation_, random_);
  answer_numerator_.clear();
  answer_denominator_ = IntToStr(task_.Zn1);
  task_count_.Raise();
}

void Exercise::ResetCounters() {
  task_count_ = Counter();
  error_count_ = Counter();
  NewTask();
}

bool Exercise::AppendDigit(char digit) {
  if (digit < '0' || digit > '9') return false;
  if (digit == '0' && answer_numerator_.empty()) return false;
  answer_numerator_.push_back(digit);
  return true;
}

void Exercise::ClearAnswer() {
  answer_numerator_.clear();
}

CommandOutcome Exercise::CheckAnswer() {
  const IntegerConversion typed = StrToInt(answer_numerator_);
  if (!typed.ok()) return {false, typed.error};
  const IntegerConversion shown = StrToInt(answer_denominator_);
  if (!shown.ok()) return {false, shown.error};

  // Equal fractions are equal answers, so a reduced correct answer stays
  // correct; 64 bits hold every product of two 32-bit values.
  const std::int64_t lhs = std::int64_t{*typed.value} * task_.Zn1;
  const std::int64_t rhs = std::int64_t{ExpectedNumerator(operation_, task_)} * *shown.value;
  if (lhs == rhs) {
    verdict_ = Verdict::Correct;
  } else {
    verdict_ = Verdict::Wrong;
    error_count_.Raise();
  }
  return {};
}

CommandOutcome Exercise::ReduceAnswer() {
  const IntegerConversion a = StrToInt(answer_numerator_);
  if (!a.ok()) return {false, a.error};
  const IntegerConversion b = StrToInt(answer_denominator_);
  if (!b.ok()) return {false, b.error};
  // The texts never hold a zero; leave such a fraction as it stands.
  if (*a.value < 1 || *b.value < 1) return {};

  const std::int32_t divisor = std::gcd(*a.value, *b.value);
  answer_numerator_ = IntToStr(*a.value / divisor);
  answer_denominator_ = IntToStr(*b.value / divisor);
  return {};
}

}  // namespace exercise
