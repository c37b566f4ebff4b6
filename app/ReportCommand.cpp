/*
 * Turns a command line into a report of the journal and an exit code, and lends its folder and
 * file steps to callers outside the command line. RunReportCommand settles the arguments first, so
 * a usage error returns before any folder is looked up. It then finds the folders, makes the page
 * in memory and writes it out. The ReportCompleteness filled while the page was made decides the
 * exit code last. An exception on the way ends as a line on standard error and "not written".
 */
#include "ReportCommand.h"

#include "app/SettingsStore.h"
#include "platform/DataFolder.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "report/JournalReader.h"
#include "report/Report.h"
#include "sim/station/VirtualStation.h"

#include <QCommandLineParser>
#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The exit codes a script reads (docs/records.md, and the help).
constexpr int kExitWritten = 0;     // the report stands on the whole journal
constexpr int kExitNotWritten = 1;  // no report: no journal folder, or the page could not be written
// The arguments were refused; no journal has been read and no page written by then.
constexpr int kExitUsage = 2;
constexpr int kExitPartial = 3;     // written, but files or rows of the journal were left out
constexpr int kExitNoSuchUnit = 4;  // a unit's history: no record of that number (in a whole journal)
constexpr int kExitEmpty = 5;       // written, but no record in the period: an empty report is no result

// Writes the line as UTF-8 and flushes it, so that a script reading through a pipe gets it at once
// and not when the stdio buffer fills.
void Say(std::FILE* stream, const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

// Returns the exit code as well as printing, so a check in RunReportCommand can refuse the command
// line in one statement.
int UsageError(const QString& message)
{
    Say(stderr, QStringLiteral("testpn420: %1").arg(message));
    return kExitUsage;
}

// The page says when it was made, in the station's local time.
std::string PageMadeAt(const QString& journalFolder, const ReportPeriod& period, const QDateTime& now,
                       const ReportChoice& choice = {}, ReportCompleteness* completeness = nullptr)
{
    // The braces fill MakeReport's request by position, so the values must stay in the order of
    // its fields. completeness may be null, as it is for WriteReportIntoDataFolder, which does not
    // ask what was left out.
    return MakeReport({journalFolder.toStdString(), period, now.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString(),
                       choice.format, choice.unitNumber},
                      completeness);
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// "--out -": the page on standard output, for a pipe or a redirection. Raises StationError
// when it cannot all be written (a closed pipe, a full disk).
void WritePageToStandardOutput(const std::string& page)
{
    // The C library sets errno on a failure but does not clear it on success. Zeroing it first
    // keeps an older error out of the message, and EIO stands in when the failed call set nothing.
    errno = 0;
    // Both calls are tested because a page that fits in the stdio buffer passes fwrite and meets a
    // full disk or a closed pipe only at the flush.
    const bool written = std::fwrite(page.data(), 1, page.size(), stdout) == page.size();
    if (!written || std::fflush(stdout) != 0)
        throw StationError("Не удается записать отчёт в стандартный вывод: " +
                           SystemErrorText(SystemErrorFromErrno(errno ? errno : EIO)));
}

}  // namespace

// Looks at the raw arguments, before any parser exists. An option counts when its whole name is
// followed by the end of the argument or by "=": for "--unit=7" the name is 6 characters long and
// argv[i][6] is "=", while "--output" is not "--out", since "p" follows the 5 characters. The
// index stays in bounds because strncmp has already matched that many characters.
bool IsReportCommandLine(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char* option : {"--report", "--from", "--to", "--out", "--unit", "--format"}) {
            const std::size_t length = std::strlen(option);
            if (std::strncmp(argv[i], option, length) == 0 && (argv[i][length] == '\0' || argv[i][length] == '='))
                return true;
        }
    }
    return false;
}

ReportFolders StationReportFolders(bool virtualStation)
{
    if (virtualStation) {
        // The virtual station's records stay apart from the real station's; it says where.
        const VirtualStation station;
        // A reference into the local station object: both folders are copied into QStrings before
        // the object goes away.
        const std::string& records = station.files.recordsFolder;
        const std::string journal =
            station.files.journalFolder.empty() ? JoinPath(records, "journal") : station.files.journalFolder;
        return {QString::fromStdString(journal), QString::fromStdString(records)};
    }
    const QString data = QString::fromStdString(StationDataFolder());
    // The store is a temporary that lives to the end of this statement, long enough for the value
    // to be read out of it.
    QString journal = StoredJournalFolder(*OpenStationStore());
    if (journal.isEmpty())
        journal = QString::fromStdString(JoinPath(data.toStdString(), "journal"));
    return {journal, data};
}

