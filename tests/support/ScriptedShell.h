#pragma once
// A headless operator for the station's logic: records what the station shows and
// answers its dialogs the way a person at the window would. Answers planned per pump
// point or per showing (abortAnswers, metodAnswers, messageAnswers) come first; after
// them the scenario's operator answers, by the same rules as in an unattended run of the
// program (sim/operator/VirtualOperator).
#include "core/Shell.h"
#include "sim/operator/VirtualOperator.h"
#include "station/Station.h"

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class ScriptedShell : public Shell {
public:
    // What the operator does with the progress dialog at the next pump point.
    enum class AbortAnswer { Wait, Ok, Cancel, Close };

    struct Message {
        std::string text;
        std::string caption;
        TMsgIcon icon;
        TMsgButtons buttons;
        bool operator==(const Message&) const = default;
    };

    void Attach(Station& station) { station_ = &station; }
    // The scenario's operator answers whatever the plans below leave open.
    void FollowScript(const OperatorScript& script) { scenarioOperator_ = VirtualOperator(script); }

    void LogLine(const std::string& text) override
    {
        log.push_back(text);
        if (onLog)
            onLog(text);
    }

    void SetResultText(TResultLabel label, const std::string& text) override { results[Index(label)] = text; }
    std::string ResultText(TResultLabel label) const override { return results[Index(label)]; }

    void SetAbortCaption(const std::string& caption) override { abortCaption = caption; }
    void SetAbortInfo(const std::string& text) override
    {
        abortInfo = text;
        abortInfos.push_back(text);
    }
    void SetAbortOkEnabled(bool enabled) override { abortOkEnabled = enabled; }
    bool AbortOkEnabled() const override { return abortOkEnabled; }
    void SetAbortOkCaption(const std::string& caption) override { abortOkCaptions.push_back(caption); }
    void ShowAbort() override;
    void HideAbort() override;
    int ShowAbortModal() override;

    void SetMetodText(const std::string& text) override
    {
        metodText = text;
        metodTexts.push_back(text);
    }
    int ShowMetodModal() override;

    int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons) override;

    void ProcessMessages() override;

    void SetActionEnabled(TActionId action, bool enabled) override { actionEnabled[Index(action)] = enabled; }
    bool ActionEnabled(TActionId action) const override { return actionEnabled[Index(action)]; }

    void SetProgressVisible(bool visible) override { progressVisible = visible; }
    void SetProgressMax(int max) override
    {
        progressMax = max;
        progressMaxes.push_back(max);
    }
    void SetProgressPosition(int position) override { progressPositions.push_back(position); }

    StationSettings Settings() const override { return settings; }
    void SetLptText(const std::string& text) override { settings.EdLPT = text; }
    void ShowSetupModal() override;

    void CloseMainWindow() override { closed = true; }
    void Terminate() override { terminated = true; }
    // The planned answers first (nothing: "Отмена"), then the scenario's operator's.
    std::optional<std::string> AskUnitNumber() override;
    TSettingsChoice AskWhichSettings(const std::string& text, const std::vector<std::string>& units) override;

    // Operator's plan.
    std::deque<AbortAnswer> abortAnswers;   // one per pump point while the dialog shows
    std::deque<int> metodAnswers;           // modal results; mrOk when empty
    std::deque<int> messageAnswers;         // answers to message boxes; mrOk/mrYes when empty
    std::function<void(StationSettings&)> onSetup;  // edits made in the settings dialog
    std::function<void(const std::string&)> onLog;  // each log line, once it is kept
    std::deque<std::optional<std::string>> unitNumberAnswers;  // to the question for the unit's number
    std::deque<TSettingsChoice> settingsAnswers;  // to the question which settings block to write
    std::vector<std::string> settingsQuestions;   // the texts of that question, as asked
    std::vector<std::vector<std::string>> settingsUnits;  // the unit buttons each offered
    StationSettings settings;

    // What the station showed.
    std::vector<std::string> log;
    std::array<std::string, kResultLabelCount> results{};
    std::vector<Message> messages;
    std::string abortCaption = "SFAbort";
    std::string abortTitle;
    std::string abortInfo = "STInfo";
    bool abortOkEnabled = false;
    std::vector<std::string> abortOkCaptions;  // every caption given to OK, in order
    // Every text given to the dialog, in order, for tests that follow it as it changes.
    std::vector<std::string> abortInfos;
    // The title at every showing of the dialog, in order.
    std::vector<std::string> abortTitles;
    bool abortVisible = false;
    int abortShows = 0;
    std::string metodText = "STMetod";
    std::vector<std::string> metodTexts;  // every text given to the instruction dialog, in order
    std::array<bool, kActionCount> actionEnabled{};
    bool progressVisible = false;
    int progressMax = 100;
    std::vector<int> progressPositions;
    std::vector<int> progressMaxes;  // one per progress report, beside its position
    int pumps = 0;
    int setupShows = 0;
    int unitNumberQuestions = 0;
    bool closed = false;
    bool terminated = false;

private:
    static std::size_t Index(TResultLabel label) { return static_cast<std::size_t>(label); }
    static std::size_t Index(TActionId action) { return static_cast<std::size_t>(action); }

    static OperatorAnswer::Kind KindOf(AbortAnswer answer);
    void Press(ProgressPress press);
    std::int64_t Now() const { return station_ ? station_->Devices().clock.NowNs() : 0; }

    Station* station_ = nullptr;
    VirtualOperator scenarioOperator_;
    bool abortModal_ = false;
};
