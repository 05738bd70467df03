// Printing, invoicing on the spot, stepping back and the point-of-sale
// checkout of a delivery note through its editing component, once per
// backend, with the windows answered by the test: the amount allowed
// without a tax identifier (regime 2 exempt from it) and the phytosanitary
// data before any output; the invoice window gets the note's data, a new
// payment method is stored before the invoicing, and the information bar
// names the invoice (with the Alt+F9 hint only for restricted-area users);
// stepping back needs the delete right, takes a printed note to edition
// with nothing collected, and undoes only the last invoice of its series;
// the checkout refuses another series than the point of sale's (except the
// credit-note series), collects through the cash form, invoices and starts
// a new sale.
#include "albaranesLineasDbTest.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxStop.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/salesOptions.h"
#include "support/kxTestQuestions.h"

using namespace sales;

namespace {

// The invoice window as the test answers it.
class VentanaFacturarPrueba : public TpcEdicionAlbaranesVentas::TVentanaFacturar {
public:
    // Stands in for the invoicing itself. It has to be set before the component accepts the
    // window, because Facturar calls it unchecked and an empty std::function throws.
    std::function<bool(const portfolio::TcxRegistroCaja&)> facturar;
    // Points at a variable of the test, since the window is handed over to the component and the
    // test keeps no hold on it. Mostrar writes through it without a check, so it must be set
    // first.
    TpcEdicionAlbaranesVentas::TPeticionFactura* peticion = nullptr;
    bool aceptar = true;
    QString formaPago;
    bool caja = false;
    bool Mostrar(const TpcEdicionAlbaranesVentas::TPeticionFactura& p) override
    {
        *peticion = p;
        // The request has been copied by now, whatever the answer, so a test can also check what a
        // cancelled window was given.
        return aceptar;
    }
    QString FormaPago() const override { return formaPago; }
    bool PasarPorCaja() const override { return caja; }
    bool Facturar(const portfolio::TcxRegistroCaja& r) override { return facturar(r); }
};

// Fixture for note "1", which has a single line. Outputs are not real: the hooks on comp record
// what would have been printed or shown, and each test reads those records and the header row
// afterwards.
class SalidaAlbaran : public AlbaranesLineasDbTest {
protected:
    void SetUp() override
    {
        AlbaranesLineasDbTest::SetUp();
        // These three calls return references to state shared by the whole process, which the
        // tests change freely. The copies are put back in TearDown, so no setting leaks into the
        // next test.
        savedProductos = products::ProductsOptions();
        savedOpciones = SalesOptions();
        savedRegistro = masters::RegistroEmpresaActiva();
        // Both rights start granted; a test that wants the refusal or the shorter message takes
        // one away itself.
        Session().UserCanDelete = true;
        Session().UserRestrictedAreaAccess = true;
        Insert(QStringLiteral("FormasPago"), {{"Codigo", "TRF"}, {"Descripcion", "Transferencia"}});
        // One unit at 100 with 21 % VAT and no surcharge: 100 + 21 = 121, the total that the
        // limit, the invoice request and the checkout are compared with below.
        Insert(QStringLiteral("AlbaranesVentasLin"),
               {{"Numero", "1"}, {"Linea", 10000}, {"Producto", "P1"}, {"Descripcion", "P1"}, {"Almacen", "ALM"},
                {"Unidades", D("1")}, {"Cantidad", D("1")}, {"PrecioVenta", D("100")}, {"Importe", D("100")},
                {"TipoIVA", "G21"}, {"IVA", D("21")}, {"RE", D("0")}});
        Componente();
        comp->MostrarInfo = [this](const QString& t) { info = t; };
        // Answers as if the note had been printed and keeps its number. The size of impresos thus
        // tells whether the component got as far as printing.
        comp->VentanaImprimirAlbaran = [this](int, int, const QString& n, bool) {
            impresos << n;
            return true;
        };
    }
    void TearDown() override
    {
        products::ProductsOptions() = savedProductos;
        SalesOptions() = savedOpciones;
        masters::RegistroEmpresaActiva() = savedRegistro;
        AlbaranesLineasDbTest::TearDown();
    }
    // Runs the action and turns its outcome into text that can be compared: empty when nothing was
    // raised, "<abort>" for the silent stop, otherwise the message. EAbort has its own handler
    // ahead of the general one, so a silent stop is never mistaken for an error with text.
    template <typename F>
    QString Mensaje(F f)
    {
        try {
            f();
        } catch (const EAbort&) {
            return QStringLiteral("<abort>");
        } catch (const std::exception& e) {
            return KxExceptionMessage(e);
        }
        return QString();
    }
    // The argument is pasted in as the SELECT list, so several columns can be asked for at once
    // and come back joined by "|". Without a row the result is an empty string, because value(0)
    // tolerates an empty list.
    QString Cabecera(const char* campos) { return Rows(QStringLiteral("SELECT %1 FROM AlbaranesVentasCab WHERE Numero = '1'").arg(QString::fromLatin1(campos))).value(0); }
    void Factura(const char* numero)
    {
        // NumeroOrden is derived from the number with OrdenNumeroFactura rather than written by
        // hand. Series, date and customer are the same in each call, so two invoices differ only
        // in their number and the order it gives.
        Insert(QStringLiteral("FacturasVentas"), {{"Numero", numero}, {"Serie", 1}, {"NumeroOrden", OrdenNumeroFactura(QString::fromLatin1(numero))},
                                                  {"Fecha", Dia(2026, 3, 10)}, {"Cliente", 1}});
    }
    products::TProductsOptions savedProductos;
    TSalesOptions savedOpciones;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QString info;
    QStringList impresos;
};

TEST_F(SalidaAlbaran, TheAmountWithoutTaxIdentifierAndThePhytosanitaryDataComeFirst)
{
    const QString sinNIF = QStringLiteral("Se ha superado el importe máximo permitido sin indicar los datos fiscales del "
                                          "cliente. Para continuar con la venta debera rellenar los campos: Nombre, "
                                          "Dirección y NIF");
    // The note totals 121.00.
    const struct {
        const char* nif;
        int regimen;
        // The limit counts as exceeded when the total reaches it: 121 against 121 is refused and
        // 121.01 is not. A limit of 0 means that there is none, so the last case prints without an
        // identifier.
        const char* maximo;
        bool rechazado;
    } casos[] = {
        {"", 0, "121", true}, {"", 0, "121.01", false}, {"", 2, "100", false}, {"12345678Z", 0, "100", false}, {"", 0, "0", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nif) + "/" + std::to_string(c.regimen) + "/" + c.maximo);
        // The header is changed by SQL, behind the component, so the note is opened again before
        // each attempt.
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NIF = '%1', RegimenIVA = %2 WHERE Numero = '1'")
                 .arg(QString::fromLatin1(c.nif))
                 .arg(c.regimen));
        Abrir();
        masters::RegistroEmpresaActiva().TPVImporteMaxSinNIF = D(c.maximo);
        // Emptied on each pass, so the size expected below, 0 or 1, belongs to this case alone.
        impresos.clear();
        EXPECT_EQ(Mensaje([&] { comp->ImprimirAlbaran(); }), c.rechazado ? sinNIF : QString());
        EXPECT_EQ(impresos.size(), c.rechazado ? 0 : 1);
    }

    // A zero amount switches the first check off, which leaves the phytosanitary data as the only
    // reason to refuse the next print.
    masters::RegistroEmpresaActiva().TPVImporteMaxSinNIF = Money();
    products::ProductsOptions().ControlarProductosFitosanitarios = true;
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET Fitosanitario = 1 WHERE Numero = '1'"));
    // Fills in everything the check wants except NoCarnetManipulador. That field is then the only
    // difference between the refused print and the accepted one that follows.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NIF = '12345678Z', VenDirec1 = 'Calle 1', VenPoblacion = 'Lorca', "
                        "VenTelefono = '600' WHERE Numero = '1'"));
    Abrir();
    impresos.clear();
    EXPECT_TRUE(Mensaje([&] { comp->ImprimirAlbaran(); }).contains(QStringLiteral("No puede quedarse sin rellenar.")));
    EXPECT_TRUE(impresos.isEmpty());
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NoCarnetManipulador = 'M-1' WHERE Numero = '1'"));
    Abrir();
    EXPECT_EQ(Mensaje([&] { comp->ImprimirAlbaran(); }), QString());
    EXPECT_EQ(impresos, QStringList{QStringLiteral("1")});
}

