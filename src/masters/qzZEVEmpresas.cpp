/*
 * Copies, empties, exports and imports the rows that belong to one company, table by table.
 * CompanyTables() gives the set of tables in creation order, so inserts walk it forwards and
 * EmptyTables walks it backwards. The transfers of TNUREmpresas check rights first, then obtain
 * the connection, and make their database changes inside a single transaction. An import holds
 * every file in memory, already checked, before that transaction starts. Copy and import reload
 * the session's settings afterwards when they changed the current company.
 */
#include "masters/qzZEVEmpresas.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "masters/qzParametrosEmpresa.h"

#include <QDir>

namespace masters {

namespace {

// Serves both to look up the declaration and to build the name of the record's file,
// VAVAZ_Empresa.xml.
const QString kCompanyTable = QStringLiteral("Empresa");

// Logs one change to a table under the current user. Without a writer nothing is logged and the
// transfer goes on. Callers here pass action 2 when they empty a table and 0 when they fill it.
void Audit(int company, const char* comment, const QString& table, int action)
{
    if (TAuditComponent* writer = AuditWriter())
        writer->LogDataChange(company, CurrentUserNumber(), false, QString::fromLatin1(comment), QString(), table, action);
}

// Runs a statement whose only parameter is :EMPRESA; returns the rows it
// read (each with the columns of the result) when it reads any.
QList<VariantList> Run(TkxConnection& connection, const QString& sql, int company, QStringList* columns = nullptr)
{
    TkxConnection::Prepared& p = connection.Prepare(sql);
    // The company is bound at every parameter position, whatever its name, so a statement with a
    // second, different parameter cannot go through here.
    for (int k = 0; k < p.Names.size(); ++k) p.Statement->Bind(k, Variant(company));
    QList<VariantList> rows;
    try {
        p.Statement->Execute();
        const int n = p.Statement->ColumnCount();
        if (columns) {
            columns->clear();
            for (int c = 0; c < n; ++c) *columns << p.Statement->Column(c).Name;
        }
        while (p.Statement->Next()) {
            VariantList row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) row << p.Statement->Value(c);
            rows << std::move(row);
        }
    } catch (...) {
        // The statement is reset on failure as well as on success, and the exception goes on
        // unchanged.
        p.Statement->Reset();
        throw;
    }
    p.Statement->Reset();
    return rows;
}

// The list follows the declaration order, and callers rely on that: CopyCompany and
// WriteRecordsetFile pick values out of a fetched row by the column's position in the declaration.
QString ColumnList(const TkxTableDecl& table)
{
    QStringList names;
    for (const TkxColumnDecl& c : table.Columns) names << TkxDialect::QuoteIdentifier(c.Name);
    return names.join(u',');
}

// Loads all the rows into memory, identity and generated columns included. MapFields leaves those
// two kinds out when the rows are written again.
QList<VariantList> CompanyRows(TkxConnection& connection, const TkxTableDecl& table, int company)
{
    return Run(connection,
               QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = :EMPRESA").arg(ColumnList(table), TkxDialect::QuoteIdentifier(table.Name)),
               company);
}

// The company record, or none.
QList<VariantList> CompanyRecord(TkxConnection& connection, const TkxTableDecl& table, int company)
{
    // The company record is found by ID, where the rows of the other tables are found by Empresa,
    // so CompanyRows cannot read it.
    return Run(connection, QStringLiteral("SELECT %1 FROM Empresa WHERE ID = :EMPRESA").arg(ColumnList(table)), company);
}

// The declaration of the company record's table.
const TkxTableDecl& CompanyDecl()
{
    const TkxTableDecl* decl = FindDeclaredTable(kCompanyTable);
    if (!decl) throw EDatabaseError(QStringLiteral("La tabla Empresa no está declarada"));
    return *decl;
}

[[noreturn]] void ThrowNoCompany(int company)
{
    throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"Empresa\".").arg(company));
}

