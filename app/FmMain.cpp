#include "station/ActionTable.h"
#include "FmMain.h"

#include "app/AbortDialog.h"
#include "app/CopyChoiceDialog.h"
#include "app/Fonts.h"
#include "app/MetodDialog.h"
#include "app/ReportMenu.h"
#include "app/SettingsStore.h"
#include "app/SetupDialog.h"
#include "app/WindowModal.h"
#include "platform/Utf8Path.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QSpinBox>
#include <QTimer>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A test's label when it passed; anything else after a test (its "Ошибка", or no
// verdict at all) fails an unattended run.
constexpr std::string_view kVerdictPassed = "Верно";

// The window's log keeps this many of the latest lines: some ninety lines a unit, so more
// than two hundred units, beyond any shift; the day's log on disk keeps every line.
constexpr int kLogLinesShown = 20000;

struct ButtonRow {
    int y;
    TActionId action;
    const char* button;
    TActionId rightAction;       // used when rightButton is set
    const char* rightButton;     // the row's right column is a button
    int label;                   // else the result label with this index
};

// The two columns of the window: buttons at x = 8, result labels (or a button) at x = 216.
const ButtonRow kRows[] = {
    {0, TActionId::ActPN420, "BtPN420", TActionId::ActProbe20, "BtProbe20", -1},
    {32, TActionId::ActTPower, "BtPower", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STPower)},
    {64, TActionId::ActTGeneric, "BtGeneric", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STGeneric)},
    {96, TActionId::ActTKeyboard, "BtKeyboard", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STKeyboard)},
    {128, TActionId::ActTIndication, "BtIndication", TActionId::ActExit, nullptr,
     static_cast<int>(TResultLabel::STIndication)},
    {160, TActionId::ActTSound, "BtSound", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STSound)},
    {192, TActionId::ActTTrinket, "BtTrinket", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STTrinket)},
    {224, TActionId::ActLineMsg, "BtLineMsg", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STLineMsg)},
    {256, TActionId::ActTLine, "BtLine", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STLine)},
    {288, TActionId::ActTSensor, "BtSensor", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STSensor)},
    {320, TActionId::ActTRelay, "BtRelay", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STRelay)},
    {352, TActionId::ActTNet, "BtNet", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STNet)},
    {384, TActionId::ActTAll, "BtAll", TActionId::ActExit, nullptr, static_cast<int>(TResultLabel::STAll)},
};

QMessageBox::Icon ToQtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// How far the rows of a group box go down from where the design puts them: the design
// reserves 16 px for the caption; a style that needs more for its caption and frame
// line gets the difference.
int GroupRowsOffset(const QGroupBox* group)
{
    constexpr int kDesignCaptionHeight = 16;
    return std::max(0, group->contentsRect().top() - kDesignCaptionHeight);
}

}  // namespace

TFmMain::TFmMain(StationDevices devices, std::unique_ptr<QSettings> store, FmMainOptions options)
    : options_(std::move(options)),
      operator_(options_.operatorScript),
      scriptedOperator_(options_.unattended),
      store_(std::move(store)),
      station_(*this, devices)
{
    BuildActions();
    BuildWindow();
    BuildMenu();
    CentreOnScreen();

    // The stored settings come back before the start-up, so that the stand is put into
    // its idle state at the address the station is configured for.
    RestoreSettings();
    station_.SetSettingsCopy(options_.settingsCopy);
    station_.FormCreate();

    // Idle-time update of the actions: whenever the event loop is about to wait.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TFmMain::IdleUpdate);

    if (options_.unattended)
        QTimer::singleShot(0, this, &TFmMain::RunQueuedActions);
}

TFmMain::~TFmMain()
{
    if (!settingsSaved_)
        SaveSettings();
    station_.FormDestroy();
}

void TFmMain::BuildActions()
{
    for (const ActionInfo& info : kActionList) {
        auto* action = new QAction(Q(info.caption), this);
        action->setObjectName(Q(info.name));
        action->setData(info.tag);
        if (!info.hint.empty()) {
            action->setToolTip(Q(info.hint));
            action->setStatusTip(Q(info.hint));
        }
        const TActionId id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { station_.Execute(id); });
        actions_[static_cast<std::size_t>(id)] = action;
    }
}

