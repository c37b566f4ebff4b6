#include "JournalReader.h"

#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "report/CsvText.h"
#include "report/JournalColumns.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <tuple>

namespace {

namespace col = journal_columns;

// The place of a column in kAll, worked out when compiled.
consteval std::size_t Column(std::string_view name)
{
    for (std::size_t c = 0; c < col::kAll.size(); ++c)
        if (col::kAll[c] == name)
            return c;
    throw "no such column";
}

// A month file of a station that tests all day stays far below this.
constexpr std::size_t kLargestJournalFile = 256u * 1024 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool Digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits)
{
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// "HH:MM:SS" of a time of day; its hour.
std::optional<int> HourOfTime(std::string_view text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const std::string_view h = text.substr(0, 2), m = text.substr(3, 2), s = text.substr(6, 2);
    if (!Digits(h) || !Digits(m) || !Digits(s) || Number(h) > 23 || Number(m) > 59 || Number(s) > 59)
        return std::nullopt;
    return Number(h);
}

// Seconds written with a point (or, in a file some other program wrote, a comma).
std::optional<double> Decimal(std::string_view text)
{
    std::string plain(text);
    std::replace(plain.begin(), plain.end(), ',', '.');
    if (plain.empty() || plain.front() < '0' || plain.front() > '9')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

// A count written as plain decimal digits; none for an empty field or anything else.
std::optional<int> Count(std::string_view text)
{
    if (!Digits(text) || text.size() > 9)
        return std::nullopt;
    return Number(text);
}

// Where each column the report reads sits in a file's rows.
class ColumnPlaces {
public:
    // False when the header is not a journal's: a column of the first ten is missing,
    // or a name comes twice. Columns the report does not know are left aside.
    bool Take(const std::vector<std::string>& header)
    {
        for (std::size_t i = 0; i < header.size(); ++i) {
            for (std::size_t c = 0; c < col::kAll.size(); ++c) {
                if (header[i] != col::kAll[c])
                    continue;
                if (places_[c])
                    return false;
                places_[c] = i;
            }
        }
        for (std::size_t c = 0; c < col::kFirstColumns; ++c)
            if (!places_[c])
                return false;
        width_ = header.size();
        // A file begun by a station of fewer columns: its header is the start of today's.
        leading_ = width_ < col::kAll.size() && std::equal(header.begin(), header.end(), col::kAll.begin());
        return true;
    }

    std::size_t Width() const { return width_; }

    // Whether a row of `fields` fields holds up in this file: as many as the header has
    // columns, or, in a file begun by a station of fewer columns (its header the start of
    // today's), the later columns that a newer station appended past the header's end,
    // in today's order. The month the station is updated in stays whole.
    bool Fits(std::size_t fields)
    {
        if (!leading_ || fields < width_ || fields > col::kAll.size())
            return fields == width_;
        for (std::size_t c = width_; c < col::kAll.size(); ++c)
            places_[c] = c < fields ? std::optional(c) : std::nullopt;
        return true;
    }

    // The field of column `column` (an index into kAll), moved out of the record. The
    // station puts a tab before a text a spreadsheet would take for a formula or a number
    // ("0012345", "=…"); it is no part of the text.
    std::string Take(std::vector<std::string>& fields, std::size_t column) const
    {
        if (!places_[column])
            return {};
        std::string field = std::move(fields[*places_[column]]);
        if (field.starts_with(kSpreadsheetTextMark))
            field.erase(0, kSpreadsheetTextMark.size());
        return field;
    }

private:
    std::array<std::optional<std::size_t>, col::kAll.size()> places_{};
    std::size_t width_ = 0;
    bool leading_ = false;
};

bool BlankRecord(const CsvRecord& record)
{
    return record.fields.size() == 1 && record.fields.front().empty() && !record.unterminated && !record.tooLong;
}

// Reads one file's text from `source` into `journal`: its rows to the end of the rows,
// what became of it to the end of the files. A source that fails raises; the caller
// takes back what was read of it.
void ReadJournalSource(const ByteSource& source, const std::string& fileName, Journal& journal, JournalFile& file)
{
    LineReader lines(source);
    TextLine first;
    if (!lines.Next(first, true))
        return;  // an empty file: nothing to read, nothing left out
    if (!first.tooLong && first.text.starts_with(kByteOrderMark))
        first.text.erase(0, kByteOrderMark.size());
    if (!first.tooLong && first.text.empty() && first.end == LineEnd::None)
        return;  // a byte order mark and nothing else
    // The header line says which separator the file uses: today's ";" or the older ",".
    const char delimiter = first.text.find(';') != std::string::npos ? ';' : ',';
    std::vector<std::string> header;
    ColumnPlaces columns;
    if (first.tooLong || !SplitLine(first.text, delimiter, header) || !columns.Take(header)) {
        // Whatever it is, it is no journal: it is passed over at its first line and never
        // read further, however large it may be.
        ++file.skipped[static_cast<std::size_t>(SkipReason::NotAJournal)];
        file.skippedLines.Add(1);
        return;
    }

    CsvReader reader(lines, delimiter);
    CsvRecord record;
    const std::string fileStation = StationOfFileName(fileName);
    const auto skip = [&](SkipReason reason) {
        ++file.skipped[static_cast<std::size_t>(reason)];
        file.skippedLines.Add(record.line);
        reader.ResumeAfterFirstLine();
    };
    while (reader.Next(record)) {
        if (BlankRecord(record))
            continue;
        if (record.tooLong) {
            skip(SkipReason::TooLong);
            continue;
        }
        if (record.unterminated) {
            skip(SkipReason::OpenQuote);
            continue;
        }
        if (!columns.Fits(record.fields.size())) {
            skip(SkipReason::FieldCount);
            continue;
        }
        auto& f = record.fields;
        JournalRow row;
        row.date = columns.Take(f, Column(col::kDate));
        row.time = columns.Take(f, Column(col::kTime));
        const std::optional<int> hour = HourOfTime(row.time);
        if (!IsCalendarDate(row.date) || !hour) {
            skip(SkipReason::DateTime);
            continue;
        }
        row.hour = *hour;
        row.action = columns.Take(f, Column(col::kAction));
        row.verdict = columns.Take(f, Column(col::kVerdict));
        if (row.action.empty() || !OutcomeOf(row.verdict)) {
            skip(SkipReason::Verdict);
            continue;
        }
        row.caption = columns.Take(f, Column(col::kCaption));
        row.error = columns.Take(f, Column(col::kError));
        // The milliseconds where the file has them; the seconds column otherwise.
        row.seconds = Decimal(columns.Take(f, Column(col::kMilliseconds)));
        if (row.seconds)
            *row.seconds /= 1000;
        else
            row.seconds = Decimal(columns.Take(f, Column(col::kSeconds)));
        row.firmwareFile = columns.Take(f, Column(col::kFirmwareFile));
        row.firmwareSha256 = columns.Take(f, Column(col::kFirmwareSha256));
        row.eepromBackup = columns.Take(f, Column(col::kEepromBackup));
        row.unitRun = columns.Take(f, Column(col::kUnitRun));
        row.unitNumber = columns.Take(f, Column(col::kUnitNumber));
        row.station = columns.Take(f, Column(col::kStation));
        if (row.station.empty())
            row.station = fileStation;
        row.operatorName = columns.Take(f, Column(col::kOperator));
        row.programVersion = columns.Take(f, Column(col::kProgramVersion));
        row.reason = columns.Take(f, Column(col::kReason));
        row.packetsSent = Count(columns.Take(f, Column(col::kPacketsSent)));
        row.packetsLost = Count(columns.Take(f, Column(col::kPacketsLost)));
        row.faultyMessages = Count(columns.Take(f, Column(col::kFaultyMessages)));
        row.file = journal.files.size();  // where the file goes once read
        row.line = record.line;
        journal.rows.push_back(std::move(row));
        ++file.rowsRead;
    }
}

// Reads the file, taking back all of it when it cannot be read to its end: a file is in
// the report whole or said not to be.
void ReadJournalFile(const ByteSource& source, const std::string& fileName, Journal& journal)
{
    JournalFile file;
    file.name = fileName;
    const std::size_t rowsBefore = journal.rows.size();
    try {
        ReadJournalSource(source, fileName, journal, file);
    } catch (const std::exception& e) {
        journal.rows.resize(rowsBefore);
        JournalFile failed;
        failed.name = fileName;
        failed.problem = OperatorText(e);
        journal.files.push_back(std::move(failed));
        return;
    }
    journal.files.push_back(std::move(file));
}

[[noreturn]] void RaiseSystemError(int errnoValue)
{
    throw StationError(SystemErrorText(SystemErrorFromErrno(errnoValue ? errnoValue : EIO)));
}

// The bytes of the regular file at `path`, as they are read. Anything else, a device or a
// FIFO, would never end or never start, so it is refused before it is opened.
ByteSource FileSource(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(PathFromUtf8(path), ec);
    if (status.type() == fs::file_type::not_found)
        RaiseSystemError(ENOENT);
    if (ec)
        throw StationError(SystemErrorText(SystemErrorFromCode(ec)));
    if (status.type() != fs::file_type::regular)
        throw StationError("Указанный путь ведет к устройству или каналу, а не к файлу.");
    errno = 0;
    auto in = std::make_shared<std::ifstream>(PathFromUtf8(path), std::ios::binary);
    if (!*in)
        RaiseSystemError(errno);
    return [in, read = std::size_t{0}](char* buffer, std::size_t size) mutable {
        errno = 0;
        in->read(buffer, static_cast<std::streamsize>(size));
        if (in->bad())
            RaiseSystemError(errno);
        const auto n = static_cast<std::size_t>(in->gcount());
        // Counted on what arrives: a file may grow while it is read.
        read += n;
        if (read > kLargestJournalFile)
            throw StationError(FileTooLargeText(kLargestJournalFile));
        return n;
    };
}

// Whether two rows are one record: a unit's by its run, action and start; a row without
// a unit run by everything it holds.
auto RecordKey(const JournalRow& row)
{
    static const std::string none;
    static const std::optional<double> noSeconds;
    const bool unit = !row.unitRun.empty();
    return std::tie(row.unitRun, row.action, row.date, row.time, unit ? none : row.caption,
                    unit ? none : row.verdict, unit ? none : row.error, unit ? noSeconds : row.seconds,
                    unit ? none : row.firmwareFile, unit ? none : row.firmwareSha256, unit ? none : row.reason);
}

}  // namespace

const char* SkipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::FieldCount: return "неверное число полей";
    case SkipReason::OpenQuote: return "незакрытая кавычка";
    case SkipReason::DateTime: return "неверная дата или время";
    case SkipReason::Verdict: return "нет действия или неизвестный итог";
    case SkipReason::NotAJournal: return "первая строка — не заголовок журнала, файл пропущен";
    case SkipReason::TooLong: return "строка длиннее 64 КБ";
    }
    return "";
}

