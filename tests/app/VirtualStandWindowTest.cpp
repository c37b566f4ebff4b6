// The training stand's panel: laid out whole on a small screen, its switches acting on
// the running station as the scenario's lines would and deaf to the wheel, result codes
// with their texts, the operator switch, the scenario saved and opened again, the
// session's record in the station's log, and the main window's menu item that only the
// watched virtual station has.
#include "LayoutChecks.h"
#include "WindowFixture.h"

#include "app/AbortDialog.h"
#include "app/StationWindows.h"
#include "sim/station/StationView.h"
#include "station/ActionTable.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QUuid>
#include <QWheelEvent>
#include <QWindow>

#include <optional>

namespace {

struct VirtualStand : WindowFixture {
    // The watched virtual station's windows, as the program makes them.
    // The program's watched station waits in real time; the tests' actions do not.
    std::unique_ptr<StationWindows> Open(std::string_view scenario = {}, FmMainOptions options = {})
    {
        auto windows = std::make_unique<StationWindows>(sim.Devices(), Store(), std::move(options), &sim, scenario);
        sim.clock.SetRealTimePacing(false);
        return windows;
    }

    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Every day's log of the virtual station, one after another.
    QString DayLogs() const
    {
        QString kept;
        const QDir folder(QString::fromStdString(sim.files.recordsFolder + "/log"));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QFile day(folder.filePath(name));
            if (day.open(QIODevice::ReadOnly))
                kept += QString::fromUtf8(day.readAll());
        }
        return kept;
    }
};

// The index of the switch's choice that stands for these scenario lines.
int ChoiceOf(std::string_view id, std::string_view lines)
{
    const ScenarioSwitch* sw = FindScenarioSwitch(id);
    EXPECT_NE(sw, nullptr) << id;
    if (!sw)
        return -1;
    for (std::size_t i = 0; i < sw->choices.size(); ++i)
        if (sw->choices[i].lines == lines)
            return static_cast<int>(i);
    ADD_FAILURE() << "no choice \"" << lines << "\" for " << id;
    return -1;
}

// The first switch that takes a number, other than `besides`, and the index of that choice.
std::pair<const ScenarioSwitch*, int> NumberedSwitch(std::string_view besides)
{
    for (const ScenarioSwitch& sw : ScenarioSwitches())
        for (std::size_t i = 0; i < sw.choices.size(); ++i)
            if (sw.id != besides && sw.choices[i].lines.find("{}") != std::string_view::npos)
                return {&sw, static_cast<int>(i)};
    return {nullptr, -1};
}

// What the trainer sees of the switches: each choice, and the number where it shows.
std::vector<std::pair<int, std::optional<int>>> Positions(const VirtualStandWindow& panel)
{
    std::vector<std::pair<int, std::optional<int>>> shown;
    for (const ScenarioSwitch& sw : ScenarioSwitches()) {
        const QSpinBox* number = panel.NumberBox(sw.id);
        shown.emplace_back(panel.ChoiceBox(sw.id)->currentIndex(),
                           number->isHidden() ? std::nullopt : std::optional<int>(number->value()));
    }
    return shown;
}

