// A company with customers and every sub-table of theirs, sales agents and
// commissions, promotions with their customers and products, quotes,
// orders, delivery notes, invoices and bills goes whole through the company
// tools: copied into a new company, and exported to a folder and imported
// into an empty database, compared row for row table by table. The
// documents' totals are not copied but kept by the database from the copied
// lines: the find windows show the copy the totals of the original. The
// administrative centres, shared by every company, stay out.
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"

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

// Every table of sales and of the bills that holds rows of a company (has
// the company column), in the order they are declared: what the company
// tools must carry, whether or not a declaration says so.
QList<TkxTableDecl> CompanyTables()
{
    QList<TkxTableDecl> tables;
    for (const QList<TkxTableDecl>* area : {&sales::SalesTables(), &portfolio::PortfolioTables()})
        for (const TkxTableDecl& t : *area)
            if (FindColumn(t, QStringLiteral("Empresa"))) tables << t;
    return tables;
}

// A find window's documents with their totals as it reads them from the
// kept view, by the document's key, under its columns' names.
struct TFound {
    const char* Header;
    const char* Totals;
    const char* Key;
};
const TFound kFound[] = {
    {"AlbaranesVentasCab", "VistaAlbaranesVentasTotales", "Numero"},
    {"DocumentosVentasCab", "VistaDocumentosVentasTotales", "TipoDoc, Numero"},
};

QStringList FoundTotals(TkxConnection& conn, const TFound& found, int company)
{
    QStringList match, columns;
    for (const QString& k : QString::fromLatin1(found.Key).split(QStringLiteral(", ")))
        match << QStringLiteral("T.%1 = H.%1").arg(k);
    const std::pair<const char*, const char*> totals[] = {{"SumaImportes", "Importe"}, {"SumaImportesConIVA", "ImporteConIVA"},
                                                          {"SumaSuplidos", "Suplidos"}, {"SumaCostes", "Coste"}, {"Lineas", "NumMovi"}};
    for (const auto& [name, column] : totals)
        columns << QStringLiteral("(SELECT Sum(T.%1) FROM %2 T WHERE T.Empresa = H.Empresa AND %3) AS %4")
                       .arg(QLatin1String(column), QLatin1String(found.Totals), match.join(QStringLiteral(" AND ")), QLatin1String(name));
    return KxQueryRows(conn,
                       QStringLiteral("SELECT H.Numero, %1 FROM %2 H WHERE H.Empresa = %3 ORDER BY %4")
                           .arg(columns.join(u','), QLatin1String(found.Header))
                           .arg(company)
                           .arg(QLatin1String(found.Key)),
                       true);
}

