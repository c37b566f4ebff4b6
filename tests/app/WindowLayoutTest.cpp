// The window as the operator sees it: caption, size, every control where the design
// puts it, with its caption and font; the menu and the action list.
#include "LayoutChecks.h"
#include "WindowFixture.h"

#include "app/AbortDialog.h"
#include "app/MetodDialog.h"
#include "app/SetupDialog.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include "app/FileNameEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>

#include <cstdlib>

namespace {

using WindowLayout = WindowFixture;

// One row of the design. The coordinates are relative to the widget's parent, and an empty text is
// a real expectation (no caption), unlike nullptr.
struct Placed {
    const char* name;
    int x, y, w, h;
    const char* text;  // nullptr: not checked
};

// Looks the widget up by object name at any depth below root. The type is part of the search: a
// widget with the right name but another class is not found. A miss is recorded as a failure and
// returned as null, so a caller that goes on to use the pointer must check it.
template <typename Widget = QWidget>
Widget* Find(QObject* root, const char* name)
{
    auto* w = root->findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Finds the widget by name, then compares its geometry and, if the row has a text, its caption.
// The trace puts the control's name into each failure, as many rows share these lines.
void ExpectPlaced(QObject* root, const Placed& p)
{
    SCOPED_TRACE(p.name);
    QWidget* w = Find(root, p.name);
    // Find has already recorded the failure; returning here lets the remaining rows still be
    // checked.
    if (!w)
        return;
    EXPECT_EQ(w->geometry(), QRect(p.x, p.y, p.w, p.h));
    if (p.text) {
        // QWidget has no common text accessor, so the caption is fetched by class: buttons and
        // check boxes, labels, group titles. For another class the string stays empty, and a row
        // expecting a caption fails.
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        EXPECT_EQ(text.toStdString(), p.text);
    }
}

TEST_F(WindowLayout, MainWindowControlsSitWhereTheDesignPutsThem)
{
    auto window = MakeWindow();
    EXPECT_EQ(window->windowTitle().toStdString(), "Программа тестирования УОО PN410R");
    // The client area only. The menu bar and the frame come on top of it, so the size of the
    // window itself would depend on the platform.
    EXPECT_EQ(window->centralWidget()->size(), QSize(776, 519));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the border is fixed";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    // The tests stand in rows 32 pixels apart, button at x = 8 and result label at x = 216; the
    // first row holds two load buttons instead. The labels are empty until a test has run. The
    // group box and the progress bar end on the same line: 432 + 81 = 488 + 25 = 513.
    const Placed controls[] = {
        {"MmLog", 416, 0, 360, 481, nullptr},
        {"ProgressBar", 416, 488, 360, 25, nullptr},
        {"BtPN420", 8, 0, 185, 25, "Загрузка PN420"},
        {"BtProbe20", 216, 0, 185, 25, "Загрузка Probe20"},
        {"BtPower", 8, 32, 185, 25, "Источник питания"},
        {"STPower", 216, 32, 185, 25, ""},
        {"BtGeneric", 8, 64, 185, 25, "Общий тест"},
        {"STGeneric", 216, 64, 185, 25, ""},
        {"BtKeyboard", 8, 96, 185, 25, "Клавиатура"},
        {"STKeyboard", 216, 96, 185, 25, ""},
        {"BtIndication", 8, 128, 185, 25, "Индикация"},
        {"STIndication", 216, 128, 185, 25, ""},
        {"BtSound", 8, 160, 185, 25, "Звук"},
        {"STSound", 216, 160, 185, 25, ""},
        {"BtTrinket", 8, 192, 185, 25, "Брелок"},
        {"STTrinket", 216, 192, 185, 25, ""},
        {"BtLineMsg", 8, 224, 185, 25, "Передача сообщений"},
        {"STLineMsg", 216, 224, 185, 25, ""},
        {"BtLine", 8, 256, 185, 25, "Телефонная линия"},
        {"STLine", 216, 256, 185, 25, ""},
        {"BtSensor", 8, 288, 185, 25, "Шлейфы"},
        {"STSensor", 216, 288, 185, 25, ""},
        {"BtRelay", 8, 320, 185, 25, "Реле"},
        {"STRelay", 216, 320, 185, 25, ""},
        {"BtNet", 8, 352, 185, 25, "Связь по сети питания"},
        {"STNet", 216, 352, 185, 25, ""},
        {"BtAll", 8, 384, 185, 25, "Проверить все"},
        {"STAll", 216, 384, 185, 25, ""},
        {"GBAdjust", 8, 432, 393, 81, "Технологические проверки"},
    };
    for (const Placed& p : controls)
        ExpectPlaced(window.get(), p);

    // The group's rows keep the design's places among themselves; the style may move
    // them all down together, below its caption (GroupedControlsAreBelowTheCaption).
    const int down = window->Button8->y() - 16;
    // The design has Button8 at y = 16 inside the group. If the style puts it at 20, down is 4,
    // and the second row is expected at 52 instead of 48. The shift may not be negative, which
    // would push the row up into the caption.
    EXPECT_GE(down, 0);
    // These coordinates count from the group box, not from the window, as the controls are its
    // children.
    const Placed grouped[] = {
        {"Button8", 8, 16 + down, 81, 25, "Прием"},
        {"Button1", 104, 16 + down, 81, 25, "Передача"},
        {"BtLineAdjust", 8, 48 + down, 177, 25, "Передача в линию"},
    };
    for (const Placed& p : grouped)
        ExpectPlaced(window->GBAdjust, p);

    // For the two check boxes only place and caption are compared, not their size. They share the
    // shift of the rows beside them.
    auto* cycles = Find<QAbstractButton>(window.get(), "CBCycles");
    EXPECT_EQ(cycles->pos(), QPoint(264, 19 + down));
    EXPECT_EQ(cycles->text().toStdString(), "Циклически");
    auto* reduce = Find<QAbstractButton>(window.get(), "CBNetReduce");
    EXPECT_EQ(reduce->pos(), QPoint(264, 51 + down));
    EXPECT_EQ(reduce->text().toStdString(), "Ослабление");
    EXPECT_EQ(window->SEParam->pos(), QPoint(200, 48 + down));
    EXPECT_EQ(window->SEParam->minimum(), 0);
    EXPECT_EQ(window->SEParam->maximum(), 7);
    EXPECT_EQ(window->SEParam->toolTip().toStdString(), "Частота генерации");
    EXPECT_EQ(window->Button8->toolTip().toStdString(), "Прием по сети");
    EXPECT_EQ(window->Button1->toolTip().toStdString(), "Передача в сеть");
    // isHidden asks about the bar's own state; isVisible would also be false for a bar that merely
    // sits in a window not shown yet.
    EXPECT_TRUE(window->ProgressBar->isHidden());
    EXPECT_FALSE(window->ProgressBar->isTextVisible()) << "the bar shows no percentage";
    EXPECT_TRUE(window->MmLog->isReadOnly());
    EXPECT_EQ(window->MmLog->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(WindowLayout, NoControlCoversAnotherOrLeavesItsWindow)
{
    auto window = MakeWindow();
    {
        SCOPED_TRACE("main window");
        // The central widget's own rectangle is the limit, so the menu bar above it plays no part.
        ExpectControlsApart(window->centralWidget(), window->centralWidget()->rect());
    }
    {
        SCOPED_TRACE("settings dialog");
        // The limit is the design's size, written out, and not the dialog's current rectangle: a
        // dialog that had grown to fit its controls would otherwise pass.
        ExpectControlsApart(window->SFSetup, QRect(0, 0, 291, 433));
    }
    // The dialog still lists its controls top to bottom, OK last.
    const QWidget* order[] = {window->SFSetup->LbRQNum,   window->SFSetup->EdRQNum,     window->SFSetup->LbLPT,
                              window->SFSetup->EdLPT,     window->SFSetup->LbCOM,       window->SFSetup->CmBCOM,
                              window->SFSetup->LbBaudRate, window->SFSetup->CmBBaudRate, window->SFSetup->FESetupProbe20,
                              window->SFSetup->FESetupPN420, window->SFSetup->CBSound,  window->SFSetup->CBNoQuestion,
                              window->SFSetup->CBSaveEEPROM, window->SFSetup->CBCheckAll, window->SFSetup->CBProtect,
                              window->SFSetup->GbPN410RType, window->SFSetup->BtSOk};
    // Compares each control with the one before it. The comparison is strict, so two of them on
    // the same line fail as well.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_GT(order[i]->y(), order[i - 1]->y()) << order[i]->objectName().toStdString();
}

TEST_F(WindowLayout, WindowIsCentredWithItsMenu)
{
    auto window = MakeWindow();
    // The available area leaves out task bars and the like, so the window is centred in what the
    // operator can actually use.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame geometry includes the title bar and the menu. Centring by the central widget alone
    // would leave the window too low by part of their height.
    const QPoint offCentre = window->frameGeometry().center() - area.center();
    // One pixel of slack, because QRect::center() rounds to whole pixels and an odd difference in
    // size cannot be split evenly.
    EXPECT_LE(std::abs(offCentre.x()), 1);
    EXPECT_LE(std::abs(offCentre.y()), 1);
}

TEST_F(WindowLayout, FontsAreTheDesignsInPixels)
{
    auto window = MakeWindow();
    // One or two widgets stand for each font: the window's plain font, the bold buttons, and the
    // result labels and log. The dialogs' buttons are included because they are windows of their
    // own.
    const struct {
        QWidget* widget;
        const char* family;
        int pixels;
        bool bold;
    } cases[] = {
        {window.get(), "Verdana", 13, false},
        {window->Buttons[2], "Verdana", 13, true},
        {window->ResultLabels[0], "Times New Roman", 16, true},
        {window->MmLog, "Times New Roman", 16, true},
        {window->SFAbort->BtOK, "Verdana", 13, true},
        {window->SFMetod->BtMCancel, "Verdana", 13, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        // family() gives the name that was asked for, not the font the machine found for it; that
        // is the concern of the next test.
        EXPECT_EQ(c.widget->font().family().toStdString(), c.family);
        // pixelSize() is -1 for a font set in points, so this also proves that the size is in
        // pixels and does not change with the screen's resolution.
        EXPECT_EQ(c.widget->font().pixelSize(), c.pixels);
        EXPECT_EQ(c.widget->font().bold(), c.bold);
    }
}

TEST_F(WindowLayout, DesignFontsResolveToTheSameFreeFontsOnEveryStation)
{
    auto window = MakeWindow();
    const struct {
        QWidget* widget;
        const char* resolved;
    } cases[] = {
        {window->MmLog, "Liberation Serif"},     // "Times New Roman"
        {window->ResultLabels[0], "Liberation Serif"},
        {window->Buttons[0], "DejaVu Sans"},     // "Verdana"
        {window.get(), "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        // The requested family is the key under which the substitutes are registered.
        const QString design = c.widget->font().family();
        // The mapping comes first, whatever the machine's own font configuration says.
        ASSERT_FALSE(QFont::substitutes(design).isEmpty());
        // compare() returns 0 for equal strings. Case is ignored, as Qt does when it matches
        // family names.
        EXPECT_EQ(QFont::substitutes(design).front().compare(QLatin1String(c.resolved), Qt::CaseInsensitive), 0)
            << QFont::substitutes(design).front().toStdString();
        // Substitutes are only consulted when the requested family is missing, so with the real
        // font present the resolved name would rightly be another one.
        if (QFontDatabase::hasFamily(design))
            continue;  // the design's own font is installed; it is used then
        if (!QFontDatabase::hasFamily(QString::fromLatin1(c.resolved)))
            continue;  // not installed here (scripts/deps installs it)
        // QFontInfo describes the font actually in use, whereas QFont only repeats the request.
        // This is the one check here that depends on what is installed.
        EXPECT_EQ(QFontInfo(c.widget->font()).family().toStdString(), c.resolved);
    }
}

TEST_F(WindowLayout, StandardDialogsSpeakRussian)
{
    // Qt's own texts: the file dialog of "...", the buttons of the message boxes.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open").toStdString(), "Открыть");
    // translate() returns the source text when no translation is loaded, so a missing translator
    // shows up as the English word.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Отмена");
    // The box is built but not shown, so the catcher does not see it; its standard buttons get
    // their captions as they are created.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ошибка"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The '&' marks the shortcut letter, and its place belongs to the translation, so it is
    // removed before comparing.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).toStdString(), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')).toStdString(), "Нет");
}

TEST_F(WindowLayout, MenuHoldsSettingsDeviceCheckReportCopyLoadTheTwoSwitchesSeparatorAndExit)
{
    auto window = MakeWindow();
    const QList<QAction*> menus = window->menuBar()->actions();
    // ASSERT, as the menu is indexed next; the size check on the items below guards their loop in
    // the same way.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text().toStdString(), "Система");
    const QList<QAction*> items = menus[0]->menu()->actions();
    // In the order of the menu. Only the two switches can be ticked; whether they are ticked at
    // the start is not checked here.
    const struct {
        const char* text;  // nullptr: the separator
        bool checkable;
    } expected[] = {
        {"Параметры...", false},
        {"Проверка устройств", false},
        {"Отчёт о проверках", false},
        {"Загрузка PN420 из копии…", false},
        {"Запрашивать номер УОО", true},
        {"Проверять запись", true},
        {nullptr, false},
        {"Выход", false},
    };
    // The cast avoids comparing Qt's signed size with the unsigned std::size.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const QAction* item = items[static_cast<qsizetype>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(item->isSeparator(), expected[i].text == nullptr);
        // A separator has no text, so its row expects the empty string, and nullptr is not handed
        // to the comparison.
        EXPECT_EQ(item->text().toStdString(), expected[i].text ? expected[i].text : "");
        EXPECT_EQ(item->isCheckable(), expected[i].checkable);
    }
}

TEST_F(WindowLayout, DialogsCarryTheirControls)
{
    auto window = MakeWindow();
    // The sizes are those of the client area, the same space in which the controls are placed
    // below.
    EXPECT_EQ(window->SFAbort->size(), QSize(385, 168));
    EXPECT_TRUE(window->SFAbort->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->SFMetod->size(), QSize(341, 168));
    EXPECT_TRUE(window->SFMetod->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->SFMetod->windowTitle().toStdString(), "Методика");
    EXPECT_EQ(window->SFSetup->size(), QSize(291, 433));
    EXPECT_EQ(window->SFSetup->windowTitle().toStdString(), "Параметры тестирования");

    // Until a run fills it in, the label holds the design's text, which here is its own name; the
    // same goes for STMetod below.
    const Placed abort[] = {
        {"STInfo", 16, 16, 353, 81, "STInfo"},
        {"BtOK", 48, 104, 121, 25, "OK"},
        {"BtCancel", 208, 104, 121, 25, "Прервать"},
    };
    for (const Placed& p : abort)
        ExpectPlaced(window->SFAbort, p);
    EXPECT_TRUE(window->SFAbort->BtOK->isDefault());
    // OK is the default button and yet starts out disabled. A run that wants it has to call
    // SetAbortOkEnabled(true) first, as the behaviour tests do before they click it.
    EXPECT_FALSE(window->SFAbort->BtOK->isEnabled());

    const Placed metod[] = {
        {"STMetod", 16, 16, 305, 65, "STMetod"},
        {"BtMOk", 24, 96, 121, 25, "OK"},
        {"BtMCancel", 192, 96, 121, 25, "Прервать"},
    };
    for (const Placed& p : metod)
        ExpectPlaced(window->SFMetod, p);

    SetupDialog* setup = window->SFSetup;
    // QAbstractButton is the common base of check boxes, radio buttons and push buttons, so one
    // table serves them all. Protection is the only box ticked by design, and neither revision is
    // chosen beforehand. BtSOk is there for its caption; an ordinary push button is not checked
    // anyway.
    const struct {
        QAbstractButton* button;
        const char* text;
        bool checked;
    } checks[] = {
        {setup->CBSound, "Звук УПО", false},
        {setup->CBNoQuestion, "Не запрашивать подтверждение", false},
        {setup->CBSaveEEPROM, "Сохранять настройки УОО", false},
        {setup->CBCheckAll, "Проверять всё", false},
        {setup->CBProtect, "Установить защиту", true},
        {setup->RbRev5, "Rev5 и ниже", false},
        {setup->RbRev6, "Rev6 и выше", false},
        {setup->BtSOk, "OK", false},
    };
    for (const auto& c : checks) {
        EXPECT_EQ(c.button->text().toStdString(), c.text);
        EXPECT_EQ(c.button->isChecked(), c.checked) << c.text;
    }
    EXPECT_EQ(setup->GbPN410RType->title().toStdString(), "тип PN410R");
    EXPECT_EQ(setup->LbRQNum->text().toStdString(), "Номер УПО RQ550L");
    EXPECT_EQ(setup->LbLPT->text().toStdString(), "Порт LPT (Hex)");
    EXPECT_EQ(setup->LbCOM->text().toStdString(), "Порт COM");
    EXPECT_EQ(setup->LbBaudRate->text().toStdString(), "Скорость (бит/с)");
    EXPECT_EQ(setup->LbSetupProbe20->text().toStdString(), "Probe20:");
    EXPECT_EQ(setup->LbSetupPN420->text().toStdString(), "PN420:");
    // Eight entries, so the index runs from 0 to 7 and entry n is named COM(n+1): the last, 7, is
    // COM8. The settings file stores this index, so reordering the list would change the meaning
    // of files already saved.
    EXPECT_EQ(setup->CmBCOM->count(), 8);
    EXPECT_EQ(setup->CmBCOM->itemText(7).toStdString(), "COM8");
    // Not editable, so the port can only be one of the listed names and has an index to be saved
    // by.
    EXPECT_FALSE(setup->CmBCOM->isEditable());
    EXPECT_EQ(setup->CmBBaudRate->count(), 2);
    // The design's rate. The other of the two entries is 115200, the one the settings test selects
    // with index 1.
    EXPECT_EQ(setup->CmBBaudRate->currentText().toStdString(), "19200");
    // Two filters, separated by ";;" as Qt's file dialog expects; the first is the one offered at
    // the start.
    EXPECT_EQ(setup->FESetupProbe20->DialogFilter().toStdString(), "Hex files (*.hex);;All files (*.*)");
    // Enter in the dialog therefore works as OK, which takes the edits over.
    EXPECT_TRUE(setup->BtSOk->isDefault());
}

}  // namespace
