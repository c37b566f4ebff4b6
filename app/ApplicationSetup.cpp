#include "ApplicationSetup.h"

#include "app/Fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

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
    // station's machine may well be set to English or to no language at all. Qt's own
    // folder first (Debian's qt6-translations-l10n), then the folder beside the program,
    // where an install that brings its own copy keeps them.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        // "qt_ru" gathers the catalogues of every Qt module; a system that splits them
        // may have only the base one.
        if (translator->load(QStringLiteral("qt_ru"), folder) || translator->load(QStringLiteral("qtbase_ru"), folder))
            return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    // Said, not left to show as English buttons at the first message box.
    std::fputs("testpn420: не найдены русские тексты Qt (qtbase_ru.qm): кнопки и стандартные окна будут "
               "на английском"
#ifndef _WIN32
               "; установите пакет qt6-translations-l10n"
#endif
               "\n",
               stderr);
    return false;
}
