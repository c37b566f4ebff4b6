/*
 * Joins a line edit with a browse button that writes the chosen path into it. The filter is
 * converted once, at construction, and used at each browse.
 */
#include "FileNameEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

QString ToQtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps through text and mask pairs; a last text without a mask is dropped, so "A|*.a|B" gives
    // one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt takes the masks from the parentheses of the text; add them if missing.
        QString text = parts[i];
        // "Hex|*.hex;*.ihx" becomes "Hex (*.hex *.ihx)", as Qt separates masks by spaces. A text
        // with its own parenthesis is kept, and its mask field is not used.
        if (!text.contains(QLatin1Char('(')))
            text += QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                    QLatin1Char(')');
        entries << text;
    }
    return entries.join(QStringLiteral(";;"));
}

FileNameEdit::FileNameEdit(const QString& filter, QWidget* parent)
    : QWidget(parent), dialogFilter_(ToQtFileFilter(filter))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Edit = new QLineEdit(this);
    Browse = new QToolButton(this);
    Browse->setText(QStringLiteral("..."));
    Browse->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Edit);
    layout->addWidget(Browse);
    connect(Browse, &QToolButton::clicked, this, &FileNameEdit::BrowseForFile);
}

QString FileNameEdit::FileName() const
{
    return Edit->text();
}

void FileNameEdit::SetFileName(const QString& name)
{
    Edit->setText(name);
}

void FileNameEdit::BrowseForFile()
{
    const QString start = FileName().isEmpty() ? QString() : QFileInfo(FileName()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, dialogFilter_);
    // Cancelling returns an empty string; the old name then stays.
    if (!chosen.isEmpty())
        SetFileName(chosen);
}
