#pragma once
// The station's settings are the values of controls (the settings dialog and the
// adjustment group of the main window). The core reads them through this snapshot,
// taken from the controls at the moment of use; its defaults are the design values.
#include <string>
#include <string_view>
#include <vector>

struct StationSettings {
    std::string EdRQNum;
    std::string EdLPT = "378";
    std::string CmBCOM = "COM1";
    std::string CmBBaudRate = "19200";
    std::string FESetupProbe20;
    std::string FESetupPN420;
    bool CBSound = false;
    bool CBNoQuestion = false;
    bool CBSaveEEPROM = false;
    bool CBCheckAll = false;
    bool CBProtect = true;
    bool RbRev5 = false;
    bool RbRev6 = false;
    int SEParam = 0;
    bool CBNetReduce = false;
    bool CBCycles = false;  // never stored: clear at every start
    // "Запрашивать номер УОО" of the "Система" menu: the test-firmware load asks for the
    // unit's number first. Stored apart from the fifteen values (Records/AskUnitNumber).
    bool AskUnitNumber = false;
    // "Проверять запись" of the "Система" menu: each load reads back what it wrote and
    // compares. Off by default; stored beside AskUnitNumber (Records/VerifyWrites).
    bool VerifyWrites = false;
};

// Items of the two drop-down lists, in their order.
inline constexpr std::string_view kComPorts[] = {"COM1", "COM2", "COM3", "COM4",
                                                  "COM5", "COM6", "COM7", "COM8"};
inline constexpr std::string_view kBaudRates[] = {"19200", "115200"};
inline constexpr int kSEParamMin = 0;
inline constexpr int kSEParamMax = 7;

// Browse filter of the two firmware file-name edits, in the "text|mask|text|mask" form.
inline constexpr std::string_view kHexFileFilter = "Hex files (*.hex)|*.hex|All files (*.*)|*.*";

// One stored value: "EdLPT_Text" = "378".
struct StoredValue {
    std::string name;
    std::string value;
};

// The fifteen stored values of the settings, in their order and stored forms.
std::vector<StoredValue> StoredValuesOf(const StationSettings& settings);

// Names of the stored values, in order.
const std::vector<std::string>& StoredValueNames();

// Applies one value read from the store (trimmed first). Returns false, leaving the
// settings unchanged, when the value does not parse for its control.
bool ApplyStoredValue(StationSettings& settings, std::string_view name, std::string_view value);

std::string TrimBlanks(std::string_view text);
