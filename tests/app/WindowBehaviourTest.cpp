// The window at work: start-up, the idle update of the actions, the progress dialog's
// answers, and the settings kept between runs.
#include "station/ActionTable.h"
#include "WindowFixture.h"

#include "app/AbortDialog.h"
#include "app/SetupDialog.h"
#include "sim/scenario/Scenario.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include "app/FileNameEdit.h"
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <random>

namespace {

using WindowBehaviour = WindowFixture;

// Runs the event loop until it has been idle at least once.
void LetTheWindowIdle()
{
    // The timer is started before exec() because exec() blocks until quit() is called. During
    // those 20 ms the loop handles what is pending and then runs out of events, which is when the
    // window brings its actions up to date.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(WindowBehaviour, StartupWritesTheNineLinesAndIdlesTheStand)
{
    // The constructor does the whole start-up: log lines, port state and any message box are
    // checked straight after it, with no event loop in between.
    auto window = MakeWindow();
    const QStringList lines = window->MmLog->toPlainText().split(QLatin1Char('\n'));
    // An ASSERT, since lines[8] below would reach past the end of a shorter log. Nine entries from
    // the split mean eight line breaks, so an extra trailing newline would already fail here.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0].toStdString(), "LPT порт должен находиться в режиме SPP/EPP");
    EXPECT_EQ(lines[2].toStdString(), "  'Линия' - включен");
    EXPECT_EQ(lines[8].toStdString(), std::string(43, '='));
    EXPECT_EQ(sim.stand.Data(), 0x01);
    EXPECT_EQ(sim.stand.Control(), 0x08);
    // The catcher records the text of each message box it answers, so an empty list means that
    // start-up asked and reported nothing.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(WindowBehaviour, IdleUpdateFollowsThePumpFlag)
{
    auto window = MakeWindow();
    Station& station = window->GetStation();
    // The flag is set by hand here; in a real showing ShowAbort raises it and the answer lowers it
    // (see ProgressDialogAnswers). Setting it changes no action by itself: only the idle update
    // reads it, hence the loop run after each change.
    station.State().FPumpMessages = true;
    LetTheWindowIdle();
    // The walk goes over the action table itself, so an action added there is covered without
    // touching this test.
    for (const ActionInfo& a : kActionList)
        EXPECT_FALSE(window->Action(a.id)->isEnabled()) << a.name;
    EXPECT_FALSE(window->Buttons[0]->isEnabled()) << "buttons follow their actions";
    station.State().FPumpMessages = false;
    // The second half matters as much as the first: an update that only ever disabled would leave
    // the operator locked out after the first run.
    LetTheWindowIdle();
    for (const ActionInfo& a : kActionList)
        EXPECT_TRUE(window->Action(a.id)->isEnabled()) << a.name;
    EXPECT_TRUE(window->Buttons[0]->isEnabled());
}

TEST_F(WindowBehaviour, ProgressDialogAnswers)
{
    auto window = MakeWindow();
    Station& station = window->GetStation();
    AbortDialog* dialog = window->SFAbort;
    // Each row is one way to dismiss the dialog, with the code it must leave in FAbortRequested: 1
    // for OK, 2 for the other three. The lambdas hold references to locals of this test and are
    // called only inside it.
    const struct {
        const char* what;
        std::function<void()> answer;
        int expected;
        bool okEnabledAfter;
    } cases[] = {
        {"OK", [&] { dialog->BtOK->click(); }, 1, true},
        {"Прервать", [&] { dialog->BtCancel->click(); }, 2, true},
        {"Esc",
         [&] {
             // sendEvent delivers the key synchronously, so the dialog has reacted by the time the
             // result is checked. It does not take ownership, which is why the event may live on
             // the stack.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(dialog, &esc);
         },
         2, true},
        {"close box", [&] { dialog->close(); }, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The caption changes with each row, so the title check below cannot pass on text left
        // over from the row before.
        window->SetAbortCaption(c.what);
        // Needed before each showing: click() on a disabled button does nothing, and OK starts out
        // disabled.
        window->SetAbortOkEnabled(true);
        window->ShowAbort();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle().toStdString(), c.what);
        EXPECT_TRUE(station.State().FPumpMessages);
        // The row before left 1 or 2 here, so a zero shows that ShowAbort itself clears the old
        // answer. Without that, a new run would see itself as already stopped.
        EXPECT_EQ(station.State().FAbortRequested, 0);
        c.answer();
        EXPECT_EQ(station.State().FAbortRequested, c.expected);
        // The answer must both lower the flag and hide the dialog; with the flag still up, the
        // idle update would keep the actions disabled.
        EXPECT_FALSE(station.State().FPumpMessages);
        EXPECT_FALSE(dialog->isVisible());
        // Closing by the close box is the one way out that also disables OK; the buttons and Esc
        // leave it as it was.
        EXPECT_EQ(dialog->BtOK->isEnabled(), c.okEnabledAfter);
    }
}

TEST_F(WindowBehaviour, ModalProgressDialogEndsWithTheButtonsResult)
{
    auto window = MakeWindow();
    window->SetAbortOkEnabled(true);
    // The click has to be scheduled first, because ShowAbortModal returns only once the dialog is
    // answered. The timer then fires inside the dialog's own event loop.
    QTimer::singleShot(10, window->SFAbort->BtOK, &QPushButton::click);
    // The modal showing gives its answer twice, as the return value and in FAbortRequested: mrOk
    // goes with 1, mrCancel with 2.
    EXPECT_EQ(window->ShowAbortModal(), mrOk);
    EXPECT_EQ(window->GetStation().State().FAbortRequested, 1);
    QTimer::singleShot(10, window->SFAbort->BtCancel, &QPushButton::click);
    EXPECT_EQ(window->ShowAbortModal(), mrCancel);
    EXPECT_EQ(window->GetStation().State().FAbortRequested, 2);
    // Shown modeless after its modal showings, it blocks nothing.
    window->ShowAbort();
    EXPECT_FALSE(window->SFAbort->isModal());
    // Ends the showing, so that the window is not destroyed with its dialog still up and
    // FPumpMessages raised.
    window->SFAbort->BtCancel->click();
}

TEST_F(WindowBehaviour, SettingsAreSavedOnCloseInTheirFormsAndRestoredAtTheNextStart)
{
    {
        // The window owns the QSettings it was given, so leaving this block destroys both, and the
        // file is written before it is opened again below.
        auto window = MakeWindow();
        SetupDialog* setup = window->SFSetup;
        setup->EdRQNum->setText(QStringLiteral("4711"));
        // Combo boxes are set by index, counted from zero: 2 is COM3, and rate index 1 is 115200.
        // Both differ from the design's COM1 and 19200, so a value that was not restored would
        // show.
        setup->CmBCOM->setCurrentIndex(2);
        setup->CmBBaudRate->setCurrentIndex(1);
        setup->CBProtect->setChecked(false);
        setup->RbRev6->setChecked(true);
        // A path with Cyrillic letters, a space and a comma. In an INI file an unquoted comma
        // separates the items of a list, so the path comes back whole only if it was stored as one
        // string.
        setup->FESetupPN420->SetFileName(QStringLiteral("/srv/прошивки/PN420, v2.hex"));
        window->SEParam->setValue(6);
        // Ticked on purpose although it is not a stored setting: it must be absent from the file
        // and unticked at the next start.
        window->CBCycles->setChecked(true);
        window->close();
    }
    // The file is read with a plain QSettings instead of through the window, because a form that
    // is wrong in the same way for saving and loading would otherwise go unnoticed.
    QSettings store(storePath, QSettings::IniFormat);
    store.beginGroup(QStringLiteral("TFmMain"));
    // The fifteen control values and the window's place: Left, Top, WindowState.
    EXPECT_EQ(store.childKeys().size(), 18);
    // The forms are fixed: edits as their text, combo boxes as the index, boxes and radio buttons
    // as "True" or "False" with a capital letter.
    EXPECT_EQ(store.value("EdRQNum_Text").toString().toStdString(), "4711");
    EXPECT_EQ(store.value("CmBCOM_ItemIndex").toString().toStdString(), "2");
    EXPECT_EQ(store.value("CmBBaudRate_ItemIndex").toString().toStdString(), "1");
    EXPECT_EQ(store.value("CBProtect_Checked").toString().toStdString(), "False");
    EXPECT_EQ(store.value("RbRev5_Checked").toString().toStdString(), "False");
    EXPECT_EQ(store.value("RbRev6_Checked").toString().toStdString(), "True");
    EXPECT_EQ(store.value("SEParam_Value").toString().toStdString(), "6");
    EXPECT_FALSE(store.contains("CBCycles_Checked"));
    store.endGroup();

    // A second window on the same path takes the values the first one left; only now are the
    // indices turned back into names.
    auto again = MakeWindow();
    const StationSettings s = again->Settings();
    EXPECT_EQ(s.EdRQNum, "4711");
    EXPECT_EQ(s.CmBCOM, "COM3");
    EXPECT_EQ(s.CmBBaudRate, "115200");
    EXPECT_FALSE(s.CBProtect);
    EXPECT_TRUE(s.RbRev6);
    EXPECT_FALSE(s.RbRev5);
    EXPECT_EQ(s.FESetupPN420, "/srv/прошивки/PN420, v2.hex");
    EXPECT_EQ(s.SEParam, 6);
    EXPECT_FALSE(s.CBCycles);
    // The catcher belongs to the fixture, so this covers both windows: neither the save nor the
    // load reported anything.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(WindowBehaviour, WindowComesBackWhereItWasWhenThatPlaceIsOnAScreen)
{
    // The last row still has part of the window on the screen: at -400 about half of its 776
    // pixels of width are visible. Partly visible is not enough to be restored.
    const struct {
        const char* what;
        int left, top;
        bool restored;
    } cases[] = {
        {"on the screen", 12, 20, true},
        {"on a screen that is gone", 5000, 4000, false},
        {"half off the screen", -400, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the row before saved; otherwise the first window would open at that place
        // and not centred. The temporary QSettings writes the file when it is destroyed at the end
        // of the statement.
        QSettings(storePath, QSettings::IniFormat).clear();
        QPoint centred;
        {
            auto window = MakeWindow();
            // Taken before the move: this is the place the second window must fall back to when
            // the saved one is refused.
            centred = window->frameGeometry().topLeft();
            window->move(c.left, c.top);
            window->close();
        }
        {
            QSettings store(storePath, QSettings::IniFormat);
            // The place is saved as it is, even when it is off the screen. Whether it can be used
            // is decided at the next start, when the screens may be different ones.
            EXPECT_EQ(store.value("TFmMain/Left").toString(), QString::number(c.left));
            EXPECT_EQ(store.value("TFmMain/Top").toString(), QString::number(c.top));
            EXPECT_EQ(store.value("TFmMain/WindowState").toString(), QStringLiteral("Normal"));
        }
        auto again = MakeWindow();
        EXPECT_EQ(again->frameGeometry().topLeft(), c.restored ? QPoint(c.left, c.top) : centred);
    }
}

TEST_F(WindowBehaviour, MissingValuesKeepTheDesignAndPaddedOnesAreTrimmed)
{
    {
        // Only two keys are stored, so all other settings have to come from the design. The block
        // closes the store before the window reads it.
        QSettings store(storePath, QSettings::IniFormat);
        store.setValue("TFmMain/EdLPT_Text", "  278  ");
        store.setValue("TFmMain/RbRev5_Checked", " True ");
    }
    auto window = MakeWindow();
    const StationSettings s = window->Settings();
    EXPECT_EQ(s.EdLPT, "278");
    EXPECT_TRUE(s.RbRev5);
    // From here on the keys are missing from the file, and the design's COM1, 19200 and ticked
    // protection must stay.
    EXPECT_EQ(s.CmBCOM, "COM1");
    EXPECT_EQ(s.CmBBaudRate, "19200");
    EXPECT_TRUE(s.CBProtect);
    // The stored address is in use from the start: nothing was written at 378.
    EXPECT_EQ(window->GetStation().State().FLptBase, 0x278);
    // Recording has been on since the fixture was built, so accesses made by the constructor are
    // included. A parallel port takes three addresses from its base, here 0x278 to 0x27A.
    for (const auto& access : sim.stand.Accesses())
        EXPECT_TRUE(access.port >= 0x278 && access.port <= 0x27A) << access.port;
}

TEST_F(WindowBehaviour, ValueThatDoesNotParseIsReportedAndKeepsTheDesignValue)
{
    {
        QSettings store(storePath, QSettings::IniFormat);
        // This key holds an index, so a port name is not a number it can take. The good value
        // beside it shows that one bad entry does not stop the others from loading.
        store.setValue("TFmMain/CmBCOM_ItemIndex", "COM5");
        store.setValue("TFmMain/CBSound_Checked", "True");
    }
    auto window = MakeWindow();
    EXPECT_EQ(window->Settings().CmBCOM, "COM1");
    EXPECT_TRUE(window->Settings().CBSound);
    // Exactly one report, for the one bad value; ASSERT because the next line indexes the list.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("CmBCOM_ItemIndex = \"COM5\""))) << boxes.texts[0].toStdString();
}

TEST_F(WindowBehaviour, DamagedSettingsFileIsReportedAtStartAndWrittenAnewWithoutAFalseFailure)
{
    // Random bytes where the settings file should be. QSettings finds the damage only
    // when it reads the whole file (Qt shares what a file read gave between all its
    // settings objects on that file, hence the copy for checking the bytes).
    std::mt19937 random(420);
    // The generator has a fixed seed, and the standard defines its sequence, so each run gets the
    // same 4096 bytes.
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(static_cast<char>(random() & 0xFF));
    for (const QString& path : {dir.filePath(QStringLiteral("copy.ini")), storePath}) {
        // The file is closed, and so flushed, at the end of each turn, before QSettings opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    {
        QSettings copy(dir.filePath(QStringLiteral("copy.ini")), QSettings::IniFormat);
        copy.allKeys();
        // Proves that these bytes really count as damage to QSettings. If they happened to parse,
        // the rest of the test would say nothing.
        ASSERT_EQ(copy.status(), QSettings::FormatError);
    }
    {
        auto window = MakeWindow();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.titles[0].toStdString(), "Программа TestPN420");
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Файл параметров"))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("поврежден"))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(storePath)) << boxes.texts[0].toStdString();
        EXPECT_EQ(window->Settings().EdLPT, "378") << "the design's values stay";
        // An edit made after the failed load; finding it in the file below shows that the save
        // really replaced the damaged contents.
        window->SFSetup->EdRQNum->setText(QStringLiteral("4711"));
        window->close();
    }
    // The count is still the one from start-up, so closing the window raised no second box.
    EXPECT_EQ(boxes.texts.size(), 1) << "the save is no failure: " << boxes.texts.back().toStdString();
    QSettings store(storePath, QSettings::IniFormat);
    EXPECT_EQ(store.status(), QSettings::NoError);
    EXPECT_EQ(store.value(QStringLiteral("TFmMain/EdRQNum_Text")).toString().toStdString(), "4711");
}

TEST_F(WindowBehaviour, SettingsDialogClosedByItsCloseBoxKeepsTheEditsAndSetsTheAddress)
{
    auto window = MakeWindow();
    // Drops the accesses made at start-up, so that the last check sees only what the dialog
    // caused.
    sim.stand.ClearAccesses();
    // Scheduled before the trigger, which returns only after the dialog has closed.
    QTimer::singleShot(10, window->SFSetup, [&] {
        window->SFSetup->EdLPT->setText(QStringLiteral("278"));
        window->SFSetup->close();
    });
    window->Action(TActionId::ActSetup)->trigger();
    // The text is read as hexadecimal: "278" becomes 0x278. The close box takes the edits over
    // just as OK would; it does not discard them.
    EXPECT_EQ(window->GetStation().State().FLptBase, 0x278);
    EXPECT_EQ(window->Settings().EdLPT, "278");
    // Changing the address only sets the base; neither the old port nor the new one is touched.
    EXPECT_TRUE(sim.stand.Accesses().empty());
}

TEST_F(WindowBehaviour, UnusableAddressFromTheDialogIsRefused)
{
    auto window = MakeWindow();
    QTimer::singleShot(10, window->SFSetup, [&] {
        window->SFSetup->EdLPT->setText(QStringLiteral("0"));
        window->SFSetup->BtSOk->click();
    });
    window->Action(TActionId::ActSetup)->trigger();
    // "0" is a readable number but no usable base, so the station stays on its old address. The
    // field is put back to 378 as well, and dialog and station agree again.
    EXPECT_EQ(window->GetStation().State().FLptBase, 0x378);
    EXPECT_EQ(window->SFSetup->EdLPT->text().toStdString(), "378");
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.titles[0].toStdString(), "Ошибка");
    // Only the beginning is compared; it must quote the text as it was typed.
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Неверный адрес порта LPT: \"0\"")));
}

