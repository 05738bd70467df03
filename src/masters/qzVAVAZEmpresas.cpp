/*
 * Copies a company between the database and a folder, one file per table. ExportCompany writes the
 * company record and then the rows of each company table, passing every file through a manifest
 * that is finished only if no table failed. ImportCompany loads all the files into memory against
 * that manifest and then, in one transaction, deletes the company if it exists and writes first
 * its record and then its tables. WriteRows puts the target number in every row, so a folder can
 * be imported under a number other than the one it was exported from.
 */
#include "masters/qzVAVAZEmpresas.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "masters/qzEmpresaBorrar.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzZEVEmpresas.h"

#include <QDir>
#include <QFileInfo>

namespace masters {

namespace {

// Handled apart from the other tables, because its company number is in ID and theirs is in
// Empresa.
const QString kRecordTable = QStringLiteral("Empresa");

// Throws when the table is not declared, so callers can use the reference without a test.
const TkxTableDecl& RecordDecl()
{
    const TkxTableDecl* decl = FindDeclaredTable(kRecordTable);
    if (!decl) throw EDatabaseError(QStringLiteral("La tabla Empresa no está declarada"));
    return *decl;
}

// Lists the columns by name in the order of the declaration, so the values read line up with the
// declaration handed to WriteRecordsetFile.
QString AllColumns(const TkxTableDecl& table)
{
    QStringList names;
    for (const TkxColumnDecl& c : table.Columns) names << TkxDialect::QuoteIdentifier(c.Name);
    return names.join(u',');
}

// The rows a statement whose only parameter is :EMPRESA reads.
QList<VariantList> Read(TkxConnection& connection, const QString& sql, int company)
{
    return KxPreparedRows(connection, sql, {{QStringLiteral("EMPRESA"), Variant(company)}});
}

// The company's rows of a table as the export writes them.
QList<VariantList> ExportRows(TkxConnection& connection, const TkxTableDecl& table, int company)
{
    // Identifiers cannot be bound as parameters, so they are quoted into the text; the company
    // number stays a parameter.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = :EMPRESA").arg(AllColumns(table), TkxDialect::QuoteIdentifier(table.Name));
    // Rental movements of origin 2 are made again by the rentals themselves.
    if (table.Name.compare(QLatin1String("ALMovimientos"), Qt::CaseInsensitive) == 0 && FindColumn(table, QStringLiteral("Origen")))
        sql += QStringLiteral(" AND Origen <> 2");
    return Read(connection, sql, company);
}

bool CompanyExists(TkxConnection& connection, int company)
{
    return !Read(connection, QStringLiteral("SELECT ID FROM Empresa WHERE ID = :EMPRESA"), company).isEmpty();
}

// Writes rows into a table: the columns the file and the table share, with
// `forced` (a column of the table) set to `value` in every row.
void WriteRows(TkxConnection& connection, const TkxTableDecl& table, const TkxRecordsetRows& file, const QString& forced,
               const Variant& value)
{
    TkxCopiarRegistro map;
    map.MapFields(file.Columns, table);
    QStringList columns = map.MappedColumns();
    int index = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(forced, Qt::CaseInsensitive) == 0) index = c;
    // A file without the forced column gets it added at the end. With mapped columns Codigo and
    // Nombre and Empresa forced, index is 2, and each row is padded with a null to three values
    // before the third is set.
    if (index < 0) {
        columns << forced;
        index = int(columns.size()) - 1;
    }
    TkxBulkInserter bulk(connection, table.Name, columns);
    for (const VariantList& source : file.Rows) {
        VariantList values = map.CopyValues(source);
        while (values.size() < columns.size()) values << Variant::Null();
        // Replaces whatever number the file holds: rows exported from company 3 and imported as 7
        // are stored with 7.
        values[index] = value;
        bulk.Add(values);
    }
    // Done before returning, so that an error in the last rows is raised while the caller's
    // savepoint for this table is still open.
    bulk.Flush();
}

QString TableProblem(const QString& table, const QString& message)
{
    return QStringLiteral("Problema al Importar la Tabla ") + table + QStringLiteral(": ") + message;
}

} // namespace

QStringList TTALVOEmpresas::ExportCompany(int company, const QString& folder)
{
    CheckCompanyToolRights({company});
    TkxConnection& conn = Connection();
    const QList<TkxTableDecl> tables = CompanyTables();
    const TkxTableDecl& empresa = RecordDecl();
    const QDir dir(folder);
    Phase(QStringLiteral("Exportando Datos"), int(tables.size()));
    // Read before the manifest is begun, so an unknown company number ends the export with no file
    // written.
    const QList<VariantList> record =
        Read(conn, QStringLiteral("SELECT %1 FROM Empresa WHERE ID = :EMPRESA").arg(AllColumns(empresa)), company);
    if (record.isEmpty())
        throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"Empresa\".").arg(company));
    TCompanyManifest manifest = TCompanyManifest::Begin(folder, company);
    // Outside the try below: without the record the folder could not be imported, so an error here
    // ends the export.
    WriteRecordsetFile(dir.filePath(CompanyFileName(kRecordTable)), empresa, record, &manifest);
    QStringList problems;
    for (const TkxTableDecl& t : tables) {
        Step(t.Name);
        try {
            WriteRecordsetFile(dir.filePath(CompanyFileName(t.Name)), t, ExportRows(conn, t, company), &manifest);
        } catch (const EkxBase& e) {
            // Noted rather than thrown, so one run reports every table that fails.
            problems << QStringLiteral("ERROR Exportando Tabla ") + t.Name + QStringLiteral(": ") + e.Message();
        }
    }
    // An export with a failing table stays marked unfinished: no import
    // takes its folder.
    if (problems.isEmpty()) manifest.Finish();
    return problems;
}