// h:mm:ss of the station's virtual clock, as the session's record writes it.
QString VirtualTime(VirtualStation& sim)
{
    const std::int64_t seconds = sim.clock.Now() / 1'000'000'000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One notch of the wheel, turned towards the trainer, over the middle of a control.
void TurnWheel(QWidget* control)
{
    const QPointF centre = QRectF(control->rect()).center();
    QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
}

QString Label(TFmMain& window, TResultLabel label)
{
    return window.ResultLabels[static_cast<std::size_t>(label)]->text();
}

// A click as the window system brings it: through the control's window, where Qt keeps
// a window that a modal dialog blocks from its input.
void ClickThroughItsWindow(QWidget* control)
{
    QWindow* window = control->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint centre = control->rect().center();
    const QPointF at = control->mapTo(control->window(), centre);
    const QPointF global = control->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

TEST_F(VirtualStand, EveryControlShowsWholeAtTheDefaultSizeAndOnA1366x768Screen)
{
    auto windows = Open();
    VirtualStandWindow& panel = *windows->Stand();
    EXPECT_EQ(panel.windowTitle().toStdString(), "Виртуальный стенд");
    // Below the screen's height: the task bar and the window's title take the rest.
    const QSize screen(1366, 768 - 68);
    EXPECT_TRUE(QRect(QPoint(), screen).contains(QRect(QPoint(), panel.size()))) << "default size";
    EXPECT_TRUE(QRect(QPoint(), screen).contains(QRect(QPoint(), panel.minimumSizeHint()))) << "smallest size";

    panel.show();
    const struct {
        const char* what;
        QSize size;
        bool faulty;  // every switch on a choice that shows its number, where it has one
    } cases[] = {
        {"default size, healthy", panel.size(), false},
        {"default size, every switch moved", panel.size(), true},
        {"1366x768, every switch moved", QSize(1366, 768), true},
        {"1366x768, healthy", QSize(1366, 768), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const ScenarioSwitch& sw : ScenarioSwitches()) {
            int choice = 0;
            for (std::size_t i = 0; c.faulty && i < sw.choices.size(); ++i)
                if (choice == 0 || sw.choices[i].lines.find("{}") != std::string_view::npos)
                    choice = static_cast<int>(i);
            panel.ChoiceBox(sw.id)->setCurrentIndex(choice);
        }
        panel.resize(c.size);
        QApplication::processEvents();
        ExpectControlsApart(&panel, panel.rect(), {.skipHidden = true, .checkWidth = true});
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

// The trainer makes IND stick while the unit blinks it: the Indication test fails as
// with "stand ind stuck high" in the scenario, and the next run, switched back, passes.
TEST_F(VirtualStand, IndStuckByTheSwitchDuringTheIndicationTestFailsItAndSwitchedBackTheNextRunPasses)
{
    auto windows = Open();
    TFmMain& window = windows->Main();
    VirtualStandWindow& panel = *windows->Stand();
    QComboBox* ind = panel.ChoiceBox("stand.ind");
    ASSERT_NE(ind, nullptr);
    const int stuck = ChoiceOf("stand.ind", "stand ind stuck high");
    ASSERT_GT(stuck, 0);

    // Every pump of the running test: the panel samples the lamp; once IND has blinked,
    // the trainer flips the switch.
    bool seenOn = false;
    bool seenOff = false;
    bool flip = true;
    bool flipped = false;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (!window.GetStation().ActionRunning())
            return;
        panel.Refresh();
        const StandLamp* lamp = panel.Lamp(QStringLiteral("IND"));
        ASSERT_NE(lamp, nullptr);
        (lamp->IsOn() ? seenOn : seenOff) = true;
        if (flip && !flipped && seenOn && seenOff) {
            ind->setCurrentIndex(stuck);
            flipped = true;
        }
    });
    pump.start();

    window.Action(TActionId::ActTIndication)->trigger();
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(seenOn && seenOff) << "the lamp followed IND";
    EXPECT_EQ(Label(window, TResultLabel::STIndication).toStdString(), "Ошибка");
    EXPECT_TRUE(window.MmLog->toPlainText().contains(QStringLiteral("Нет изменения уровня на вых. IND")));

    flip = false;
    ind->setCurrentIndex(0);
    window.MmLog->clear();
    window.Action(TActionId::ActTIndication)->trigger();
    EXPECT_EQ(Label(window, TResultLabel::STIndication).toStdString(), "Верно");
    EXPECT_FALSE(window.MmLog->toPlainText().contains(QStringLiteral("Нет изменения уровня")));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

// "Оператор у диалогов": a person answers the boxes, or the scenario's operator, who
// writes each box into the log since nobody sees it.
TEST_F(VirtualStand, OperatorSwitchDecidesWhoAnswersTheBoxes)
{
    const struct {
        const char* what;
        int position;
        std::string_view scenario;
        std::optional<int> answer;  // the script's; a person's is whatever they press
    } cases[] = {
        {"человек у окна", 0, "operator message no\n", std::nullopt},
        {"оператор сценария", 1, "operator message no\n", mrNo},
        {"оператор сценария", 1, "", mrYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        boxes.texts.clear();
        auto windows = Open(c.scenario);
        TFmMain& window = windows->Main();
        VirtualStandWindow& panel = *windows->Stand();
        EXPECT_FALSE(window.ScriptedOperator()) << "a person answers until the trainer says otherwise";
        EXPECT_EQ(panel.OperatorChoice->currentText().toStdString(), "человек у окна");
        panel.OperatorChoice->setCurrentIndex(c.position);
        EXPECT_EQ(panel.OperatorChoice->currentText().toStdString(), c.what);
        EXPECT_EQ(window.ScriptedOperator(), c.position == 1);
        window.MmLog->clear();
        const int answer =
            window.MessageBox("Продолжить?\nДа или нет", "Вопрос", TMsgIcon::Question, TMsgButtons::YesNo);
        if (c.answer) {
            EXPECT_EQ(answer, *c.answer);
        }
        EXPECT_EQ(boxes.texts.size(), c.answer ? 0 : 1);
        EXPECT_EQ(window.MmLog->toPlainText().contains(QStringLiteral("[Вопрос] Продолжить? Да или нет")),
                  c.answer.has_value());
    }
}

// A box the scenario's operator answers is a line of the window's log, and so of the day's
// log too: the day's log keeps whatever the window's log shows.
TEST_F(VirtualStand, ABoxTheScenariosOperatorAnswersIsInTheDayLogAsInTheWindow)
{
    auto windows = Open("operator message no\n");
    TFmMain& window = windows->Main();
    windows->Stand()->OperatorChoice->setCurrentIndex(1);
    // The day's log is the virtual station's, shared by every run: a text of this run's own.
    const std::string text = "Продолжить? " + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    EXPECT_EQ(window.MessageBox(text, "Вопрос", TMsgIcon::Question, TMsgButtons::YesNo), mrNo);
    const QString line = QStringLiteral("[Вопрос] ") + QString::fromStdString(text);
    EXPECT_TRUE(window.MmLog->toPlainText().contains(line));
    EXPECT_TRUE(DayLogs().contains(line));
}

TEST_F(VirtualStand, SavedSwitchesOpenInAnotherPanelAsTheyWere)
{
    const QString saved = File("тренировка.txt");
    {
        // An older scenario of the same name, which the save replaces.
        QFile older(saved);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("stand relay stuck low\nunit 1100 time 3s\n");
    }
    std::string text;
    std::vector<std::pair<int, std::optional<int>>> positions;
    {
        auto windows = Open("calendar 2026-03-01 10:00:00\n");
        VirtualStandWindow& panel = *windows->Stand();
        panel.ChoiceBox("stand.ind")->setCurrentIndex(ChoiceOf("stand.ind", "stand ind stuck high"));
        const auto [numbered, choice] = NumberedSwitch("stand.ind");
        ASSERT_NE(numbered, nullptr);
        panel.ChoiceBox(numbered->id)->setCurrentIndex(choice);
        ASSERT_FALSE(panel.NumberBox(numbered->id)->isHidden());
        panel.NumberBox(numbered->id)->setValue(numbered->maximum);
        EXPECT_EQ(panel.Switchboard().PositionOf(numbered->id).number, numbered->maximum);
        panel.SetFileChooser([&](QWidget*, bool save) {
            EXPECT_TRUE(save);
            return saved;
        });
        panel.SaveButton->click();
        text = panel.Switchboard().Text();
        positions = Positions(panel);
    }
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), text);
    EXPECT_NE(text.find("stand ind stuck high"), std::string::npos);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "the scenario and the settings, nothing left over";

    auto windows = Open();
    VirtualStandWindow& panel = *windows->Stand();
    EXPECT_EQ(panel.OtherLinesLabel->text().toStdString(), "нет");
    panel.SetFileChooser([&](QWidget*, bool save) {
        EXPECT_FALSE(save);
        return saved;
    });
    panel.OpenButton->click();
    EXPECT_EQ(Positions(panel), positions);
    EXPECT_EQ(panel.Switchboard().Text(), text);
    EXPECT_EQ(panel.OtherLinesLabel->text().toStdString(), "calendar 2026-03-01 10:00:00");
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(VirtualStand, AScenarioThatDoesNotReadOrCannotBeWrittenIsReportedAndChangesNothing)
{
    QFile bad(File("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("stand relay stuck low\nstand ind stuck sideways\n");
    bad.close();
    const struct {
        const char* what;
        bool save;
        QString path;
        const char* box;
    } cases[] = {
        {"a bad line", false, File("bad.txt"), "Ошибка в сценарии, строка 2: "},
        {"no such file", false, File("none.txt"), "Не удалось открыть файл сценария"},
        {"no such folder", true, File("none/saved.txt"), "Не удалось сохранить сценарий в файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.texts.clear();
        auto windows = Open();
        VirtualStandWindow& panel = *windows->Stand();
        panel.ChoiceBox("stand.ind")->setCurrentIndex(ChoiceOf("stand.ind", "stand ind stuck low"));
        const std::string before = panel.Switchboard().Text();
        const auto shown = Positions(panel);
        panel.SetFileChooser([&](QWidget*, bool) { return c.path; });
        (c.save ? panel.SaveButton : panel.OpenButton)->click();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8(c.box))) << boxes.texts[0].toStdString();
        EXPECT_EQ(boxes.titles[0].toStdString(), "Виртуальный стенд");
        EXPECT_EQ(panel.Switchboard().Text(), before);
        EXPECT_EQ(Positions(panel), shown);
    }
    EXPECT_FALSE(QFile::exists(File("none")));
}

// The scenario's own line already says how IND behaves: the switch may not say it again.
TEST_F(VirtualStand, ASwitchTheScenarioContradictsIsRefusedInABoxAndGoesBack)
{
    auto windows = Open("stand ind high 2s\n");
    VirtualStandWindow& panel = *windows->Stand();
    EXPECT_EQ(panel.OtherLinesLabel->text().toStdString(), "stand ind high 2s");
    const std::string before = panel.Switchboard().Text();
    panel.ChoiceBox("stand.ind")->setCurrentIndex(ChoiceOf("stand.ind", "stand ind stuck high"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.titles[0].toStdString(), "Виртуальный стенд");
    // In the panel's words: the switch's caption and position, and the line as the panel
    // lists it; not the line numbers of a text the trainer never saw.
    EXPECT_EQ(boxes.texts[0].toStdString(), "Переключатель \"Выход IND блока\" не встал в положение \"залип в 1\": о "
                                            "том же говорит строка сценария \"stand ind high 2s\" (в \"Другие строки "
                                            "сценария\")");
    EXPECT_EQ(panel.ChoiceBox("stand.ind")->currentIndex(), 0);
    EXPECT_EQ(panel.Switchboard().Text(), before);
}

// A wheel turned over the switch list scrolls it: the switch under the pointer stays as it
// was, and so does the scenario. Only a click or typing moves a switch.
TEST_F(VirtualStand, TheWheelOverASwitchScrollsTheListAndMovesNoSwitch)
{
    auto windows = Open();
    VirtualStandWindow& panel = *windows->Stand();
    panel.ChoiceBox("unit.general")->setCurrentIndex(ChoiceOf("unit.general", "unit 3D00 result {}"));
    panel.resize(panel.minimumSizeHint());
    panel.show();
    QApplication::processEvents();
    auto* scroll = panel.findChild<QScrollArea*>(QStringLiteral("SwitchesScroll"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the list is longer than the panel";
    const std::string before = panel.Switchboard().Text();
    const auto shown = Positions(panel);
    const struct {
        const char* what;
        QWidget* control;
        bool inList;
    } cases[] = {
        {"a switch's choice", panel.ChoiceBox("unit.line"), true},
        {"a result code", panel.NumberBox("unit.general"), true},
        {"the operator switch", panel.OperatorChoice, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->verticalScrollBar()->setValue(0);
        TurnWheel(c.control);
        EXPECT_EQ(Positions(panel), shown);
        EXPECT_EQ(panel.Switchboard().Text(), before);
        EXPECT_EQ(panel.OperatorChoice->currentIndex(), 0);
        if (c.inList) {
            EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the list scrolled";
        }
    }
    EXPECT_FALSE(windows->Main().ScriptedOperator());
}

// A result code shows what it means, in the station's words, under the number and in the
// unit's last result.
TEST_F(VirtualStand, AResultCodeShowsItsText)
{
    auto windows = Open();
    VirtualStandWindow& panel = *windows->Stand();
    const int code = ChoiceOf("unit.general", "unit 3D00 result {}");
    const QLabel* text = panel.NumberCaption("unit.general");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isHidden()) << "healthy: no code";
    panel.ChoiceBox("unit.general")->setCurrentIndex(code);
    const struct {
        int number;
        const char* shown;
    } cases[] = {
        {1, "1 — Ошибка PORT A"},
        {246, "246 — Ошибка реле"},
        {7, "7 — Ошибка EEPROM"},
        {255, "255 — Неизвестная ошибка"},
    };
    for (const auto& c : cases) {
        panel.NumberBox("unit.general")->setValue(c.number);
        EXPECT_EQ(text->text().toStdString(), c.shown);
        EXPECT_FALSE(text->isHidden());
    }
    panel.NumberBox("unit.general")->setValue(7);
    windows->Main().Action(TActionId::ActTGeneric)->trigger();
    panel.Refresh();
    auto* result = panel.findChild<QLabel*>(QStringLiteral("LbUnitResult"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text().toStdString(), "0x07 — Ошибка EEPROM");
}

// The trainer's session is in the station's log: each switch moved in the panel's words,
// each scenario opened and saved, with the virtual time; the day's log keeps it as well.
TEST_F(VirtualStand, EverySwitchMovedAndScenarioOpenedIsInTheStationsLog)
{
    const QString file = File("сессия.txt");
    {
        QFile scenario(file);
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write("stand ind stuck low\n");
    }
    auto windows = Open();
    TFmMain& window = windows->Main();
    VirtualStandWindow& panel = *windows->Stand();
    sim.clock.AdvanceNs(3'723'000'000'000);  // 1:02:03
    const QString prefix = QStringLiteral("Виртуальный стенд (%1): ").arg(VirtualTime(sim));
    panel.ChoiceBox("unit.line")->setCurrentIndex(ChoiceOf("unit.line", "unit 2500 result {}"));
    panel.NumberBox("unit.line")->setValue(246);
    panel.OperatorChoice->setCurrentIndex(1);
    panel.SetFileChooser([&](QWidget*, bool) { return file; });
    panel.OpenButton->click();
    const QStringList expected = {
        prefix + QStringLiteral("Телефонная линия (2500): код результата 1 — Ошибка PORT A"),
        prefix + QStringLiteral("Телефонная линия (2500): код результата 246 — Ошибка реле"),
        prefix + QStringLiteral("Оператор у диалогов: оператор сценария"),
        prefix + QStringLiteral("открыт сценарий ") + file,
    };
    const QString log = window.MmLog->toPlainText();
    const QString days = DayLogs();
    for (const QString& line : expected) {
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
        EXPECT_TRUE(days.contains(line)) << line.toStdString();
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

// The trainer's own file comes back as it was, but for the switch moved; a name typed
// without an extension gets ".txt", so that the open dialog's filter shows it.
TEST_F(VirtualStand, SavingKeepsTheTrainersFileAndNamesItTxt)
{
    const QString file = File("учебный.txt");
    const std::string written = "# Учебный блок\n\nstand ind stuck low   # лампа не мигает\ncalendar 2026-03-01 10:00:00\n";
    {
        QFile scenario(file);
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write(written.c_str());
    }
    auto windows = Open();
    VirtualStandWindow& panel = *windows->Stand();
    panel.SetFileChooser([&](QWidget*, bool save) { return save ? File("учебный-2") : file; });
    panel.OpenButton->click();
    panel.ChoiceBox("stand.ind")->setCurrentIndex(ChoiceOf("stand.ind", "stand ind stuck high"));
    panel.SaveButton->click();
    EXPECT_FALSE(QFile::exists(File("учебный-2")));
    QFile saved(File("учебный-2.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(),
              "# Учебный блок\n\nstand ind stuck high\ncalendar 2026-03-01 10:00:00\n");
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

// Only the watched virtual station has the panel and the menu item that shows it.
TEST_F(VirtualStand, OnlyTheWatchedVirtualStationHasThePanelAndItsMenuItem)
{
    const struct {
        const char* what;
        bool simulated;
        bool unattended;
        bool stand;
    } cases[] = {
        {"real station", false, false, false},
        {"virtual station, unattended", true, true, false},
        {"virtual station, watched", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FmMainOptions options;
        options.unattended = c.unattended;
        StationWindows windows(sim.Devices(), Store(), options, c.simulated ? &sim : nullptr, {});
        EXPECT_EQ(windows.Stand() != nullptr, c.stand);
        QStringList items;
        for (QAction* item : windows.Main().menuBar()->actions().front()->menu()->actions())
            items << item->text();
        // Every composition has the loads from a copy; only the watched one has the panel.
        QStringList expected = {QStringLiteral("Параметры..."),          QStringLiteral("Проверка устройств"),
                                QStringLiteral("Отчёт о проверках"),     QStringLiteral("Загрузка PN420 из копии…"),
                                QStringLiteral("Запрашивать номер УОО"), QStringLiteral("Проверять запись")};
        if (c.stand)
            expected << QStringLiteral("Виртуальный стенд");
        expected << QString() << QStringLiteral("Выход");
        EXPECT_EQ(items, expected) << items.join(QLatin1Char('|')).toStdString();
        if (!c.stand)
            continue;
        EXPECT_FALSE(windows.Stand()->isVisible());
        windows.Main().ActVirtualStand->trigger();
        EXPECT_TRUE(windows.Stand()->isVisible());
        windows.Stand()->close();
        windows.Main().ActVirtualStand->trigger();
        EXPECT_TRUE(windows.Stand()->isVisible()) << "a closed panel comes back";
    }
}

// The main window's boxes block the main window alone: the trainer's click on the panel
// while the trainee reads one takes effect at once.
TEST_F(VirtualStand, AClickOnThePanelWhileAMainWindowBoxIsUpTakesEffect)
{
    auto windows = Open();
    TFmMain& window = windows->Main();
    VirtualStandWindow& panel = *windows->Stand();
    windows->Show();
    QApplication::processEvents();
    bool noticed = false;
    boxes.answer = [&](QMessageBox&) {
        if (!panel.NoticeLabel->isVisible())
            ClickThroughItsWindow(panel.FreshUnitButton);
        noticed = panel.NoticeLabel->isVisible();
        return false;
    };
    window.MessageBox("Подключите блок", "Проверка", TMsgIcon::Information, TMsgButtons::Ok);
    EXPECT_TRUE(noticed) << "the click on the panel went nowhere while the box was up";
    EXPECT_TRUE(panel.NoticeLabel->text().contains(QStringLiteral("Исправный блок")));
}

// "Исправный блок": every switch healthy, a fresh unit on the stand, nothing counted,
// and said in the log; the scenario's other lines stay.
TEST_F(VirtualStand, FreshUnitSetsEverySwitchHealthyAndPutsAFreshUnitOnTheStand)
{
    auto windows = Open("eeprom erased\nnetwork lose share 30%\nunit 3D00/2 result 251\n");
    TFmMain& window = windows->Main();
    VirtualStandWindow& panel = *windows->Stand();
    window.Action(TActionId::ActTNet)->trigger();
    window.Action(TActionId::ActPN420)->trigger();
    panel.Refresh();
    ASSERT_NE(panel.findChild<QLabel*>(QStringLiteral("LbSessionPackets"))->text(),
              QStringLiteral("отправлено 0, потеряно 0"));

    panel.FreshUnitButton->click();
    for (const ScenarioSwitch& sw : ScenarioSwitches())
        EXPECT_EQ(panel.ChoiceBox(sw.id)->currentIndex(), 0) << sw.id;
    EXPECT_EQ(panel.Switchboard().OtherLines(), std::vector<std::string> {"unit 3D00/2 result 251"});
    const StationView view = ViewOf(sim);
    EXPECT_EQ(view.firmware, "тестовая");
    EXPECT_TRUE(view.locked);
    EXPECT_TRUE(view.settingsValid);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("LbSessionPackets"))->text(),
              QStringLiteral("отправлено 0, потеряно 0"));
    EXPECT_TRUE(window.MmLog->toPlainText().contains(QStringLiteral("Исправный блок: все переключатели в норме")));
    window.Action(TActionId::ActTNet)->trigger();
    EXPECT_EQ(Label(window, TResultLabel::STNet).toStdString(), "Верно");
}

// A chip switch puts another unit on the stand: the panel and the log say so.
TEST_F(VirtualStand, AChipSwitchSaysThatANewUnitIsOnTheStand)
{
    auto windows = Open();
    TFmMain& window = windows->Main();
    VirtualStandWindow& panel = *windows->Stand();
    panel.ChoiceBox("network.losses")->setCurrentIndex(1);
    EXPECT_FALSE(panel.NoticeLabel->isVisible()) << "a switch of another device changes no unit";
    panel.ChoiceBox("chip.eeprom")->setCurrentIndex(ChoiceOf("chip.eeprom", "eeprom erased"));
    const QString said = QStringLiteral("на стенде новый блок: прошивка тестовая, защита установлена, блок настроек неверный");
    EXPECT_TRUE(panel.NoticeLabel->text().contains(said)) << panel.NoticeLabel->text().toStdString();
    EXPECT_TRUE(window.MmLog->toPlainText().contains(said));
}

// An exercise: its title and task shown, the switches hidden until the answer is shown.
TEST_F(VirtualStand, AnExerciseHidesTheSwitchesUntilItsAnswerIsShown)
{
    const QString file = File("упражнение.txt");
    {
        QFile scenario(file);
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write("# Упражнение: Индикатор\n# Задание: Проверьте блок.\n# Ответ: IND залип.\n"
                       "# Признак: Нет изменения уровня на вых. IND\nstand ind stuck high\nunit 1100 time 14s\n");
    }
    auto windows = Open();
    TFmMain& window = windows->Main();
    VirtualStandWindow& panel = *windows->Stand();
    panel.show();
    panel.SetFileChooser([&](QWidget*, bool) { return file; });
    panel.OpenButton->click();
    const auto* switches = panel.findChild<QScrollArea*>(QStringLiteral("SwitchesScroll"));
    EXPECT_EQ(panel.ExerciseTitle->text(), QStringLiteral("Индикатор"));
    EXPECT_EQ(panel.ExerciseTask->text(), QStringLiteral("Проверьте блок."));
    EXPECT_TRUE(panel.ExerciseTitle->isVisible());
    EXPECT_FALSE(panel.ExerciseAnswer->isVisible());
    EXPECT_FALSE(switches->isVisible()) << "the switches and other lines would tell the answer";
    EXPECT_FALSE(panel.SaveButton->isEnabled());

    panel.RevealButton->click();
    EXPECT_TRUE(panel.ExerciseAnswer->isVisible());
    EXPECT_TRUE(panel.ExerciseAnswer->text().contains(QStringLiteral("Нет изменения уровня на вых. IND")));
    EXPECT_TRUE(switches->isVisible());
    EXPECT_EQ(panel.ChoiceBox("stand.ind")->currentIndex(), ChoiceOf("stand.ind", "stand ind stuck high"));
    const QString log = window.MmLog->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("открыт сценарий ") + file + QStringLiteral(" (упражнение \"Индикатор\")")));
    EXPECT_TRUE(log.contains(QStringLiteral("показан ответ упражнения \"Индикатор\"")));
}

// A switch at "норма" beside a kept line that says otherwise is marked.
TEST_F(VirtualStand, AHealthySwitchThatAKeptLineContradictsIsMarked)
{
    auto windows = Open("unit 3D00/2 result 251\n");
    VirtualStandWindow& panel = *windows->Stand();
    panel.show();
    const QLabel* mark = panel.OverriddenMark("unit.general");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(mark->text().contains(QStringLiteral("\"unit 3D00/2 result 251\""))) << mark->text().toStdString();
    EXPECT_FALSE(panel.OverriddenMark("unit.keyboard")->isVisible());
    panel.ChoiceBox("unit.general")->setCurrentIndex(1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mark->isVisible()) << "a switch at a fault says what it adds itself";
}

// Beside the main window on a 1600x900 screen, the panel on its tabs is whole; the
// trainer's choice of arrangement is kept for the next start.
TEST_F(VirtualStand, OnTabsThePanelFitsBesideTheWindowOnA1600x900ScreenAndTheChoiceIsKept)
{
    {
        auto windows = Open();
        TFmMain& window = windows->Main();
        VirtualStandWindow& panel = *windows->Stand();
        EXPECT_FALSE(panel.ArrangementChosen());
        panel.ArrangementChoice->setCurrentIndex(1);
        EXPECT_EQ(panel.CurrentArrangement(), VirtualStandWindow::Arrangement::Tabs);
        EXPECT_TRUE(panel.ArrangementChosen());
        panel.show();
        // The screen less the main window, a task bar and two title bars.
        const QSize room(1600 - window.frameGeometry().width(), 900 - 68);
        EXPECT_LE(panel.minimumSizeHint().width(), room.width());
        EXPECT_LE(panel.minimumSizeHint().height(), room.height());
        panel.resize(room);
        auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("Tabs"));
        ASSERT_NE(tabs, nullptr);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            SCOPED_TRACE(tabs->tabText(tab).toStdString());
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            ExpectControlsApart(&panel, panel.rect(), {.skipHidden = true, .checkWidth = true});
        }
    }
    auto windows = Open();
    EXPECT_EQ(windows->Stand()->CurrentArrangement(), VirtualStandWindow::Arrangement::Tabs);
    EXPECT_EQ(windows->Stand()->ArrangementChoice->currentIndex(), 1);
}

// The watched virtual station, as the program makes it, waits in real time and lets the
// windows live through a wait: a click on the panel during a test's long settle acts
// before the wait is over. An unattended run and the real station do not wait so.
TEST_F(VirtualStand, TheWatchedStationsLongWaitsLetThePanelAct)
{
    {
        FmMainOptions unattended;
        unattended.unattended = true;
        StationWindows windows(sim.Devices(), Store(), unattended, &sim, {});
        EXPECT_FALSE(sim.clock.Paced());
    }
    StationWindows windows(sim.Devices(), Store(), {}, &sim, {});
    VirtualStandWindow& panel = *windows.Stand();
    EXPECT_TRUE(sim.clock.Paced());
    EXPECT_TRUE(sim.clock.LetsOthersWorkWhileWaiting());
    QTimer::singleShot(0, panel.FreshUnitButton, &QPushButton::click);
    const std::int64_t before = sim.clock.Now();
    sim.clock.Sleep(2 * VirtualClock::kPacingSliceMs);
    EXPECT_TRUE(panel.NoticeLabel->text().contains(QStringLiteral("Исправный блок"))) << "the click waited for the wait";
    EXPECT_GT(sim.clock.Now() - before, 2 * VirtualClock::kPacingSliceMs * 1'000'000 - 1'000'000);
    sim.clock.SetRealTimePacing(false);
}

}  // namespace
