#pragma once
// The training stand's panel: a window beside the main one on a watched virtual station.
// It shows the simulated devices as they are (a view taken a few times a second, never
// anything else of the simulation) and offers a switch for every fault the scenario
// language can state. A switch moved changes the scenario, and the devices take it on
// from their next command; the trainer can save the scenario so made and open it again.
#include "sim/operator/OperatorScript.h"
#include "sim/scenario/ScenarioExercise.h"
#include "sim/scenario/ScenarioSwitchboard.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSettings;
class QSpinBox;
class QTimer;
class QVBoxLayout;
class VirtualStation;
struct StationView;

// A small round lamp: lit or dark. An input's lamp shows the line as the unit drives it
// now and says in its tooltip how the station last read it.
class StandLamp : public QWidget {
public:
    explicit StandLamp(QWidget* parent = nullptr);
    void SetOn(bool on, std::optional<bool> lastRead = std::nullopt);
    bool IsOn() const { return on_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    std::optional<bool> lastRead_;
};

class VirtualStandWindow : public QWidget {
    Q_OBJECT
public:
    // Who answers the main window's dialogs, and by which script: the panel tells it at
    // every change of the operator switch or of the scenario.
    using OperatorHandover = std::function<void(bool scripted, const OperatorScript& script)>;
    // Asks for the file to open (save = false) or to save into; empty: none chosen.
    using FileChooser = std::function<QString(QWidget* parent, bool save)>;
    // A line for the station's log (the main window's, and so the day's).
    using LogWriter = std::function<void(const std::string& line)>;

    // Starts from the scenario text the station was made from (raises StationError as
    // ScenarioSwitchboard::Load when it does not read).
    VirtualStandWindow(VirtualStation& station, std::string_view scenarioText, OperatorHandover handover,
                       QWidget* parent = nullptr);
    ~VirtualStandWindow() override;

    // Takes a view of the devices and shows it; the panel's timer calls it while shown.
    void Refresh();
    // Where the panel keeps the trainer's choice of its arrangement between runs.
    void SetStore(QSettings* store);
    // The two arrangements: the devices and the scenario side by side, or on two tabs
    // (for a small screen, or a main window beside it).
    enum class Arrangement { Columns, Tabs };
    void Arrange(Arrangement arrangement);
    Arrangement CurrentArrangement() const { return arrangement_; }
    // Whether the trainer has chosen one (else the program picks what fits the screen).
    bool ArrangementChosen() const;
    // The lamp of the stand's line of this name, or null.
    const StandLamp* Lamp(const QString& name) const;
    const ScenarioSwitchboard& Switchboard() const { return switchboard_; }
    // The file dialogs; a test puts its own chooser here.
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Where the panel records what the trainer did: each switch moved and each scenario
    // opened or saved, with the virtual time, so the session can be read back afterwards.
    void SetLog(LogWriter log) { log_ = std::move(log); }

    // The controls, by the switch's id: its choice and, where the choice takes one, its
    // number.
    QComboBox* ChoiceBox(std::string_view id) const;
    QSpinBox* NumberBox(std::string_view id) const;
    // What the panel writes of the number: its unit beside it, or a result code's text
    // ("1 — Ошибка PORT A") under it.
    QLabel* NumberCaption(std::string_view id) const;
    // The mark beside a switch at "норма" that a line of the scenario contradicts; hidden
    // when none does.
    QLabel* OverriddenMark(std::string_view id) const;
    QComboBox* OperatorChoice = nullptr;  // "человек у окна" / "оператор сценария"
    QComboBox* ArrangementChoice = nullptr;  // "в два столбца" / "на вкладках"
    QPushButton* OpenButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* FreshUnitButton = nullptr;  // "Исправный блок"
    QPushButton* RevealButton = nullptr;     // "Показать ответ"
    QLabel* OtherLinesLabel = nullptr;
    QLabel* NoticeLabel = nullptr;  // the latest thing the panel did on its own (a new unit)
    QLabel* ExerciseTitle = nullptr;
    QLabel* ExerciseTask = nullptr;
    QLabel* ExerciseAnswer = nullptr;
    QLabel* HiddenSwitchesLabel = nullptr;  // in place of the switches while an answer is hidden

