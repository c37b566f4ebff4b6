// The report over a month of a busy station: 10 000 journal records (about 700 units,
// a few failures and retests among them) in one month file. The whole report (reading
// the file, the figures, the page) must stay well under a second; the parts are
// measured apart to see where the time goes.
#include "report/HtmlReport.h"
#include "report/JournalReader.h"
#include "report/Report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecords = 10'000;

const char* const kTests[] = {"ActTPower", "ActTGeneric", "ActTKeyboard", "ActTIndication", "ActTSound", "ActTTrinket",
                              "ActLineMsg", "ActTLine", "ActTSensor", "ActTRelay", "ActTNet"};
const char* const kReasons[] = {"Нет ответа УОО", "Напряжение питания вне допуска", "Потеряно пакетов: 12 из 100",
                                "Оператор: клавиша \"3\" не нажимается", "Нет сигнала; повтор\r\nне помог"};

// A journal month of one station, in the station's format: 25 columns, ";", CR LF,
// a byte order mark. Same every time (a fixed seed).
std::string BusyMonth()
{
    std::mt19937 random(420);
    std::string text = "\xEF\xBB\xBF"
                       "Дата;Время;Действие;Название;Итог;Ошибка;Длительность (с);Файл прошивки;SHA-256 прошивки;"
                       "Копия EEPROM;Прогон;Номер УОО;Станция;Оператор;Версия программы;Порт программатора;"
                       "Программатор;Номер УПО;Причина;Код результата УОО;Послано пакетов;Потеряно пакетов;SEParam;"
                       "Подстройка;Длительность (мс)\r\n";
    std::size_t records = 0;
    int secondOfMonth = 0;
    const auto add = [&](const char* action, bool passed, bool load, const std::string& run, const std::string& reason,
                         int milliseconds) {
        const int day = 1 + secondOfMonth / 86400 % 30, hour = secondOfMonth / 3600 % 24,
                  minute = secondOfMonth / 60 % 60, second = secondOfMonth % 60;
        char when[32];
        std::snprintf(when, sizeof when, "2026-12-%02d;%02d:%02d:%02d", day, hour, minute, second);
        const std::string verdict = load ? (passed ? "выполнено" : "не выполнено") : (passed ? "Верно" : "Ошибка");
        std::string quoted = reason;
        if (quoted.find_first_of(";\"\r\n") != std::string::npos) {
            std::string q = "\"";
            for (char c : quoted)
                q += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted = q + "\"";
        }
        text += std::string(when) + ";" + action + ";Название;" + verdict + ";" + quoted + ";" +
                std::to_string(milliseconds / 1000) + ".0;" + (load ? "PN420.hex;" + std::string(64, 'b') : ";") +
                ";;" + run + ";17;ЦЕХ-1;ivanov;1.4;COM1;AVR910 v2;4711;" + quoted + ";0;;;;;" +
                std::to_string(milliseconds) + "\r\n";
        secondOfMonth += milliseconds / 1000 + 5;
        ++records;
    };
    for (int unit = 1; records < kRecords; ++unit) {
        const std::string run = "ЦЕХ-1-202612-" + std::to_string(unit);
        add("ActProbe20", true, true, run, "", 20'000);
        for (const char* test : kTests) {
            // One test in twenty fails; most pass on the retest.
            while (records < kRecords) {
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
    return text;
}

struct BusyJournal {
    BusyJournal()
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "2026-12-ЦЕХ-1.csv", std::ios::binary) << BusyMonth();
    }
    ~BusyJournal() { fs::remove_all(folder); }
    fs::path folder = fs::temp_directory_path() / "testpn420-bench-report";
};

BusyJournal& Journal10k()
{
    static BusyJournal journal;
    return journal;
}

void BM_WholeReport(benchmark::State& state)
{
    const std::string folder = Journal10k().folder.string();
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
BENCHMARK(BM_WholeReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadJournal(benchmark::State& state)
{
    const std::string folder = Journal10k().folder.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadJournalFolder(folder).rows.size());
}
BENCHMARK(BM_ReadJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FiguresAndPage(benchmark::State& state)
{
    const Journal journal = ReadJournalFolder(Journal10k().folder.string());
    for (auto _ : state) {
        const ReportFigures figures = ComputeFigures(journal.rows);
        benchmark::DoNotOptimize(ReportPage(journal, journal.rows, figures, {"", {}, ""}).size());
    }
}
BENCHMARK(BM_FiguresAndPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
