// Qt's own texts (the file and print dialogs, the standard buttons, the
// edits' context menus) in Spanish, like the rest of the program: the
// translations Qt ships (qtbase_es), loaded at start, and the program's own
// words for the standard buttons, which hold whatever Qt's translations the
// machine has.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace app {

// Installs Qt's Spanish translations from folder (empty: Qt's own
// translations folder) in the application, which owns the translator.
// nullptr when the folder has no such file: Qt's texts stay in English
// (but for the standard buttons, InstallSpanishStandardButtons).
QTranslator* InstallQtTranslations(QCoreApplication& application, const QString& folder = QString());

// The standard buttons of Qt's dialogs and button boxes ("OK", "Cancel",
// "Yes", "No" ...) read "Aceptar", "Cancelar", "Sí", "No" ...: a translator
// that the application owns; installed after Qt's, it is consulted first,
// so the buttons read the same with or without Qt's file.
QTranslator* InstallSpanishStandardButtons(QCoreApplication& application);

} // namespace app
