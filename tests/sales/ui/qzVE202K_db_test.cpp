// The order's side windows on both backends, offscreen: "Albaranes del
// Pedido" (VE202K) lists the delivery notes of the order's current
// customer that carry its number, by number, whether the order's header is
// the order window's or the window's own; opened from the order it follows
// and moves the order shown there; a double click opens the note. The line
// "Memo" (VE202M) follows the order's current line and its navigation moves
// it; a link component of another kind leaves it empty. A picture of the
// notes of an order is saved.
#include "sales/ui/qzVE202.h"
#include "sales/ui/qzVE202K.h"
#include "sales/ui/qzVE202M.h"

#include "documentosVentasWindows.h"

#include "framework/windows/kxDBEdit.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/qzVE302.h"
#include "support/ui/kxTestShots.h"

#include <QPointer>
#include <QTimer>

using namespace sales;

namespace {

class AlbaranesPedido : public VentanaDocumentoVentas {
protected:
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 2, 'Talleres Norte', 2, 'CON', 0)"));
    }
    // A delivery note of the customer that names the order number.
    void Albaran(const char* numero, int cliente, const char* pedido, const char* comentario)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, NumPedido, "
                            "Comentario, Almacen, Centro, Cotizacion, FraCliente, MonedaDecimales, FormaPago) VALUES "
                            "(1, '%1', 1, %2, 0, %3, '%4', '%5', '%6', 'ALM', 'CEN', 1, %3, 2, 'CON')")
                 .arg(QString::fromLatin1(numero), Fecha(2026, 3, 12))
                 .arg(cliente)
                 .arg(cliente == 1 ? QString::fromUtf8("Ferretería Sol") : QStringLiteral("Talleres Norte"),
                      QString::fromLatin1(pedido), QString::fromUtf8(comentario)));
    }
    // Orders P1 and P2 of customer 1, P3 whose customer was changed to 2
    // after a note was made for customer 1, a quote P1 of customer 1; notes
    // stored out of their order, one of another customer with P1's number.
    void Pedidos()
    {
        Documento(2, "P1", 0);
        Documento(2, "P2", 0);
        Documento(2, "P3", 0);
        Documento(1, "P1", 0);
        Albaran("A3", 1, "P1", "Segunda entrega");
        Albaran("A1", 1, "P1", "Primera entrega");
        Albaran("A2", 2, "P1", "Otro cliente");
        Albaran("A4", 1, "P2", "");
        Albaran("A5", 1, "P3", "Antes del cambio");
        Albaran("A6", 2, "P3", "");
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET VenCliente = 2, VenNombre = 'Talleres Norte' WHERE Numero = 'P3'"));
    }
    // The notes window on [tipo, numero]: as the order window hands it its
    // header (shared) or with the key only.
    TqzVE202K* Notas(int tipo, const char* numero, bool compartido)
    {
        const VariantList clave{Variant(tipo), Variant(QString::fromLatin1(numero))};
        TdcDocumentosVentasCab* cabecera = nullptr;
        if (compartido) {
            cabecera = CreateDataComponent<TdcDocumentosVentasCab>(main.get(), conn.get());
            cabecera->SetTipoDoc(tipo);
            cabecera->SelectByPK(VarArrayOf(clave));
        }
        auto* w = dynamic_cast<TqzVE202K*>(CreateModule(QStringLiteral("TqzVE202K"), cabecera));
        if (!w) return nullptr;
        w->Link().InputValue = VarArrayOf(clave);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static QStringList Numeros(TqzVE202K* w) { return Column(w->GetGridDataSet(), QStringLiteral("Numero")); }
    // The visible window of the class, or nullptr.
    template <class W>
    static W* Visible()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<W*>(w); v && v->isVisible()) return v;
        return nullptr;
    }
};

// The notes of the order's customer with its number, by number: not those
// of another customer with the same number, nor those made for the
// customer the order had before; the kind of the document is not matched;
// an order that does not exist lists none. Read only, titled with the
// order's number and customer when there is one.
TEST_F(AlbaranesPedido, TheNotesOfTheOrdersCustomerAndNumberByNumber)
{
    Pedidos();
    const struct {
        int tipo;
        const char* numero;
        QStringList notas;
        const char* titulo;
    } casos[] = {
        {2, "P1", {"A1", "A3"}, "Albaranes del Pedido - P1 - Ferretería Sol"},
        {2, "P2", {"A4"}, "Albaranes del Pedido - P2 - Ferretería Sol"},
        {2, "P3", {"A6"}, "Albaranes del Pedido - P3 - Talleres Norte"},
        {1, "P1", {"A1", "A3"}, "Albaranes del Pedido - P1 - Ferretería Sol"},
        {2, "P9", {}, nullptr},
    };
    for (const auto& c : casos) {
        for (bool compartido : {true, false}) {
            SCOPED_TRACE(std::string(c.numero) + " kind " + std::to_string(c.tipo) + (compartido ? " shared" : " own"));
            TqzVE202K* w = Notas(c.tipo, c.numero, compartido);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->PedidoCompartido(), compartido);
            EXPECT_EQ(w->SharedDataSet(), compartido);
            EXPECT_EQ(Numeros(w), c.notas);
            if (c.titulo) {
                EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
            }
            EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Numero", "Fecha", "Estado", "Comentario"}));
            EXPECT_EQ(w->ReadOnlyMode(), 1);
            EXPECT_EQ(w->GridMode(), 1);
            EXPECT_FALSE(w->GetGridDataSet()->CanModify());
            if (compartido && QLatin1String(c.numero) == QLatin1String("P1") && c.tipo == 2) {
                w->GetGridDataSet()->First();
                w->SubWindow()->resize(600, 240);
                QApplication::processEvents();
                EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(),
                    KxScreenshotPath(QStringLiteral("ve202k_albaranes_pedido_") + Backend() + QStringLiteral(".png"))));
            }
            w->close();
            FlushDeletes();
        }
    }
}

