// Qt's own texts (the file and print dialogs, the standard buttons, the
// edits' context menus) in Spanish, like the rest of the program: the
// translations Qt ships (qtbase_es), loaded at start.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace app {

// Installs Qt's Spanish translations from folder (empty: Qt's own
// translations folder) in the application, which owns the translator.
// nullptr when the folder has no such file: Qt's texts stay in English.
QTranslator* InstallQtTranslations(QCoreApplication& application, const QString& folder = QString());

} // namespace app
