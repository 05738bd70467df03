// Company copy, empty, export and import, and company deletion, over every
// table whose declaration carries the company column: the masters' own and
// those of another library (here the test's), on both backends.
#include "masters/qzZEVEmpresas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "masters/mastersLibrary.h"
#include "masters/qzEmpresaBorrar.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace masters;

namespace {

using T = TFieldType;

// A library declared after the masters: its tables must move with the
// rest. "ZEVFacturasCab" gets its issue date filled on import.
const QList<TkxTableDecl>& LaterTables()
{
    static const QList<TkxTableDecl> tables = [] {
        QList<TkxTableDecl> t;
        TkxTableDecl lines;
        lines.Name = QStringLiteral("PruebaLineas");
        lines.Columns = {AsIdentity(SchemaColumn("Id", T::Integer)),
                         NotNull(SchemaColumn("Empresa", T::Smallint)),
                         SchemaColumn("Texto", T::String, 40),
                         SchemaColumn("Importe", T::BCD),
                         SchemaColumn("Valor", T::Float),
                         SchemaColumn("Fecha", T::DateTime),
                         SchemaColumn("Datos", T::Blob),
                         SchemaColumn("Nota", T::Memo)};
        lines.PerCompany = true;
        t << lines;
        t << KxTestTable(QStringLiteral("ZEVFacturasCab"),
                         {NotNull(SchemaColumn("Numero", T::Integer)), SchemaColumn("Fecha", T::DateTime),
                          SchemaColumn("FechaEmision", T::DateTime)},
                         {QStringLiteral("Numero")}, true);
        // A table not of a company: never touched.
        t << KxTestTable(QStringLiteral("PruebaComun"), {NotNull(SchemaColumn("Codigo", T::Integer))}, {QStringLiteral("Codigo")});
        return t;
    }();
    return tables;
}

const TkxLibrary& LaterLibrary()
{
    static const TkxLibrary library{QStringLiteral("pruebaTransfer"), &LaterTables, nullptr};
    return library;
}

class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLibraries({&FrameworkDataLibrary(), &masters::Library(), &LaterLibrary()});
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, DeclaredTables());
        Exec("INSERT INTO Empresa (ID, Nombre, NIF, Parametros) VALUES (1, 'Uno', 'B11111111', 'Moneda=EUR')");
        Exec("INSERT INTO Empresa (ID, Nombre, NIF, Parametros) VALUES (2, 'Dos', 'B22222222', 'Moneda=USD')");
        for (int company : {1, 2}) Fill(company);
        Exec("INSERT INTO PruebaComun (Codigo) VALUES (7)");
    }
    void TearDown() override { conn.reset(); }

    void Exec(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }

    void Run(const QString& sql, const VariantList& values)
    {
        TkxConnection::Prepared& p = conn->Prepare(sql);
        for (int k = 0; k < values.size(); ++k) p.Statement->Bind(k, values[k]);
        p.Statement->Execute();
        p.Statement->Reset();
    }

    // A company's fixture rows: a few in each table, values of every kind,
    // nulls among them.
    void Fill(int company)
    {
        const Variant e(company);
        for (int k = 0; k < 3; ++k) {
            Run(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (:E, :C, 0, :F, :U)"),
                {e, Variant(k + 1), Variant(QDateTime(QDate(2026, 1, 1), QTime(0, 0))), Variant(QStringLiteral("A%1").arg(company * 10 + k))});
            Run(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion, Cliente, Estado, MetodoFacturacion, LibreNumerico1) "
                               "VALUES (:E, :C, :D, :CL, :ES, 0, :N)"),
                {e, Variant(QStringLiteral("P%1").arg(k)), Variant(QStringLiteral("Obra «%1» de %2").arg(k).arg(company)), Variant(40 + k),
                 Variant(k), Variant(Money::FromUnits(123456 * (k + 1)))});
            Run(QStringLiteral("INSERT INTO ProyectosVinculos (Empresa, Proyecto, Nombre, Tipo, Vinculo) VALUES (:E, 'P0', :N, 1, :V)"),
                {e, Variant(QStringLiteral("Plano %1").arg(k)), Variant(QStringLiteral("/planos/<%1>&\"x\".pdf").arg(k))});
            Run(QStringLiteral("INSERT INTO PruebaLineas (Empresa, Texto, Importe, Valor, Fecha, Datos, Nota) VALUES (:E, :T, :I, :V, :F, :D, :N)"),
                {e, k == 1 ? Variant::Null() : Variant(QStringLiteral("línea %1 '%2'").arg(k).arg(company)),
                 Variant(Money::FromUnits(-5 + k * 10001)), Variant(0.1 * (k + 1) + company),
                 k == 2 ? Variant::Null() : Variant(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58, 125 + k))),
                 Variant(QByteArray("\0\xff\x01", 3) + QByteArray::number(company)), Variant(QStringLiteral("uno\ndos"))});
            Run(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Numero, Fecha, FechaEmision) VALUES (:E, :N, :F, :FE)"),
                {e, Variant(k + 1), Variant(QDateTime(QDate(2026, 2, k + 1), QTime(0, 0))),
                 k == 0 ? Variant(QDateTime(QDate(2026, 3, 1), QTime(0, 0))) : Variant::Null()});
        }
    }

    // A company's rows of a table as texts, without the company and the
    // columns the database numbers, sorted.
    QStringList Rows(const TkxTableDecl& table, int company)
    {
        QStringList names;
        for (const TkxColumnDecl& c : table.Columns)
            if (!c.Identity && c.Name != QLatin1String("Empresa")) names << c.Name;
        TkxConnection::Prepared& p = conn->Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = :E").arg(names.join(u','), table.Name));
        p.Statement->Bind(0, Variant(company));
        p.Statement->Execute();
        QStringList rows;
        while (p.Statement->Next()) {
            QStringList values;
            for (int c = 0; c < names.size(); ++c) {
                const Variant v = p.Statement->Value(c);
                values << (v.IsEmpty() ? QStringLiteral("<null>") : v.Type() == TVarType::Blob ? QString::fromLatin1(v.ToBlob().toHex()) : v.ToString());
            }
            rows << values.join(u'|');
        }
        p.Statement->Reset();
        rows.sort();
        return rows;
    }

    // Every company table's rows of a company.
    QMap<QString, QStringList> Snapshot(int company)
    {
        QMap<QString, QStringList> all;
        for (const TkxTableDecl& t : DeclaredTables())
            if (t.PerCompany) all.insert(t.Name, Rows(t, company));
        return all;
    }

    int CountAll(int company)
    {
        int n = 0;
        for (const QStringList& rows : Snapshot(company)) n += int(rows.size());
        return n;
    }

    QStringList CompanyRecord(int id)
    {
        TkxConnection::Prepared& p = conn->Prepare(QStringLiteral("SELECT Nombre, NIF, Parametros FROM Empresa WHERE ID = :ID"));
        p.Statement->Bind(0, Variant(id));
        p.Statement->Execute();
        QStringList r;
        if (p.Statement->Next())
            for (int c = 0; c < 3; ++c) r << p.Statement->Value(c).ToString();
        p.Statement->Reset();
        return r;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Transfer, TheCompanyTablesAreThoseThatCarryTheCompanyColumn)
{
    QStringList names;
    for (const TkxTableDecl& t : CompanyTables()) names << t.Name;
    for (const char* name : {"Contadores", "Proyectos", "ProyectosVinculos", "ProyectosProductos", "ProyectosCompra", "PruebaLineas",
                             "ZEVFacturasCab"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("Empresa")));
    EXPECT_FALSE(names.contains(QStringLiteral("PruebaComun")));
}

