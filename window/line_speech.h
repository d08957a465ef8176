// The exercise line as a screen reader hears it: two phrases in reading
// order instead of seventeen labels, the task with its worked step and the
// answer so far, in words a Russian synthesizer reads as a teacher would
// (no "/", "−" or "…", which it drops or reads in another language), and
// where each shows.
#pragma once

#include <string>

#include "control_model.h"
#include "exercise_line.h"

namespace window {

// The task and the worked step, up to the answer:
// "19 дробь 11 минус 10 дробь 11 равно 19 минус 10, дробь 11, равно".
std::string SpokenTask(const ExerciseLine& line);

// The answer fraction as it stands: "ответ: 9 дробь 11"; a numerator not
// typed yet is "пусто".
std::string SpokenAnswer(const ExerciseLine& line);

// The smallest rectangles, in the line's parent's coordinates, that hold
// every control of the task and the worked step that shows something, and
// the answer fraction.
widgets::Rect TaskBounds(const ExerciseLine& line);
widgets::Rect AnswerBounds(const ExerciseLine& line);

// A counter as it reads on the screen, its caption then its value:
// "задания: 4".
std::string CounterName(const widgets::LabelModel& caption, const widgets::LabelModel& value);

}  // namespace window
