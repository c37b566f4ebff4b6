/*
 * Lets the operator pick a settings copy and holds its path once the choice is confirmed. The
 * constructor reads the listing once and Fill turns it into rows, each carrying its index into
 * entries_, through which Selected finds the entry again. A listed copy comes through accept and a
 * browsed one through ChooseOtherFile; both are checked for usability and meet in ConfirmAndTake,
 * the one place that sets chosen_ and ends the dialog as accepted. A refusal or a "no" leaves the
 * dialog open for another choice.
 */
#include "CopyChoiceDialog.h"

#include "app/WindowModal.h"
#include "platform/Utf8Path.h"
#include "station/Station.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The list is read in one go, before the dialog shows: bounded (SettingsCopyLimits), but a
// journal on a share may still take a moment.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it
    // on every way out of the scope; a copied object would restore twice, hence the deleted
    // copying.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString RefusalText(const SettingsCopyEntry& copy)
{
    // One arg call fills both places in a single pass. With chained calls, a path that contains
    // "%2" would have the problem's text put into it.
    return QStringLiteral("Файл \"%1\" не подходит как копия параметров УОО: %2").arg(Q(copy.path), Q(copy.problem));
}

}  // namespace

CopyChoiceDialog::CopyChoiceDialog(const StationFiles& files, QWidget* parent)
    : QDialog(parent), folder_(files.eepromBackupFolder), journalFolders_(JournalFoldersOf(files)),
      waitingUnitFile_(files.waitingUnitFile)
{
    setObjectName(QStringLiteral("CopyChoiceDialog"));
    setWindowTitle(QStringLiteral("Загрузка PN420 из копии"));

    LbFolder = new QLabel(this);
    LbFolder->setObjectName(QStringLiteral("LbFolder"));
    LbFolder->setWordWrap(true);
    LbFolder->setTextFormat(Qt::PlainText);  // a folder's name is never markup
    LbFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Copies = new QTreeWidget(this);
    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setRootIsDecorated(false);
    Copies->setUniformRowHeights(true);
    Copies->setSelectionMode(QAbstractItemView::SingleSelection);
    // The titles must stand in the order of the kColumn constants, by which Fill places the texts.
    Copies->setHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Номер УОО"), QStringLiteral("Прогон"),
                             QStringLiteral("Параметры"), QStringLiteral("Файл")});

    LbNote = new QLabel(this);
    LbNote->setObjectName(QStringLiteral("LbNote"));
    LbNote->setWordWrap(true);
    LbNote->setTextFormat(Qt::PlainText);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    // A button with ActionRole triggers neither accepted nor rejected, so pressing it does not end
    // the dialog; ChooseOtherFile decides.
    BtOtherFile = Buttons->addButton(QStringLiteral("Другой файл…"), QDialogButtonBox::ActionRole);
    BtOtherFile->setObjectName(QStringLiteral("BtOtherFile"));
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbFolder);
    layout->addWidget(Copies, 1);
    layout->addWidget(LbNote);
    layout->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, &CopyChoiceDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &CopyChoiceDialog::reject);
    connect(BtOtherFile, &QPushButton::clicked, this, &CopyChoiceDialog::ChooseOtherFile);
    connect(Copies, &QTreeWidget::itemSelectionChanged, this, &CopyChoiceDialog::FollowSelection);
    // A double click is OK; Enter already is, through the dialog's default button. Either
    // still meets the question, whose default is "Отмена".
    connect(Copies, &QTreeWidget::itemDoubleClicked, this, [this] {
        // An unusable row ignores the double click, without the warning that accept would show.
        if (const SettingsCopyEntry* copy = Selected(); copy && copy->usable)
            accept();
    });

    {
        WaitCursor wait;
        SettingsCopyListing listing = ListSettingsCopies(folder_, journalFolders_);
        // Must come before Fill, which uses the waiting marks for the bold rows and for the row
        // chosen first.
        MarkWaitingUnits(listing, waitingUnitFile_);
        Fill(listing);
    }
    resize(900, 440);
}