TEST_F(SalidaAlbaran, InvoicingOnTheSpotStoresTheNewPaymentMethodAndNamesTheInvoice)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NumFactura = 'A000004', CtaPago = '1' WHERE Numero = '1'"));
    Abrir();
    // Declared outside the factory because the window is built inside each call; the request has
    // to outlive it to be examined.
    TpcEdicionAlbaranesVentas::TPeticionFactura peticion;
    QString formaAlFacturar;
    bool aceptar = false;
    comp->CrearVentanaFacturar = [&] {
        auto v = std::make_unique<VentanaFacturarPrueba>();
        v->peticion = &peticion;
        // Read when the window is built, so changing the outer variable between two calls is
        // enough to go from cancelling to accepting.
        v->aceptar = aceptar;
        v->formaPago = QStringLiteral("TRF");
        v->facturar = [&](const portfolio::TcxRegistroCaja&) {
            // Reads the row at the very moment of invoicing. Finding TRF here proves that the new
            // payment method was already in the database, which a look after the call could not
            // show.
            formaAlFacturar = Cabecera("FormaPago");
            // Leaves the note as invoiced, state 2; the last part of this test depends on the
            // component recognising that state.
            Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 2 WHERE Numero = '1'"));
            return true;
        };
        return v;
    };
    comp->ImprimirFactura();
    EXPECT_EQ(peticion.Numero, QStringLiteral("1"));
    EXPECT_EQ(peticion.Cliente, 1);
    // The window is offered the method stored in the note, CON, and not the TRF it is going to
    // answer.
    EXPECT_EQ(peticion.FormaPago, QStringLiteral("CON"));
    EXPECT_EQ(peticion.Total, D("121"));
    EXPECT_EQ(peticion.NumFactura, QStringLiteral("A000004"));
    EXPECT_FALSE(peticion.NumeroBloqueado);
    EXPECT_EQ(Cabecera("FormaPago"), QStringLiteral("CON")); // cancelled: nothing changes
    EXPECT_TRUE(info.isEmpty());

    aceptar = true;
    comp->ImprimirFactura();
    EXPECT_EQ(formaAlFacturar, QStringLiteral("TRF"));
    EXPECT_EQ(info, QStringLiteral("FACTURADO con el Nº: A000004   [Si lo desea puede anular la factura pulsando Alt+F9]"));

    // Takes the note back to state 0 so that it can be invoiced a second time, now by a user
    // without the restricted-area right.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 0 WHERE Numero = '1'"));
    Abrir();
    Session().UserRestrictedAreaAccess = false;
    comp->ImprimirFactura();
    EXPECT_EQ(info, QStringLiteral("FACTURADO con el Nº: A000004"));

    // An invoiced note shows its invoice.
    QString mostrada;
    comp->VentanaImprimirFactura = [&](int, int, const QString& n) { mostrada = n; };
    // Emptied so that the final check means something: Mostrar would fill Numero again if the
    // invoicing window were opened for a note already invoiced.
    peticion = {};
    comp->ImprimirFactura();
    EXPECT_EQ(mostrada, QStringLiteral("A000004"));
    EXPECT_TRUE(peticion.Numero.isEmpty());
}

