// The drill's logic without a window: generation, counters, entry, check and
// reduction, for both operations.
#include "exercise.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "integer_text.h"
#include "scripted_random.h"

using exercise::CommandOutcome;
using exercise::Exercise;
using exercise::Operation;
using exercise::Task;
using exercise::Verdict;

namespace {

// Largest 32-bit signed value: the ceiling both counters must stop at, and the largest typed
// answer that still converts.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// An exercise whose next task comes from the given draws, already started.
struct Drill {
  // Starting the exercise draws task 1 straight away, so the script needs its three draws here.
  // Draws for later tasks are added with random.Append before the call that consumes them.
  Drill(Operation op, std::vector<int> draws) : random(std::move(draws)), ex(op, random) {
    ex.StartExercise();
  }
  // Results of AppendDigit are dropped, so a refused key such as a leading zero passes silently;
  // tests that care about refusal call AppendDigit themselves.
  void Type(const std::string& keys) {
    for (char k : keys) ex.AppendDigit(k);
  }
  // Must stay declared before ex: members are built in declaration order and ex is constructed
  // from random. The exercise goes on drawing from this same object, which is why draws appended
  // after construction reach it.
  ScriptedRandom random;
  Exercise ex;
};

// Draws that give the task (ch1, zn1, ch2) for Addition, without collisions.
std::vector<int> AdditionDraws(int ch1, int zn1, int ch2) {
  // Each value is its draw plus 2, so (3, 8, 5) scripts 1, 6, 3. With ch1 equal to zn1 the
  // denominator would be bumped by one and the task would differ from the one asked for. The order
  // fits Addition only: Subtraction draws both numerators first and the denominator last.
  return {ch1 - 2, zn1 - 2, ch2 - 2};
}

}  // namespace

// ---------------------------------------------------------------- generation

