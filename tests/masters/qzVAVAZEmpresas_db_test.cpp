// Whole-company export to a folder and import from it, into another (empty)
// database and over a company that exists, on both backends.
#include "masters/qzVAVAZEmpresas.h"
#include "masters/qzZEVEmpresas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "masters/mastersLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

namespace {

using T = TFieldType;

// Tables of a later library: values of every kind; rental movements; a
// company table whose key does not hold the company (its codes are unique
// across companies), so that an import can meet a duplicate key.
const QList<TkxTableDecl>& WholeTables()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for whoever holds it.
    static const QList<TkxTableDecl> tables = [] {
        QList<TkxTableDecl> t;
        TkxTableDecl all;
        all.Name = QStringLiteral("PruebaTipos");
        all.Columns = {AsIdentity(SchemaColumn("Id", T::Integer)),
                       NotNull(SchemaColumn("Empresa", T::Smallint)),
                       SchemaColumn("Texto", T::String, 40),
                       SchemaColumn("Corto", T::Smallint),
                       SchemaColumn("Entero", T::Integer),
                       SchemaColumn("Importe", T::BCD),
                       SchemaColumn("Valor", T::Float),
                       SchemaColumn("Fecha", T::DateTime),
                       SchemaColumn("Datos", T::Blob),
                       SchemaColumn("Nota", T::Memo)};
        all.PrimaryKey = {QStringLiteral("Id")};
        all.PerCompany = true;
        t << all;
        // Empresa is not listed, yet rows are inserted with it: the helper adds the company column
        // in front, which is why a row reads 1|1|1.
        t << KxTestTable(QStringLiteral("ALMovimientos"),
                         {NotNull(SchemaColumn("Numero", T::Integer)), NotNull(SchemaColumn("Origen", T::Smallint))},
                         {QStringLiteral("Numero")}, true);
        // Declared by hand because the key must be Codigo alone. In the tables made by the helper,
        // two companies can both hold O0.
        TkxTableDecl unique;
        unique.Name = QStringLiteral("PruebaUnica");
        unique.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)), NotNull(SchemaColumn("Codigo", T::String, 10))};
        unique.PrimaryKey = {QStringLiteral("Codigo")};
        unique.PerCompany = true;
        t << unique;
        t << KxTestTable(QStringLiteral("PruebaOtra"), {NotNull(SchemaColumn("Codigo", T::String, 10))}, {QStringLiteral("Codigo")},
                         true);
        return t;
    }();
    return tables;
}

const TkxLibrary& WholeLibrary()
{
    // Static because its address is handed to RegisterLibraries for each test and must outlive the
    // call.
    static const TkxLibrary library{QStringLiteral("pruebaWhole"), &WholeTables, nullptr};
    return library;
}

// A table's rows of a company as texts (nulls marked), without the columns
// the database numbers, in a fixed order.
QStringList Rows(TkxConnection& conn, const TkxTableDecl& table, int company)
{
    QStringList names;
    // The target database numbers identity columns itself, so the same row may have another Id
    // there and would not compare equal.
    for (const TkxColumnDecl& c : table.Columns)
        if (!c.Identity) names << c.Name;
    // The company's own record keeps its number in ID; the other tables keep it in Empresa.
    QStringList rows = KxQueryRows(
        conn, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                  .arg(names.join(u','), table.Name,
                       table.Name == QLatin1String("Empresa") ? QStringLiteral("ID") : QStringLiteral("Empresa"))
                  .arg(company),
        true);
    // The query sets no order, so the texts are sorted here. Two databases can then be compared
    // whatever order each returns.
    rows.sort();
    return rows;
}

// Every company table of a company, and its record.
QMap<QString, QStringList> Snapshot(TkxConnection& conn, int company)
{
    QMap<QString, QStringList> all;
    // A table without rows still gets an entry with an empty list, so both the tables and their
    // contents can be compared.
    for (const TkxTableDecl& t : DeclaredTables())
        if (t.PerCompany || t.Name == QLatin1String("Empresa")) all.insert(t.Name, Rows(conn, t, company));
    return all;
}

