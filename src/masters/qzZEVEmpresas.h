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
// being an attribute left out. "VAVAZ_Manifiesto.txt" says whether the
// export that wrote the folder finished, and the size and checksum of each
// file it wrote (TCompanyManifest).
#pragma once

#include "framework/data/kxSchema.h"
#include "framework/data/kxVariant.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TkxConnection;

namespace masters {

// The rights every company tool here (copy, emptying, export, import, in
// this unit and in qzVAVAZEmpresas.h) checks first, before it reads or
// writes anything: an administrator with the restricted-area permission,
// in companies his group may open (CheckToolRights, kxDataRights.h).
void CheckCompanyToolRights(const QList<int>& companies);

// The declared tables that carry the company column, in creation order
// (a table that references another follows it). The sums the database
// keeps from other tables (a declaration whose companions are the
// triggers that keep it: the accounts' balances, the stock and bank sums)
// are left out: copying, importing or emptying their sources keeps them.
QList<TkxTableDecl> CompanyTables();

// The manifest of a company folder: the export's state, company and time,
// and the size and SHA-256 checksum of every file it wrote. An export first
// replaces it by one that says the export is in progress, and writes the
// complete one only once every file is written; an import then refuses a
// folder whose export did not finish (a failed re-export leaves files of
// two exports) and any file that is not the one the export wrote. A folder
// without a manifest was written by an earlier version and is read as it is.
class TCompanyManifest {
public:
    struct Entry {
        qint64 Size = 0;
        QByteArray Sha256;
    };
    // Export: writes the manifest of an export in progress into the folder.
    static TCompanyManifest Begin(const QString& folder, int company);
    void Add(const QString& fileName, const Entry& entry);
    // Writes the complete manifest with the files added.
    void Finish();

    // Import: the folder's manifest; EkxException for an export that did not
    // finish or a manifest that does not read.
    static TCompanyManifest Read(const QString& folder);
    // EkxException naming the file when the manifest does not list it with
    // its present size and checksum (nothing to check without a manifest).
    void Check(const QString& path) const;

private:
    void Save(bool complete) const;
    QString StampText() const;

    QString m_folder;
    int m_company = 0;
    QDateTime m_stamp;
    bool m_present = false;
    QMap<QString, Entry> m_files;
};
// "VAVAZ_Manifiesto.txt".
QString CompanyManifestFileName();

// The rows of a record set file.
struct TkxRecordsetRows {
    QStringList Columns; // as the file names them
    QList<VariantList> Rows;
};
// Writes a record set file of the table's declared columns, for the user
// only (0600); the file is replaced whole, or left as it was on an error.
// A name that is a symbolic link or a special file is refused, and so is a
// text the file cannot carry (a control character), before anything is
// written. Errors throw EkxException naming the file, the table and, where
// one is at fault, the row (its key) and the column. With a manifest, the
// file is added to it.
void WriteRecordsetFile(const QString& path, const TkxTableDecl& table, const QList<VariantList>& rows,
                        TCompanyManifest* manifest = nullptr);
// Reads a record set file: the columns it names that the table declares
// (others are ignored), values typed as the table declares them. A missing,
// unreadable or malformed file, one that is not a regular file or breaks
// the limits of kxXmlImport.h, one the manifest does not list as it is, or
// a value that does not read as its column's type, throws EkxException
// naming the file.
TkxRecordsetRows ReadRecordsetFile(const QString& path, const TkxTableDecl& table, const TCompanyManifest* manifest = nullptr);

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
    // Writes the company folder (which must exist) with its manifest.
    void ExportCompany(int company, const QString& folder);
    // Reads and checks every file of the folder (against its manifest) first; then replaces the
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
