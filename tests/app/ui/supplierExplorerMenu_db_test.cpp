// A supplier's statistics, history and explorer as a new user meets them,
// through the menus, keys and clicks only, on a new database whose first
// company the program made, with notes, an invoice and bills written
// beforehand: the supplier card reached from "Compras > Proveedores >
// Buscar"; its "Histórico > Estadísticas" shows this year's and last
// year's purchases by month at each note's rate, and the toolbar's ">"
// past the last supplier beeps and keeps them; "Histórico > Compras" lists
// the supplier's note lines only; "Explorar" shows its figures, the old
// pending bill in red, and a double click on the notes to invoice opens
// their list; "Compras > Proveedores > Explorar" opens on the values the
// user left, and a document pattern adds the filed notes, each counted
// once. Pictures of "Estadísticas Proveedor" and of the explorer are
// checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/supplierWalkSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV002E.h"
#include "purchases/ui/qzPV002H.h"
#include "purchases/ui/qzPV010.h"
#include "purchases/ui/qzPV015.h"
#include "purchases/ui/qzPV301.h"
#include "support/ui/kxTestShots.h"

#include <QToolBar>

using namespace app;
using namespace kxpaseo;

namespace {

class SupplierExplorerMenu : public KxDatedMenuWalk {
protected:
    SupplierExplorerMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 4, 8), QTime(10, 0))) {}
    // Suppliers 3 and 7; supplier 7's notes this year (AC-2 at rate 2, two
    // lines of AC-1) and last year (AC-0 at 1.5), two filed ones, an
    // invoice and its pending bill of 66 days ago; a note of supplier 3.
    void Datos()
    {
        e = Session().CurrentCompany;
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, CuentaContable) VALUES "
                            "(%1, 3, 'Hierros del Sur', '40000003'), (%1, 7, 'Papeles del Norte', '40000007')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'P1', 'Folio'), (%1, 'P2', 'Sobre')").arg(e));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion, Estado) VALUES "
                            "(%1, 'AC-1', %2, 7, 1, 0), (%1, 'AC-2', %3, 7, 2, 0), (%1, 'AC-0', %4, 7, 1.5, 2), "
                            "(%1, 'AC-9', %2, 3, 1, 0), (%1, 'AC-8', %3, 7, 1, 2)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 1, 15)), Fecha(QDate(2026, 2, 10)), Fecha(QDate(2025, 5, 5))));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) VALUES "
                            "(%1, 'AC-1', 10000, 'P1', 4, 60), (%1, 'AC-1', 20000, 'P2', 1, 40), (%1, 'AC-2', 10000, 'P1', 2, 50), "
                            "(%1, 'AC-0', 10000, 'P2', 3, 40), (%1, 'AC-9', 10000, 'P1', 1, 999), "
                            "(%1, 'AC-8', 10000, 'P1', 1, 5), (%1, 'AC-8', 20000, 'P2', 1, 6), (%1, 'AC-8', 30000, 'P2', 1, 7)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Proveedor, FechaFra, ImporteNeto, TotalFactura) VALUES "
                            "(%1, 'F-1', 7, %2, 100, 121)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 2, 1))));
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, Documento, FechaFra) "
                            "VALUES (%1, 1, 1, 0, '40000007', 0, 121, 'F-1', %2)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 2, 1))));
    }
    // The text of the design's edit of that name.
    static QString Edit(QWidget* w, const char* nombre)
    {
        auto* edit = w->findChild<TkxMaskDBEdit*>(QString::fromLatin1(nombre));
        return edit ? edit->Text().trimmed() : QStringLiteral("<sin ") + QString::fromLatin1(nombre) + u'>';
    }
    // The year and the months and total of a row of the statistics.
    static QString Fila(QWidget* w, const char* fila)
    {
        QStringList l;
        for (const char* c : {"Periodo", "Mes1", "Mes2", "Mes3", "Mes5", "Mes12", "Total"})
            l << Edit(w, (QByteArray("edt") + fila + c).constData());
        return l.join(u'|');
    }
    void BotonBarra(const char* accion)
    {
        auto* boton = form->CoolBar()->widgetForAction(form->Action(QString::fromLatin1(accion)));
        ASSERT_NE(boton, nullptr) << accion;
        Clic(boton);
    }
    // Pixels of strong red in the grid's row.
    static int Rojos(TkxBaseDBGrid* grid, int fila)
    {
        const QImage img = grid->viewport()->grab().toImage();
        const QRect r = grid->visualRect(grid->model()->index(fila, 0)).united(grid->visualRect(grid->model()->index(fila, 3)));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (const QColor c = img.pixelColor(x, y); c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
        return n;
    }
    const QStringList kColumnas{QStringLiteral("Tipo"), QString::fromUtf8("Nº Registros"), QStringLiteral("Importe"),
                                QString::fromUtf8("Última Fecha")};
};