// Two databases with the same tables: src holds companies 1 and 2, and dst starts without rows so
// that each test decides what the import meets. A temporary folder carries the files between them.
class WholeCompany : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the tables are created, since DeclaredTables then includes those of the
        // test library.
        RegisterLibraries({&FrameworkDataLibrary(), &masters::Library(), &WholeLibrary()});
        src = KxConnectTestDatabase(srcDb);
        dst = KxConnectTestDatabase(dstDb);
        CreateTables(*src, DeclaredTables());
        CreateTables(*dst, DeclaredTables());
        // The name holds characters that XML must escape or encode, and the parameters hold a line
        // break, which an XML attribute loses unless it is escaped.
        src->ExecuteDirect(QStringLiteral(
            "INSERT INTO Empresa (ID, Nombre, NIF, Decimales, Parametros, PeriodoProtegido) "
            "VALUES (1, 'Uno & «Cía»', 'B11111111', 3, 'Moneda=EUR\nPais=ES', NULL)"));
        src->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'Dos')"));
        Fill(*src, 1);
        // Company 2 gets rows of the same kinds, so an export that forgot to filter by company
        // would show up in the counts.
        Fill(*src, 2);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The connections close here, before the members that hold the databases are destroyed.
        src.reset();
        dst.reset();
    }

    static void Run(TkxConnection& conn, const QString& sql, const VariantList& values)
    {
        // Values are bound by position from 0, so their order must follow the parameters in the
        // SQL. The statement stays with the connection, hence the Reset after use.
        TkxConnection::Prepared& p = conn.Prepare(sql);
        for (int k = 0; k < values.size(); ++k) p.Statement->Bind(k, values[k]);
        p.Statement->Execute();
        p.Statement->Reset();
    }

    // A company's rows: every kind of value, nulls and empty texts among them.
    static void Fill(TkxConnection& conn, int company)
    {
        const Variant e(company);
        // The nulls move from row to row. Row 0 has a text with markup signs and no Datos, row 1
        // an empty text and no Valor, row 2 neither Texto nor Corto. Importe starts at -12345678
        // units, which is -1234.5678.
        for (int k = 0; k < 3; ++k) {
            Run(conn,
                QStringLiteral("INSERT INTO PruebaTipos (Empresa, Texto, Corto, Entero, Importe, Valor, Fecha, Datos, Nota) "
                               "VALUES (:E, :T, :C, :EN, :I, :V, :F, :D, :N)"),
                {e, k == 0 ? Variant(QStringLiteral("línea <%1> \"'&").arg(company)) : k == 1 ? Variant(QString()) : Variant::Null(),
                 k == 2 ? Variant::Null() : Variant(-7 + k), Variant(2000000000 + k), Variant(Money::FromUnits(-12345678 + k)),
                 k == 1 ? Variant::Null() : Variant(0.1 + k + company), Variant(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58, 125 + k))),
                 k == 0 ? Variant::Null() : Variant(QByteArray("\0\xff\x01", 3)), Variant(QStringLiteral("uno\r\ndos  "))});
            // Numbers are 1, 2, 11, 12, 21 and 22, so the last digit tells the origin.
            for (int origin : {1, 2})
                Run(conn, QStringLiteral("INSERT INTO ALMovimientos (Empresa, Numero, Origen) VALUES (:E, :N, :O)"),
                    {e, Variant(k * 10 + origin), Variant(origin)});
            // The codes O0 to O2 are the same for each company, while the U code below carries the
            // company number because its key allows no repeats.
            Run(conn, QStringLiteral("INSERT INTO PruebaOtra (Empresa, Codigo) VALUES (:E, :C)"), {e, Variant(QStringLiteral("O%1").arg(k))});
        }
        Run(conn, QStringLiteral("INSERT INTO PruebaUnica (Empresa, Codigo) VALUES (:E, :C)"), {e, Variant(QStringLiteral("U%1").arg(company))});
        Run(conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (:E, 1, 0, :F, :U)"),
            {e, Variant(QDateTime(QDate(2026, 1, 1), QTime(0, 0))), Variant(QStringLiteral("A%1").arg(company))});
    }

    TkxTestDatabase srcDb, dstDb;
    std::unique_ptr<TkxConnection> src, dst;
    QTemporaryDir folder;
};

