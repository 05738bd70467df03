// "Crear Albaranes" (VE290) and "Albaranes Generados" (VE290A) on both
// backends, offscreen: the selection offers only open, approved orders;
// finishing serves the ticked ones in one run on the date and carrier of
// the last page (an order no longer approved is skipped with a warning, a
// stock refusal serves none) and lists the documents made; the list opens
// each document in its window, takes the order window's set, and prints
// the delivery notes only, with the copies set for orders; a stored query
// brings back today's date and the print format is remembered per user.
// Pictures: the options page and "Albaranes Generados".
#include "sales/ui/qzVE290.h"
#include "documentosVentasWindows.h"

#include "framework/data/kxIncidences.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "sales/puServirDocumentosVentas.h"
#include "sales/salesOptions.h"
#include "sales/ui/qrAlbaranesVentas.h"
#include "sales/ui/qzVE302.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace sales;

namespace {

// A window standing in for the stock-transfer window, which keeps the key
// it was opened on.
class TransferenciaDePrueba : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    static inline QStringList abiertas;
    void BeforeShowModule() override { abiertas << Link().InputKind() + u'=' + Link().InputValue.ToString(); }
};

class CrearAlbaranes : public VentanaDocumentoVentas {
protected:
    CrearAlbaranes() { MainWindowSize = QSize(1100, 600); }
    void MoreTables(TkxConnection& c) const override
    {
        VentanaDocumentoVentas::MoreTables(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return VentanaDocumentoVentas::MoreTablesName() + QStringLiteral(" CrearAlbaranes"); }
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        savedOpciones = SalesOptions();
        savedHooks = QueryPageReportHooks();
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'TPV', 'Tienda')"));
        for (int codigo : {9, 15})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, %1, 1, %2, '00000')")
                     .arg(codigo)
                     .arg(Fecha(2000, 1, 1)));
        // P1 and P4 can be served, P6 goes to the point of sale's
        // warehouse; P2 is in history, P3 not approved, Q1 a quote.
        Pedido(2, "P1", 0, 1);
        Pedido(2, "P2", 1, 1);
        Pedido(2, "P3", 0, 0);
        Pedido(1, "Q1", 0, 1);
        Pedido(2, "P4", 0, 1);
        Pedido(2, "P6", 0, 1, "AlmacenDestinoTPV='TPV'");
        for (const char* numero : {"P1", "P2", "P3", "P4", "P6"}) LineaPedido(2, numero, 10000, 3);
        LineaPedido(1, "Q1", 10000, 3);
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i)
                if (!list.GetItem(i).Text.isEmpty()) incidencias << QStringLiteral("%1|%2").arg(list.GetItem(i).Kind).arg(list.GetItem(i).Text);
        };
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        QueryPageReportHooks() = savedHooks;
        SalesOptions() = savedOpciones;
        VentanaDocumentoVentas::TearDown();
    }
    void Pedido(int tipo, const char* numero, int estado, int conforme, const char* mas = "")
    {
        const QString extra = QStringLiteral("Conforme=%1;FechaEntrega=%2;%3").arg(conforme).arg(Fecha(2026, 3, 12), QString::fromLatin1(mas));
        Documento(tipo, numero, estado, extra.toUtf8().constData());
    }
    // A line of P21 with all its units to send now.
    void LineaPedido(int tipo, const char* numero, int linea, int unidades)
    {
        Linea(tipo, numero, linea, QStringLiteral("Tornillo"), unidades);
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET CantAEnviar = Cantidad, UnidadesAEnviar = Unidades, "
                            "EnvasesAEnviar = Unidades, Envases = Unidades, CantAFacturar = Cantidad, CantPorEnvase = 1 "
                            "WHERE TipoDoc = %1 AND Numero = '%2' AND Linea = %3")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero))
                 .arg(linea));
    }
    // A delivery note in edition, for the list to open and print.
    void Nota(const char* numero)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Centro, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, "
                            "RegimenIVA, MonedaDecimales, Cotizacion, PreciosConIVAIncluido, ValorarAlbaran, FraCliente, FormaPago, "
                            "GrupoContable, Almacen) VALUES (1, 'CEN', '%1', 1, %2, 0, 1, 'Ferretería Sol', 0, 2, 1, 0, 1, 1, 'CON', "
                            "'NAC', 'ALM')")
                 .arg(QString::fromLatin1(numero), Fecha(2026, 3, 12)));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Cantidad, Unidades, "
                            "PrecioVenta, Importe, TipoIVA, IVA) VALUES (1, '%1', 10000, 'P21', 'Tornillo', 2, 2, 2, 4, 'G21', 21)")
                 .arg(QString::fromLatin1(numero)));
    }
    // The wizard on its grid page, every listed order ticked.
    TqzVE290* Asistente()
    {
        auto* w = Open<TqzVE290>(QStringLiteral("TqzVE290"));
        if (!w) return nullptr;
        w->btnNext->click();
        QApplication::processEvents();
        w->chkAll->click();
        QApplication::processEvents();
        return w;
    }
    static QStringList Listados(TqzVE290* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        l.sort();
        return l;
    }
    static QStringList Filas(TDataSet* ds)
    {
        QStringList filas;
        if (!ds) return filas;
        for (ds->First(); !ds->Eof(); ds->Next())
            filas << ds->FieldByName(QStringLiteral("Tipo"))->AsString() + u'|' + ds->FieldByName(QStringLiteral("NumAlbaran"))->AsString() +
                         u'|' + ds->FieldByName(QStringLiteral("NombreCliente"))->AsString();
        ds->First();
        return filas;
    }
    // Finalizar, "Albaranes Generados" read (rows, title, print format,
    // menu) and closed when it shows.
    struct TLista {
        bool vista = false;
        QString titulo, formato;
        QStringList filas, menu;
    };
    TLista Finalizar(TqzVE290* w, const char* foto = nullptr)
    {
        TLista r;
        QTimer::singleShot(0, [&] {
            auto* l = dynamic_cast<TqzVE290A*>(w->BlockingWindow());
            if (!l) return;
            r.vista = true;
            r.titulo = l->Title();
            r.formato = l->Formato();
            r.filas = Filas(l->Resultado());
            for (QAction* a : l->maAcciones->actions()) r.menu << a->text();
            if (foto) KxFotoMaximizada(l, foto);
            l->SetModalResult(mrOk);
        });
        w->btnFinish->click();
        QApplication::processEvents();
        return r;
    }
    // "Resultado" of a serving with the rows "Tipo|Numero|Nombre".
    TkxMemoryDataSet* Resultado(const QStringList& filas)
    {
        proceso = std::make_unique<TpuServirPedido>(nullptr, conn.get());
        TkxMemoryDataSet* ds = proceso->Resultado();
        for (const QString& f : filas) proceso->AddResultado(f.section(u'|', 0, 0), f.section(u'|', 1, 1), f.section(u'|', 2, 2));
        return ds;
    }

    TSalesOptions savedOpciones;
    TkxQueryPageReportHooks savedHooks;
    std::unique_ptr<TpuServirPedido> proceso;
    QStringList incidencias;
};