TEST_F(SupplierExplorerMenu, TheCardOpensTheStatisticsHistoryAndExplorer)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    Datos();
    messages.clear();

    // "Compras > Proveedores > Buscar": "papeles", Enter on its row.
    purchases::TqzPV002* card = KxAbrirProveedor(form.get(), QStringLiteral("papeles"), QStringLiteral("Papeles del Norte"), 7);
    ASSERT_NE(card, nullptr) << messages.join(u'|').toStdString();

    // "Histórico > Estadísticas": 2026 January 60 + 40, February 50 at 2;
    // 2025 May 40 at 1.5.
    MenuVentana(card, QString::fromUtf8("Estadísticas"));
    purchases::TqzPV002E* estadisticas = nullptr;
    ASSERT_TRUE(Esperar([&] {
        estadisticas = dynamic_cast<purchases::TqzPV002E*>(Activa(form.get()));
        return estadisticas && estadisticas->isVisible();
    })) << messages.join(u'|').toStdString();
    EXPECT_EQ(estadisticas->windowTitle(), QString::fromUtf8("Estadísticas Proveedor - 7 - Papeles del Norte"));
    const QString actual = Fila(estadisticas, "Actual"), anterior = Fila(estadisticas, "Anterior");
    EXPECT_EQ(actual.toStdString(), "2026|100|118||||218");
    EXPECT_EQ(anterior.toStdString(), "2025||||60||60");
    EXPECT_TRUE(KxSaveCheckedShot(estadisticas, KxTestFilePath(QStringLiteral("VURaru_estadisticas_proveedor_PV002E.png")),
                                  {QStringLiteral("Papeles del Norte"), QStringLiteral("Enero"), QStringLiteral("218")}));
    // ">" on the last supplier: the warning sound, the rows as they were;
    // "<" moves to supplier 3 and its purchases; ">" back to 7.
    const int beeps = WarningBeeps();
    BotonBarra("actDataSetNext");
    EXPECT_EQ(WarningBeeps(), beeps + 1);
    EXPECT_EQ(Fila(estadisticas, "Actual").toStdString(), actual.toStdString());
    EXPECT_EQ(Fila(estadisticas, "Anterior").toStdString(), anterior.toStdString());
    BotonBarra("actDataSetPrior");
    EXPECT_TRUE(Esperar([&] { return Fila(estadisticas, "Actual") == QStringLiteral("2026|999|||||999"); }))
        << Fila(estadisticas, "Actual").toStdString();
    EXPECT_EQ(Edit(estadisticas, "edtCodigo"), QStringLiteral("3"));
    BotonBarra("actDataSetNext");
    EXPECT_TRUE(Esperar([&] { return Fila(estadisticas, "Actual") == actual; })) << Fila(estadisticas, "Actual").toStdString();
    EXPECT_EQ(WarningBeeps(), beeps + 1);
    {
        SCOPED_TRACE("estadisticas");
        CerrarVentana(form.get(), estadisticas);
    }
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));
    ASSERT_EQ(card->Codigo(), 7);

    // "Histórico > Compras": the supplier's note lines, not supplier 3's.
    MenuVentana(card, QStringLiteral("Compras"));
    purchases::TqzPV002H* historico = nullptr;
    ASSERT_TRUE(Esperar([&] {
        historico = dynamic_cast<purchases::TqzPV002H*>(Activa(form.get()));
        return historico && historico->isVisible();
    }));
    EXPECT_EQ(historico->Title(), QString::fromUtf8("Histórico Proveedor"));
    Clic(Boton(historico, QStringLiteral("Visualizar")));
    auto* preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()));
    ASSERT_TRUE(preview && preview->Viewer()) << messages.join(u'|').toStdString();
    QStringList notas;
    QAbstractItemModel* m = preview->Viewer()->Model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (const QString t = m->index(r, c).data().toString().trimmed(); t.startsWith(QStringLiteral("AC-"))) notas << t;
    notas.sort();
    EXPECT_EQ(notas, (QStringList{"AC-0", "AC-1", "AC-1", "AC-2", "AC-8", "AC-8", "AC-8"}));
    {
        SCOPED_TRACE("preview");
        CerrarVentana(form.get(), preview);
    }
    {
        SCOPED_TRACE("historico");
        CerrarVentana(form.get(), historico);
    }
    ASSERT_TRUE(Esperar([card] { return DelanteConTeclado(card); }));

    // "Explorar": the supplier's figures at once; the bill of 66 days
    // (more than 58) in red.
    Pulsar(card, QStringLiteral("Explorar"));
    purchases::TqzPV015* explorar = nullptr;
    ASSERT_TRUE(Esperar([&] {
        explorar = dynamic_cast<purchases::TqzPV015*>(Activa(form.get()));
        return explorar && explorar->gridQuery->isVisible();
    })) << messages.join(u'|').toStdString() << " " << (Activa(form.get()) ? typeid(*Activa(form.get())).name() : "none");
    EXPECT_EQ(explorar->windowTitle(), QStringLiteral("Papeles del Norte"));
    TkxBaseDBGrid* grid = Rejilla(explorar, QStringLiteral("Tipo"));
    ASSERT_NE(grid, nullptr);
    const QStringList filas = KxFilasRejilla(grid, kColumnas);
    ASSERT_EQ(filas.size(), 12) << filas.join(u'\n').toStdString();
    EXPECT_EQ(filas[2].section(u'|', 0, 1), QStringLiteral("Albaranes Pdtes. Facturar|2")) << filas[2].toStdString();
    EXPECT_TRUE(filas[2].contains(QStringLiteral("200"))) << filas[2].toStdString();
    EXPECT_TRUE(filas[3].startsWith(QStringLiteral("Facturas (Importe Neto)|1|100"))) << filas[3].toStdString();
    EXPECT_TRUE(filas[7].startsWith(QStringLiteral("Saldo Contable|"))) << filas[7].toStdString();
    EXPECT_TRUE(filas[10].startsWith(QStringLiteral("Efectos Pdtes.|1|121"))) << filas[10].toStdString();
    EXPECT_GT(Rojos(grid, 10), 20);
    EXPECT_EQ(Rojos(grid, 3), 0);
    EXPECT_TRUE(KxSaveCheckedShot(explorar, KxTestFilePath(QStringLiteral("VURaru_explorar_proveedores_PV015.png")),
                                  {QStringLiteral("Efectos Pdtes."), QStringLiteral("Albaranes Pdtes. Facturar")}));
    // A double click on the notes to invoice: their list, AC-1 and AC-2.
    DobleClicFila(grid, QStringLiteral("Tipo"), QStringLiteral("Albaranes Pdtes. Facturar"));
    purchases::TqzPV301* lista = nullptr;
    ASSERT_TRUE(Esperar([&] {
        lista = dynamic_cast<purchases::TqzPV301*>(Activa(form.get()));
        TkxBaseDBGrid* g = lista ? Rejilla(lista) : nullptr;
        return g && g->model() && g->model()->rowCount() > 0;
    })) << messages.join(u'|').toStdString();
    QStringList numeros;
    TkxBaseDBGrid* g = Rejilla(lista);
    const int col = KxColumnaRejilla(g, QStringLiteral("Numero"));
    ASSERT_GE(col, 0) << KxFilasRejilla(g, {QStringLiteral("?")}).join(u'|').toStdString();
    for (int r = 0; r < g->model()->rowCount(); ++r) numeros << g->CellText(r, col).trimmed();
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{"AC-1", "AC-2"}));
    {
        SCOPED_TRACE("explorar");
        CerrarVentana(form.get(), explorar);
    }

    // "Compras > Proveedores > Explorar": the supplier left; "AC*" as the
    // document: the filed AC-8 (three lines) and AC-0 are two notes of
    // 18 + 60.
    auto* otra = dynamic_cast<purchases::TqzPV015*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Explorar")));
    ASSERT_NE(otra, nullptr);
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* proveedor = FilaTitulada(otra, QStringLiteral("Proveedor"), &hoja);
    ASSERT_NE(proveedor, nullptr);
    EXPECT_EQ(proveedor->GetValue().ToString(), QStringLiteral("7"));
    EscribirFila(hoja, FilaTitulada(otra, QString::fromUtf8("Nº Documento")), QStringLiteral("AC*"));
    Clic(Boton(otra, QStringLiteral("Explorar")));
    ASSERT_TRUE(Esperar([otra] { return otra->gridQuery->isVisible(); })) << messages.join(u'|').toStdString();
    const QStringList conDocumento = KxFilasRejilla(Rejilla(otra, QStringLiteral("Tipo")), kColumnas);
    ASSERT_EQ(conDocumento.size(), 15) << conDocumento.join(u'\n').toStdString();
    EXPECT_TRUE(conDocumento[7].startsWith(QString::fromUtf8("Albaranes Histórico|2|78"))) << conDocumento[7].toStdString();
}

} // namespace