TEST_F(WholeCompany, ExportedAndImportedIntoAnEmptyDatabaseComparesEqualTableByTable)
{
    const QMap<QString, QStringList> original = Snapshot(*src, 1);
    // Guards against a comparison of two empty snapshots, which would pass without proving
    // anything.
    ASSERT_EQ(original.value(QStringLiteral("PruebaTipos")).size(), 3);

    TTALVOEmpresas exporter(src.get());
    // ExportCompany returns one text for each table that failed, so an empty list means a complete
    // export.
    EXPECT_EQ(exporter.ExportCompany(1, folder.path()), QStringList());
    QString name;
    // A static call that needs only the folder, so the name can be read without a connection.
    EXPECT_TRUE(TTALVOEmpresas::ReadExportCompanyName(folder.path(), name));
    EXPECT_EQ(name, QStringLiteral("Uno & «Cía»"));

    TTALVOEmpresas importer(dst.get());
    importer.ImportCompany(1, folder.path());

    QMap<QString, QStringList> imported = Snapshot(*dst, 1);
    // Rental movements of origin 2 are not exported.
    QMap<QString, QStringList> expected = original;
    // Of the six movements written for company 1, those numbered 1, 11 and 21 have origin 1. They
    // are sorted the same way as the snapshot.
    QStringList movements{"1|1|1", "1|11|1", "1|21|1"};
    movements.sort();
    expected[QStringLiteral("ALMovimientos")] = movements;
    // Comparing table by table makes a failure name the table; the keys are compared afterwards.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) EXPECT_EQ(imported.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(imported.keys(), expected.keys());
    // Values read back as written: the amount to the fourth decimal, the
    // milliseconds, an empty text distinct from a null, the raw bytes.
    TkxConnection::Prepared& p = dst->Prepare(QStringLiteral("SELECT Importe, Datos FROM PruebaTipos WHERE Entero = 2000000001"));
    p.Statement->Execute();
    ASSERT_TRUE(p.Statement->Next());
    // Entero 2000000001 is row 1 of Fill, so its amount is -12345678 + 1 units. The bytes begin
    // with a zero, so the expected array needs its length of 3 given.
    EXPECT_EQ(p.Statement->Value(0).ToMoney(), Money::FromUnits(-12345677));
    EXPECT_EQ(p.Statement->Value(1).ToBlob(), QByteArray("\0\xff\x01", 3));
    p.Statement->Reset();
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM PruebaTipos WHERE Texto = ''")), QStringList{"1"});
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM PruebaTipos WHERE Texto IS NULL")), QStringList{"1"});
    // The other company was neither exported nor imported.
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM PruebaTipos WHERE Empresa <> 1")), QStringList{"0"});
}

