// The command channel: symbol code, the two phases of an exchange, restarts, logging
// and the abort, against the simulated programmer with a scripted unit on its relay.
#include "station/Station.h"
#include "platform/StationError.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/ScriptedSpiTarget.h"
#include "uoo/UooChannel.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A station on simulated devices with the scripted unit on its relay. Declaration order matters:
// station is built from shell and the devices of sim, and uoo is a reference obtained from
// station, so each must exist before the next. While no replies are queued the unit echoes, and
// the channel takes an echo as a valid reply that reads back as status 0.
struct UooFixture : ::testing::Test {
    VirtualStation sim;
    ScriptedShell shell;
    Station station{shell, sim.Devices()};
    ScriptedSpiTarget unit;
    UooChannel& uoo = station.Uoo();

    UooFixture()
    {
        // The station is built with the shell, so the shell can only be told of the station
        // afterwards, once both exist.
        shell.Attach(station);
        sim.AttachUnit(&unit);
        // The station's own rate, so no exchange begins with a change of rate.
        shell.settings.CmBBaudRate = "115200";
    }

    // The replies of a unit that takes the command and answers `status`.
    static Bytes Answering(std::uint16_t command, std::uint16_t status)
    {
        // Twenty replies, one for each symbol of an undisturbed exchange: the command echoed, two
        // end marks, the status, two end marks. The shift falls from 14 to 0 so that the top pair
        // comes first. Higher pairs stay in the argument, so this relies on UooSymbolByte using
        // the low two bits alone: 0x3D00 shifted by 12 and by 10 gives 3 and 0x0F, and both must
        // become 0xEB.
        Bytes replies;
        for (int shift = 14; shift >= 0; shift -= 2)
            replies.push_back(UooSymbolByte(command >> shift));
        replies.insert(replies.end(), {0xAA, 0xAA});
        for (int shift = 14; shift >= 0; shift -= 2)
            replies.push_back(UooSymbolByte(status >> shift));
        replies.insert(replies.end(), {0xAA, 0xAA});
        return replies;
    }
    // Appends, so several calls in a row script the phases or exchanges that follow one another.
    void Queue(const Bytes& replies) { unit.replies.insert(unit.replies.end(), replies.begin(), replies.end()); }
};

TEST(UooSymbols, TwoBitValuesCarryTheirOwnCheck)
{
    // The value stands twice, in bits 7..6 and in bits 1..0, around the fixed marker 1010 in bits
    // 5..2. For 1 that is 01 1010 01, or 0x69.
    EXPECT_EQ(UooSymbolByte(0), 0x28);
    EXPECT_EQ(UooSymbolByte(1), 0x69);
    EXPECT_EQ(UooSymbolByte(2), 0xAA);
    EXPECT_EQ(UooSymbolByte(3), 0xEB);
}

TEST_F(UooFixture, CommandsGoOutAsEightSymbolsAndTwoEndMarks)
{
    // 0x3D00 splits into the pairs 00 11 11 01 00 00 00 00. The end mark is the same byte as the
    // symbol for 2, which 0x0900 has among its pairs, so only the position in the phase tells them
    // apart.
    const struct {
        std::uint16_t command;
        Bytes sent;
    } cases[] = {
        {0x3D00, {0x28, 0xEB, 0xEB, 0x69, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}},
        {0x0900, {0x28, 0x28, 0xAA, 0x69, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}},
        {0x0000, {0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}},
    };
    // Reading the status takes eight symbols of value 0, whose replies carry its pairs, and then
    // the two end marks.
    const Bytes readStatus = {0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The unit keeps bytes from one exchange to the next, while the offsets below count from
        // the first byte of this one.
        unit.received.clear();
        uoo.UooExchange(c.command);
        ASSERT_EQ(unit.received.size(), 20u);
        EXPECT_EQ(Bytes(unit.received.begin(), unit.received.begin() + 10), c.sent);
        EXPECT_EQ(Bytes(unit.received.begin() + 10, unit.received.end()), readStatus);
    }
}

