// "Copiar Pedidos" (VE240) and "Documentos Generados" (VE240A) on both
// backends, offscreen: the selection offers the approved orders only; the
// new date is required and read as a user types dates; finishing copies
// the ticked orders with the options of the filters page in one run, lists
// the orders made and closes the wizard; a run that fails lists nothing;
// the list opens each order in the order window.
// Pictures: the filters page and "Documentos Generados".
#include "sales/ui/qzVE240.h"
#include "documentosVentasWindows.h"

#include "framework/data/kxIncidences.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxDSheet.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE202.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace sales;

namespace {

class CopiarPedidos : public VentanaDocumentoVentas {
protected:
    CopiarPedidos() { MainWindowSize = QSize(1100, 600); }
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        savedOpciones = SalesOptions();
        SalesOptions().SerieAbonos = 0;
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 8, 1, %1, '00000')")
                 .arg(Fecha(2000, 1, 1)));
        Exec(QStringLiteral("UPDATE Productos SET TVTarifaVenta = 10 WHERE Codigo = 'P21'"));
        // P1 and P2 (in history) approved, P3 not, Q1 a quote; P5 of a
        // customer that is gone.
        Documento(2, "P1", 0, "Conforme=1");
        Documento(2, "P2", 1, "Conforme=1");
        Documento(2, "P3", 0, "Conforme=0");
        Documento(1, "Q1", 0, "Conforme=1");
        Documento(2, "P5", 0, "Conforme=1");
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET VenCliente = 99 WHERE Numero = 'P5'"));
        Linea(2, "P1", 10000, QStringLiteral("Zeta"), 2);
        Linea(2, "P1", 20000, QStringLiteral("Alfa"), 1);
        for (const char* numero : {"P2", "P3", "P5"}) Linea(2, numero, 10000, QStringLiteral("Uno"), 1);
        Linea(1, "Q1", 10000, QStringLiteral("Uno"), 1);
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i)
                if (!list.GetItem(i).Text.isEmpty()) incidencias << QStringLiteral("%1|%2").arg(list.GetItem(i).Kind).arg(list.GetItem(i).Text);
        };
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        SalesOptions() = savedOpciones;
        VentanaDocumentoVentas::TearDown();
    }
    static QStringList Listados(TqzVE240* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        l.sort();
        return l;
    }
    // The wizard with the new date typed, on its grid page with the orders
    // given ticked.
    TqzVE240* Asistente(const QString& fecha, const QStringList& marcados)
    {
        auto* w = Open<TqzVE240>(QStringLiteral("TqzVE240"));
        if (!w) return nullptr;
        w->Sheet->NodeByName(QStringLiteral("FechaPedidos"))->SetText(fecha);
        w->btnNext->click();
        QApplication::processEvents();
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return w;
        for (const QString& n : marcados)
            if (ds->Locate(QStringLiteral("Numero"), Variant(n))) w->ToggleCurrentRow();
        return w;
    }
    // Finalizar; the rows of "Documentos Generados" when it shows.
    QStringList Finalizar(TqzVE240* w, bool& vista, const char* foto = nullptr)
    {
        QStringList filas;
        vista = false;
        QTimer::singleShot(0, [&] {
            auto* l = dynamic_cast<TqzVE240A*>(w->BlockingWindow());
            if (!l) return;
            vista = true;
            EXPECT_EQ(l->Title(), QStringLiteral("Documentos Generados"));
            TDataSet* ds = l->Resultado();
            for (ds->First(); !ds->Eof(); ds->Next())
                filas << ds->FieldByName(QStringLiteral("TipoDoc"))->AsString() + u'|' + ds->FieldByName(QStringLiteral("NumPedido"))->AsString() +
                             u'|' + ds->FieldByName(QStringLiteral("NombreCliente"))->AsString();
            if (foto) KxFotoMaximizada(l, foto);
            l->SetModalResult(mrOk);
        });
        w->btnFinish->click();
        QApplication::processEvents();
        return filas;
    }
    // Linea|Descripcion|Cantidad|PrecioVenta of an order's lines, numbers as integers.
    QStringList Lineas(const char* numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Descripcion, CAST(Cantidad AS INTEGER), CAST(PrecioVenta AS INTEGER) FROM "
                                   "DocumentosVentasLin WHERE TipoDoc = 2 AND Numero = '%1' ORDER BY Linea")
                        .arg(QString::fromLatin1(numero)));
    }

    TSalesOptions savedOpciones;
    QStringList incidencias;
};