TEST_F(WholeCompany, ImportTakesTheOpenCompanyNumberAndReplacesItsRows)
{
    ASSERT_EQ(TTALVOEmpresas(src.get()).ExportCompany(1, folder.path()), QStringList());
    // Company 5 of the target has a record and rows of its own.
    dst->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (5, 'Cinco')"));
    // Company 5 now holds O0 to O2 and U5. The imported codes O0 to O2 are the same, so the extra
    // row Suya is what shows whether the old rows were really removed.
    Fill(*dst, 5);
    dst->ExecuteDirect(QStringLiteral("INSERT INTO PruebaOtra (Empresa, Codigo) VALUES (5, 'Suya')"));

    // The number passed is the company to write into. The files come from company 1, and their
    // rows must arrive as company 5.
    TTALVOEmpresas(dst.get()).ImportCompany(5, folder.path());

    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT ID, Nombre, NIF, Decimales FROM Empresa")),
              QStringList{QStringLiteral("5|Uno & «Cía»|B11111111|3")});
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT Codigo FROM PruebaOtra WHERE Empresa = 5 ORDER BY Codigo")),
              (QStringList{"O0", "O1", "O2"}));
    // Read without a company filter: U5 is gone, and U1 arrived under 5 and not under 1.
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT Empresa, Codigo FROM PruebaUnica")), QStringList{"5|U1"});
}