// Appends to the tree without clearing it, so it is meant for the constructor's single call: rows
// left from an earlier call would carry indexes into entries that have been replaced.
void CopyChoiceDialog::Fill(const SettingsCopyListing& listing)
{
    LbFolder->setText(folder_.empty() ? QStringLiteral("Станция не хранит копий параметров УОО.")
                                      : QStringLiteral("Копии параметров УОО в папке %1, новые сверху:").arg(Q(folder_)));
    entries_ = listing.copies;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const SettingsCopyEntry& copy = entries_[i];
        auto* item = new QTreeWidgetItem(Copies);
        item->setText(kColumnWhen, Q(copy.when));
        item->setText(kColumnNumber, Q(copy.unitNumber));
        item->setText(kColumnRun, Q(copy.unitRun));
        QString settings = copy.usable ? QStringLiteral("верны") : Q(copy.shortProblem);
        if (copy.waiting) {
            // The copy of a unit that waits for its working firmware stands out.
            settings += QStringLiteral("; УОО ожидает загрузки PN420");
            QFont bold = font();
            bold.setBold(true);
            for (int c = 0; c < Copies->columnCount(); ++c)
                item->setFont(c, bold);
        }
        item->setText(kColumnSettings, settings);
        item->setText(kColumnFile, Q(copy.name));
        // Selected reads the index back from the same column and role; the two must change
        // together.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        item->setToolTip(kColumnFile, Q(copy.path));
        if (!copy.usable) {
            // Shown, so the operator sees the copy is there, and why it will not do.
            item->setToolTip(kColumnSettings, Q(copy.problem));
            // The row is only greyed, not disabled: it can still be selected to read its details,
            // and FollowSelection then turns OK off.
            for (int c = 0; c < Copies->columnCount(); ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
    for (int c = 0; c < Copies->columnCount(); ++c)
        Copies->resizeColumnToContents(c);
    const QString note = NoteOf(listing);
    LbNote->setText(note);
    LbNote->setVisible(!note.isEmpty());
    // The newest copy of a waiting unit is chosen to begin with, else the newest copy.
    QTreeWidgetItem* first = Copies->topLevelItemCount() > 0 ? Copies->topLevelItem(0) : nullptr;
    // Row numbers serve as indexes into entries_ here, which holds because the rows were added in
    // that order and are not sorted. With row 0 not waiting, row 1 waiting but unusable and row 2
    // waiting and usable, row 2 is chosen. Without such a row it stays row 0, even if that copy is
    // unusable.
    for (int row = 0; row < Copies->topLevelItemCount(); ++row)
        if (entries_[static_cast<std::size_t>(row)].waiting && entries_[static_cast<std::size_t>(row)].usable) {
            first = Copies->topLevelItem(row);
            break;
        }
    if (first)
        Copies->setCurrentItem(first);
    // Needed for an empty list: no selection signal comes then, and OK would stay enabled.
    FollowSelection();
}

// The first three cases exclude one another: folder unreadable, missing or empty. The later
// remarks are added independently, one line each. A station without a copy folder gets no
// "missing" line, since LbFolder already says so. An empty result makes Fill hide the label.
QString CopyChoiceDialog::NoteOf(const SettingsCopyListing& listing) const
{
    QStringList lines;
    if (!listing.folderProblem.empty())
        lines << QStringLiteral("Папку копий не удается прочитать: %1").arg(Q(listing.folderProblem));
    else if (listing.folderMissing && !folder_.empty())
        lines << QStringLiteral("Копий пока нет: папка %1 ещё не создана. Копия появляется при каждом чтении "
                                "EEPROM УОО (загрузка Probe20).")
                     .arg(Q(folder_));
    else if (!listing.folderMissing && listing.found == 0)
        lines << QStringLiteral("В папке нет копий.");
    if (listing.scanCut)
        lines << QStringLiteral("В папке слишком много файлов: просмотрены не все, показаны самые новые из "
                                "просмотренных.");
    if (listing.listCut)
        lines << QStringLiteral("Показаны %1 самых новых копий из %2; более старую можно открыть кнопкой "
                                "\"Другой файл…\".")
                     .arg(listing.copies.size())
                     .arg(listing.found);
    if (listing.clockSetBack)
        lines << QStringLiteral("Часы станции переводились назад: копии упорядочены по времени в их именах, и "
                                "снятая позже может стоять ниже снятой раньше.");
    if (listing.journalCut)
        lines << QStringLiteral("Журнал проверок прочитан не весь: номер УОО и прогон показаны не у всех копий.") +
                     (listing.journalProblem.empty() ? QString() : QStringLiteral(" (%1)").arg(Q(listing.journalProblem)));
    return lines.join(QLatin1Char('\n'));
}

const SettingsCopyEntry* CopyChoiceDialog::Selected() const
{
    const QTreeWidgetItem* item = Copies->currentItem();
    // The current row may be unselected, as after a Ctrl+click on it; that counts as no choice.
    if (!item || !item->isSelected())
        return nullptr;
    const std::size_t index = item->data(0, Qt::UserRole).toULongLong();
    // The pointer leads into entries_ and holds as long as that vector is not refilled.
    return index < entries_.size() ? &entries_[index] : nullptr;
}

void CopyChoiceDialog::FollowSelection()
{
    const SettingsCopyEntry* copy = Selected();
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(copy && copy->usable);
}

// Replaces QDialog::accept, so that OK, Enter and a double click lead to the question instead of
// closing the dialog at once.
void CopyChoiceDialog::accept()
{
    const SettingsCopyEntry* copy = Selected();
    if (!copy)
        return;
    // Checked although OK is disabled for such a copy: this is a public slot and can be called
    // without the button.
    if (!copy->usable) {
        QMessageBox::warning(this, QString::fromUtf8(kApplicationTitle), RefusalText(*copy));
        return;
    }
    ConfirmAndTake(*copy);
}

void CopyChoiceDialog::ChooseOtherFile()
{
    // An empty folder name or a folder not yet created fails the test, and browsing starts in the
    // home folder.
    const QString start = QFileInfo::exists(Q(folder_)) ? Q(folder_) : QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Копия параметров УОО"), start,
                                                      QStringLiteral("Файлы Intel HEX (*.hex);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    SettingsCopyEntry copy;
    {
        WaitCursor wait;
        // A browsed file gets the same kind of entry as a listed one, so the check and the
        // question below work alike for both. The inner scope ends the wait cursor before any box
        // appears.
        copy = DescribeSettingsCopy(NativePath(path.toStdString()), journalFolders_);
    }
    if (!copy.usable) {
        QMessageBox::warning(this, QString::fromUtf8(kApplicationTitle), RefusalText(copy));
        return;
    }
    ConfirmAndTake(copy);
}

void CopyChoiceDialog::ConfirmAndTake(const SettingsCopyEntry& copy)
{
    QString unit;
    // A number names the unit; a copy marked as named but without a number gives just the run;
    // otherwise the text says that the journal does not tell the unit.
    if (!copy.unitNumber.empty())
        unit = QStringLiteral("Снята с УОО № %1 (прогон %2).").arg(Q(copy.unitNumber), Q(copy.unitRun));
    else if (copy.named)
        unit = QStringLiteral("Снята с УОО без номера (прогон %1).").arg(Q(copy.unitRun));
    else
        unit = QStringLiteral("Журнал проверок не говорит, с какого УОО снята эта копия.");
    const QString when = copy.when.empty() ? QString() : QStringLiteral(" от %1").arg(Q(copy.when));
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Записать в УОО на стенде параметры из копии%1?\n\nФайл: %2\n%3\n\n"
                                   "Параметры, которые сейчас в УОО, будут заменены.")
                        .arg(when, Q(copy.path), unit),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    if (ExecToWindow(box) != QMessageBox::Yes)
        return;
    // Stored before the dialog ends, because the caller reads ChosenFile as soon as it sees the
    // dialog accepted.
    chosen_ = copy.path;
    // The base class version on purpose: this class's own accept would ask about the selected row
    // all over again.
    QDialog::accept();
}