TEST_F(UooFixture, StatusIsReadMostSignificantPairFirst)
{
    // These ten replies answer the command phase and carry no status. The ten queued next hold the
    // pairs 01 00 00 00 00 11 11 01, which is 0x403D; taken in the opposite order they would give
    // 0x7C01.
    Queue({0x28, 0xEB, 0xEB, 0x69, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA});
    Queue({0x69, 0x28, 0x28, 0x28, 0x28, 0xEB, 0xEB, 0x69, 0xAA, 0xAA});
    const std::uint32_t status = uoo.UooExchange(0x3D00);
    EXPECT_EQ(status, 0x403Du);
    EXPECT_TRUE(status & kUooRunning);
    EXPECT_EQ(status & 0xFF, 0x3Du);
}

TEST_F(UooFixture, LinkIsOpenedAndClosedForEverySymbol)
{
    uoo.UooExchange(0x0000);
    // Ten symbols in each of the two phases, end marks included, make 20 openings.
    EXPECT_EQ(sim.ports.OpenCount("COM1"), 20);
    EXPECT_FALSE(sim.ports.IsOpen("COM1"));
}

TEST_F(UooFixture, PortAndRateFollowTheSettingsAtEverySymbol)
{
    // Nothing tells the station of the change: it has to look at the settings again by itself.
    shell.settings.CmBCOM = "COM2";
    uoo.UooExchange(0x0000);
    EXPECT_EQ(sim.ports.OpenCount("COM2"), 20);
    EXPECT_EQ(sim.ports.LastSettings("COM2").BaudRate, 115200u);
    // A new rate closes the link the first symbol opened; the relay opens it again.
    shell.settings.CmBBaudRate = "19200";
    uoo.UooExchange(0x0000);
    // The count runs on from the first exchange: 20 from there, 20 for the symbols of this one and
    // 1 for the reopening.
    EXPECT_EQ(sim.ports.OpenCount("COM2"), 20 + 21);
    EXPECT_EQ(sim.ports.LastSettings("COM2").BaudRate, 19200u);
    EXPECT_EQ(station.AVRLoader().GetBaudRate(), 19200);
}

TEST_F(UooFixture, RelayCountDecidesWhetherASymbolFailed)
{
    // The result is the number of invalid replies before the first valid one, and relaying stops
    // after 75. With 74 invalid the 75th relay still brings the valid reply and the count is 74;
    // with 75 or 200 invalid the count is 75 and no valid reply was seen.
    const struct {
        int invalidBefore;
        std::uint32_t count;
    } cases[] = {{0, 0}, {70, 70}, {71, 71}, {74, 74}, {75, 75}, {200, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invalidBefore);
        unit.received.clear();
        // 0xFF has matching outer pairs but not the marker 1010, so it is no symbol. The index
        // restarts with each case because received was cleared.
        unit.answer = [&](std::uint8_t mosi, std::size_t i) {
            return i < static_cast<std::size_t>(c.invalidBefore) ? std::uint8_t{0xFF} : mosi;
        };
        std::uint8_t reply = 0;
        EXPECT_EQ(uoo.UooSpiSymbol(0x69, reply), c.count);
        EXPECT_EQ(unit.received.size(), std::min<std::size_t>(c.invalidBefore + 1, 75));
        // The link is closed on success and also when all 75 relays were in vain, unlike after a
        // corrupted reply.
        EXPECT_FALSE(sim.ports.IsOpen("COM1"));
    }
}

TEST_F(UooFixture, CorruptedReplyRestartsThePhaseWithThePortLeftOpen)
{
    // Third symbol of the command answered 0x2A: marker right, 00 against 10.
    Queue({0x28, 0xEB, 0x2A});
    const std::int64_t before = sim.clock.NowNs();
    const int opensBefore = sim.ports.OpenCount("COM1");
    uoo.UooExchange(0x3D00);
    const Bytes& sent = unit.received;
    ASSERT_GE(sent.size(), 23u);
    // The phase started again from its first pair, after 500 ms.
    EXPECT_EQ(Bytes(sent.begin() + 3, sent.begin() + 13),
              (Bytes{0x28, 0xEB, 0xEB, 0x69, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}));
    EXPECT_GE(sim.clock.NowNs() - before, 500'000'000);
    // The port was not reopened for the first symbol after the corrupted one.
    EXPECT_EQ(sim.ports.OpenCount("COM1") - opensBefore, 22);
}

