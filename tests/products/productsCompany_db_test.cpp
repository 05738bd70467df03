// A company with products, their sub-tables, variants and warehouses goes
// whole through the company tools: copied into a new company and exported
// to a folder and imported into an empty database, compared row for row
// table by table; the variant templates, shared by every company, stay out.
// A kit and a technical sheet with lines in its four line tables go the same
// two ways and are found whole, their text lines in their order.
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "masters/qzVAVAZEmpresas.h"
#include "masters/qzZEVEmpresas.h"
#include "support/kxTestCompanyRows.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Products' own company tables, in the order they are declared (a table
// after those it refers to).
QList<TkxTableDecl> CompanyTables()
{
    // Tables shared by all companies are dropped and the declared order is kept, so a loop that
    // inserts in this order finds the rows a table refers to already there.
    QList<TkxTableDecl> tables;
    for (const TkxTableDecl& t : products::ProductsTables())
        if (t.PerCompany) tables << t;
    return tables;
}

// Two databases with the same tables: src holds companies 1 and 2 with a sample row in each
// company table, dst holds no rows. The copy test works inside src alone; the export test goes
// from src through the folder to dst.
class ProductsCompany : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session() is shared by the whole process, so it is saved before the first change and put
        // back whole in TearDown.
        saved = Session();
        Session().AuditDataChanges = false;
        // Comes before the tables are created, because DeclaredTables() is given no list and has
        // to know the products' tables by then.
        RegisterLibraries({&products::Library()});
        src = KxConnectTestDatabase(srcDb);
        dst = KxConnectTestDatabase(dstDb);
        CreateTables(*src, DeclaredTables());
        CreateTables(*dst, DeclaredTables());
        src->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
        // Company 2 gets the same kind of rows as company 1, so a tool that ignored the company
        // number would show up as extra rows.
        for (int company : {1, 2})
            for (const TkxTableDecl& t : CompanyTables()) KxInsertSampleRow(*src, t, company);
        // This table has no company column. The row has to exist in src, or finding none in dst
        // after the import would prove nothing.
        src->ExecuteDirect(QStringLiteral("INSERT INTO ProductosVariantesPlantillas (Codigo, Variante1Definicion, FechaCreado, "
                                          "OperadorCreado, FechaModificado, OperadorModificado) "
                                          "VALUES ('TALLAS', 'Talla', '2026-01-01', 1, '2026-01-01', 1)"));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The connections are closed while their test databases still exist.
        src.reset();
        dst.reset();
        Session() = saved;
    }
    TkxSession saved;
    // Declared before the connections, so they are destroyed after them even if TearDown did not
    // reset those.
    TkxTestDatabase srcDb, dstDb;
    std::unique_ptr<TkxConnection> src, dst;
    QTemporaryDir folder;
};

TEST_F(ProductsCompany, IsCopiedRowForRowIntoANewCompany)
{
    masters::TNUREmpresas tool(src.get());
    // Company 3 does not exist yet; the tool is given its name along with its number.
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    for (const TkxTableDecl& t : CompanyTables()) {
        const QStringList original = KxCompanyRows(*src, t, 1);
        // Exactly one row is required first, because two empty lists would also compare equal and
        // hide a table that was never filled.
        ASSERT_EQ(original.size(), 1) << t.Name.toStdString();
        // The lists can only be equal if the company number is left out of the row texts, so 1 and
        // 3 compare directly.
        EXPECT_EQ(KxCompanyRows(*src, t, 3), original) << t.Name.toStdString();
    }
    // Emptying the copy must clear all its tables and leave the original's row in each of them.
    tool.EmptyCompany(3);
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(KxCompanyRows(*src, t, 3), QStringList()) << t.Name.toStdString();
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(KxCompanyRows(*src, t, 1).size(), 1) << t.Name.toStdString();
}

