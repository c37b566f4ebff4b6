// "Загрузка PN420 из копии…" of the "Система" menu on the virtual station: off while an
// action runs; the list of the station's copies with the unit the journal names and
// whether each block will do; a confirmed copy's block ends up in the chip, and every
// "Отмена" leaves the programmer alone; "Другой файл…" refuses a file that is no copy.
#include "WindowFixture.h"

#include "app/CopyChoiceDialog.h"
#include "firmware/SettingsBlock.h"
#include "firmware/WaitingUnit.h"
#include "platform/Utf8Path.h"
#include "programmer/IntelHex.h"
#include "station/StationRecords.h"
#include "tests/station/RecordFiles.h"
#include "tests/support/EepromCopies.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QTreeWidget>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

// Texts in a failure's message as text, not as their bytes.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Joins the entries with "|", so that a mismatch of headers or filters shows where one entry ends
// and the next begins: two entries "a" and "b" come out as a|b.
static void PrintTo(const QStringList& texts, std::ostream* out) { *out << texts.join(QLatin1Char('|')).toStdString(); }

namespace {

namespace fs = std::filesystem;

using records_test::Local;

// Spins an event loop of its own for 20 ms, so that posted events and due timers are handled
// before the test looks at the state of the window's actions.
void LetTheWindowIdle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `step` on the modal window of that kind once it is up; gives up after a few
// seconds, so that a test whose window never comes fails rather than acting in the next.
template <class Window>
void WhenUp(std::function<void(Window&)> step, int triesLeft = 300)
{
    // Has to be armed before the call that opens the window, because that call blocks: the timer
    // fires inside the modal window's own event loop. 300 further tries at 10 ms give about three
    // seconds. `step` is copied into each new timer, but what it captures by reference must still
    // be alive when it runs.
    QTimer::singleShot(10, [step, triesLeft] {
        // A modal window of another kind on top makes the cast null and merely costs one try.
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget()))
            step(*window);
        else if (triesLeft > 0)
            WhenUp<Window>(step, triesLeft - 1);
        else
            ADD_FAILURE() << "the window did not come up: " << Window::staticMetaObject.className();
    });
}

QPushButton* Ok(CopyChoiceDialog& dialog) { return dialog.Buttons->button(QDialogButtonBox::Ok); }

// Gives each test a station folder below the fixture's `dir`, with copies, journal and
// waiting-unit file in the places the simulated station is told to use. Tests put their files
// there first, then call Open, arm a WhenUp step and trigger the menu item.
struct CopyChoiceWindow : WindowFixture {
    fs::path root = PathFromUtf8(dir.filePath(QStringLiteral("station")).toStdString());
    // Derived from `root`, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path copies = root / "eeprom";
    std::vector<VerdictRecord> records;
    // What the confirmation box showed, and its default button.
    QString confirmation;
    // Stays empty when the box has no default button, so the comparison with "Отмена" fails
    // instead of reading through a null pointer.
    QString confirmationDefault;

    CopyChoiceWindow()
    {
        // Set before any window is made. The folder is only named here, not created; it comes into
        // being with the first Copy into it, and the test without a copy folder relies on that.
        sim.files.eepromBackupFolder = Utf8FromPath(copies);
        sim.files.recordsFolder = Utf8FromPath(root / "records");
        sim.files.waitingUnitFile = Utf8FromPath(root / "records" / "unit-waiting.txt");
        sim.programmer.SetKeepLog(true);
    }

    // The listener keeps `this`, so the window must not outlive the fixture; the tests hold it in
    // a local variable.
    std::unique_ptr<TFmMain> Open()
    {
        auto window = MakeWindow();
        window->GetStation().AddRecordListener([this](const VerdictRecord& r) { records.push_back(r); });
        return window;
    }

    // The file's name as the station names it (the platform's separators throughout).
    std::string Copy(const fs::path& path, const std::string& text) const
    {
        fs::create_directories(path.parent_path());
        // Binary mode keeps "\r\n" as written on every platform. The stream is a temporary, closed
        // at the end of this statement, so the whole text is in the file before its name is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return NativePath(Utf8FromPath(path));
    }

