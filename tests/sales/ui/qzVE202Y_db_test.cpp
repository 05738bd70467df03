// "Cambiar Estado en web vumo" (VE202Y) on both backends, offscreen, against
// a Vumo service of the test's own (support/kxTestVumo.h: its MariaDB
// database over TLS and an HTTPS stub of its web service): the state and
// remarks the service holds for an order, "Especial" refused until another
// state is chosen, "Tramitado" proposed after serving and refused without
// remarks, the state written straight into the service's order row without
// a web-service address and through the web service with one, the local
// change rolled back when the service refuses, an order the service does
// not have, and an order of the series not found locally. A picture of the
// window is saved under the build folder.
#include "sales/ui/qzVE202Y.h"
#include "documentosVentasWindows.h"
#include "sales/ui/qzVE202.h"

#include "exchange/exchangeOptions.h"
#include "framework/windows/kxDSheet.h"
#include "sales/pcEstadoWebPedido.h"
#include "support/kxTestMessage.h"
#include "support/kxTestSecrets.h"
#include "support/kxTestVumo.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace sales;

namespace {

const QString kPedido = QStringLiteral("I015000123");

class EstadoWebVumo : public VentanaDocumentoVentas {
protected:
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        savedOptions = exchange::ExchangeOptions();
        ASSERT_TRUE(Service().Ready()) << Service().Error().toStdString();
        secrets = std::make_unique<TkxTestSecretStore>();
        masters::TVumoParams& vumo = masters::RegistroEmpresaActiva().VumoParams;
        vumo.ConnectDatabase = Service().Database();
        vumo.PedidosSerieVavaz = 1;
        exchange::TExchangeOptions& o = exchange::ExchangeOptions();
        o.ConnectHostName = Service().Host();
        o.ConnectPort = Service().DatabasePort();
        o.ConnectUser = Service().User();
        o.ConnectCAFile = Service().CAFile();
        o.URLWebService.clear();
        o.PedidosSerieVumo = QStringLiteral("IN");
        exchange::SaveVumoPassword(Service().Password());
        Service().ClearWebRequests();
        Service().ClearCallAnswer();
        // Order I015000123 of series 1 (the e-commerce series here), IN:15:123 in the service.
        Documento(2, "I015000123", 0, "WebEstatus=0;ComentarioCliente='Antes'");
    }
    void TearDown() override
    {
        if (Service().Ready()) Service().ClearCallAnswer();
        VentanaDocumentoVentas::TearDown();
        exchange::ExchangeOptions() = savedOptions;
    }
    static const TkxTestVumoService& Service() { return TkxTestVumoService::Instance(); }