std::string WriteReportIntoDataFolder(const QString& journalFolder, const QString& dataFolder,
                                      const ReportPeriod& period, const ReportChoice& choice)
{
    // One reading of the clock serves the file name and the page, so the two agree: 5 March 2024,
    // 14:07:09 gives the stamp 20240305-140709 and "05.03.2024 14:07" on the page.
    const QDateTime now = QDateTime::currentDateTime();
    return WriteNewReportFile(JoinPath(dataFolder.toStdString(), "reports"),
                              now.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString(),
                              PageMadeAt(journalFolder, period, now, choice),
                              choice.format == ReportFormat::Csv ? ".csv" : ".html");
}

// Expects the program's name as the first argument, since QCommandLineParser skips that one. The
// checks run from the general to the particular, and the first that fails decides the message.
int RunReportCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Отчёт о проверках по журналу станции.\n\nКоды выхода: 0 — отчёт записан по всему журналу; "
                       "1 — отчёт не составлен или не записан (папки журнала нет, она не читается, файл отчёта не "
                       "записать); 2 — ошибка в параметрах; 3 — отчёт записан, но файлы или строки журнала "
                       "пропущены (сказано в стандартном потоке ошибок); 4 — записей УОО с номером --unit в "
                       "журнале нет; 5 — отчёт записан, но записей за период нет (пустой журнал или период)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Составить отчёт о проверках."));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Записи начиная с <даты> (ГГГГ-ММ-ДД)."),
                                  QStringLiteral("дата"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Записи по <дату> включительно (ГГГГ-ММ-ДД)."),
                                QStringLiteral("дата"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Записать отчёт в <файл> вместо папки reports в папке данных; "
                                                "«-» — в стандартный вывод."),
                                 QStringLiteral("файл"));
    const QCommandLineOption virtualStation(QStringLiteral("virtual-station"),
                                            QStringLiteral("Отчёт по журналу виртуального стенда."));
    const QCommandLineOption unit(QStringLiteral("unit"),
                                  QStringLiteral("История УОО с <номером>: все его записи по всем станциям и дням."),
                                  QStringLiteral("номер"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("html — страница (по умолчанию), csv — строка на каждый УОО."),
                                    QStringLiteral("формат"));
    for (const QCommandLineOption& option : {report, from, to, out, unit, format, virtualStation})
        parser.addOption(option);
    // parse() and not process(): process() would print the error itself and leave with code 1,
    // which here means "not written", where a script expects 2.
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    // showHelp ends the process, so nothing below runs after it. "help-all" is asked for by name
    // because addHelpOption registers it too, but the option it returns does not carry that name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("лишний аргумент %1").arg(parser.positionalArguments().front()));
    // "--virtual-station" is not in the list, so given without "--report" it is not refused here.
    if (!parser.isSet(report)) {
        for (const QCommandLineOption& option : {from, to, out, unit, format})
            if (parser.isSet(option))
                return UsageError(QStringLiteral("--%1 указывается только вместе с --report").arg(option.names().front()));
    }
    // optionNames() repeats a name for each time it was given, so "--from A --from B" lists "from"
    // twice. Without this check value() would quietly take the last one.
    const QStringList given = parser.optionNames();
    for (const QString& name : given)
        if (given.count(name) > 1)
            return UsageError(QStringLiteral("параметр --%1 указан несколько раз").arg(name));

    ReportPeriod period;
    // Each option is paired with the address of the date it fills, so both ends go through the
    // same check. An option not given leaves its end of the period untouched.
    for (const auto& [option, date] : {std::pair{&from, &period.from}, std::pair{&to, &period.to}}) {
        if (!parser.isSet(*option))
            continue;
        *date = parser.value(*option).toStdString();
        if (!IsCalendarDate(*date))
            return UsageError(QStringLiteral("неверная дата --%1 «%2»: нужна дата вида ГГГГ-ММ-ДД")
                                  .arg(option->names().front(), parser.value(*option)));
    }
    // Dates of the fixed form YYYY-MM-DD sort as text in calendar order: "2024-02-10" is greater
    // than "2024-01-31" from the month's second digit on. This holds only because IsCalendarDate
    // has passed both. Equal dates are accepted and mean one day.
    if (!period.from.empty() && !period.to.empty() && period.from > period.to)
        return UsageError(QStringLiteral("дата --from позже даты --to"));

    ReportChoice choice;
    if (parser.isSet(format)) {
        const QString name = parser.value(format);
        if (name == QStringLiteral("csv"))
            choice.format = ReportFormat::Csv;
        else if (name != QStringLiteral("html"))
            return UsageError(QStringLiteral("неверный формат --format «%1»: нужен html или csv").arg(name));
    }
    if (parser.isSet(unit)) {
        // Trimmed first, so " 17 " asks for unit 17 and a value of spaces alone becomes empty. An
        // empty number is refused because it is also the default of ReportChoice, where no unit
        // was asked for.
        choice.unitNumber = parser.value(unit).trimmed().toStdString();
        if (choice.unitNumber.empty())
            return UsageError(QStringLiteral("--unit: номер УОО не указан"));
        // A unit's history is every record of its number, whatever the dates.
        if (parser.isSet(from) || parser.isSet(to))
            return UsageError(QStringLiteral("--unit не указывается вместе с --from и --to: история УОО — все его записи"));
    }

    // Declared outside the try block because the exit code is chosen from it after the page has
    // been written.
    ReportCompleteness completeness;
    try {
        const ReportFolders folders = StationReportFolders(parser.isSet(virtualStation));
        const QDateTime now = QDateTime::currentDateTime();
        // The page is made whole before any output is opened, so a failure up to this point, or a
        // missing or unreadable folder below, leaves an existing "--out" file as it was.
        const std::string page = PageMadeAt(folders.journal, period, now, choice, &completeness);
        // No journal at all (an unmounted share, a wrong setting) is no report: an empty
        // page would read as a day without units.
        if (completeness.folderMissing) {
            Say(stderr, QStringLiteral("testpn420: папки журнала %1 нет; отчёт не составлен").arg(folders.journal));
            return kExitNotWritten;
        }
        if (!completeness.folderProblem.empty()) {
            Say(stderr, QStringLiteral("testpn420: папку журнала %1 не удается прочитать: %2; отчёт не составлен")
                            .arg(folders.journal, Q(completeness.folderProblem)));
            return kExitNotWritten;
        }
        // Only the last branch prints a path, since only there does the program choose the name.
        // With "-" standard output must carry the page and nothing else, or a redirected file
        // would be spoilt.
        if (parser.isSet(out) && parser.value(out) == QStringLiteral("-")) {
            WritePageToStandardOutput(page);
        } else if (parser.isSet(out)) {
            WriteReportFile(parser.value(out).toStdString(), page);
        } else {
            Say(stdout, Q(WriteNewReportFile(JoinPath(folders.data.toStdString(), "reports"),
                                             now.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString(), page,
                                             choice.format == ReportFormat::Csv ? ".csv" : ".html")));
        }
    } catch (const std::exception& e) {
        Say(stderr, QStringLiteral("testpn420: %1").arg(QString::fromStdString(OperatorText(e))));
        return kExitNotWritten;
    }
    // Written; what it left out goes to standard error, whatever the format, and the exit
    // code says it.
    if (!completeness.Whole()) {
        // Joins the files left out and the count of skipped rows into one line: two files and one
        // row give "a; b; пропущено строк: 1". This case goes before the two below, because a
        // journal read in part cannot show that a unit or a period has no records.
        QStringList parts;
        for (const std::string& file : completeness.filesLeftOut)
            parts << Q(file);
        if (completeness.rowsSkipped)
            parts << QStringLiteral("пропущено строк: %1").arg(completeness.rowsSkipped);
        Say(stderr, QStringLiteral("testpn420: отчёт неполный: %1").arg(parts.join(QStringLiteral("; "))));
        return kExitPartial;
    }
    if (!completeness.unitFound) {
        Say(stderr, QStringLiteral("testpn420: записей УОО № %1 в журнале нет").arg(Q(choice.unitNumber)));
        return kExitNoSuchUnit;
    }
    // The page has been written by now; a period without a single record still returns 5 and not
    // 0, so a script can tell it from a report with results.
    if (completeness.records == 0) {
        Say(stderr, QStringLiteral("testpn420: в журнале нет записей за период; отчёт пустой"));
        return kExitEmpty;
    }
    return kExitWritten;
}