TEST_F(WindowBehaviour, MissingDriverIsReportedAndEndsTheProgram)
{
    // Has to come before MakeWindow, because the driver is looked for while the window is being
    // built.
    sim.stand.SetDriverPresent(false);
    auto window = MakeWindow();
    // The window only asks for the end and is still a complete object here; its constructor does
    // not leave the program.
    EXPECT_TRUE(window->TerminateRequested());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts[0].toStdString(), "Драйвер ввода-вывода не найден");
    EXPECT_EQ(boxes.titles[0].toStdString(), "Ошибка");
    // Without the driver, not a single port access may be tried.
    EXPECT_TRUE(sim.stand.Accesses().empty());
}

// Nobody is at the window in an unattended run: a wait with no end of its own (here a unit
// that never reports done; an adjustment runs until it is stopped, too) is ended by the
// scenario's operator as a person would end it. A watchdog on the virtual clock presses
// "Прервать" itself after two hours of station time, and says that it had to.
TEST_F(WindowBehaviour, AnUnattendedWaitEndsWithoutAnAnswer)
{
    sim.Rescript(ParseScenario("unit 3D00 time never\n"));
    auto window = MakeWindow();
    window->SetScriptedOperator(true, {});
    const std::int64_t start = sim.clock.NowNs();
    // 7.2e12 ns, far beyond 32 bits, hence the LL on the first factor: it makes the whole product
    // 64 bits wide.
    constexpr std::int64_t kTwoHoursNs = 2LL * 3600 * 1'000'000'000;
    bool watchdog = false;
    QTimer timer;
    // With an interval of zero the timer fires each time the event loop has dealt with its events,
    // so it also runs inside the loops that Execute turns while it waits.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The flag limits the watchdog to one press, and the visibility check keeps it from
        // pressing before there is a dialog to answer.
        if (!watchdog && sim.clock.NowNs() - start > kTwoHoursNs && window->SFAbort->isVisible()) {
            watchdog = true;
            window->SFAbort->BtCancel->click();
        }
    });
    timer.start();
    // Returns only when the test has ended, by the scripted operator or by the watchdog.
    window->GetStation().Execute(TActionId::ActTGeneric);
    timer.stop();
    EXPECT_FALSE(watchdog) << "still waiting after two hours of station time";
    EXPECT_EQ(window->ResultText(TResultLabel::STGeneric), "Ошибка");
}

