// The product stock ledger as a user works it, through the menus, keys and
// clicks only, on a new database whose first company the program made, with
// a product of 6,000 movements in two warehouses: "Almacén > Productos >
// Extracto Movimientos" opens "Extracto Producto"; the product typed and the
// warehouse emptied show the totals of every warehouse and the newest 2,500
// movements under the marker line "[F9] Más Lineas "; F9 in the grid loads
// 2,500 older ones, F9 again the last 1,000, and "Cargar más líneas" is then
// off. The newest line's balance is the header's "Saldo", worked out here
// as entries less exits; each line's balance is the running sum of the
// movements forwards. Typing the warehouse keeps to its movements. Escape
// empties the product. The window's picture is checked and saved.
#include "../../framework/reports/LineReportTestData.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxGrids.h"
#include "stock/pcExtractoProducto.h"
#include "stock/ui/qzPR030.h"
#include "stock/ui/qzPR030P.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class StockLedgerMenu : public KxDatedMenuWalk {
protected:
    StockLedgerMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
};

// A field emptied as a user does: a click in its edit, all of it selected,
// Delete, Tab.
void Vaciar(QWidget* w, const QString& campo)
{
    TkxMaskDBEdit* edit = Campo(w, campo);
    ASSERT_NE(edit, nullptr);
    Clic(edit->Editor());
    Tecla(Qt::Key_End);
    Tecla(Qt::Key_Home, Qt::ShiftModifier);
    Tecla(Qt::Key_Delete);
    Tecla(Qt::Key_Tab);
}

