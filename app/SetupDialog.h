#pragma once
// The settings dialog SFSetup. Its controls are the settings: the program reads them
// whenever it needs a value.
#include "core/Settings.h"

#include <QDialog>

class FileNameEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Station;

class SetupDialog : public QDialog {
    Q_OBJECT
public:
    SetupDialog(Station& station, QWidget* parent);

    // Reads and writes the dialog's part of the settings.
    void ReadInto(StationSettings& settings) const;
    void Apply(const StationSettings& settings);

    QLabel* LbRQNum = nullptr;
    QLineEdit* EdRQNum = nullptr;
    QLabel* LbLPT = nullptr;
    QLineEdit* EdLPT = nullptr;
    QLabel* LbCOM = nullptr;
    QComboBox* CmBCOM = nullptr;
    QLabel* LbBaudRate = nullptr;
    QComboBox* CmBBaudRate = nullptr;
    QLabel* LbSetupProbe20 = nullptr;
    FileNameEdit* FESetupProbe20 = nullptr;
    QLabel* LbSetupPN420 = nullptr;
    FileNameEdit* FESetupPN420 = nullptr;
    QCheckBox* CBSound = nullptr;
    QCheckBox* CBNoQuestion = nullptr;
    QCheckBox* CBSaveEEPROM = nullptr;
    QCheckBox* CBCheckAll = nullptr;
    QCheckBox* CBProtect = nullptr;
    QGroupBox* GbPN410RType = nullptr;
    QRadioButton* RbRev5 = nullptr;
    QRadioButton* RbRev6 = nullptr;
    QPushButton* BtSOk = nullptr;
};

// Sets a pair of radio buttons, "neither" included, which an exclusive pair refuses.
void SetRadioPair(QRadioButton* first, bool firstChecked, QRadioButton* second, bool secondChecked);
