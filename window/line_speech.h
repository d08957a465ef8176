// The exercise line as a screen reader hears it: one phrase in reading
// order instead of seventeen labels, and where that phrase shows.
#pragma once

#include <string>

#include "control_model.h"
#include "exercise_line.h"

namespace window {

// The task, the worked step and the answer so far, as the line shows them:
// "19/11 − 10/11 = (19 − 10)/11 = …/11"; an answer not typed yet is "…".
std::string SpokenLine(const ExerciseLine& line);

// The smallest rectangle, in the line's parent's coordinates, that holds
// every control of the line that shows something.
widgets::Rect LineBounds(const ExerciseLine& line);

// A counter as it reads on the screen, its caption then its value:
// "задания: 4".
std::string CounterName(const widgets::LabelModel& caption, const widgets::LabelModel& value);

}  // namespace window
