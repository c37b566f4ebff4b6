// testpn420 --report, started as a script would start it, with no display at all.
#include "station/StationRecords.h"
#include "tests/report/ReportFixture.h"
#include "tests/station/RecordFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The command's exit codes, as a script reads them.
constexpr int kWhole = 0;
constexpr int kPartial = 3;  // the sample journal holds a file that is no journal, and rows that will not do
constexpr int kNoSuchUnit = 4;
constexpr int kEmpty = 5;

// An exit code of -1 stands for a run that gave none: the program crashed or had to be killed. A
// process on this platform can only return 0 to 255, so -1 matches none of the expected codes.
struct CommandRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// A home of its own: settings, data and temporary files; no display.
class ReportHome : public QTemporaryDir {
public:
    // Start points XDG_DATA_HOME at "data" under this home, so this path and that variable must
    // change together; the tests both plant journals here and expect reports here.
    QString Data() const { return filePath(QStringLiteral("data/Kelvorn/TestPN420")); }

    // Copies the sample journal's files (those named, or all) into `folder`.
    void PutJournal(const QString& folder, const QStringList& names = {}) const
    {
        // QFile::copy does not create folders, so the target has to exist before the loop.
        QDir().mkpath(folder);
        const QDir fixture(QString::fromStdString(FixtureFolder()));
        for (const QString& name : fixture.entryList(QDir::Files))
            if (names.isEmpty() || names.contains(name))
                QFile::copy(fixture.filePath(name), QDir(folder).filePath(name));
    }

    // A journal the station wrote, every row of it good: one unit through both loads.
    void PutWholeJournal(const QString& folder) const
    {
        // Writes through VerdictJournal itself rather than copying text, so the rows have the form
        // the station gives them. The pending folder lies outside `folder`, and the callback drops
        // the text it is handed.
        JournalPlace place;
        place.folder = QDir::toNativeSeparators(folder).toStdString();
        place.pendingFolder = filePath(QStringLiteral("pending")).toStdString();
        place.station = "ST1";
        VerdictJournal journal(place, [](const std::string&) {});
        VerdictRecord r;
        r.station = "ST1";
        r.unitRun = "ST1-20261201-090000-1";
        r.unitNumber = "2001";
        r.verdict = "выполнено";
        // The start time agrees with the 20261201-090000 in the run's name.
        r.startedSeconds = records_test::Local(2026, 12, 1, 9, 0, 0);
        r.action = "ActProbe20";
        r.caption = "Загрузка Probe20";
        journal.Record(r);
        // The same record is used again ten minutes later, at 09:10, with only the action and
        // caption changed. Run and unit number stay as they were, so the journal holds two records
        // of one unit; tests count on that 2.
        r.startedSeconds += 600;
        r.action = "ActPN420";
        r.caption = "Загрузка PN420";
        journal.Record(r);
    }

