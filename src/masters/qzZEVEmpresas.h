// Company data transfer: a company's rows copied into another company,
// emptied, written to a company folder and read back from one. Every table
// whose declaration carries the company column takes part (the registered
// libraries' declarations, kxLibrary.h), so that tables a later library
// declares move with the rest without a change here.
//
// Company folder: "VAVAZ_Empresa.xml" holds the company record and
// "VAVAZ_" + table + ".xml" the company's rows of each table, every column
// written (Empresa included), as a record set in XML: a schema section that
// describes each column, then one row element per record, a null value
// being an attribute left out.
#pragma once

#include "framework/data/kxSchema.h"
#include "framework/data/kxVariant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TkxConnection;

namespace masters {

// The declared tables that carry the company column, in creation order
// (a table that references another follows it).
QList<TkxTableDecl> CompanyTables();

// The rows of a record set file.
struct TkxRecordsetRows {
    QStringList Columns; // as the file names them
    QList<VariantList> Rows;
};
// Writes a record set file of the table's declared columns (the file is
// replaced whole, or left as it was on an error). Throws EkxException.
void WriteRecordsetFile(const QString& path, const TkxTableDecl& table, const QList<VariantList>& rows);
// Reads a record set file: the columns it names that the table declares
// (others are ignored), values typed as the table declares them. A missing,
// unreadable or malformed file, or a value that does not read as its
// column's type, throws EkxException naming the file.
TkxRecordsetRows ReadRecordsetFile(const QString& path, const TkxTableDecl& table);

// The field map between a source and a target record set: for each target
// column, the index of the source column of the same name (letter case
// ignored), or -1 when there is none or the target column is numbered by
// the database.
class TkxCopiarRegistro {
public:
    void MapFields(const QStringList& source, const TkxTableDecl& target);
    const QList<int>& Map() const { return m_map; }
    // The target columns that receive a value, in order.
    QStringList MappedColumns() const;
    // The values of a source row for MappedColumns().
    VariantList CopyValues(const VariantList& source) const;

private:
    QStringList m_target;
    QList<int> m_map;
};

// One table's rows of a company.
class TkxDuplicarTabla {
public:
    // Deletes the company's rows of the table.
    static void DeleteCompanyRows(const QString& table, int company, TkxConnection& connection);
    // Copies Source's rows of the table into Dest (whose rows are replaced)
    // in one transaction, or the caller's. On one connection the database
    // copies them itself; from another connection they are read and
    // written through the bulk path (kxBulkInsert.h).
    static void CopyTable(int source, int dest, TkxConnection& destConnection, TkxConnection& sourceConnection,
                          const QString& table);
};

// What the company transfers share: the connection they work on (given,
// or one of their own on the program's database without command time-out,
// opened on first use) and their progress: the phase and its step count,
// then each task (a table).
class TCompanyTransfer : public QObject {
public:
    explicit TCompanyTransfer(TkxConnection* connection = nullptr, QObject* owner = nullptr);

    std::function<void(const QString& phase, int count)> OnPhase;
    std::function<void(const QString& task)> OnStep;

protected:
    TkxConnection& Connection();
    void Phase(const QString& phase, int count);
    void Step(const QString& task);

private:
    TkxConnection* m_connection;
};

class TNUREmpresas : public TCompanyTransfer {
public:
    using TCompanyTransfer::TCompanyTransfer;

    // Replaces Dest's rows of every company table by Source's, Dest's
    // record being made (with DestName) when missing; its NIF and
    // Parametros become Source's. All in one transaction.
    void CopyCompany(int source, int dest, const QString& destName);
    // Deletes the company's rows of every company table, in one transaction
    // (or the caller's).
    void EmptyCompany(int company);
    // Writes the company folder (which must exist).
    void ExportCompany(int company, const QString& folder);
    // Reads and checks every file of the folder first; then replaces the
    // company's rows of every table, and its NIF and Parametros, in one
    // transaction. A file that fails changes nothing and is named.
    void ImportCompany(int company, const QString& folder);
    // False when the folder has no company record file; else true, with the
    // name stored in it.
    static bool ReadExportCompanyName(const QString& folder, QString& name);

private:
    void EmptyTables(int company, const QList<TkxTableDecl>& tables);
};

// The name of the company folder file of a table.
QString CompanyFileName(const QString& table);

} // namespace masters
