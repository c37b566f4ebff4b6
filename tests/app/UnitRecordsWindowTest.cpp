// The window's part in the records: the "Запрашивать номер УОО" item of the "Система"
// menu, kept between runs; the question it asks before the test-firmware load; and the
// closing lines of an unattended run, which name every test that ran, check-all's own
// ones included.
#include "WindowFixture.h"

#include "app/LogCopy.h"
#include "station/StationRecords.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <functional>
#include <vector>

namespace {

using UnitRecordsWindow = WindowFixture;

QAction* MenuItem(TFmMain& window, const QString& menu, const QString& text)
{
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction* item : top->menu()->actions())
            if (item->text() == text)
                return item;
    }
    return nullptr;
}

TEST_F(UnitRecordsWindow, AskUnitNumberIsAnItemOfTheSystemMenuOffByDefaultAndKept)
{
    {
        auto window = MakeWindow();
        QAction* item = MenuItem(*window, QStringLiteral("Система"), QStringLiteral("Запрашивать номер УОО"));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(window->Settings().AskUnitNumber);
        window->close();
    }
    EXPECT_EQ(Store()->value(QStringLiteral("Records/AskUnitNumber")).toString(), QStringLiteral("false"));
    {
        auto window = MakeWindow();
        window->ActAskUnitNumber->trigger();  // the operator ticks it
        EXPECT_TRUE(window->Settings().AskUnitNumber);
        window->close();
    }
    EXPECT_EQ(Store()->value(QStringLiteral("Records/AskUnitNumber")).toString(), QStringLiteral("true"));
    auto again = MakeWindow();
    EXPECT_TRUE(again->ActAskUnitNumber->isChecked());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(UnitRecordsWindow, AStoredValueThatDoesNotParseLeavesTheQuestionOffAndIsReported)
{
    for (const char* value : {"yes", "1", ""}) {
        SCOPED_TRACE(value);
        Store()->setValue(QStringLiteral("Records/AskUnitNumber"), QString::fromUtf8(value));
        boxes.texts.clear();
        auto window = MakeWindow();
        EXPECT_FALSE(window->Settings().AskUnitNumber);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Records/AskUnitNumber = \"%1\"").arg(QString::fromUtf8(value))))
            << boxes.texts[0].toStdString();
    }
}

// Answers the question for the unit's number when it comes up, and keeps what it showed.
struct QuestionAnswer {
    QString title, label, ok, cancel;
    bool asked = false;
};

void AnswerTheQuestion(QuestionAnswer& seen, const std::function<void(QInputDialog&)>& answer)
{
    QTimer::singleShot(10, [&seen, answer] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerTheQuestion(seen, answer);
            return;
        }
        seen.asked = true;
        seen.title = dialog->windowTitle();
        seen.label = dialog->labelText();
        seen.ok = dialog->okButtonText();
        seen.cancel = dialog->cancelButtonText();
        answer(*dialog);
    });
}

TEST_F(UnitRecordsWindow, TheQuestionIsRussianItsAnswerGoesToTheRecordAndOtmenaCancelsTheLoad)
{
    Store()->setValue(QStringLiteral("Records/AskUnitNumber"), QStringLiteral("true"));
    auto window = MakeWindow();
    std::vector<VerdictRecord> records;
    window->GetStation().AddRecordListener([&records](const VerdictRecord& r) { records.push_back(r); });

    QuestionAnswer seen;
    AnswerTheQuestion(seen, [](QInputDialog& dialog) {
        dialog.setTextValue(QStringLiteral("  ПН-77 "));
        dialog.accept();
    });
    window->GetStation().Execute(TActionId::ActProbe20);
    ASSERT_TRUE(seen.asked);
    EXPECT_EQ(seen.title, QStringLiteral("Номер УОО"));
    EXPECT_EQ(seen.label, QStringLiteral("Введите номер УОО (можно сканером штрихкода):"));
    EXPECT_EQ(seen.ok, QStringLiteral("OK"));
    EXPECT_EQ(seen.cancel, QStringLiteral("Отмена"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].unitNumber, "ПН-77");

    QuestionAnswer cancelled;
    AnswerTheQuestion(cancelled, [](QInputDialog& dialog) { dialog.reject(); });
    window->GetStation().Execute(TActionId::ActProbe20);
    EXPECT_TRUE(cancelled.asked);
    EXPECT_EQ(records.size(), 1u) << "a cancelled load leaves no record";
    EXPECT_TRUE(window->MmLog->toPlainText().endsWith(QStringLiteral("Загрузка отменена")));
}