TEST_F(StockLedgerMenu, TheLedgerOfAProductIsPagedBackWithF9)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}});
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W1', 'Uno', 1), "
                        "(%1, 'W2', 'Dos', 1)")
             .arg(e));
    // 6,000 movements, two a day from 2020: an entry of 3 in W1 and, every
    // other day, an exit of 2 from W2 (else an entry of 1 into W2).
    long long entradas = 0, salidas = 0, entradasW2 = 0, salidasW2 = 0;
    QStringList filas;
    for (int i = 0; i < 6000; ++i) {
        const QDate dia = QDate(2020, 1, 1).addDays(i / 2);
        const bool w1 = i % 2 == 0;
        const int tipo = w1 ? 0 : ((i / 2) % 2 == 0 ? 1 : 0);
        const int unidades = w1 ? 3 : (tipo == 1 ? 2 : 1);
        (tipo == 0 ? entradas : salidas) += unidades;
        if (!w1) (tipo == 0 ? entradasW2 : salidasW2) += unidades;
        filas << QStringLiteral("(%1, 'P1', '%2', %3, %4, %5, %5, 5, 'A%6')")
                     .arg(e)
                     .arg(w1 ? QStringLiteral("W1") : QStringLiteral("W2"), Fecha(dia))
                     .arg(tipo)
                     .arg(unidades)
                     .arg(i);
        if (filas.size() == 500) {
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, "
                                "Documento) VALUES ") +
                 filas.join(u','));
            filas.clear();
        }
    }

    auto* w = dynamic_cast<stock::TqzPR030*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Productos"), QStringLiteral("Extracto Movimientos")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Extracto Producto"));
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("P1"));
    Vaciar(w, QStringLiteral("Texto3"));
    TDataSet* cab = w->Extracto->Cabecera();
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Texto2"))->AsString(), QStringLiteral("Tornillos")) << J(messages);
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Money1"))->AsCurrency().ToSqlText(), QString::number(entradas));
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Money2"))->AsCurrency().ToSqlText(), QString::number(salidas));
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Money3"))->AsCurrency().ToSqlText(), QString::number(entradas - salidas));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("P1"))) << w->windowTitle().toStdString();

    TkxBaseDBGrid* g = Rejilla(w);
    ASSERT_NE(g, nullptr);
    TDataSet* v = w->Extracto->Vista();
    const auto marcador = [&] {
        v->First();
        return v->FieldByName(QStringLiteral("Fecha"))->IsNull() &&
               v->FieldByName(QStringLiteral("NombreOrigen"))->AsString().startsWith(stock::kExtractoProductoMarca);
    };
    EXPECT_EQ(g->model()->rowCount(), 2501);
    EXPECT_TRUE(marcador());
    EXPECT_TRUE(w->actCargarMas->isEnabled());
    // The newest line, at the bottom, holds the header's balance.
    v->Last();
    EXPECT_EQ(v->FieldByName(QStringLiteral("Saldo"))->AsCurrency().ToSqlText(), QString::number(entradas - salidas));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr030_walk_extracto.png")), {QStringLiteral("Saldo:"), QStringLiteral("Venta")});

    // F9 in the grid: 2,500 more, then the last 1,000.
    Clic(g->viewport(), QPoint(30, 30));
    Tecla(Qt::Key_F9);
    EXPECT_EQ(g->model()->rowCount(), 5001) << J(messages);
    EXPECT_TRUE(marcador());
    Tecla(Qt::Key_F9);
    EXPECT_EQ(g->model()->rowCount(), 6000) << J(messages);
    EXPECT_FALSE(marcador());
    EXPECT_FALSE(w->actCargarMas->isEnabled());
    // The oldest line's balance is its own entry; each one after runs on.
    v->First();
    EXPECT_EQ(v->FieldByName(QStringLiteral("Saldo"))->AsCurrency().ToSqlText(), QStringLiteral("3"));
    long long saldo = 0;
    bool enOrden = true;
    for (v->First(); !v->Eof(); v->Next()) {
        const long long u = v->FieldByName(QStringLiteral("Unidades"))->AsCurrency().Trunc();
        saldo += v->FieldByName(QStringLiteral("Tipo"))->AsInteger() == 0 ? u : -u;
        enOrden = enOrden && v->FieldByName(QStringLiteral("Saldo"))->AsCurrency().Trunc() == saldo;
    }
    EXPECT_TRUE(enOrden);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr030_walk_extracto_todo.png")), {QStringLiteral("Saldo:"), QStringLiteral("Venta")});

    // The warehouse typed: its movements and totals only.
    Escribir(w, QStringLiteral("Texto3"), QStringLiteral("W2"));
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Money1"))->AsCurrency().ToSqlText(), QString::number(entradasW2)) << J(messages);
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Money2"))->AsCurrency().ToSqlText(), QString::number(salidasW2));
    EXPECT_EQ(g->model()->rowCount(), 2501);

    // Escape in the grid of a window opened from the menu empties the product.
    Clic(g->viewport(), QPoint(30, 30));
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Texto1"))->AsString(), QString());
    EXPECT_EQ(g->model()->rowCount(), 0);
    CerrarVentana(form.get(), w);
}

