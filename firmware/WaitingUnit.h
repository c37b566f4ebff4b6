#pragma once
// The unit waiting for its working firmware, kept on disk across a restart of the
// program: the one whose test-firmware load read a valid settings block and that has had
// no working-firmware load since. The file is small text, one "name=value" a line:
//
//   unit-run=LINE-A-20261218-142307-1a2b
//   unit-number=SN-777
//   copy=/home/op/.local/share/Kelvorn/TestPN420/eeprom/eeprom-20261218-142307.hex
//   read=1766067787          (seconds since 1970 when the block was read)
//
// written to a temporary file first and put in place in one step, so a power cut leaves
// the old record or the new one, never a part.
#include "context/StationContext.h"

#include <optional>
#include <string>

class WaitingUnitFile {
public:
    // `path` empty: nothing is kept, and nothing waits.
    explicit WaitingUnitFile(std::string path) : path_(std::move(path)) {}

    // The unit waiting, if any. A file that cannot be read or does not hold a unit run and
    // a copy gives none; `problem` then says why (empty when simply no unit waits).
    std::optional<UnitSettingsOrigin> Read(std::string* problem = nullptr) const;
    // Keeps `unit` as the one waiting. Raises StationError with the reason on a failure.
    void Keep(const UnitSettingsOrigin& unit) const;
    // No unit waits any more. Raises StationError with the reason on a failure.
    void End() const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
