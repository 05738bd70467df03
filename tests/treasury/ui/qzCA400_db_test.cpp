// The bill finders and the cash desk's selections on both backends,
// offscreen: a search that matches more bills than the finder shows reads
// its first page only, the row limit of the find windows (1,000 rows and
// the one that tells there are more); the selections list the bills still
// to settle and hand on those ticked without settling them.
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxGrids.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "treasury/ui/qzCA400Base.h"
#include "treasury/ui/qzCA644.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include "framework/windows/kxModulsFactory.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBConnection.h"

namespace {

class BuscarEfectos : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return masters::MastersTables() + portfolio::PortfolioTables(); }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &treasury::UiLibrary()}; }
};

TEST_F(BuscarEfectos, ASearchOfMoreBillsThanAPageReadsTheFirstPage)
{
    // 1,005 bills to collect of "GARCIA", 3 of another name.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1008) "
                        "INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, Nombre, ImporteInicial, ImportePdte, "
                        "Cancelado) SELECT 1, i, 0, 'F-1', '43000001', CASE WHEN i <= 1005 THEN 'GARCIA' ELSE 'LOPEZ' END, 10, 10, 0 "
                        "FROM n"));
    auto* w = Open<treasury::TqzCA602>(QStringLiteral("TqzCA602"));
    ASSERT_NE(w, nullptr);
    const struct {
        const char* texto;
        int filas;
    } casos[] = {{"garcia", 1001}, {"lopez", 3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        w->SetSearchMode(true);
        w->edtTexto->setText(QString::fromLatin1(c.texto));
        w->Search();
        TDataSet* ds = w->gridQuery->DataSet();
        ASSERT_NE(ds, nullptr);
        int filas = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) ++filas;
        EXPECT_EQ(filas, c.filas);
    }
}

} // namespace

namespace {

// The cash desk's selections list the bills still to settle of their
// portfolio (not 3, remitted, nor 4, settled); "Conforme" closes with OK
// once bills are ticked, and settles nothing: the caller reads them.
TEST_F(BuscarEfectos, TheCashDeskSelectionsHandOnTheBillsTickedAndSettleNothing)
{
    for (const auto& [numero, cartera, remesa, cancelado] :
         {std::tuple{1, 0, "", 0}, std::tuple{2, 0, "", 0}, std::tuple{3, 0, "R-1", 0}, std::tuple{4, 0, "", 1}, std::tuple{5, 1, "", 0}})
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, Nombre, ImporteInicial, ImportePdte, "
                            "Cancelado, Estado, Remesa, FechaVto) VALUES (1, %1, %2, 'F-%1', '43000001', 'BAR PEPE', 10, 10, %3, 0, "
                            "%4, %5)")
                 .arg(numero)
                 .arg(cartera)
                 .arg(cancelado)
                 .arg(*remesa ? QStringLiteral("'%1'").arg(QString::fromLatin1(remesa)) : QStringLiteral("NULL"))
                 .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, numero), QTime(0, 0)))));
    const struct {
        const char* clase;
        QString titulo;
        QList<int> listados;
    } casos[] = {{"TqzCA644", QStringLiteral("Buscar Efectos"), {1, 2, 5}},
                 {"TqzCA644C", QStringLiteral("Seleccionar efectos a Cobrar"), {1, 2}},
                 {"TqzCA644P", QStringLiteral("Seleccionar efectos a Pagar"), {5}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clase);
        auto* w = dynamic_cast<treasury::TqzCA644*>(CreateModule(QString::fromLatin1(c.clase)));
        ASSERT_NE(w, nullptr);
        QList<int> listados, elegidos;
        QTimer::singleShot(0, w, [&] {
            QApplication::processEvents();
            TDataSet* ds = w->gridQuery->DataSet();
            if (ds)
                for (ds->First(); !ds->Eof(); ds->Next()) listados << ds->FieldByName(QStringLiteral("Numero"))->AsInteger();
            w->actConforme->trigger();
            QApplication::processEvents();
            if (!w->isVisible()) return;
            QTableView* grid = w->gridQuery;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 0)).center());
            QApplication::processEvents();
            elegidos = w->EfectosElegidos();
            w->actConforme->trigger();
        });
        EXPECT_EQ(w->ShowModuleModal(), 1);
        EXPECT_EQ(w->Title(), c.titulo);
        EXPECT_EQ(listados, c.listados);
        EXPECT_EQ(elegidos, QList<int>{c.listados.first()});
        FreeModule(w);
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cancelado FROM Efectos ORDER BY Numero")),
              (QStringList{QStringLiteral("1|0"), QStringLiteral("2|0"), QStringLiteral("3|0"), QStringLiteral("4|1"), QStringLiteral("5|0")}));
}

} // namespace
