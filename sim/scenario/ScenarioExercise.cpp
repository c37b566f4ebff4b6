/*
 * Pulls a training exercise out of a scenario's comments in one pass over its lines. A comment
 * line that starts with a known key opens that field, and indented comment lines right after it
 * extend the field until some other line closes it. Without a title there is no exercise, whatever
 * else was found.
 */
#include "ScenarioExercise.h"

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<ScenarioExercise> ExerciseOf(std::string_view text)
{
    ScenarioExercise exercise;
    const struct {
        std::string_view key;
        std::string ScenarioExercise::*field;
    } keys[] = {
        {"Упражнение:", &ScenarioExercise::title},
        {"Задание:", &ScenarioExercise::task},
        {"Ответ:", &ScenarioExercise::answer},
        {"Признак:", &ScenarioExercise::symptom},
    };
    std::string* current = nullptr;  // the field a continuation line goes on
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.starts_with('#')) {
            current = nullptr;
            continue;
        }
        line.remove_prefix(1);
        // Tested before the keys, so an indented line goes to the open field even when it begins
        // with a key itself. The two blanks must be looked for before trimming removes them.
        if (current && line.starts_with("  ") && !Trimmed(line).empty()) {
            *current += ' ';
            *current += Trimmed(line);
            continue;
        }
        current = nullptr;
        line = Trimmed(line);
        // The first text given for a key stays: a later line with the same key finds the field
        // filled and is passed over.
        for (const auto& [key, field] : keys)
            if (line.starts_with(key) && (exercise.*field).empty()) {
                current = &(exercise.*field);
                *current = Trimmed(line.substr(key.size()));
                break;
            }
    }
    if (exercise.title.empty())
        return std::nullopt;
    return exercise;
}
