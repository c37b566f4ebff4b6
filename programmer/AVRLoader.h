#pragma once
// TAVRLoader drives a serial in-system programmer for AVR microcontrollers: the link
// to the programmer, programming mode, flash, EEPROM, fuse and lock bits, and the
// one-byte SPI relay through which the station talks to the unit's test firmware.
//
// Every programmer command is one round trip through ExecuteCmd: the command bytes
// are written, an optional pause passes, and a fixed number of reply bytes is read
// within the line timeouts. Most commands answer with the acknowledgement 0x0D.
//
// Errors are StationError carrying the operator's (Russian) text. Every chip
// operation (programming mode, version, signature, erase, memory, fuses) recovers the
// same way before passing an error on: it leaves programming mode, closes the link,
// and raises the same text again, so the next operation starts from a clean link.
// SPI has no such recovery and leaves the link open.
//
// Files: AVRLoaderLink.cpp (link, ExecuteCmd, SPI), AVRLoaderChipTable.cpp,
// AVRLoaderProgramming.cpp (programming mode, version, signature),
// AVRLoaderMemory.cpp (erase, flash, EEPROM), AVRLoaderFuses.cpp.
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "programmer/ChipTypes.h"
#include "programmer/MemIniFile.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Supply voltage of the target.
enum TUccType : std::uint8_t { ut5v = 0, ut3v = 1 };

class TAVRLoader {
public:
    using TAVRProgressEvent = std::function<void(TAVRLoader* Sender, int MaxPosition, int CurPosition)>;

    // Line settings and timeouts of every link this program opens to a programmer;
    // shared by all instances, as the rate is (BaudRate reads and writes it here).
    static SerialLineSettings LineSettings;
    static const SerialTimeouts LineTimeouts;

    static constexpr std::uint8_t Ack = 0x0D;

    // The port factory and the clock must outlive the object.
    TAVRLoader(SerialPortFactory& ports, Clock& clock);
    ~TAVRLoader();
    TAVRLoader(const TAVRLoader&) = delete;
    TAVRLoader& operator=(const TAVRLoader&) = delete;

    // --- Link -------------------------------------------------------------------
    bool GetActive() const { return FActive; }
    void SetActive(bool value);
    const std::string& GetPortName() const { return FPortName; }
    void SetPortName(const std::string& value);
    int GetBaudRate() const;
    void SetBaudRate(int value);

    // One command round trip; true when exactly reply.size() bytes arrived.
    // The link must be open.
    bool ExecuteCmd(std::span<const std::uint8_t> command, std::span<std::uint8_t> reply, int pauseMs);
    // The same with the reply read back into the command buffer, the way every chip
    // operation sends its commands. Lengths beyond the buffer are refused.
    bool ExecuteCmd(std::span<std::uint8_t> buffer, int commandLength, int replyLength, int pauseMs);
    // Raises the system's text for the last system error.
    [[noreturn]] void ThrowLastError();
    // Relays one byte to the target's SPI bus and returns the byte clocked back.
    // Opens the link when it is closed and leaves it open.
    std::uint8_t SPI(std::uint8_t value);

    // --- Chip table -------------------------------------------------------------
    TChipType GetChipType() const { return FChipType; }
    void SetChipType(TChipType value);
    void CheckFeatureLoaded();
    static std::string GetSectionName(TChipType chipType);
    int GetSizeFlash() const;
    int GetSizeEEPROM() const;
    int GetPages() const;
    int GetFuseNum(const std::string& keyName) const;
    static std::string GetFuseName(TFuseItem item);
    std::string GetSignatureTemplate() const;
    // The device code (TYPE2) of the current chip, low byte.
    std::uint8_t GetDeviceCode() const { return FDeviceCode; }

    // --- Programming mode and signature -----------------------------------------
    bool GetProgramming() const { return FProgramming; }
    void SetProgramming(bool value);
    TUccType GetUccType() const { return FUccType; }
    void SetUccType(TUccType value);
    bool GetEraseBeforeWrite() const { return FEraseBeforeWrite; }
    void SetEraseBeforeWrite(bool value);
    bool GetIgnoreSignature() const { return FIgnoreSignature; }
    void SetIgnoreSignature(bool value) { FIgnoreSignature = value; }
    std::string GetVersion();
    std::string GetSignatureReal();

    // --- Flash, EEPROM, erase ---------------------------------------------------
    // count is the number of image bytes offered or wanted; the chip's size bounds it
    // too. A buffer smaller than what count makes the operation touch is refused
    // before anything is sent (ReadFlash stores whole words: count rounded up to even).
    void ChipErase();
    int ReadEEPROM(std::span<std::uint8_t> buffer, int count);
    int WriteEEPROM(std::span<const std::uint8_t> buffer, int count);
    int ReadFlash(std::span<std::uint8_t> buffer, int count);
    int WriteFlash(std::span<const std::uint8_t> buffer, int count);
    // The same on Intel HEX lines.
    int ReadEEPROM(std::vector<std::string>& lines);
    int WriteEEPROM(const std::vector<std::string>& lines);
    int ReadFlash(std::vector<std::string>& lines);
    int WriteFlash(const std::vector<std::string>& lines);

    // --- Fuse and lock bits -----------------------------------------------------
    TFuseItems GetFuses() const { return FFuses; }
    void SetFuses(TFuseItems value);
    void WriteFuse();
    void ReadFuse();

    // --- Intel HEX --------------------------------------------------------------
    void BinToHex(std::vector<std::string>& lines, std::span<const std::uint8_t> image, int length) const;
    int HexToBin(const std::vector<std::string>& lines, std::span<std::uint8_t> image, int length) const;
    int HexToBin(const std::vector<std::string>& lines, int length) const;

    // --- Progress ---------------------------------------------------------------
    const TAVRProgressEvent& GetOnAVRProgress() const { return FOnAVRProgress; }
    void SetOnAVRProgress(TAVRProgressEvent handler) { FOnAVRProgress = std::move(handler); }

private:
    // How a failing chip operation leaves programming mode before closing the link.
    enum class Leave { BySending, ByClearing };
    // Runs body under the recovery rule.
    void Recovering(Leave leave, const std::function<void()>& body);

    // Sends a command in place and tells whether the single reply byte is 0x0D.
    bool CommandAcknowledged(std::initializer_list<std::uint8_t> command, int pauseMs);
    void Progress(int maxPosition, int curPosition);
    void StartMemoryOperation(int size);
    void CheckSignature();
    bool WordAddressed() const { return (FDeviceCode & 0x40) != 0; }
    int PageSize() const;
    void ClosePort();

    SerialPortFactory& ports_;
    Clock& clock_;

    bool FActive = false;
    std::unique_ptr<SerialPort> FPortHandle;
    std::string FPortName;
    bool FProgramming = false;
    bool FTableLoaded = false;
    TUccType FUccType = ut5v;
    TMemIniFile FChipTable;
    TChipType FChipType = ctUnknown;
    std::uint8_t FDeviceCode = 0;
    std::string FSection;
    TAVRProgressEvent FOnAVRProgress;
    bool FEraseBeforeWrite = false;
    bool FIgnoreSignature = false;
    TFuseItems FFuses;
};