TEST_F(UnitRecordsWindow, AnUnattendedRunNamesEveryTestItRanCheckAllsOwnOnesIncluded)
{
    const QString copyPath = dir.filePath(QStringLiteral("run.log"));
    Store()->setValue(QStringLiteral("TFmMain/RbRev6_Checked"), QStringLiteral("True"));
    Store()->setValue(QStringLiteral("TFmMain/CBCheckAll_Checked"), QStringLiteral("True"));
    LogCopy copy;
    ASSERT_TRUE(copy.OpenFile(copyPath));
    FmMainOptions options;
    options.logCopy = &copy;
    options.unattended = true;
    options.runActions = {TActionId::ActTGeneric, TActionId::ActProbe20, TActionId::ActTAll};
    // The General test fails inside check-all only: its own run comes first and passes.
    Scenario scenario = ParseScenario("unit 3D00/2 result 0xFB\n");
    VirtualStation station(scenario);
    TFmMain window(station.Devices(), Store(), options);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();  // the queued actions run, and the closing lines are written

    QFile file(copyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList verdicts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ST")) && line.contains(QLatin1Char('=')))
            verdicts << line;
    EXPECT_EQ(verdicts, (QStringList{"STGeneric=Верно", "STPower=Верно", "STGeneric=Ошибка", "STKeyboard=Верно",
                                     "STIndication=Верно", "STSound=Верно", "STTrinket=Верно", "STLineMsg=Верно",
                                     "STLine=Верно", "STSensor=Верно", "STRelay=Верно", "STNet=Верно", "STAll=Ошибка"}));
    EXPECT_EQ(window.UnattendedExitCode(), 1);
}

// The log copy holds one line per message, as the day's log does: a text that brings its
// own line breaks (a receiver's message is raw bytes) is still one line.
TEST_F(UnitRecordsWindow, AMessageWithItsOwnBreaksIsOneLineOfTheLogCopy)
{
    const QString copyPath = dir.filePath(QStringLiteral("copy.log"));
    LogCopy copy;
    ASSERT_TRUE(copy.OpenFile(copyPath));
    FmMainOptions options;
    options.logCopy = &copy;
    TFmMain window(sim.Devices(), Store(), options);
    window.GetStation().LogLine("Принял сообщение: строка 1\r\nстрока 2\nстрока 3");
    QFile file(copyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), QStringLiteral("Принял сообщение: строка 1↵строка 2↵строка 3"));
}

#ifndef _WIN32
QStringList qtMessages;
void KeepQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) { qtMessages << text; }

// A log copy on a device (--log-file /dev/null, /dev/stdout, a FIFO) is written without a
// word of Qt's own on standard error; a device that takes nothing is still said.
TEST(LogCopyOnADevice, IsWrittenWithoutQtsOwnWarnings)
{
    for (const char* path : {"/dev/null", "/dev/full"}) {
        SCOPED_TRACE(path);
        qtMessages.clear();
        const QtMessageHandler before = qInstallMessageHandler(KeepQtMessage);
        {
            LogCopy copy;
            EXPECT_TRUE(copy.OpenFile(QString::fromUtf8(path)));
            copy.WriteLine("строка");
            EXPECT_EQ(copy.WriteFailed(), std::string_view(path) == "/dev/full");
        }
        qInstallMessageHandler(before);
        EXPECT_TRUE(qtMessages.isEmpty()) << qtMessages.join(QLatin1Char('\n')).toStdString();
    }
}
#endif

}  // namespace