std::size_t JournalFile::SkippedRows() const
{
    return std::accumulate(skipped.begin(), skipped.end(), std::size_t{0});
}

std::size_t Journal::SkippedRows() const
{
    std::size_t total = 0;
    for (const JournalFile& file : files)
        total += file.SkippedRows();
    return total;
}

std::size_t Journal::Duplicates() const
{
    std::size_t total = 0;
    for (const JournalFile& file : files)
        total += file.duplicates;
    return total;
}

std::string StationOfFileName(std::string_view name)
{
    // "YYYY-MM-" + station + ".csv"
    if (name.size() <= 12 || !name.ends_with(".csv") || !Digits(name.substr(0, 4)) || name[4] != '-' ||
        !Digits(name.substr(5, 2)) || name[7] != '-')
        return {};
    return std::string(name.substr(8, name.size() - 12));
}

bool IsCalendarDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!Digits(y) || !Digits(m) || !Digits(d))
        return false;
    const int year = Number(y), month = Number(m), day = Number(d);
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

void ReadJournalText(std::string_view text, const std::string& fileName, Journal& journal)
{
    ReadJournalFile(TextSource(text), fileName, journal);
}

void ReadJournalStream(const ByteSource& source, const std::string& fileName, Journal& journal)
{
    ReadJournalFile(source, fileName, journal);
}