void TTALVOEmpresas::ImportCompany(int company, const QString& folder)
{
    CheckCompanyToolRights({company});
    const QDir dir(folder);
    // Tested first, so that a folder holding no company gives this message and not a reading
    // error.
    if (!QFileInfo::exists(dir.filePath(CompanyFileName(kRecordTable))))
        throw EStop(QStringLiteral("No se ha encontrado ninguna empresa para importar en la carpeta: ") + folder);
    TkxConnection& conn = Connection();
    const QList<TkxTableDecl> tables = CompanyTables();
    const TkxTableDecl& empresa = RecordDecl();

    // Every file is read and checked before anything changes.
    const TCompanyManifest manifest = TCompanyManifest::Read(folder);
    Phase(QStringLiteral("Leyendo Ficheros"), int(tables.size()) + 1);
    QStringList problems;
    Step(kRecordTable);
    TkxRecordsetRows record;
    try {
        record = ReadRecordsetFile(dir.filePath(CompanyFileName(kRecordTable)), empresa, &manifest);
        // Both an empty file and one with several records are refused, since exactly one record
        // can take the number given.
        if (record.Rows.size() != 1)
            throw EkxException(QStringLiteral("El fichero %1 no contiene un registro de empresa").arg(CompanyFileName(kRecordTable)));
    } catch (const EkxBase& e) {
        problems << TableProblem(kRecordTable, e.Message());
    }
    QList<TkxRecordsetRows> files;
    for (const TkxTableDecl& t : tables) {
        Step(t.Name);
        try {
            files << ReadRecordsetFile(dir.filePath(CompanyFileName(t.Name)), t, &manifest);
        } catch (const EkxBase& e) {
            problems << TableProblem(t.Name, e.Message());
            // An empty entry keeps files[k] paired with tables[k] while the remaining files are
            // checked.
            files << TkxRecordsetRows();
        }
    }
    // The last way out before the database is touched.
    if (!problems.isEmpty()) throw EkxException(problems.join(QStringLiteral("\r\n")));

    RunInTransaction(conn, [&] {
        if (CompanyExists(conn, company)) {
            // Works on the same connection, and so inside this transaction: if a table fails
            // later, the rollback brings the old company back.
            TEmpresaBorrar deletion(&conn);
            // Hands on the callbacks, so the progress display also follows the deletion.
            deletion.OnPhase = OnPhase;
            deletion.OnStep = OnStep;
            deletion.DeleteCompany(company);
        }
        // Written before the tables, whose rows carry this number. The forced column is ID here
        // and Empresa in the loop below.
        WriteRows(conn, empresa, record, QStringLiteral("ID"), Variant(company));

        Phase(QStringLiteral("Importando Datos"), int(tables.size()));
        // Each table under a savepoint of its own: a table that fails is
        // undone and named, and the others are still tried, so that the
        // report names every table that failed.
        for (int k = 0; k < tables.size(); ++k) {
            Step(tables[k].Name);
            conn.ExecuteDirect(QStringLiteral("SAVEPOINT kx_tabla"));
            try {
                // With no audit writer set, the table is imported without an entry.
                if (TAuditComponent* writer = AuditWriter())
                    writer->LogDataChange(company, CurrentUserNumber(), false, QStringLiteral("Importar Tabla"), QString(), tables[k].Name, 0);
                WriteRows(conn, tables[k], files[k], QStringLiteral("Empresa"), Variant(company));
                conn.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_tabla"));
            } catch (const EkxBase& e) {
                problems << TableProblem(tables[k].Name, e.Message());
                // Rolling back to a savepoint undoes the work but leaves the savepoint in place,
                // so it is released as well before the next table sets one of the same name.
                // Without the rollback, a database that blocks a transaction after an error would
                // refuse the tables that follow.
                conn.ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_tabla"));
                conn.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_tabla"));
            }
        }
        // Any failure undoes the whole import.
        if (!problems.isEmpty()) throw EkxException(problems.join(QStringLiteral("\r\n")));
    });
    // Reached only when the transaction has succeeded. If the open company was the one replaced,
    // the settings in memory still describe the old record and are loaded again.
    if (company == CurrentCompany()) LoadActiveCompanySettings(&conn);
}

bool TTALVOEmpresas::ReadExportCompanyName(const QString& folder, QString& name)
{
    return TNUREmpresas::ReadExportCompanyName(folder, name);
}

} // namespace masters