TEST_F(CrearAlbaranes, OffersOnlyOpenApprovedOrders)
{
    TqzVE290* w = Asistente();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Crear Albaranes"));
    EXPECT_EQ(Listados(w), (QStringList{"P1", "P4", "P6"}));

    // The last page: today, no carrier, the standard format.
    Maximizar(w);
    QApplication::processEvents();
    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(w->Notebook->currentIndex(), 2);
    EXPECT_EQ(w->FechaAlbaranes(), QDate::currentDate());
    EXPECT_EQ(w->Transportista(), QString());
    EXPECT_EQ(w->Formato(), QStringLiteral("Estandard"));
    KxFotoMaximizada(w, "qzVE290_opciones.png");

    // Picking in lookup mode answers the order's key (and closes).
    w->btnPrior->click();
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    ASSERT_TRUE(w->ResultDataSet()->Locate(QStringLiteral("Numero"), Variant(QStringLiteral("P4"))));
    QPointer<TqzVE290> vivo(w);
    w->btnDetalle->click();
    ASSERT_FALSE(vivo.isNull());
    const VariantList clave = w->Link().ResultValue.Elements();
    ASSERT_EQ(clave.size(), 2);
    EXPECT_EQ(clave[0].ToInt(), 2);
    EXPECT_EQ(clave[1].ToString(), QStringLiteral("P4"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

// One run over the ticked orders: P1 becomes a note on the chosen date and
// carrier, P6 a transfer to its warehouse, and P4, no longer approved when
// the run starts, is skipped with a warning. The list shows what was made
// with the chosen format.
TEST_F(CrearAlbaranes, FinishingServesTheTickedOrdersAndListsWhatWasMade)
{
    TqzVE290* w = Asistente();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Selection().GetCount(), 3);
    Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Conforme = 0 WHERE Numero = 'P4'"));
    w->btnNext->click();
    QApplication::processEvents();
    w->FinishOptions().FindByName(QStringLiteral("FechaAlbaranes"))->SetValue(Variant(QDateTime(QDate(2026, 3, 20), QTime(0, 0))));
    w->FinishOptions().FindByName(QStringLiteral("Transportista"))->SetValue(Variant(QStringLiteral(" TR1 ")));
    w->FinishOptions().FindByName(QStringLiteral("Formato"))->SetValue(Variant(QStringLiteral("Propio")));

    const TLista l = Finalizar(w, "qzVE290A_albaranes.png");
    ASSERT_TRUE(l.vista) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(l.titulo, QStringLiteral("Albaranes Generados"));
    EXPECT_EQ(l.formato, QStringLiteral("Propio"));
    EXPECT_EQ(l.menu, QStringList{QStringLiteral("Imprimir...")});
    EXPECT_EQ(l.filas, (QStringList{QStringLiteral("A|00001|Ferretería Sol"), QStringLiteral("T|00001|TPV")}));
    EXPECT_EQ(incidencias, QStringList{QStringLiteral("2|P4: Pedido no Conforme")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, NumPedido, Transportista FROM AlbaranesVentasCab WHERE Fecha = %1").arg(Fecha(2026, 3, 20))),
              QStringList{QStringLiteral("00001|P1|TR1")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, DocumentoExterno FROM TraspasosProductosCab")), QStringList{QStringLiteral("00001|P6")});
    // The served orders, left with nothing to serve, are gone; P4 waits.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, COALESCE(NumAlbaran, '-') FROM DocumentosVentasCab WHERE TipoDoc = 2 ORDER BY Numero")),
              (QStringList{"P2|-", "P3|-", "P4|-"}));
    // Back on the filters.
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

// A stock refusal on one order rolls the whole run back: no order is
// served and no list shows.
TEST_F(CrearAlbaranes, AStockRefusalServesNone)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, Bloqueado) VALUES (1, 'PB', 'Bloqueado', 'G21', 1)"));
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Producto = 'PB' WHERE Numero = 'P4'"));
    TqzVE290* w = Asistente();
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    const TLista l = Finalizar(w);
    EXPECT_FALSE(l.vista);
    EXPECT_TRUE(std::any_of(incidencias.begin(), incidencias.end(), [](const QString& i) { return i.startsWith(QStringLiteral("1|Producto Bloqueado")); }))
        << incidencias.join(u'\n').toStdString();
    EXPECT_TRUE(incidencias.contains(QStringLiteral("1|Proceso Abortado!"))) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab WHERE NumAlbaran IS NOT NULL")), QStringList{QStringLiteral("0")});
}

// The list as the order window opens it (by class name, the serving's set
// as caller): a note row opens the delivery-note window, a transfer row the
// stock-transfer window, each on the row's number.
TEST_F(CrearAlbaranes, TheListOpensEachDocumentInItsWindow)
{
    RegisterModuleClass<TransferenciaDePrueba>(QStringLiteral("TqzPR335"));
    TransferenciaDePrueba::abiertas.clear();
    Nota("00007");
    TkxMemoryDataSet* resultado = Resultado({"A|00007|Ferretería Sol", "T|00003|TPV"});
    auto* w = dynamic_cast<TqzVE290A*>(CreateModule(QStringLiteral("TqzVE290A"), resultado));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Resultado(), resultado);
    EXPECT_EQ(w->Grid()->DataSet(), resultado);
    EXPECT_EQ(w->Formato(), QString());

    resultado->First();
    w->OpenRecord();
    QApplication::processEvents();
    TqzVE302* nota = nullptr;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (auto* v = qobject_cast<TqzVE302*>(sub->widget())) nota = v;
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->Link().InputValue.ToString(), QStringLiteral("00007"));
    EXPECT_TRUE(TransferenciaDePrueba::abiertas.isEmpty());

    resultado->Next();
    w->OpenRecord();
    EXPECT_EQ(TransferenciaDePrueba::abiertas, QStringList{QStringLiteral("PK=00003")});
}

// "Imprimir...": the print dialog proposes the copies set for orders; on
// the printer go the notes of the list in order, never the transfers,
// with the kept format; a cancelled dialog prints nothing.
TEST_F(CrearAlbaranes, PrintingPrintsTheNotesOnlyWithTheCopiesForOrders)
{
    SalesOptions().CopiasPedidosVentas = 3;
    SalesOptions().CopiasAlbaranesVentas = 1;
    Nota("00001");
    Nota("00002");
    Nota("00003");
    struct Caso {
        const char* nombre;
        bool acepta;
        QStringList estados; // Estado of 00001, 00002, 00003 afterwards
        int impresos;
    };
    const Caso casos[] = {
        {"cancelled", false, {"00001|0", "00002|0", "00003|0"}, 0},
        {"accepted", true, {"00001|1", "00002|0", "00003|1"}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 0"));
        QList<int> propuestas;
        int impresos = 0;
        QueryPageReportHooks().PrintDialog = [&](QString&, int& copias) {
            propuestas << copias;
            return c.acepta;
        };
        QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages&, const QString&) { ++impresos; };
        TkxMemoryDataSet* resultado = Resultado({"A|00001|Ferretería Sol", "T|00002|TPV", "A|00003|Ferretería Sol"});
        auto* l = dynamic_cast<TqzVE290A*>(CreateModule(QStringLiteral("TqzVE290A"), resultado));
        ASSERT_NE(l, nullptr);
        l->SetFormato(QStringLiteral("Propio"));
        QTimer::singleShot(0, [&, l] {
            l->findChild<QAction*>(QStringLiteral("actImprimir"))->trigger();
            if (c.acepta && l->Informe()) {
                EXPECT_EQ(l->Informe()->Options.FindByName(QStringLiteral("Formato"))->GetAsString(), QStringLiteral("Propio"));
            }
            l->SetModalResult(mrOk);
        });
        l->ShowModuleModal();
        FreeModule(l);
        EXPECT_EQ(propuestas, QList<int>{3});
        EXPECT_EQ(impresos, c.impresos);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM AlbaranesVentasCab ORDER BY Numero")), c.estados);
    }
}

// A stored query brings back today's date, not the one typed before; the
// print format is the user's from one opening to the next.
TEST_F(CrearAlbaranes, AStoredQueryResetsTheDateAndTheFormatIsRemembered)
{
    auto* w = Open<TqzVE290>(QStringLiteral("TqzVE290"));
    ASSERT_NE(w, nullptr);
    w->FinishOptions().FindByName(QStringLiteral("FechaAlbaranes"))->SetValue(Variant(QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
    w->FinishOptions().FindByName(QStringLiteral("Formato"))->SetValue(Variant(QStringLiteral("Propio")));
    w->SelectView(QString());
    EXPECT_EQ(w->FechaAlbaranes(), QDate::currentDate());
    EXPECT_EQ(w->Formato(), QStringLiteral("Propio"));
    w->close();
    FlushDeletes();

    auto* otra = Open<TqzVE290>(QStringLiteral("TqzVE290"));
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->Formato(), QStringLiteral("Propio"));
    otra->close();
    FlushDeletes();
}

} // namespace
