#pragma once

#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

// Qt's own texts (the file dialogs, dialog buttons, context menus) in the program's language:
// Qt's qtbase and qtdeclarative catalogues from the Qt installation, then the program's
// supplement for what they leave untranslated, which therefore comes first in the lookup. The
// catalogues stay installed in the application while this object lives.
class QtTranslations
{
public:
    explicit QtTranslations(const QLocale &locale);
    ~QtTranslations();

    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // The files of the catalogues installed, in their order.
    QStringList installed() const { return m_installed; }

private:
    void install(const QLocale &locale, const QString &name, const QString &folder);

    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QStringList m_installed;
};