TEST_F(CopiarPedidos, OffersTheApprovedOrdersAndTheCopyOptions)
{
    auto* w = Open<TqzVE240>(QStringLiteral("TqzVE240"));
    ASSERT_NE(w, nullptr);
    Maximizar(w);
    EXPECT_EQ(w->Title(), QStringLiteral("Copiar Pedidos"));
    QStringList opciones;
    for (const char* nombre : {"FechaPedidos", "ActualizarTarifas", "OrdenarLineas", "ComoAbono"}) {
        TkxDataSheetNode* n = w->Sheet->NodeByName(QString::fromLatin1(nombre));
        opciones << (n ? n->GetCaption() : QStringLiteral("?"));
    }
    EXPECT_EQ(opciones, (QStringList{"Nueva Fecha Pedidos", "Actualizar Tarifas", "Ordenar Lineas", "Como Abono"}));
    EXPECT_TRUE(w->Options().FindByName(QStringLiteral("FechaPedidos"))->GetAsString().isEmpty());
    EXPECT_TRUE(w->ActualizarTarifas());
    EXPECT_FALSE(w->ComoAbono());
    EXPECT_EQ(w->OrdenarLineas(), QString());
    // An empty entry, then the fields of the order lines in their order.
    QObject dueno;
    auto* lineas = CreateDataComponent<TdcDocumentosVentasLin>(&dueno, conn.get());
    QStringList campos{QString()};
    for (const TField* f : lineas->DataSet()->Fields()) campos << f->FieldName();
    EXPECT_EQ(w->Options().FindByName(QStringLiteral("OrdenarLineas"))->GetItems(), campos);
    EXPECT_TRUE(campos.contains(QStringLiteral("Descripcion")));
    w->Sheet->NodeByName(QStringLiteral("FechaPedidos"))->SetText(QStringLiteral("H"));
    KxFotoMaximizada(w, "qzVE240_filtros.png");

    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_EQ(Listados(w), (QStringList{"P1", "P2", "P5"}));
}

