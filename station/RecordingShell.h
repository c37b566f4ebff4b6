#pragma once
// The operator's side as the station sees it: everything goes on to the window, and on
// the way every log line is also appended to the day's log, and the last error the
// operator was shown, and the last log line that told the outcome, are kept for the
// verdict journal.
#include "core/Shell.h"
#include "station/StationRecords.h"

#include <optional>
#include <string>

class RecordingShell final : public Shell {
public:
    RecordingShell(Shell& window, DayLog& dayLog) : window_(window), dayLog_(dayLog) {}

    // The text of the last message box with the error icon since ForgetError.
    const std::string& LastError() const { return lastError_; }
    // The last log line since ForgetError that tells how something ended ("Зафиксировано
    // 12 ошибок", "Операция прекращена", a unit's result text): banners and the station's
    // own progress lines ("Посылаю команду 3D00", "УПО закрыто", ...) are passed over.
    const std::string& LastToldLine() const { return lastToldLine_; }
    void ForgetError()
    {
        lastError_.clear();
        lastToldLine_.clear();
    }
    // Whether a log line is a banner or one of the station's progress lines.
    static bool IsProgressLine(const std::string& line);

    void LogLine(const std::string& text) override;
    int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                   TMsgButtons buttons = TMsgButtons::Ok) override;

    void SetResultText(TResultLabel label, const std::string& text) override { window_.SetResultText(label, text); }
    std::string ResultText(TResultLabel label) const override { return window_.ResultText(label); }
    void SetAbortCaption(const std::string& caption) override { window_.SetAbortCaption(caption); }
    void SetAbortInfo(const std::string& text) override { window_.SetAbortInfo(text); }
    void SetAbortOkEnabled(bool enabled) override { window_.SetAbortOkEnabled(enabled); }
    bool AbortOkEnabled() const override { return window_.AbortOkEnabled(); }
    void SetAbortOkCaption(const std::string& caption) override { window_.SetAbortOkCaption(caption); }
    void ShowAbort() override { window_.ShowAbort(); }
    void HideAbort() override { window_.HideAbort(); }
    int ShowAbortModal() override { return window_.ShowAbortModal(); }
    void SetMetodText(const std::string& text) override { window_.SetMetodText(text); }
    int ShowMetodModal() override { return window_.ShowMetodModal(); }
    void ProcessMessages() override { window_.ProcessMessages(); }
    void SetActionEnabled(TActionId action, bool enabled) override { window_.SetActionEnabled(action, enabled); }
    bool ActionEnabled(TActionId action) const override { return window_.ActionEnabled(action); }
    void SetProgressVisible(bool visible) override { window_.SetProgressVisible(visible); }
    void SetProgressMax(int max) override { window_.SetProgressMax(max); }
    void SetProgressPosition(int position) override { window_.SetProgressPosition(position); }
    StationSettings Settings() const override { return window_.Settings(); }
    void SetLptText(const std::string& text) override { window_.SetLptText(text); }
    void ShowSetupModal() override { window_.ShowSetupModal(); }
    void CloseMainWindow() override { window_.CloseMainWindow(); }
    void Terminate() override { window_.Terminate(); }
    std::optional<std::string> AskUnitNumber() override { return window_.AskUnitNumber(); }
    TSettingsChoice AskWhichSettings(const std::string& text, const std::vector<std::string>& units) override
    {
        return window_.AskWhichSettings(text, units);
    }

private:
    Shell& window_;
    DayLog& dayLog_;
    std::string lastError_;
    std::string lastToldLine_;
};
