// A company with products, their sub-tables, variants and warehouses goes
// whole through the company tools: copied into a new company and exported
// to a folder and imported into an empty database, compared row for row
// table by table; the variant templates, shared by every company, stay out.
#include "products/productsLibrary.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "masters/qzVAVAZEmpresas.h"
#include "masters/qzZEVEmpresas.h"
#include "support/kxTestCompanyRows.h"
#include "support/kxTestConnection.h"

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
            for (const TkxTableDecl& t : CompanyTables()) KxInsertSampleRow(*src, t, company);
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
        const QStringList original = KxCompanyRows(*src, t, 1);
        ASSERT_EQ(original.size(), 1) << t.Name.toStdString();
        EXPECT_EQ(KxCompanyRows(*src, t, 3), original) << t.Name.toStdString();
    }
    tool.EmptyCompany(3);
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(KxCompanyRows(*src, t, 3), QStringList()) << t.Name.toStdString();
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(KxCompanyRows(*src, t, 1).size(), 1) << t.Name.toStdString();
}

TEST_F(ProductsCompany, IsExportedAndImportedIntoAnEmptyDatabaseRowForRowWithoutTheSharedTemplates)
{
    masters::TTALVOEmpresas exporter(src.get());
    EXPECT_EQ(exporter.ExportCompany(1, folder.path()), QStringList());
    masters::TTALVOEmpresas importer(dst.get());
    importer.ImportCompany(1, folder.path());
    for (const TkxTableDecl& t : CompanyTables()) {
        const QStringList original = KxCompanyRows(*src, t, 1);
        ASSERT_EQ(original.size(), 1) << t.Name.toStdString();
        EXPECT_EQ(KxCompanyRows(*dst, t, 1), original) << t.Name.toStdString();
        EXPECT_EQ(KxCompanyRows(*dst, t, 2), QStringList()) << t.Name.toStdString();
    }
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM ProductosVariantesPlantillas")), QStringList{"0"});
}

} // namespace
