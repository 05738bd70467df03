// The receivables of a new invoice: the credit it compensates, the payment
// method by amount, its withholding and early-payment or financing, the
// instalments with their debit account and SEPA mandate, the credit-note
// receivables; the Intrastat checks of a note and the cash-desk collection.
#include "sales/puFacturar.h"
#include "sales/puFacturar_p.h"

#include "documents/kxFacturacionDocumentos.h"
#include "framework/data/kxAuditBatch.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/qzCaja.h"
#include "sales/salesOptions.h"
#include "tax/qzIntrastat.h"

namespace sales {

using namespace facturar;

namespace {

constexpr int kSituacionNormal = 0;
// Written to the Situacion column of a credit receivable. The search in BuscarAbonoPendiente
// spells the same value as a literal in its SQL, so the two must change together.
constexpr int kSituacionAbono = 2;
// Compared with RegimenIVA of the invoice header: under this regime a positive invoice whose
// payment method has no instalments is reported as an error, since it would leave no receivable.
constexpr int kCobRegimenCriterioCaja = 7;
const QString kTipoEfectoAbono = QStringLiteral("Abono");
const QString kCaptionCodigoNC = QStringLiteral("Intrastat - Cód. NC");

// Built on the first call and shared afterwards. The condition names three parameters, but the
// caller passes only client and code, so Params has to supply EMPRESA.
const TLector& LectorCtaPago()
{
    static const TLector l(QStringLiteral("ClientesCtaPago"),
                           {QStringLiteral("NumeroCuenta"), QStringLiteral("Swift"), QStringLiteral("SEPA_TipoMandato"),
                            QStringLiteral("SEPA_ReferenciaMandato"), QStringLiteral("SEPA_FechaFirmaMandato"),
                            QStringLiteral("SEPA_TipoPago"), QStringLiteral("SEPA_FechaCaducidadMandato"),
                            QStringLiteral("SEPA_Sufijo"), QStringLiteral("ContadorUsada"), QStringLiteral("Cancelada")},
                           QStringLiteral("Empresa = :EMPRESA AND Cliente = :CLIENTE AND Codigo = :CODIGO"));
    return l;
}

Variant Nulo() { return Variant(Variant::NullTag{}); }
// Keeps empty text out of the rows: the column gets NULL instead of an empty string.
Variant TextoONulo(const QString& s) { return s.isEmpty() ? Nulo() : Variant(s); }

} // namespace

// The walk along the replacements is done by the shared documents function; the lambda only feeds
// it the minimum and the replacement of each method it asks about. With a minimum of 100 and an
// amount of 60, the method named in SiMinimoCambiarPor is looked at next. A code that FormaPago
// can't find is passed on as nullopt.
QString TpuFacturar::FormaPagoPorImporte(const QString& codigo, Money importe)
{
    return documents::FormaPagoPorImporte(codigo, importe, [this](const QString& actual) -> std::optional<documents::TMinimoFormaPago> {
        const TFila* fp = FormaPago(actual);
        if (!fp) return std::nullopt;
        return documents::TMinimoFormaPago{fp->M("ImporteMinimo"), fp->T("SiMinimoCambiarPor")};
    });
}

// Puts the payment method's withholding into the invoice totals. This can change GetTotal, so
// callers read the total again after the call.
void TpuFacturar::AplicarIRPFFormaPago(const facturar::TFila& formaPago)
{
    if (formaPago.M("PorcIRPF") == Money()) return;
    // A withholding type already on the invoice header wins over the one of the payment method;
    // null and blank both count as no type.
    if (!d->cabecera.Get("TipoIRPF").IsNull() && !d->cabecera.Get("TipoIRPF").ToString().trimmed().isEmpty()) return;
    d->totales.SetPctIRPF(formaPago.M("PorcIRPF"));
    const int calculo = formaPago.I("CalculoIRPF");
    // Only 0 and 1 are accepted as calculation modes; a stored 2, for example, becomes 0.
    d->totales.CalculoIRPF = calculo == 0 || calculo == 1 ? static_cast<uint8_t>(calculo) : 0;
}

// Looks for an open credit receivable of the client's account that the new invoice can absorb, and
// fills abono only when it returns true. Rows made by CrearEfecto for credits in this run qualify
// too, as they carry Cartera 0, Cancelado 0 and Conforme 1.
bool TpuFacturar::BuscarAbonoPendiente(facturar::TFila& abono)
{
    const int serieAbonos = SalesOptions().SerieAbonos;
    // A nonzero SerieAbonos is a series kept for credit notes, and an invoice made in that series
    // compensates nothing. With 0, credits are searched in the invoice's own series.
    if (serieAbonos != 0 && serieAbonos == d->serie) return false;
    // A credit note the run has made is pending too.
    EscribirPendientes();
    static const TLector l(QStringLiteral("Efectos"),
                           {QStringLiteral("Numero"), QStringLiteral("Conforme"), QStringLiteral("ImportePdte"),
                            QStringLiteral("Documento"), QStringLiteral("Comentario")},
                           QStringLiteral("Empresa = :EMPRESA AND Cartera = 0 AND Cuenta = :CUENTA AND Serie = :SERIE AND "
                                          "Situacion = 2 AND Cancelado = 0 ORDER BY Numero"));
    const QList<TFila> filas = l.Leer(
        *d->c, Params({{"CUENTA", d->clienteFila.S("CuentaContable")}, {"SERIE", serieAbonos != 0 ? serieAbonos : d->serie}}));
    // Only the lowest number is considered. If receivable 12 has Conforme 0 and 15 has Conforme 1,
    // the result is false and 15 is not tried.
    if (filas.isEmpty() || filas.first().I("Conforme") != 1) return false;
    abono = filas.first();
    return true;
}

void TpuFacturar::Cobros()
{
    // Planning collects the rows in efectosPendientes and GuardarCobros then hands them to the
    // batch, so the order matters.
    PlanificarCobros();
    GuardarCobros();
}

// Splits on the sign of the total. A positive invoice may absorb a pending credit and then gives
// normal receivables, or a credit one if the credit was larger; a zero or negative total gives
// credit receivables only. ImporteTotal is recomputed on the way because the payment method can
// change the totals.
void TpuFacturar::PlanificarCobros()
{
    documents::TTotalesFra& t = d->totales;
    // Kept because d->formaPago may be replaced by amount further down, while the cash test for
    // credit notes also looks at the method the invoice started with.
    const QString formaPagoInicial = d->formaPago;
    const Money total = t.GetTotal();
    ImporteTotal = total;
    if (total > Money()) {
        TFila abono;
        if (d->compensarAbonos && BuscarAbonoPendiente(abono)) {
            const QString comentario = abono.S("Comentario") + QStringLiteral("Abonado en Factura: ") + d->numero;
            // The audit change and the UPDATE below set the same four columns. A column added to
            // one has to be added to the other, or the audit row will not match what is stored.
            if (TkxDataComponent* efectos = Auditada(QStringLiteral("Efectos")))
                KxAuditChange(*efectos, Variant(abono.I("Numero")), [&](TkxDataComponent& e) {
                    e.FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(1);
                    e.FieldByName(QStringLiteral("FechaCancel"))->SetAsDateTime(CurrentDateTime().date().startOfDay());
                    e.FieldByName(QStringLiteral("Comentario"))->SetAsString(comentario);
                    e.FieldByName(QStringLiteral("CanceladoEnFactura"))->SetAsString(d->numero);
                });
            // Done at once and not left for the batch: the search filters on Cancelado = 0, so the
            // next invoice of the same client in this run can't take this credit again.
            KxPreparedExecute(*d->c,
                              QStringLiteral("UPDATE Efectos SET Cancelado = 1, FechaCancel = :HOY, Comentario = :COMENTARIO, "
                                             "CanceladoEnFactura = :FACTURA WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                              Params({{"HOY", Variant(CurrentDateTime().date())},
                                      {"COMENTARIO", comentario},
                                      {"FACTURA", d->numero},
                                      {"NUMERO", abono.I("Numero")}}));
            d->abono.Importe = abono.M("ImportePdte");
            d->abono.Documento = abono.S("Documento");
        }
        // Credit receivables hold zero or negative amounts, so adding reduces what is owed: a
        // total of 500 with a credit of -120 leaves 380.
        ImporteTotal = total + d->abono.Importe;
        if (!d->formaPago.isEmpty()) {
            // The method is chosen by what remains to be paid after the credit, not by the invoice
            // total: in that example 380 is compared with the minimum.
            d->formaPago = FormaPagoPorImporte(d->formaPago, ImporteTotal);
            const TFila fp = *FormaPago(d->formaPago);
            AplicarIRPFFormaPago(fp);
            t.SetPorcFinan(fp.M("Financiacion"));
            // Withholding and financing have just changed the totals, so the amount is taken
            // afresh. The method is not chosen again for the new amount.
            ImporteTotal = t.GetTotal() + d->abono.Importe;
            // The credit can exceed the invoice: 500 with a credit of -700 leaves -200, which goes
            // to the last branch as a new credit receivable.
            if (ImporteTotal > Money()) {
                if (fp.I("NumeroPlazos") < 1) {
                    if (d->cabecera.Get("RegimenIVA").ToInt() == kCobRegimenCriterioCaja)
                        Error(QStringLiteral("Las Facturas en Regimen de \"Criterio IVA de Caja\" es obligario crear un efecto en "
                                             "Cartera. Revisar la Forma de Pago"));
                } else {
                    // The mandate check runs once per instalment, not once per invoice, because
                    // each receivable counts as a use of the debit account and needs its own
                    // first-use answer. Receivables are numbered from 1.
                    const QList<std::pair<QDate, Money>> plazos = Plazos(fp, ImporteTotal);
                    for (int i = 0; i < plazos.size(); ++i) {
                        CheckMandatosSEPA();
                        CrearEfecto(i + 1, d->tipoEfecto, kSituacionNormal, plazos.at(i).second, plazos.at(i).first);
                    }
                }
            } else {
                // The unused rest stays available as a credit due on the invoice date. No mandate
                // is looked up, as CrearEfecto leaves the bank data out of credit rows.
                CrearEfecto(1, kTipoEfectoAbono, kSituacionAbono, ImporteTotal, d->fecha);
            }
        } else {
            // Without a payment method there is no plan to split by, so one receivable for the
            // whole amount falls due on the invoice date.
            CheckMandatosSEPA();
            CrearEfecto(1, d->tipoEfecto, kSituacionNormal, ImporteTotal, d->fecha);
        }
        return;
    }
    // A credit note, or an invoice of 0.
    const TFila* fp = nullptr;
    // Without a payment method fp stays null, and the test below then ends in a single credit
    // receivable.
    if (!d->formaPago.isEmpty()) {
        d->formaPago = FormaPagoPorImporte(d->formaPago, ImporteTotal);
        fp = FormaPago(d->formaPago);
        AplicarIRPFFormaPago(*fp);
        ImporteTotal = t.GetTotal();
    }
    const QString contado = SalesOptions().FormaPagoContado;
    // The cash customer, an invoice that started with the cash method, no method, or a method
    // without instalments all give one credit dated as the invoice. The null test has to come
    // before fp is read.
    if (d->cliente == masters::RegistroEmpresaActiva().TPVClienteContado || formaPagoInicial == contado || !fp ||
        fp->I("NumeroPlazos") < 1) {
        CrearEfecto(1, kTipoEfectoAbono, kSituacionAbono, ImporteTotal, d->fecha);
        return;
    }
    // Otherwise the credit is spread over the due dates a normal invoice with this method would
    // have, its amounts being zero or negative.
    const QList<std::pair<QDate, Money>> plazos = Plazos(*fp, ImporteTotal);
    for (int i = 0; i < plazos.size(); ++i) {
        CheckMandatosSEPA();
        CrearEfecto(i + 1, kTipoEfectoAbono, kSituacionAbono, plazos.at(i).second, plazos.at(i).first);
    }
}