    void OpenScenario();
    void SaveScenario();
    // Every switch healthy, a fresh unit on the stand, the counters at zero.
    void PutFreshUnit();
    // Shows the exercise's answer and the switches that make it.
    void RevealAnswer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct SwitchControls {
        const ScenarioSwitch* sw = nullptr;
        QComboBox* choice = nullptr;
        QSpinBox* number = nullptr;
        QLabel* numberLabel = nullptr;
        QLabel* codeText = nullptr;  // a result code's text; null for other numbers
        QLabel* overridden = nullptr;
    };
    struct ReceiverControls {
        QLabel* heading = nullptr;
        QLabel* serial = nullptr;
        QLabel* open = nullptr;
        QLabel* state = nullptr;
        QPlainTextEdit* messages = nullptr;
    };

    QWidget* BuildLiveState();
    QWidget* BuildDevices();
    QWidget* BuildSwitches();
    void BuildLamps(const StationView& view);
    void BuildReceivers(const StationView& view);
    // A row of the live state: its caption and a label that Refresh fills.
    QLabel* AddValue(QFormLayout* form, const QString& caption);
    // A group of such rows at the end of a column.
    void AddValues(QVBoxLayout* column, const QString& title, const QString& name,
                   std::initializer_list<std::pair<QLabel**, QString>> rows);

    void SwitchMoved(SwitchControls& controls);
    void ShowPosition(SwitchControls& controls, ScenarioSwitchboard::Position position);
    void ShowSwitchboard();
    // A result code's text for the number the switch shows.
    void ShowNumberCaption(SwitchControls& controls, bool numbered);
    // A line of the session's record: "Виртуальный стенд (h:mm:ss): what".
    void Record(const QString& what);
    // The new scenario to the devices, and its operator to the main window.
    void HandOver();
    // The scenario as it stands to the devices; a new unit put on the stand is said.
    void Rescript();
    // Shows the exercise of the scenario opened, or none, and the switches as far as it lets.
    void ShowExercise();
    // Marks the healthy switches that a line of the scenario contradicts.
    void ShowOverridden();
    void Notice(const QString& what);
    // Who answers the dialogs, and the operator's lines of the scenario as it stands.
    void HandOverOperator();

    VirtualStation& station_;
    QSettings* store_ = nullptr;
    Arrangement arrangement_ = Arrangement::Columns;
    QVBoxLayout* outer_ = nullptr;
    QWidget* liveState_ = nullptr;
    QWidget* devices_ = nullptr;
    QWidget* scenarioPart_ = nullptr;
    QWidget* arranged_ = nullptr;  // what holds the three parts in the current arrangement
    QWidget* exerciseBox_ = nullptr;
    QScrollArea* switchesScroll_ = nullptr;
    QScrollArea* devicesScroll_ = nullptr;  // the devices' column, when in two columns
    std::optional<ScenarioExercise> exercise_;
    bool answerShown_ = false;
    OperatorHandover handover_;
    FileChooser chooseFile_;
    LogWriter log_;
    ScenarioSwitchboard switchboard_;
    QTimer* timer_ = nullptr;

    QGridLayout* outputLamps_ = nullptr;
    QGridLayout* inputLamps_ = nullptr;
    std::vector<std::pair<QString, StandLamp*>> lamps_;
    std::vector<QWidget*> lampWidgets_;
    QLabel* registers_ = nullptr;

    QLabel* unitRunning_ = nullptr;
    QLabel* unitLastCommand_ = nullptr;
    QLabel* unitResult_ = nullptr;
    QLabel* unitFirmware_ = nullptr;
    QLabel* unitLocked_ = nullptr;
    QLabel* unitSettings_ = nullptr;
    QLabel* unitSupply_ = nullptr;

    QLabel* programmerPresent_ = nullptr;
    QLabel* programmerOpen_ = nullptr;
    QLabel* programming_ = nullptr;
    QLabel* programmerCommand_ = nullptr;
    QLabel* programmerCommands_ = nullptr;

    QLabel* controllerConfigured_ = nullptr;
    QLabel* frameSent_ = nullptr;
    QLabel* frameReturned_ = nullptr;
    QLabel* lastTestPackets_ = nullptr;
    QLabel* sessionPackets_ = nullptr;

    QScrollArea* receiversScroll_ = nullptr;
    QVBoxLayout* receiversLayout_ = nullptr;
    QLabel* noReceivers_ = nullptr;
    std::vector<ReceiverControls> receivers_;
    std::vector<QWidget*> receiverWidgets_;

    QLabel* virtualTime_ = nullptr;
    QLabel* wallTime_ = nullptr;

    std::vector<SwitchControls> switches_;
};
