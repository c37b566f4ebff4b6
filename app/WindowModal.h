#pragma once
// The main window's dialogs and boxes block the main window alone. Left to itself a dialog
// run by exec() blocks every window of the program, and the training stand's panel beside
// the window would take no click while the trainee reads "Методика" or an error box, the
// moment the trainer most wants to change something. The real station has no other window,
// so there nothing changes.
#include <QDialog>

// The dialog's own modality comes back afterwards: the progress dialog is also shown
// modeless, and there it must block nothing.
inline int ExecToWindow(QDialog& dialog)
{
    const Qt::WindowModality own = dialog.windowModality();
    dialog.setWindowModality(Qt::WindowModal);
    const int result = dialog.exec();
    dialog.setWindowModality(own);
    return result;
}
