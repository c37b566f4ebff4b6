#pragma once
// The units between their two loads, kept on disk across a restart of the program: one
// record a unit, in the folder units-waiting/ of the data folder. A record is small text,
// one "name=value" a line:
//
//   state=waiting            (or "reading": the test-firmware load was reading the unit)
//   unit-run=LINE-A-20261218-142307-1-1a2b3c4d
//   unit-number=SN-777
//   copy=/home/op/.local/share/Kelvorn/TestPN420/eeprom/eeprom-20261218-142307.hex
//   read=1766067787          (seconds since 1970: when the block was read, or the read began)
//
// written to a temporary file first and put in place in one step, so a power cut leaves
// the old record or the new one, never a part. A record without a state line is one
// written by an earlier version (unit-waiting.txt, one unit only): a waiting unit.
#include "context/StationContext.h"

#include <optional>
#include <string>
#include <vector>

// Where a unit stands between its two loads.
enum class UnitState {
    Reading,  // its test-firmware load began and has not kept a copy of its block
    Waiting,  // its block is kept in a copy; its working firmware has not been loaded
};

struct UnitOnRecord {
    UnitState state = UnitState::Waiting;
    UnitSettingsOrigin unit;  // Reading: no copy, readSeconds when the read began
    std::string file;         // the record's own file

    bool operator==(const UnitOnRecord&) const = default;
};

// The record's text, and back: the record that `text` holds, or nothing with `problem`
// saying why (the text is the file's whole contents, whatever it may be).
std::string UnitRecordText(const UnitOnRecord& record);
std::optional<UnitOnRecord> ParseUnitRecord(const std::string& text, std::string& problem);

// One record's file. `path` empty: nothing is kept, and nothing waits.
class WaitingUnitFile {
public:
    explicit WaitingUnitFile(std::string path) : path_(std::move(path)) {}

    // The unit of the record, if there is one. A file that cannot be read or does not hold
    // a unit gives none; `problem` then says why (empty when there is simply no file).
    std::optional<UnitSettingsOrigin> Read(std::string* problem = nullptr) const;
    std::optional<UnitOnRecord> ReadRecord(std::string* problem = nullptr) const;
    // Keeps `unit` as waiting, or its read as under way. Raises StationError with the
    // reason on a failure.
    void Keep(const UnitSettingsOrigin& unit) const { Write({UnitState::Waiting, unit, path_}); }
    void Write(const UnitOnRecord& record) const;
    // The record goes. Raises StationError with the reason on a failure.
    void End() const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Every unit between its two loads, one file each, so two units (or two programs on one
// data folder) never take each other's place.
class WaitingUnits {
public:
    // `earlierRecord`: the one-unit file of an earlier version (units-waiting/ is made
    // beside it); empty: nothing is kept.
    explicit WaitingUnits(std::string earlierRecord);

    struct Unreadable {
        std::string file;     // the record; empty when the folder itself could not be read
        std::string problem;  // what the log and the question say of it
    };
    struct Listing {
        std::vector<UnitOnRecord> units;  // oldest first
        std::vector<Unreadable> unreadable;
    };
    Listing List() const;

    // The test-firmware load of `unit` is about to touch the chip.
    void BeginRead(const UnitSettingsOrigin& unit) const;
    // Its block is kept in `unit.copy`: it waits for its working firmware.
    void Keep(const UnitSettingsOrigin& unit) const;
    // The unit run's record goes (its working firmware is in, or it has no block to keep).
    void End(const std::string& unitRun) const;
    // A record that could not be read, once the operator has answered the question that
    // named it: renamed to "….damaged", kept for a look, and asked about no more.
    void SetAside(const std::string& file) const;

    bool Kept() const { return !earlier_.empty(); }
    const std::string& Folder() const { return folder_; }

private:
    std::string RecordPath(const std::string& unitRun) const;

    std::string earlier_;
    std::string folder_;
};

// "УОО № 7 (прогон …)", "УОО без номера (прогон …)".
std::string UnitNamed(const UnitSettingsOrigin& unit);
