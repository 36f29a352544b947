/*
 * Looks for Qt's Japanese base translation in three folders in turn and installs the first one
 * that loads, then switches the default locale to Japanese; it returns the installed translator,
 * or nullptr when no folder had one.
 */
#include "app/SystemTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

QTranslator* InstallJapaneseTranslations(QCoreApplication& app) {
    // The Windows build carries Qt's texts inside the program (":/translations").
    const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QStringLiteral(":/translations")};
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        // Both the load and the install must succeed; if either fails, the same translator is
        // tried on the next folder.
        if (translator->load(QStringLiteral("qtbase_ja"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
            return translator;
        }
    }
    // No folder worked, so the translator parented to the application is deleted now rather than
    // at exit.
    delete translator;
    return nullptr;
}
