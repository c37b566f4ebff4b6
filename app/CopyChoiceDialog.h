#pragma once
// "Загрузка PN420 из копии…": the operator picks the copy of a unit's settings that the
// working-firmware load writes into the chip. The list shows the copies the station keeps,
// newest first, with the unit each was read from and whether its settings block is sound;
// "Другой файл…" takes any file. A copy that will not do is never taken, and the choice
// is confirmed once more before the window runs the load: it overwrites a unit's settings.
#include "context/StationDevices.h"
#include "station/SettingsCopies.h"

#include <QDialog>

#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class CopyChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // Lists the copies in the station's copy folder, with what its journal says of them.
    explicit CopyChoiceDialog(const StationFiles& files, QWidget* parent = nullptr);

    // The copy chosen and confirmed, once the dialog is accepted.
    const std::string& ChosenFile() const { return chosen_; }

    QLabel* LbFolder = nullptr;     // which folder the list shows
    QTreeWidget* Copies = nullptr;  // one row a copy, newest first
    QLabel* LbNote = nullptr;       // what the list leaves out, and why
    QPushButton* BtOtherFile = nullptr;  // "Другой файл…"
    QDialogButtonBox* Buttons = nullptr;  // OK, "Отмена"

    static constexpr int kColumnWhen = 0;
    static constexpr int kColumnNumber = 1;
    static constexpr int kColumnRun = 2;
    static constexpr int kColumnSettings = 3;
    static constexpr int kColumnFile = 4;

public slots:
    void accept() override;

private:
    void Fill(const SettingsCopyListing& listing);
    QString NoteOf(const SettingsCopyListing& listing) const;
    void FollowSelection();
    void ChooseOtherFile();
    // Asks once more, naming the file and its unit; on yes the copy is the choice and
    // the dialog ends.
    void ConfirmAndTake(const SettingsCopyEntry& copy);
    const SettingsCopyEntry* Selected() const;

    std::string folder_;
    std::vector<std::string> journalFolders_;
    std::string waitingUnitFile_;
    std::vector<SettingsCopyEntry> entries_;
    std::string chosen_;
};
