// What the simulated unit does with the command words: accepting starts, running
// operations for their time on the virtual clock, aborts, unknown words and the
// scenario's rules per command and per arrival.
#include "UnitBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tables give durations in milliseconds while the clock counts nanoseconds, so 9000 * kMs is
// nine seconds.
constexpr std::int64_t kMs = 1'000'000;

TEST(UnitOperations, EveryStartCommandIsAcceptedWithItsCode)
{
    const std::vector<std::uint16_t> starts = {
        0x0D00, 0x0D01, 0x0D80, 0x0D81, 0x1100, 0x1500, 0x1501, 0x1502, 0x1503, 0x1900, 0x1901,
        0x1D00, 0x1D01, 0x2500, 0x2501, 0x2900, 0x2901, 0x2902, 0x2903, 0x2904, 0x2905, 0x2906,
        0x2907, 0x3110, 0x3514, 0x3900, 0x3D00, 0x4100, 0x4500, 0x4501,
    };
    for (std::uint16_t word : starts) {
        SCOPED_TRACE(word);
        UnitBench b;
        // A running status is 0x4000 with the high byte of the word as its code, and 0x1000 on top
        // for 0x3900: 0x3D00 gives 0x403D, 0x3900 gives 0x5039. The low byte does not show (0x1500
        // and 0x1503 both give 0x4015), so RunningCommand is needed to tell such words apart.
        const std::uint16_t flag = word == 0x3900 ? 0x1000 : 0;
        EXPECT_EQ(b.wire.Exchange(word), 0x4000 | flag | (word >> 8));
        EXPECT_EQ(b.unit.RunningCommand(), word);
    }
}

