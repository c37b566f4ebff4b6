/*
 * Draws the virtual station's live state and lets a trainer change its scenario while the program
 * runs. Data goes two ways. Refresh, run by a timer while the window is visible, takes a view of
 * the station and writes it to labels and lamps. A moved switch goes into switchboard_, whose
 * current scenario Rescript then gives to the station. Controls are set from switch positions with
 * their signals blocked, so drawing a position does not act like a click. The three parts are
 * built once, before Arrange, which afterwards only moves them between two layouts.
 */
#include "VirtualStandWindow.h"

#include "core/HexText.h"
#include "platform/NewFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "sim/station/StationView.h"
#include "sim/station/VirtualStation.h"
#include "uoo/UooChannel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace {

const QString kTitle = QStringLiteral("Виртуальный стенд");
// The presence of this key counts as well as its value: ArrangementChosen takes it to mean that
// the trainer has chosen. Arrange itself therefore does not write it.
const QString kArrangementKey = QStringLiteral("VirtualStand/Arrangement");
constexpr int kRefreshMs = 250;
constexpr int kLampsPerRow = 3;
constexpr int kMessageLines = 4;

// Reads the text as UTF-8. The length is passed along because a string_view need not end in a
// zero.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString YesNo(bool yes) { return yes ? QStringLiteral("да") : QStringLiteral("нет"); }

QString Dash(const std::string& text) { return text.empty() ? QStringLiteral("—") : Q(text); }

// h:mm:ss of a span of nanoseconds.
QString Duration(std::int64_t ns)
{
    // The part of a second is dropped, and hours are neither padded nor wrapped at a day: 3,725 s
    // gives 1:02:05 and 90,000 s gives 25:00:00.
    const std::int64_t seconds = ns / 1'000'000'000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The "{}" in a choice's scenario lines is where the number belongs, so the lines themselves
// decide whether the number box is shown for that choice.
bool TakesNumber(const SwitchChoice& choice) { return choice.lines.find("{}") != std::string_view::npos; }

// The unit's switches give their number as the result code of an operation, and label it
// so; the panel then says what the code means, in the station's own words.
bool IsResultCode(const ScenarioSwitch& sw) { return sw.numberLabel == "код"; }

QString ResultText(int code)
{
    // Success gets its words here; the other codes are looked up among the unit's error texts,
    // which take the code as unsigned.
    if (code == 0)
        return QStringLiteral("Команда выполнена");
    return Q(UooChannel::UooErrorText(static_cast<std::uint32_t>(code)));
}

// A switch's position as the panel shows it: "код результата 1 — Ошибка PORT A".
QString PositionText(const ScenarioSwitch& sw, const ScenarioSwitchboard::Position& position)
{
    // The choice is used as an index as it stands, so the position has to be one that exists for
    // this very switch.
    const SwitchChoice& choice = sw.choices[position.choice];
    QString text = Q(choice.label);
    if (!TakesNumber(choice))
        return text;
    text += QLatin1Char(' ') + QString::number(position.number);
    // A result code is followed by its meaning and leaves its label out. Another number is
    // followed by its label, if the switch has one.
    if (IsResultCode(sw))
        return text + QStringLiteral(" — ") + ResultText(position.number);
    if (!sw.numberLabel.empty())
        text += QLatin1Char(' ') + Q(sw.numberLabel);
    return text;
}

// The switches' controls change only when clicked or typed into: a wheel turned over the
// list scrolls it, and never moves the switch under the pointer, which the trainer would
// not see. The wheel goes on to the scroll bar of the list the control sits in, itself,
// since an event the control leaves does not reliably reach the list behind it.
void PassWheelOn(QWidget* control, QWheelEvent* event)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // The axis turned further picks the bar: a delta of (0, 120) goes to the vertical one,
            // (120, 0) to the horizontal one, and a tie to the vertical one. Only the nearest
            // scroll area gets the event.
            QCoreApplication::sendEvent(std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y())
                                            ? area->horizontalScrollBar()
                                            : area->verticalScrollBar(),
                                        event);
            return;
        }
    // Reached when no scroll area encloses the control, as with the arrangement box in the top
    // row. The event is marked as not taken, and the control still keeps its value.
    event->ignore();
}

// QComboBox::wheelEvent is deliberately not called from the override: it is what would step the
// current choice. The spin box below does the same for its number.
class WheelPassingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override { PassWheelOn(this, event); }
};

class WheelPassingSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent* event) override { PassWheelOn(this, event); }
};