TEST_F(ProductsCompany, IsExportedAndImportedIntoAnEmptyDatabaseRowForRowWithoutTheSharedTemplates)
{
    masters::TTALVOEmpresas exporter(src.get());
    // An empty list means the export had nothing to report.
    EXPECT_EQ(exporter.ExportCompany(1, folder.path()), QStringList());
    masters::TTALVOEmpresas importer(dst.get());
    // No company row was put into dst beforehand, so the import starts from tables without any
    // data.
    importer.ImportCompany(1, folder.path());
    for (const TkxTableDecl& t : CompanyTables()) {
        const QStringList original = KxCompanyRows(*src, t, 1);
        ASSERT_EQ(original.size(), 1) << t.Name.toStdString();
        EXPECT_EQ(KxCompanyRows(*dst, t, 1), original) << t.Name.toStdString();
        // Company 2 was in src during the export; a row of it here would mean that the export was
        // not limited to company 1.
        EXPECT_EQ(KxCompanyRows(*dst, t, 2), QStringList()) << t.Name.toStdString();
    }
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM ProductosVariantesPlantillas")), QStringList{"0"});
}

// A kit of two components and a technical sheet of it (revision 2) with
// three text lines in two groups, a characteristic, a nutrition line and a
// norm, in company 1 of a database holding only that.
class KitAndSheetCompany : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().AuditDataChanges = false;
        RegisterLibraries({&products::Library()});
        src = KxConnectTestDatabase(srcDb);
        dst = KxConnectTestDatabase(dstDb);
        CreateTables(*src, DeclaredTables());
        CreateTables(*dst, DeclaredTables());
        // The order matters: the company first, then the products, then the kit and the sheet that
        // name them, and last the sheet's own lines. The texts are read as UTF-8 because of the
        // accents.
        for (const char* sql : {
                 "INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno')",
                 "INSERT INTO Productos (Empresa, Codigo, Nombre, GrupoContable) VALUES (1, 'HARINA', 'Harina', 'Mercaderias'), "
                 "(1, 'AZUCAR', 'Azúcar', 'Mercaderias'), (1, 'BIZCOCHO', 'Bizcocho', 'Mercaderias')",
                 "INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                 "(1, 'BIZCOCHO', 10000, 'HARINA', 0.5), (1, 'BIZCOCHO', 20000, 'AZUCAR', 0.25)",
                 "INSERT INTO ProductosFichaTecnica (Empresa, CodProducto, Revision, FechaRevision, Estado, Descripcion, "
                 "AnalisisNutricionalCant, FechaCreado, FechaModificado, Operador) VALUES "
                 "(1, 'BIZCOCHO', 2, '2026-03-01', 2, 'Bizcocho casero', 250, '2026-03-01', '2026-03-02', 5)",
                 "INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto, EstiloTexto) VALUES "
                 "(1, 'BIZCOCHO', 2, 1, 1, 'Harina de trigo', 1), (1, 'BIZCOCHO', 2, 1, 2, 'azúcar', 0), "
                 "(1, 'BIZCOCHO', 2, 3, 1, 'Sin conservantes', 2)",
                 "INSERT INTO ProductosFichaTecnicaCaracteres (Empresa, CodProducto, Revision, GrupoCaracter, ClaveCaracter, Valor, Posicion) "
                 "VALUES (1, 'BIZCOCHO', 2, 1, 'Humedad', '12 %', 1)",
                 "INSERT INTO ProductosFichaTecnicaAnalisisNutricional (Empresa, CodProducto, Revision, Clave, Valor, ValorIRAdultos, "
                 "Posicion) VALUES (1, 'BIZCOCHO', 2, 'Grasas', 5, 70, 10)",
                 "INSERT INTO ProductosFichaTecnicaNormas (Empresa, CodProducto, Revision, GrupoNormas, ClaveNorma, Pais, Posicion) "
                 "VALUES (1, 'BIZCOCHO', 2, 1, 'Reglamento 1169/2011', 'UE', 1)"})
            src->ExecuteDirect(QString::fromUtf8(sql));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        src.reset();
        dst.reset();
        Session() = saved;
    }
    // What the company holds of the kit and the sheet, as hand-written above.
    static QStringList Held(TkxConnection& c, int company)
    {
        const QString e = QString::number(company);
        QStringList rows;
        // The company number is left out of the columns, so one expected list serves for companies
        // 1 and 3. Only the queries that return several rows need an ORDER BY; the sheet, the
        // characteristic, the nutrition line and the norm are one row each.
        for (const QString& sql :
             {QStringLiteral("SELECT Conjunto, Linea, Elemento, Cantidad FROM ProductosConjuntos WHERE Empresa = %1 ORDER BY Linea"),
              QStringLiteral("SELECT CodProducto, Revision, Estado, Descripcion, AnalisisNutricionalCant, Operador FROM ProductosFichaTecnica "
                             "WHERE Empresa = %1"),
              QStringLiteral("SELECT Grupo, Posicion, Texto, EstiloTexto FROM ProductosFichaTecnicaTextos WHERE Empresa = %1 "
                             "ORDER BY Grupo, Posicion"),
              QStringLiteral("SELECT ClaveCaracter, Valor FROM ProductosFichaTecnicaCaracteres WHERE Empresa = %1"),
              QStringLiteral("SELECT Clave, Valor, ValorIRAdultos, Posicion FROM ProductosFichaTecnicaAnalisisNutricional WHERE Empresa = %1"),
              QStringLiteral("SELECT ClaveNorma, Pais FROM ProductosFichaTecnicaNormas WHERE Empresa = %1")})
            rows += KxQueryRows(c, sql.arg(e));
        return rows;
    }
    static QStringList Expected()
    {
        // Nine rows in the order of the queries in Held(): two kit lines, the sheet, three text
        // lines, then one row from each of the other three tables. Columns are joined by a bar and
        // decimals come without trailing zeros, as in 0.25.
        return {"BIZCOCHO|10000|HARINA|0.5",
                "BIZCOCHO|20000|AZUCAR|0.25",
                "BIZCOCHO|2|2|Bizcocho casero|250|5",
                "1|1|Harina de trigo|1",
                "1|2|azúcar|0",
                "3|1|Sin conservantes|2",
                "Humedad|12 %",
                "Grasas|5|70|10",
                "Reglamento 1169/2011|UE"};
    }
    TkxSession saved;
    TkxTestDatabase srcDb, dstDb;
    std::unique_ptr<TkxConnection> src, dst;
    QTemporaryDir folder;
};