// The position is also valid in a row selected with ColumnList(table). It is -1 when the table
// does not declare the name.
int ColumnIndex(const TkxTableDecl& table, const QString& name)
{
    for (int c = 0; c < table.Columns.size(); ++c)
        if (table.Columns[c].Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// Writes rows into the table for the company: the mapped columns, and
// Empresa set to the company.
void InsertRows(TkxConnection& connection, const TkxTableDecl& table, int company, const QStringList& sourceColumns,
                const QList<VariantList>& rows)
{
    TkxCopiarRegistro map;
    map.MapFields(sourceColumns, table);
    QStringList columns = map.MappedColumns();
    int empresa = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(QLatin1String("Empresa"), Qt::CaseInsensitive) == 0) empresa = c;
    // A source without an Empresa column still needs one in the target. With mapped columns Codigo
    // and Nombre the list becomes Codigo, Nombre, Empresa, and empresa is 2.
    if (empresa < 0) {
        columns << QStringLiteral("Empresa");
        empresa = int(columns.size()) - 1;
    }
    TkxBulkInserter bulk(connection, table.Name, columns);
    for (const VariantList& source : rows) {
        VariantList values = map.CopyValues(source);
        // CopyValues returns one value per mapped column, so a row is one short only when Empresa
        // was appended above.
        if (values.size() < columns.size()) values << Variant();
        // Replaces the company number the source row carried: a row exported from company 3 and
        // imported into 7 is stored under 7.
        values[empresa] = Variant(company);
        bulk.Add(values);
    }
    bulk.Flush();
}

// Copies Source's rows of the table into Dest: on one connection by one
// statement that the database runs itself, else read and written through
// the bulk path.
void CopyRows(const TkxTableDecl& table, int source, int dest, TkxConnection& destConnection, TkxConnection& sourceConnection)
{
    // The test compares addresses, so two connection objects open on the same database still take
    // the read and write path.
    if (&destConnection == &sourceConnection) {
        // One list names both the target columns and the selected ones, which keeps each value in
        // its own column. Empresa stays out because it is supplied by :DESTINO.
        QStringList names;
        for (const TkxColumnDecl& c : table.Columns)
            if (!c.Identity && c.Generated.isEmpty() && c.Name.compare(QLatin1String("Empresa"), Qt::CaseInsensitive) != 0)
                names << TkxDialect::QuoteIdentifier(c.Name);
        const QString list = names.join(u',');
        // For a table T with columns A and B, quoting aside, this gives INSERT INTO T
        // (A,B,Empresa) SELECT A,B,CAST(:DESTINO AS SMALLINT) FROM T WHERE Empresa = :ORIGEN. The
        // third argument is the comma before Empresa, empty when there is no other column. The
        // cast gives the parameter a type, which its place in a select list does not.
        TkxConnection::Prepared& p = destConnection.Prepare(
            QStringLiteral("INSERT INTO %1 (%2%3Empresa) SELECT %2%3CAST(:DESTINO AS SMALLINT) FROM %1 WHERE Empresa = :ORIGEN")
                .arg(TkxDialect::QuoteIdentifier(table.Name), list, list.isEmpty() ? QString() : QStringLiteral(",")));
        // Positions follow the order of the parameters in the text, :DESTINO before :ORIGEN.
        p.Statement->Bind(0, Variant(dest));
        p.Statement->Bind(1, Variant(source));
        try {
            p.Statement->Execute();
        } catch (...) {
            p.Statement->Reset();
            throw;
        }
        p.Statement->Reset();
        return;
    }
    QStringList columns;
    for (const TkxColumnDecl& c : table.Columns) columns << c.Name;
    InsertRows(destConnection, table, dest, columns, CompanyRows(sourceConnection, table, source));
}

// Invoices imported without an issue date take their date.
void FillIssueDates(TkxConnection& connection, int company)
{
    const TkxTableDecl* invoices = FindDeclaredTable(QStringLiteral("ZEVFacturasCab"));
    // The UPDATE names the table and both columns, so it runs only when all three are declared.
    if (!invoices || !FindColumn(*invoices, QStringLiteral("FechaEmision")) || !FindColumn(*invoices, QStringLiteral("Fecha")))
        return;
    // An issue date that came with the imported row is kept, since only nulls are filled.
    Run(connection, QStringLiteral("UPDATE ZEVFacturasCab SET FechaEmision = Fecha WHERE FechaEmision IS NULL AND Empresa = :EMPRESA"),
        company);
}

} // namespace

QList<TkxTableDecl> CompanyTables()
{
    QList<TkxTableDecl> tables;
    // The order of DeclaredTables() is kept, because the order of deletes and inserts rests on it.
    for (const TkxTableDecl& t : DeclaredTables())
        if (t.PerCompany && !t.Companions) tables << t;
    return tables;
}

QString CompanyFileName(const QString& table)
{
    // Export and import both take their file names from here, so a change would make folders
    // already written unreadable. ZEVFacturasCab gives VAVAZ_ZEVFacturasCab.xml.
    return QStringLiteral("VAVAZ_") + table + QStringLiteral(".xml");
}

// ------------------------------------------------------------ field map