// Only a change is drawn: the view comes four times a second and mostly says the same.
void Show(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

QString DefaultChooseFile(QWidget* parent, bool save)
{
    const QString filter = QStringLiteral("Сценарии (*.txt);;Все файлы (*)");
    if (!save)
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть сценарий"), QString(), filter);
    // The dialog adds ".txt" to a name typed without it before it asks about replacing a
    // file, so the question is about the file that will be written.
    QFileDialog dialog(parent, QStringLiteral("Сохранить сценарий"), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // A cancelled dialog gives an empty string, as getOpenFileName does, so OpenScenario and
    // SaveScenario need just one test for "nothing chosen".
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// A scenario saved under a name without an extension gets ".txt", so that the open
// dialog, which shows scenarios (*.txt) first, finds it again.
QString WithScenarioSuffix(const QString& path)
{
    // Whatever follows the last dot counts as an extension: "pump" becomes "pump.txt", while
    // "pump.scn" and "pump.2" stay as they are.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
}

// Writes the scenario whole or not at all: into a new file beside the chosen one, which
// then takes the chosen name (over the file there, as the save dialog agreed).
void WriteScenarioFile(const std::string& path, const std::string& text)
{
    const std::filesystem::path target = PathFromUtf8(path);
    // A bare file name has no parent path, and "." then stands for the current folder. The
    // temporary file has to lie in the target's own folder so that the rename stays within one
    // file system and replaces the target in a single step.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary;
    int code = WriteTemporaryFile(Utf8FromPath(folder), text, temporary);
    if (code == 0) {
        std::error_code error;
        // The overload with an error_code reports a failure instead of throwing, which leaves the
        // chance to remove the temporary file before the exception below is raised.
        std::filesystem::rename(PathFromUtf8(temporary), target, error);
        if (error) {
            code = SystemErrorFromCode(error);
            RemoveFile(temporary);
        }
    }
    if (code != 0)
        throw StationError("Не удалось сохранить сценарий в файл \"" + path + "\": " + SystemErrorText(code));
}

// A scroll area that scrolls only up and down is at least as wide as its contents and a
// scroll bar, so the bar, when it comes, takes no width from them.
void FitWidthToContents(QScrollArea* scroll)
{
    // Sizes as the style will draw them, not as they are before it polished them.
    scroll->widget()->ensurePolished();
    // Contents of 300 pixels, a bar of 16 and a frame of 1 give 300 + 16 + 2 = 318. The minimum is
    // fixed at the moment of the call, so this has to run again whenever the contents are rebuilt,
    // after their own minimum widths are set.
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth());
}

}  // namespace

// ---- StandLamp ----

StandLamp::StandLamp(QWidget* parent) : QWidget(parent)
{
    // The fixed policy holds the lamp to the square from sizeHint. The tip is set here because
    // SetOn writes one only when something changes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("не горит"));
}

void StandLamp::SetOn(bool on, std::optional<bool> lastRead)
{
    if (on == on_ && lastRead == lastRead_)
        return;
    // The picture depends on on_ alone. When only the last read value changed, the tip is renewed
    // and no repaint is asked for.
    const bool redraw = on != on_;
    on_ = on;
    lastRead_ = lastRead;
    // Said in words too, for whoever does not tell the colours apart.
    QString tip = on ? QStringLiteral("горит") : QStringLiteral("не горит");
    if (lastRead)
        tip += QStringLiteral("; станция последний раз прочла: ") + (*lastRead ? QStringLiteral("1") : QStringLiteral("0"));
    setToolTip(tip);
    if (redraw)
        update();
}

QSize StandLamp::sizeHint() const
{
    // Tied to the font, so the lamp keeps its proportion to the name beside it: a text height of
    // 16 gives a lamp of 12.
    const int side = fontMetrics().height() * 3 / 4;
    return {side, side};
}

void StandLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.setBrush(on_ ? QColor(40, 200, 60) : QColor(90, 90, 90));
    // Leaves a pixel on each side so that the outline is not cut off at the edge: a 12 by 12
    // widget gets a circle of 10 that starts at 1, 1.
    const int side = std::min(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

// ---- VirtualStandWindow ----

VirtualStandWindow::VirtualStandWindow(VirtualStation& station, std::string_view scenarioText,
                                       OperatorHandover handover, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), handover_(std::move(handover)), chooseFile_(DefaultChooseFile)
{
    // Loaded before there are any controls. ShowSwitchboard carries the positions into them
    // further down, once BuildSwitches has made them.
    switchboard_.Load(scenarioText);

    setObjectName(QStringLiteral("VirtualStand"));
    setWindowTitle(kTitle);
    outer_ = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ArrangementChoice = new WheelPassingComboBox(this);
    ArrangementChoice->setObjectName(QStringLiteral("CbArrangement"));
    ArrangementChoice->addItems({QStringLiteral("в два столбца"), QStringLiteral("на вкладках")});
    auto* arrangementCaption = new QLabel(QStringLiteral("Вид панели"), this);
    arrangementCaption->setBuddy(ArrangementChoice);
    top->addWidget(arrangementCaption);
    top->addWidget(ArrangementChoice);
    top->addStretch(1);
    FreshUnitButton = new QPushButton(QStringLiteral("Исправный блок"), this);
    FreshUnitButton->setObjectName(QStringLiteral("BtFreshUnit"));
    FreshUnitButton->setToolTip(QStringLiteral("Все переключатели в норму, на стенд новый исправный блок, счётчики с нуля"));
    top->addWidget(FreshUnitButton);
    outer_->addLayout(top);
    NoticeLabel = new QLabel(this);
    NoticeLabel->setObjectName(QStringLiteral("LbNotice"));
    NoticeLabel->setWordWrap(true);
    NoticeLabel->hide();
    outer_->addWidget(NoticeLabel);

    // The first two calls create the labels and grids that Refresh writes through, and Arrange
    // needs all three parts. None of them can move below those calls.
    liveState_ = BuildLiveState();
    devices_ = BuildDevices();
    scenarioPart_ = BuildSwitches();
    // The lamps and the receivers come with the first view: before the parts are measured.
    Refresh();
    Arrange(Arrangement::Columns);
    connect(ArrangementChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        Arrange(index == 1 ? Arrangement::Tabs : Arrangement::Columns);
        if (store_)
            store_->setValue(kArrangementKey, index == 1 ? QStringLiteral("tabs") : QStringLiteral("columns"));
    });
    connect(FreshUnitButton, &QPushButton::clicked, this, &VirtualStandWindow::PutFreshUnit);

    timer_ = new QTimer(this);
    // Only set up here, not started: showEvent starts the timer and hideEvent stops it, so a
    // hidden panel takes no views of the station.
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &VirtualStandWindow::Refresh);
    // Taken from the scenario's text itself, apart from the switchboard. It has to be known before
    // ShowExercise, which decides by it whether the switches may be seen.
    exercise_ = ExerciseOf(scenarioText);
    ShowSwitchboard();
    ShowExercise();
    Refresh();
}

void VirtualStandWindow::SetStore(QSettings* store)
{
    // Only the pointer is kept, and later choices are written through it. The store has to stay
    // alive as long as the panel can use it, or be withdrawn by passing null.
    store_ = store;
    if (!store_)
        return;
    const QString stored = store_->value(kArrangementKey).toString();
    // A missing or unknown value keeps the present arrangement. Arrange runs even then, which lays
    // the parts out afresh and sizes the window again.
    Arrangement arrangement = arrangement_;
    if (stored == QStringLiteral("tabs"))
        arrangement = Arrangement::Tabs;
    else if (stored == QStringLiteral("columns"))
        arrangement = Arrangement::Columns;
    Arrange(arrangement);
}

bool VirtualStandWindow::ArrangementChosen() const
{
    // Without a store nothing counts as chosen, and the caller may pick the arrangement that fits
    // the screen.
    return store_ && store_->contains(kArrangementKey);
}