TEST_F(Transfer, CopiedExportedEmptiedAndImportedBackRowForRow)
{
    const QMap<QString, QStringList> original = Snapshot(1);
    const QMap<QString, QStringList> other = Snapshot(2);
    ASSERT_EQ(original.value(QStringLiteral("PruebaLineas")).size(), 3);

    TNUREmpresas tool(conn.get());
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    EXPECT_EQ(CompanyRecord(3), (QStringList{"Copia", "B11111111", "Moneda=EUR"}));
    EXPECT_EQ(Snapshot(3), original);

    QTemporaryDir folder;
    tool.ExportCompany(3, folder.path());
    EXPECT_TRUE(QFile::exists(folder.filePath("VAVAZ_Empresa.xml")));
    EXPECT_TRUE(QFile::exists(folder.filePath("VAVAZ_PruebaLineas.xml")));
    QString name;
    EXPECT_TRUE(TNUREmpresas::ReadExportCompanyName(folder.path(), name));
    EXPECT_EQ(name, QStringLiteral("Copia"));

    tool.EmptyCompany(3);
    EXPECT_EQ(CountAll(3), 0);
    EXPECT_EQ(CompanyRecord(3).value(0), QStringLiteral("Copia")); // the record stays

    Run(QStringLiteral("UPDATE Empresa SET NIF = 'X', Parametros = NULL WHERE ID = 3"), {});
    tool.ImportCompany(3, folder.path());
    EXPECT_EQ(CompanyRecord(3), (QStringList{"Copia", "B11111111", "Moneda=EUR"}));
    QMap<QString, QStringList> imported = Snapshot(3);
    // Invoices without an issue date take their date on import.
    QStringList invoices = original.value(QStringLiteral("ZEVFacturasCab"));
    for (QString& row : invoices) {
        QStringList v = row.split(u'|');
        if (v[2] == QLatin1String("<null>")) v[2] = v[1];
        row = v.join(u'|');
    }
    EXPECT_EQ(imported.take(QStringLiteral("ZEVFacturasCab")), invoices);
    QMap<QString, QStringList> rest = original;
    rest.remove(QStringLiteral("ZEVFacturasCab"));
    EXPECT_EQ(imported, rest);

    // The other company and the shared table are never touched.
    EXPECT_EQ(Snapshot(2), other);
    EXPECT_EQ(Snapshot(1), original);
}