TEST_F(StockLedgerMenu, TheLedgerPrintsAndExportsAPeriodWithItsOpeningBalance)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}});
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W1', 'Uno', 1)").arg(e));
    // Balances by hand: 10, 7 in January; 12, 8 in February; 10 in March.
    const struct {
        QDate Fecha;
        int Tipo;
        const char* Unidades;
    } movs[] = {{QDate(2026, 1, 1), 0, "10"}, {QDate(2026, 1, 5), 1, "3"}, {QDate(2026, 2, 1), 0, "5"},
                {QDate(2026, 2, 10), 1, "4"}, {QDate(2026, 3, 1), 0, "2"}};
    for (const auto& m : movs)
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, Documento) "
                            "VALUES (%1, 'P1', 'W1', %2, %3, %4, %4, 5, 'D1')")
                 .arg(e)
                 .arg(Fecha(m.Fecha))
                 .arg(m.Tipo)
                 .arg(QLatin1String(m.Unidades)));
    auto* w = dynamic_cast<stock::TqzPR030*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Productos"), QStringLiteral("Extracto Movimientos")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_FALSE(w->actImprimir->isEnabled());
    EXPECT_FALSE(w->actExportar->isEnabled());
    EXPECT_EQ(w->actImprimir->shortcut().toString(), QStringLiteral("Ctrl+P"));
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("P1"));
    Vaciar(w, QStringLiteral("Texto3"));
    EXPECT_TRUE(w->actImprimir->isEnabled()) << J(messages);
    EXPECT_TRUE(w->actExportar->isEnabled());

    auto& dialogos = TkxModuleExtracto::Dialogos();
    const auto dialogosAntes = dialogos;
    const QString libro = KxTestFilePath(QStringLiteral("pr030_walk_extracto.xlsx"));
    QFile::remove(libro);
    QStringList abiertos;
    dialogos.GuardarComo = [&](TkxReportFileDialog& d) {
        d.FileName = libro;
        return true;
    };
    dialogos.AbrirArchivo = [&](const QString& f) { abiertos << f; };
    QString titulo;
    KxWhenShown<stock::TqzPR030P>(form.get(), [&](stock::TqzPR030P* p) {
        titulo = p->windowTitle();
        KxSaveCheckedShot(p, KxTestFilePath(QStringLiteral("pr030p_walk_exportar.png")), {QStringLiteral("Periodo")});
        EscribirFila(p->OptionSheet, p->OptionSheet->NodeByName(QStringLiteral("Periodo")), QStringLiteral("01-02-2026..28-02-2026"));
        Clic(Boton(p, QStringLiteral("Aceptar")));
    });
    MenuVentana(w, QStringLiteral("Exportar a Excel"));
    QTest::qWait(100);
    dialogos = dialogosAntes;
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Exportar Extracto a Excel"))) << titulo.toStdString();
    ASSERT_TRUE(QFileInfo::exists(libro)) << J(messages);
    EXPECT_EQ(abiertos, QStringList{libro});
    // Each row of the sheet as its filled cells (numbers in one form).
    QStringList hoja;
    for (const QString& fila : linereporttest::XlsxRows(libro)) {
        QStringList celdas;
        for (const QString& c : fila.split(u'|').mid(2)) {
            if (c == QLatin1String("None") || c.isEmpty()) continue;
            const auto m = Money::FromSqlText(c);
            celdas << (m ? m->ToSqlText() : c.startsWith(u'\'') ? c.mid(1, c.size() - 2) : c);
        }
        if (!celdas.isEmpty()) hoja << celdas.join(u'/');
    }
    // In the grid's columns: the balance of January, the two lines of
    // February with their balances, a blank line and the sums.
    const qsizetype saldo = hoja.indexOf(QStringLiteral("7/SALDO ANTERIOR ......."));
    ASSERT_GE(saldo, 0) << J(hoja);
    EXPECT_EQ(hoja.mid(saldo), (QStringList{"7/SALDO ANTERIOR .......", "01-02-2026/W1/Entrada/Venta/D1/5/12",
                                            "10-02-2026/W1/Salida/Venta/D1/4/8", "5/4/TOTAL ......."}));

    // "Imprimir" (Ctrl+P): the printer is asked; cancelled, nothing.
    int impresora = 0;
    KxWhenShown<stock::TqzPR030P>(form.get(), [&](stock::TqzPR030P* p) {
        titulo = p->windowTitle();
        KxWhenShown<QPrintDialog>(form.get(), [&](QPrintDialog* d) {
            ++impresora;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Clic(Boton(p, QStringLiteral("Aceptar")));
    });
    messages.clear();
    MenuVentana(w, QStringLiteral("Imprimir"));
    QTest::qWait(100);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Imprimir Extracto"))) << titulo.toStdString();
    EXPECT_EQ(impresora, 1);
    EXPECT_TRUE(messages.isEmpty()) << J(messages);
    CerrarVentana(form.get(), w);
}

} // namespace
