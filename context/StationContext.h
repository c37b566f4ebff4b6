#pragma once
// What a procedure works with: the operator's side, the shared state, the clock, the
// links to the devices and the action list. The station builds it once and hands it to
// every procedure; a new device joins the station here.
#include "core/Actions.h"
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"
#include "context/StationDevices.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>


// A unit whose settings block the station holds: its run on the station, its number if
// one was entered, the copy on disk and when the block was read.
struct UnitSettingsOrigin {
    std::string unitRun;
    std::string unitNumber;
    std::string copy;
    std::int64_t readSeconds = 0;

    bool operator==(const UnitSettingsOrigin&) const = default;
};

// Runs one action of the action list and keeps the record of its end: what a button
// does, and what check-all does for each of its tests.
class ActionRunner {
public:
    virtual void RunAction(const ActionInfo& action) = 0;
    // The test-firmware load is about to send its first command: the unit's run begins
    // (with the number given, if any), and the station keeps on disk that this unit's
    // block is being read. Raises StationError when that cannot be kept; nothing has
    // reached the chip then.
    virtual void BeginUnitRead() = 0;
    // The unit a copy of a unit's EEPROM was read from, as the journal says; none when
    // it does not.
    virtual std::optional<UnitSettingsOrigin> UnitOfCopy(const std::string& copy) = 0;

protected:
    ~ActionRunner() = default;
};

// What an action tells the verdict journal besides its verdict.
struct ActionNotes {
    std::string firmwareFile;  // a load: the firmware file it loaded
    std::string eepromBackup;  // the test-firmware load: the backup of the unit's settings
    std::string eepromBackupError;  // why that backup could not be kept; empty when it was
    // The test-firmware load read the whole EEPROM (so the block held now is this unit's,
    // valid or not).
    bool eepromRead = false;
    std::int64_t eepromReadSeconds = 0;  // when, on the records' calendar
    // The working-firmware load: the copy whose settings block it wrote (held since a
    // test-firmware load, or chosen by the operator); empty for the factory settings.
    std::string eepromRestoredFrom;

    // The test-firmware load: the number the operator gave the unit (trimmed, cleaned),
    // when the station asks for it; `loadCancelled` when the operator cancelled the
    // question instead, and nothing was done.
    std::optional<std::string> unitNumber;
    bool loadCancelled = false;
    // The test-firmware load: its unit run began before the chip was touched.
    bool unitRunBegun = false;
    // The working-firmware load wrote the block of a unit that waited for it: the load
    // continues that unit's run (its journal row carries its run and number).
    std::optional<UnitSettingsOrigin> continuedUnit;
    // Records of units that could not be read, named by the question the operator answered:
    // set aside once the load has ended well.
    std::vector<std::string> unreadableUnitRecords;

    // Why the action failed, where the procedure knows it better than its last log line.
    std::string reason;
    // What was measured.
    std::optional<int> unitResultCode;  // low byte of the unit's done status
    std::optional<int> packetsSent;     // power-line link test
    std::optional<int> packetsLost;
    std::optional<int> faultyMessages;  // message test: faulty messages the receiver took, both series
    std::optional<int> seParam;         // line adjustment: the parameter sent (0..7)
    std::string adjustmentOutcome;      // "прервана оператором", "закончена УОО, код N", ...
    // The operator's answer ended the unit's operation (the frame's answer step ran).
    bool operatorStopped = false;
};


// What the station remembers between actions.
struct StationMemory {
    // The identification the programmer last answered in this program (the device
    // check asks for it); empty until then.
    std::string programmerId;
    // The unit on the station now: its run and its number; empty before the first record.
    std::string unitRun;
    std::string unitNumber;
    // Whose block the state's EEPROM image holds, once a test-firmware load read a valid
    // one in this program.
    std::optional<UnitSettingsOrigin> heldBlock;
    // The working-firmware load writes the settings block of this copy instead of the
    // one held (the "Система" menu's load from a copy, --eeprom-from); empty: none.
    std::string settingsCopy;
};

class NetController;
class Stand;
class TAVRLoader;
class UooChannel;
class UpoLink;

struct StationContext {
    Shell& shell;
    StationState& state;
    Clock& clock;
    Stand& stand;
    TAVRLoader& AVRLoader;
    UooChannel& uoo;
    NetController& net;  // the stand's power-line network controller
    const StationFiles& files;
    // The action list in its order, for the sequence that runs the tests in a row.
    std::span<const ActionInfo> actions;
    ActionRunner& runner;
    ActionNotes& notes;
    UpoLink& upo;  // the telephone-message receiver
    // The calendar the station's records use; the EEPROM backups are named by it too, so
    // on the virtual station every record tells the same (virtual) time.
    WallClock& wallClock;
    StationMemory& memory;
};
