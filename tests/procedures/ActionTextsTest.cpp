// What the operator reads of every procedure that has a dialog: its button's caption and
// hint, its banner (Banners.h), the progress dialog's title and texts at each showing, the captions
// OK takes, the instruction dialog's prompts. One row per procedure (two for the
// power-supply test, whose variants say different things), each run on the virtual
// station with a healthy unit. The texts are written out here as the operators know
// them, letter for letter, blanks and line breaks included, so a change of a single
// letter in a procedure fails its row.
#include "Banners.h"
#include "station/ActionTable.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct TextsRow {
    TActionId action;
    bool rev5;             // the unit's revision chosen in the settings: 5 and lower, or 6 and higher
    const char* scenario;  // the operator's answers where the procedure waits for one
    const char* caption;   // the button's
    const char* hint;
    Lines titles;      // of the progress dialog, at each showing
    Lines infos;       // every text the progress dialog was given, in order
    Lines okCaptions;  // every caption given to its OK button
    Lines prompts;     // of the instruction dialog, in order
};

// The adjustments run until the operator stops them.
constexpr const char* kStopSoon = "operator progress cancel after 2s";

const std::string kRunning = "\nВыполняется операция... ";

const std::vector<TextsRow>& Rows()
{
    using enum TActionId;
    static const std::vector<TextsRow> rows = {
        {ActTPower, true, "", "Источник питания", "",
         {"Проверка источника питания", "Проверка источника питания", "Проверка источника питания"},
         {"Включено реле 'Нагрузка 12В'. \nИзмерьте напряжения на клемме '12В', оно должно быть в пределах 11-12.5 "
          "В.Измерьте напряжения в контрольной точке КТ1, оно должно быть в пределах 4.4-4.6 В.",
          "Включите внешний блок питания, установите напряжение на нем 3В и выключите питание УОО",
          "\nДождавшись звукового сигнала, включите питание УОО"},
         {"Верно", "OK"}, {}},
        {ActTPower, false, "", "Источник питания", "",
         {"Проверка напряжений питания", "Проверка напряжений питания"},
         {"\nПроверяю напряжение 11,4В... ", "\nПроверяю напряжение 12,0В... "}, {}, {}},
        {ActTGeneric, false, "", "Общий тест", "", {"Общий тест"}, {kRunning}, {}, {}},
        {ActTKeyboard, false, "", "Клавиатура", "", {"Проверка клавиатуры"},
         {"Нажмите на клавиатуре УОО последвательность клавиш \n1 2 3 4 5 6 7 8 9 * 0 #"}, {}, {}},
        {ActTIndication, false, "", "Индикация", "", {"Проверка индикации"},
         {"Цифры во всех разрядах ЖКИ должны циклически меняться, выносной и встроенный индикаторы - мигать. Если "
          "это верно, нажмите на клавиатуре УОО клавишу '*'"},
         {}, {}},
        {ActTSound, false, "", "Звук", "", {"Проверка звука", "Проверка звука"},
         {"Должен быть слышен тихий звуковой сигнал, если это верно, нажмите на клавиатуре УОО клавишу '*'",
          "Должен быть слышен громкий звуковой сигнал, если это верно, нажмите на клавиатуре УОО клавишу '*'"},
         {}, {}},
        {ActTTrinket, false, "", "Брелок", "", {"Проверка брелка"}, {"\nНажмите и удерживайте кнопку брелка... "}, {}, {}},
        {ActLineMsg, false, "", "Передача сообщений", "", {"Проверка передачи сообщений", "Проверка передачи сообщений"},
         {"\nПередача сообщений... ", "\nПередача сообщений... "}, {},
         {"Установите переключатель 'Линия' в положение 'Вкл', остальные - в положение 'Выкл'",
          "Установите переключатель 'Затухание' в положение 'Вкл'"}},
        {ActTLine, false, "", "Телефонная линия", "", {"Проверка телефонной линии", "Проверка телефонной линии"},
         {"\nПроверяю контроль линейного напряжения... ", "Проверка телефонного реле."}, {}, {}},
        {ActTSensor, false, "", "Шлейфы", "", {"Проверка шлейфов 0 Ом", "Проверка шлейфов 2.2 кОм"},
         {kRunning, kRunning}, {}, {}},
        {ActTRelay, false, "", "Реле", "", {"Проверка реле"}, {kRunning}, {}, {}},
        // Stopped at once: the count the dialog shows after the first request.
        {ActTNet, false, "operator progress cancel", "Связь по сети питания", "", {"Проверка связи по сети питания"},
         {"\nВыполняется операция...", "\nПослано пакетов: 1\nОшибок: 0"}, {}, {}},
        {ActRXPNet, false, kStopSoon, "Прием", "Прием по сети", {"Настройка приема по сети"},
         {"\nНастройте приемный фильтр по максимуму принимаемого сигнала"}, {}, {}},
        {ActLineAdjust, false, kStopSoon, "Передача в линию", "", {"Настройка уровня передачи"},
         {"Переключатель 'Нагрузка' должен находиться в положении 'Вкл', остальные переключатели - в положении "
          "'Выкл'. Установите уровень передачи -4 дБ."},
         {}, {}},
        {ActTRPNet, false, kStopSoon, "Передача", "Передача в сеть", {"Настройка передачи в сеть"},
         {"\nПроисходит передача в сеть"}, {}, {}},
    };
    return rows;
}

TEST(ActionTexts, EveryProcedureShowsTheOperatorItsOwnTexts)
{
    for (const TextsRow& row : Rows()) {
        const ActionInfo& info = ActionInfoOf(row.action);
        SCOPED_TRACE(std::string(info.name) + (row.rev5 ? " (Rev5)" : ""));
        EXPECT_EQ(info.caption, row.caption);
        EXPECT_EQ(info.hint, row.hint);

        ScenarioStation s(row.scenario);
        s.shell.settings.RbRev5 = row.rev5;
        s.shell.settings.RbRev6 = !row.rev5;
        s.station.Execute(row.action);

        ASSERT_FALSE(s.shell.log.empty());
        EXPECT_EQ(s.shell.log.front(), BannerOf(row.action));
        EXPECT_EQ(s.shell.abortTitles, row.titles);
        EXPECT_EQ(s.shell.abortInfos, row.infos);
        EXPECT_EQ(s.shell.abortOkCaptions, row.okCaptions);
        EXPECT_EQ(s.shell.metodTexts, row.prompts);
        // A healthy unit: nothing went wrong that would have shown other texts.
        EXPECT_TRUE(s.shell.messages.empty()) << s.shell.messages.front().text;
    }
}

// Every procedure with a dialog has its row: a new one cannot go without its texts.
TEST(ActionTexts, EveryProcedureWithADialogHasItsRow)
{
    for (const ActionInfo& info : kActionList) {
        // The loads show a progress bar and the log only; exit, settings, the device
        // check and check-all have no progress dialog of their own.
        if (info.kind == ActionKind::Load || info.kind == ActionKind::Command || info.id == TActionId::ActTAll)
            continue;
        bool found = false;
        for (const TextsRow& row : Rows())
            found = found || row.action == info.id;
        EXPECT_TRUE(found) << info.name;
    }
}

}  // namespace
