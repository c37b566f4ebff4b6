#include "JournalReader.h"

#include "platform/RegularFile.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "report/CsvText.h"
#include "report/JournalColumns.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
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
        return true;
    }

    std::size_t Width() const { return width_; }

    // The field of column `column` (an index into kAll), moved out of the record.
    std::string Take(std::vector<std::string>& fields, std::size_t column) const
    {
        return places_[column] ? std::move(fields[*places_[column]]) : std::string();
    }

private:
    std::array<std::optional<std::size_t>, col::kAll.size()> places_{};
    std::size_t width_ = 0;
};

bool BlankRecord(const CsvRecord& record)
{
    return record.fields.size() == 1 && record.fields.front().empty() && !record.unterminated;
}

}  // namespace

const char* SkipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::FieldCount: return "неверное число полей";
    case SkipReason::OpenQuote: return "незакрытая кавычка";
    case SkipReason::DateTime: return "неверная дата или время";
    case SkipReason::Verdict: return "нет действия или неизвестный итог";
    case SkipReason::NotAJournal: return "заголовок файла — не заголовок журнала";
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
    JournalFile file;
    file.name = fileName;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    // The header line says which separator the file uses: today's ";" or the older ",".
    const std::string_view headerLine = text.substr(0, text.find_first_of("\r\n"));
    CsvReader reader(text, headerLine.find(';') != std::string_view::npos ? ';' : ',');

    // A row a line, near enough, so the rows are moved about less while they come in.
    const std::size_t needed = journal.rows.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (needed > journal.rows.capacity())
        journal.rows.reserve(std::max(needed, 2 * journal.rows.capacity()));
    CsvRecord record;
    ColumnPlaces columns;
    const bool journalHeader = reader.Next(record) && !record.unterminated && columns.Take(record.fields);
    const std::string fileStation = StationOfFileName(fileName);
    const auto skip = [&](SkipReason reason) {
        ++file.skipped[static_cast<std::size_t>(reason)];
        file.skippedLines.push_back(record.line);
        reader.ResumeAfterFirstLine();
    };
    if (!journalHeader) {
        // Every line of a file that is not a journal counts as skipped, its header too.
        std::size_t line = 1;
        for (std::size_t pos = 0; pos < text.size(); ++line) {
            const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
            if (end > pos) {
                ++file.skipped[static_cast<std::size_t>(SkipReason::NotAJournal)];
                file.skippedLines.push_back(line);
            }
            pos = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
        }
        journal.files.push_back(std::move(file));
        return;
    }

    while (reader.Next(record)) {
        if (BlankRecord(record))
            continue;
        if (record.unterminated) {
            skip(SkipReason::OpenQuote);
            continue;
        }
        if (record.fields.size() != columns.Width()) {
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
        row.unitRun = columns.Take(f, Column(col::kUnitRun));
        row.unitNumber = columns.Take(f, Column(col::kUnitNumber));
        row.station = columns.Take(f, Column(col::kStation));
        if (row.station.empty())
            row.station = fileStation;
        row.reason = columns.Take(f, Column(col::kReason));
        row.file = fileName;
        row.line = record.line;
        journal.rows.push_back(std::move(row));
        ++file.rowsRead;
    }
    journal.files.push_back(std::move(file));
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
    if (!there)
        return journal;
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
        std::string text;
        try {
            text = ReadRegularFile(JoinPath(folder, name), kLargestJournalFile);
        } catch (const std::exception& e) {
            JournalFile file;
            file.name = name;
            file.problem = OperatorText(e);
            journal.files.push_back(std::move(file));
            continue;
        }
        ReadJournalText(text, name, journal);
    }
    // Each file is in time order already; the files of several stations and months
    // interleave. The order is found on indices, and each row is moved once.
    const auto earlier = [](const JournalRow& a, const JournalRow& b) {
        return std::tie(a.date, a.time) < std::tie(b.date, b.time);
    };
    if (std::is_sorted(journal.rows.begin(), journal.rows.end(), earlier))
        return journal;
    std::vector<std::size_t> order(journal.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return earlier(journal.rows[a], journal.rows[b]); });
    std::vector<JournalRow> sorted;
    sorted.reserve(order.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(journal.rows[index]));
    journal.rows = std::move(sorted);
    return journal;
}