void VirtualStandWindow::Arrange(Arrangement arrangement)
{
    const QList<QWidget*> parts {liveState_, devices_, scenarioPart_};
    // The parts outlive the holder of the old arrangement.
    for (QWidget* part : parts)
        part->setParent(this);
    delete arranged_;
    arranged_ = new QWidget(this);
    // The scroll area belonged to the holder just deleted. Refresh tests this pointer before
    // measuring, so it must be null on tabs and must not keep its old value.
    devicesScroll_ = nullptr;
    arranged_->setObjectName(QStringLiteral("Arranged"));
    auto* layout = new QHBoxLayout(arranged_);
    layout->setContentsMargins(0, 0, 0, 0);
    // On its tab the scenario's part needs no heading of its own.
    static_cast<QGroupBox*>(scenarioPart_)->setTitle(arrangement == Arrangement::Tabs ? QString() : QStringLiteral("Сценарий"));
    if (arrangement == Arrangement::Tabs) {
        auto* tabs = new QTabWidget(arranged_);
        tabs->setObjectName(QStringLiteral("Tabs"));
        // Made without a parent because addTab takes the page over; the holder's deletion then
        // reaches it through the tab widget.
        auto* page = new QWidget;
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->addWidget(liveState_, 1);
        pageLayout->addWidget(devices_, 1);
        tabs->addTab(page, QStringLiteral("Устройства"));
        tabs->addTab(scenarioPart_, QStringLiteral("Сценарий"));
        layout->addWidget(tabs);
    } else {
        // The devices one above the other, scrolled where the screen is low.
        auto* scroll = new QScrollArea(arranged_);
        scroll->setObjectName(QStringLiteral("DevicesScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // With no horizontal bar, anything too wide would be cut off out of reach.
        // FitWidthToContents below sets the minimum width that prevents this, and it can measure
        // only after setWidget.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(liveState_);
        columnLayout->addWidget(devices_, 1);
        scroll->setWidget(column);
        FitWidthToContents(scroll);
        devicesScroll_ = scroll;
        layout->addWidget(scroll, 1);
        layout->addWidget(scenarioPart_, 1);
    }
    outer_->addWidget(arranged_, 1);
    // Changing a widget's parent hides it, so each part has to be shown again in its new holder.
    for (QWidget* part : parts)
        part->show();
    arrangement_ = arrangement;
    {
        // Unblocked, the new index would run the lambda connected in the constructor, which would
        // arrange a second time and store a choice that the trainer never made.
        const QSignalBlocker quiet(ArrangementChoice);
        ArrangementChoice->setCurrentIndex(arrangement == Arrangement::Tabs ? 1 : 0);
    }
    // As small as the arrangement lets it be and no larger than the screen needs.
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    // A free area of 1366 by 728 allows a window of at most 1350 by 680. The smaller value is
    // taken for width and height separately.
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    resize(size);
}

VirtualStandWindow::~VirtualStandWindow() = default;

QLabel* VirtualStandWindow::AddValue(QFormLayout* form, const QString& caption)
{
    // The dash stands until Refresh writes the first value. The label needs no parent here, since
    // addRow puts it under the form's widget.
    auto* value = new QLabel(QStringLiteral("—"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, value);
    return value;
}

void VirtualStandWindow::AddValues(QVBoxLayout* column, const QString& title, const QString& name,
                                   std::initializer_list<std::pair<QLabel**, QString>> rows)
{
    // The column must already be set on a widget, which becomes the group's parent. Each row pairs
    // the address of a label member with its caption, so a new reading takes a member, a row in
    // such a list and a Show call in Refresh.
    auto* group = new QGroupBox(title, column->parentWidget());
    group->setObjectName(name);
    auto* form = new QFormLayout(group);
    for (const auto& [value, caption] : rows)
        *value = AddValue(form, caption);
    column->addWidget(group);
}

QWidget* VirtualStandWindow::BuildLiveState()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("LiveState"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* stand = new QGroupBox(QStringLiteral("Стенд"), column);
    stand->setObjectName(QStringLiteral("GbStand"));
    auto* standLayout = new QVBoxLayout(stand);
    auto* outputs = new QGroupBox(QStringLiteral("Выходы (от станции)"), stand);
    outputs->setObjectName(QStringLiteral("GbOutputs"));
    // Both grids stay empty here. BuildLamps fills them from the first view, because which lamps
    // there are is known only from the station.
    outputLamps_ = new QGridLayout(outputs);
    auto* inputs = new QGroupBox(QStringLiteral("Входы (от блока)"), stand);
    inputs->setObjectName(QStringLiteral("GbInputs"));
    inputLamps_ = new QGridLayout(inputs);
    registers_ = new QLabel(stand);
    registers_->setObjectName(QStringLiteral("LbRegisters"));
    standLayout->addWidget(outputs);
    standLayout->addWidget(inputs);
    standLayout->addWidget(registers_);
    layout->addWidget(stand);

    AddValues(layout, QStringLiteral("Блок (УОО)"), QStringLiteral("GbUnit"),
              {{&unitRunning_, QStringLiteral("Выполняется команда")},
               {&unitLastCommand_, QStringLiteral("Последняя команда")},
               {&unitResult_, QStringLiteral("Код результата")},
               {&unitFirmware_, QStringLiteral("Прошивка")},
               {&unitLocked_, QStringLiteral("Защита установлена")},
               {&unitSettings_, QStringLiteral("Блок настроек")},
               {&unitSupply_, QStringLiteral("Питание")}});
    // The code's text comes with it and is long for some codes: it wraps rather than
    // widening the column.
    unitResult_->setObjectName(QStringLiteral("LbUnitResult"));
    unitResult_->setWordWrap(true);
    AddValues(layout, QStringLiteral("Время с запуска"), QStringLiteral("GbClocks"),
              {{&virtualTime_, QStringLiteral("Виртуальное")}, {&wallTime_, QStringLiteral("Реальное")}});
    layout->addStretch(1);
    return column;
}

QWidget* VirtualStandWindow::BuildDevices()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("Devices"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    AddValues(layout, QStringLiteral("Программатор"), QStringLiteral("GbProgrammer"),
              {{&programmerPresent_, QStringLiteral("Подключён")},
               {&programmerOpen_, QStringLiteral("Порт открыт")},
               {&programming_, QStringLiteral("Режим программирования")},
               {&programmerCommand_, QStringLiteral("Последняя команда")},
               {&programmerCommands_, QStringLiteral("Принято команд")}});
    AddValues(layout, QStringLiteral("Сетевой контроллер"), QStringLiteral("GbController"),
              {{&controllerConfigured_, QStringLiteral("Настроен")},
               {&frameSent_, QStringLiteral("Последний кадр")},
               {&frameReturned_, QStringLiteral("Ответ на него")},
               {&lastTestPackets_, QStringLiteral("Пакеты последней проверки")},
               {&sessionPackets_, QStringLiteral("Пакеты с начала")}});
    lastTestPackets_->setObjectName(QStringLiteral("LbLastTestPackets"));
    sessionPackets_->setObjectName(QStringLiteral("LbSessionPackets"));

    auto* receivers = new QGroupBox(QStringLiteral("Приёмники (УПО)"), column);
    receivers->setObjectName(QStringLiteral("GbReceivers"));
    auto* receiversBox = new QVBoxLayout(receivers);
    auto* scroll = new QScrollArea(receivers);
    scroll->setObjectName(QStringLiteral("ReceiversScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("ReceiversList"));
    receiversLayout_ = new QVBoxLayout(list);
    receiversLayout_->setContentsMargins(0, 0, 0, 0);
    // Besides saying that there are none, this label is how BuildReceivers finds the list widget,
    // so it is hidden rather than deleted when receivers appear. The stretch added after it has to
    // stay the last item.
    noReceivers_ = new QLabel(QStringLiteral("нет"), list);
    receiversLayout_->addWidget(noReceivers_);
    receiversLayout_->addStretch(1);
    scroll->setWidget(list);
    receiversScroll_ = scroll;
    receiversBox->addWidget(scroll);
    layout->addWidget(receivers, 1);
    return column;
}

QWidget* VirtualStandWindow::BuildSwitches()
{
    auto* scenario = new QGroupBox(QStringLiteral("Сценарий"), this);
    scenario->setObjectName(QStringLiteral("GbScenario"));
    auto* layout = new QVBoxLayout(scenario);

    // An exercise's title and task; its answer once the trainer shows it.
    auto* exercise = new QGroupBox(QStringLiteral("Упражнение"), scenario);
    exercise->setObjectName(QStringLiteral("GbExercise"));
    auto* exerciseLayout = new QVBoxLayout(exercise);
    const auto exerciseText = [exercise, exerciseLayout](const char* name) {
        auto* label = new QLabel(exercise);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        // The texts come from a scenario, so a "<" in them is to be shown as a character and not
        // read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        exerciseLayout->addWidget(label);
        return label;
    };
    ExerciseTitle = exerciseText("LbExerciseTitle");
    QFont bold = ExerciseTitle->font();
    bold.setBold(true);
    ExerciseTitle->setFont(bold);
    ExerciseTask = exerciseText("LbExerciseTask");
    RevealButton = new QPushButton(QStringLiteral("Показать ответ"), exercise);
    RevealButton->setObjectName(QStringLiteral("BtRevealAnswer"));
    exerciseLayout->addWidget(RevealButton, 0, Qt::AlignLeft);
    ExerciseAnswer = exerciseText("LbExerciseAnswer");
    connect(RevealButton, &QPushButton::clicked, this, &VirtualStandWindow::RevealAnswer);
    layout->addWidget(exercise);
    exerciseBox_ = exercise;

    auto* operatorRow = new QFormLayout;
    OperatorChoice = new WheelPassingComboBox(scenario);
    OperatorChoice->setObjectName(QStringLiteral("CbOperator"));
    // The order matters: HandOverOperator takes index 1 to mean the scenario's operator.
    OperatorChoice->addItems({QStringLiteral("человек у окна"), QStringLiteral("оператор сценария")});
    operatorRow->addRow(QStringLiteral("Оператор у диалогов"), OperatorChoice);
    layout->addLayout(operatorRow);
    // Changing who answers the dialogs leaves the devices alone, so the operator is handed over
    // without a Rescript of the station.
    connect(OperatorChoice, &QComboBox::currentIndexChanged, this, [this] {
        Record(QStringLiteral("Оператор у диалогов: ") + OperatorChoice->currentText());
        HandOverOperator();
    });

    auto* files = new QHBoxLayout;
    OpenButton = new QPushButton(QStringLiteral("Открыть сценарий…"), scenario);
    OpenButton->setObjectName(QStringLiteral("BtOpenScenario"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить сценарий…"), scenario);
    SaveButton->setObjectName(QStringLiteral("BtSaveScenario"));
    files->addWidget(OpenButton);
    files->addWidget(SaveButton);
    files->addStretch(1);
    layout->addLayout(files);
    connect(OpenButton, &QPushButton::clicked, this, &VirtualStandWindow::OpenScenario);
    connect(SaveButton, &QPushButton::clicked, this, &VirtualStandWindow::SaveScenario);

    HiddenSwitchesLabel = new QLabel(
        QStringLiteral("Положения переключателей скрыты, пока идёт упражнение: их покажет «Показать ответ»."), scenario);
    HiddenSwitchesLabel->setObjectName(QStringLiteral("LbHiddenSwitches"));
    HiddenSwitchesLabel->setWordWrap(true);
    layout->addWidget(HiddenSwitchesLabel);

    auto* scroll = new QScrollArea(scenario);
    scroll->setObjectName(QStringLiteral("SwitchesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("SwitchesList"));
    auto* groups = new QVBoxLayout(list);

    auto* atOnce = new QLabel(QStringLiteral("Переключатели действуют сразу, с ближайшей команды устройству, "
                                             "кроме отмеченных."),
                              list);
    atOnce->setObjectName(QStringLiteral("LbSwitchesAct"));
    atOnce->setWordWrap(true);
    groups->addWidget(atOnce);

    const std::span<const ScenarioSwitch> all = ScenarioSwitches();
    switches_.reserve(all.size());
    QGroupBox* group = nullptr;
    // A grid rather than a form: a form squeezes a field below what it needs where its
    // caption is long, a grid gives each column what its widest row needs.
    QGridLayout* grid = nullptr;
    int rows = 0;
    for (const ScenarioSwitch& sw : all) {
        // A new box starts whenever the group's name differs from that of the box before, so
        // switches of one group have to stand together in the table: A, A, B makes two boxes,
        // while A, B, A would make three.
        if (!group || group->title() != Q(sw.group)) {
            group = new QGroupBox(Q(sw.group), list);
            group->setObjectName(QStringLiteral("Gb ") + Q(sw.group));
            grid = new QGridLayout(group);
            grid->setColumnStretch(1, 1);
            rows = 0;
            groups->addWidget(group);
        }
        SwitchControls controls;
        // Points into the table itself rather than at a copy, so the table must live as long as
        // the panel does.
        controls.sw = &sw;
        auto* field = new QWidget(group);
        field->setObjectName(Q(sw.id) + QStringLiteral(".field"));
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        controls.choice = new WheelPassingComboBox(field);
        controls.choice->setObjectName(Q(sw.id));
        controls.choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const SwitchChoice& choice : sw.choices)
            controls.choice->addItem(Q(choice.label));
        controls.number = new WheelPassingSpinBox(field);
        controls.number->setObjectName(Q(sw.id) + QStringLiteral(".number"));
        // The range comes before the value: a new spin box allows 0 to 99 and would cut a larger
        // initial number down to 99.
        controls.number->setRange(sw.minimum, sw.maximum);
        controls.number->setValue(sw.initial);
        // A number typed in counts once it is complete, not at each digit.
        controls.number->setKeyboardTracking(false);
        controls.numberLabel = new QLabel(Q(sw.numberLabel), field);
        row->addWidget(controls.choice, 1);
        row->addWidget(controls.number);
        row->addWidget(controls.numberLabel);

        // The field takes one grid line, and each note the switch has takes another below it: when
        // it acts, what its code means, and the overridden mark. A switch that acts at once and
        // has no result code uses two lines.
        const int line = rows++;
        auto* caption = new QLabel(Q(sw.label), group);
        caption->setToolTip(Q(sw.acts));
        controls.choice->setToolTip(Q(sw.acts));
        grid->addWidget(caption, line, 0);
        grid->addWidget(field, line, 1);
        // When the switch acts, under it where that is not at once.
        if (!sw.acts.empty() && sw.acts != kActsAtOnce) {
            auto* acts = new QLabel(Q(sw.acts), group);
            acts->setObjectName(Q(sw.id) + QStringLiteral(".acts"));
            acts->setWordWrap(true);
            QFont small = acts->font();
            small.setPointSizeF(small.pointSizeF() * 0.9);
            acts->setFont(small);
            acts->setForegroundRole(QPalette::PlaceholderText);
            grid->addWidget(acts, rows++, 1);
        }
        if (IsResultCode(sw)) {
            // What the code means, under the number: the unit's texts are long, and beside
            // it the longest would widen the panel past a small screen.
            controls.codeText = new QLabel(group);
            controls.codeText->setObjectName(Q(sw.id) + QStringLiteral(".text"));
            controls.codeText->setWordWrap(true);
            grid->addWidget(controls.codeText, rows++, 1);
        }
        // Made for every switch, since ShowOverridden writes to it without a test. A hidden label
        // takes no room in the grid.
        controls.overridden = new QLabel(group);
        controls.overridden->setObjectName(Q(sw.id) + QStringLiteral(".overridden"));
        controls.overridden->setWordWrap(true);
        controls.overridden->setTextFormat(Qt::PlainText);
        controls.overridden->hide();
        grid->addWidget(controls.overridden, rows++, 1);
        switches_.push_back(controls);
    }
    // Connected only now, because filling a combo box and setting a number send these same
    // signals. The lambdas keep an index rather than an address, so they do not depend on where
    // the vector holds its elements; its order and size must stay as they are.
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        connect(switches_[i].choice, &QComboBox::currentIndexChanged, this, [this, i] { SwitchMoved(switches_[i]); });
        connect(switches_[i].number, &QSpinBox::valueChanged, this, [this, i] { SwitchMoved(switches_[i]); });
    }

    auto* other = new QGroupBox(QStringLiteral("Другие строки сценария"), list);
    other->setObjectName(QStringLiteral("GbOtherLines"));
    auto* otherLayout = new QVBoxLayout(other);
    OtherLinesLabel = new QLabel(other);
    OtherLinesLabel->setObjectName(QStringLiteral("LbOtherLines"));
    OtherLinesLabel->setTextFormat(Qt::PlainText);
    OtherLinesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OtherLinesLabel->setWordWrap(true);
    otherLayout->addWidget(OtherLinesLabel);
    groups->addWidget(other);
    groups->addStretch(1);

    scroll->setWidget(list);
    // As wide as the switches are with every number field shown and each on its widest
    // choice (a combo box's width follows the choice it shows).
    list->ensurePolished();
    for (SwitchControls& controls : switches_) {
        // Hidden widgets do not count in a layout's minimum width, so both are shown for the
        // measurement. ShowSwitchboard, called later in the constructor, hides them again where
        // the choice takes no number.
        controls.number->show();
        controls.numberLabel->show();
        // The signals are already connected, and stepping through the choices would count as the
        // trainer moving the switch. The loop leaves the last choice selected; ShowSwitchboard
        // later sets the one that holds.
        const QSignalBlocker quiet(controls.choice);
        int widest = 0;
        for (int i = 0; i < controls.choice->count(); ++i) {
            controls.choice->setCurrentIndex(i);
            widest = std::max(widest, controls.choice->minimumSizeHint().width());
        }
        controls.choice->setMinimumWidth(widest);
    }
    FitWidthToContents(scroll);
    layout->addWidget(scroll, 1);
    switchesScroll_ = scroll;
    return scenario;
}

void VirtualStandWindow::BuildLamps(const StationView& view)
{
    // Deleting a cell deletes the lamp and the caption inside it, so lamps_ has to be emptied
    // together with lampWidgets_ or it would keep dangling pointers.
    for (QWidget* w : lampWidgets_)
        delete w;
    lampWidgets_.clear();
    lamps_.clear();
    int outputs = 0;
    int inputs = 0;
    for (const StationView::Lamp& lamp : view.lamps) {
        QGridLayout* grid = lamp.output ? outputLamps_ : inputLamps_;
        int& count = lamp.output ? outputs : inputs;
        auto* cell = new QWidget(grid->parentWidget());
        cell->setObjectName(QStringLiteral("Lamp ") + Q(lamp.name));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        auto* light = new StandLamp(cell);
        light->setObjectName(Q(lamp.name));
        row->addWidget(light);
        row->addWidget(new QLabel(Q(lamp.name), cell), 1);
        // Outputs and inputs are counted apart, each filling its own grid row by row. With three
        // lamps to a row, the fifth of a kind has count 4 and goes to row 1, column 1.
        grid->addWidget(cell, count / kLampsPerRow, count % kLampsPerRow);
        ++count;
        lampWidgets_.push_back(cell);
        lamps_.emplace_back(Q(lamp.name), light);
    }
}

void VirtualStandWindow::BuildReceivers(const StationView& view)
{
    // The value labels and the message box are children of these groups and go with them, so
    // receivers_ is cleared along with the widgets.
    for (QWidget* w : receiverWidgets_)
        delete w;
    receiverWidgets_.clear();
    receivers_.clear();
    QWidget* list = noReceivers_->parentWidget();
    for (std::size_t i = 0; i < view.receivers.size(); ++i) {
        auto* box = new QGroupBox(QStringLiteral("Приёмник %1").arg(i + 1), list);
        box->setObjectName(QStringLiteral("GbReceiver%1").arg(i + 1));
        auto* form = new QFormLayout(box);
        ReceiverControls controls;
        controls.serial = AddValue(form, QStringLiteral("Серийный номер"));
        controls.open = AddValue(form, QStringLiteral("Открыт"));
        controls.state = AddValue(form, QStringLiteral("Байт состояния"));
        controls.messages = new QPlainTextEdit(box);
        controls.messages->setObjectName(QStringLiteral("Messages%1").arg(i + 1));
        controls.messages->setReadOnly(true);
        controls.messages->setLineWrapMode(QPlainTextEdit::NoWrap);
        const QMargins margins = controls.messages->contentsMargins();
        // Room for four lines without scrolling, plus the document's margin and the box's own
        // edges: a line spacing of 16, a margin of 4 and edges of 1 give 64 + 8 + 2 = 74. The
        // style's minimum height wins where it is larger.
        controls.messages->setFixedHeight(
            std::max(controls.messages->fontMetrics().lineSpacing() * kMessageLines +
                         2 * static_cast<int>(controls.messages->document()->documentMargin()) + margins.top() +
                         margins.bottom(),
                     controls.messages->minimumSizeHint().height()));
        form->addRow(new QLabel(QStringLiteral("Последние сообщения"), box));
        form->addRow(controls.messages);
        // Before the stretch at the end.
        receiversLayout_->insertWidget(receiversLayout_->count() - 1, box);
        receiverWidgets_.push_back(box);
        receivers_.push_back(controls);
    }
    noReceivers_->setVisible(view.receivers.empty());
    // The groups are new and may need another width than those before, and this list has no
    // horizontal bar either.
    FitWidthToContents(receiversScroll_);
}

void VirtualStandWindow::Refresh()
{
    // One view serves the whole pass, so the labels are filled from the same snapshot and not from
    // several taken in turn.
    const StationView view = ViewOf(station_);

    bool sameLamps = view.lamps.size() == lamps_.size();
    // Names are compared in order, so a renamed or reordered lamp leads to a rebuild as well as a
    // changed count. Equal sizes are a condition of the loop, which keeps the index inside both
    // lists.
    for (std::size_t i = 0; sameLamps && i < lamps_.size(); ++i)
        sameLamps = lamps_[i].first == Q(view.lamps[i].name);
    if (!sameLamps) {
        BuildLamps(view);
        // The new lamps may need more width than the column was given. On tabs there is no such
        // scroll area and the pointer is null.
        if (devicesScroll_)
            FitWidthToContents(devicesScroll_);
    }
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        const StationView::Lamp& lamp = view.lamps[i];
        // Only an input carries a value that the station has read. An output passes nullopt, which
        // leaves that sentence out of its tip.
        lamps_[i].second->SetOn(lamp.on, lamp.output ? std::nullopt : std::optional<bool>(lamp.read));
    }
    Show(registers_, QStringLiteral("Регистры: данные %1, управление %2, состояние %3")
                         .arg(Q(HexByte(view.data)), Q(HexByte(view.control)), Q(HexByte(view.status))));

    Show(unitRunning_, view.runningCommand ? Q(HexWord(*view.runningCommand)) : QStringLiteral("нет"));
    Show(unitLastCommand_, view.lastCommand ? Q(HexWord(*view.lastCommand)) : QStringLiteral("—"));
    // A dash means that there is no result, which is not the same as code 0, the success.
    Show(unitResult_, view.lastResult
                          ? QStringLiteral("0x%1 — %2").arg(Q(HexByte(*view.lastResult)), ResultText(*view.lastResult))
                          : QStringLiteral("—"));
    Show(unitFirmware_, Dash(view.firmware));
    Show(unitLocked_, YesNo(view.locked));
    Show(unitSettings_, view.settingsValid ? QStringLiteral("верный") : QStringLiteral("неверный"));
    Show(unitSupply_, view.supplyOn ? QStringLiteral("включено") : QStringLiteral("выключено"));

    Show(programmerPresent_, YesNo(view.programmerPresent));
    Show(programmerOpen_, YesNo(view.programmerOpen));
    Show(programming_, YesNo(view.programming));
    Show(programmerCommand_, Dash(view.lastProgrammerCommand));
    Show(programmerCommands_, QString::number(view.programmerCommands));

    Show(controllerConfigured_, YesNo(view.controllerConfigured));
    Show(frameSent_, Dash(view.lastFrameSent));
    Show(frameReturned_, Dash(view.lastFrameReturned));
    const auto packets = [](std::uint64_t sent, std::uint64_t lost) {
        return QStringLiteral("отправлено %1, потеряно %2").arg(sent).arg(lost);
    };
    Show(lastTestPackets_, packets(view.lastTestPacketsSent, view.lastTestPacketsLost));
    Show(sessionPackets_, packets(view.packetsSent, view.packetsLost));

    // Only the count is compared. With the same number of receivers the boxes stay and everything
    // in them is overwritten below, the serial number included.
    if (view.receivers.size() != receivers_.size()) {
        BuildReceivers(view);
        if (devicesScroll_)
            FitWidthToContents(devicesScroll_);
    }
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        const StationView::Receiver& r = view.receivers[i];
        ReceiverControls& c = receivers_[i];
        Show(c.serial, QString::number(r.serialNumber));
        Show(c.open, YesNo(r.open));
        Show(c.state, QStringLiteral("0x") + Q(HexByte(r.state)));
        QStringList messages;
        for (const std::string& m : r.messages)
            messages << Q(m);
        const QString text = messages.join(QLatin1Char('\n'));
        // Setting the text puts the cursor and the scrolling back to the start, so an unchanged
        // list is left alone and can be read or copied between two refreshes.
        if (c.messages->toPlainText() != text)
            c.messages->setPlainText(text);
    }

    Show(virtualTime_, Duration(view.virtualNs));
    Show(wallTime_, Duration(view.wallNs));
}

const StandLamp* VirtualStandWindow::Lamp(const QString& name) const
{
    // The pointer is good only until the lamps are rebuilt, which a Refresh may do, so a caller
    // should ask again rather than keep it.
    for (const auto& [lampName, lamp] : lamps_)
        if (lampName == name)
            return lamp;
    return nullptr;
}

QComboBox* VirtualStandWindow::ChoiceBox(std::string_view id) const
{
    // The boxes are made once and live as long as the panel, so this pointer may be kept; an
    // unknown id gives null.
    for (const SwitchControls& c : switches_)
        if (c.sw->id == id)
            return c.choice;
    return nullptr;
}

QSpinBox* VirtualStandWindow::NumberBox(std::string_view id) const
{
    for (const SwitchControls& c : switches_)
        if (c.sw->id == id)
            return c.number;
    return nullptr;
}

// For a result code this is the text under the number, which says what the code means; for other
// switches it is the fixed label beside the number.
QLabel* VirtualStandWindow::NumberCaption(std::string_view id) const
{
    for (const SwitchControls& c : switches_)
        if (c.sw->id == id)
            return c.codeText ? c.codeText : c.numberLabel;
    return nullptr;
}

void VirtualStandWindow::ShowNumberCaption(SwitchControls& controls, bool numbered)
{
    if (!controls.codeText)
        return;
    // The code is read back from the spin box, so ShowPosition has to put the number in before it
    // calls this.
    const int code = controls.number->value();
    controls.codeText->setText(QStringLiteral("%1 — %2").arg(code).arg(ResultText(code)));
    controls.codeText->setVisible(numbered);
}

void VirtualStandWindow::Record(const QString& what)
{
    // The time is the station's own clock, not the computer's. Until SetLog has given a log, lines
    // are dropped.
    if (log_)
        log_((QStringLiteral("Виртуальный стенд (%1): ").arg(Duration(station_.clock.Now())) + what).toStdString());
}

void VirtualStandWindow::ShowPosition(SwitchControls& controls, ScenarioSwitchboard::Position position)
{
    // Both controls are connected to SwitchMoved. Without the blockers, showing a position would
    // set it again, write it to the log and rescript the station.
    const QSignalBlocker choiceBlocker(controls.choice);
    const QSignalBlocker numberBlocker(controls.number);
    controls.choice->setCurrentIndex(static_cast<int>(position.choice));
    const bool numbered = position.choice < controls.sw->choices.size() &&
                          TakesNumber(controls.sw->choices[position.choice]);
    // A choice without a number leaves the hidden box as it is, so the number is there again when
    // the trainer returns to a choice that takes one.
    if (numbered)
        controls.number->setValue(position.number);
    ShowNumberCaption(controls, numbered);
    controls.number->setVisible(numbered);
    controls.numberLabel->setVisible(numbered && !controls.sw->numberLabel.empty());
}

void VirtualStandWindow::ShowSwitchboard()
{
    // Brings every control into line with switchboard_. It is needed after a change made there
    // directly, by Load or by Set, since the controls do not hear of that.
    for (SwitchControls& controls : switches_)
        ShowPosition(controls, switchboard_.PositionOf(controls.sw->id));
    QStringList other;
    for (const std::string& line : switchboard_.OtherLines())
        other << Q(line);
    OtherLinesLabel->setText(other.isEmpty() ? QStringLiteral("нет") : other.join(QLatin1Char('\n')));
    ShowOverridden();
}

void VirtualStandWindow::SwitchMoved(SwitchControls& controls)
{
    // Both controls are read whichever of them sent the signal, so a new choice and a new number
    // lead to the same complete position.
    const ScenarioSwitchboard::Position position{static_cast<std::size_t>(controls.choice->currentIndex()),
                                                 controls.number->value()};
    // The switchboard accepts the position before anything else happens. If it refuses, the
    // controls go back to what it holds, and neither the log nor the station hears of the attempt.
    try {
        switchboard_.Set(controls.sw->id, position);
    } catch (const std::exception& e) {
        ShowPosition(controls, switchboard_.PositionOf(controls.sw->id));
        QMessageBox::warning(this, kTitle, Q(OperatorText(e)));
        return;
    }
    // The new choice may take a number where the old one did not, so the number box and its
    // captions have to be shown or hidden anew.
    ShowPosition(controls, position);
    ShowOverridden();
    Record(Q(controls.sw->label) + QStringLiteral(": ") +
           PositionText(*controls.sw, switchboard_.PositionOf(controls.sw->id)));
    // A switch never says anything of the operator: the answers the main window's
    // operator has left go on from where they are.
    Rescript();
}

void VirtualStandWindow::HandOver()
{
    // Used when a whole scenario was replaced. Its operator's answers may differ too, so they are
    // handed over as well, which a single moved switch does not do.
    Rescript();
    HandOverOperator();
}

void VirtualStandWindow::Rescript()
{
    // False means that the unit on the stand stayed, and then there is nothing to announce. The
    // view is taken only after the call, so the notice describes the new unit.
    if (!station_.Rescript(switchboard_.Current()))
        return;
    // The chip's switches describe the unit as it comes: another chip is another unit,
    // and the trainer is told so, as the trainee at the window would not see it.
    const StationView view = ViewOf(station_);
    Notice(QStringLiteral("на стенде новый блок: прошивка %1, защита %2, блок настроек %3")
               .arg(Dash(view.firmware), view.locked ? QStringLiteral("установлена") : QStringLiteral("снята"),
                    view.settingsValid ? QStringLiteral("верный") : QStringLiteral("неверный")));
}

void VirtualStandWindow::Notice(const QString& what)
{
    // The label gets its own time here and Record adds another to the log line, so the text passed
    // in must come without one. The notice stays up until the next one replaces it.
    NoticeLabel->setText(QStringLiteral("%1: %2").arg(Duration(station_.clock.Now()), what));
    NoticeLabel->show();
    Record(what);
}

void VirtualStandWindow::PutFreshUnit()
{
    // Choice 0 is the normal position of each switch. The number is passed back unchanged, so what
    // was typed is kept. Setting the switchboard directly also avoids a log line and a Rescript
    // for every switch.
    for (SwitchControls& controls : switches_)
        switchboard_.Set(controls.sw->id, {0, switchboard_.PositionOf(controls.sw->id).number});
    // The station learns of the cleared switches before the fresh unit is put on. The result is
    // not looked at, since the notice below announces a new unit in any case.
    station_.Rescript(switchboard_.Current());
    station_.PutFreshUnit();
    // Dropping the exercise ends the hiding: ShowExercise then shows the switches again and allows
    // saving. The scenario's other lines are not cleared here and remain in their list.
    exercise_.reset();
    ShowSwitchboard();
    ShowExercise();
    Notice(QStringLiteral("Исправный блок: все переключатели в норме, на стенде новый блок, счётчики с нуля"));
    Refresh();
}

void VirtualStandWindow::RevealAnswer()
{
    // Lets one exercise be revealed, and logged, only once, and keeps the title below from being
    // read when there is no exercise.
    if (!exercise_ || answerShown_)
        return;
    answerShown_ = true;
    ShowExercise();
    Record(QStringLiteral("показан ответ упражнения \"") + Q(exercise_->title) + QStringLiteral("\""));
}

void VirtualStandWindow::ShowExercise()
{
    exerciseBox_->setVisible(exercise_.has_value());
    // There are three states. Without an exercise its box is hidden and the switches are open;
    // during one the switches are covered and the button is offered; after the answer both the
    // answer and the switches are seen.
    const bool hidden = exercise_ && !answerShown_;
    if (exercise_) {
        ExerciseTitle->setText(Q(exercise_->title));
        ExerciseTask->setText(Q(exercise_->task));
        QString answer = Q(exercise_->answer);
        if (!exercise_->symptom.empty())
            answer += QStringLiteral("\nПризнак в журнале программы: ") + Q(exercise_->symptom);
        ExerciseAnswer->setText(answer);
    }
    ExerciseAnswer->setVisible(exercise_ && answerShown_);
    RevealButton->setVisible(hidden);
    // What was injected stays out of sight until the answer is shown: the switches and
    // the scenario's other lines alike.
    HiddenSwitchesLabel->setVisible(hidden);
    switchesScroll_->setVisible(!hidden);
    // A saved file would hold the very lines that are being hidden, so saving has to wait for the
    // answer too.
    SaveButton->setEnabled(!hidden);
}

void VirtualStandWindow::ShowOverridden()
{
    for (SwitchControls& controls : switches_) {
        // A switch at choice 0 looks normal although another line of the scenario may still
        // concern the same thing, and the mark quotes such lines. At any other choice the list is
        // left empty and the mark is hidden.
        const std::vector<std::string> lines = switchboard_.PositionOf(controls.sw->id).choice == 0
                                                   ? switchboard_.OtherLinesAbout(controls.sw->id)
                                                   : std::vector<std::string> {};
        QStringList quoted;
        for (const std::string& line : lines)
            quoted << QStringLiteral("\"") + Q(line) + QStringLiteral("\"");
        controls.overridden->setText(QStringLiteral("перекрыт строкой сценария ") + quoted.join(QStringLiteral(", ")));
        controls.overridden->setVisible(!lines.empty());
    }
}

QLabel* VirtualStandWindow::OverriddenMark(std::string_view id) const
{
    for (const SwitchControls& c : switches_)
        if (c.sw->id == id)
            return c.overridden;
    return nullptr;
}

void VirtualStandWindow::HandOverOperator()
{
    // The script goes along in both cases, and the flag says whether it is to be used. With no
    // receiver given to the constructor the choice has no effect.
    if (handover_)
        handover_(OperatorChoice->currentIndex() == 1, switchboard_.Current().operatorScript);
}

void VirtualStandWindow::OpenScenario()
{
    const QString path = chooseFile_(this, false);
    if (path.isEmpty())
        return;
    std::string text;
    // The exercise and the controls are touched only after both calls succeed, so a file that
    // cannot be read or loaded leaves what is shown as it was, and nothing is handed over.
    try {
        text = ReadScenarioFile(path.toStdString());
        switchboard_.Load(text);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, kTitle, Q(OperatorText(e)));
        return;
    }
    exercise_ = ExerciseOf(text);
    // A new exercise starts covered even if the answer to the last one was shown. This has to come
    // before ShowExercise, which reads the flag.
    answerShown_ = false;
    ShowSwitchboard();
    ShowExercise();
    Record(exercise_ ? QStringLiteral("открыт сценарий %1 (упражнение \"%2\")").arg(path, Q(exercise_->title))
                     : QStringLiteral("открыт сценарий ") + path);
    HandOver();
}

void VirtualStandWindow::SaveScenario()
{
    const QString chosen = chooseFile_(this, true);
    if (chosen.isEmpty())
        return;
    // The name is completed before writing, so the error text and the log line both name the file
    // that is really meant.
    const QString path = WithScenarioSuffix(chosen);
    try {
        WriteScenarioFile(path.toStdString(), switchboard_.Text());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, kTitle, Q(OperatorText(e)));
        return;
    }
    Record(QStringLiteral("сохранён сценарий ") + path);
}

void VirtualStandWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The values may date from before the panel was hidden, and the first tick comes only after a
    // full interval.
    Refresh();
    timer_->start();
}

void VirtualStandWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}
