// The stored settings as the window reads them back from the settings store: one
// "name=value" a line, each value applied to its control or refused. Whatever was
// applied, the settings hold values their controls can show, and storing them and
// reading them back gives the same settings.
#include "core/Settings.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

bool Holds(const StationSettings& s)
{
    const auto listed = [](const auto& items, const std::string& value) {
        return std::find(std::begin(items), std::end(items), value) != std::end(items);
    };
    return listed(kComPorts, s.CmBCOM) && listed(kBaudRates, s.CmBBaudRate) && s.SEParam >= kSEParamMin &&
           s.SEParam <= kSEParamMax && !(s.RbRev5 && s.RbRev6) && !s.CBCycles;
}

bool Same(const std::vector<StoredValue>& a, const std::vector<StoredValue>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const StoredValue& x, const StoredValue& y) { return x.name == y.name && x.value == y.value; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    StationSettings settings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const StationSettings before = settings;
        const bool applied = ApplyStoredValue(settings, line.substr(0, equals), line.substr(equals + 1));
        if (!applied)
            FUZZ_CHECK(Same(StoredValuesOf(settings), StoredValuesOf(before)));
        FUZZ_CHECK(Holds(settings));
    }

    const std::vector<StoredValue> stored = StoredValuesOf(settings);
    FUZZ_CHECK(stored.size() == StoredValueNames().size());
    StationSettings reread;
    for (const StoredValue& v : stored)
        FUZZ_CHECK(ApplyStoredValue(reread, v.name, v.value));
    FUZZ_CHECK(Same(StoredValuesOf(reread), stored));
    return 0;
}
