#pragma once
// What the program does with a request from outside to end (EndSignals.h): it ends as
// the operator would, whatever is up at the moment (a start-up box, a test's progress
// dialog, an error box in the middle of a run).
class QWidget;

// Every dialog that is up is closed, the innermost modal one first, then the window (the
// settings are saved), and every event loop ends. Each modal loop returns once control
// gets back to it, and any loop opened after this returns at once. QCoreApplication::quit()
// would not do: it is ignored until the application's loop runs, and the start-up's
// message boxes come before that.
void EndAsTheOperatorWould(QWidget* mainWindow);
