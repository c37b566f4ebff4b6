// The training stand's exercises: the comments that carry an exercise, and each exercise
// shipped with the program, run as a trainee would run it (check-all), failing where its
// answer says.
#include "sim/scenario/ScenarioExercise.h"
#include "station/ActionTable.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Each row pairs a scenario text with the exercise expected from it, or with nullopt where the
// text must not count as one. In the first row the continued task line is joined with a single
// space: "Проверьте" and "блок." give "Проверьте блок."
TEST(ScenarioExercise, TheCommentsOfAnExerciseAreRead)
{
    const struct {
        const char* what;
        const char* text;
        std::optional<ScenarioExercise> exercise;
    } cases[] = {
        {"all four, one continued",
         "# Упражнение: Индикатор\n# Задание: Проверьте\n#   блок.\n# Ответ: IND\n# Признак: Нет изменения\nstand ind stuck high\n",
         ScenarioExercise {"Индикатор", "Проверьте блок.", "IND", "Нет изменения"}},
        {"CR LF line ends, blanks around", "#  Упражнение:  Сеть \r\n# Ответ: потери\r\n",
         ScenarioExercise {"Сеть", "", "потери", ""}},
        {"a key said twice keeps the first", "# Упражнение: A\n# Упражнение: B\n", ScenarioExercise {"A", "", "", ""}},
        {"a continuation after a statement belongs to nothing",
         "# Упражнение: A\nunit 3D00 result 251\n#   more\n", ScenarioExercise {"A", "", "", ""}},
        {"no title, no exercise", "# Задание: Проверьте\n# Ответ: IND\n", std::nullopt},
        {"a key only inside a comment's text", "unit 3D00 result 251 # Упражнение: A\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScenarioExercise> read = ExerciseOf(c.text);
        // Both optionals must agree before either is dereferenced. Once they do, testing `read`
        // alone is enough to skip the rows that expect no exercise.
        ASSERT_EQ(read.has_value(), c.exercise.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->title, c.exercise->title);
        EXPECT_EQ(read->task, c.exercise->task);
        EXPECT_EQ(read->answer, c.exercise->answer);
        EXPECT_EQ(read->symptom, c.exercise->symptom);
    }
}

// A station with its records in a folder of its own.
struct ExerciseStation : ScenarioStation {
    ExerciseStation(std::string_view text, const std::filesystem::path& folder)
        : ScenarioStation(text, FilesIn(folder))
    {
    }
    std::string Log() const
    {
        std::string all;
        for (const std::string& line : shell.log)
            all += line + '\n';
        return all;
    }
    bool LogHas(const std::string& text) const
    {
        // The text must lie within a single log line, since lines are searched one at a time. An
        // empty text would match the first line of any log that has one.
        return std::any_of(shell.log.begin(), shell.log.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST(ShippedExercises, EachFailsCheckAllAsItsAnswerSaysAndAHealthyUnitShowsNoneOfIt)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(TESTPN_EXERCISES_DIR))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    // Directory iteration has no specified order; sorting runs the exercises in the same order
    // everywhere.
    std::sort(files.begin(), files.end());
    // The count has to change with the number of shipped exercises. Without it an empty folder
    // would pass, as the loop below would check nothing.
    EXPECT_EQ(files.size(), 3u);

    // The process id keeps test processes running side by side out of each other's records.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("exercises-" + std::to_string(::getpid()));
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string text = ReadScenarioFile(file.string());
        const std::optional<ScenarioExercise> exercise = ExerciseOf(text);
        ASSERT_TRUE(exercise);
        EXPECT_FALSE(exercise->task.empty());
        EXPECT_FALSE(exercise->answer.empty());
        // An empty symptom would be found in any logged line, so the search below would prove
        // nothing.
        ASSERT_FALSE(exercise->symptom.empty());

        // The station set up for the unit's revision, as the trainee's station is.
        ExerciseStation trainee(text, folder);
        trainee.shell.settings.RbRev6 = true;
        trainee.station.Execute(TActionId::ActTAll);
        EXPECT_TRUE(trainee.LogHas(exercise->symptom)) << "the symptom the answer names is not in the log:\n"
                                                       << trainee.Log();
        // Logging the symptom is not enough: at least one result label must also give the failed
        // verdict.
        EXPECT_TRUE(std::find(trainee.shell.results.begin(), trainee.shell.results.end(), "Ошибка") !=
                    trainee.shell.results.end());

        // The control run has an empty scenario and the same revision setting, so a symptom that
        // check-all logs even without the fault is caught here.
        ExerciseStation healthy("", folder);
        healthy.shell.settings.RbRev6 = true;
        healthy.station.Execute(TActionId::ActTAll);
        EXPECT_FALSE(healthy.LogHas(exercise->symptom));
    }
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so leftover files do not
    // fail the test. Both stations of each pass are already destroyed by now.
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