QPushButton* TFmMain::MakeActionButton(TActionId id, const char* name, QWidget* parent, int x, int y, int w, int h)
{
    QAction* action = Action(id);
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, w, h);
    button->setFont(ButtonFont());
    button->setEnabled(action->isEnabled());
    button->setAutoDefault(false);
    // The button follows its action, as an action's client does.
    connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

void TFmMain::BuildWindow()
{
    setObjectName(QStringLiteral("FmMain"));
    setWindowTitle(QStringLiteral("Программа тестирования УОО PN410R"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFont(DesignFont("Verdana", 13));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(776, 519);
    setCentralWidget(client);

    MmLog = new QPlainTextEdit(client);
    MmLog->setObjectName(QStringLiteral("MmLog"));
    MmLog->setGeometry(416, 0, 360, 481);
    MmLog->setFont(DesignFont("Times New Roman", 16, true));
    MmLog->setReadOnly(true);
    MmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmLog->setFocusPolicy(Qt::ClickFocus);
    // A station may stay open for days: the log must not grow without bound.
    MmLog->setMaximumBlockCount(kLogLinesShown);

    ProgressBar = new QProgressBar(client);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(416, 488, 360, 25);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    std::size_t b = 0;
    for (const ButtonRow& row : kRows) {
        Buttons[b++] = MakeActionButton(row.action, row.button, client, 8, row.y, 185, 25);
        if (row.rightButton) {
            Buttons[b++] = MakeActionButton(row.rightAction, row.rightButton, client, 216, row.y, 185, 25);
            continue;
        }
        auto* label = new QLabel(client);
        label->setObjectName(QLatin1String(ResultLabelName(static_cast<TResultLabel>(row.label))));
        label->setGeometry(216, row.y, 185, 25);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(ResultFont());
        ResultLabels[static_cast<std::size_t>(row.label)] = label;
    }

    GBAdjust = new QGroupBox(QStringLiteral("Технологические проверки"), client);
    GBAdjust->setObjectName(QStringLiteral("GBAdjust"));
    GBAdjust->setGeometry(8, 432, 393, 81);
    // The design's rows start 16 px down, below the caption of a frame whose caption
    // sits on its top line. Qt's style may give the caption more room; the rows move
    // down by the difference, so that they stay below the frame's top line.
    const int top = GroupRowsOffset(GBAdjust);
    Button8 = MakeActionButton(TActionId::ActRXPNet, "Button8", GBAdjust, 8, top + 16, 81, 25);
    Button8->setToolTip(Action(TActionId::ActRXPNet)->toolTip());
    Button1 = MakeActionButton(TActionId::ActTRPNet, "Button1", GBAdjust, 104, top + 16, 81, 25);
    Button1->setToolTip(Action(TActionId::ActTRPNet)->toolTip());
    CBCycles = new QCheckBox(QStringLiteral("Циклически"), GBAdjust);
    CBCycles->setObjectName(QStringLiteral("CBCycles"));
    CBCycles->move(264, top + 19);
    CBCycles->adjustSize();
    BtLineAdjust = MakeActionButton(TActionId::ActLineAdjust, "BtLineAdjust", GBAdjust, 8, top + 48, 177, 25);
    SEParam = new QSpinBox(GBAdjust);
    SEParam->setObjectName(QStringLiteral("SEParam"));
    SEParam->setGeometry(200, top + 48, 49, 25);
    SEParam->setRange(kSEParamMin, kSEParamMax);
    SEParam->setValue(0);
    SEParam->setToolTip(QStringLiteral("Частота генерации"));
    CBNetReduce = new QCheckBox(QStringLiteral("Ослабление"), GBAdjust);
    CBNetReduce->setObjectName(QStringLiteral("CBNetReduce"));
    CBNetReduce->move(264, top + 51);
    CBNetReduce->adjustSize();

    SFAbort = new AbortDialog(station_, this);
    SFMetod = new MetodDialog(station_, this);
    SFSetup = new SetupDialog(station_, this);

    // Fixed border: the window is exactly its client area plus the menu.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFmMain::CentreOnScreen()
{
    // After the menu is in place: it is part of the window's height.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TFmMain::BuildMenu()
{
    QMenu* system = menuBar()->addMenu(QStringLiteral("Система"));
    system->setObjectName(QStringLiteral("MainMenuSystem"));
    system->addAction(Action(TActionId::ActSetup));
    system->addAction(Action(TActionId::ActDeviceCheck));
    ActReport = system->addAction(QStringLiteral("Отчёт о проверках"));
    ActReport->setObjectName(QStringLiteral("ActReport"));
    connect(ActReport, &QAction::triggered, this, &TFmMain::ShowReport);
    ActPN420FromCopy = system->addAction(QStringLiteral("Загрузка PN420 из копии…"));
    ActPN420FromCopy->setObjectName(QStringLiteral("ActPN420FromCopy"));
    connect(ActPN420FromCopy, &QAction::triggered, this, &TFmMain::LoadPN420FromCopy);
    ActAskUnitNumber = system->addAction(QStringLiteral("Запрашивать номер УОО"));
    ActAskUnitNumber->setObjectName(QStringLiteral("ActAskUnitNumber"));
    ActAskUnitNumber->setCheckable(true);
    ActVerifyWrites = system->addAction(QStringLiteral("Проверять запись"));
    ActVerifyWrites->setObjectName(QStringLiteral("ActVerifyWrites"));
    ActVerifyWrites->setCheckable(true);
    if (options_.showVirtualStand) {
        ActVirtualStand = system->addAction(QStringLiteral("Виртуальный стенд"));
        ActVirtualStand->setObjectName(QStringLiteral("ActVirtualStand"));
        connect(ActVirtualStand, &QAction::triggered, this, [this] { options_.showVirtualStand(); });
    }
    system->addSeparator();
    system->addAction(Action(TActionId::ActExit));
}

void TFmMain::SetScriptedOperator(bool on, OperatorScript script)
{
    scriptedOperator_ = on;
    operator_ = VirtualOperator(std::move(script));
    // A progress dialog that is up already gets its answer as if it had just come up.
    if (on && SFAbort->isVisible())
        operator_.ProgressShown(station_.Devices().clock.NowNs());
}

void TFmMain::ShowReport()
{
    if (station_.ActionRunning() || station_.State().FPumpMessages)
        return;
    const StationFiles& files = station_.Devices().files;
    const std::string journal = files.journalFolder.empty() ? JoinPath(files.recordsFolder, "journal")
                                                             : files.journalFolder;
    ShowStationReport(this, QString::fromStdString(journal), QString::fromStdString(files.recordsFolder));
}

void TFmMain::LoadPN420FromCopy()
{
    if (station_.ActionRunning() || station_.State().FPumpMessages)
        return;
    CopyChoiceDialog dialog(station_.Devices().files, this);
    if (ExecToWindow(dialog) == QDialog::Accepted)
        station_.ExecutePN420FromCopy(dialog.ChosenFile());
}

void TFmMain::IdleUpdate()
{
    // The report reads the journal the actions write: not while one runs; nor is a copy
    // loaded while another action holds the programmer.
    ActReport->setEnabled(!station_.ActionRunning());
    ActPN420FromCopy->setEnabled(!station_.ActionRunning());
    // While a handler runs, its own locking of the actions stands; a modal dialog of
    // the handler blocks the window anyway.
    if (station_.ActionRunning())
        return;
    for (const ActionInfo& info : kActionList)
        station_.ActionListUpdate(info.id);
}

void TFmMain::RunQueuedActions()
{
    // Each test's verdict as the test left it (a later action, a load that clears every
    // label, must not blank it), in the order the tests ended: check-all's own tests
    // each, then check-all itself.
    station_.AddRecordListener([this](const VerdictRecord& record) {
        for (const ActionInfo& info : kActionList) {
            if (info.name != record.action || !info.label)
                continue;
            if (record.verdict != kVerdictPassed)
                unattendedFailed_ = true;
            unattendedVerdicts_.push_back(std::string(info.labelName) + "=" + record.verdict);
        }
    });
    for (TActionId id : options_.runActions) {
        if (closed_)
            break;  // "Выход" ends the run, as it ends the program
        station_.Execute(id);
    }
    for (const std::string& line : unattendedVerdicts_)
        WriteToLogCopy(line);
    EndUnattendedRun();
}

void TFmMain::EndUnattendedRun()
{
    // Nobody is there to close the window: the run ends here, whatever closed the
    // window before (an "Выход" among the actions leaves it closed but the program
    // running, with no window left that could end it).
    close();
    QCoreApplication::exit(UnattendedExitCode());
}

void TFmMain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    closed_ = true;
    if (!settingsSaved_)
        SaveSettings();
}

void TFmMain::RestoreSettings()
{
    // QSettings reads a section only when it is asked for one, and a damaged part
    // elsewhere in the file would only come to light when the file is written at the
    // end, as a false failure of the save. Reading it all now tells the operator at
    // the start, while the settings can still be checked.
    store_->allKeys();
    if (store_->status() != QSettings::NoError) {
        const std::string file = store_->fileName().toStdString();
        station_.ShowException(store_->status() == QSettings::FormatError
                                   ? "Файл параметров \"" + file +
                                         "\" поврежден: параметры, которые не удалось прочитать, оставлены "
                                         "прежними, а файл будет записан заново при выходе из программы"
                                   : "Не удалось прочитать файл параметров \"" + file +
                                         "\", оставлены прежние значения");
        // QSettings keeps the first error it met for good, so the save at the end
        // would report this read as its own failure. A fresh store on the same file
        // starts without it and shares what was read.
        store_ = std::make_unique<QSettings>(store_->fileName(), store_->format());
    }
    StationSettings settings = Settings();
    const QStringList refused = RestoreStoredSettings(*store_, settings);
    ApplySettings(settings);
    RestorePlacement();
    if (!refused.isEmpty()) {
        station_.ShowException(("Не удалось прочитать сохраненные параметры, оставлены прежние значения:\n" +
                                refused.join(QLatin1Char('\n')))
                                   .toStdString());
    }
}

void TFmMain::RestorePlacement()
{
    const std::optional<WindowPlacement> placement = RestoreWindowPlacement(*store_);
    if (!placement)
        return;
    // A place on a screen that is gone (a second monitor unplugged) would leave the
    // window out of sight: it stays centred then.
    const QRect wanted(placement->left, placement->top, frameGeometry().width(), frameGeometry().height());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(wanted)) {
            move(wanted.topLeft());
            break;
        }
    }
    // A window closed while minimized comes back where it was, but shown: the
    // operator looks for it on the screen, not in the task bar.
}

void TFmMain::SaveSettings()
{
    settingsSaved_ = true;
    SaveStoredSettings(*store_, Settings());
    SaveWindowPlacement(*store_, {frameGeometry().x(), frameGeometry().y(), isMinimized()});
    if (store_->status() != QSettings::NoError)
        station_.ShowException("Не удалось сохранить параметры в файл \"" + store_->fileName().toStdString() + "\"");
}

void TFmMain::ApplySettings(const StationSettings& settings)
{
    SFSetup->Apply(settings);
    SEParam->setValue(settings.SEParam);
    CBNetReduce->setChecked(settings.CBNetReduce);
    CBCycles->setChecked(settings.CBCycles);
    ActAskUnitNumber->setChecked(settings.AskUnitNumber);
    ActVerifyWrites->setChecked(settings.VerifyWrites);
}

// ---- Shell ----

void TFmMain::LogLine(const std::string& text)
{
    MmLog->appendPlainText(Q(text));
    // New lines show at the bottom; the view stays at their beginning, not their end.
    QTextCursor cursor = MmLog->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    MmLog->setTextCursor(cursor);
    MmLog->horizontalScrollBar()->setValue(0);
    // Procedures write while they block the window (a firmware load pumps no messages),
    // so the line is drawn now, not at the next pass of the event loop.
    if (MmLog->isVisible())
        MmLog->viewport()->repaint();
    WriteToLogCopy(text);
}

void TFmMain::WriteToLogCopy(const std::string& line)
{
    if (options_.logCopy)
        options_.logCopy->WriteLine(OneLine(line));  // one message, one line, as in the day's log
}

void TFmMain::SetResultText(TResultLabel label, const std::string& text)
{
    ResultLabels[static_cast<std::size_t>(label)]->setText(Q(text));
}

std::string TFmMain::ResultText(TResultLabel label) const
{
    return ResultLabels[static_cast<std::size_t>(label)]->text().toStdString();
}

void TFmMain::SetAbortCaption(const std::string& caption)
{
    SFAbort->SetCaption(Q(caption));
}

void TFmMain::SetAbortInfo(const std::string& text)
{
    SFAbort->SetInfo(Q(text));
}

void TFmMain::SetAbortOkEnabled(bool enabled)
{
    SFAbort->SetOkEnabled(enabled);
}

bool TFmMain::AbortOkEnabled() const
{
    return SFAbort->OkEnabled();
}

void TFmMain::SetAbortOkCaption(const std::string& caption)
{
    SFAbort->BtOK->setText(Q(caption));
}

void TFmMain::ShowAbort()
{
    const bool wasVisible = SFAbort->isVisible();
    SFAbort->ShowModeless();
    if (scriptedOperator_ && !wasVisible)
        operator_.ProgressShown(station_.Devices().clock.NowNs());
}

void TFmMain::HideAbort()
{
    SFAbort->HideModeless();
}

int TFmMain::ShowAbortModal()
{
    if (!scriptedOperator_)
        return SFAbort->RunModal();
    // The scenario's operator answers without a modal loop that nobody would end.
    SFAbort->setWindowTitle(SFAbort->Caption());
    station_.SFAbortShow();
    const OperatorAnswer answer = operator_.ProgressModal();
    station_.Devices().clock.Sleep(static_cast<std::uint32_t>(answer.afterMs));
    switch (VirtualOperator::PressModal(answer.kind, SFAbort->OkEnabled())) {
    case ProgressPress::Ok:
        station_.BtOKClick();
        return mrOk;
    case ProgressPress::Close:
        station_.SFAbortClose();
        return mrCancel;
    case ProgressPress::Cancel:
    case ProgressPress::None:
        break;
    }
    station_.BtCancelClick();
    return mrCancel;
}

void TFmMain::SetMetodText(const std::string& text)
{
    SFMetod->SetText(Q(text));
}

int TFmMain::ShowMetodModal()
{
    if (!scriptedOperator_)
        return SFMetod->RunModal();
    station_.SFMetodShow();
    return operator_.Instruction();
}

int TFmMain::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons)
{
    if (scriptedOperator_) {
        // Nobody would close the box: its text goes to the log as one line (the log
        // file of an unattended run, the window's log of a watched one), and the answer
        // is the script's.
        std::string line = "[" + caption + "] " + text;
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        if (options_.unattended)
            WriteToLogCopy(line);
        else
            station_.LogLine(line);  // through the records: the day log keeps what the window shows
        // The box would have told the operator that something went wrong.
        if (icon == TMsgIcon::Error)
            unattendedFailed_ = true;
        return operator_.Message(buttons);
    }
    QMessageBox box(ToQtIcon(icon), Q(caption), Q(text), QMessageBox::NoButton, this);
    switch (buttons) {
    case TMsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case TMsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TMsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (ExecToWindow(box)) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Cancel:
        return mrCancel;
    default:
        return mrOk;
    }
}

