#pragma once
// The receiver's serial number as the settings give it (`EdRQNum`): the text with its
// blanks trimmed, at most one sign, then decimal digits and nothing else. The receiver
// link looks for that number, and the device check tells the operator what it made of
// the text; both read it here, so they never disagree.
#include <cstdint>
#include <string>

struct UpoNumberText {
    enum class Kind {
        Empty,       // nothing but blanks
        NotANumber,  // anything but one optional sign and digits
        AboveRange,  // digits, beyond 2147483647
        BelowRange,  // a minus and digits, beyond -2147483648
        Number,
    };
    Kind kind = Kind::Empty;
    std::int32_t value = 0;  // the number; 0 for every other kind
};

UpoNumberText ReadUpoNumberText(const std::string& edRQNum);

// The configured serial number: the text read as above; anything but a number in the
// 32-bit range gives 0.
std::int32_t UpoConfiguredNumber(const std::string& edRQNum);
