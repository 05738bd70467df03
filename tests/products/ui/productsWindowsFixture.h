// The stage of the products' window tests: the main window over a test
// database with the tables of masters, products, stock and purchases,
// company 1 with its manufacturer number and two VAT types, the products
// windows registered, and the program's own connections pointed at the
// test database.
#pragma once

#include "framework/data/kxClass.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "products/ui/productsUiLibrary.h"
#include "purchases/purchasesSchema.h"
#include "stock/stockSchema.h"
#include "support/ui/kxTestMainWindow.h"

#include <QProcess>

class ProductsWindowsTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + products::ProductsTables() +
               purchases::PurchasesTables() + stock::StockTables();
    }
    TkxLibraryList Libraries() const override { return {&products::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.Decimales = 2;
        r.FmtPrecioVenta = QStringLiteral("#,##0.00##;; ");
        r.FmtPrecioCoste = QStringLiteral("#,##0.00##;; ");
        r.FmtDtos = QStringLiteral("#,##0.00;; ");
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
        e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        e->FieldByName(QStringLiteral("Parametros"))->SetAsString(QStringLiteral("NumeroEANFabricante=8412345"));
        e->Post();
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21), (1, 'Reducido', 10)"));
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    // A product by SQL: code, name, barcode (empty: null), sale tariff,
    // restricted.
    void Producto(const QString& codigo, const QString& nombre, const QString& ean = QString(), const QString& tarifa = QStringLiteral("0"),
                  int restringido = 0)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CodBarras, TVTarifaVenta, TipoIVA, GrupoContable, "
                            "AccesoRestringido) VALUES (1, '%1', '%2', %3, %4, 'General', 'Mercaderias', %5)")
                 .arg(codigo, nombre, ean.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'") + ean + u'\'', tarifa)
                 .arg(restringido));
    }
    // What a tool writes to its output.
    static QString RunTool(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
};