// Without a date the selection stops on the filters page; a date is read
// as a user types it: the short forms, day and month run together, a named
// period, a full date.
TEST_F(CopiarPedidos, TheNewDateIsRequiredAndReadAsTyped)
{
    auto* w = Open<TqzVE240>(QStringLiteral("TqzVE240"));
    ASSERT_NE(w, nullptr);
    asked.clear();
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Nueva Fecha Pedidos: No se puede quedar sin rellenar")});
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(w->ResultDataSet(), nullptr);

    const QDate hoy = QDate::currentDate();
    const struct {
        const char* texto;
        QDate fecha;
    } casos[] = {{"H", hoy},
                 {"m", hoy.addDays(1)},
                 {"A", hoy.addDays(-1)},
                 {"1503", QDate(hoy.year(), 3, 15)},
                 {"Mañana", hoy.addDays(1)},
                 {"15-03-2026", QDate(2026, 3, 15)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        w->Options().FindByName(QStringLiteral("FechaPedidos"))->SetValue(Variant(QString::fromUtf8(c.texto)));
        w->BeforeQuery();
        EXPECT_EQ(w->FechaPedidos(), c.fecha);
    }
    // Typed in the sheet, the selection runs.
    w->Sheet->NodeByName(QStringLiteral("FechaPedidos"))->SetText(QStringLiteral("M"));
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_EQ(w->FechaPedidos(), hoy.addDays(1));
}

// The ticked orders are copied in one run on the new date with the options
// of the filters page; the list shows the orders made and the wizard closes.
TEST_F(CopiarPedidos, FinishingCopiesTheTickedOrdersWithTheOptionsAndLists)
{
    struct Caso {
        const char* nombre;
        bool tarifas;
        const char* ordenar;
        bool abono;
        QStringList lineas; // of the copy of P1
        const char* esAbono;
    };
    const Caso casos[] = {
        {"own prices, own order", false, "", false, {"10000|Zeta|2|2", "20000|Alfa|1|2"}, "0"},
        {"tariffs, by description, credit", true, "Descripcion", true, {"10000|Alfa|0|10", "20000|Zeta|0|10"}, "1"},
    };
    bool primero = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Numero LIKE '0%'"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasCab WHERE Numero LIKE '0%'"));
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00000' WHERE Codigo = 8"));
        incidencias.clear();
        auto* w = Open<TqzVE240>(QStringLiteral("TqzVE240"));
        ASSERT_NE(w, nullptr);
        w->Options().FindByName(QStringLiteral("ActualizarTarifas"))->SetValue(Variant(c.tarifas));
        TkxInputField* ordenar = w->Options().FindByName(QStringLiteral("OrdenarLineas"));
        ordenar->SetValue(Variant(static_cast<int>(ordenar->GetItems().indexOf(QString::fromLatin1(c.ordenar)))));
        w->Options().FindByName(QStringLiteral("ComoAbono"))->SetValue(Variant(c.abono));
        w->Sheet->NodeByName(QStringLiteral("FechaPedidos"))->SetText(QStringLiteral("M"));
        w->btnNext->click();
        QApplication::processEvents();
        ASSERT_NE(w->ResultDataSet(), nullptr);
        for (const char* n : {"P1", "P2"})
            if (w->ResultDataSet()->Locate(QStringLiteral("Numero"), Variant(QString::fromLatin1(n)))) w->ToggleCurrentRow();
        QPointer<TqzVE240> asistente(w);
        bool vista = false;
        const QStringList filas = Finalizar(w, vista, primero ? "qzVE240A_documentos.png" : nullptr);
        primero = false;
        EXPECT_TRUE(vista) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(filas, (QStringList{QStringLiteral("2|00001|Ferretería Sol"), QStringLiteral("2|00002|Ferretería Sol")}));
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, COALESCE(EsAbono, 0) FROM DocumentosVentasCab WHERE TipoDoc = 2 AND Fecha = %1 ORDER BY Numero")
                           .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))))),
                  (QStringList{QStringLiteral("00001|") + QLatin1String(c.esAbono), QStringLiteral("00002|") + QLatin1String(c.esAbono)}));
        EXPECT_EQ(Lineas("00001"), c.lineas);
        FlushDeletes();
        EXPECT_TRUE(asistente.isNull());
    }
}

// An error in the run (a customer that is gone) rolls every copy back and
// lists nothing.
TEST_F(CopiarPedidos, ARunThatFailsListsNothing)
{
    TqzVE240* w = Asistente(QStringLiteral("H"), {"P1", "P5"});
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Selection().GetCount(), 2);
    bool vista = true;
    Finalizar(w, vista);
    EXPECT_FALSE(vista);
    EXPECT_TRUE(incidencias.contains(QStringLiteral("1|99: Cliente Inexistente."))) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab WHERE Numero LIKE '0%'")), QStringList{QStringLiteral("0")});
}

// A row of the list opens its order in the order window.
TEST_F(CopiarPedidos, TheListOpensTheOrderOfARow)
{
    auto* asistente = dynamic_cast<TqzVE240*>(CreateModule(QStringLiteral("TqzVE240")));
    ASSERT_NE(asistente, nullptr);
    TDataSet* resultado = asistente->Resultado();
    resultado->Append();
    resultado->FieldByName(QStringLiteral("TipoDoc"))->SetAsInteger(2);
    resultado->FieldByName(QStringLiteral("NumPedido"))->SetAsString(QStringLiteral("P1"));
    resultado->FieldByName(QStringLiteral("NombreCliente"))->SetAsString(QStringLiteral("Ferretería Sol"));
    resultado->Post();
    auto* lista = new TqzVE240A(asistente);
    lista->SetClassName(QStringLiteral("TqzVE240A"));
    lista->AfterConstruction();
    lista->SetResultado(resultado);
    lista->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(lista->Grid()->DataSet(), resultado);
    lista->OpenRecord();
    QApplication::processEvents();
    TqzVE202* pedido = nullptr;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (auto* v = qobject_cast<TqzVE202*>(sub->widget())) pedido = v;
    ASSERT_NE(pedido, nullptr);
    EXPECT_EQ(pedido->Numero(), QStringLiteral("P1"));
    EXPECT_EQ(pedido->TipoDocumento(), 2);
    pedido->close();
    FlushDeletes();
    lista->close();
    FlushDeletes();
    FreeModule(asistente);
}

} // namespace
