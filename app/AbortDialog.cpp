/*
 * Puts a procedure's instruction before the operator and passes showing, OK, cancel and closing on
 * to the station. One widget serves modeless and modal showings; modal_ tells the handlers whether
 * a press must also end the modal loop. A button press in a modeless showing does not hide the
 * dialog here: that is left to HideModeless or to closing the window.
 */
#include "AbortDialog.h"

#include "app/Fonts.h"
#include "app/WindowModal.h"
#include "core/Shell.h"
#include "station/Station.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

AbortDialog::AbortDialog(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      station_(station)
{
    setObjectName(QStringLiteral("SFAbort"));
    setFixedSize(385, 168);
    setWindowTitle(caption_);

    STInfo = new QLabel(QStringLiteral("STInfo"), this);
    STInfo->setObjectName(QStringLiteral("STInfo"));
    STInfo->setGeometry(16, 16, 353, 81);
    STInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    STInfo->setWordWrap(true);

    BtOK = new QPushButton(QStringLiteral("OK"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setGeometry(48, 104, 121, 25);
    BtOK->setFont(ButtonFont());
    BtOK->setDefault(true);
    // Until SetOkEnabled(true) the operator can cancel or close, but not confirm.
    BtOK->setEnabled(false);

    BtCancel = new QPushButton(QStringLiteral("Прервать"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setGeometry(208, 104, 121, 25);
    BtCancel->setFont(ButtonFont());
    BtCancel->setAutoDefault(false);

    // The station's handler runs before done(), so its effects are in place when RunModal returns.
    connect(BtOK, &QPushButton::clicked, this, [this] {
        station_.BtOKClick();
        if (modal_)
            done(mrOk);
    });
    connect(BtCancel, &QPushButton::clicked, this, [this] {
        station_.BtCancelClick();
        if (modal_)
            done(mrCancel);
    });
}

void AbortDialog::SetInfo(const QString& text)
{
    STInfo->setText(text);
}

QString AbortDialog::Info() const
{
    return STInfo->text();
}

void AbortDialog::SetOkEnabled(bool enabled)
{
    BtOK->setEnabled(enabled);
}

bool AbortDialog::OkEnabled() const
{
    return BtOK->isEnabled();
}

void AbortDialog::ShowModeless()
{
    if (isVisible()) {
        // Already up: showing again changes nothing, as with any window.
        return;
    }
    show();
}

void AbortDialog::HideModeless()
{
    if (!modal_)
        hide();
}

int AbortDialog::RunModal()
{
    // Set before the loop starts: the buttons and closeEvent read it to end the loop, and
    // HideModeless to leave the dialog alone.
    modal_ = true;
    hide();  // a modeless showing must not survive into the modal one
    const int result = ExecToWindow(*this);
    modal_ = false;
    return result;
}

void AbortDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as on restoring a minimized window;
    // SFAbortShow must not run again for it.
    if (event->spontaneous())
        return;
    // The window keeps its title across hiding, so the procedure's caption is copied in
    // at every showing.
    setWindowTitle(caption_);
    station_.SFAbortShow();
    if (BtOK->isEnabled())
        BtOK->setFocus();
}

void AbortDialog::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent is not called: it would go through reject(), which presses cancel, and
    // the station would get BtCancelClick on top of SFAbortClose.
    station_.SFAbortClose();
    event->accept();
    if (modal_)
        done(mrCancel);
    else
        hide();
}

void AbortDialog::reject()
{
    // Esc is the cancel button.
    if (BtCancel->isEnabled())
        BtCancel->click();
}
