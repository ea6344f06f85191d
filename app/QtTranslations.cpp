/*
 * Loads the translation catalogues of one locale, installs them in the application and keeps the
 * translators alive with the paths of their files. Qt asks the translator installed last first, so
 * the order of the install calls sets the precedence.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QtDebug>

QtTranslations::QtTranslations(const QLocale &locale)
{
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    install(locale, QStringLiteral("qtbase"), qtFolder);
    install(locale, QStringLiteral("qtdeclarative"), qtFolder);
    install(locale, QStringLiteral("qt_supplement"), QStringLiteral(":/translations"));
}

QtTranslations::~QtTranslations() = default; // each translator removes itself from the application

void QtTranslations::install(const QLocale &locale, const QString &name, const QString &folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        // English needs none: Qt's source texts are English.
        if (locale.language() != QLocale::English && locale.language() != QLocale::C)
            qWarning("No translation %s for %s in %s", qPrintable(name), qPrintable(locale.name()), qPrintable(folder));
        // A missing catalogue doesn't stop the others; its texts stay untranslated.
        return;
    }
    // The application doesn't take ownership: on failure the translator is freed here, otherwise
    // m_translators must keep it.
    if (!QCoreApplication::installTranslator(translator.get()))
        return;
    m_installed.append(translator->filePath());
    m_translators.push_back(std::move(translator));
}