TEST_F(UooFixture, SymbolAnsweredOnlyAtThe72ndRelayRestartsThePhase)
{
    // 0x00 lacks the marker, so the first 71 relays fail and the 72nd is valid. That count of 71
    // already fails the symbol, although its last reply was good.
    unit.answer = [](std::uint8_t mosi, std::size_t i) { return i < 71 ? std::uint8_t{0x00} : mosi; };
    uoo.UooExchange(0x0000);
    // 72 relays for the failed first symbol, then a whole exchange of 20.
    EXPECT_EQ(unit.received.size(), 72u + 20u);
}

TEST_F(UooFixture, WrongEndMarkRestartsOnlyItsPhase)
{
    // Send phase fine; the receive phase's first end mark answered 0xEB.
    Queue(Answering(0x3D00, 0x403D));
    // Index 18 follows ten replies of the command phase and eight status pairs. 0xEB is a valid
    // symbol there, but its value is 3 where the mark needs 2.
    unit.replies[18] = 0xEB;
    unit.replies.pop_back();  // the second mark is never sent after a failed first
    Queue({0x69, 0x28, 0x28, 0x28, 0x28, 0xEB, 0xEB, 0x69, 0xAA, 0xAA});
    EXPECT_EQ(uoo.UooExchange(0x3D00), 0x403Du);
    // 19 symbols up to the failed mark and 10 for the status phase read again.
    ASSERT_EQ(unit.received.size(), 29u);
    // After the failed mark the status is read again; the command is not resent.
    EXPECT_EQ(Bytes(unit.received.begin() + 19, unit.received.end()),
              (Bytes{0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}));
}

TEST_F(UooFixture, PumpsOnceBetweenThePhasesOnlyWhileATestPumps)
{
    uoo.UooExchange(0x0000);
    EXPECT_EQ(shell.pumps, 0);
    station.State().FPumpMessages = true;
    uoo.UooExchange(0x0000);
    // The counter is not reset in between, so 1 means that the second exchange alone pumped, and
    // did so once.
    EXPECT_EQ(shell.pumps, 1);
}

TEST_F(UooFixture, UnitThatNeverAnswersEndsTheExchangeWithAnError)
{
    unit.answer = [](std::uint8_t, std::size_t) { return std::uint8_t{0xFF}; };
    const std::int64_t before = sim.clock.NowNs();
    try {
        uoo.UooExchange(0x3D00);
        FAIL() << "no error";
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Нет ответа от УОО");
    }
    EXPECT_EQ(shell.log, std::vector<std::string>{"Нет ответа от УОО"});
    // Each attempt fails at its first symbol after the full 75 relays, and the first attempt comes
    // on top of the restarts.
    EXPECT_EQ(unit.received.size(), static_cast<std::size_t>(75 * (kUooMaxRestarts + 1)));
    const double seconds = static_cast<double>(sim.clock.NowNs() - before) / 1e9;
    // The limits are in simulated time. They keep a change of the restart limit or of the pauses
    // from making the operator wait much longer, or from giving the unit up too early.
    EXPECT_GT(seconds, 5.0);
    EXPECT_LT(seconds, 15.0);
}

TEST_F(UooFixture, SilentProgrammerErrorPassesThroughUnchanged)
{
    // The fault lies in the programmer and not in the unit, so the error must keep its own text
    // instead of becoming the missing answer of the unit.
    sim.programmer.AddFault({ProgrammerFault::NoAnswer, 'u', 0, -1});
    try {
        uoo.UooCommand(0x3D00, false);
        FAIL() << "no error";
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Нет ответа от программатора (SPI)");
    }
    EXPECT_TRUE(sim.ports.IsOpen("COM1"));
}

