/*
 * Shows the test settings as controls and carries them to and from a StationSettings. Apply fills
 * the controls and ReadInto copies them back; both name the same fields, so a new setting needs a
 * line in each. The constructor stacks the controls with a running y that its lambdas move down,
 * so the order of the calls is the order on the screen. OK calls the station's handler and closes
 * the dialog, and copying the values out is left to whoever calls ReadInto.
 */
#include "SetupDialog.h"

#include "app/FileNameEdit.h"
#include "app/Fonts.h"
#include "core/Shell.h"
#include "station/Station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The array's length N is deduced from the table, so the list follows it when entries are added.
// Each item is passed with its size because a string_view need not end in a zero byte.
template <std::size_t N>
QComboBox* MakeList(QWidget* parent, const char* name, const std::string_view (&items)[N])
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    for (std::string_view item : items)
        box->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    box->setCurrentIndex(0);
    return box;
}

}  // namespace

// Qt does not let the checked button of an exclusive group be unchecked by itself, so exclusivity
// is lifted for the change and put back after it. That makes both off a state that can be set. If
// both are asked for, the second wins: (true, true) leaves the first off and the second on.
void SetRadioPair(QRadioButton* first, bool firstChecked, QRadioButton* second, bool secondChecked)
{
    first->setAutoExclusive(false);
    second->setAutoExclusive(false);
    first->setChecked(firstChecked && !secondChecked);
    second->setChecked(secondChecked);
    first->setAutoExclusive(true);
    second->setAutoExclusive(true);
}

SetupDialog::SetupDialog(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("SFSetup"));
    setWindowTitle(QStringLiteral("Параметры тестирования"));
    setFixedSize(291, 433);

    // The controls go top to bottom in one column and fill the 433 px exactly: six
    // captioned fields, five check boxes, the revision group and OK at the bottom.
    // The heights are those the style needs to show a control whole (a check box's
    // caption is cut below 20 px), so nothing runs into the next control.
    const int x = 16;
    // The dialog's 291 px less the 16 px margin on either side.
    const int w = 259;
    constexpr int kLabelHeight = 15;
    constexpr int kFieldHeight = 22;
    constexpr int kFieldGap = 3;
    constexpr int kCheckHeight = 20;
    constexpr int kRadioHeight = 20;
    // The top of the next free row. The lambdas below capture it by reference and move it, so a
    // control added between two calls pushes down those after it. A captioned field takes 15 + 22
    // + 3 = 40 px.
    int y = 6;
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, kLabelHeight);
        y += kLabelHeight;
        return l;
    };
    auto place = [&](QWidget* wdg) {
        wdg->setGeometry(x, y, w, kFieldHeight);
        y += kFieldHeight + kFieldGap;
    };

    LbRQNum = label("LbRQNum", QStringLiteral("Номер УПО RQ550L"));
    EdRQNum = new QLineEdit(this);
    EdRQNum->setObjectName(QStringLiteral("EdRQNum"));
    place(EdRQNum);
    LbRQNum->setBuddy(EdRQNum);

    LbLPT = label("LbLPT", QStringLiteral("Порт LPT (Hex)"));
    // This text, like the states given to the check boxes below, stands only until Apply replaces
    // it.
    EdLPT = new QLineEdit(QStringLiteral("378"), this);
    EdLPT->setObjectName(QStringLiteral("EdLPT"));
    place(EdLPT);

    LbCOM = label("LbCOM", QStringLiteral("Порт COM"));
    CmBCOM = MakeList(this, "CmBCOM", kComPorts);
    place(CmBCOM);

    LbBaudRate = label("LbBaudRate", QStringLiteral("Скорость (бит/с)"));
    CmBBaudRate = MakeList(this, "CmBBaudRate", kBaudRates);
    place(CmBBaudRate);

    // One filter serves both file fields; built with its size, as the list items are.
    const QString filter = QString::fromUtf8(kHexFileFilter.data(), static_cast<qsizetype>(kHexFileFilter.size()));
    LbSetupProbe20 = label("LbSetupProbe20", QStringLiteral("Probe20:"));
    FESetupProbe20 = new FileNameEdit(filter, this);
    FESetupProbe20->setObjectName(QStringLiteral("FESetupProbe20"));
    place(FESetupProbe20);

    LbSetupPN420 = label("LbSetupPN420", QStringLiteral("PN420:"));
    FESetupPN420 = new FileNameEdit(filter, this);
    FESetupPN420->setObjectName(QStringLiteral("FESetupPN420"));
    place(FESetupPN420);

    auto check = [&](const char* name, const QString& text, bool checked) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(checked);
        box->setGeometry(x, y, w, kCheckHeight);
        y += kCheckHeight;
        return box;
    };
    CBSound = check("CBSound", QStringLiteral("Звук УПО"), false);
    CBNoQuestion = check("CBNoQuestion", QStringLiteral("Не запрашивать подтверждение"), false);
    CBSaveEEPROM = check("CBSaveEEPROM", QStringLiteral("Сохранять настройки УОО"), false);
    CBCheckAll = check("CBCheckAll", QStringLiteral("Проверять всё"), false);
    CBProtect = check("CBProtect", QStringLiteral("Установить защиту"), true);

    // By here y is 6 + 6 * 40 + 5 * 20 = 346, and the gap makes it 348. OK starts at 400, so the
    // group has 52 px; the radio row and its 3 px take 23, which leaves 29 for the frame's top and
    // bottom margins together.
    y += 2;
    GbPN410RType = new QGroupBox(QStringLiteral("тип PN410R"), this);
    GbPN410RType->setObjectName(QStringLiteral("GbPN410RType"));
    // The radio buttons go below the caption and the frame's top line, wherever the
    // style puts them; the frame closes 3 px below them.
    const QMargins frame = GbPN410RType->contentsMargins();
    const int radioTop = frame.top();
    GbPN410RType->setGeometry(x, y, w, radioTop + kRadioHeight + 3 + frame.bottom());
    // The group box is the parent of both radio buttons, so their positions count from its corner
    // and Qt makes them exclusive with each other. Neither is checked here; both stay off until
    // Apply or a click.
    RbRev5 = new QRadioButton(QStringLiteral("Rev5 и ниже"), GbPN410RType);
    RbRev5->setObjectName(QStringLiteral("RbRev5"));
    RbRev5->setGeometry(8, radioTop, 117, kRadioHeight);
    // Ends at 134 + 117 = 251, which leaves the same 8 px on the right of the 259 px group as on
    // the left.
    RbRev6 = new QRadioButton(QStringLiteral("Rev6 и выше"), GbPN410RType);
    RbRev6->setObjectName(QStringLiteral("RbRev6"));
    RbRev6->setGeometry(134, radioTop, 117, kRadioHeight);

    BtSOk = new QPushButton(QStringLiteral("OK"), this);
    BtSOk->setObjectName(QStringLiteral("BtSOk"));
    BtSOk->setFont(ButtonFont());
    BtSOk->setDefault(true);
    BtSOk->setGeometry((291 - 121) / 2, 433 - 25 - 8, 121, 25);
    // OK shares its handler with the progress dialog's OK.
    connect(BtSOk, &QPushButton::clicked, this, [this, &station] {
        station.BtOKClick();
        done(mrOk);
    });
}