class SalesCompany : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().AuditDataChanges = false;
        RegisterLibraries({&sales::Library()});
        src = KxConnectTestDatabase(srcDb);
        dst = KxConnectTestDatabase(dstDb);
        for (TkxConnection* c : {src.get(), dst.get()}) {
            CreateTables(*c, DeclaredTables());
            CreateViews(*c, DeclaredViews());
        }
        src->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
        // The banks' sums per day come from their movement's row, as the
        // database keeps them.
        for (int company : {1, 2})
            for (const TkxTableDecl& t : CompanyTables())
                if (t.Name != QLatin1String("VistaBancosSaldos")) KxInsertSampleRow(*src, t, company);
        // A second line at another VAT rate on the delivery note and on the
        // quote of company 1.
        for (const char* lines : {"AlbaranesVentasLin", "DocumentosVentasLin"}) SecondLine(sales::Table(QLatin1String(lines)));
        KxInsertSampleRow(*src, sales::Table(QStringLiteral("CentrosAdministrativos")), 0);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        src.reset();
        dst.reset();
        Session() = saved;
    }
    void SecondLine(const TkxTableDecl& table)
    {
        QStringList names, values;
        for (const TkxColumnDecl& c : table.Columns) {
            names << c.Name;
            values << (c.Name == QLatin1String("Linea")  ? QStringLiteral("2")
                       : c.Name == QLatin1String("IVA") ? QStringLiteral("10")
                                                        : c.Name);
        }
        src->ExecuteDirect(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE Empresa = 1")
                               .arg(table.Name, names.join(u','), values.join(u',')));
    }
    // Every company table and every sales view holds the same rows for the
    // two companies of the two databases.
    void ExpectSameCompany(TkxConnection& copy, int company)
    {
        for (const TkxTableDecl& t : CompanyTables()) {
            const QStringList original = KxCompanyRows(*src, t, 1);
            ASSERT_FALSE(original.isEmpty()) << t.Name.toStdString();
            EXPECT_EQ(KxCompanyRows(copy, t, company), original) << t.Name.toStdString();
        }
        for (const TkxViewDecl& v : sales::SalesViews()) {
            const QStringList original = KxCompanyRows(*src, v, 1);
            ASSERT_FALSE(original.isEmpty()) << v.Name.toStdString();
            EXPECT_EQ(KxCompanyRows(copy, v, company), original) << v.Name.toStdString();
        }
        // Two lines of 12.3456 each on the delivery note "A" and on the
        // quote "A" (kind 1): what the find windows show.
        for (const TFound& f : kFound) {
            const QStringList original = FoundTotals(*src, f, 1);
            EXPECT_EQ(original, QStringList{"A|24.6912|24.6912|24.6912|24.6912|2"}) << f.Header;
            EXPECT_EQ(FoundTotals(copy, f, company), original) << f.Header;
        }
    }

    TkxSession saved;
    TkxTestDatabase srcDb, dstDb;
    std::unique_ptr<TkxConnection> src, dst;
    QTemporaryDir folder;
};

TEST_F(SalesCompany, TakesEveryTableOfCustomersDocumentsAndBills)
{
    QStringList names;
    for (const TkxTableDecl& t : CompanyTables()) names << t.Name;
    for (const char* table : {"Clientes", "ClientesContactos", "Vendedores", "Comisiones", "PromocionesProductos",
                              "DocumentosVentasLin", "AlbaranesVentasEmbalajesContenido", "FacturasVentasIVA", "Efectos",
                              "RemesasCobros"})
        EXPECT_TRUE(names.contains(QLatin1String(table))) << table;
    EXPECT_FALSE(names.contains(QStringLiteral("CentrosAdministrativos")));
}

TEST_F(SalesCompany, IsCopiedRowForRowIntoANewCompanyWithTheTotalsOfItsDocuments)
{
    masters::TNUREmpresas tool(src.get());
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    ExpectSameCompany(*src, 3);
    EXPECT_EQ(KxQueryRows(*src, QStringLiteral("SELECT COUNT(*) FROM CentrosAdministrativos")), QStringList{"1"});

    tool.EmptyCompany(3);
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(KxCompanyRows(*src, t, 3), QStringList()) << t.Name.toStdString();
    for (const TkxViewDecl& v : sales::SalesViews()) EXPECT_EQ(KxCompanyRows(*src, v, 3), QStringList()) << v.Name.toStdString();
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_FALSE(KxCompanyRows(*src, t, 1).isEmpty()) << t.Name.toStdString();
}

TEST_F(SalesCompany, IsExportedAndImportedIntoAnEmptyDatabaseRowForRowWithoutTheSharedCentres)
{
    masters::TTALVOEmpresas exporter(src.get());
    EXPECT_EQ(exporter.ExportCompany(1, folder.path()), QStringList());
    masters::TTALVOEmpresas importer(dst.get());
    importer.ImportCompany(1, folder.path());
    ExpectSameCompany(*dst, 1);
    for (const TkxTableDecl& t : CompanyTables()) EXPECT_EQ(KxCompanyRows(*dst, t, 2), QStringList()) << t.Name.toStdString();
    EXPECT_EQ(KxQueryRows(*dst, QStringLiteral("SELECT COUNT(*) FROM CentrosAdministrativos")), QStringList{"0"});
}

} // namespace
