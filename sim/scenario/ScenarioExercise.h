#pragma once
// An exercise for the training stand: a scenario whose comments carry a title, the task
// set to the trainee and the answer, in lines of this form (each may go on over further
// comment lines that begin with "#" and two blanks):
//
//   # Упражнение: Индикатор мигает не так
//   # Задание: Проверьте блок полностью ("Проверка всего") и найдите неисправность.
//   # Ответ: Выход IND блока дважды гаснет и больше не загорается.
//   #   Неисправен выход индикатора.
//   # Признак: Нет изменения уровня на вых. IND
//
// "Признак" is what the station's log says where the fault shows. They are comments, so
// the scenario reads the same with or without them.
#include <optional>
#include <string>
#include <string_view>

struct ScenarioExercise {
    std::string title;
    std::string task;
    std::string answer;
    std::string symptom;
};

// The exercise a scenario's text carries; none without a title.
std::optional<ScenarioExercise> ExerciseOf(std::string_view text);