// Copies the controls as they stand, with no check of the typed texts. A list with nothing
// selected gives an empty string, and both revision flags are false when neither radio button is
// on.
void SetupDialog::ReadInto(StationSettings& s) const
{
    s.EdRQNum = S(EdRQNum->text());
    s.EdLPT = S(EdLPT->text());
    s.CmBCOM = S(CmBCOM->currentText());
    s.CmBBaudRate = S(CmBBaudRate->currentText());
    s.FESetupProbe20 = S(FESetupProbe20->FileName());
    s.FESetupPN420 = S(FESetupPN420->FileName());
    s.CBSound = CBSound->isChecked();
    s.CBNoQuestion = CBNoQuestion->isChecked();
    s.CBSaveEEPROM = CBSaveEEPROM->isChecked();
    s.CBCheckAll = CBCheckAll->isChecked();
    s.CBProtect = CBProtect->isChecked();
    s.RbRev5 = RbRev5->isChecked();
    s.RbRev6 = RbRev6->isChecked();
}

void SetupDialog::Apply(const StationSettings& s)
{
    EdRQNum->setText(Q(s.EdRQNum));
    EdLPT->setText(Q(s.EdLPT));
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) then clears
    // the selection. A stored port missing from kComPorts thus shows as blank, and ReadInto
    // returns it as empty rather than as the first entry.
    CmBCOM->setCurrentIndex(CmBCOM->findText(Q(s.CmBCOM)));
    CmBBaudRate->setCurrentIndex(CmBBaudRate->findText(Q(s.CmBBaudRate)));
    FESetupProbe20->SetFileName(Q(s.FESetupProbe20));
    FESetupPN420->SetFileName(Q(s.FESetupPN420));
    CBSound->setChecked(s.CBSound);
    CBNoQuestion->setChecked(s.CBNoQuestion);
    CBSaveEEPROM->setChecked(s.CBSaveEEPROM);
    CBCheckAll->setChecked(s.CBCheckAll);
    CBProtect->setChecked(s.CBProtect);
    // Set as a pair, since setChecked(false) on one exclusive button would not take away a mark
    // left from an earlier Apply.
    SetRadioPair(RbRev5, s.RbRev5, RbRev6, s.RbRev6);
}