TEST(DrawTask, EdgeCasesOfBothOperations) {
  // The meaning of d2 and d3 depends on op: Addition reads them as Zn1 and Ch2, Subtraction as Ch2
  // and Zn1. Each is the raw draw, 2 below the value it gives before any exchange or bump.
  struct Row {
    const char* name;
    Operation op;
    int d1, d2, d3;
    Task want;
    int expected;
  };
  // Subtraction puts the larger numerator first, raises Ch1 by one on a tie, and only then
  // compares Zn1 with Ch1. Draws 5, 5, 6 give 7, 7 and 8: the tie makes Ch1 8, which now meets
  // Zn1, so Zn1 becomes 9 and the task is 8/9 - 7/9. Checking Zn1 before the tie would leave 8/8.
  const Row rows[] = {
      {"addition plain", Operation::Addition, 5, 10, 7, {7, 12, 9, 12}, 16},
      {"addition Zn1 bumped off Ch1", Operation::Addition, 3, 3, 7, {5, 6, 9, 6}, 14},
      {"addition Zn1 reaches 26 only by a bump",
       Operation::Addition,
       23,
       23,
       0,
       {25, 26, 2, 26},
       27},
      {"addition smallest values", Operation::Addition, 0, 1, 0, {2, 3, 2, 3}, 4},
      {"addition Ch2 equal to Zn1 keeps one denominator",
       Operation::Addition,
       5,
       10,
       10,
       {7, 12, 12, 12},
       19},
      {"addition largest sum", Operation::Addition, 23, 0, 23, {25, 2, 25, 2}, 50},
      {"subtraction numerators exchanged", Operation::Subtraction, 1, 7, 10, {9, 12, 3, 12}, 6},
      {"subtraction equal numerators bumped", Operation::Subtraction, 5, 5, 10, {8, 12, 7, 12}, 1},
      {"subtraction bumped Ch1 then Zn1 bumped", Operation::Subtraction, 5, 5, 6, {8, 9, 7, 9}, 1},
      {"subtraction Ch1 26 never collides",
       Operation::Subtraction,
       23,
       23,
       10,
       {26, 12, 25, 12},
       1},
      {"subtraction largest difference", Operation::Subtraction, 23, 0, 0, {25, 2, 2, 2}, 23},
      {"subtraction Zn1 bumped once past Ch1", Operation::Subtraction, 8, 7, 8, {10, 11, 9, 11}, 1},
      {"subtraction Ch2 equal to Zn1 keeps one denominator",
       Operation::Subtraction,
       10,
       3,
       3,
       {12, 5, 5, 5},
       7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedRandom random({row.d1, row.d2, row.d3});
    const Task t = exercise::DrawTask(row.op, random);
    // A collision is settled by adding one, not by drawing again, so a task costs exactly three
    // draws. Tests that script several tasks in a row depend on this.
    EXPECT_EQ(random.used(), 3u);
    EXPECT_EQ(t.Ch1, row.want.Ch1);
    EXPECT_EQ(t.Zn1, row.want.Zn1);
    EXPECT_EQ(t.Ch2, row.want.Ch2);
    EXPECT_EQ(t.Zn2, row.want.Zn2);
    EXPECT_EQ(exercise::ExpectedNumerator(row.op, t), row.expected);
  }
}

// The operation is the parameter, so the full sweep of 24 * 24 * 24 = 13824 draw triples runs once
// for each.
class EveryDraw : public ::testing::TestWithParam<Operation> {};

TEST_P(EveryDraw, GivesATaskInRangeWithOneDenominator) {
  const Operation op = GetParam();
  const bool add = op == Operation::Addition;
  int tasks_with_ch2_equal_zn1 = 0;
  for (int d1 = 0; d1 < 24; ++d1) {
    for (int d2 = 0; d2 < 24; ++d2) {
      for (int d3 = 0; d3 < 24; ++d3) {
        ScriptedRandom random({d1, d2, d3});
        const Task t = exercise::DrawTask(op, random);
        const int e = exercise::ExpectedNumerator(op, t);
        SCOPED_TRACE(testing::Message() << d1 << "," << d2 << "," << d3);
        // In Subtraction Ch1 is at least 3, as the smallest draws tie at 2 and 2 and the tie lifts
        // Ch1. In the same way 25 and 25 lift it to 26. The ASSERT forms end the sweep at the
        // first bad triple instead of reporting thousands.
        ASSERT_GE(t.Ch1, add ? 2 : 3);
        ASSERT_LE(t.Ch1, add ? 25 : 26);
        ASSERT_GE(t.Ch2, 2);
        ASSERT_LE(t.Ch2, 25);
        ASSERT_GE(t.Zn1, 2);
        ASSERT_LE(t.Zn1, 26);
        ASSERT_NE(t.Zn1, t.Ch1);
        ASSERT_EQ(t.Zn2, t.Zn1);
        if (!add) {
          ASSERT_GT(t.Ch1, t.Ch2);
        }
        ASSERT_GE(e, add ? 4 : 1);
        // The largest difference is 25 - 2 = 23, not 24: Ch1 is 26 only after a tie at 25, where
        // the difference is 1.
        ASSERT_LE(e, add ? 50 : 23);
        if (t.Ch2 == t.Zn1) ++tasks_with_ch2_equal_zn1;
      }
    }
  }
  // The sweep really reaches the case where the second denominator used to drift.
  EXPECT_GT(tasks_with_ch2_equal_zn1, 0);
}

INSTANTIATE_TEST_SUITE_P(BothOperations, EveryDraw,
                         ::testing::Values(Operation::Addition, Operation::Subtraction));

// ---------------------------------------------------------------- counters

TEST(Counters, StartNextAndReset) {
  Drill d(Operation::Addition, {5, 10, 7});
  EXPECT_EQ(d.random.seeds, 1);
  EXPECT_EQ(d.ex.TaskCount(), 1);
  EXPECT_EQ(d.ex.ErrorCount(), 0);
  EXPECT_EQ(d.ex.task().Ch1, 7);
  EXPECT_EQ(d.ex.AnswerNumerator(), "");
  EXPECT_EQ(d.ex.AnswerDenominator(), "12");
  EXPECT_EQ(d.ex.verdict(), Verdict::Empty);

  // Three presses of "Далее" without answering: four tasks counted.
  d.random.Append({0, 1, 0, 1, 2, 3, 4, 5, 6});
  // Takes the nine appended draws three at a time. The last three, 4, 5, 6, give Ch1 6 and Zn1 7,
  // which the checks below read.
  for (int i = 0; i < 3; ++i) d.ex.NewTask();
  EXPECT_EQ(d.ex.TaskCount(), 4);
  EXPECT_EQ(d.ex.ErrorCount(), 0);
  EXPECT_EQ(d.ex.task().Ch1, 6);
  EXPECT_EQ(d.ex.AnswerDenominator(), "7");

  // Reset gives task 1 again, with a fresh task, and never reseeds.
  d.random.Append({23, 23, 0});
  d.ex.ResetCounters();
  EXPECT_EQ(d.ex.TaskCount(), 1);
  EXPECT_EQ(d.ex.ErrorCount(), 0);
  // Draws 23 and 23 both give 25, so Zn1 is bumped to 26. Seeing 26 shows that the reset drew a
  // new task and did not keep the old one.
  EXPECT_EQ(d.ex.task().Zn1, 26);
  EXPECT_EQ(d.random.seeds, 1);
}

TEST(Counters, ErrorsSurviveNewTasksAndResetClearsThem) {
  // The task is 3/8 + 5/8, so 8 is right and 9 is wrong. Checking the same wrong 9 twice counts
  // two errors.
  Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
  d.Type("9");
  d.ex.CheckAnswer();
  d.ex.CheckAnswer();
  d.random.Append({0, 1, 0});
  d.ex.NewTask();
  EXPECT_EQ(d.ex.ErrorCount(), 2);
  EXPECT_EQ(d.ex.TaskCount(), 2);
  EXPECT_EQ(d.ex.verdict(), Verdict::Empty);

  d.random.Append({0, 1, 0});
  d.ex.ResetCounters();
  EXPECT_EQ(d.ex.ErrorCount(), 0);
  EXPECT_EQ(d.ex.TaskCount(), 1);
}

TEST(Counters, RiseByOneAndStopAtTheLargestValue) {
  struct Row {
    const char* name;
    std::int32_t from;
    std::int32_t want;
  };
  const Row rows[] = {
      {"zero", 0, 1},
      {"an ordinary count", 998, 999},
      {"one below the top reaches it", kMaxInt - 1, kMaxInt},
      {"at the top it stays, never wrapping to a negative count", kMaxInt, kMaxInt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    exercise::Counter c(row.from);
    c.Raise();
    EXPECT_EQ(c.Value(), row.want);
  }
}

// ---------------------------------------------------------------- answer entry

TEST(AnswerEntry, KeySequences) {
  struct Row {
    const char* name;
    std::string keys;  // 'C' stands for "<<<"
    std::string want;
  };
  // A zero is refused only while the numerator is empty, which includes the moment after a clear.
  // Entry sets no limit at eleven digits: a number too large for an integer is accepted here and
  // fails only when it is checked or reduced.
  const Row rows[] = {
      {"zero on empty refused", "0", ""},
      {"zeros inside kept", "100", "100"},
      {"one then zero", "10", "10"},
      {"clear then digit", "5C7", "7"},
      {"clear then zero refused", "5C0", ""},
      {"repeated leading zeros refused", "0007", "7"},
      {"eleven digits accepted", "12345678901", "12345678901"},
      {"clear on empty", "C", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
    for (char k : row.keys) {
      if (k == 'C') {
        d.ex.ClearAnswer();
      } else {
        d.ex.AppendDigit(k);
      }
    }
    EXPECT_EQ(d.ex.AnswerNumerator(), row.want);
    EXPECT_EQ(d.ex.AnswerDenominator(), "8");
  }
}

TEST(AnswerEntry, ReportsWhetherTheTextChanged) {
  Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
  EXPECT_FALSE(d.ex.AppendDigit('0'));
  EXPECT_TRUE(d.ex.AppendDigit('3'));
  EXPECT_TRUE(d.ex.AppendDigit('0'));
  EXPECT_FALSE(d.ex.AppendDigit('x'));
  EXPECT_EQ(d.ex.AnswerNumerator(), "30");
}

TEST(AnswerEntry, TypingLeavesTheVerdict) {
  Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
  d.Type("8");
  d.ex.CheckAnswer();
  // The text becomes "81" and is then cleared, yet the verdict from checking "8" stays until
  // another check or a new task.
  d.Type("1");
  d.ex.ClearAnswer();
  EXPECT_EQ(d.ex.verdict(), Verdict::Correct);
}

// ---------------------------------------------------------------- check

TEST(CheckAnswer, Verdicts) {
  struct Row {
    const char* name;
    Operation op;
    std::vector<int> draws;
    std::string typed;
    bool reduce_first;
    Verdict want;
    int errors;
  };
  // The verdict compares fractions, not texts. For 2/8 + 4/8, typing 6 reduces to 3/4, and 3 * 8 =
  // 6 * 4, so it is right; typing 4 reduces to 1/2 and stays wrong. For 3/8 + 5/8, 16/8 is 2 and
  // not 1. The wrong answer 13 to 9/12 - 4/12 is the sum, which catches a mixed-up operation.
  const Row rows[] = {
      {"addition right", Operation::Addition, AdditionDraws(3, 8, 5), "8", false, Verdict::Correct,
       0},
      {"addition wrong", Operation::Addition, AdditionDraws(3, 8, 5), "9", false, Verdict::Wrong,
       1},
      {"subtraction right", Operation::Subtraction, {7, 2, 10}, "5", false, Verdict::Correct, 0},
      {"subtraction wrong", Operation::Subtraction, {7, 2, 10}, "13", false, Verdict::Wrong, 1},
      {"reduced right answer is still right", Operation::Addition, AdditionDraws(2, 8, 4), "6",
       true, Verdict::Correct, 0},
      {"reduced wrong answer is still wrong", Operation::Addition, AdditionDraws(2, 8, 4), "4",
       true, Verdict::Wrong, 1},
      {"reduction by one changes no verdict", Operation::Addition, AdditionDraws(2, 7, 3), "5",
       true, Verdict::Correct, 0},
      {"largest integer converts and is wrong", Operation::Addition, AdditionDraws(3, 8, 5),
       "2147483647", false, Verdict::Wrong, 1},
      {"a multiple of the answer over the same denominator is wrong", Operation::Addition,
       AdditionDraws(3, 8, 5), "16", false, Verdict::Wrong, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Drill d(row.op, row.draws);
    d.Type(row.typed);
    if (row.reduce_first) {
      ASSERT_TRUE(d.ex.ReduceAnswer().ok);
    }
    // Taken after any reduction, so the comparison below shows that the check itself leaves the
    // answer text alone.
    const std::string numerator = d.ex.AnswerNumerator();
    const CommandOutcome out = d.ex.CheckAnswer();
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(d.ex.verdict(), row.want);
    EXPECT_EQ(d.ex.ErrorCount(), row.errors);
    EXPECT_EQ(d.ex.AnswerNumerator(), numerator);
    EXPECT_EQ(d.ex.TaskCount(), 1);
  }
}

TEST(CheckAnswer, EveryWrongCheckCountsAndARightOneLowersNothing) {
  Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
  d.Type("9");
  for (int i = 0; i < 3; ++i) d.ex.CheckAnswer();
  EXPECT_EQ(d.ex.ErrorCount(), 3);
  d.ex.ClearAnswer();
  d.Type("8");
  d.ex.CheckAnswer();
  EXPECT_EQ(d.ex.verdict(), Verdict::Correct);
  EXPECT_EQ(d.ex.ErrorCount(), 3);
}

TEST(CheckAnswer, AfterReductionOfACorrectAnswerTheFractionCounts) {
  // 2/8 + 4/8: typing 6 and reducing shows 3/4, which is the same fraction.
  Drill d(Operation::Addition, AdditionDraws(2, 8, 4));
  d.Type("6");
  ASSERT_TRUE(d.ex.ReduceAnswer().ok);
  EXPECT_EQ(d.ex.AnswerNumerator(), "3");
  EXPECT_EQ(d.ex.AnswerDenominator(), "4");
  d.ex.CheckAnswer();
  EXPECT_EQ(d.ex.verdict(), Verdict::Correct);
  EXPECT_EQ(d.ex.ErrorCount(), 0);
  // Typing on after the reduction appends to the reduced numerator.
  d.Type("2");
  EXPECT_EQ(d.ex.AnswerNumerator(), "32");
  d.ex.CheckAnswer();
  EXPECT_EQ(d.ex.verdict(), Verdict::Wrong);
}

// ---------------------------------------------------------------- reduction

TEST(ReduceAnswer, Results) {
  struct Row {
    const char* name;
    int zn1;
    std::string typed;
    std::string num, den;
  };
  // Both parts are divided by their greatest common divisor, and a whole number keeps its
  // denominator 1. In the last row 2147483646 and 26 share only 2, giving 1073741823 over 13; its
  // denominator needs a draw of 24, one above the range swept in EveryDraw.
  const Row rows[] = {
      {"common factor two", 8, "6", "3", "4"},
      {"already lowest terms", 7, "5", "5", "7"},
      {"whole number three", 4, "12", "3", "1"},
      {"whole number two", 12, "24", "2", "1"},
      {"numerator divides denominator", 21, "7", "1", "3"},
      {"equal texts", 9, "9", "1", "1"},
      {"large numerator", 26, "2147483646", "1073741823", "13"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Drill d(Operation::Addition, AdditionDraws(3, row.zn1, 5));
    d.Type(row.typed);
    ASSERT_TRUE(d.ex.ReduceAnswer().ok);
    EXPECT_EQ(d.ex.AnswerNumerator(), row.num);
    EXPECT_EQ(d.ex.AnswerDenominator(), row.den);
    // A second reduction straight after changes nothing.
    ASSERT_TRUE(d.ex.ReduceAnswer().ok);
    EXPECT_EQ(d.ex.AnswerNumerator(), row.num);
    EXPECT_EQ(d.ex.AnswerDenominator(), row.den);
    // Reducing gives no judgement: the verdict stays empty and no error is counted until the
    // answer is checked.
    EXPECT_EQ(d.ex.verdict(), Verdict::Empty);
    EXPECT_EQ(d.ex.ErrorCount(), 0);
  }
}

TEST(ReduceAnswer, NextTaskReplacesTheReducedTexts) {
  Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
  d.Type("6");
  d.ex.ReduceAnswer();
  // The reduction left "4" as the denominator, so "12" after these draws can come only from the
  // new task.
  d.random.Append({5, 10, 7});
  d.ex.NewTask();
  EXPECT_EQ(d.ex.AnswerNumerator(), "");
  EXPECT_EQ(d.ex.AnswerDenominator(), "12");
}

// ---------------------------------------------------------------- failures

TEST(FailedConversion, ChangesNothing) {
  struct Row {
    const char* name;
    std::string typed;  // 'C' stands for "<<<"
    std::string message;
  };
  // Text that does not convert is reported with the text itself in quotes, so an empty answer
  // shows as ''. The limit lies between 2147483647, which converts and is judged in the Verdicts
  // test, and 2147483648 here.
  const Row rows[] = {
      {"empty", "", "'' is not a valid integer value"},
      {"cleared", "5C", "'' is not a valid integer value"},
      {"one above the limit", "2147483648", "'2147483648' is not a valid integer value"},
      {"eleven digits", "12345678901", "'12345678901' is not a valid integer value"},
  };
  for (const Row& row : rows) {
    for (bool reduce : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (reduce ? " reduce" : " check"));
      Drill d(Operation::Addition, AdditionDraws(3, 8, 5));
      // An earlier verdict and error must survive the failed command.
      d.Type("9");
      // Leaves the verdict Wrong and one error, values that differ from a fresh task's, so a
      // failed command that reset or raised either would show.
      d.ex.CheckAnswer();
      d.ex.ClearAnswer();
      for (char k : row.typed) {
        if (k == 'C') {
          d.ex.ClearAnswer();
        } else {
          d.ex.AppendDigit(k);
        }
      }
      const std::string numerator = d.ex.AnswerNumerator();
      // Both commands must fail alike: same message, same untouched state. In particular a failed
      // check is not a wrong answer, so the error count stays at 1.
      const CommandOutcome out = reduce ? d.ex.ReduceAnswer() : d.ex.CheckAnswer();
      EXPECT_FALSE(out.ok);
      EXPECT_EQ(out.error, row.message);
      EXPECT_EQ(d.ex.verdict(), Verdict::Wrong);
      EXPECT_EQ(d.ex.ErrorCount(), 1);
      EXPECT_EQ(d.ex.TaskCount(), 1);
      EXPECT_EQ(d.ex.AnswerNumerator(), numerator);
      EXPECT_EQ(d.ex.AnswerDenominator(), "8");
    }
  }
}