TEST_F(KitAndSheetCompany, TheCopyHoldsTheKitLinesAndTheSheetWithItsLines)
{
    // Checked before the copy, so a fault in the prepared rows is not taken for a fault of the
    // tool.
    ASSERT_EQ(Held(*src, 1), Expected());
    masters::TNUREmpresas tool(src.get());
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    EXPECT_EQ(Held(*src, 3), Expected());
    // The original has to be whole after the copy as well.
    EXPECT_EQ(Held(*src, 1), Expected());
    // The copy's text lines were numbered again by the database: one more
    // line added to the copy's sheet takes a number of its own.
    src->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto) "
                                      "VALUES (3, 'BIZCOCHO', 2, 1, 3, 'huevo')"));
    // Three copied lines and the added one give 4 different ids; a repeated id would give 3. The
    // insert names no id, so the database assigns it.
    EXPECT_EQ(KxQueryRows(*src, QStringLiteral("SELECT COUNT(DISTINCT id) FROM ProductosFichaTecnicaTextos WHERE Empresa = 3")),
              QStringList{"4"});
}

TEST_F(KitAndSheetCompany, AnExportReadIntoAnEmptyDatabaseHoldsThemAndTakesNewLines)
{
    masters::TTALVOEmpresas exporter(src.get());
    EXPECT_EQ(exporter.ExportCompany(1, folder.path()), QStringList());
    // The export writes one file for each table, named after it; the kit, the sheet and the
    // sheet's four line tables must each have theirs.
    for (const char* table : {"ProductosConjuntos", "ProductosFichaTecnica", "ProductosFichaTecnicaTextos",
                              "ProductosFichaTecnicaCaracteres", "ProductosFichaTecnicaAnalisisNutricional", "ProductosFichaTecnicaNormas"})
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("VAVAZ_%1.xml").arg(QLatin1String(table))))) << table;
    masters::TTALVOEmpresas importer(dst.get());
    importer.ImportCompany(1, folder.path());
    EXPECT_EQ(Held(*dst, 1), Expected());
    // A text line added after the import is numbered past the imported ones.
    dst->ExecuteDirect(QStringLiteral("INSERT INTO ProductosFichaTecnicaTextos (Empresa, CodProducto, Revision, Grupo, Posicion, Texto) "
                                      "VALUES (1, 'BIZCOCHO', 2, 1, 3, 'huevo')"));
    // The three imported lines plus "huevo" make 4 only if the new id repeats none of those that
    // came in with the import.
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(DISTINCT id) FROM ProductosFichaTecnicaTextos WHERE Empresa = 1")),
              QStringList{"4"});
}

} // namespace
