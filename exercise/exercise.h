// The drill itself: the task, its random generation, the counters, the answer
// entry, the check and the reduction. No toolkit here: the window reads this
// state after each operation and turns it into captions and colours.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace exercise {

enum class Operation { Addition, Subtraction };

// Source of the draws a task is made of. The program's own source is seeded
// from a clock; tests feed exact draws.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Called once per run, before the first draw.
  virtual void Seed() = 0;
  // A draw uniform over 0..23.
  virtual int Draw() = 0;
};

class ClockRandomSource : public RandomSource {
 public:
  void Seed() override;
  int Draw() override;

 private:
  std::mt19937 engine_;
  std::uniform_int_distribution<int> draw_{0, 23};
};

struct Task {
  std::int32_t Ch1 = 0;
  std::int32_t Zn1 = 0;
  std::int32_t Ch2 = 0;
  std::int32_t Zn2 = 0;
};

// Takes exactly three draws, in the order the operation's rule fixes.
Task DrawTask(Operation operation, RandomSource& random);

std::int32_t ExpectedNumerator(Operation operation, const Task& task);

enum class Verdict { Empty, Correct, Wrong };

// What "проверка" and "сократить" report: on a failed conversion nothing has
// changed and `error` holds the message for the error box.
struct CommandOutcome {
  bool ok = true;
  std::string error;
};

// A count the window shows. Counters have no limit of their own, but a
// signed overflow would be undefined and a wrapped count would show a minus
// sign: it stops at the largest 32-bit value.
class Counter {
 public:
  constexpr explicit Counter(std::int32_t value = 0) : value_(value) {}
  std::int32_t Value() const { return value_; }
  void Raise();

 private:
  std::int32_t value_;
};

class Exercise {
 public:
  Exercise(Operation operation, RandomSource& random);

  // Seeds the random source and gives the first task.
  void StartExercise();
  // The one path that produces a task: empties the verdict and the answer,
  // draws, pre-fills the answer denominator and counts the task.
  void NewTask();
  // Both counters to zero, then a new task (which counts as task 1).
  void ResetCounters();

  // Appends a digit ('0'..'9'); a '0' is refused while the answer is empty.
  // Returns whether the answer text changed.
  bool AppendDigit(char digit);
  void ClearAnswer();

  // Judges the typed numerator over the shown denominator against the task's
  // expected fraction; a wrong answer counts an error.
  CommandOutcome CheckAnswer();
  // Replaces both answer texts by the fraction divided by their greatest
  // common divisor.
  CommandOutcome ReduceAnswer();

  Operation operation() const { return operation_; }
  const Task& task() const { return task_; }
  std::int32_t TaskCount() const { return task_count_.Value(); }
  std::int32_t ErrorCount() const { return error_count_.Value(); }
  Verdict verdict() const { return verdict_; }
  const std::string& AnswerNumerator() const { return answer_numerator_; }
  const std::string& AnswerDenominator() const { return answer_denominator_; }

 private:
  Operation operation_;
  RandomSource& random_;
  Task task_;
  Counter task_count_;
  Counter error_count_;
  Verdict verdict_ = Verdict::Empty;
  std::string answer_numerator_;
  std::string answer_denominator_;
};

}  // namespace exercise
