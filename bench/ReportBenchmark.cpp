// The report over a month of a busy station: 10 000 journal records (about 700 units,
// a few failures and retests among them) in one month file. The whole report (reading
// the file, the figures, the page) must stay well under a second; the parts are
// measured apart to see where the time goes. And over twenty such months, 200 000
// records in twenty files: under 5 s and 300 MB (its peak memory is measured with
// /usr/bin/time -v running that benchmark alone: --benchmark_filter=BM_WholeReport/200000).
#include "report/HtmlReport.h"
#include "report/JournalReader.h"
#include "report/Report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMonthRecords = 10'000;

const char* const kTests[] = {"ActTPower", "ActTGeneric", "ActTKeyboard", "ActTIndication", "ActTSound", "ActTTrinket",
                              "ActLineMsg", "ActTLine", "ActTSensor", "ActTRelay", "ActTNet"};
const char* const kReasons[] = {"Нет ответа УОО", "Напряжение питания вне допуска", "Потеряно пакетов: 12 из 100",
                                "Оператор: клавиша \"3\" не нажимается", "Нет сигнала; повтор↵не помог"};

// A journal month of one real station, in the station's format: 26 columns (the 27th is
// the virtual station's, empty on a real one, and a journal may lack it), ";", CR LF,
// a byte order mark, written to `out` line by line. Every unit has its number; one in
// ten is run a second time under it. Same every time (a fixed seed).
void BusyMonth(std::ostream& out, int month, std::mt19937& random)
{
    out << "\xEF\xBB\xBF"
           "Дата;Время;Действие;Название;Итог;Ошибка;Длительность (с);Файл прошивки;SHA-256 прошивки;"
           "Копия EEPROM;Прогон;Номер УОО;Станция;Оператор;Версия программы;Порт программатора;"
           "Программатор;Номер УПО;Причина;Код результата УОО;Послано пакетов;Потеряно пакетов;SEParam;"
           "Подстройка;Длительность (мс);Ошибочных сообщений\r\n";
    const int year = 2026 - (12 - month) / 12, monthOfYear = (month + 11) % 12 + 1;
    std::size_t records = 0;
    int secondOfMonth = 0;
    std::string number;
    const auto add = [&](const char* action, bool passed, bool load, const std::string& run, const std::string& reason,
                         int milliseconds) {
        const int day = 1 + secondOfMonth / 86400 % 28, hour = secondOfMonth / 3600 % 24,
                  minute = secondOfMonth / 60 % 60, second = secondOfMonth % 60;
        char when[64];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d;%02d:%02d:%02d", year, monthOfYear, day, hour, minute, second);
        const std::string verdict = load ? (passed ? "выполнено" : "не выполнено") : (passed ? "Верно" : "Ошибка");
        std::string quoted = reason;
        if (quoted.find_first_of(";\"") != std::string::npos) {
            std::string q = "\"";
            for (char c : quoted)
                q += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted = q + "\"";
        }
        const std::string_view name = action;
        const std::string packets =
            name == "ActTNet" ? "50;" + std::to_string(passed ? random() % 6 : 11 + random() % 5) : std::string(";");
        const std::string faulty = name == "ActLineMsg" ? std::to_string(passed ? 0 : 1 + random() % 3) : "";
        out << when << ';' << action << ";Название;" << verdict << ';' << quoted << ';' << milliseconds / 1000
            << ".0;" << (load ? "PN420.hex;" + std::string(64, 'b') : ";") << ";;" << run << ';' << number
            << ";ЦЕХ-1;ivanov;1.4;COM1;AVR910 v2;4711;" << quoted << ";0;" << packets << ";;;" << milliseconds << ';'
            << faulty << "\r\n";
        secondOfMonth += milliseconds / 1000 + 5;
        ++records;
    };
    for (int unit = 1; records < kMonthRecords; ++unit) {
        const bool again = unit > 1 && random() % 10 == 0;
        if (!again)
            number = "SN-" + std::to_string(year * 100 + monthOfYear) + "-" + std::to_string(unit);
        const std::string run = "ЦЕХ-1-" + std::to_string(year * 100 + monthOfYear) + "-" + std::to_string(unit);
        add("ActProbe20", true, true, run, "", 20'000);
        for (const char* test : kTests) {
            // One test in twenty fails; most pass on the retest.
            while (records < kMonthRecords) {
                const bool passed = random() % 20 != 0;
                add(test, passed, false, run, passed ? "" : kReasons[random() % std::size(kReasons)],
                    static_cast<int>(2'000 + random() % 30'000));
                if (passed || random() % 4 == 0)
                    break;
            }
        }
        add("ActTAll", true, false, run, "", 200'000);
        add("ActPN420", random() % 50 != 0, true, run, "", 15'000);
    }
}

// A folder of `months` month files of 10 000 records each, the last of them December 2026.
struct BusyJournal {
    explicit BusyJournal(int months)
        : folder(fs::temp_directory_path() / ("testpn420-bench-report-" + std::to_string(months)))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::mt19937 random(420);
        for (int month = 12 - months + 1; month <= 12; ++month) {
            const int year = 2026 - (12 - month) / 12, monthOfYear = (month + 11) % 12 + 1;
            char name[64];
            std::snprintf(name, sizeof name, "%04d-%02d-ЦЕХ-1.csv", year, monthOfYear);
            std::ofstream out(folder / name, std::ios::binary);
            BusyMonth(out, month, random);
        }
    }
    ~BusyJournal() { fs::remove_all(folder); }
    fs::path folder;
};

// The journal of so many records, made once.
const BusyJournal& JournalOf(std::size_t records)
{
    static std::map<std::size_t, std::unique_ptr<BusyJournal>> journals;
    auto& journal = journals[records];
    if (!journal)
        journal = std::make_unique<BusyJournal>(static_cast<int>(records / kMonthRecords));
    return *journal;
}

void BM_WholeReport(benchmark::State& state)
{
    const std::string folder = JournalOf(static_cast<std::size_t>(state.range(0))).folder.string();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = MakeReport({folder, {}, "15.12.2026 16:40"});
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    const Journal journal = ReadJournalFolder(folder);
    state.counters["records"] = static_cast<double>(journal.rows.size());
    state.counters["skipped"] = static_cast<double>(journal.SkippedRows());
    state.counters["page_kB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_WholeReport)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadJournal(benchmark::State& state)
{
    const std::string folder = JournalOf(kMonthRecords).folder.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadJournalFolder(folder).rows.size());
}
BENCHMARK(BM_ReadJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FiguresAndPage(benchmark::State& state)
{
    const Journal journal = ReadJournalFolder(JournalOf(kMonthRecords).folder.string());
    for (auto _ : state) {
        const ReportFigures figures = ComputeFigures(journal.rows);
        benchmark::DoNotOptimize(ReportPage(journal, journal.rows, figures, {"", {}, ""}).size());
    }
}
BENCHMARK(BM_FiguresAndPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
