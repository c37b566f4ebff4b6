#include "EndRequest.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {

// A dialog closed as by its close box: a message box as its OK, the progress dialog as
// "Прервать", the settings dialog keeping its edits. One that refuses (a box without an
// escape button) is ended all the same.
void CloseDialog(QWidget* dialog)
{
    dialog->close();
    if (auto* modal = qobject_cast<QDialog*>(dialog); modal && modal->isVisible())
        modal->done(QDialog::Rejected);
    dialog->hide();
}

}  // namespace

void EndAsTheOperatorWould(QWidget* mainWindow)
{
    while (QWidget* modal = QApplication::activeModalWidget())
        CloseDialog(modal);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(window) && window->isVisible())
            CloseDialog(window);
    if (mainWindow)
        mainWindow->close();
    QCoreApplication::exit(0);
}