TEST_F(Transfer, CopyingIntoAnExistingCompanyReplacesItsRowsAndKeepsItsName)
{
    TNUREmpresas tool(conn.get());
    const QMap<QString, QStringList> original = Snapshot(1);
    tool.CopyCompany(1, 2, QStringLiteral("Otro nombre"));
    EXPECT_EQ(CompanyRecord(2), (QStringList{"Dos", "B11111111", "Moneda=EUR"}));
    EXPECT_EQ(Snapshot(2), original);
}

// One table copied on the same connection (the database copies) and from
// another connection (read and written through the bulk path).
TEST_F(Transfer, OneTableIsCopiedFromTheSameOrAnotherConnection)
{
    const TkxTableDecl& lines = *FindDeclaredTable(QStringLiteral("PruebaLineas"));
    const QStringList original = Rows(lines, 1);
    ASSERT_EQ(original.size(), 3);
    std::unique_ptr<TkxConnection> other = KxConnectTestDatabase(db);
    for (TkxConnection* source : {conn.get(), other.get()}) {
        TkxDuplicarTabla::CopyTable(1, 2, *conn, *source, QStringLiteral("PruebaLineas"));
        EXPECT_EQ(Rows(lines, 2), original) << (source == conn.get() ? "same" : "other");
    }
    EXPECT_EQ(Rows(lines, 1), original);
    other.reset();
}

// The open company's settings follow a copy or an import into it.
TEST_F(Transfer, CopyingOrImportingIntoTheOpenCompanyReloadsItsSettings)
{
    Run(QStringLiteral("UPDATE Empresa SET Parametros = 'TipoIVA=General' WHERE ID = 1"), {});
    QTemporaryDir folder;
    TNUREmpresas tool(conn.get());
    tool.ExportCompany(1, folder.path());
    Run(QStringLiteral("UPDATE Empresa SET Parametros = 'TipoIVA=Recargo' WHERE ID = 1"), {});
    const int open = Session().CurrentCompany;
    Session().CurrentCompany = 2;
    tool.CopyCompany(1, 2, QString());
    EXPECT_EQ(RegistroEmpresaActiva().Nombre, QStringLiteral("Dos"));
    EXPECT_EQ(RegistroEmpresaActiva().TipoIVA, QStringLiteral("Recargo"));
    tool.ImportCompany(2, folder.path());
    EXPECT_EQ(RegistroEmpresaActiva().TipoIVA, QStringLiteral("General"));
    Session().CurrentCompany = open;
}

TEST_F(Transfer, CopyRefusals)
{
    TNUREmpresas tool(conn.get());
    try {
        tool.CopyCompany(1, 1, QStringLiteral("x"));
        FAIL() << "copied into itself";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La Empresa Destino no puede ser igual a la empresa Origen"));
    }
    EXPECT_THROW(tool.CopyCompany(9, 3, QStringLiteral("x")), EkxDCRecordNotFound);
    EXPECT_TRUE(CompanyRecord(3).isEmpty());
}