    // The test-firmware load's record that made the copy, in the station's own journal.
    void JournalNames(const std::string& copy, const std::string& run, const std::string& number) const
    {
        VerdictRecord r;
        // Seven seconds before the time in the copy's name, 14:23:07, so a test can tell which of
        // the two times the list shows.
        r.startedSeconds = Local(2026, 12, 15, 14, 23, 0);
        r.action = "ActProbe20";
        r.caption = "Загрузка Probe20";
        r.verdict = "выполнено";
        // Must be the very string Copy returned, as this name is what ties the record to the file.
        r.eepromBackup = copy;
        r.unitRun = run;
        r.unitNumber = number;
        JournalPlace place;
        place.folder = Utf8FromPath(root / "records" / "journal");
        place.pendingFolder = Utf8FromPath(root / "records" / "journal-pending");
        place.station = "ST-1";
        // Messages to the window are dropped here; a record that could not be written would show
        // only later, as a missing number and run in the list.
        VerdictJournal journal(place, [](const std::string&) {});
        journal.Record(r);
    }

    // The confirmation is answered "Да" and kept; every other box gets its default.
    void ConfirmWithYes()
    {
        boxes.answer = [this](QMessageBox& box) {
            // False hands the box back to the catcher, which then presses the default button.
            if (!box.text().startsWith(QStringLiteral("Записать в УОО")))
                return false;
            confirmation = box.text();
            confirmationDefault = box.defaultButton() ? box.defaultButton()->text() : QString();
            box.button(QMessageBox::Yes)->click();
            return true;
        };
    }

    // Returned by value, so an image taken before an action can be compared with the chip after
    // it.
    EepromImage ChipEeprom() const
    {
        EepromImage image{};
        std::copy_n(sim.mcu.Eeprom().begin(), image.size(), image.begin());
        return image;
    }

    void ExpectChipHoldsBlockOf(const EepromImage& block) const
    {
        const EepromImage chip = ChipEeprom();
        // Both ends are included, so the checksum byte is compared too. The assertion leaves this
        // function at the first difference, which gives one failure with its address instead of
        // one for every byte.
        for (std::size_t a = kSettingsFirst; a <= kSettingsChecksum; ++a)
            ASSERT_EQ(chip[a], block[a]) << "address " << a;
    }
};