// A new script reaches the operation already running at its end: the result (and the
// power flag kept) are the ones the rules give then, the time the one it started with.
// An operation the unit has already ended keeps its result.
TEST(UnitOperations, ARunningOperationEndsWithTheResultOfTheRulesAtItsEnd)
{
    const struct {
        const char* scenario;
        std::uint16_t word;
        std::int64_t durationMs;
        std::uint16_t done;
    } cases[] = {
        {"unit 3D00 result 0xFB time 2s", 0x3D00, 9000, 0x20FB},
        {"unit 3900 keep-flag", 0x3900, 15000, 0x3000},
        {"unit 1500 result 0x11", 0x1500, 2000, 0x2011},
        {"unit 3D00/2 result 0xFB", 0x3D00, 9000, 0x2000},  // the running one is the first arrival
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        UnitBench b;
        b.wire.Exchange(c.word);
        // Counted from the moment the word ran. When Exchange returns, the clock is already 11 ms
        // further: the rest of the tenth relay and the ten relays of the status phase.
        const std::int64_t end = b.LastRunNs() + c.durationMs * kMs;
        b.unit.SetScript(ParseScenario(c.scenario).unit);
        // The mask drops the code and the 0x1000 flag, so 0x403D and 0x5039 both reduce to 0x4000,
        // running and not done. An exchange given up counts as 0 and fails.
        EXPECT_EQ(b.PollRunAt(end - 1).value_or(0) & 0x6000, 0x4000) << "its time is the one it started with";
        EXPECT_EQ(b.PollRunAt(end), c.done);
        // With the rules gone, a unit that worked out its result afresh at each poll would now
        // show 0x2000 in the first case instead of 0x20FB.
        b.unit.SetScript({});
        EXPECT_EQ(b.PollRunAt(end + 1'000 * kMs), c.done) << "an ended operation keeps its result";
    }
}

struct RunCase {
    const char* scenario;
    std::uint16_t word;
    std::int64_t durationMs;
    std::uint16_t running;  // status while it runs
    std::uint16_t done;     // status once it has ended
};

TEST(UnitOperations, OperationRunsForItsTimeThenEndsWithItsOutcome)
{
    // The done status is 0x2000 plus the result. A result without 0x is decimal: 39 is 0x27, hence
    // 0x2027.
    const RunCase cases[] = {
        {"", 0x3D00, 9000, 0x403D, 0x2000},  // a healthy General test
        {"unit 3D00 result 0xFB time 2s", 0x3D00, 2000, 0x403D, 0x20FB},
        {"unit 1500 result 0x11 time 500 ms", 0x1500, 500, 0x4015, 0x2011},  // loop fault mask
        {"unit 4501 result 39 time 0.25 s", 0x4501, 250, 0x4045, 0x2027},
        {"unit 3900 time 1s", 0x3900, 1000, 0x5039, 0x2000},  // flag cleared at the end
        {"unit 3900 time 1s keep-flag", 0x3900, 1000, 0x5039, 0x3000},
        {"unit 0D00 time 0", 0x0D00, 0, 0x400D, 0x2000},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        UnitBench b(c.scenario);
        // Asserted, because LastRunNs takes the last entry of the log and there would be none if
        // the word had not run.
        ASSERT_EQ(b.wire.Exchange(c.word), c.running);
        // Read before the first poll, because a poll is logged as word 0x0000 and becomes the last
        // run itself.
        const std::int64_t started = b.LastRunNs();
        const std::int64_t end = started + c.durationMs * kMs;
        // With a time of 0 there is no moment before the end at which the operation could be seen
        // running.
        if (c.durationMs > 0) {
            EXPECT_EQ(b.PollRunAt(end - 1), c.running);
            EXPECT_EQ(b.LastRunNs(), end - 1);
        }
        // After the poll at end - 1 the clock stands 11 ms past it, too late for a poll that runs
        // at end. Ten relay times from now is a moment that can still be reached: PollRunAt then
        // moves the clock 1 ms forward and begins.
        EXPECT_EQ(b.PollRunAt(std::max(end, b.clock.NowNs() + 10 * UnitWire::kRelayNs)), c.done);
        EXPECT_EQ(b.unit.RunningCommand(), 0);
    }
}

TEST(UnitOperations, GeneralTestPolledEvery50msEndsAfterNineSeconds)
{
    UnitBench b;
    ASSERT_EQ(b.wire.Exchange(0x3D00), 0x403D);
    const std::int64_t started = b.LastRunNs();
    // A round takes about 70 ms, 20 relays of 1 ms and a pause of 50 ms. The end therefore shows
    // at the first poll after it, around 9050 ms here, inside the 100 ms allowed below.
    EXPECT_EQ(b.wire.PollUntilDone(20'000), 0x2000);
    const std::int64_t seen = b.LastRunNs() - started;
    EXPECT_GE(seen, 9000 * kMs);
    EXPECT_LT(seen, 9100 * kMs);  // within one poll of the end
}

TEST(UnitOperations, AbortStopsAnOperationThatNeverEnds)
{
    UnitBench b;
    ASSERT_EQ(b.wire.Exchange(0x4100), 0x4041);
    b.clock.Sleep(3'600'000);
    EXPECT_EQ(b.wire.Exchange(0x0000), 0x4041);
    EXPECT_EQ(b.wire.Exchange(0x0900), 0x20FA);
    EXPECT_EQ(b.wire.Exchange(0x0000), 0x20FA);
    EXPECT_EQ(b.unit.RunningCommand(), 0);
}

TEST(UnitOperations, AbortIsConfirmedAlsoWhenNothingRuns)
{
    UnitBench b;
    EXPECT_EQ(b.wire.Exchange(0x0000), 0x0000);  // fresh from switch-on
    EXPECT_EQ(b.wire.Exchange(0x0900), 0x20FA);
}

TEST(UnitOperations, UnknownWordIsAnsweredInvalidCommandAndLeavesTheOperationAlone)
{
    // Most of these lie one past a word the unit knows, such as 0x1504 after 0x1503, so a check of
    // the high byte alone would let them through. The 0x20FE is shown for that exchange only; the
    // next poll reads 0x4041 again.
    for (std::uint16_t word : {0x0D02, 0x0001, 0x1504, 0x2908, 0x3111, 0x3515, 0x3D01, 0x4502, 0xFFFF}) {
        SCOPED_TRACE(word);
        UnitBench b;
        ASSERT_EQ(b.wire.Exchange(0x4100), 0x4041);
        EXPECT_EQ(b.wire.Exchange(word), 0x20FE);
        EXPECT_EQ(b.wire.Exchange(0x0000), 0x4041);
    }
}

TEST(UnitOperations, StartReplacesTheOperationStillRunning)
{
    // 246 is 0xF6, hence 0x20F6. Had 0x4100 stayed in charge, the polling would run out and give
    // nullopt, since that operation has no end of its own.
    UnitBench b("unit 1D00 result 246 time 1s");
    ASSERT_EQ(b.wire.Exchange(0x4100), 0x4041);
    ASSERT_EQ(b.wire.Exchange(0x1D00), 0x401D);
    EXPECT_EQ(b.wire.PollUntilDone(5000), 0x20F6);
}

TEST(UnitOperations, RuleForOneArrivalOverridesTheRuleForEveryArrival)
{
    // The rule for the second arrival names only a result, so its time still comes from the
    // general rule: 1 s in all three runs, not the default 9 s. The polls in between do not count
    // as arrivals of 0x3D00.
    UnitBench b("unit 3D00 time 1s\n"
                "unit 3D00/2 result 0xFB\n");
    std::vector<std::uint16_t> results;
    std::vector<std::int64_t> durations;
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(b.wire.Exchange(0x3D00), 0x403D);
        const std::int64_t started = b.LastRunNs();
        results.push_back(b.wire.PollUntilDone(20'000).value_or(0));
        // Whole tenths of a second, rounded down: anything from 1000 to 1099 ms gives 10, which
        // absorbs the distance between two polls.
        durations.push_back((b.LastRunNs() - started) / (100 * kMs));
    }
    EXPECT_EQ(results, (std::vector<std::uint16_t> {0x2000, 0x20FB, 0x2000}));
    EXPECT_EQ(durations, (std::vector<std::int64_t> {10, 10, 10}));  // 1 s each, to a poll
}

struct ReplyCase {
    const char* scenario;
    std::vector<std::uint16_t> words;    // sent in order
    std::vector<std::uint16_t> replies;  // the unit's answers
};

TEST(UnitOperations, ReplyRulesRefuseWithTheGivenStatus)
{
    // A reply rule answers in place of carrying out the word: after a refused abort 0x4100 still
    // runs, and after a refused start the next poll reads 0x0000. The reply is hexadecimal even
    // without 0x, and is sent as given, so 0x3900 gets 4039 without its 0x1000 flag. In the last
    // case the second start has a rule of its own and is accepted.
    const ReplyCase cases[] = {
        {"unit 0900 reply 0000", {0x4100, 0x0900, 0x0000}, {0x4041, 0x0000, 0x4041}},
        {"unit 0900/2 reply 0", {0x0900, 0x4100, 0x0900, 0x0900}, {0x20FA, 0x4041, 0x0000, 0x20FA}},
        {"unit 3D00 reply 4009", {0x3D00, 0x0000}, {0x4009, 0x0000}},
        {"unit 3D00 reply 0x20FE", {0x3D00, 0x0000}, {0x20FE, 0x0000}},
        {"unit 3900 reply 4039", {0x3900}, {0x4039}},
        {"unit 0000/2 reply 0x2005", {0x0000, 0x0000, 0x0000}, {0x0000, 0x2005, 0x0000}},
        {"unit 3D00 reply 4009\nunit 3D00/2 time 1s", {0x3D00, 0x3D00}, {0x4009, 0x403D}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        UnitBench b(c.scenario);
        // An exchange given up is entered as 0xDEAD, which no case expects, so the lists stay
        // aligned word for word.
        std::vector<std::uint16_t> replies;
        for (std::uint16_t word : c.words)
            replies.push_back(b.wire.Exchange(word).value_or(0xDEAD));
        EXPECT_EQ(replies, c.replies);
    }
}

TEST(UnitOperations, LogKeepsEveryWordRunWithItsTime)
{
    UnitBench b("unit 3D00 time 100ms");
    b.wire.Exchange(0x0900);
    b.wire.Exchange(0x3D00);
    b.wire.PollUntilDone(1000);
    const auto& log = b.unit.Commands();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].word, 0x0900);
    EXPECT_EQ(log[1].word, 0x3D00);
    for (std::size_t i = 2; i < log.size(); ++i)
        EXPECT_EQ(log[i].word, 0x0000);
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_GT(log[i].atNs, log[i - 1].atNs);
    // Equal because no phase had to begin again and each exchange ran one word, polls included.
    EXPECT_EQ(b.unit.Count().exchanges, log.size());

    // Both calls are needed: clearing removes the earlier entries, and switching the log off keeps
    // the next poll from adding one.
    b.unit.ClearCommands();
    b.unit.SetKeepLog(false);
    b.wire.Exchange(0x0000);
    EXPECT_TRUE(b.unit.Commands().empty());
}

}  // namespace