TEST_F(SalidaAlbaran, SteppingBackNeedsTheDeleteRightAndUndoesOnlyTheLastInvoice)
{
    TkxScriptedQuestions preguntas;
    Session().UserCanDelete = false;
    EXPECT_EQ(Mensaje([&] { comp->Retroceder(); }), kSinPermisoAccion);
    Session().UserCanDelete = true;

    // Printed, with an amount collected: back to edition with nothing collected.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 1, ImporteCobrado = 50 WHERE Numero = '1'"));
    Abrir();
    preguntas.Answers = {mrYes};
    EXPECT_EQ(Mensaje([&] { comp->Retroceder(); }), QString());
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, QStringLiteral("¿Confirma Retroceso?"));
    // Four characters are compared with three, so the text has to be exactly "0|0"; a remaining
    // amount such as 0.5 would show up as "0|0." and fail.
    EXPECT_EQ(Cabecera("Estado, ImporteCobrado").left(4), QStringLiteral("0|0"));

    // Invoiced with A000002, which is not the last of the series.
    Factura("A000002");
    // Same series and a later number, which is what makes the note's invoice, A000002, no longer
    // the last one.
    Factura("A000003");
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 2, NumFactura = 'A000002' WHERE Numero = '1'"));
    Abrir();
    QStringList retrocedidas;
    comp->RetrocederFactura = [&](const QString& n) {
        retrocedidas << n;
        // The hook leaves the note at state 1 without an invoice. The state 0 expected at the end
        // is therefore a further step taken by Retroceder itself, under the same single answer.
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 1, NumFactura = '' WHERE Numero = '1'"));
        return true;
    };
    // Cleared so that the first entry is the question of this call and not the one asked for the
    // printed note.
    preguntas.Asked.clear();
    preguntas.Answers = {mrYes};
    EXPECT_TRUE(Mensaje([&] { comp->Retroceder(); }).startsWith(QStringLiteral("Ya no es posible anular esta factura desde la \"Entrada de Albaranes\"")));
    EXPECT_EQ(preguntas.Asked.value(0).Message, QStringLiteral("¿Desea anular la factura de este albarán?"));
    EXPECT_EQ(preguntas.Asked.value(0).DefaultButton, 2);
    EXPECT_TRUE(retrocedidas.isEmpty());

    // Only the invoice number changes, to the last of the series, so the same action and answer
    // now go through.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NumFactura = 'A000003' WHERE Numero = '1'"));
    Abrir();
    preguntas.Answers = {mrYes};
    EXPECT_EQ(Mensaje([&] { comp->Retroceder(); }), QString());
    EXPECT_EQ(retrocedidas, QStringList{QStringLiteral("A000003")});
    EXPECT_EQ(Cabecera("Estado"), QStringLiteral("0"));
}