TEST_F(CopyChoiceWindow, TheItemIsOffWhileAnActionRuns)
{
    auto window = Open();
    QAction* item = window->findChild<QAction*>(QStringLiteral("ActPN420FromCopy"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Загрузка PN420 из копии…"));
    LetTheWindowIdle();
    EXPECT_TRUE(item->isEnabled());

    // The question for the unit's number holds the test-firmware load open.
    window->ActAskUnitNumber->setChecked(true);
    bool asked = false;
    // Starts as true, the wrong answer, so that only a look at the item during the load can turn
    // it to false.
    bool enabledWhileRunning = true;
    WhenUp<QInputDialog>([&](QInputDialog& question) {
        asked = true;
        enabledWhileRunning = item->isEnabled();
        // Ends the question, without which Execute would not return.
        question.reject();
    });
    window->GetStation().Execute(TActionId::ActProbe20);
    ASSERT_TRUE(asked);
    EXPECT_FALSE(enabledWhileRunning);
    LetTheWindowIdle();
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(CopyChoiceWindow, AConfirmedCopysBlockIsWrittenIntoTheChip)
{
    const EepromImage customer = CustomerImage(3);
    const std::string valid = Copy(copies / "eeprom-20261215-142307.hex", HexOf(customer));
    EepromImage badSum = CustomerImage(5);
    // Flips one bit of the checksum and leaves the parameters as they are. This happens before
    // HexOf, so the file is still readable as Intel HEX and only the block's own sum is wrong.
    badSum[kSettingsChecksum] ^= 0x01;
    Copy(copies / "eeprom-20261216-090000.hex", HexOf(badSum));
    // Only the valid copy gets a record, the number and run of which are expected in its row and
    // in the confirmation.
    JournalNames(valid, "ST-1-20261215-142300-2", "ПН-77");
    auto window = Open();
    ConfirmWithYes();

    bool shown = false;
    WhenUp<CopyChoiceDialog>([&](CopyChoiceDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Загрузка PN420 из копии"));
        EXPECT_EQ(dialog.Buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        EXPECT_EQ(dialog.BtOtherFile->text(), QStringLiteral("Другой файл…"));
        EXPECT_TRUE(dialog.LbFolder->text().contains(QString::fromStdString(Utf8FromPath(copies))));
        EXPECT_TRUE(dialog.LbNote->isHidden()) << dialog.LbNote->text().toStdString();
        QStringList header;
        for (int c = 0; c < dialog.Copies->columnCount(); ++c)
            header << dialog.Copies->headerItem()->text(c);
        EXPECT_EQ(header, (QStringList{"Дата и время", "Номер УОО", "Прогон", "Параметры", "Файл"}));
        ASSERT_EQ(dialog.Copies->topLevelItemCount(), 2);
        // The newest first: its block will not do, and OK stays off while it is chosen.
        QTreeWidgetItem* bad = dialog.Copies->topLevelItem(0);
        // Taken from the file's name: eeprom-20261216-090000.hex gives 16.12.2026 09:00:00,
        // whenever the test itself wrote the file.
        EXPECT_EQ(bad->text(CopyChoiceDialog::kColumnWhen), QStringLiteral("16.12.2026 09:00:00"));
        EXPECT_EQ(bad->text(CopyChoiceDialog::kColumnSettings), QStringLiteral("неверная контрольная сумма параметров"));
        EXPECT_TRUE(bad->toolTip(CopyChoiceDialog::kColumnSettings).contains(QStringLiteral("должна быть 0x")));
        EXPECT_EQ(dialog.Copies->currentItem(), bad);
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        QTreeWidgetItem* good = dialog.Copies->topLevelItem(1);
        // The name's 14:23:07, not the 14:23:00 of the journal record.
        EXPECT_EQ(good->text(CopyChoiceDialog::kColumnWhen), QStringLiteral("15.12.2026 14:23:07"));
        EXPECT_EQ(good->text(CopyChoiceDialog::kColumnNumber), QStringLiteral("ПН-77"));
        EXPECT_EQ(good->text(CopyChoiceDialog::kColumnRun), QStringLiteral("ST-1-20261215-142300-2"));
        EXPECT_EQ(good->text(CopyChoiceDialog::kColumnSettings), QStringLiteral("верны"));
        EXPECT_EQ(good->text(CopyChoiceDialog::kColumnFile), QStringLiteral("eeprom-20261215-142307.hex"));
        dialog.Copies->setCurrentItem(good);
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        // Enter on the chosen row, as OK.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Delivered at once, not queued, so the event may live on the stack.
        QApplication::sendEvent(dialog.Copies, &enter);
    });
    // Returns only when the list has closed and the load is over; the checks below depend on that.
    window->ActPN420FromCopy->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(confirmation.contains(QString::fromStdString(valid))) << confirmation.toStdString();
    EXPECT_TRUE(confirmation.contains(QStringLiteral("Снята с УОО № ПН-77 (прогон ST-1-20261215-142300-2)."))) << confirmation.toStdString();
    EXPECT_EQ(confirmationDefault, QStringLiteral("Отмена"));
    ASSERT_FALSE(records.empty());
    // A load from a copy is recorded under the same action as the ordinary PN420 load; the copy's
    // name in the record tells where the block came from.
    EXPECT_EQ(records.back().action, "ActPN420");
    EXPECT_EQ(records.back().verdict, "выполнено") << records.back().error;
    EXPECT_EQ(records.back().eepromBackup, valid);
    ExpectChipHoldsBlockOf(customer);
}

// The copy of a unit that waits for its working firmware is marked and chosen to begin
// with, though a newer copy stands above it.
TEST_F(CopyChoiceWindow, TheWaitingUnitsCopyIsMarkedAndChosen)
{
    const std::string waiting = Copy(copies / "eeprom-20261215-142307.hex", HexOf(CustomerImage(3)));
    Copy(copies / "eeprom-20261216-090000.hex", HexOf(CustomerImage(4)));
    // No journal record is written in this test, so the number expected in the row can only come
    // from this file.
    WaitingUnits(sim.files.waitingUnitFile).Keep({"ST-1-20261215-142300-2", "ПН-77", waiting, 1});
    auto window = Open();
    bool shown = false;
    WhenUp<CopyChoiceDialog>([&](CopyChoiceDialog& dialog) {
        shown = true;
        ASSERT_EQ(dialog.Copies->topLevelItemCount(), 2);
        QTreeWidgetItem* newest = dialog.Copies->topLevelItem(0);
        QTreeWidgetItem* chosen = dialog.Copies->topLevelItem(1);
        EXPECT_EQ(newest->text(CopyChoiceDialog::kColumnSettings), QStringLiteral("верны"));
        EXPECT_EQ(chosen->text(CopyChoiceDialog::kColumnSettings), QStringLiteral("верны; УОО ожидает загрузки PN420"));
        EXPECT_EQ(chosen->text(CopyChoiceDialog::kColumnNumber), QStringLiteral("ПН-77"));
        EXPECT_TRUE(chosen->font(0).bold());
        EXPECT_EQ(dialog.Copies->currentItem(), chosen);
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    });
    window->ActPN420FromCopy->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(CopyChoiceWindow, EveryOtmenaLeavesTheProgrammerAlone)
{
    Copy(copies / "eeprom-20261215-142307.hex", HexOf(CustomerImage(3)));
    auto window = Open();
    const struct {
        const char* what;
        bool throughConfirmation;
    } cases[] = {
        {"the list's Отмена", false},
        {"the confirmation's Отмена, its default button", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds share one window and one chip, so each compares with its own starting values
        // rather than with zero.
        const std::uint64_t commands = sim.programmer.CommandCount();
        const EepromImage chip = ChipEeprom();
        const std::size_t recorded = records.size();
        const qsizetype boxesBefore = boxes.texts.size();
        bool shown = false;
        WhenUp<CopyChoiceDialog>([&](CopyChoiceDialog& dialog) {
            shown = true;
            if (c.throughConfirmation) {
                // The confirmation opens and is answered within this click, so the next line
                // already sees the list after the refusal.
                Ok(dialog)->click();  // the catcher answers with the default button
                EXPECT_TRUE(dialog.isVisible()) << "back at the list";
            }
            dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
        });
        window->ActPN420FromCopy->trigger();
        ASSERT_TRUE(shown);
        // Proves that the second round really went through a confirmation and the first did not.
        EXPECT_EQ(boxes.texts.size() - boxesBefore, c.throughConfirmation ? 1 : 0);
        EXPECT_EQ(sim.programmer.CommandCount(), commands);
        EXPECT_EQ(ChipEeprom(), chip);
        EXPECT_EQ(records.size(), recorded);
    }
}

TEST_F(CopyChoiceWindow, WithoutACopyFolderAnotherFileIsTakenIfItIsACopy)
{
    const EepromImage customer = CustomerImage(9);
    // Carries the .hex ending, so the refusal must rest on the content and not on the name.
    const std::string text = Copy(root / "elsewhere" / "notes.hex", "hello\r\n");
    const std::string saved = Copy(root / "elsewhere" / "saved.hex", HexOf(customer));
    auto window = Open();
    ConfirmWithYes();
    // Call it before the click that opens the file dialog, since that click blocks until the
    // dialog is closed. `filters` may be null; otherwise it must outlive the step.
    const auto pick = [](const std::string& path, QStringList* filters) {
        WhenUp<QFileDialog>([path, filters](QFileDialog& files) {
            if (filters)
                *filters = files.nameFilters();
            // Typed into the name field, as an operator would: selectFile() finishes only
            // once the dialog's folder model has loaded.
            auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "no name field in the file dialog";
                files.reject();
                return;
            }
            name->setText(QString::fromStdString(path));
            // QFileDialog makes accept() protected while QDialog has it public; being virtual, the
            // call through the base still runs the file dialog's own version.
            static_cast<QDialog&>(files).accept();  // its own check of the name, as its Open button
            // A name that is not taken leaves the dialog open; it is rejected here so that the
            // blocked click returns and the test ends with a failure instead of hanging.
            if (files.isVisible()) {
                ADD_FAILURE() << "the file dialog did not take " << path;
                files.reject();
            }
        });
    };

    bool shown = false;
    QStringList filters;
    QString refusal;
    bool stayedAfterRefusal = false;
    WhenUp<CopyChoiceDialog>([&](CopyChoiceDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.Copies->topLevelItemCount(), 0);
        EXPECT_TRUE(dialog.LbNote->text().startsWith(QStringLiteral("Копий пока нет: папка "))) << dialog.LbNote->text().toStdString();
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        pick(text, &filters);
        dialog.BtOtherFile->click();
        // Read before the second pick, the confirmation of which would become the last text.
        refusal = boxes.texts.isEmpty() ? QString() : boxes.texts.back();
        stayedAfterRefusal = dialog.isVisible();
        pick(saved, nullptr);
        // A usable file leads on to the confirmation, answered "Да", and this ends the list as
        // well, so no button of it is pressed afterwards.
        dialog.BtOtherFile->click();
    });
    window->ActPN420FromCopy->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(filters, (QStringList{"Файлы Intel HEX (*.hex)", "Все файлы (*)"}));
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Файл \"%1\" не подходит как копия параметров УОО: это не файл Intel HEX")
                                       .arg(QString::fromStdString(text))))
        << refusal.toStdString();
    EXPECT_TRUE(stayedAfterRefusal);
    // Nothing was journalled for this file, so the confirmation has to say that the unit is
    // unknown.
    EXPECT_TRUE(confirmation.contains(QStringLiteral("Журнал проверок не говорит, с какого УОО снята эта копия."))) << confirmation.toStdString();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().eepromBackup, saved);
    ExpectChipHoldsBlockOf(customer);
}

}  // namespace
