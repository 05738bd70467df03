// The deposits' inventory on a real database, once per backend: every batch
// of the company's deposit lines is listed with its units, also one whose
// product has no product row; another company's batch is not.
#include "stock/ui/informesStockDatabase.h"

#include "customs/customsSchema.h"
#include "customs/ui/customsUiLibrary.h"
#include "customs/ui/qzPR652.h"
#include "framework/windows/kxApplication.h"
#include "production/productionSchema.h"
#include "sales/salesSchema.h"

#include <gtest/gtest.h>

// The report windows run in the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class InventarioDepositos : public InformesStockTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return InformesStockTest::TestTables() + sales::SalesTables() + production::ProductionTables() + customs::CustomsTables();
    }
    TkxLibraryList Libraries() const override { return {&customs::UiLibrary()}; }
};

TEST_F(InventarioDepositos, EveryBatchIsListedAlsoOneWhoseProductHasNoRow)
{
    Producto(QStringLiteral("CAF"));
    for (int empresa : {1, 2})
        Exec(QStringLiteral("INSERT INTO DepositoAlmacenCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, Cotizacion) "
                            "VALUES (%1, 'D1', 1, %2, 0, 1, 'Aduanas', 1)")
                 .arg(empresa)
                 .arg(conn->Dialect().DateTimeLiteral(D(2026, 3, 2))));
    // C1 of a product with its row, C2 of one without, X9 of company 2.
    const struct {
        int empresa, linea;
        const char *producto, *partida, *unidades;
    } lineas[] = {{1, 10000, "CAF", "C1", "30"}, {1, 20000, "SINFICHA", "C2", "12"}, {2, 10000, "CAF", "X9", "7"}};
    for (const auto& l : lineas)
        Exec(QStringLiteral("INSERT INTO DepositoAlmacenLin (Empresa, Numero, Linea, TipoMov, Fecha, Producto, Almacen, Partida, "
                            "Situacion, Cantidad, Unidades, CantidadDUA, Precio, Importe) VALUES (%1, 'D1', %2, 0, %3, '%4', 'A1', '%5', "
                            "3, %6, %6, %6, 0, 0)")
                 .arg(l.empresa)
                 .arg(l.linea)
                 .arg(conn->Dialect().DateTimeLiteral(D(2026, 3, 2)))
                 .arg(QLatin1String(l.producto), QLatin1String(l.partida), QLatin1String(l.unidades)));
    auto* w = Ventana<customs::TqzPR652>(QStringLiteral("TqzPR652"));
    ASSERT_NE(w, nullptr);
    QStringList lineas_ = Ver(w, w->report, {"Inventario_Partida", "Inventario_Unidades"});
    lineas_.removeIf([](const QString& l) { return l.startsWith(u'T'); });
    EXPECT_EQ(lineas_, (QStringList{"D|C1|30", "D|C2|12"})) << lineas_.join(u'\n').toStdString() << asked.join(u'\n').toStdString();
    FreeModule(w);
}

} // namespace
