// A company with products, their sub-tables, variants and warehouses goes
// whole through the company tools: copied into a new company and exported
// to a folder and imported into an empty database, compared row for row
// table by table; the variant templates, shared by every company, stay out.
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "masters/qzVAVAZEmpresas.h"
#include "masters/qzZEVEmpresas.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Products' own company tables, in the order they are declared (a table
// after those it refers to).
QList<TkxTableDecl> CompanyTables()
{
    QList<TkxTableDecl> tables;
    for (const TkxTableDecl& t : products::ProductsTables())
        if (t.PerCompany) tables << t;
    return tables;
}

// The value every column of its type gets: the same text in every text
// column, so that each row's references to a product, a warehouse or a lot
// find the row written before it.
Variant ValueOf(const TkxColumnDecl& c)
{
    switch (c.Type) {
    case TFieldType::String: return Variant(QStringLiteral("A"));
    case TFieldType::Memo: return Variant(QStringLiteral("nota\r\ncon «acentos» y 'comillas'"));
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Largeint: return Variant(1);
    case TFieldType::Boolean: return Variant(true);
    case TFieldType::Float: return Variant(2.25);
    case TFieldType::Currency:
    case TFieldType::BCD: return Variant(Money::FromUnits(123456));
    case TFieldType::Blob: return Variant(QByteArray("\0\xff\x01", 3));
    default: return Variant(QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
    }
}

// A table's rows of a company as texts, without the company and the
// columns the database numbers, in a fixed order.
QStringList Rows(TkxConnection& conn, const TkxTableDecl& table, int company)
{
    QStringList names;
    for (const TkxColumnDecl& c : table.Columns)
        if (!c.Identity && c.Name != QLatin1String("Empresa")) names << c.Name;
    QStringList rows =
        KxQueryRows(conn, QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = %3").arg(names.join(u','), table.Name).arg(company), true);
    rows.sort();
    return rows;
}

class ProductsCompany : public ::testing::Test {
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
        src->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
        for (int company : {1, 2})
            for (const TkxTableDecl& t : CompanyTables()) Fill(t, company);
        src->ExecuteDirect(QStringLiteral("INSERT INTO ProductosVariantesPlantillas (Codigo, Variante1Definicion, FechaCreado, "
                                          "OperadorCreado, FechaModificado, OperadorModificado) "
                                          "VALUES ('TALLAS', 'Talla', '2026-01-01', 1, '2026-01-01', 1)"));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        src.reset();
        dst.reset();
        Session() = saved;
    }
    // One row of the table for the company, every column filled.
    void Fill(const TkxTableDecl& table, int company)
    {
        QStringList names, marks;
        VariantList values;
        for (const TkxColumnDecl& c : table.Columns) {
            if (c.Identity) continue;
            names << c.Name;
            marks << QStringLiteral(":P%1").arg(values.size());
            values << (c.Name == QLatin1String("Empresa") ? Variant(company) : ValueOf(c));
        }
        TkxConnection::Prepared& p =
            src->Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.Name, names.join(u','), marks.join(u',')));
        for (int k = 0; k < values.size(); ++k) p.Statement->Bind(k, values[k]);
        p.Statement->Execute();
        p.Statement->Reset();
    }

    TkxSession saved;
    TkxTestDatabase srcDb, dstDb;
    std::unique_ptr<TkxConnection> src, dst;
    QTemporaryDir folder;
};

TEST_F(ProductsCompany, IsCopiedRowForRowIntoANewCompany)
{
    masters::TNUREmpresas tool(src.get());
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    for (const TkxTableDecl& t : CompanyTables()) {
        const QStringList original = Rows(*src, t, 1);
        ASSERT_EQ(original.size(), 1) << t.Name.toStdString();
        EXPECT_EQ(Rows(*src, t, 3), original) << t.Name.toStdString();
    }
    tool.EmptyCompany(3);
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(Rows(*src, t, 3), QStringList()) << t.Name.toStdString();
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(Rows(*src, t, 1).size(), 1) << t.Name.toStdString();
}

TEST_F(ProductsCompany, IsExportedAndImportedIntoAnEmptyDatabaseRowForRowWithoutTheSharedTemplates)
{
    masters::TTALVOEmpresas exporter(src.get());
    EXPECT_EQ(exporter.ExportCompany(1, folder.path()), QStringList());
    masters::TTALVOEmpresas importer(dst.get());
    importer.ImportCompany(1, folder.path());
    for (const TkxTableDecl& t : CompanyTables()) {
        const QStringList original = Rows(*src, t, 1);
        ASSERT_EQ(original.size(), 1) << t.Name.toStdString();
        EXPECT_EQ(Rows(*dst, t, 1), original) << t.Name.toStdString();
        EXPECT_EQ(Rows(*dst, t, 2), QStringList()) << t.Name.toStdString();
    }
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM ProductosVariantesPlantillas")), QStringList{"0"});
}

} // namespace