    // The window as the order's editing component opens it; null with the
    // message when it does not open.
    TqzVE202Y* AbrirEstado(int despuesAlbaran, const QString& numero, QString* error = nullptr)
    {
        auto* w = dynamic_cast<TqzVE202Y*>(CreateModule(QStringLiteral("TqzVE202Y")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(VariantList{Variant(despuesAlbaran), Variant(numero)});
        w->Link().SetInputKind(QStringLiteral("PK"));
        const QString message = KxMessageOf([w] { w->ShowModule(); });
        FlushDeletes();
        if (!message.isEmpty()) {
            if (error) *error = message;
            return nullptr;
        }
        return w;
    }
    static void Elegir(TqzVE202Y* w, int estado, const QString& observaciones)
    {
        w->OptionSheet->NodeByName(QStringLiteral("NuevoEstado"))->SetValue(Variant(estado));
        w->OptionSheet->NodeByName(QStringLiteral("Observaciones"))->SetValue(Variant(observaciones));
    }
    // "Aceptar": the message it stops with (empty when it ran through).
    static QString Aceptar(TqzVE202Y* w) { return KxMessageOf([w] { w->RunButton(w->btnOk); }); }
    QString Local() { return Rows(QStringLiteral("SELECT WebEstatus, ComentarioCliente FROM DocumentosVentasCab WHERE Numero = 'I015000123'")).value(0); }
    static QString EnVumo() { return Service().Pedido(QStringLiteral("IN"), 15, 123); }

    exchange::TExchangeOptions savedOptions;
    std::unique_ptr<TkxTestSecretStore> secrets;
};

TEST_F(EstadoWebVumo, AServiceStateAboveSixShowsAsEspecialWhichCannotBeSaved)
{
    Service().ResetPedidos({QStringLiteral("IN|15|123|9|En revisión")});
    TqzVE202Y* w = AbrirEstado(0, kPedido);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cambiar Estado en web vumo"));
    TkxDataSheetNode* estado = w->OptionSheet->NodeByName(QStringLiteral("NuevoEstado"));
    EXPECT_EQ(estado->Caption(), QStringLiteral("Nuevo Estado"));
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Observaciones"))->Caption(), QStringLiteral("Obs. Seguimento Web"));
    EXPECT_EQ(estado->Items(), QStringList({QStringLiteral("Pendiente"), QStringLiteral("Tramitado"), QStringLiteral("Anulado"), QString(),
                                             QStringLiteral("Facturado"), QStringLiteral("Cobrado, Pendiente Entrega"),
                                             QStringLiteral("Especial")}));
    EXPECT_EQ(w->NuevoEstado(), 6);
    EXPECT_EQ(estado->Items().value(w->NuevoEstado()), QStringLiteral("Especial"));
    EXPECT_EQ(w->Observaciones(), QStringLiteral("En revisión"));
    if (auto* sub = w->SubWindow()) sub->resize(480, 180);
    QApplication::processEvents();
    QWidget* marco = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
    EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("ve202y_estado_web.png"))));

    // Saving is refused and the window stays open; nothing is written.
    EXPECT_EQ(Aceptar(w), QStringLiteral("No es posible cambiar a Estado Especial desde VAVAZ"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Local(), QStringLiteral("0|Antes"));
    EXPECT_EQ(EnVumo(), QStringLiteral("9|En revisión"));

    // Another state is saved: locally and, with no web-service address,
    // straight into the service's row.
    Elegir(w, 2, QStringLiteral("Cancelado por el cliente"));
    EXPECT_EQ(Aceptar(w), QString());
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(Local(), QStringLiteral("2|Cancelado por el cliente"));
    EXPECT_EQ(EnVumo(), QStringLiteral("2|Cancelado por el cliente"));
    EXPECT_TRUE(Service().WebRequests().isEmpty());
}

TEST_F(EstadoWebVumo, AfterServingTramitadoIsProposedAndNeedsRemarks)
{
    struct Caso {
        int despues;         // the after-delivery-note flag
        int enVumo;          // the service's state
        int propuesto;       // the state the window proposes
    };
    const Caso casos[] = {{1, 0, 1}, {0, 0, 0}, {1, 4, 4}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "flag " << c.despues << ", service " << c.enVumo);
        Service().ResetPedidos({QStringLiteral("IN|15|123|%1|").arg(c.enVumo)});
        TqzVE202Y* w = AbrirEstado(c.despues, kPedido);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->NuevoEstado(), c.propuesto);
        w->close();
        FlushDeletes();
    }
    Service().ResetPedidos({QStringLiteral("IN|15|123|0|")});
    TqzVE202Y* w = AbrirEstado(1, kPedido);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->NuevoEstado(), 1);
    Elegir(w, 1, QStringLiteral("   "));
    EXPECT_EQ(Aceptar(w), QStringLiteral("Debe rellenar el campo \"Obs. Seguimento Web\" cuando el nuevo estado es Tramitado "));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(EnVumo(), QStringLiteral("0|"));
    Elegir(w, 1, QStringLiteral("Salió con el albarán"));
    EXPECT_EQ(Aceptar(w), QString());
    EXPECT_EQ(Local(), QStringLiteral("1|Salió con el albarán"));
    EXPECT_EQ(EnVumo(), QStringLiteral("1|Salió con el albarán"));
}

