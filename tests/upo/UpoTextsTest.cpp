// The receiver's error and event texts.
#include "upo/UpoLink.h"
#include "upo/UpoNumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// Checks by table which text UpoLink gives for an error or event code, and which number is read
// from the settings' text. The error test also sweeps the remaining byte values, while the event
// test picks single unknown codes around the sign change. The number test reads each text through
// ReadUpoNumberText and through UpoConfiguredNumber, and both must give the same number. The tests
// share no state, so their order does not matter.
TEST(UpoErrorText, EveryCodeHasItsTextAndAllOthersAreUnknown)
{
    // Texts are compared character for character, including the double spaces in the one for 12.
    // Codes in the gaps, such as 10 or 17 to 19, belong to the unknown ones.
    const std::pair<int, const char*> known[] = {
        {1, "неизвестная команда"},
        {2, "лишняя команда - перегруз"},
        {3, "буфер заполнен"},
        {4, "буфер пуст"},
        {5, "занят"},
        {6, "вызываемый не отвечает"},
        {7, "нет подтверждения передачи"},
        {8, "ошибка в передаваемом сооб"},
        {9, "недопустиый символ в номере"},
        {11, "слишком длинный пакет"},
        {12, "ошибка  контрольной  суммы  (КС)"},
        {13, "прием пакета не закончен (обрыв пакета)"},
        {14, "шумы при приеме"},
        {15, "несовпадение с контрольным пакетом"},
        {16, "неизвестный формат"},
        {20, "нет ответа абонента"},
        {40, "нет вызывного тона (неисправность линии)"},
        {42, "нет линейного напряжения (неисправность линии)"},
    };
    // Filled while the known codes are checked, so that the sweep below can skip them.
    std::set<int> codes;
    for (const auto& [code, text] : known) {
        EXPECT_EQ(UpoLink::UpoErrorText(static_cast<std::uint8_t>(code)), text) << code;
        codes.insert(code);
    }
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code <= 255; ++code) {
        if (!codes.contains(code)) {
            EXPECT_EQ(UpoLink::UpoErrorText(static_cast<std::uint8_t>(code)), "неизвестная ошибка") << code;
        }
    }
}

TEST(UpoEventText, EveryCodeHasItsTextAndUnknownCodesAreSigned)
{
    // Some codes share a text, as 0x12 and 0x13 do. An unknown code is written as a signed byte:
    // 127 stays 127, 128 becomes -128 and 255 becomes -1.
    const std::pair<int, const char*> cases[] = {
        {0x10, "сброс"},
        {0x11, "включение питания"},
        {0x12, "сброс кнопкой"},
        {0x13, "сброс кнопкой"},
        {0x14, "отклонение питания"},
        {0x17, "включение питания"},
        {0x18, "WDT"},
        {0x21, "нет ULine"},
        {0x22, "нет вызывного тона"},
        {0x31, "восстановление ULine"},
        {0x32, "восстановление вызывного тона"},
        {0x40, "передача завершена ОК"},
        {0x41, "передача завершена - нет вызывного тона"},
        {0x46, "передача завершена - нет ответа"},
        {0x47, "передача завершена - нет подтверждения"},
        {0x48, "передача завершена - ош в сообщении"},
        {0x49, "передача завершена - ош в номере"},
        {0, "неизвестное событие 0"},
        {99, "неизвестное событие 99"},
        {127, "неизвестное событие 127"},
        {128, "неизвестное событие -128"},
        {200, "неизвестное событие -56"},
        {255, "неизвестное событие -1"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(UpoLink::UpoEventText(static_cast<std::uint8_t>(code)), text) << code;
}

// The settings' text of the receiver's number: trimmed, at most one sign, then digits
// alone; anything else is no number and looks for 0, as does a number beyond 32 bits.
TEST(UpoConfiguredNumber, OneSignAtMostThenDigitsInThe32BitRange)
{
    using enum UpoNumberText::Kind;
    // The kind is listed because the number alone is ambiguous: 0 comes from an empty text, from a
    // malformed one, from one out of range and from a real "-0". The lowest value is written as
    // -2147483647 - 1 since 2147483648 does not fit a 32-bit int. The texts of 23 digits exceed 64
    // bits too and must still be told apart as above or below the range.
    const struct {
        const char* text;
        UpoNumberText::Kind kind;
        std::int32_t number;
    } cases[] = {
        {"", Empty, 0},
        {" ", Empty, 0},
        {"12", Number, 12},
        {" 0042 ", Number, 42},
        {"+5", Number, 5},
        {"-5", Number, -5},
        {" -12 ", Number, -12},
        {"-0", Number, 0},
        {"2147483647", Number, 2147483647},
        {"-2147483648", Number, -2147483647 - 1},
        {"--5", NotANumber, 0},
        {"+-5", NotANumber, 0},
        {"-+5", NotANumber, 0},
        {"++5", NotANumber, 0},
        {"+", NotANumber, 0},
        {"-", NotANumber, 0},
        {"- 5", NotANumber, 0},
        {"5-", NotANumber, 0},
        {"1 2", NotANumber, 0},
        {"abc", NotANumber, 0},
        {"12a", NotANumber, 0},
        {"0x10", NotANumber, 0},
        {"2147483648", AboveRange, 0},
        {"99999999999", AboveRange, 0},
        {"99999999999999999999999", AboveRange, 0},
        {"-2147483649", BelowRange, 0},
        {"-99999999999999999999999", BelowRange, 0},
    };
    for (const auto& c : cases) {
        // The quotes make the blanks in texts such as " 0042 " visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const UpoNumberText read = ReadUpoNumberText(c.text);
        EXPECT_EQ(read.kind, c.kind);
        // Out of range gives 0 and not the nearest bound: 2147483648 does not become 2147483647.
        EXPECT_EQ(read.value, c.number);
        EXPECT_EQ(UpoConfiguredNumber(c.text), c.number);
    }
}

}  // namespace