TEST_F(UooFixture, CommandLogsTheWordAndOneLineAboutTheStatus)
{
    // The low byte of a done status is a result code: 0x2020 carries 0x20, or 32, and 0x2005
    // carries 5, which has no text of its own. A status neither done nor running, such as 0x803D,
    // is logged as the bare word.
    const struct {
        std::uint16_t status;
        const char* line;
    } cases[] = {
        {0x2020, "Напряжение шлейфа 2 меньше минимума"},
        {0x2005, "Неизвестная ошибка"},
        {0x2000, "Команда выполнена"},
        {0x6000, "Команда выполнена"},  // done is looked at before running
        {0x403D, "Выполняется команда 3D..."},
        {0x0000, "Ответ 0000"},
        {0x803D, "Ответ 803D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        shell.log.clear();
        Queue(Answering(0x3D00, c.status));
        // A status that reports an error is still returned and raises nothing, so the caller has
        // to look at it.
        EXPECT_EQ(uoo.UooCommand(0x3D00, false), c.status);
        EXPECT_EQ(shell.log, (std::vector<std::string>{"Посылаю команду 3D00", c.line}));
    }
    shell.log.clear();
    Queue(Answering(0x3D00, 0x403D));
    uoo.UooCommand(0x3D00, true);
    EXPECT_TRUE(shell.log.empty());
}

TEST_F(UooFixture, AbortMustBeConfirmedEvenWhenQuiet)
{
    // The confirmation is done together with code 0xFA, or 250, whose text is the line logged
    // here.
    Queue(Answering(0x0900, 0x20FA));
    EXPECT_EQ(uoo.UooAbort(false), 0x20FAu);
    EXPECT_EQ(shell.log, std::vector<std::string>{"Операция прекращена"});

    shell.log.clear();
    Queue(Answering(0x0900, 0x20FA));
    uoo.UooAbort(true);
    EXPECT_TRUE(shell.log.empty());

    // Done without code 250 does not confirm the abort. The quiet flag silences the log but must
    // not hide this error, and the failure is not logged in either case.
    for (bool quiet : {true, false}) {
        Queue(Answering(0x0900, 0x2000));
        try {
            uoo.UooAbort(quiet);
            FAIL() << "no error";
        } catch (const StationError& e) {
            EXPECT_STREQ(e.what(), "Не могу прервать операцию УОО");
        }
    }
    EXPECT_TRUE(shell.log.empty());
}

TEST(UooResults, EveryCodeHasItsText)
{
    // The last row holds codes without an entry, 0 and 255 at the ends and 5 in a gap, which all
    // fall back to one text.
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {1, "Ошибка PORT A"}, {2, "Ошибка PORT B"}, {3, "Ошибка PORT C"}, {4, "Ошибка PORT D"},
        {7, "Ошибка EEPROM"}, {8, "Ошибка памяти программ"}, {11, "Не обнаружен вызывной тон"},
        {12, "Нет ответа от RQ550L"}, {13, "Нет подтверждения от RQ550L"},
        {15, "Линейное напряжение не обнаруживается"}, {16, "Линейное обнаруживается постоянно"},
        {17, "Ошибка передачи по сети"}, {19, "Ошибка измерения входного напряжения"},
        {20, "Ошибка формирования звукового сигнала"},
        {31, "Напряжение шлейфа 1 меньше минимума"}, {32, "Напряжение шлейфа 2 меньше минимума"},
        {33, "Напряжение шлейфа 3 меньше минимума"}, {34, "Напряжение шлейфа 4 меньше минимума"},
        {35, "Напряжение шлейфа 1 больше максимума"}, {36, "Напряжение шлейфа 2 больше максимума"},
        {37, "Напряжение шлейфа 3 больше максимума"}, {38, "Напряжение шлейфа 4 больше максимума"},
        {39, "Напряжение меньше нормы"}, {40, "Напряжение больше нормы"}, {245, "Ошибка телефонного реле"},
        {246, "Ошибка реле"}, {247, "Ошибка измерения при автономном питании"},
        {248, "Ошибка приема сигналов брелка"}, {249, "Ошибка индикации"}, {250, "Операция прекращена"},
        {251, "Ошибка клавиатуры"}, {254, "Неверная команда"},
        {5, "Неизвестная ошибка"}, {255, "Неизвестная ошибка"}, {0, "Неизвестная ошибка"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UooChannel::UooErrorText(c.code), c.text) << c.code;
}

}  // namespace