// Prepares d->mandato for the CrearEfecto call that follows and counts the use on the run's copy
// of the debit account. It must be called before each receivable that is to carry a mandate.
void TpuFacturar::CheckMandatosSEPA()
{
    // Cleared first, so that an invoice without a debit account doesn't inherit the mandate of the
    // previous one.
    d->mandato = TMandato();
    const QString cta = d->cabecera.Get("CtaPago").IsNull() ? QString() : d->cabecera.Get("CtaPago").ToString().trimmed();
    if (cta.isEmpty()) return;
    // The account as this run left it (read once a run, written once an
    // invoice by GuardarCobros).
    const QString clave = QString::number(d->cliente) + u'|' + cta;
    // The key joins client and account code: client 430 with account 2 gives "430|2". The same
    // code under another client is a separate entry.
    auto it = d->cuentas.find(clave);
    if (it == d->cuentas.end()) {
        TCuentaPago nueva;
        nueva.Fila = LectorCtaPago().Uno(*d->c, Params({{"CLIENTE", d->cliente}, {"CODIGO", cta}}));
        if (nueva.Fila.Vacia())
            throw EkxDCRecordNotFound(
                QStringLiteral("La clave \"%1; %2\" no existe en la tabla \"Clientes Cuentas Pago\".").arg(d->cliente).arg(cta));
        nueva.Cliente = d->cliente;
        nueva.Codigo = cta;
        // Use count, cancellation and expiry are copied out because the run changes them. Fila
        // keeps the values as read, so later tests must use the copies.
        nueva.Usos = nueva.Fila.I("ContadorUsada");
        nueva.Cancelada = nueva.Fila.I("Cancelada");
        nueva.Caducidad = nueva.Fila.D("SEPA_FechaCaducidadMandato");
        it = d->cuentas.insert(clave, nueva);
    }
    TCuentaPago& cuenta = it.value();
    const TFila& fila = cuenta.Fila;
    const QString p = QStringLiteral("Albarán: ") + (d->albaranes.isEmpty() ? QString() : d->albaranes.last());
    const QString referencia = fila.T("SEPA_ReferenciaMandato");
    const QDate firma = fila.D("SEPA_FechaFirmaMandato");
    // A reference without a signature date only warns; the receivable is still prepared, but its
    // use will not extend the expiry below.
    if (!referencia.isEmpty() && !firma.isValid())
        Incidences().Add(p + QStringLiteral(" En el Cód. Domiciliación:  ") + cta + QStringLiteral(" no hay la fecha de la firma del mandato SEPA"),
                         kxIncidenceWarning);
    if (cuenta.Cancelada == 1)
        Error(p + QStringLiteral(" No puede utilizar el Cód. Domiciliación:  ") + cta + QStringLiteral(" porque esta Cancelado"));
    // The expiry day itself already counts as expired: a mandate that ends on the invoice date is
    // refused.
    if (cuenta.Caducidad.isValid() && cuenta.Caducidad <= FechaFactura)
        Error(p + QStringLiteral(" El Cód. Domiciliación:  ") + cta + QStringLiteral(" esta caducado"));
    TMandato& m = d->mandato;
    m.NumeroCuenta = fila.S("NumeroCuenta");
    m.Swift = fila.S("Swift");
    m.FechaFirma = firma;
    m.TipoPago = fila.I("SEPA_TipoPago");
    m.TipoMandato = fila.I("SEPA_TipoMandato");
    m.Referencia = referencia;
    m.Sufijo = fila.S("SEPA_Sufijo");
    // Without a mandate reference the bank data above still reaches the receivable, but no use is
    // counted and the account is not rewritten.
    if (referencia.isEmpty()) return;
    ++cuenta.Usos;
    // With a stored count of 0 and three instalments, the first call reaches 1 and sets PrimerUso;
    // the next two reach 2 and 3 on a freshly cleared mandate and leave it unset.
    if (cuenta.Usos == 1 && m.TipoPago == 0) m.PrimerUso = true;
    // A one-off mandate is spent by this receivable. The next one on the same account in the run
    // meets the cancelled check above.
    if (m.TipoPago == 1) cuenta.Cancelada = 1;
    // Each use of a signed mandate moves its expiry to 36 months after the invoice date, in line
    // with the SEPA rule that a mandate lapses after that time without collections.
    if (firma.isValid()) cuenta.Caducidad = FechaFactura.addMonths(36);
    cuenta.Cambiada = true;
}

