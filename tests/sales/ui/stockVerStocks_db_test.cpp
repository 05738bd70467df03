// "&Ver Stocks" of the stock warning with the program's windows in place,
// on both backends, offscreen: the stock window of a product (TqzPR032) and
// the batch picker of a product traced by batches (TqzPR002F) are opened by
// class name through the module factory, on the product. Either way the
// line is not saved. The wait cursor of the
// checks is gone before the question.
#include "salesWindowsStage.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/salesLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/qzStock.h"
#include "support/kxTestQuestions.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace stock;

namespace {

class VerStocks : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        savedRegistro = masters::RegistroEmpresaActiva();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        masters::RegistroEmpresaActiva().AvisaStockNegativo = true;
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Trazabilidad, AvisaFaltaStock) VALUES "
                            "(1, 'P', 'Sin Lotes', 0, 1), (1, 'T', 'Con Lotes', 1, 1)"));
    }
    void TearDown() override
    {
        MastersWindows::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    masters::TqzRegistroEmpresaActiva savedRegistro;
};

TEST_F(VerStocks, OpensTheStockWindowByClassName)
{
    const QDateTime hoy(QDate(2026, 3, 10), QTime(0, 0));
    // Three of P with a minimum of 5: an exit of 1 warns that the stock is
    // below the minimum; an exit of T's batch expiring today warns that it
    // is expired.
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (1, 'P', 'ALM', 5)"));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Origen, Recalcular) VALUES "
                        "(1, 'P', 'ALM', 0, 3, 0, 1)"));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, NumeroSerie, FechaCaducidad, Origen, "
                        "Recalcular) VALUES (1, 'T', 'ALM', 0, 5, 'L1', %1, 0, 1)")
             .arg(conn->Dialect().DateTimeLiteral(hoy)));
    const TMovimientoStock p{.Producto = QStringLiteral("P"), .Almacen = QStringLiteral("ALM"), .Unidades = Money::FromInt(1),
                             .Fecha = hoy, .Informar = true, .ComprobarStock = true};
    const TMovimientoStock conLotes{.Producto = QStringLiteral("T"), .Almacen = QStringLiteral("ALM"), .Lote = QStringLiteral("L1"),
                                    .FechaCaducidad = hoy, .Unidades = Money::FromInt(1), .Fecha = hoy, .Informar = true};
    // The checks read under the wait cursor, which is given back before the
    // question.
    {
        int esperas = 0;
        bool cursorAlPreguntar = true;
        const auto hook = BusyStatusHook();
        BusyStatusHook() = [&](const QString& texto, bool ocupado) {
            if (ocupado) ++esperas;
            hook(texto, ocupado);
        };
        const TkxOptionsPresenter antes = SetOptionsPresenter([&](const TkxOptionsRequest&) {
            cursorAlPreguntar = QApplication::overrideCursor() != nullptr;
            return 2;
        });
        TqzStock check(nullptr, conn.get());
        EXPECT_TRUE(check.CheckMovimiento(p));
        SetOptionsPresenter(antes);
        BusyStatusHook() = hook;
        EXPECT_EQ(esperas, 1);
        EXPECT_FALSE(cursorAlPreguntar);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The stock window opens on the product and the save stops silently.
    {
        TkxScriptedQuestions questions;
        questions.Answers = {0};
        TqzStock check(nullptr, conn.get());
        EXPECT_THROW(check.CheckMovimiento(p), EAbort);
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].OptionTexts.value(0), QStringLiteral("&Ver Stocks"));
        QApplication::processEvents();
        QStringList abiertas;
        for (QMdiSubWindow* sub : ModuleMdiArea()->subWindowList())
            if (auto* w = dynamic_cast<TkxModuleForm*>(sub->widget())) abiertas << w->ClassName() + u':' + w->Link().InputValue.ToString();
        EXPECT_EQ(abiertas, QStringList{QStringLiteral("TqzPR032:P")});
        for (QMdiSubWindow* sub : ModuleMdiArea()->subWindowList()) sub->close();
        QApplication::processEvents();
    }
    // The batch picker opens on the product and the save stops silently.
    {
        TkxScriptedQuestions questions;
        questions.Answers = {0};
        TqzStock check(nullptr, conn.get());
        EXPECT_THROW(check.CheckMovimiento(conLotes), EAbort);
        EXPECT_EQ(questions.Asked.size(), 1);
        QApplication::processEvents();
        QStringList abiertas;
        for (QMdiSubWindow* sub : ModuleMdiArea()->subWindowList())
            if (auto* w = dynamic_cast<TkxModuleForm*>(sub->widget())) abiertas << w->ClassName() + u':' + w->Link().InputValue.ToString();
        EXPECT_EQ(abiertas, QStringList{QStringLiteral("TqzPR002F:T")});
    }
}

} // namespace