// A failing table no longer ends as a finished import: every table that
// failed is named and the target stays as it was.
TEST_F(WholeCompany, DuplicateKeysNameEveryFailingTableAndChangeNothing)
{
    ASSERT_EQ(TTALVOEmpresas(src.get()).ExportCompany(1, folder.path()), QStringList());
    dst->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Destino')"));
    dst->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'Otra')"));
    Fill(*dst, 1);
    // Another company of the target already holds code U1.
    dst->ExecuteDirect(QStringLiteral("UPDATE PruebaUnica SET Codigo = 'D1' WHERE Empresa = 1"));
    // Possible only because company 1 gave up U1 just above; the key covers the whole table.
    dst->ExecuteDirect(QStringLiteral("INSERT INTO PruebaUnica (Empresa, Codigo) VALUES (2, 'U1')"));
    // A file holding the same key twice, in a folder another program wrote
    // (no manifest).
    ASSERT_TRUE(QFile::remove(QDir(folder.path()).filePath(CompanyManifestFileName())));
    QFile file(QDir(folder.path()).filePath(QStringLiteral("VAVAZ_PruebaOtra.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // If the attribute were written in another way, the replacement would change nothing and the
    // file would still import without a duplicate.
    ASSERT_TRUE(xml.contains("Codigo=\"O1\""));
    xml.replace("Codigo=\"O1\"", "Codigo=\"O0\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();

    // Company 2 is recorded too, since it owns the row that the import collides with.
    const QMap<QString, QStringList> before1 = Snapshot(*dst, 1), before2 = Snapshot(*dst, 2);
    // Stays empty if the import does not throw, and the checks for both table names then fail.
    QString message;
    try {
        TTALVOEmpresas(dst.get()).ImportCompany(1, folder.path());
    } catch (const EkxException& e) {
        message = e.Message();
    }
    // Both tables appear in a single message, so the import goes on after the first failure to
    // collect the rest. PruebaTipos, which had no problem, must not be named.
    EXPECT_TRUE(message.contains(QStringLiteral("Problema al Importar la Tabla PruebaUnica: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Problema al Importar la Tabla PruebaOtra: "))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("PruebaTipos"))) << message.toStdString();
    // The import replaces the company's rows, so an equal snapshot also proves that the old rows
    // are back or were never removed.
    EXPECT_EQ(Snapshot(*dst, 1), before1);
    EXPECT_EQ(Snapshot(*dst, 2), before2);
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 1")), QStringList{"Destino"});
}

TEST_F(WholeCompany, FoldersThatDoNotReadChangeNothing)
{
    ASSERT_EQ(TTALVOEmpresas(src.get()).ExportCompany(1, folder.path()), QStringList());
    dst->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Destino')"));
    Fill(*dst, 1);
    const QMap<QString, QStringList> before = Snapshot(*dst, 1);
    const QDir dir(folder.path());
    // A folder another program wrote (no manifest): the reader's own checks.
    ASSERT_TRUE(QFile::remove(dir.filePath(CompanyManifestFileName())));

    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString expected;
    };
    // The folder is not repaired between cases, so the damage adds up: the second case still lacks
    // the PruebaOtra file. Keep the order, with the company record last, because the check after
    // the loop needs it gone.
    const QList<Case> cases = {
        {"a table file missing", [&] { QFile::remove(dir.filePath("VAVAZ_PruebaOtra.xml")); },
         QStringLiteral("Problema al Importar la Tabla PruebaOtra: No existe el fichero VAVAZ_PruebaOtra.xml")},
        {"a value that does not read as its type",
         [&] {
             QFile f(dir.filePath("VAVAZ_PruebaTipos.xml"));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             QByteArray xml = f.readAll();
             f.close();
             // This is row 0 of Fill. The file stays well-formed XML, so only the conversion to a
             // whole number can fail.
             xml.replace("Entero=\"2000000000\"", "Entero=\"dos\"");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(xml);
         },
         QStringLiteral("Problema al Importar la Tabla PruebaTipos: Valor \"dos\"")},
        {"no company record", [&] { QFile::remove(dir.filePath("VAVAZ_Empresa.xml")); },
         QStringLiteral("No se ha encontrado ninguna empresa para importar en la carpeta: ") + folder.path()},
    };
    for (const Case& c : cases) {
        c.spoil();
        QString message;
        try {
            TTALVOEmpresas(dst.get()).ImportCompany(1, folder.path());
        } catch (const EkxBase& e) {
            message = e.Message();
        }
        // With earlier damage still in the folder, the expected text may begin a later line of the
        // message and not the message itself.
        EXPECT_TRUE(message.startsWith(c.expected) || message.contains(QStringLiteral("\n") + c.expected))
            << c.what << ": " << message.toStdString();
        EXPECT_EQ(Snapshot(*dst, 1), before) << c.what;
    }
    QString name;
    // The last case removed the company file, so there is no name to read; that is reported as
    // false, without an exception.
    EXPECT_FALSE(TTALVOEmpresas::ReadExportCompanyName(folder.path(), name));
}

TEST_F(WholeCompany, ExportOverwritesAnEarlierOneAndGoesOnPastAFailingTable)
{
    const QDir dir(folder.path());
    QFile old(dir.filePath("VAVAZ_PruebaOtra.xml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Not XML at all, so any remnant of it would make the file unreadable further down.
    old.write("no es un fichero de datos");
    old.close();
    // A declared table the database lacks cannot be read.
    src->ExecuteDirect(QStringLiteral("DROP TABLE PruebaUnica"));

    // A table that cannot be read does not throw; it adds one entry to the list and the export
    // continues.
    const QStringList problems = TTALVOEmpresas(src.get()).ExportCompany(1, folder.path());
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("ERROR Exportando Tabla PruebaUnica: "))) << problems[0].toStdString();
    // The name is that of the spoiled file. Reading three rows shows that it was fully replaced,
    // and with company 1's rows only, as both companies together have six.
    const TkxRecordsetRows rows = ReadRecordsetFile(old.fileName(), *FindDeclaredTable(QStringLiteral("PruebaOtra")));
    EXPECT_EQ(rows.Rows.size(), 3);
    EXPECT_TRUE(QFile::exists(dir.filePath("VAVAZ_PruebaTipos.xml")));
}

TEST_F(WholeCompany, ExportOfAMissingCompanyOrFolderEnds)
{
    // A missing company raises the key-not-found error, while a folder that does not exist raises
    // a general one.
    EXPECT_THROW(TTALVOEmpresas(src.get()).ExportCompany(9, folder.path()), EkxDCRecordNotFound);
    EXPECT_THROW(TTALVOEmpresas(src.get()).ExportCompany(1, folder.filePath("no/existe")), EkxException);
    // Company 9 was given a usable folder, so the missing file shows that the company is looked up
    // before this table is written.
    EXPECT_FALSE(QFile::exists(folder.filePath("VAVAZ_PruebaTipos.xml")));
}

} // namespace