// "Ver Albaranes del Pedido" shows the notes of the order on the window,
// on its header: the window's navigation moves the order shown there
// (staying on the last one) and the notes follow; closing it leaves the
// order window's header as it is.
TEST_F(AlbaranesPedido, FromTheOrderItFollowsAndMovesTheOrderShown)
{
    Pedidos();
    auto* pedido = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("P1"));
    ASSERT_NE(pedido, nullptr);
    QStringList vistos;
    bool compartido = false;
    QTimer::singleShot(0, [&] {
        TqzVE202K* k = Visible<TqzVE202K>();
        if (!k) return;
        compartido = k->dcPedido == pedido->Edicion->Cab();
        const auto ver = [&] { vistos << pedido->Numero() + u':' + Numeros(k).join(u','); };
        ver();
        for (int paso : {2, 2, 2, 0}) {
            k->Navigate(paso);
            QApplication::processEvents();
            ver();
        }
        k->SetModalResult(mrOk);
    });
    pedido->Edicion->VerAlbaranesPedido();
    QApplication::processEvents();
    EXPECT_TRUE(compartido);
    EXPECT_EQ(vistos, (QStringList{"P1:A1,A3", "P2:A4", "P3:A6", "P3:A6", "P1:A1,A3"}));
    EXPECT_EQ(Visible<TqzVE202K>(), nullptr);
    EXPECT_TRUE(pedido->Edicion->Cab()->GetActive());
    EXPECT_EQ(pedido->Numero(), QStringLiteral("P1"));
}

// A double click on a note opens it in the delivery-note window.
TEST_F(AlbaranesPedido, ADoubleClickOpensTheNote)
{
    Pedidos();
    TqzVE202K* w = Notas(2, "P1", false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->GetGridDataSet()->Locate(QStringLiteral("Numero"), Variant(QStringLiteral("A3"))));
    w->GridDblClick();
    QApplication::processEvents();
    auto* albaran = Visible<TqzVE302>();
    ASSERT_NE(albaran, nullptr);
    EXPECT_EQ(albaran->Numero(), QStringLiteral("A3"));
}

// "Memo" of an order line, as the line's button opens it: on the order's
// lines, it shows the memo of the current line and its navigation moves
// the order window's line (staying at either end).
TEST_F(AlbaranesPedido, TheMemoFollowsAndMovesTheOrdersCurrentLine)
{
    Documento(2, "P1", 0);
    Linea(2, "P1", 10000, QStringLiteral("Uno"), 1);
    Linea(2, "P1", 20000, QStringLiteral("Dos"), 1);
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Memo = 'primera' WHERE Linea = 10000"));
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Memo = 'segunda' WHERE Linea = 20000"));
    auto* pedido = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("P1"));
    ASSERT_NE(pedido, nullptr);
    TDataSet* lin = pedido->Edicion->Lin()->Query();
    lin->First();
    QStringList vistos;
    bool compartido = false;
    QString titulo;
    QTimer::singleShot(0, [&] {
        TqzVE202M* m = Visible<TqzVE202M>();
        if (!m) return;
        compartido = m->dcLineas == pedido->Edicion->Lin();
        titulo = m->Title();
        const auto ver = [&] {
            QApplication::processEvents();
            vistos << lin->FieldByName(QStringLiteral("Linea"))->AsString() + u':' + m->DBMemo()->Text();
        };
        ver();
        for (int paso : {2, 2, 1, 1, 3}) {
            m->Navigate(paso);
            ver();
        }
        m->SetModalResult(mrOk);
    });
    pedido->Edicion->VerMemoLinea();
    QApplication::processEvents();
    EXPECT_TRUE(compartido);
    EXPECT_EQ(titulo, QStringLiteral("Memo"));
    EXPECT_EQ(vistos, (QStringList{"10000:primera", "20000:segunda", "20000:segunda", "10000:primera", "10000:primera",
                                   "20000:segunda"}));
    EXPECT_EQ(lin->FieldByName(QStringLiteral("Linea"))->AsInteger(), 20000);

    // Each memo window takes the lines of its own kind of document only.
    TdcAlbaranesVentasLin* lineasAlbaran = CreateDataComponent<TdcAlbaranesVentasLin>(main.get(), conn.get());
    const struct {
        const char* clase;
        QObject* vinculo;
    } otros[] = {{"TqzVE202M", pedido->Edicion->Cab()}, {"TqzVE202M", lineasAlbaran}, {"TqzVE302M", pedido->Edicion->Lin()}};
    for (const auto& o : otros) {
        SCOPED_TRACE(o.clase);
        auto* vacia = dynamic_cast<TqzMemoLineaVentas*>(CreateModule(QString::fromLatin1(o.clase), o.vinculo));
        ASSERT_NE(vacia, nullptr);
        EXPECT_EQ(vacia->dcLineas, nullptr);
        EXPECT_NE(vacia->Title(), QStringLiteral("Memo"));
        FreeModule(vacia);
    }
}

} // namespace
