// The operations that take a delivery note out of editing: printing it,
// invoicing it at once (from the note's window, or as a point-of-sale
// checkout with the cash collection), showing the invoice of an invoiced
// note, stepping it back, and the checks before them. The windows they open
// are the screen's hooks.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxPrinters.h"
#include "portfolio/dmCajas.h"
#include "portfolio/qzCaja.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcVisorTPV.h"
#include "sales/puFacturar.h"
#include "sales/puRetrocesoFacturacion.h"
#include "sales/salesOptions.h"

namespace sales {

namespace {

// Both texts are shared constants: the first is raised by AnularFactura, the second marks the
// blank header fields found by ComprobarFitosanitarios.
const QString kNoFacturado = QStringLiteral("Albarán no facturado!");
const QString kSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

// Series 1 to 26 become the letters A to Z by adding 64, the code just before 'A': 3 gives 67,
// which is C. A number outside that range gives an empty string, so the message built with it
// shows no letter.
QString LetraSerie(int serie) { return serie >= 1 && serie <= 26 ? QString(QChar(64 + serie)) : QString(); }

} // namespace

// ------------------------------------------------------------ checks

void TpcEdicionAlbaranesVentas::ComprobarAntesDeSalida()
{
    // The totals are recalculated before anything else because the display, the NIF limit and
    // later the request built by FacturarAlbaran read m_totales.
    CalcularTotales();
    const Money total = m_totales->GetTotal();
    if (m_visor) m_visor->MostrarTotal(total);
    ComprobarImporteMaxSinNIF(total);
    // Zero is passed because no line amount changes here; LinBeforePost passes the growth of the
    // line to the same method.
    AcumularCredito(Money());
    ComprobarFitosanitarios();
}

// The limit applies from the maximum itself on, because the test is !(total < maximo): with a
// maximum of 400, a total of 399.99 passes and 400.00 stops. A maximum of 0 turns the check off,
// and notes of VAT regime 2 are exempt.
void TpcEdicionAlbaranesVentas::ComprobarImporteMaxSinNIF(Money total)
{
    const Money maximo = masters::RegistroEmpresaActiva().TPVImporteMaxSinNIF;
    if (CabCampo(QStringLiteral("NIF"))->AsString().trimmed().isEmpty() && maximo > Money() &&
        CabCampo(QStringLiteral("RegimenIVA"))->AsInteger() != 2 && !(total < maximo))
        RaiseStop(QStringLiteral("Se ha superado el importe máximo permitido sin indicar los datos fiscales del cliente. "
                                 "Para continuar con la venta debera rellenar los campos: Nombre, Dirección y NIF"));
}

// Looks for a line with Fitosanitario at 1, and a single one is enough to make the buyer's details
// in the header compulsory. Without the product option it returns before touching the lines.
void TpcEdicionAlbaranesVentas::ComprobarFitosanitarios()
{
    if (!products::ProductsOptions().ControlarProductosFitosanitarios) return;
    TDataSet* lin = m_lin->DataSet();
    bool hay = false;
    {
        // The loop moves the lines' cursor, so the current line number is kept and Locate goes
        // back to it when no such line turns up.
        const Variant linea = LinCampo(QStringLiteral("Linea"))->Value();
        m_lin->DisableControls();
        try {
            for (lin->First(); !lin->Eof() && !hay; lin->Next()) hay = LinCampo(QStringLiteral("Fitosanitario"))->AsInteger() == 1;
            if (!hay) lin->Locate(QStringLiteral("Linea"), linea);
        } catch (...) {
            // DisableControls has to be paired with EnableControls on the failing way too, or the
            // grid bound to the lines would stay frozen after the error.
            m_lin->EnableControls();
            throw;
        }
        m_lin->EnableControls();
    }
    if (!hay) return;
    // The first blank field in this order raises, so the user is told about one field at a time. A
    // value made of spaces counts as blank.
    for (const char* campo : {"NoCarnetManipulador", "NIF", "VenDirec1", "VenPoblacion", "VenTelefono"}) {
        TField* f = CabCampo(QString::fromLatin1(campo));
        if (f->AsString().trimmed().isEmpty()) RaiseFieldError(f, kSinRellenar, CabCampo(QStringLiteral("Numero")));
    }
}

// ------------------------------------------------------------ printing

void TpcEdicionAlbaranesVentas::ImprimirAlbaran()
{
    ComprobarAntesDeSalida();
    // The state is kept from before the window opens, because Refrescar may bring another one:
    // what decides on a new sale is that the note was still at 0 when printing began.
    const int estado = CabCampo(QStringLiteral("Estado"))->AsInteger();
    bool impreso = false;
    try {
        // With no hook installed impreso stays false, so the note is just refreshed and no new
        // sale starts.
        if (VentanaImprimirAlbaran)
            impreso = VentanaImprimirAlbaran(CabCampo(QStringLiteral("Serie"))->AsInteger(),
                                             CabCampo(QStringLiteral("VenCliente"))->AsInteger(),
                                             CabCampo(QStringLiteral("Numero"))->AsString(),
                                             CabCampo(QStringLiteral("ValorarAlbaran"))->AsInteger() != 0);
    } catch (...) {
        Refrescar();
        throw;
    }
    Refrescar();
    if (estado == 0 && impreso && m_modoTPV) NuevaVenta();
}

// State 2 or above means that the note already has an invoice, and that one goes to the print
// window. Below 2 the note has to be invoiced first, so the request is passed to FacturarAlbaran.
void TpcEdicionAlbaranesVentas::ImprimirFactura()
{
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() >= 2) {
        // The invoice of the note.
        if (VentanaImprimirFactura)
            VentanaImprimirFactura(CabCampo(QStringLiteral("Serie"))->AsInteger(),
                                   CabCampo(QStringLiteral("FraCliente"))->AsInteger(),
                                   CabCampo(QStringLiteral("NumFactura"))->AsString().trimmed());
        return;
    }
    FacturarAlbaran();
}