// A folder with a fault in one file: the import names that file's table and
// changes nothing at all.
TEST_F(Transfer, AFaultyFileChangesNothingAndIsNamed)
{
    struct Case {
        const char* what;
        const char* table;
        std::function<void(const QString& path)> spoil;
    } cases[] = {
        {"missing", "Proyectos", [](const QString& path) { QFile::remove(path); }},
        {"missing, the last table read", "ZEVFacturasCab", [](const QString& path) { QFile::remove(path); }},
        {"not XML", "PruebaLineas",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("<xml><rs:data");
         }},
        {"a value of the wrong type", "Contadores",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             QByteArray text = f.readAll();
             f.close();
             text.replace("Codigo=\"2\"", "Codigo=\"dos\"");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(text);
         }},
    };
    TNUREmpresas tool(conn.get());
    QTemporaryDir folder;
    tool.ExportCompany(2, folder.path());
    const QMap<QString, QStringList> before = Snapshot(1);
    for (const Case& c : cases) {
        QTemporaryDir copy;
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files)) QFile::copy(folder.filePath(f), copy.filePath(f));
        c.spoil(copy.filePath(CompanyFileName(QString::fromLatin1(c.table))));
        try {
            tool.ImportCompany(1, copy.path());
            ADD_FAILURE() << c.what << ": imported";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Problema al Importar la Tabla ") + QString::fromLatin1(c.table) + ": "))
                << c.what << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(Snapshot(1), before) << c.what;
        EXPECT_EQ(CompanyRecord(1), (QStringList{"Uno", "B11111111", "Moneda=EUR"})) << c.what;
    }
}

TEST_F(Transfer, FileColumnsTheTableLacksAreIgnoredAndMissingOnesLeftUnassigned)
{
    TNUREmpresas tool(conn.get());
    QTemporaryDir folder;
    tool.ExportCompany(1, folder.path());
    const QString path = folder.filePath(CompanyFileName(QStringLiteral("ProyectosVinculos")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    text.replace("Vinculo=", "Ajeno=");           // a column the table does not have
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    tool.ImportCompany(1, folder.path());
    const QStringList rows = Rows(*FindDeclaredTable(QStringLiteral("ProyectosVinculos")), 1);
    ASSERT_EQ(rows.size(), 3);
    for (const QString& row : rows) EXPECT_TRUE(row.endsWith(QStringLiteral("|1|<null>"))) << row.toStdString();
}

TEST_F(Transfer, DeletingACompanyLeavesNoRowInAnyCompanyTable)
{
    const QMap<QString, QStringList> other = Snapshot(2);
    ASSERT_GT(CountAll(1), 0);
    TEmpresaBorrar(conn.get()).DeleteCompany(1);
    EXPECT_EQ(CountAll(1), 0);
    EXPECT_TRUE(CompanyRecord(1).isEmpty());
    EXPECT_EQ(Snapshot(2), other);
    EXPECT_EQ(CompanyRecord(2).value(0), QStringLiteral("Dos"));

    // A new company with the deleted number starts empty.
    Exec("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Nueva')");
    EXPECT_EQ(CountAll(1), 0);
}

TEST_F(Transfer, DeletingAMissingCompanyDeletesNothing)
{
    EXPECT_THROW(TEmpresaBorrar(conn.get()).DeleteCompany(5), EkxDCRecordNotFound);
    EXPECT_GT(CountAll(1), 0);
}

TEST_F(Transfer, ADeletionThatFailsOnOneTableDeletesNothing)
{
    const QMap<QString, QStringList> before = Snapshot(1);
    // The table the deletion reaches last fails (the first declared, as
    // referencing rows go first): the tables emptied before it are restored.
    const QString last = CompanyTables().first().Name;
    Exec(QStringLiteral("DROP TABLE %1").arg(last).toUtf8().constData());
    try {
        TEmpresaBorrar(conn.get()).DeleteCompany(1);
        FAIL() << "deleted";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ERROR Borrando datos en Tabla: ") + last + QStringLiteral("\r\n\r\n")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(CompanyRecord(1).value(0), QStringLiteral("Uno"));
    for (const TkxTableDecl& t : CompanyTables()) {
        if (t.Name == last) continue;
        EXPECT_EQ(Rows(t, 1), before.value(t.Name)) << t.Name.toStdString();
    }
}

} // namespace