void TkxCopiarRegistro::MapFields(const QStringList& source, const TkxTableDecl& target)
{
    // Both lists are rebuilt and keep one entry per declared column. With target columns ID
    // (identity), Empresa, Nombre and source columns Nombre, ID, Empresa, the map is -1, 2, 0.
    m_target.clear();
    m_map.clear();
    for (const TkxColumnDecl& column : target.Columns) {
        m_target << column.Name;
        int index = -1;
        // The database numbers identity columns and computes generated ones.
        if (!column.Identity && column.Generated.isEmpty()) {
            for (int s = 0; s < source.size(); ++s)
                if (source[s].compare(column.Name, Qt::CaseInsensitive) == 0) {
                    // The first match wins if the source names a column twice.
                    index = s;
                    break;
                }
        }
        m_map << index;
    }
}

// Uses the same filter and order as CopyValues, so position k in one list describes position k in
// the other.
QStringList TkxCopiarRegistro::MappedColumns() const
{
    QStringList columns;
    for (int c = 0; c < m_map.size(); ++c)
        if (m_map[c] >= 0) columns << m_target[c];
    return columns;
}

// The result has one value per mapped column even when the source row is short, the rest being
// null. With the map -1, 2, 0 a row Ana, 5, 3 gives 3, Ana.
VariantList TkxCopiarRegistro::CopyValues(const VariantList& source) const
{
    VariantList values;
    values.reserve(m_map.size());
    for (int index : m_map)
        if (index >= 0) values << (index < source.size() ? source[index] : Variant::Null());
    return values;
}

// ------------------------------------------------------------ one table

void TkxDuplicarTabla::DeleteCompanyRows(const QString& table, int company, TkxConnection& connection)
{
    // The table name goes into the text as a quoted identifier, because a parameter can stand only
    // for a value. This neither opens a transaction nor writes an audit entry; callers see to
    // both.
    Run(connection, QStringLiteral("DELETE FROM %1 WHERE Empresa = :EMPRESA").arg(TkxDialect::QuoteIdentifier(table)), company);
}

void TkxDuplicarTabla::CopyTable(int source, int dest, TkxConnection& destConnection, TkxConnection& sourceConnection,
                                 const QString& table)
{
    const TkxTableDecl* decl = FindDeclaredTable(table);
    // Both statements below filter by Empresa, so a table without that column is refused before
    // anything is deleted.
    if (!decl || !decl->PerCompany)
        throw EDatabaseError(QStringLiteral("La tabla %1 no es una tabla de empresa").arg(table));
    // Deleting and copying share the transaction, so a copy that fails also undoes the deletion.
    RunInTransaction(destConnection, [&] {
        Audit(dest, "Vaciar Tabla", decl->Name, 2);
        DeleteCompanyRows(decl->Name, dest, destConnection);
        Audit(dest, "Importar Tabla", decl->Name, 0);
        CopyRows(*decl, source, dest, destConnection, sourceConnection);
    });
}

// ------------------------------------------------------------ the engine

TCompanyTransfer::TCompanyTransfer(TkxConnection* connection, QObject* owner)
    : QObject(owner), m_connection(connection)
{
    // Without a given connection the object makes one with itself as owner. A given connection is
    // only pointed to and has to outlive this object.
    if (!m_connection) {
        m_connection = new TkxConnection(this);
        m_connection->SetCommandTimeout(0);
    }
}

TkxConnection& TCompanyTransfer::Connection()
{
    // A cheap check, not the last known state: a server that went away
    // since the last statement is found before the long work starts, and a
    // session it closed is opened again.
    if (!m_connection->CheckConnected()) m_connection->Open();
    return *m_connection;
}

// The callbacks are optional. Calling an empty std::function throws, hence the test here and in
// Step().
void TCompanyTransfer::Phase(const QString& phase, int count)
{
    if (OnPhase) OnPhase(phase, count);
}

void TCompanyTransfer::Step(const QString& task)
{
    if (OnStep) OnStep(task);
}

// Opens no transaction of its own, so it must be called inside one, as EmptyCompany, CopyCompany
// and ImportCompany do.
void TNUREmpresas::EmptyTables(int company, const QList<TkxTableDecl>& tables)
{
    // Rows that reference others go first.
    for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
        Step(it->Name);
        Audit(company, "Vaciar Tabla", it->Name, 2);
        TkxDuplicarTabla::DeleteCompanyRows(it->Name, company, Connection());
    }
}

void CheckCompanyToolRights(const QList<int>& companies)
{
    CheckToolRights({true, true, companies});
}

