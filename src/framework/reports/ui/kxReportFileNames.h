// Unit kxReportFileNames: the names of the files that reports write. A
// proposed name is made of the window caption and the company name, neither
// of which is a safe file name: the characters that cannot stand in a file
// name become blanks. (A PDF written without a dialog is named by
// DocumentPdfPath, kxTextoEmails.h.)
#pragma once

#include <QString>

namespace kxReportFileNames {

// The proposed name with each of " * / : < > ? \ | and every control
// character replaced by a blank, trimmed.
QString CleanFileName(const QString& name);

// The proposed name of a save dialog: the cleaned name with the extension
// appended unless it already ends with it (letter case ignored).
QString ProposedName(const QString& name, const QString& extension);

// The file chosen in the export dialog and the output it asks for. A name
// chosen with the text filter, or ending in ".txt", ".csv" or any extension
// other than the workbook's, is a text export written under exactly that
// name (".txt" added only when it has no extension); otherwise a workbook
// with ".xlsx" added when missing.
struct TExportChoice {
    QString FileName;
    bool Text = false;
};
TExportChoice ExportChoice(const QString& chosenName, bool textFilter);

} // namespace kxReportFileNames