void LeaveOutDuplicates(Journal& journal)
{
    const std::size_t files = journal.files.size();
    // Files in the order their copies are kept: the fullest first, then the shortest name.
    std::vector<std::size_t> rank(files);
    {
        std::vector<std::size_t> order(files);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const JournalFile& x = journal.files[a];
            const JournalFile& y = journal.files[b];
            return std::make_tuple(y.rowsRead, x.name.size(), std::string_view(x.name)) <
                   std::make_tuple(x.rowsRead, y.name.size(), std::string_view(y.name));
        });
        for (std::size_t r = 0; r < order.size(); ++r)
            rank[order[r]] = r;
    }
    const auto rankOf = [&](std::size_t row) {
        const std::size_t f = journal.rows[row].file;
        return f < files ? rank[f] : files;
    };
    // The rows by record, each record's copies in the order they are kept: the first of
    // a run of equal records stays. Sorting indices keeps memory to a number a row.
    std::vector<std::size_t> order(journal.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto ka = RecordKey(journal.rows[a]);
        const auto kb = RecordKey(journal.rows[b]);
        if (ka != kb)
            return ka < kb;
        return std::make_pair(rankOf(a), a) < std::make_pair(rankOf(b), b);
    });
    std::vector<bool> duplicate(journal.rows.size(), false);
    bool any = false;
    std::size_t runStart = 0;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::size_t kept = order[runStart];
        if (RecordKey(journal.rows[order[i]]) != RecordKey(journal.rows[kept])) {
            runStart = i;
            continue;
        }
        duplicate[order[i]] = any = true;
        const std::size_t f = journal.rows[order[i]].file;
        const std::size_t of = journal.rows[kept].file;
        if (f >= files || of >= files)
            continue;
        JournalFile& file = journal.files[f];
        ++file.duplicates;
        const std::string& name = journal.files[of].name;
        const auto counted = std::find_if(file.duplicatesOf.begin(), file.duplicatesOf.end(),
                                          [&](const auto& entry) { return entry.first == name; });
        if (counted == file.duplicatesOf.end())
            file.duplicatesOf.emplace_back(name, 1);
        else
            ++counted->second;
    }
    if (!any)
        return;
    std::size_t next = 0;
    for (std::size_t i = 0; i < journal.rows.size(); ++i)
        if (!duplicate[i]) {
            if (next != i)
                journal.rows[next] = std::move(journal.rows[i]);
            ++next;
        }
    journal.rows.resize(next);
}

