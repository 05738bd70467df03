// "Exportar Cuentas" (ZEV511E): the company's chart written to a text file
// (TqzZEVCuentasIE). One row, "Fichero Destino" (Fichero), whose button
// opens the file dialog in the program's folder; its value is kept per
// user. The start button writes the file, says "Exportación Fianlizada"
// and closes.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

class TkxDataSheetNode;

namespace accounting {

class TqzZEV511E : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;

    // The file row.
    TkxDataSheetNode* FileRow() const;

protected:
    // The row with its caption; `guardar`: a dialog to save, else to open.
    void BuildFileRow(const QString& title, const QString& caption, bool guardar);
    // The row's value, stored for the user.
    QString StoredFile();
};

} // namespace accounting