    // Call before Start, which makes this home the XDG_CONFIG_HOME, so that the settings lie right
    // under it. A failed ASSERT leaves only this function, not the test that called it, and needs
    // the void return type.
    void SetJournalFolder(const QString& folder) const
    {
        QDir().mkpath(filePath(QStringLiteral("Kelvorn")));
        QFile ini(filePath(QStringLiteral("Kelvorn/TestPN420.conf")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The folder goes in raw, with no quotes or escapes. In Qt's INI format an unquoted comma
        // separates list items, which is what makes a folder name with a comma worth testing. The
        // file is flushed and closed when `ini` goes out of scope, before the program starts.
        ini.write("[Records]\nJournalFolder=" + folder.toUtf8() + "\n");
    }

    // `output`: a file standard output goes to instead of being read.
    CommandRun Start(const QStringList& arguments, const QString& output = {}) const
    {
        QProcess program;
        // With the output redirected to a file, QProcess has nothing to read back, so `output` in
        // the result stays empty.
        if (!output.isEmpty())
            program.setStandardOutputFile(output);
        // Starts from the environment of the test run, so that what the program needs to load is
        // still there, and then replaces only what would lead it out of this home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), filePath(QStringLiteral("data")));
        // TMPDIR must name a folder that exists, so it is made before the program starts.
        QDir(path()).mkpath(QStringLiteral("tmp"));
        env.insert(QStringLiteral("TMPDIR"), filePath(QStringLiteral("tmp")));
        // QT_QPA_PLATFORM goes as well as the displays: a test machine that sets it to "offscreen"
        // would otherwise hide a program that cannot run without a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TESTPN420_BINARY), arguments);
        CommandRun run;
        // A program that hangs fails its test after 60 seconds instead of blocking the whole run.
        // The second wait lets the killed process end before QProcess is destroyed.
        if (!program.waitForFinished(60'000)) {
            program.kill();
            program.waitForFinished();
            run.errors = QStringLiteral("the program did not end");
            return run;
        }
        // QProcess::exitCode means nothing after a crash, so the exit status is asked first.
        run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        run.output = QString::fromUtf8(program.readAllStandardOutput());
        run.errors = QString::fromUtf8(program.readAllStandardError());
        return run;
    }
};

// A file that cannot be opened gives an empty string, so a missing page fails the caller's checks
// on its text.
QString Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ReportCommand, WritesThePageOfTheSettingsJournalFolderWithoutADisplay)
{
    ReportHome home;
    // Written by hand, the comma unquoted.
    const QString journal = home.filePath(QStringLiteral("shared journal, ЦЕХ 2"));
    // The journal lies outside the data folder, so only the settings can lead the program to it.
    home.PutJournal(journal);
    home.SetJournalFolder(journal);
    const QString out = home.filePath(QStringLiteral("отчёт.html"));
    const CommandRun run = home.Start({QStringLiteral("--report"), QStringLiteral("--out"), out});
    ASSERT_EQ(run.exitCode, kPartial) << run.errors.toStdString();
    // With a file named by --out, standard output stays empty; the path is printed only when the
    // program chose it.
    EXPECT_TRUE(run.output.isEmpty());
    const QString page = Contents(out);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Записей за период: 42")));
    // The page names the folder it was made from. Finding the full name, comma and all, shows that
    // the setting was not cut at the comma; it is escaped here because the page holds it as HTML.
    EXPECT_TRUE(page.contains(journal.toHtmlEscaped()));
}

TEST(ReportCommand, WithoutOutItGoesIntoReportsOfTheDataFolderAndSaysWhere)
{
    ReportHome home;
    home.PutJournal(home.Data() + QStringLiteral("/journal"));
    // Both ends of the period are the same day and records are still found, so --from and --to
    // each count as part of the period.
    const CommandRun run = home.Start({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("2026-12-02"),
                                QStringLiteral("--to"), QStringLiteral("2026-12-02")});
    ASSERT_EQ(run.exitCode, kPartial) << run.errors.toStdString();
    // Standard output carries the path and a line end, which is trimmed so that the path can be
    // opened below.
    const QString path = run.output.trimmed();
    EXPECT_TRUE(path.startsWith(home.Data() + QStringLiteral("/reports/report-"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".html")));
    EXPECT_TRUE(Contents(path).contains(QStringLiteral("Записей за период: 14")));
}

TEST(ReportCommand, TheVirtualStationReportsItsOwnJournal)
{
    ReportHome home;
    // The ordinary journal is filled too, so that reading the wrong one shows: all the sample
    // files give 42 records, the single file of the virtual station gives 16.
    home.PutJournal(home.Data() + QStringLiteral("/journal"));
    home.PutJournal(home.Data() + QStringLiteral("/virtual-station/journal"), {QStringLiteral("2026-12-ST1.csv")});
    const CommandRun run = home.Start({QStringLiteral("--report"), QStringLiteral("--virtual-station")});
    ASSERT_EQ(run.exitCode, kPartial) << run.errors.toStdString();
    const QString path = run.output.trimmed();
    EXPECT_TRUE(path.startsWith(home.Data() + QStringLiteral("/virtual-station/reports/"))) << path.toStdString();
    EXPECT_TRUE(Contents(path).contains(QStringLiteral("Записей за период: 16")));
}

// The export of the units goes beside the pages, one row a unit; a unit's history by
// its number, whatever the dates.
TEST(ReportCommand, TheExportOfTheUnitsAndAUnitsHistory)
{
    ReportHome home;
    home.PutJournal(home.Data() + QStringLiteral("/journal"));
    const CommandRun csv = home.Start({QStringLiteral("--report"), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.exitCode, kPartial) << csv.errors.toStdString();
    const QString path = csv.output.trimmed();
    EXPECT_TRUE(path.startsWith(home.Data() + QStringLiteral("/reports/report-"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".csv")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The export opens with the UTF-8 byte order mark, then the header with semicolons between the
    // columns. This is compared as bytes, because decoding may drop the mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + QStringLiteral("УОО;Номер УОО;Станция;Оператор;Первая запись;").toUtf8()))
        << bytes.toStdString();
    const QString text = QString::fromUtf8(bytes);
    // Counting line ends gives 8 only if the last row ends with one too and no field holds a line
    // break of its own.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1 + 7);  // the header and the sample journal's seven units

    // In the sample journal number 2001 leads to the ST2 run and not to the ST1 run.
    // PutWholeJournal gives 2001 to that same ST1 run, so the two journals cannot be swapped here.
    const CommandRun unit = home.Start({QStringLiteral("--report"), QStringLiteral("--unit"), QStringLiteral("2001"),
                                        QStringLiteral("--out"), QStringLiteral("-")});
    ASSERT_EQ(unit.exitCode, kPartial) << unit.errors.toStdString();
    EXPECT_TRUE(unit.output.contains(QStringLiteral("<h1>История УОО № 2001</h1>")));
    EXPECT_TRUE(unit.output.contains(QStringLiteral("Прогон ST2-20261201-110000-1")));
    EXPECT_FALSE(unit.output.contains(QStringLiteral("Прогон ST1-20261201-090000-1")));
}

TEST(ReportCommand, UsageErrorsAndAPageThatCannotBeWritten)
{
    ReportHome home;
    // The journal is whole, so a code other than 0 comes from the arguments or the output file and
    // not from the records.
    home.PutWholeJournal(home.Data() + QStringLiteral("/journal"));
    QFile file(home.filePath(QStringLiteral("file")));  // a file where the page's folder should be
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Code 2 is for arguments refused as such: a well-formed date that does not exist (30
    // February), a date without dashes, a period that ends before it starts, a blank unit number.
    // The last row has good arguments but a path that runs through a regular file, so it fails on
    // writing, with code 1.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--report", "--from", "2026-02-30"}, 2, "неверная дата --from «2026-02-30»"},
        {{"--report", "--to", "20261201"}, 2, "неверная дата --to «20261201»"},
        {{"--report", "--from", "2026-12-05", "--to", "2026-12-01"}, 2, "дата --from позже даты --to"},
        {{"--from", "2026-12-01"}, 2, "--from указывается только вместе с --report"},
        {{"--virtual-station", "--out", "x.html"}, 2, "--out указывается только вместе с --report"},
        {{"--report", "лишнее"}, 2, "лишний аргумент лишнее"},
        {{"--report", "--report"}, 2, "параметр --report указан несколько раз"},
        {{"--unit", "2001"}, 2, "--unit указывается только вместе с --report"},
        {{"--format", "csv"}, 2, "--format указывается только вместе с --report"},
        {{"--report", "--unit", "2001", "--from", "2026-12-01"}, 2, "--unit не указывается вместе с --from и --to"},
        {{"--report", "--unit", " "}, 2, "--unit: номер УОО не указан"},
        {{"--report", "--format", "xml"}, 2, "неверный формат --format «xml»: нужен html или csv"},
        {{"--report", "--out", home.filePath("file/отчёт.html")}, 1, "Не удается записать отчёт в файл "},
    };
    for (const auto& c : cases) {
        const CommandRun run = home.Start(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        // Only the start is compared, so the program may add details after it, such as the path or
        // the system's reason.
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("testpn420: ") + QString::fromUtf8(c.says)))
            << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
    }
}

// The exit code tells a script a whole report from a partial one, a found unit from a
// missing one, and no journal at all from an empty one; standard error says why, in either
// format.
TEST(ReportCommand, TheExitCodeTellsWhatTheReportStandsOn)
{
    // The report goes to standard output, so `page` can be checked from the captured text without
    // looking for a file.
    const QStringList report = {QStringLiteral("--report"), QStringLiteral("--out"), QStringLiteral("-")};
    const QStringList csv = report + QStringList{QStringLiteral("--format"), QStringLiteral("csv")};
    const QStringList unit2001 = report + QStringList{QStringLiteral("--unit"), QStringLiteral("2001")};
    const QStringList unit9999 = report + QStringList{QStringLiteral("--unit"), QStringLiteral("9999")};
    enum class Journal { Whole, Sample, Missing, AFile, Empty };
    // The rows also fix which code wins. Unit 9999 gives 4 in a whole journal but 3 in the sample
    // one, since the unit may be in what was left out. Codes 3, 4 and 5 still come with a page;
    // code 1 comes without.
    const struct {
        const char* what;
        Journal journal;
        QStringList arguments;
        int exitCode;
        const char* says;  // the start of standard error; empty: nothing
        bool page;
    } cases[] = {
        {"a whole journal", Journal::Whole, report, kWhole, "", true},
        {"a whole journal, the export", Journal::Whole, csv, kWhole, "", true},
        {"a whole journal, a unit found", Journal::Whole, unit2001, kWhole, "", true},
        {"a whole journal, no such unit", Journal::Whole, unit9999, kNoSuchUnit, "testpn420: записей УОО № 9999 в журнале нет", true},
        {"an empty folder", Journal::Empty, report, kEmpty, "testpn420: в журнале нет записей за период; отчёт пустой", true},
        {"a whole journal, a period without records", Journal::Whole,
         report + QStringList{QStringLiteral("--from"), QStringLiteral("2027-01-01")}, kEmpty,
         "testpn420: в журнале нет записей за период", true},
        {"an empty folder, the export", Journal::Empty, csv, kEmpty, "testpn420: в журнале нет записей", true},
        {"files or rows left out", Journal::Sample, report, kPartial,
         "testpn420: отчёт неполный: notes.csv: не журнал; пропущено строк: ", true},
        {"files or rows left out, the export", Journal::Sample, csv, kPartial, "testpn420: отчёт неполный: ", true},
        {"left out, and no such unit: not to be trusted either way", Journal::Sample, unit9999, kPartial,
         "testpn420: отчёт неполный: ", true},
        {"no journal folder (an unmounted share)", Journal::Missing, report, 1, "testpn420: папки журнала ", false},
        {"a file where the folder goes", Journal::AFile, report, 1, "testpn420: папку журнала ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so no journal or report of an earlier case is found by a later
        // one.
        ReportHome home;
        const QString folder = home.Data() + QStringLiteral("/journal");
        switch (c.journal) {
        case Journal::Whole:
            home.PutWholeJournal(folder);
            break;
        case Journal::Sample:
            home.PutJournal(folder);
            break;
        case Journal::Empty:
            QDir().mkpath(folder);
            break;
        case Journal::AFile: {
            // Opening a file for writing does not create its parent folder, so the data folder is
            // made first. Only the journal's own name is then taken by a file.
            QDir().mkpath(home.Data());
            QFile file(folder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        // Nothing is created, which sets this case apart from Empty: there the folder exists and
        // the code is 5, here it is 1.
        case Journal::Missing:
            break;
        }
        const CommandRun run = home.Start(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        // An empty `says` asks for complete silence on standard error. It needs its own branch,
        // because any text starts with an empty string and the check would pass on anything.
        if (*c.says)
            EXPECT_TRUE(run.errors.startsWith(QString::fromUtf8(c.says))) << run.errors.toStdString();
        else
            EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        EXPECT_EQ(!run.output.isEmpty(), c.page);
    }
}

// "--out -" is standard output, as a command-line user expects; a name that is no regular
// file (a device, a FIFO, a folder) is refused with exit code 1 and left as it is.
TEST(ReportCommand, OutIsARegularFileANewNameOrStandardOutputAndNothingElse)
{
    ReportHome home;
    home.PutWholeJournal(home.Data() + QStringLiteral("/journal"));
    const CommandRun piped = home.Start({QStringLiteral("--report"), QStringLiteral("--out"), QStringLiteral("-")});
    ASSERT_EQ(piped.exitCode, kWhole) << piped.errors.toStdString();
    EXPECT_TRUE(piped.errors.isEmpty()) << piped.errors.toStdString();
    EXPECT_TRUE(piped.output.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(piped.output.contains(QStringLiteral("Записей за период: 2")));
    // The page is the last thing written: a path or a message after it would spoil the HTML for
    // whoever reads the pipe.
    EXPECT_TRUE(piped.output.endsWith(QStringLiteral("</html>\n")));
    // Writing to standard output leaves no copy behind; even the reports folder is not created.
    EXPECT_FALSE(QDir(home.Data() + QStringLiteral("/reports")).exists());

    // Standard output that takes nothing: said, and exit code 1.
    const CommandRun full =
        home.Start({QStringLiteral("--report"), QStringLiteral("--out"), QStringLiteral("-")}, QStringLiteral("/dev/full"));
    // On Linux /dev/full can be opened but each write to it fails for lack of space, so the error
    // shows up only when the page is written or flushed.
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.errors.startsWith(QStringLiteral("testpn420: Не удается записать отчёт в стандартный вывод: ")))
        << full.errors.toStdString();

    QDir(home.path()).mkpath(QStringLiteral("folder.html"));
    // Nobody reads this FIFO, so a plain open for writing would block. The program has to look at
    // what the name is before opening it, or Start would run into its 60-second limit.
    ASSERT_EQ(::mkfifo(home.filePath(QStringLiteral("fifo.html")).toLocal8Bit().constData(), 0600), 0);
    for (const QString& name : {QStringLiteral("fifo.html"), QStringLiteral("folder.html")}) {
        const QString path = home.filePath(name);
        const CommandRun run = home.Start({QStringLiteral("--report"), QStringLiteral("--out"), path});
        EXPECT_EQ(run.exitCode, 1) << name.toStdString();
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("testpn420: Не удается записать отчёт в файл %1: Указанный путь ведет к ")
                                              .arg(path)))
            << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("folder.html"))).isDir());
    struct stat info {};
    // Both names must still be what they were: saving by renaming a temporary file over the target
    // would leave a regular file in place of the FIFO. lstat looks at the name itself and does not
    // open it or follow a link.
    ASSERT_EQ(::lstat(home.filePath(QStringLiteral("fifo.html")).toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