// Queues one receivable row in memory; nothing is inserted here. Credits get no payment method,
// account or mandate, whatever d->mandato holds.
void TpuFacturar::CrearEfecto(int vencimiento, const QString& tipoEfecto, int situacion, Money importe, const QDate& vto)
{
    // The run holds the company's bill numbering from its first bill on.
    if (!d->ultimoEfecto) d->ultimoEfecto = portfolio::SiguienteNumeroEfecto(*d->c, CurrentCompany()) - 1;
    // The stored value is the last number used: if the next free one is 501, it starts at 500,
    // this bill takes 501 and the following one 502, with no further query.
    const int numero = ++*d->ultimoEfecto;
    const TRegistro& h = d->cabecera;
    bool esNumero = false;
    // A salesperson code that is not a whole number leaves VendedorComprador null.
    const int agente = d->vendedor.toInt(&esNumero);
    const TMandato& m = d->mandato;
    const bool normal = situacion != kSituacionAbono;
    // SEPA sequence type: OOFF for a one-off mandate, FRST for the first use of a recurring one,
    // RCUR otherwise. Credit rows keep RCUR.
    QString adeudo = QStringLiteral("RCUR");
    if (normal) {
        if (m.TipoPago != 0) {
            adeudo = QStringLiteral("OOFF");
        } else if (m.PrimerUso) {
            adeudo = QStringLiteral("FRST");
            // Cleared once used, so another receivable created without a new mandate check can't
            // be marked as first again. The reference m sees the change too.
            d->mandato.PrimerUso = false;
        }
    }
    // Read once so that the creation and update stamps of the row are identical.
    const QDateTime ahora = CurrentDateTime();
    // In the order of ColumnasEfecto().
    d->efectosPendientes << VariantList{
        CurrentCompany(),
        numero,
        0,
        0,
        0,
        d->numero,
        d->numero,
        vencimiento,
        situacion,
        d->serie,
        d->cliente,
        d->clienteFila.V("CuentaContable"),
        h.Get("Nombre"),
        h.Get("Moneda"),
        h.Get("Cotizacion"),
        importe,
        importe,
        Variant(d->fecha),
        Variant(vto),
        TextoONulo(tipoEfecto),
        esNumero ? Variant(agente) : Nulo(),
        normal ? TextoONulo(d->formaPago) : Nulo(),
        normal ? TextoONulo(m.NumeroCuenta) : Nulo(),
        normal ? TextoONulo(m.Swift) : Nulo(),
        normal && m.FechaFirma.isValid() ? Variant(m.FechaFirma) : Nulo(),
        normal ? m.TipoPago : 0,
        adeudo,
        normal ? m.TipoMandato : 0,
        normal ? TextoONulo(m.Referencia) : Nulo(),
        normal && !m.Referencia.isEmpty() ? m.Sufijo : masters::RegistroEmpresaActiva().SEPA_Sufijo,
        TextoONulo(d->proyecto),
        1,
        ahora,
        ahora,
        CurrentUserNumber()};
    // The order of creation is kept, because RegistrarCaja takes the last number.
    d->efectos << numero;
}

