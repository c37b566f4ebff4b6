/*
 * Builds the fixed-size instruction dialog and turns each way of closing it into a result code.
 * The caller puts the text in with SetText and then calls RunModal, which blocks until a button,
 * Esc or the close box ends the dialog. Showing it queues one call back to the station, held by
 * reference, so the station must outlive the dialog.
 */
#include "MetodDialog.h"

#include "app/Fonts.h"
#include "app/WindowModal.h"
#include "core/Shell.h"
#include "station/Station.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

MetodDialog::MetodDialog(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      station_(station)
{
    setObjectName(QStringLiteral("SFMetod"));
    setWindowTitle(QStringLiteral("Методика"));
    setFixedSize(341, 168);

    STMetod = new QLabel(QStringLiteral("STMetod"), this);
    STMetod->setObjectName(QStringLiteral("STMetod"));
    STMetod->setGeometry(16, 16, 305, 65);
    STMetod->setWordWrap(true);

    BtMOk = new QPushButton(QStringLiteral("OK"), this);
    BtMOk->setObjectName(QStringLiteral("BtMOk"));
    BtMOk->setGeometry(24, 96, 121, 25);
    BtMOk->setFont(ButtonFont());
    BtMOk->setDefault(true);

    BtMCancel = new QPushButton(QStringLiteral("Прервать"), this);
    BtMCancel->setObjectName(QStringLiteral("BtMCancel"));
    BtMCancel->setGeometry(192, 96, 121, 25);
    BtMCancel->setFont(ButtonFont());
    BtMCancel->setAutoDefault(false);

    // The buttons end the dialog with the mr codes rather than accept() and reject(), so RunModal
    // can pass a button's result on unchanged.
    connect(BtMOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtMCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void MetodDialog::SetText(const QString& text)
{
    STMetod->setText(text);
}

QString MetodDialog::Text() const
{
    return STMetod->text();
}

int MetodDialog::RunModal()
{
    const int result = ExecToWindow(*this);
    // Esc and the close box end the dialog as "Прервать" does.
    return result == QDialog::Rejected ? mrCancel : result;
}

void MetodDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, as when a minimized window is
    // restored; leaving it out keeps the station from being called again for a dialog already
    // shown.
    if (!event->spontaneous()) {
        // The beep blocks for its length; sound it once the dialog is on the screen.
        QTimer::singleShot(0, this, [this] { station_.SFMetodShow(); });
    }
}
