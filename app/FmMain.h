#pragma once
// The main window: test buttons, result labels, the log, the adjustment group, the
// menu and the action list. It carries the operator's side of the station (Shell) and
// forwards its events to the station's logic.
#include "core/Shell.h"
#include "sim/operator/VirtualOperator.h"
#include "app/LogCopy.h"
#include "station/Station.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AbortDialog;
class MetodDialog;
class SetupDialog;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QSpinBox;

struct FmMainOptions {
    LogCopy* logCopy = nullptr;  // every log line goes here too, when set
    bool quitWhenIdle = false;
    // Actions run one after the other once the window is up, as if their buttons
    // were pressed; each test's verdict goes to the log copy at the end, and the
    // program ends.
    std::vector<TActionId> runActions;
    // Nobody sits at the window: message boxes go to the log file instead of waiting,
    // and the dialogs are answered by the operator's script.
    bool unattended = false;
    OperatorScript operatorScript;  // the answers of an unattended run
    // Set on a watched virtual station: the "Система" menu gets "Виртуальный стенд",
    // which calls it to show the training stand's panel.
    std::function<void()> showVirtualStand;
    // --eeprom-from: every working-firmware load of the run writes this copy's settings.
    std::string settingsCopy;
};

class TFmMain : public QMainWindow, public Shell {
    Q_OBJECT
public:
    // `store` keeps the settings between runs; the window restores them before its
    // start-up touches the stand and saves them when it closes.
    TFmMain(StationDevices devices, std::unique_ptr<QSettings> store, FmMainOptions options = {});
    ~TFmMain() override;

    Station& GetStation() { return station_; }
    // The store the settings are kept in, for the windows beside this one.
    QSettings& Store() { return *store_; }
    bool TerminateRequested() const { return terminateRequested_; }
    // The outcome of an unattended run, as the program's exit code: 0 when every test
    // passed and no message box reported an error, else 1.
    // A journal record that was lost fails it too, as a lost EEPROM copy does.
    int UnattendedExitCode() const { return unattendedFailed_ || station_.LostJournalRecords() > 0 ? 1 : 0; }
    QAction* Action(TActionId id) const { return actions_[static_cast<std::size_t>(id)]; }

    // Whether the scenario's operator answers the dialogs (from the start: in an
    // unattended run); the training stand's trainer switches it, with the script of the
    // scenario as it stands. A watched window then writes each message box it answers
    // into the log, since nobody sees the box.
    void SetScriptedOperator(bool on, OperatorScript script);
    bool ScriptedOperator() const { return scriptedOperator_; }

    // Shell
    void LogLine(const std::string& text) override;
    void SetResultText(TResultLabel label, const std::string& text) override;
    std::string ResultText(TResultLabel label) const override;
    void SetAbortCaption(const std::string& caption) override;
    void SetAbortInfo(const std::string& text) override;
    void SetAbortOkEnabled(bool enabled) override;
    bool AbortOkEnabled() const override;
    void SetAbortOkCaption(const std::string& caption) override;
    void ShowAbort() override;
    void HideAbort() override;
    int ShowAbortModal() override;
    void SetMetodText(const std::string& text) override;
    int ShowMetodModal() override;
    int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                   TMsgButtons buttons) override;
    void ProcessMessages() override;
    void SetActionEnabled(TActionId action, bool enabled) override;
    bool ActionEnabled(TActionId action) const override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    StationSettings Settings() const override;
    void SetLptText(const std::string& text) override;
    void ShowSetupModal() override;
    void CloseMainWindow() override;
    void Terminate() override;
    std::optional<std::string> AskUnitNumber() override;
    TSettingsChoice AskWhichSettings(const std::string& text, const std::vector<std::string>& units) override;

    // Controls of the design.
    QPlainTextEdit* MmLog = nullptr;
    QProgressBar* ProgressBar = nullptr;
    std::array<QPushButton*, 14> Buttons{};  // BtPN420, BtProbe20, BtPower ... BtAll
    std::array<QLabel*, kResultLabelCount> ResultLabels{};
    QGroupBox* GBAdjust = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BtLineAdjust = nullptr;
    QCheckBox* CBCycles = nullptr;
    QSpinBox* SEParam = nullptr;
    QCheckBox* CBNetReduce = nullptr;
    AbortDialog* SFAbort = nullptr;
    MetodDialog* SFMetod = nullptr;
    SetupDialog* SFSetup = nullptr;
    // "Запрашивать номер УОО" of the "Система" menu, checkable.
    QAction* ActAskUnitNumber = nullptr;
    // "Проверять запись" of the "Система" menu, checkable: the loads read back what they wrote.
    QAction* ActVerifyWrites = nullptr;
    QAction* ActReport = nullptr;  // "Отчёт о проверках"
    QAction* ActPN420FromCopy = nullptr;  // "Загрузка PN420 из копии…"
    QAction* ActVirtualStand = nullptr;  // "Виртуальный стенд", on a watched virtual station only

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    void BuildActions();
    void BuildMenu();
    // "Отчёт о проверках": the report of the journal this station writes, opened in the
    // system's browser.
    void ShowReport();
    // "Загрузка PN420 из копии…": the operator picks a kept copy of a unit's settings, and
    // the working-firmware load writes its block.
    void LoadPN420FromCopy();
    void CentreOnScreen();
    QPushButton* MakeActionButton(TActionId id, const char* name, QWidget* parent, int x, int y, int w, int h);
    void ApplySettings(const StationSettings& settings);
    void RestoreSettings();
    void RestorePlacement();
    void SaveSettings();
    void IdleUpdate();
    void RunQueuedActions();
    void EndUnattendedRun();
    void WriteToLogCopy(const std::string& line);

    FmMainOptions options_;
    VirtualOperator operator_;
    bool scriptedOperator_ = false;
    std::unique_ptr<QSettings> store_;
    Station station_;
    std::array<QAction*, kActionCount> actions_{};
    bool settingsSaved_ = false;
    bool terminateRequested_ = false;
    bool closed_ = false;
    bool unattendedFailed_ = false;
    std::vector<std::string> unattendedVerdicts_;  // "STGeneric=Верно", as the tests end
};