namespace facturar {

// Column names for the rows queued by CrearEfecto, matched by position only: 35 names for 35
// values. Adding, removing or moving a column here requires the same change there, or values land
// in the wrong columns.
const QStringList& ColumnasEfecto()
{
    static const QStringList columnas{
        QStringLiteral("Empresa"),        QStringLiteral("Numero"),         QStringLiteral("Cartera"),
        QStringLiteral("Cancelado"),      QStringLiteral("Estado"),         QStringLiteral("Documento"),
        QStringLiteral("Factura"),        QStringLiteral("NumeroVto"),      QStringLiteral("Situacion"),
        QStringLiteral("Serie"),          QStringLiteral("ClienteProveedor"), QStringLiteral("Cuenta"),
        QStringLiteral("Nombre"),         QStringLiteral("Moneda"),         QStringLiteral("Cotizacion"),
        QStringLiteral("ImporteInicial"), QStringLiteral("ImportePdte"),    QStringLiteral("FechaFra"),
        QStringLiteral("FechaVto"),       QStringLiteral("TipoEfecto"),     QStringLiteral("VendedorComprador"),
        QStringLiteral("FormaPago"),      QStringLiteral("CCC"),            QStringLiteral("Swift"),
        QStringLiteral("SEPA_FechaFirmaMandato"), QStringLiteral("SEPA_TipoPago"), QStringLiteral("SEPA_TipoAdeudo"),
        QStringLiteral("SEPA_TipoMandato"), QStringLiteral("SEPA_ReferenciaMandato"), QStringLiteral("SEPA_Sufijo"),
        QStringLiteral("Proyecto"),       QStringLiteral("Conforme"),       QStringLiteral("FechaCreado"),
        QStringLiteral("FechaActualizado"), QStringLiteral("Operador")};
    return columnas;
}

} // namespace facturar