void TNUREmpresas::EmptyCompany(int company)
{
    CheckCompanyToolRights({company});
    const QList<TkxTableDecl> tables = CompanyTables();
    // The count matches the Step() calls that follow, one per table.
    Phase(QStringLiteral("Borrando Datos"), int(tables.size()));
    RunInTransaction(Connection(), [&] { EmptyTables(company, tables); });
}

void TNUREmpresas::CopyCompany(int source, int dest, const QString& destName)
{
    CheckCompanyToolRights({source, dest});
    // With the same company on both sides, emptying the destination would delete the very rows to
    // be copied.
    if (source == dest) throw EStop(QStringLiteral("La Empresa Destino no puede ser igual a la empresa Origen"));
    TkxConnection& conn = Connection();
    const TkxTableDecl& empresa = CompanyDecl();
    const int nif = ColumnIndex(empresa, QStringLiteral("NIF"));
    const int params = ColumnIndex(empresa, QStringLiteral("Parametros"));
    // Read before the transaction, so a missing source stops the copy with nothing changed.
    const QList<VariantList> from = CompanyRecord(conn, empresa, source);
    if (from.isEmpty()) ThrowNoCompany(source);
    const QList<TkxTableDecl> tables = CompanyTables();

    RunInTransaction(conn, [&] {
        // A new record gets only its number and name here; the UPDATE below fills NIF and
        // Parametros for new and existing records alike. An existing destination keeps its name
        // and destName is not used.
        if (CompanyRecord(conn, empresa, dest).isEmpty()) {
            TkxConnection::Prepared& p = conn.Prepare(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (:ID, :NOMBRE)"));
            p.Statement->Bind(0, Variant(dest));
            p.Statement->Bind(1, Variant(destName));
            p.Statement->Execute();
            p.Statement->Reset();
        }
        TkxConnection::Prepared& p = conn.Prepare(QStringLiteral("UPDATE Empresa SET NIF = :NIF, Parametros = :PARAMETROS WHERE ID = :ID"));
        p.Statement->Bind(0, from[0][nif]);
        p.Statement->Bind(1, from[0][params]);
        p.Statement->Bind(2, Variant(dest));
        p.Statement->Execute();
        p.Statement->Reset();

        Phase(QStringLiteral("Fase 1 de 2 - Borrando datos empresa Destino"), int(tables.size()));
        EmptyTables(dest, tables);
        Phase(QStringLiteral("Fase 2 de 2 - Copiando Tablas de Empresa Origen a Destino"), int(tables.size()));
        // Going forwards, a referenced row is in place before the rows that refer to it. Passing
        // conn twice selects the single-statement path of CopyRows.
        for (const TkxTableDecl& t : tables) {
            Step(t.Name);
            Audit(dest, "Importar Tabla", t.Name, 0);
            CopyRows(t, source, dest, conn, conn);
        }
    });
    // Done after the transaction, so the session takes up the new Parametros only once the copy
    // has succeeded.
    if (dest == CurrentCompany()) LoadActiveCompanySettings(&conn);
}

void TNUREmpresas::ExportCompany(int company, const QString& folder)
{
    CheckCompanyToolRights({company});
    TkxConnection& conn = Connection();
    const QList<TkxTableDecl> tables = CompanyTables();
    const TkxTableDecl& empresa = CompanyDecl();
    const QDir dir(folder);
    if (!dir.exists()) throw EkxException(QStringLiteral("La carpeta %1 no existe").arg(folder));
    Phase(QStringLiteral("Exportando Datos"), int(tables.size()));
    // Read before the manifest is begun, so an unknown company leaves the folder's present
    // manifest untouched.
    const QList<VariantList> record = CompanyRecord(conn, empresa, company);
    if (record.isEmpty()) ThrowNoCompany(company);
    TCompanyManifest manifest = TCompanyManifest::Begin(folder, company);
    WriteRecordsetFile(dir.filePath(CompanyFileName(kCompanyTable)), empresa, record, &manifest);
    for (const TkxTableDecl& t : tables) {
        Step(t.Name);
        // The rows are a temporary, released when the file is written, so only one table's rows
        // are held at a time.
        WriteRecordsetFile(dir.filePath(CompanyFileName(t.Name)), t, CompanyRows(conn, t, company), &manifest);
    }
    manifest.Finish();
}

void TNUREmpresas::ImportCompany(int company, const QString& folder)
{
    CheckCompanyToolRights({company});
    TkxConnection& conn = Connection();
    const QList<TkxTableDecl> tables = CompanyTables();
    const TkxTableDecl& empresa = CompanyDecl();
    const QDir dir(folder);
    // An import does not create the company, unlike a copy: its record has to exist already.
    if (CompanyRecord(conn, empresa, company).isEmpty()) ThrowNoCompany(company);

    // Every file is read and checked before anything changes.
    const TCompanyManifest manifest = TCompanyManifest::Read(folder);
    // One step more than there are tables, for the company record's own file: 40 tables make 41
    // steps.
    Phase(QStringLiteral("Fase 1 de 2 - Leyendo Ficheros"), int(tables.size()) + 1);
    Step(kCompanyTable);
    const TkxRecordsetRows record = ReadRecordsetFile(dir.filePath(CompanyFileName(kCompanyTable)), empresa, &manifest);
    // The import reads Rows[0] later, so an empty file must stop here, and with two records it
    // would be unclear which one to take.
    if (record.Rows.size() != 1)
        throw EkxException(QStringLiteral("El fichero %1 no contiene un registro de empresa").arg(CompanyFileName(kCompanyTable)));
    // files[k] holds the rows of tables[k]; the insert loop below depends on both lists having the
    // same order.
    QList<TkxRecordsetRows> files;
    for (const TkxTableDecl& t : tables) {
        Step(t.Name);
        try {
            files << ReadRecordsetFile(dir.filePath(CompanyFileName(t.Name)), t, &manifest);
        } catch (const EkxBase& e) {
            throw EkxException(QStringLiteral("Problema al Importar la Tabla ") + t.Name + QStringLiteral(": ") + e.Message());
        }
    }

    Phase(QStringLiteral("Fase 2 de 2 - Importando Datos"), int(tables.size()));
    RunInTransaction(conn, [&] {
        Variant nif, params;
        for (int c = 0; c < record.Columns.size(); ++c) {
            if (record.Columns[c].compare(QLatin1String("NIF"), Qt::CaseInsensitive) == 0) nif = record.Rows[0][c];
            if (record.Columns[c].compare(QLatin1String("Parametros"), Qt::CaseInsensitive) == 0) params = record.Rows[0][c];
        }
        TkxConnection::Prepared& p = conn.Prepare(QStringLiteral("UPDATE Empresa SET NIF = :NIF, Parametros = :PARAMETROS WHERE ID = :ID"));
        // A value still unassigned means the file has no such column; NULL is then stored, and the
        // present value is not kept.
        p.Statement->Bind(0, nif.IsUnassigned() ? Variant::Null() : nif);
        p.Statement->Bind(1, params.IsUnassigned() ? Variant::Null() : params);
        p.Statement->Bind(2, Variant(company));
        p.Statement->Execute();
        p.Statement->Reset();
        EmptyTables(company, tables);
        for (int k = 0; k < tables.size(); ++k) {
            Step(tables[k].Name);
            Audit(company, "Importar Tabla", tables[k].Name, 0);
            try {
                InsertRows(conn, tables[k], company, files[k].Columns, files[k].Rows);
            } catch (const EkxBase& e) {
                // Adds the table's name to the message. The exception has to leave the lambda for
                // the transaction to be undone.
                throw EkxException(QStringLiteral("Problema al Importar la Tabla ") + tables[k].Name + QStringLiteral(": ") +
                                   e.Message());
            }
        }
        // Runs once all rows are in and still inside the transaction, so the dates stand or fall
        // with the import.
        FillIssueDates(conn, company);
    });
    if (company == CurrentCompany()) LoadActiveCompanySettings(&conn);
}

// Reads without the manifest, so a name can be shown even for a folder whose export did not
// finish. On false, name is left as it was; on true it is empty if the file has no Nombre or no
// row. A malformed file throws instead of returning false.
bool TNUREmpresas::ReadExportCompanyName(const QString& folder, QString& name)
{
    const QString path = QDir(folder).filePath(CompanyFileName(kCompanyTable));
    if (!QFileInfo::exists(path)) return false;
    const TkxTableDecl* empresa = FindDeclaredTable(kCompanyTable);
    if (!empresa) return false;
    const TkxRecordsetRows record = ReadRecordsetFile(path, *empresa);
    name.clear();
    for (int c = 0; c < record.Columns.size(); ++c)
        if (record.Columns[c].compare(QLatin1String("Nombre"), Qt::CaseInsensitive) == 0 && !record.Rows.isEmpty())
            name = record.Rows[0][c].ToString();
    return true;
}

} // namespace masters