void TFmMain::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!scriptedOperator_ || !SFAbort->isVisible())
        return;
    // The scenario's operator presses what a person would, when the time has come.
    const OperatorAnswer::Kind due = operator_.ProgressDue(station_.Devices().clock.NowNs());
    switch (VirtualOperator::PressModeless(due, SFAbort->OkEnabled())) {
    case ProgressPress::Ok:
        SFAbort->BtOK->click();
        break;
    case ProgressPress::Cancel:
        SFAbort->BtCancel->click();
        break;
    case ProgressPress::Close:
        SFAbort->close();
        break;
    case ProgressPress::None:
        break;
    }
}

void TFmMain::SetActionEnabled(TActionId action, bool enabled)
{
    Action(action)->setEnabled(enabled);
}

bool TFmMain::ActionEnabled(TActionId action) const
{
    return Action(action)->isEnabled();
}

void TFmMain::SetProgressVisible(bool visible)
{
    ProgressBar->setVisible(visible);
    if (visible && isVisible())
        ProgressBar->repaint();
}

void TFmMain::SetProgressMax(int max)
{
    ProgressBar->setMaximum(max);
}

void TFmMain::SetProgressPosition(int position)
{
    // As with the log: the loads block the window, and the bar must move all the same.
    if (position == ProgressBar->value())
        return;
    ProgressBar->setValue(position);
    if (ProgressBar->isVisible())
        ProgressBar->repaint();
}

