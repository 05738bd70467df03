// "Exportar Empresa" (GN910) and "Importar Empresa" (GN911): the open
// company written to a folder, or replaced by the company of a folder
// (TTALVOEmpresas, masters/qzVAVAZEmpresas.h). One row, "CarpetaDatos",
// holds the folder; its button opens the folder browser; the value is kept
// per user and window in the user variable "CarpetaDatos".
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

class TkxConnection;
class TkxDataSheetNode;

namespace masters {

class TqzGN910 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    // Stores the folder, asks for confirmation (No the default), writes
    // the company folder, shows each table that failed and then
    // "Exportación Finalizada", and closes.
    void Execute() override;

    // The folder row.
    TkxDataSheetNode* FolderRow() const;
    // The connection the work runs on; nullptr: one of its own.
    TkxConnection* ProcessConnection = nullptr;

protected:
    // Builds the folder row with its caption and title.
    void BuildFolderRow(const QString& title, const QString& caption);
    QString StoredFolder();
};

class TqzGN911 : public TqzGN910 {
    Q_OBJECT
public:
    using TqzGN910::TqzGN910;

    void mfOnCreate() override;
    // Stores the folder; stops when it holds no company; asks twice (No the
    // default); imports with data-change auditing off (restored afterwards,
    // also on failure). A failed import names the tables that failed and
    // leaves the database as it was: then there is no "Importación
    // Finalizada" and the window stays open.
    void Execute() override;
};

} // namespace masters