// The invoice's receivables join the rows to write; the debit accounts
// are written once a run, before its commit (EscribirCuentas).
void TpuFacturar::GuardarCobros()
{
    d->pendientes.Efectos << d->efectosPendientes;
    // Without this the next invoice would queue these rows a second time.
    d->efectosPendientes.clear();
}

// Each debit account the run used, as the run leaves it, stamped as a save
// of the account stamps it; audited, with the row of that change.
void TpuFacturar::EscribirCuentas()
{
    for (TCuentaPago& cuenta : d->cuentas) {
        // Accounts that were only looked up, for instance without a mandate reference, are left
        // untouched.
        if (!cuenta.Cambiada) continue;
        // Taken by each account as its save takes it, just before its
        // audit row (which leaves out a stamp of the second it is written).
        const QDateTime ahora = QDateTime::currentDateTime();
        // An account without a valid expiry stores NULL; the audit branch clears its field for the
        // same reason.
        const Variant caducidad = cuenta.Caducidad.isValid() ? Variant(cuenta.Caducidad) : Nulo();
        if (TkxDataComponent* cuentas = Auditada(QStringLiteral("ClientesCtaPago")))
            KxAuditChange(*cuentas, VarArrayOf({Variant(cuenta.Cliente), Variant(cuenta.Codigo)}), [&](TkxDataComponent& c) {
                c.FieldByName(QStringLiteral("ContadorUsada"))->SetAsInteger(cuenta.Usos);
                c.FieldByName(QStringLiteral("Cancelada"))->SetAsInteger(cuenta.Cancelada);
                TField* f = c.FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"));
                if (cuenta.Caducidad.isValid()) f->SetAsDateTime(cuenta.Caducidad.startOfDay());
                else f->Clear();
                c.FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(ahora);
                c.FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
            });
        // Writes final values, not increments: an account read with 4 uses and used three times in
        // the run is saved with 7.
        KxPreparedExecute(*d->c,
                          QStringLiteral("UPDATE ClientesCtaPago SET ContadorUsada = :USOS, Cancelada = :CANCELADA, "
                                         "SEPA_FechaCaducidadMandato = :CADUCIDAD, Actualizado = :AHORA, Operador = :OPERADOR "
                                         "WHERE Empresa = :EMPRESA AND Cliente = :CLIENTE AND Codigo = :CODIGO"),
                          Params({{"USOS", cuenta.Usos},
                                  {"CANCELADA", cuenta.Cancelada},
                                  {"CADUCIDAD", caducidad},
                                  {"AHORA", Variant(ahora)},
                                  {"OPERADOR", CurrentUserNumber()},
                                  {"CLIENTE", cuenta.Cliente},
                                  {"CODIGO", cuenta.Codigo}}));
        // A second call writes nothing for this account unless CheckMandatosSEPA has counted
        // another use in between.
        cuenta.Cambiada = false;
    }
}

