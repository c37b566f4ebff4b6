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

    const int x = 16;
    const int w = 259;
    int y = 8;
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 16);
        y += 17;
        return l;
    };
    auto place = [&](QWidget* wdg, int height = 21) {
        wdg->setGeometry(x, y, w, height);
        y += height + 6;
    };

    LbRQNum = label("LbRQNum", QStringLiteral("Номер УПО RQ550L"));
    EdRQNum = new QLineEdit(this);
    EdRQNum->setObjectName(QStringLiteral("EdRQNum"));
    place(EdRQNum);
    LbRQNum->setBuddy(EdRQNum);

    LbLPT = label("LbLPT", QStringLiteral("Порт LPT (Hex)"));
    EdLPT = new QLineEdit(QStringLiteral("378"), this);
    EdLPT->setObjectName(QStringLiteral("EdLPT"));
    place(EdLPT);

    LbCOM = label("LbCOM", QStringLiteral("Порт COM"));
    CmBCOM = MakeList(this, "CmBCOM", kComPorts);
    place(CmBCOM);

    LbBaudRate = label("LbBaudRate", QStringLiteral("Скорость (бит/с)"));
    CmBBaudRate = MakeList(this, "CmBBaudRate", kBaudRates);
    place(CmBBaudRate);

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
        box->setGeometry(x, y, w, 17);
        y += 22;
        return box;
    };
    CBSound = check("CBSound", QStringLiteral("Звук УПО"), false);
    CBNoQuestion = check("CBNoQuestion", QStringLiteral("Не запрашивать подтверждение"), false);
    CBSaveEEPROM = check("CBSaveEEPROM", QStringLiteral("Сохранять настройки УОО"), false);
    CBCheckAll = check("CBCheckAll", QStringLiteral("Проверять всё"), false);
    CBProtect = check("CBProtect", QStringLiteral("Установить защиту"), true);

    GbPN410RType = new QGroupBox(QStringLiteral("тип PN410R"), this);
    GbPN410RType->setObjectName(QStringLiteral("GbPN410RType"));
    GbPN410RType->setGeometry(x, y, w, 49);
    RbRev5 = new QRadioButton(QStringLiteral("Rev5 и ниже"), GbPN410RType);
    RbRev5->setObjectName(QStringLiteral("RbRev5"));
    RbRev5->setGeometry(8, 20, 117, 17);
    RbRev6 = new QRadioButton(QStringLiteral("Rev6 и выше"), GbPN410RType);
    RbRev6->setObjectName(QStringLiteral("RbRev6"));
    RbRev6->setGeometry(134, 20, 117, 17);
    y += 49 + 10;

    BtSOk = new QPushButton(QStringLiteral("OK"), this);
    BtSOk->setObjectName(QStringLiteral("BtSOk"));
    BtSOk->setFont(ButtonFont());
    BtSOk->setDefault(true);
    BtSOk->setGeometry((291 - 121) / 2, 433 - 25 - 12, 121, 25);
    // OK shares its handler with the progress dialog's OK.
    connect(BtSOk, &QPushButton::clicked, this, [this, &station] {
        station.BtOKClick();
        done(mrOk);
    });
}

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
    CmBCOM->setCurrentIndex(CmBCOM->findText(Q(s.CmBCOM)));
    CmBBaudRate->setCurrentIndex(CmBBaudRate->findText(Q(s.CmBBaudRate)));
    FESetupProbe20->SetFileName(Q(s.FESetupProbe20));
    FESetupPN420->SetFileName(Q(s.FESetupPN420));
    CBSound->setChecked(s.CBSound);
    CBNoQuestion->setChecked(s.CBNoQuestion);
    CBSaveEEPROM->setChecked(s.CBSaveEEPROM);
    CBCheckAll->setChecked(s.CBCheckAll);
    CBProtect->setChecked(s.CBProtect);
    SetRadioPair(RbRev5, s.RbRev5, RbRev6, s.RbRev6);
}
