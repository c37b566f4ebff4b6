#pragma once
// What the program sets up once, before its first window: its names (they place the
// settings file), Qt's own Russian texts and the stand-ins for the design's fonts.
class QApplication;
class QCoreApplication;

void SetUpApplication(QApplication& app);

// Loads Qt's Russian translations (file dialogs, message-box buttons, the command
// line's usage texts), whatever language the machine is set to. False when the
// translation files are not installed: Qt's texts stay English then. The report on the
// command line, which has no window, takes them too.
bool InstallQtTranslations(QCoreApplication& app);