TEST_F(EstadoWebVumo, WithAnAddressTheStateGoesThroughTheWebServiceAndARefusalUndoesTheLocalChange)
{
    exchange::ExchangeOptions().URLWebService = Service().WebAddress();
    Service().ResetPedidos({QStringLiteral("IN|15|123|0|")});

    // Accepted: the web service is told, the row is not written directly.
    TqzVE202Y* w = AbrirEstado(0, kPedido);
    ASSERT_NE(w, nullptr);
    Elegir(w, 4, QStringLiteral("Facturado hoy"));
    EXPECT_EQ(Aceptar(w), QString());
    EXPECT_EQ(Local(), QStringLiteral("4|Facturado hoy"));
    EXPECT_EQ(EnVumo(), QStringLiteral("0|"));
    const QList<QJsonObject> requests = Service().WebRequests();
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject call = requests[1].value(QStringLiteral("params")).toObject();
    EXPECT_EQ(call.value(QStringLiteral("method")).toString(), QStringLiteral("order.update"));
    EXPECT_EQ(call.value(QStringLiteral("args")).toString(),
              QStringLiteral(R"({"order_id":"123", "CAN":"IN", "EJE": "15","status":"4", "situacion": "Facturado hoy"})"));
    FlushDeletes();

    // Refused by the service, then unreachable: the local change is rolled
    // back, the window closes and the reason is shown.
    struct Caso {
        const char* respuesta; // what the service answers; null: nobody listens
        QString mensaje;
    };
    const Caso casos[] = {
        {"Pedido bloqueado por administración", QStringLiteral("Pedido bloqueado por administración")},
        {nullptr, QStringLiteral("Error Conectando con Web Service de Vumo. (")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta ? c.respuesta : "(unreachable)");
        if (c.respuesta) Service().SetCallAnswer(QString::fromUtf8(c.respuesta));
        else exchange::ExchangeOptions().URLWebService = QStringLiteral("https://127.0.0.1:%1/").arg(TkxTestVumoService::FreePort());
        TqzVE202Y* otra = AbrirEstado(0, kPedido);
        ASSERT_NE(otra, nullptr);
        Elegir(otra, 2, QStringLiteral("Anulado"));
        const QString mensaje = Aceptar(otra);
        EXPECT_TRUE(mensaje.startsWith(c.mensaje)) << mensaje.toStdString();
        EXPECT_FALSE(mensaje.contains(Service().Password()));
        EXPECT_EQ(otra->ModalResult(), mrCancel);
        EXPECT_EQ(Local(), QStringLiteral("4|Facturado hoy"));
        FlushDeletes();
    }
}

TEST_F(EstadoWebVumo, OrdersTheServiceOrTheProgramDoesNotHave)
{
    // Not in the service: the window does not open.
    Service().ResetPedidos({QStringLiteral("IN|15|124|3|")});
    QString error;
    EXPECT_EQ(AbrirEstado(0, kPedido, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("IN:15:123: Pedido no encontrado en la Base de Datos de Vumo"));

    // Not in the program: state 0 proposed, and the service still updated.
    Service().ResetPedidos({QStringLiteral("IN|15|124|4|Otro")});
    TqzVE202Y* w = AbrirEstado(0, QStringLiteral("I015000124"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->NuevoEstado(), 0);
    EXPECT_EQ(w->Observaciones(), QStringLiteral("Otro"));
    Elegir(w, 5, QStringLiteral("Pagado"));
    EXPECT_EQ(Aceptar(w), QString());
    EXPECT_EQ(Service().Pedido(QStringLiteral("IN"), 15, 124), QStringLiteral("5|Pagado"));
    EXPECT_EQ(Local(), QStringLiteral("0|Antes"));
}

// "Cambiar Estado en Web eCommerce" (Ctrl+W) of the order window opens it
// on the order, and the order window shows the new state afterwards.
TEST_F(EstadoWebVumo, TheOrderWindowOpensItOnItsOrder)
{
    Service().ResetPedidos({QStringLiteral("IN|15|123|2|")});
    auto* pedido = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, kPedido);
    ASSERT_NE(pedido, nullptr);
    int propuesto = -1;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzVE202Y*>(widget)) {
                propuesto = w->NuevoEstado();
                Elegir(w, 5, QStringLiteral("Cobrado"));
                w->RunButton(w->btnOk);
            }
    });
    pedido->actCambiarEstadoWeb->trigger();
    FlushDeletes();
    EXPECT_EQ(propuesto, 2);
    EXPECT_EQ(Local(), QStringLiteral("5|Cobrado"));
    EXPECT_EQ(pedido->Edicion->Cab()->FieldByName(QStringLiteral("WebEstatus"))->AsInteger(), 5);
}

} // namespace
