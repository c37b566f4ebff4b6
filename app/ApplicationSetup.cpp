#include "ApplicationSetup.h"

#include "app/Fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void SetUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("TestPN420"));
    QApplication::setOrganizationName(QStringLiteral("Kelvorn"));
    // The application's own title (kApplicationTitle) is not set as Qt's display
    // name: Qt would append it to every window title.
    InstallQtTranslations(app);
    InstallFontSubstitutes();
}

bool InstallQtTranslations(QCoreApplication& app)
{
    // Everything the operator sees is Russian, the standard dialogs included; the
    // station's machine may well be set to English or to no language at all.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // "qt_ru" gathers the catalogues of every Qt module; a system that splits them
    // may have only the base one.
    if (translator->load(QStringLiteral("qt_ru"), folder) || translator->load(QStringLiteral("qtbase_ru"), folder))
        return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}
