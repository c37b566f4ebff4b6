/*
 * Converts the settings to and from named text values, driven by one table of properties. Each row
 * ties a stored name to a form and, except for the spin value, to a member of StationSettings
 * through a member pointer. Saving, listing the names and applying a value all walk that table, so
 * names and order agree between them. Applying parses into a local or writes only on success,
 * which is what keeps a bad value from disturbing the settings.
 */
#include "Settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <limits>
#include <locale>
#include <sstream>

namespace {

enum class Form { Text, Checked, ItemIndex, SpinValue };

// One row of the table. The form decides which pointer is used: text for Text and ItemIndex, flag
// for Checked, and neither for SpinValue, which goes straight to SEParam. A row whose form and
// pointer disagree would dereference a null member pointer.
struct StoredProperty {
    const char* name;
    Form form;
    std::string StationSettings::*text = nullptr;
    bool StationSettings::*flag = nullptr;
    const std::string_view* items = nullptr;  // for ItemIndex
    std::size_t itemCount = 0;
};

StoredProperty Text(const char* name, std::string StationSettings::*member)
{
    return {name, Form::Text, member, nullptr};
}
StoredProperty Checked(const char* name, bool StationSettings::*member)
{
    return {name, Form::Checked, nullptr, member};
}
// Taking the list as an array reference lets N be deduced, so the item count always matches the
// list.
template <std::size_t N>
StoredProperty ItemIndex(const char* name, std::string StationSettings::*member, const std::string_view (&items)[N])
{
    return {name, Form::ItemIndex, member, nullptr, items, N};
}

// Order and names as the store has always had them.
const std::vector<StoredProperty>& Properties()
{
    // Built on the first call and shared afterwards. A new setting with an existing form needs
    // only a row here; saving and applying pick it up.
    static const std::vector<StoredProperty> props = {
        Text("EdRQNum_Text", &StationSettings::EdRQNum),
        Text("EdLPT_Text", &StationSettings::EdLPT),
        Checked("CBSound_Checked", &StationSettings::CBSound),
        Checked("CBNoQuestion_Checked", &StationSettings::CBNoQuestion),
        {"SEParam_Value", Form::SpinValue},
        Text("FESetupPN420_FileName", &StationSettings::FESetupPN420),
        Text("FESetupProbe20_FileName", &StationSettings::FESetupProbe20),
        Checked("CBSaveEEPROM_Checked", &StationSettings::CBSaveEEPROM),
        Checked("CBCheckAll_Checked", &StationSettings::CBCheckAll),
        ItemIndex("CmBBaudRate_ItemIndex", &StationSettings::CmBBaudRate, kBaudRates),
        ItemIndex("CmBCOM_ItemIndex", &StationSettings::CmBCOM, kComPorts),
        Checked("CBProtect_Checked", &StationSettings::CBProtect),
        Checked("CBNetReduce_Checked", &StationSettings::CBNetReduce),
        Checked("RbRev5_Checked", &StationSettings::RbRev5),
        Checked("RbRev6_Checked", &StationSettings::RbRev6),
    };
    return props;
}

bool ParseInt(std::string_view text, long long& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    // from_chars takes a minus but no plus, hence the skip above. Overflow sets ec, and trailing
    // characters as in "12x" leave end short of last; both are refused.
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last;
}

bool ParseBool(std::string_view text, bool& value)
{
    auto equalsNoCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        // The casts matter: tolower is undefined for a negative char, which bytes above 0x7F can
        // be.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    if (equalsNoCase(text, "True")) {
        value = true;
        return true;
    }
    if (equalsNoCase(text, "False")) {
        value = false;
        return true;
    }
    // Numbers are accepted as flags too: "0" is false, and any other integer, such as "-1", is
    // true.
    long long number = 0;
    if (ParseInt(text, number)) {
        value = number != 0;
        return true;
    }
    return false;
}