// Gathers what the shared calculation needs: the instalment plan from the payment method, and from
// the client the payment days, holidays and extension. Dates are counted from the invoice date.
QList<std::pair<QDate, Money>> TpuFacturar::Plazos(const facturar::TFila& formaPago, Money importe)
{
    const TFila& cliente = d->clienteFila;
    return documents::PlazosFactura(
        importe, d->fecha, {formaPago.I("NumeroPlazos"), formaPago.I("PrimerPlazo"), formaPago.I("RestoPlazos")},
        {cliente.I("DiaPago1"), cliente.I("DiaPago2"), cliente.I("DiaPago3"), cliente.S("Vacaciones"), cliente.I("Prorroga")});
}

// A note not marked for declaration passes at once. Otherwise the header is tested first and then
// the lines in order; the tax checks report a problem by throwing, which is turned into an error
// and a false result.
bool TpuFacturar::CheckCamposAlbaran(const facturar::TNota& nota)
{
    const TFila& cab = nota.Cab;
    if (cab.I("IntrastatDeclarar") != 1) return true;
    // Declared outside the try so the handler can name the failing line. It is still empty while
    // the header is tested, so header errors carry no line.
    QString prefijo; // of the line under test
    try {
        tax::CheckIntrastatCabecera(cab.S("IncotermsCodigo"), cab.S("IntrastatNaturaleza"), cab.S("IntrastatModoTransporte"),
                                    cab.S("IntrastatPuerto"));
        for (const TFila& l : nota.Lineas) {
            prefijo = QStringLiteral("Nº de Línea: ") + QString::number(l.I("Linea")) + QStringLiteral(" - Producto: ") +
                      l.S("Descripcion") + QStringLiteral(". ");
            // A product line without its NC code gives a warning and skips the remaining checks,
            // so it does not make the note fail. A line without a product goes on to the full
            // check.
            if (!l.T("Producto").isEmpty() && l.T("IntrastatCodigoNC").isEmpty()) {
                Incidences().Add(prefijo + QStringLiteral("No se ha rellenado el campo ") + kCaptionCodigoNC, kxIncidenceWarning);
                continue;
            }
            tax::CheckIntrastatLinea(l.S("IntrastatCodigoNC"), l.S("IntrastatPaisOrigen"), l.I("IntrastatRegimenEstadistico"),
                                     l.M("Unidades"), l.M("Cantidad"), l.M("Importe"), l.M("IntrastatUnidadSuplementaria"),
                                     l.M("IntrastatMasaNeta"), l.M("IntrastatImporteFacturado"), l.M("IntrastatValorEstadistico"));
        }
    } catch (const EkxBase& e) {
        // The first failure ends the loop, so later lines are not examined.
        Error(prefijo + e.Message());
        return false;
    }
    return true;
}

void TpuFacturar::RegistrarCaja()
{
    EscribirPendientes(); // the desk reads the invoice's bill
    // For an invoice with bills 501 to 503 the desk gets 503, and 0 when no receivable was
    // created.
    RegistroCaja.Efecto = d->efectos.isEmpty() ? 0 : d->efectos.last();
    // Created at the first collection and reused by later ones, on the run's connection, so that
    // it sees the rows just written and not yet committed.
    if (!d->caja) d->caja = std::make_unique<portfolio::TqzCaja>(nullptr, d->c);
    d->caja->Registrar(RegistroCaja);
}

} // namespace sales
