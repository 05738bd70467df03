// "Exportar Cuentas" (ZEV511E): the chart of accounts of the open company
// written to a text file (TqzZEVCuentasIE). One row, "Fichero Destino",
// whose button opens the file dialog; its value is kept per user in the
// variable "Fichero". The start button stores it, writes the file, shows
// "Exportación Fianlizada" and closes.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

class TkxConnection;
class TkxDataSheetNode;

namespace accounting {

class TqzZEVCuentasIE;

class TqzZEV511E : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;

    // The file row.
    TkxDataSheetNode* FicheroRow() const;

protected:
    // The title, the row's caption and the file dialog it opens.
    void CrearFila(const QString& title, const QString& caption, bool guardar);
    // The row's value, stored per user.
    QString GuardarFichero();
    TqzZEVCuentasIE* Cuentas();

private:
    TkxConnection* m_connection = nullptr;
    TqzZEVCuentasIE* m_cuentas = nullptr;
};

} // namespace accounting
