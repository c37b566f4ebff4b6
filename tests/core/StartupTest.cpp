// Start-up of the station: driver, stand idle state, counter and the operator's log.
#include "StationFixture.h"
#include "tests/support/NamedPortDriver.h"

#include <algorithm>

namespace {

// The log is compared with this list as a whole, so an extra or missing line fails as well. The
// healthy start and the start without a driver share it.
const std::vector<std::string> kNineLines = {
    "LPT порт должен находиться в режиме SPP/EPP",
    "Исходное положение переключателей:",
    "  'Линия' - включен",
    "  'Затухание' - выключен",
    "  'Вызов' - выключен",
    "  'Нагрузка' - выключен",
    "Блок питания должен быть выключен",
    "УОО должно быть включено",
    std::string(43, '='),
};

using StartupTest = StationFixture;

// Besides the log, this pins the state the station starts from: address 0x378, no pumping, no
// answer pending. 279 ns per tick is what the counter test below derives from 3,579,545 ticks per
// second.
TEST_F(StartupTest, HealthyStartLogsTheNineLinesAndIdlesTheStand)
{
    station.FormCreate();
    EXPECT_EQ(shell.log, kNineLines);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_FALSE(shell.terminated);
    // These two bytes are the idle state of the data and control registers; the test for a stored
    // address expects the same pair on a stand at 278.
    EXPECT_EQ(sim.stand.Data(), 0x01);
    EXPECT_EQ(sim.stand.Control(), 0x08);
    EXPECT_EQ(station.State().FLptBase, 0x378);
    EXPECT_EQ(station.State().FNsPerTick, 279);
    EXPECT_EQ(station.State().FUpoHandle, kInvalidHandle);
    EXPECT_FALSE(station.State().FPumpMessages);
    EXPECT_EQ(station.State().FAbortRequested, 0);
}

TEST_F(StartupTest, MissingDriverEndsTheProgramWithoutTouchingThePort)
{
    // The driver has to be taken away before FormCreate, which is where it is looked for.
    sim.stand.SetDriverPresent(false);
    station.FormCreate();
    ASSERT_FALSE(shell.messages.empty());
    // Only the first box is compared, since the start-up goes on after it and the test does not
    // limit what else may be shown.
    EXPECT_EQ(shell.messages.front(),
              (ScriptedShell::Message{"Драйвер ввода-вывода не найден", "Ошибка", TMsgIcon::Error, TMsgButtons::Ok}));
    EXPECT_TRUE(shell.terminated);
    EXPECT_TRUE(sim.stand.Accesses().empty());
    EXPECT_EQ(shell.log, kNineLines);  // the rest of the start-up still runs
}

// A driver that can say why it did not open (a library of the wrong width on Windows)
// puts its words in the box; one that cannot keeps the plain text. Either way the
// program ends and the port stays untouched.
TEST_F(StartupTest, MissingDriverBoxSaysWhatTheDriverKnows)
{
    const std::string wrongWidth = "Драйвер ввода-вывода не найден: DLPortIO.dll есть, но она 32-разрядная, а "
                                   "программе нужна 64-разрядная библиотека (inpoutx64.dll)";
    const struct {
        // The pointer for the second row comes from wrongWidth, which therefore has to outlive the
        // table.
        const char* problem;
        std::string box;
    } cases[] = {{"", "Драйвер ввода-вывода не найден"}, {wrongWidth.c_str(), wrongWidth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Each row has its own port, driver, shell and station, so boxes and port accesses cannot
        // carry over. Clock, beeper and serial ports come from the fixture.
        VirtualStand port;
        port.SetDriverPresent(false);
        NamedPortDriver driver(port, "DLPortIO.dll", c.problem);
        ScriptedShell otherShell;
        Station other(otherShell, {sim.clock, driver, sim.beeper, sim.ports});
        other.FormCreate();
        ASSERT_FALSE(otherShell.messages.empty());
        EXPECT_EQ(otherShell.messages.front(), (ScriptedShell::Message{c.box, "Ошибка", TMsgIcon::Error, TMsgButtons::Ok}));
        EXPECT_TRUE(otherShell.terminated);
        EXPECT_TRUE(port.Accesses().empty());
    }
}

// An address can be well formed and still have nothing behind it. That is a warning: the address
// stays in use and the program goes on, unlike a missing driver.
TEST_F(StartupTest, AnAddressWithoutAPortIsReportedAndKept)
{
    // The virtual stand sits at 378; at 278 nothing would answer the station.
    const ScriptedShell::Message missing{"Параллельный порт с адресом 278 не найден.\n"
                                         "Проверьте адрес порта LPT в параметрах.",
                                         "Ошибка", TMsgIcon::Error, TMsgButtons::Ok};
    shell.settings.EdLPT = "278";
    station.FormCreate();
    EXPECT_EQ(shell.messages, std::vector<ScriptedShell::Message>{missing});
    EXPECT_EQ(station.State().FLptBase, 0x278);
    EXPECT_FALSE(shell.terminated);

    shell.messages.clear();
    // Going back to 378 finds the stand and must stay silent. Entering 278 again must warn again,
    // so the warning follows each change and is not given just once per run. The blanks show that
    // the text is trimmed on this way in too.
    shell.onSetup = [](StationSettings& s) { s.EdLPT = "378"; };
    station.Execute(TActionId::ActSetup);
    EXPECT_TRUE(shell.messages.empty());
    shell.onSetup = [](StationSettings& s) { s.EdLPT = " 278 "; };
    station.Execute(TActionId::ActSetup);
    EXPECT_EQ(shell.messages, std::vector<ScriptedShell::Message>{missing});
    EXPECT_EQ(station.State().FLptBase, 0x278);
}

TEST_F(StartupTest, MissingCounterEndsTheProgram)
{
    sim.clock.SetCounterAvailable(false);
    station.FormCreate();
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Таймер не найден");
    EXPECT_EQ(shell.messages[0].caption, "Ошибка");
    EXPECT_TRUE(shell.terminated);
    // The value stays at 1, not 0, although no frequency could be read, so a division by it
    // remains defined.
    EXPECT_EQ(station.State().FNsPerTick, 1);
}

// The value is 1,000,000,000 divided by the frequency, cut to a whole number: 3,579,545 gives
// 279.36 and so 279; 1,193,182 gives 838.09 and so 838. At 2.4 GHz the quotient is 0.41, which
// would be cut to 0 and is raised to 1.
TEST(StartupCounter, NanosecondsPerTickTruncateAndNeverFallBelowOne)
{
    const struct {
        std::int64_t frequency;
        std::int64_t nsPerTick;
    } cases[] = {{3'579'545, 279}, {2'400'000'000, 1}, {1'000'000'000, 1}, {10'000'000, 100}, {1'193'182, 838}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        // The frequency is given when the clock is built, so each row needs its own clock and
        // devices around it. They are declared before the station and thus outlive it.
        VirtualClock clock(c.frequency);
        VirtualStand port;
        VirtualBeeper beeper(clock);
        VirtualSerialPortFactory ports(clock);
        ScriptedShell shell;
        Station station(shell, {clock, port, beeper, ports});
        station.FormCreate();
        EXPECT_EQ(station.State().FNsPerTick, c.nsPerTick);
    }
}

TEST_F(StartupTest, StoredAddressIsUsedForTheIdleState)
{
    // A second stand at 278 is needed here: the fixture's stand sits at 378 and would not see the
    // idle bytes.
    VirtualStand at278(0x278);
    ScriptedShell otherShell;
    otherShell.settings.EdLPT = " 278 ";
    Station other(otherShell, {sim.clock, at278, sim.beeper, sim.ports});
    other.FormCreate();
    EXPECT_EQ(other.State().FLptBase, 0x278);
    EXPECT_EQ(at278.Data(), 0x01);
    EXPECT_EQ(at278.Control(), 0x08);
    // The three registers of base 278 are 278, 279 and 27A. An access outside them would mean that
    // the design address was used before the stored one was read.
    for (const auto& a : at278.Accesses())
        EXPECT_TRUE(a.port >= 0x278 && a.port <= 0x27A) << a.port;
}

// Text that cannot be parsed does not stop the start-up. The box quotes the text, states the range
// 3 to FFFD and names the fallback, and the settings field is rewritten to 378 to agree with it.
TEST_F(StartupTest, UnusableStoredAddressIsReportedAndTheDesignAddressUsed)
{
    shell.settings.EdLPT = "zz";
    station.FormCreate();
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text,
              "Неверный адрес порта LPT: \"zz\".\nАдрес задается шестнадцатеричным числом от 3 до FFFD.\n"
              "Используется адрес 378.");
    EXPECT_EQ(station.State().FLptBase, 0x378);
    EXPECT_EQ(shell.settings.EdLPT, "378");
    EXPECT_FALSE(shell.terminated);
    for (const auto& a : sim.stand.Accesses())
        EXPECT_GE(a.port, 0x378);
}

TEST_F(StartupTest, DestroyClosesTheDriver)
{
    station.FormCreate();
    // Without this check a driver that had never been opened would let the test pass.
    ASSERT_TRUE(sim.stand.ActiveHW());
    station.FormDestroy();
    EXPECT_FALSE(sim.stand.ActiveHW());
}

}  // namespace
