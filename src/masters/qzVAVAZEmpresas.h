// Whole-company export and import through a folder: every table that
// carries the company column (the registered libraries' declarations,
// kxLibrary.h) written to a company folder and read back, possibly into
// another database. The folder format is the company folder of
// qzZEVEmpresas.h (see docs/architecture.md, "Company folder").
//
// The import reads and checks every file before it changes anything; then
// it deletes the company, re-creates its record from the folder and writes
// every table, all in one transaction. A table that cannot be written (a
// duplicate key, a missing referenced row) does not stop the others from
// being tried, so that every failing table is named; but then the whole
// import is rolled back and the database stays as it was.
#pragma once

#include "masters/qzZEVEmpresas.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TkxConnection;

namespace masters {

class TTALVOEmpresas : public TCompanyTransfer {
public:
    // Works on `connection`; nullptr: a connection of its own on the
    // program's database (no command time-out), opened on first use.
    using TCompanyTransfer::TCompanyTransfer;

    // Writes "VAVAZ_Empresa.xml" and "VAVAZ_" + table + ".xml" for every
    // company table into the folder (which must exist; files already there
    // are replaced). A missing company record or an error writing its file
    // throws EkxException and ends the export. An error on a table does
    // not: the export goes on, and the messages "ERROR Exportando Tabla " +
    // table + ": " + message are returned (empty: every table written).
    // Rental movements of origin 2 ("ALMovimientos") are not exported.
    QStringList ExportCompany(int company, const QString& folder);

    // Replaces the company (its record and its rows of every company
    // table) by the folder's, the record taking `company` as its number.
    // The company need not exist (an empty database). Throws EStop with
    // "No se ha encontrado ninguna empresa para importar en la carpeta: " +
    // folder when the folder has no company record file; throws EkxException
    // naming every failing table ("Problema al Importar la Tabla " + table +
    // ": " + message, one a line) when a file does not read or a table
    // cannot be written; then nothing has changed.
    void ImportCompany(int company, const QString& folder);

    // As TNUREmpresas::ReadExportCompanyName.
    static bool ReadExportCompanyName(const QString& folder, QString& name);

};

} // namespace masters
