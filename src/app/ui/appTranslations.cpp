/*
 * Puts Spanish words into Qt's own dialogs through translators installed in the application. One
 * function loads Qt's translation file; the other installs a translator that answers from a table
 * in memory. Qt asks the translator installed last first, so the table must be installed after the
 * file to take precedence.
 */
#include "app/ui/appTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

namespace {

// Qt's words for its standard buttons (QPlatformTheme) and the program's.
class TSpanishStandardButtons : public QTranslator {
public:
    using QTranslator::QTranslator;

    // The base class calls itself empty when no file is loaded, and Qt sends no language change
    // event on installing an empty translator. This one never loads a file, so it has to say that
    // it has content.
    bool isEmpty() const override { return false; }

    // A null QString means "not translated here", and Qt goes on to the next translator. "OK" in
    // the context QPlatformTheme gives "Aceptar"; the same word in another context gives null.
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText || qstrcmp(context, "QPlatformTheme") != 0) return QString();
        static const QHash<QByteArray, QString> words{
            {"OK", QStringLiteral("Aceptar")},
            {"Cancel", QStringLiteral("Cancelar")},
            {"&Yes", QStringLiteral("&Sí")},
            {"&No", QStringLiteral("&No")},
            {"Yes to &All", QStringLiteral("Sí a &todo")},
            {"N&o to All", QStringLiteral("N&o a todo")},
            {"Save", QStringLiteral("Guardar")},
            {"Save All", QStringLiteral("Guardar todo")},
            {"Open", QStringLiteral("Abrir")},
            {"Close", QStringLiteral("Cerrar")},
            {"Close without Saving", QStringLiteral("Cerrar sin guardar")},
            {"Discard", QStringLiteral("Descartar")},
            {"Abort", QStringLiteral("Abortar")},
            {"Retry", QStringLiteral("Reintentar")},
            {"Ignore", QStringLiteral("Ignorar")},
            {"Help", QStringLiteral("Ayuda")},
            {"Apply", QStringLiteral("Aplicar")},
            {"Reset", QStringLiteral("Restablecer")},
            {"Restore Defaults", QStringLiteral("Restaurar valores predeterminados")},
        };
        // The key must match exactly, mnemonic included: "&Yes" is found, "Yes" is not and yields
        // a null string.
        return words.value(QByteArray(sourceText));
    }
};

} // namespace

QTranslator* InstallSpanishStandardButtons(QCoreApplication& application)
{
    auto* translator = new TSpanishStandardButtons(&application);
    QCoreApplication::installTranslator(translator);
    return translator;
}

QTranslator* InstallQtTranslations(QCoreApplication& application, const QString& folder)
{
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&application);
    // The failed translator is deleted at once; otherwise it would stay as an unused child of the
    // application until exit.
    if (!translator->load(QStringLiteral("qtbase_es"), where)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace app