// ------------------------------------------------------------ invoicing

void TpcEdicionAlbaranesVentas::CambiarFormaPago(const QString& formaPago)
{
    // Case and outer spaces are ignored, so going from "con" to "CON " counts as no change and the
    // header is neither edited nor posted.
    if (CabCampo(QStringLiteral("FormaPago"))->AsString().trimmed().compare(formaPago.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    // The guard is declared before Edit and lives to the end of the method, so that
    // m_sinComprobarModificable covers the post as well as the edit.
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    m_cab->Edit();
    CabCampo(QStringLiteral("FormaPago"))->SetAsString(formaPago);
    // When the new method is the cash one of the sales options, CtaPago is cleared so that the
    // account that went with the former method does not stay on the note.
    if (formaPago.trimmed().compare(SalesOptions().FormaPagoContado.trimmed(), Qt::CaseInsensitive) == 0)
        CabCampo(QStringLiteral("CtaPago"))->Clear();
    m_cab->Post();
}

// Runs the exit checks, lets the user decide in the invoicing window, posts a changed payment
// method, collects at the desk if asked, and then has the window do the invoicing. Nothing on the
// note is changed here before the window is accepted, and a refused collection ends without an
// invoice.
void TpcEdicionAlbaranesVentas::FacturarAlbaran()
{
    ComprobarAntesDeSalida();
    if (!CrearVentanaFacturar) return;
    std::unique_ptr<TVentanaFacturar> ventana = CrearVentanaFacturar();
    TPeticionFactura p;
    p.Serie = CabCampo(QStringLiteral("Serie"))->AsInteger();
    p.Cliente = CabCampo(QStringLiteral("FraCliente"))->AsInteger();
    p.Numero = CabCampo(QStringLiteral("Numero"))->AsString();
    p.NumeroBloqueado = m_modoTPV;
    p.FormaPago = CabCampo(QStringLiteral("FormaPago"))->AsString().trimmed();
    p.Total = m_totales->GetTotal();
    p.NumFactura = CabCampo(QStringLiteral("NumFactura"))->AsString().trimmed();
    if (!ventana->Mostrar(p)) return;

    // Declared outside the try block because alFinal reads PasarPorCaja from it after the
    // collection.
    portfolio::TcxRegistroCaja registro;
    // Closing step shared by success and failure. The refresh comes first so that Estado and
    // NumFactura are read as the invoicing stored them. The hint about undoing is left out after a
    // cash collection and for users without restricted access, one of the rights AnularFactura
    // asks for.
    const auto alFinal = [&](bool resultado) {
        Refrescar();
        if (resultado && CabCampo(QStringLiteral("Estado"))->AsInteger() == 2) {
            QString texto = QStringLiteral("FACTURADO con el Nº: ") + CabCampo(QStringLiteral("NumFactura"))->AsString();
            if (!registro.PasarPorCaja && Session().UserRestrictedAreaAccess)
                texto += QStringLiteral("   [Si lo desea puede anular la factura pulsando Alt+F9]");
            Info(texto);
        }
    };
    bool resultado = false;
    try {
        TkxBusyStatus espera{QString()};
        const QString forma = ventana->FormaPago();
        if (forma.compare(CabCampo(QStringLiteral("FormaPago"))->AsString().trimmed(), Qt::CaseInsensitive) != 0)
            CambiarFormaPago(forma);
        if (ventana->PasarPorCaja()) {
            if (!CobrarEnCaja(registro)) return;
            // A collection at the desk moves the note to the cash method, whatever was picked in
            // the window. If the option is blank the method is left alone.
            const QString contado = SalesOptions().FormaPagoContado.trimmed();
            if (!contado.isEmpty() && contado.compare(CabCampo(QStringLiteral("FormaPago"))->AsString().trimmed(),
                                                      Qt::CaseInsensitive) != 0)
                CambiarFormaPago(contado);
        }
        TkxBusyStatus estado(QStringLiteral("Facturando Albarán: ") + CabCampo(QStringLiteral("Numero"))->AsString());
        resultado = ventana->Facturar(registro);
    } catch (...) {
        // A failure refreshes the note like a success does, but passing false keeps the invoiced
        // message from showing.
        alFinal(false);
        throw;
    }
    alFinal(resultado);
}

// Collects the note's total at the user's desk and fills registro for the invoicing. It returns
// false when the payment form has no hook or is cancelled, and PasarPorCaja is then false. A
// missing desk or a series that is not accepted raises instead, so the caller's catch block deals
// with it.
bool TpcEdicionAlbaranesVentas::CobrarEnCaja(portfolio::TcxRegistroCaja& registro)
{
    registro.PasarPorCaja = false;
    if (m_caja.trimmed().isEmpty())
        RaiseStop(QStringLiteral("No se ha definido la Caja para este Usuario. Vaya a Ventas-TPV y Configura la Caja para "
                                 "este Usuario"));
    const int serieTPV = masters::RegistroEmpresaActiva().SerieTPV;
    const int serieAbonos = SalesOptions().SerieAbonos;
    const int serie = CabCampo(QStringLiteral("Serie"))->AsInteger();
    // A company series of 0 accepts every series. Otherwise the note must be in that series or in
    // the credit-note series, if one is set: with 3 and 5 configured, notes of series 3 and 5
    // pass, while series 4 raises a message naming D and C.
    if (serieTPV != 0 && serie != serieTPV && !(serieAbonos > 0 && serie == serieAbonos))
        RaiseStop(QStringLiteral("La Serie ") + LetraSerie(serie) +
                  QStringLiteral(" no esta permitida para Pasar por Caja. La Serie configurada en su empresa para Pasar "
                                 "por Caja es ") +
                  LetraSerie(serieTPV) + QStringLiteral(" y también la serie para facturas rectificativas"));
    // This runs before the drawer opens and before the payment form, so an exception from it
    // leaves both untouched.
    portfolio::TqzUsuarioConPermisoParaCaja(nullptr, m_connection).Execute(CurrentCompany(), m_caja, CurrentUserNumber());
    // The desk: its drawer opens when it has one.
    portfolio::TdcCajas cajas(nullptr, m_connection);
    cajas.SelectByPKOrRaise(Variant(m_caja));
    const QString cajon = cajas.FieldByName(QStringLiteral("DispositivoCajon"))->AsString().trimmed();
    // Needs the active mark as well as a device name. It happens before the payment form, so
    // cancelling the form does not undo it.
    if (cajas.FieldByName(QStringLiteral("CajonActivo"))->AsInteger() == 1 && !cajon.isEmpty()) OpenCashDrawer(cajon);
    // The desks' payment methods (the defaults created when there are none).
    portfolio::TdcCajasFormasPago formasPago(nullptr, m_connection);
    const QList<portfolio::TFormaPagoCaja> formas = formasPago.FormasPago();
    const Money total = Variable(QStringLiteral("TotalAlbaranConIVA"));
    QList<portfolio::TcxRegistroCajaPago> pagos;
    if (!FormularioCaja || !FormularioCaja(QStringLiteral("Caja: ") + m_caja.toUpper(), formas, total, pagos)) return false;
    // Set only after the form was accepted; the closing text of FacturarAlbaran relies on it to
    // know that money was collected.
    registro.PasarPorCaja = true;
    registro.Caja = m_caja;
    registro.Total = total;
    registro.Usuario = CurrentUserNumber();
    registro.Vendedor = CabCampo(QStringLiteral("Vendedor"))->AsString().trimmed();
    registro.Centro = CabCampo(QStringLiteral("Centro"))->AsString().trimmed();
    registro.Pagos = pagos;
    return true;
}

// Checkout in one step, without the invoicing window. A note already invoiced just gets its ticket
// printed again; otherwise it is checked, collected, moved to the cash method, invoiced and its
// ticket printed, in that order.
void TpcEdicionAlbaranesVentas::PasarPorCaja()
{
    Guardar();
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() >= 2) {
        if (ImprimirTicketFactura) ImprimirTicketFactura(CabCampo(QStringLiteral("NumFactura"))->AsString().trimmed());
        return;
    }
    bool facturado = false;
    // Both ways out end here: in point-of-sale mode an invoiced note gives way to a new one, and
    // in the other cases the same note is refreshed.
    const auto alFinal = [&] {
        if (m_modoTPV && facturado) NuevaVenta();
        else Refrescar();
    };
    try {
        TkxBusyStatus espera{QString()};
        AcumularCredito(Money());
        ComprobarFitosanitarios();
        portfolio::TcxRegistroCaja registro;
        if (CobrarEnCaja(registro)) {
            const QString contado = SalesOptions().FormaPagoContado.trimmed();
            if (CabCampo(QStringLiteral("FormaPago"))->AsString().trimmed().compare(contado, Qt::CaseInsensitive) != 0) {
                // The guard ends with this block, so it covers the change of payment method and
                // not the invoicing that follows.
                TGuardaAlbaran guarda(m_sinComprobarModificable);
                m_cab->Edit();
                CabCampo(QStringLiteral("FormaPago"))->SetAsString(contado);
                m_cab->Post();
            }
            QString numFactura;
            const QString albaran = CabCampo(QStringLiteral("Numero"))->AsString();
            bool ok = false;
            // The hook replaces the invoicing unit altogether. It has to fill numFactura itself,
            // because the ticket is printed from that number.
            if (FacturarCobro) {
                ok = FacturarCobro(albaran, registro, numFactura);
            } else {
                TpuFacturar facturar(nullptr, m_connection);
                facturar.Albaranes = QStringList{albaran};
                // The invoice is dated today and does not take the date of the note.
                facturar.FechaFactura = CurrentDate();
                facturar.RegistroCaja = registro;
                facturar.AutoContabilizar = true;
                ok = facturar.Execute(true);
                numFactura = facturar.NumFactura;
            }
            if (ok) {
                // Invoiced even when the ticket then fails to print.
                facturado = true;
                if (ImprimirTicketFactura) ImprimirTicketFactura(numFactura);
            }
        }
    } catch (...) {
        // An error from the ticket arrives here with facturado already true, so point-of-sale mode
        // still goes on to a new note before the error is passed on.
        alFinal();
        throw;
    }
    alFinal();
}

// The header is closed before the append, so the previous note is no longer loaded when the new
// record is created.
void TpcEdicionAlbaranesVentas::NuevaVenta()
{
    m_cab->DataSet()->Close();
    m_cab->AppendRecord();
}

// ------------------------------------------------------------ stepping back

bool TpcEdicionAlbaranesVentas::AnularFactura(bool preguntar)
{
    if (preguntar && !WarningYesNo(QStringLiteral("¿Desea anular la factura de este albarán?"), QString(), 2)) return false;
    // Missing rights end in a plain false with no message, so a caller that wants to explain the
    // refusal has to test them itself, as Retroceder does.
    if (!Session().UserCanDelete || !Session().UserRestrictedAreaAccess) return false;
    const QString numFactura = CabCampo(QStringLiteral("NumFactura"))->AsString().trimmed();
    // The state must be exactly 2. A higher one counts as invoiced for printing, but it cannot be
    // undone from here.
    if (numFactura.isEmpty() || CabCampo(QStringLiteral("Estado"))->AsInteger() != 2) RaiseStop(kNoFacturado);
    // Created on first use and kept for later calls, with this object passed as its owner.
    if (!m_ultimoNumeroFactura) m_ultimoNumeroFactura = new TqzGetUltimoNumeroFactura(this, m_connection);
    // Just the last invoice of the series can be undone here: if the last number is 120 and the
    // note has 118, it raises.
    if (m_ultimoNumeroFactura->Execute(CabCampo(QStringLiteral("Serie"))->AsInteger()).trimmed().compare(numFactura, Qt::CaseInsensitive) != 0)
        RaiseStop(QStringLiteral("Ya no es posible anular esta factura desde la \"Entrada de Albaranes\" porque existen "
                                 "facturas posteriores. Si lo desea puede intentar retrocerder la factura desde el modulo "
                                 "Ventas-Facturas-Retroceso."));
    TkxBusyStatus estado(QStringLiteral("Retrocediendo Factura: ") + numFactura);
    bool hecho = false;
    if (RetrocederFactura) {
        hecho = RetrocederFactura(numFactura);
    } else {
        TpuRetrocederFactura retroceso(nullptr, m_connection);
        hecho = retroceso.Ejecutar(numFactura);
    }
    if (!hecho) return false;
    // The note is read again before the edit, so that setting Estado back to 0 starts from the row
    // as the stepping back left it.
    Refrescar();
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    m_cab->Edit();
    CabCampo(QStringLiteral("Estado"))->SetAsInteger(0);
    m_cab->Post();
    return true;
}

// Takes the note back to state 0 and clears the collected amount. It checks neither rights nor the
// current state; Retroceder does both and asks for confirmation before calling it.
void TpcEdicionAlbaranesVentas::RevertirEstado()
{
    TkxBusyStatus estado(QStringLiteral("Retrocediendo Albarán: ") + CabCampo(QStringLiteral("Numero"))->AsString());
    TGuardaAlbaran guarda(m_sinComprobarModificable);
    m_cab->Edit();
    CabCampo(QStringLiteral("Estado"))->SetAsInteger(0);
    CabCampo(QStringLiteral("ImporteCobrado"))->SetAsCurrency(Money());
    m_cab->Post();
}

// What happens depends on the state: 2 undoes the invoice, 1 resets the note after a question, and
// 0 returns at once. A state above 2 matches neither branch and the note is just refreshed.
void TpcEdicionAlbaranesVentas::Retroceder()
{
    if (!Session().UserCanDelete) RaiseStop(kSinPermisoAccion);
    // The hook takes the place of the session test. Its result is not read, so it can refuse only
    // by raising.
    if (ComprobarAccesoRestringido) ComprobarAccesoRestringido();
    else if (!Session().UserRestrictedAreaAccess) RaiseStop(kSinPermisoAccion);
    const int estado = CabCampo(QStringLiteral("Estado"))->AsInteger();
    if (estado == 0) return;
    try {
        TkxBusyStatus espera{QString()};
        if (estado == 2) {
            AnularFactura(true);
        } else if (estado == 1) {
            if (ShowMessageDlgEx(QStringLiteral("¿Confirma Retroceso?"), QString(), TMsgDlgType::mtConfirmation, mbYesNo,
                                 1, false, 0) == mrYes)
                RevertirEstado();
        }
    } catch (...) {
        Refrescar();
        throw;
    }
    Refrescar();
}

} // namespace sales