// The spin edit's value is a decimal number with a point as separator ("3" or "3.0").
bool ParseSpinValue(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    std::istringstream in{std::string(text)};
    // The classic locale keeps the point as separator whatever the program's global locale is.
    in.imbue(std::locale::classic());
    double number = 0;
    in >> number;
    // A number too large for a double is read as the largest one of its sign, with the
    // failure flag set; it is still a number, and it clamps like any other.
    const bool tooLarge = in.fail() && std::fabs(number) == std::numeric_limits<double>::max();
    // Requiring the end of the stream refuses a number followed by other text, such as "3abc".
    if ((in.fail() && !tooLarge) || !in.eof() || !std::isfinite(number))
        return false;
    // The control keeps its value inside its range, whatever was stored. Clamp before
    // rounding: a value beyond the integers would not round to anything meaningful.
    number = std::clamp(number, double(kSEParamMin), double(kSEParamMax));
    // Halves round away from zero: "2.5" gives 3. "-4" was clamped to 0 above and "1e999" to 7.
    // The output is written only here, so a refused text leaves it alone.
    value = static_cast<int>(std::lround(number));
    return true;
}

}  // namespace

std::string TrimBlanks(std::string_view text)
{
    // Like the framework's trim: blanks and control characters at both ends.
    std::size_t first = 0;
    std::size_t last = text.size();
    // Compared as unsigned, since UTF-8 bytes from 0x80 up could be negative as plain char and
    // would be trimmed as if they were control characters.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

const std::vector<std::string>& StoredValueNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const StoredProperty& p : Properties())
            result.emplace_back(p.name);
        return result;
    }();
    return names;
}

// A list setting is stored as its position, not its text: "COM3" becomes "2", and ApplyStoredValue
// turns "2" back into "COM3".
std::vector<StoredValue> StoredValuesOf(const StationSettings& settings)
{
    std::vector<StoredValue> values;
    for (const StoredProperty& p : Properties()) {
        std::string value;
        switch (p.form) {
        case Form::Text:
            value = settings.*(p.text);
            break;
        case Form::Checked:
            value = settings.*(p.flag) ? "True" : "False";
            break;
        case Form::ItemIndex: {
            // A text that is not in the list is stored as -1, which ApplyStoredValue refuses, so
            // the setting then keeps the value it had.
            int index = -1;
            for (std::size_t i = 0; i < p.itemCount; ++i)
                if (p.items[i] == settings.*(p.text))
                    index = static_cast<int>(i);
            value = std::to_string(index);
            break;
        }
        case Form::SpinValue:
            value = std::to_string(settings.SEParam);
            break;
        }
        values.push_back({p.name, std::move(value)});
    }
    return values;
}

// The name must match exactly, including case; an unknown one returns false, just like a value
// that does not parse.
bool ApplyStoredValue(StationSettings& settings, std::string_view name, std::string_view rawValue)
{
    const std::string value = TrimBlanks(rawValue);
    for (const StoredProperty& p : Properties()) {
        if (name != p.name)
            continue;
        switch (p.form) {
        case Form::Text:
            settings.*(p.text) = value;
            return true;
        case Form::Checked: {
            bool flag = false;
            if (!ParseBool(value, flag))
                return false;
            // Only a True clears the other revision button; a False leaves it alone, so both can
            // be clear. If both are applied as True, the later one wins.
            settings.*(p.flag) = flag;
            // The two revision buttons are radio buttons: checking one clears the other.
            if (flag && p.flag == &StationSettings::RbRev5)
                settings.RbRev6 = false;
            if (flag && p.flag == &StationSettings::RbRev6)
                settings.RbRev5 = false;
            return true;
        }
        case Form::ItemIndex: {
            long long index = -1;
            // The range is checked while the index is still a long long, so a huge stored number
            // cannot wrap into a valid position.
            if (!ParseInt(value, index) || index < 0 || index >= static_cast<long long>(p.itemCount))
                return false;
            settings.*(p.text) = std::string(p.items[index]);
            return true;
        }
        case Form::SpinValue:
            return ParseSpinValue(value, settings.SEParam);
        }
    }
    return false;
}
