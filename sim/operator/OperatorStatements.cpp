/*
 * Turns the rest of one operator statement into an answer and stores it in the scenario's operator
 * script. ReadOperatorStatement hands unit-number and settings to readers of their own, since
 * those answers are not button presses, and parses the three button dialogs through one table of
 * accepted words and target queues. Each path checks that the line has ended before it stores its
 * answer. Code after a Fail call uses the values just checked, so it relies on Fail not returning.
 */
#include "OperatorStatements.h"

#include <array>
#include <cctype>
#include <iterator>
#include <string>

namespace {

using Kind = OperatorAnswer::Kind;

struct DialogAnswers {
    const char* name;
    const char* expected;
    std::array<std::pair<const char*, Kind>, 4> answers;  // unused places hold nullptr
    // A pointer to a member, not to an object: the constant table can name the queue before the
    // scenario being read is known.
    OperatorQueue OperatorScript::*queue;
};

const DialogAnswers kDialogs[] = {
    {"progress", "wait, ok, cancel или close",
     {{{"wait", Kind::Wait}, {"ok", Kind::Ok}, {"cancel", Kind::Cancel}, {"close", Kind::Close}}},
     &OperatorScript::progress},
    {"instruction", "ok, cancel или close",
     {{{"ok", Kind::Ok}, {"cancel", Kind::Cancel}, {"close", Kind::Close}, {nullptr, Kind::Ok}}},
     &OperatorScript::instruction},
    {"message", "ok, cancel, yes или no",
     {{{"ok", Kind::Ok}, {"cancel", Kind::Cancel}, {"yes", Kind::Yes}, {"no", Kind::No}}},
     &OperatorScript::message},
};

// A scanner's bar code is short; a longer word is a mistake in the scenario, not a number.
constexpr std::size_t kLongestUnitNumberAnswer = 256;

// "operator unit-number TEXT|cancel": one answer to the question for the unit's number.
// The text is one word as written (case kept); "" is the empty answer.
void ReadUnitNumber(ScenarioLine& line, ScenarioReading& reading)
{
    if (line.AtEnd())
        line.Fail("после \"unit-number\" ожидается номер УОО, \"\" (пустой ответ) или cancel");
    std::optional<std::string> answer;
    if (!line.Accept("cancel")) {
        const std::string_view word = line.Take("unit-number", "номер УОО");
        // An empty answer and a cancelled question stay distinct: two quote characters give an
        // empty string, while cancel leaves the optional unset.
        answer = word == "\"\"" ? std::string() : std::string(word);
        if (answer->size() > kLongestUnitNumberAnswer)
            line.Fail("номер УОО длиннее " + std::to_string(kLongestUnitNumberAnswer) + " байт: " + Quote(word));
    }
    line.ExpectEnd();
    reading.scenario.operatorScript.unitNumbers.push_back(std::move(answer));
}

// "operator settings copy [N]|factory|cancel": one answer to the question which settings
// block the working-firmware load writes (N: the N-th unit it offers, the first when not
// given).
void ReadSettingsAnswer(ScenarioLine& line, ScenarioReading& reading)
{
    TSettingsChoice answer = TSettingsAnswer::Cancel;
    if (line.Accept("copy")) {
        answer = TSettingsAnswer::Unit;
        // The look at the next word is made on a copy, so that a word which is not a number is
        // left in the line for ExpectEnd to deal with.
        ScenarioLine ahead = line;
        // The scenario counts units from 1 and the answer from 0: "copy 2" gives unit 1. The cast
        // matters because isdigit is undefined for negative char values, which non-ASCII bytes can
        // be.
        if (!line.AtEnd() && std::isdigit(static_cast<unsigned char>(ahead.Take("copy", "").front())))
            answer.unit = static_cast<std::size_t>(line.TakeNumber("copy", 1, 99, "номер УОО в вопросе")) - 1;
    } else if (line.Accept("factory"))
        answer = TSettingsAnswer::Factory;
    else if (!line.Accept("cancel"))
        line.Fail("после \"settings\" ожидается ответ copy, factory или cancel" +
                  (line.AtEnd() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.ExpectEnd();
    reading.scenario.operatorScript.settings.push_back(answer);
}

}  // namespace

void ReadOperatorStatement(ScenarioLine& line, ScenarioReading& reading)
{
    if (line.Accept("unit-number")) {
        ReadUnitNumber(line, reading);
        return;
    }
    if (line.Accept("settings")) {
        ReadSettingsAnswer(line, reading);
        return;
    }
    // The word is only peeked at, so that an unknown one can still be taken and quoted in the
    // error; Accept consumes it once it is known.
    const std::string dialog = line.PeekKeyword();
    std::size_t which = 0;
    while (which < std::size(kDialogs) && dialog != kDialogs[which].name)
        ++which;
    if (which == std::size(kDialogs))
        line.Fail("после \"operator\" ожидается диалог: progress, instruction, message, unit-number или settings" +
                  (dialog.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.Accept(dialog);
    const DialogAnswers& d = kDialogs[which];
    const bool otherwise = line.Accept("otherwise");
    const std::string after = otherwise ? "otherwise" : dialog;

    const std::string answer = line.PeekKeyword();
    std::optional<Kind> kind;
    for (const auto& [word, k] : d.answers)
        if (word != nullptr && answer == word)
            kind = k;
    if (!kind)
        line.Fail("после " + Quote(after) + " ожидается ответ " + d.expected +
                  (answer.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.Accept(answer);

    OperatorAnswer result {*kind, 0};
    if (line.Accept("after")) {
        // A wait presses nothing, so a time for it would have no meaning.
        if (*kind == Kind::Wait)
            line.Fail("\"wait\" не сочетается с \"after\": оператор ничего не нажимает");
        result.afterMs = *line.TakeDuration("after", false);
    }
    line.ExpectEnd();

    OperatorQueue& queue = reading.scenario.operatorScript.*d.queue;
    if (!otherwise) {
        queue.answers.push_back(result);
        return;
    }
    // Queued answers may repeat, but a dialog has a single fallback. The key contains the dialog's
    // name, so each dialog may have its own.
    if (const auto before = reading.SaidBefore("operator " + dialog + " otherwise", line.Number()))
        line.Fail("ответ otherwise для диалога " + dialog + " уже задан в строке " + std::to_string(*before));
    queue.otherwise = result;
}