TEST_F(SalidaAlbaran, CheckoutCollectsInTheSeriesOfThePointOfSaleAndStartsANewSale)
{
    SalesOptions().FormaPagoContado = QStringLiteral("CONT");
    Insert(QStringLiteral("FormasPago"), {{"Codigo", "CONT"}, {"Descripcion", "Contado caja"}});
    // Series 2 is B in the message below, while the note belongs to series 1, A; the first attempt
    // has to be refused for that reason.
    masters::RegistroEmpresaActiva().SerieTPV = 2;
    comp->SetModoTPV(true);
    QString titulo;
    Money importe;
    QStringList formasOfrecidas;
    comp->FormularioCaja = [&](const QString& t, const QList<portfolio::TFormaPagoCaja>& formas, Money i,
                               QList<portfolio::TcxRegistroCajaPago>& pagos) {
        titulo = t;
        importe = i;
        // The list only grows, so the 4 codes expected further down also show that the refused
        // attempts offered none.
        for (const portfolio::TFormaPagoCaja& f : formas) formasOfrecidas << f.Codigo;
        // Pays the whole amount with one cash payment, which should then arrive as the only entry
        // in registro.Pagos.
        pagos = {{QStringLiteral("EFECTIVO"), i}};
        return true;
    };
    portfolio::TcxRegistroCaja registro;
    QString formaAlFacturar;
    comp->FacturarCobro = [&](const QString&, const portfolio::TcxRegistroCaja& r, QString& numero) {
        registro = r;
        formaAlFacturar = Cabecera("FormaPago");
        // The number is handed back through the reference parameter, and the component must pass
        // on this same text to the ticket printing.
        numero = QStringLiteral("B000001");
        return true;
    };
    QString ticket;
    comp->ImprimirTicketFactura = [&](const QString& n) { ticket = n; };

    EXPECT_EQ(Mensaje([&] { comp->PasarPorCaja(); }),
              QStringLiteral("La Serie A no esta permitida para Pasar por Caja. La Serie configurada en su empresa para "
                             "Pasar por Caja es B y también la serie para facturas rectificativas"));
    EXPECT_TRUE(ticket.isEmpty());

    // A desk that lists its users takes only them.
    Insert(QStringLiteral("Cajas"), {{"Codigo", "CENTRAL"}, {"Descripcion", "Central"}, {"CuentaCaja", "57000001"}});
    Insert(QStringLiteral("CajasUsuarios"), {{"Caja", "CENTRAL"}, {"Usuario", 99}});
    // The note stays in series A. Making that the credit-note series, and filling in the invoice
    // it credits, is what lets it past the series check.
    SalesOptions().SerieAbonos = 1; // the credit-note series may be collected
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET AbonoDeFactura = 'A000001', AbonoFechaFra = Fecha WHERE Numero = '1'"));
    Abrir();
    EXPECT_TRUE(Mensaje([&] { comp->PasarPorCaja(); }).contains(QStringLiteral("no tiene permiso para operar con la caja: CENTRAL")));
    // With no user listed the desk is open to anyone, so the same user who was refused can now
    // collect.
    Exec(QStringLiteral("DELETE FROM CajasUsuarios"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET AbonoDeFactura = 'A000001', AbonoFechaFra = Fecha WHERE Numero = '1'"));
    Abrir();
    EXPECT_EQ(Mensaje([&] { comp->PasarPorCaja(); }), QString());
    EXPECT_EQ(titulo, QStringLiteral("Caja: CENTRAL"));
    EXPECT_EQ(importe, D("121"));
    EXPECT_TRUE(registro.PasarPorCaja);
    EXPECT_EQ(registro.Total, D("121"));
    EXPECT_EQ(registro.Pagos.size(), 1);
    EXPECT_EQ(registro.Centro, QStringLiteral("CEN"));
    // The desk without payment methods got the default ones.
    EXPECT_EQ(formasOfrecidas.size(), 4) << formasOfrecidas.join(u',').toStdString();
    EXPECT_EQ(formaAlFacturar, QStringLiteral("CONT"));
    EXPECT_EQ(ticket, QStringLiteral("B000001"));
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Insert); // a new sale

    // The sale is invoiced even when its ticket then fails to print: the
    // error is shown and a new sale starts all the same.
    comp->ImprimirTicketFactura = [](const QString&) { RaiseStop(QStringLiteral("Impresora de tickets sin papel")); };
    // Goes back from the new sale to the note. FacturarCobro only keeps what it receives and
    // leaves the row alone, so the same note can be collected again.
    Abrir();
    EXPECT_EQ(Mensaje([&] { comp->PasarPorCaja(); }), QStringLiteral("Impresora de tickets sin papel"));
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Insert);
}

} // namespace