StationSettings TFmMain::Settings() const
{
    StationSettings settings;
    SFSetup->ReadInto(settings);
    settings.SEParam = SEParam->value();
    settings.CBNetReduce = CBNetReduce->isChecked();
    settings.CBCycles = CBCycles->isChecked();
    settings.AskUnitNumber = ActAskUnitNumber->isChecked();
    settings.VerifyWrites = ActVerifyWrites->isChecked();
    return settings;
}

void TFmMain::SetLptText(const std::string& text)
{
    StationSettings settings = Settings();
    settings.EdLPT = text;
    SFSetup->Apply(settings);
}

void TFmMain::ShowSetupModal()
{
    if (options_.unattended)
        return;  // the settings stay as stored
    ExecToWindow(*SFSetup);
}

void TFmMain::CloseMainWindow()
{
    close();
}

std::optional<std::string> TFmMain::AskUnitNumber()
{
    if (scriptedOperator_)
        return operator_.UnitNumber();
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Номер УОО"));
    dialog.setLabelText(QStringLiteral("Введите номер УОО (можно сканером штрихкода):"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (ExecToWindow(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().toStdString();
}

TSettingsChoice TFmMain::AskWhichSettings(const std::string& text, const std::vector<std::string>& units)
{
    const QString caption = QStringLiteral("Загрузка PN420");
    if (scriptedOperator_) {
        // As with a message box: nobody would see the question, so it goes to the log.
        std::string line = "[" + caption.toStdString() + "] " + OneLine(text);
        if (options_.unattended)
            WriteToLogCopy(line);
        else
            station_.LogLine(line);
        TSettingsChoice answer = operator_.WhichSettings();
        // An answer for a unit the question does not offer is no answer.
        if (answer.answer == TSettingsAnswer::Unit && answer.unit >= units.size())
            answer = TSettingsAnswer::Cancel;
        // The run was asked to load the unit and did not.
        if (answer.answer == TSettingsAnswer::Cancel)
            unattendedFailed_ = true;
        return answer;
    }
    QMessageBox box(QMessageBox::Question, caption, Q(text), QMessageBox::NoButton, this);
    std::vector<QAbstractButton*> unitButtons;
    for (const std::string& unit : units)
        unitButtons.push_back(box.addButton(Q(unit), QMessageBox::AcceptRole));
    QPushButton* factory = box.addButton(QStringLiteral("Записать параметры по умолчанию"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // The safe answer is the one Enter and Esc give.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    ExecToWindow(box);
    for (std::size_t k = 0; k < unitButtons.size(); ++k)
        if (box.clickedButton() == unitButtons[k])
            return {TSettingsAnswer::Unit, k};
    if (box.clickedButton() == factory)
        return TSettingsAnswer::Factory;
    return TSettingsAnswer::Cancel;
}

void TFmMain::Terminate()
{
    terminateRequested_ = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
