#pragma once
// The limits the tests judge their measured values by. The tests apply them, and the
// report draws them on its charts of the journal's values: one number, one place.

// "Связь по сети питания": requests sent to the unit over the power line, and how many
// of them may go unanswered; a test with more lost fails.
inline constexpr int kLinkTestPackets = 50;
inline constexpr int kLinkTestMostLost = 10;

// "Передача сообщений": faulty messages the receiver may take in a series; any more and
// the test fails.
inline constexpr int kLineMsgMostFaulty = 0;