Journal ReadJournalFolder(const std::string& folder)
{
    Journal journal;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = PathFromUtf8(folder);
    // A folder that is not there is an empty journal; one that cannot be looked at is a
    // problem the page must tell.
    const bool there = fs::exists(root, ec);
    if (ec) {
        journal.folderProblem = SystemErrorText(SystemErrorFromCode(ec));
        return journal;
    }
    if (!there) {
        journal.folderMissing = true;
        return journal;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        std::string extension = Utf8FromPath(it->path().extension());
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (extension == ".csv" && !it->is_directory(kindError))
            names.push_back(Utf8FromPath(it->path().filename()));
    }
    if (ec) {
        journal.folderProblem = SystemErrorText(SystemErrorFromCode(ec));
        return journal;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        ByteSource source;
        try {
            source = FileSource(JoinPath(folder, name));
        } catch (const std::exception& e) {
            JournalFile file;
            file.name = name;
            file.problem = OperatorText(e);
            journal.files.push_back(std::move(file));
            continue;
        }
        ReadJournalFile(source, name, journal);
    }
    LeaveOutDuplicates(journal);
    // Each file is in time order already; the files of several stations and months
    // interleave. The order is found on indices.
    const auto earlier = [](const JournalRow& a, const JournalRow& b) {
        return std::tie(a.date, a.time) < std::tie(b.date, b.time);
    };
    if (std::is_sorted(journal.rows.begin(), journal.rows.end(), earlier))
        return journal;
    std::vector<std::size_t> order(journal.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return earlier(journal.rows[a], journal.rows[b]); });
    // The rows put in that order where they are, cycle by cycle: a second vector of every
    // row would double the report's memory for a journal of several stations.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        JournalRow held = std::move(journal.rows[start]);
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            journal.rows[at] = std::move(journal.rows[from]);
            order[at] = at;
            at = from;
        }
        journal.rows[at] = std::move(held);
        order[at] = at;
    }
    return journal;
}