// A station left open for days: the window keeps the latest 20 000 lines of its log (more
// than two hundred units), the day's log on disk keeps them all.
TEST_F(WindowBehaviour, TheWindowsLogKeepsTheLatestLinesOnly)
{
    auto window = MakeWindow();
    constexpr int kLines = 25'000;
    // With the nine start-up lines the log is given 25 009 lines, so 5 009 must go: those nine and
    // "строка 0" to "строка 4999". The first one kept is "строка 5000", the last "строка 24999".
    for (int i = 0; i < kLines; ++i)
        window->LogLine("строка " + std::to_string(i));
    EXPECT_EQ(window->MmLog->document()->blockCount(), 20'000);
    EXPECT_EQ(window->MmLog->document()->firstBlock().text(), QStringLiteral("строка %1").arg(kLines - 20'000));
    EXPECT_EQ(window->MmLog->document()->lastBlock().text(), QStringLiteral("строка %1").arg(kLines - 1));
}

// The question which settings to write: three buttons in the operator's words, and the
// safe one ("Отмена") is what Enter and Esc give; each button gives its own answer.
TEST_F(WindowBehaviour, TheSettingsQuestionDefaultsToCancelAndEachButtonAnswers)
{
    auto window = MakeWindow();
    const struct {
        const char* press;  // nullptr: Esc
        TSettingsAnswer expected;
    } cases[] = {
        {nullptr, TSettingsAnswer::Cancel},
        {"Записать его параметры", TSettingsAnswer::Unit},
        {"Записать параметры по умолчанию", TSettingsAnswer::Factory},
        {"Отмена", TSettingsAnswer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press ? c.press : "Esc");
        QStringList buttons;
        QString defaultButton;
        QString title;
        // Answered once the box is up, however long the platform takes to show it.
        boxes.answer = [&](QMessageBox& box) {
            // Runs from the catcher's timer while AskWhichSettings is still waiting, and copies
            // what it sees into the locals of this turn; the box may be gone once the call
            // returns.
            title = box.windowTitle();
            for (QAbstractButton* b : box.buttons())
                buttons << b->text();
            // Without a default button the string stays empty, and the comparison below fails
            // instead of a null pointer being followed.
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            if (!c.press) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&box, &escape);
                // True tells the catcher that the box is dealt with. Otherwise it would click the
                // default button, which gives the same Cancel and would hide an Esc that does
                // nothing.
                return true;
            }
            for (QAbstractButton* b : box.buttons())
                if (b->text() == QString::fromUtf8(c.press)) {
                    b->click();
                    return true;
                }
            ADD_FAILURE() << "no button " << c.press;
            // Hands the box back to the catcher, which presses the default button, so a wrong
            // caption fails the test without blocking it.
            return false;
        };
        EXPECT_EQ(window->AskWhichSettings("Загрузки PN420 ожидает УОО № 7", {"Записать его параметры"}).answer,
                  c.expected);
        // The lambda refers to variables of this turn, so it must not stay installed after them.
        boxes.answer = nullptr;
        EXPECT_EQ(title.toStdString(), "Загрузка PN420");
        EXPECT_EQ(defaultButton.toStdString(), "Отмена");
        // The order of buttons in a message box depends on the platform's style, so the captions
        // are sorted before they are compared as one string.
        buttons.sort();
        EXPECT_EQ(buttons.join(QLatin1Char('|')).toStdString(),
                  "Записать его параметры|Записать параметры по умолчанию|Отмена");
    }
}

}  // namespace
