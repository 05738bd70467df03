/*
 * Defines the sales invoice header and its sub-tables for delivery notes, VAT and commissions, and
 * keeps invoice numbers in a sortable order. Each post turns the number into a text key with
 * OrdenNumeroFactura and stores it in NumeroOrden. The search for the last number of a series and
 * the check of date order both compare that key instead of the number itself, and work within the
 * current company and one series. The header can look up the last number with a query made for the
 * call, while TqzGetUltimoNumeroFactura keeps its own query for repeated use; both run the same
 * SQL through the same helper.
 */
#include "sales/dmFacturasVentas.h"

#include "documents/kxLineasDocumentos.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/salesDocumentos_p.h"
#include "sales/salesFields_p.h"
#include "sales/salesSchema.h"

#include <QDateTime>

namespace sales {

// The rows of this unit's own tables.
namespace campos_facturas {
using namespace fields;

// In the lists of texts the leading "|" is a separator and the texts count from 0, so "||NIF|..."
// leaves 0 blank and makes NIF 1. Where a row also has an upper limit, it is the number of the
// last text: TipoNIF has eight texts, 0 to 7, and the limit 7. A text added at the end of such a
// row therefore needs its limit raised too. The stored values are these positions, so inserting or
// reordering texts would change the meaning of existing invoices. The last two rows describe
// calculated fields that DefineFields adds.
const TDocField kFacturasVentasFields[] = {
    {inAny, "Numero", "Numero", fRequired | fCode, 10, nullptr, "TqzVE401"},
    {inAny, "Serie", "Serie", fRequired | fSerie, 3},
    {inAny, "Fecha", "Fecha Factura", fRequired, -1},
    {inAny, "Estado", "Estado", 0, -1, nullptr, nullptr, nullptr, nullptr, "|Retrocedida|Facturada|Impresa|Contabilizada|Histórico"},
    {inAny, "Cliente", "Cliente", fRequired, 8, nullptr, "TqzVE010"},
    {inAny, "Nombre", "Nombre Cliente", fWords, 35},
    {inAny, "NombreFiscal", "Nombre Fiscal", fWords, 35},
    {inAny, "Direc1", "Dirección 1", 0, -1},
    {inAny, "Direc2", "Dirección 2", 0, -1},
    {inAny, "Poblacion", "Población", 0, -1},
    {inAny, "CPostal", "C. Postal", 0, -1, nullptr, "TqzGN039B"},
    {inAny, "ClienteEstado", "Provincia", fCode | fNullBlank, -1},
    {inAny, "Pais", "País", fCode | fNullBlank, -1, "TluPaises"},
    {inAny, "Responsable", "Responsable", 0, -1},
    {inAny, "NIF", "NIF", 0, -1},
    {inAny, "Proyecto", "Proyecto", fCode | fNullBlank, -1, "TluProyectos", "TqzPY010"},
    {inAny, "MetodoFacturacion", "Metodo Facturación", 0, -1, nullptr, nullptr, nullptr, nullptr, "|Normal|Certificación a Origen"},
    {inAny, "FormaPago", "Forma Pago", fRequired | fCode | fNullBlank, -1, "TluFormasPago"},
    {inAny, "CtaPago", "Cta. Pago", fCode | fNullBlank, -1, "TluClientesCtaPago", nullptr, nullptr, "Cliente"},
    {inAny, "PagoTarjetaTipo", "Tipo Tarjeta", 0, -1},
    {inAny, "PagoTarjetaNumero", "Numero Tarjeta", 0, -1},
    {inAny, "PagoTarjetaTitular", "Titular Tarjeta", 0, -1},
    {inAny, "PagoTarjetaCaduca", "Tarjeta Caduca", 0, -1},
    {inAny, "RegimenIVA", "Régimen IVA", 0, -1, nullptr, nullptr, nullptr, nullptr, "|Normal|Con Recargo|Exento|Especial|Intracomunitario|Exportación|Inv. Sujeto Pasivo|Criterio de Caja|Agencias de Viaje"},
    {inAny, "GrupoContable", "Grupo Contable", fCode | fNullBlank, -1, "TluGruposContablesNegocio"},
    {inAny, "Moneda", "Moneda", fCode | fNullBlank, -1, "TluMonedas"},
    {inAny, "Cotizacion", "Cotización", 0, -1, nullptr, nullptr, "FmtCotizacion"},
    {inAny, "MonedaDecimales", "Decimales Moneda", 0, -1},
    {inAny, "PreciosConIVAIncluido", "Impuestos Incluidos", fSiNo | fReadOnly, -1},
    {inAny, "ImporteDtos", "Importe Dtos.", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteNeto", "Importe Neto", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteIVA", "Importe IVA", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "PorcFinan", "% Financiación", 0, -1, nullptr, nullptr, "FmtDtos"},
    {inAny, "TipoIRPF", "Tipo IRPF", fCode | fNullBlank, -1, "TluTiposIRPF"},
    {inAny, "CalculoIRPF", "Tipo Calculo IRPF", 0, 12, nullptr, nullptr, nullptr, nullptr, "|Base Imponible|Base Imp. + Cuota IVA"},
    {inAny, "GrupoIRPF", "Grupo IRPF", 0, 12, nullptr, nullptr, nullptr, nullptr, "||Profesionales|Alquileres|Agricolas y Ganaderas|Estimación Objetiva|Consejeros|Intereses de préstamos no bancarios|Atribución de cargos"},
    {inAny, "PorcIRPF", "% IRPF", 0, -1, nullptr, nullptr, "FmtPorcImptos"},
    {inAny, "ImporteIRPF", "Importe IRPF", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteFinan", "Imp. Financiación", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteSuplidos", "Importe Suplidos", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteIPV", "Importe Impto. Especial (RAEE/IBEE/PV, ...)", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "TotalFactura", "Total Factura", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteCobrado", "Importe Cobrado", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteCobradoACuenta", "Importe Cobrado a Cuenta", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "ImporteAbonado", "Importe Abonado", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "FacturaAbonada", "Factura Abonada", 0, -1},
    {inAny, "CosteDL", "Coste (DL)", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
    {inAny, "Comision", "Comisión", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {inAny, "CopiasImpresas", "Copias Impresas", fReadOnly, -1},
    {inAny, "FechaPrimeraImpr", "Fecha Primera Impresión", fReadOnly, -1},
    {inAny, "FechaUltimaImpr", "Fecha Ultima Impresión", fReadOnly, -1},
    {inAny, "EDINumRelacion", "EDI Nº Relación", fNullBlank, -1},
    {inAny, "EDIFechaRelacion", "EDI Fecha Relación", fNullBlank, -1},
    {inAny, "EDIFechaEnvio", "EDI Fecha Envio", fNullBlank, -1},
    {inAny, "PuntoOperacional", "EDI Punto Operacional", fCode | fNullBlank, -1, "TluPuntosOperacionales"},
    {inAny, "CentralCompras", "Central de Compras", fCode | fNullBlank, -1, "TluCentralesCompra"},
    {inAny, "CertificacionNum", "Certificación Núm.", 0, -1},
    {inAny, "CertificacionTexto", "Certificación Texto", 0, -1},
    {inAny, "AsientoEjercicio", "Asiento Ejercicio", fReadOnly, -1},
    {inAny, "AsientoNumero", "Asiento Número", fReadOnly, -1},
    {inAny, "TipoNIF", "Tipo Identificación Fiscal", 0, 12, nullptr, nullptr, nullptr, nullptr, "||NIF|NIF-IVA (Intracomunitario)|Pasaporte|Doc. Oficial Identif. País Residencia|Cert. Residencia Fiscal|Otro|No Censado", nullptr, kSinLimite, 7},
    {inAny, "TipoFiscal", "Tipo Fiscal", 0, 12, nullptr, nullptr, nullptr, nullptr, "||Persona Física|Jurídica", nullptr, kSinLimite, 2},
    {inAny, "TipoResidenciaFiscal", "Tipo Residencia Fiscal", 0, 12, nullptr, nullptr, nullptr, nullptr, "|Residente|Unión Europea|Extranjero", nullptr, kSinLimite, 2},
    {inAny, "PersonaFisicaNombre", "Persona Física Nombre", 0, -1},
    {inAny, "PersonaFisicaApellido1", "Persona Física Apellido 1", 0, -1},
    {inAny, "PersonaFisicaApellido2", "Persona Física Apellido 2", 0, -1},
    {inAny, "eFacturaTipo", "Tipo eFactura", 0, 12, nullptr, nullptr, nullptr, nullptr, "||PDF|Factura-e 3.2", nullptr, kSinLimite, 2},
    {inAny, "eFacturaCAFiscal", "eFactura Centro Adm. Fiscal", fCode | fNullBlank, -1, "TluCentrosAdministrativos"},
    {inAny, "eFacturaCAReceptor", "eFactura Centro Adm. Receptor", fCode | fNullBlank, -1, "TluCentrosAdministrativos"},
    {inAny, "eFacturaCAPagador", "eFactura Centro Adm. Pagador", fCode | fNullBlank, -1, "TluCentrosAdministrativos"},
    {inAny, "eFacturaCAComprador", "eFactura Centro Adm. Comprador", fCode | fNullBlank, -1, "TluCentrosAdministrativos"},
    {inAny, "DescripcionOperacion", "Descripción Operación", fNullBlank | fLongText, -1},
    {inAny, "Observaciones", "Observaciones", 0, -1},
    {inAny, "FechaCreado", "Fecha Creada", fReadOnly, -1},
    {inAny, "FechaActualizado", "Fecha Actualizada", fReadOnly, -1},
    {inAny, "Operador", "Operador", fReadOnly, -1, "TluUsuarios"},
    {inAny, "LibreTexto1", "Libre Texto 1", 0, -1},
    {inAny, "LibreTexto2", "Libre Texto 2", 0, -1},
    {inAny, "LibreFecha1", "Libre Fecha", 0, -1},
    {inAny, "LibreEntero1", "Libre Entero", 0, -1},
    {inAny, "LibreNumerico1", "Libre Numérico", 0, -1},
    {inAny, "CALImporteTotal", "Importe Total", 0, -1, nullptr, nullptr, "FmtMoneda", nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
    {inAny, "CALImporteTotalDL", "Importe Total (DL)", 0, -1, nullptr, nullptr, "FmtMoneda", nullptr, nullptr, nullptr, kSinLimite, kSinLimite, true},
};

// Each row holds one tax type of an invoice, with the VAT and the surcharge kept apart as a rate
// and an amount over the same base.
const TDocField kFacturasVentasIVAFields[] = {
    {inAny, "Numero", "No. Factura", 0, -1},
    {inAny, "Tipo", "Tipo", 0, -1},
    {inAny, "Base", "Base", 0, 10, nullptr, nullptr, "FmtMoneda"},
    {inAny, "PorcIVA", "% IVA", 0, 5, nullptr, nullptr, "FmtPorcImptos"},
    {inAny, "CuotaIVA", "Cuota IVA", 0, 10, nullptr, nullptr, "FmtMoneda"},
    {inAny, "PorcRE", "% RE", 0, 5, nullptr, nullptr, "FmtPorcImptos"},
    {inAny, "CuotaRE", "Cuota RE", 0, 10, nullptr, nullptr, "FmtMoneda"},
};

// These rows only tie an invoice to its delivery notes. The lines themselves stay with the notes,
// and TqcFacturasVentasLineas reaches them through this table.
const TDocField kFacturasVentasAlbaFields[] = {
    {inAny, "Numero", "Factura", fRequired | fCode, 10},
    {inAny, "NumAlbaran", "Albarán", 0, 10},
};

const TDocField kFacturasVentasComiFields[] = {
    {inAny, "Numero", "No. Factura", 0, -1},
    {inAny, "Linea", "Línea", 0, -1},
    {inAny, "Vendedor", "Vendedor", 0, -1},
    {inAny, "Base", "Base Comisión", 0, -1},
    {inAny, "PorcComision", "% Comisión", 0, -1},
    {inAny, "ImporteComision", "Importe Comisión", 0, -1},
    {inAny, "Pendiente", "Pendiente", 0, -1},
};

} // namespace campos_facturas

namespace {

// The number and date of the invoice with the highest sort key of a series.
QStringList UltimoNumeroSQL()
{
    // The highest NumeroOrden is sought rather than the highest Numero, because as plain text "A9"
    // would sort after "A10". Company and series limit both the inner and the outer query: without
    // them outside, an invoice of another series with the same key could be returned. Each use has
    // its own parameter name, so all four must be filled.
    return {QStringLiteral("SELECT Numero, Fecha FROM FacturasVentas"),
            QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Serie = :PARAM_SERIE AND NumeroOrden ="),
            QStringLiteral("    (SELECT MAX(NumeroOrden) FROM FacturasVentas"),
            QStringLiteral("     WHERE Empresa = :PARAM_EMPRESA2 AND Serie = :PARAM_SERIE2)")};
}

// Fills the four parameters, runs the query again and reads its first row. A series with no
// invoices gives an empty number and an invalid date. The date is optional: pass null when it is
// not wanted.
QString RunUltimoNumero(TkxQuery& q, int serie, QDate* fecha)
{
    // The company is read on every run, so a query that is kept open for reuse follows a change of
    // company.
    const int empresa = CurrentCompany();
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA2")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PARAM_SERIE")).SetAsInteger(serie);
    q.ParamByName(QStringLiteral("PARAM_SERIE2")).SetAsInteger(serie);
    RerunQuery(q);
    // Emptiness is tested before the field is read, and a null date also comes back as an invalid
    // QDate.
    if (fecha) *fecha = q.IsEmpty() || q.Fields()[1]->IsNull() ? QDate() : q.Fields()[1]->AsDateTime().date();
    return q.IsEmpty() ? QString() : q.Fields()[0]->AsString();
}

} // namespace

// Builds a key whose text order is the order people expect of invoice numbers. Each run of digits
// gets its length in front, so a shorter number sorts before a longer one: "A9" becomes "A0109"
// and "A10" becomes "A0210" before the final step. Keys are stored on posting and compared with
// newly built ones, so any change to this method requires NumeroOrden to be recalculated for all
// existing invoices.
QString OrdenNumeroFactura(const QString& numero)
{
    QString key;
    // Outer blanks and letter case do not count: " a10 " and "A10" give the same key.
    const QString text = numero.trimmed().toUpper();
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            key += text[i++];
            continue;
        }
        // Takes the whole run of digits at once, since its length is needed before the digits can
        // be written.
        qsizetype end = i;
        while (end < text.size() && text[end].isDigit()) ++end;
        // Leading zeros are dropped so that "A0010" and "A10" share the key "A0210"; they would
        // otherwise differ in length and sort apart. One digit is always left, so "000" becomes
        // "0" and is written as "010".
        QString digits = text.mid(i, end - i);
        while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
        // The length takes two digits, which keeps the order right for runs of up to 99 digits.
        // Runs of equal length then compare digit by digit.
        key += QStringLiteral("%1").arg(digits.size(), 2, 10, QLatin1Char('0')) + digits;
        // Continues after the run, so a number with several runs, such as "24/105", gets a length
        // for each: "0224/03105".
        i = end;
    }
    // Every byte becomes two hexadecimal characters, which keeps the byte order and leaves only
    // 0-9 and A-F for the database to compare. "A10", as "A0210", ends as "4130323130". The key is
    // thus at least twice as long as the text built above, which matters for the width of the
    // column.
    return QString::fromLatin1(key.toUtf8().toHex().toUpper());
}

// ------------------------------------------------------------ header

void TdcFacturasVentas::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentas"));
}

void TdcFacturasVentas::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas Cabeceras"));
    AuditFieldNames = QStringLiteral("Cliente;Fecha");
    // Both calculated fields are created before ApplyFields, because the field table has rows for
    // them with their labels and money format.
    AddField(QStringLiteral("CALImporteTotal"), TFieldType::BCD);
    AddField(QStringLiteral("CALImporteTotalDL"), TFieldType::BCD);
    fields::ApplyFields(*this, campos_facturas::kFacturasVentasFields, fields::inAny);
    // The sort key means nothing to a user and is rewritten on every post, so it is kept out of
    // view.
    FieldByName(QStringLiteral("NumeroOrden"))->SetVisible(false);
}

void TdcFacturasVentas::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The time is taken once, so a new invoice has exactly the same creation and update time until
    // it is posted.
    const QDateTime now = QDateTime::currentDateTime();
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(now);
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(now);
    // An exchange rate of 1 suits an invoice in the company's own currency, and gives the
    // calculated total in DL a usable rate from the start.
    FieldByName(QStringLiteral("Cotizacion"))->SetAsFloat(1);
    // Zero selects the first text of each list in the field table, for instance "Normal" for
    // MetodoFacturacion and the blank one for GrupoIRPF.
    for (const char* name : {"Estado", "MetodoFacturacion", "CertificacionNum", "CalculoIRPF", "GrupoIRPF"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

void TdcFacturasVentas::BeforePost()
{
    docs::RecortarTarjeta(*this);
    // The key is rebuilt on every post, not just on the first, so that it follows a corrected
    // number. Rows written by a route that skips this method need NumeroOrden set in the same way,
    // or the searches by key will misplace them.
    FieldByName(QStringLiteral("NumeroOrden"))->SetAsString(OrdenNumeroFactura(FieldByName(QStringLiteral("Numero"))->AsString()));
    // Update time and user are stamped on every post; unlike the header of quotes and orders,
    // there is no switch here to keep the old ones.
    FieldByName(QStringLiteral("FechaActualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

void TdcFacturasVentas::OnCalcFields()
{
    const auto cur = [this](const char* name) { return FieldByName(QString::fromLatin1(name))->AsCurrency(); };
    // The total is worked out from the separate amounts and does not read the stored TotalFactura
    // field.
    const Money total = products::CalcTotalFactura(cur("ImporteNeto"), cur("ImporteIVA"), cur("ImporteIRPF"),
                                                   cur("ImporteFinan"), cur("ImporteSuplidos"));
    FieldByName(QStringLiteral("CALImporteTotal"))->SetAsCurrency(total);
    // The second total converts the first with the invoice's exchange rate and takes the decimals
    // of the active company, not those of the invoice's currency.
    FieldByName(QStringLiteral("CALImporteTotalDL"))
        ->SetAsCurrency(documents::CalcImporteTotalDL(total, FieldByName(QStringLiteral("Cotizacion"))->AsFloat(),
                                           masters::RegistroEmpresaActiva().Decimales));
}

bool TdcFacturasVentas::DoNavigate(int direction)
{
    return NavigateByKey(direction);
}

// Makes a new query on this component's connection for each call, so the record loaded here is not
// disturbed. An empty text means the series has no invoices yet.
QString TdcFacturasVentas::GetUltimoNumero(int serie)
{
    TkxQuery q;
    q.SetConnection(Connection());
    q.SetSQL(UltimoNumeroSQL());
    return RunUltimoNumero(q, serie, nullptr);
}

// Tells whether a number can fill a gap in a series without breaking the order of dates. With F-10
// of 1 March and F-12 of 5 March, F-11 is accepted from 1 to 5 March and refused on 6 March. The
// number must lie between existing ones: the first or the next new number of a series gives false,
// as does one already in use.
bool TdcFacturasVentas::CheckOrdenCronologico(int serie, const QString& numero, const QDate& fecha)
{
    const QString clave = OrdenNumeroFactura(numero);
    // The invoices of the series numbered before (op "<") or after (">")
    // the number, or with the same number in the order ("="): how many, and
    // the latest and earliest of their dates.
    const auto vecinas = [&](const char* op, int& count, QDate& maxima, QDate& minima) {
        TkxQuery q;
        q.SetConnection(Connection());
        // The comparison operator is put into the SQL text because a parameter can stand only for
        // a value. It comes from the three fixed calls below, while company, series and key go in
        // as parameters.
        q.SetSQL({QStringLiteral("SELECT COUNT(*) AS N, MAX(Fecha) AS DMax, MIN(Fecha) AS DMin FROM FacturasVentas"),
                  QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Serie = :PARAM_SERIE AND NumeroOrden %1 :PARAM_CLAVE")
                      .arg(QLatin1String(op))});
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_SERIE")).SetAsInteger(serie);
        q.ParamByName(QStringLiteral("PARAM_CLAVE")).SetAsString(clave);
        q.Open();
        // A query of aggregates without grouping always returns one row, so no test for an empty
        // result is needed. With no matching invoices the count is 0 and the dates carry no
        // information.
        count = q.FieldByName(QStringLiteral("N"))->AsInteger();
        maxima = q.FieldByName(QStringLiteral("DMax"))->AsDateTime().date();
        minima = q.FieldByName(QStringLiteral("DMin"))->AsDateTime().date();
    };
    int antes = 0, despues = 0, iguales = 0;
    QDate dMax, dMin, sinUso;
    // All earlier invoices count, not just the nearest one, so the latest date among them is the
    // lower bound; the earliest date among all later ones is the upper bound.
    vecinas("<", antes, dMax, sinUso);
    vecinas(">", despues, sinUso, dMin);
    vecinas("=", iguales, sinUso, sinUso);
    // The counts must be tested before the dates, which mean nothing when a side has no invoices.
    // The equality test works on keys, so "F-011" is taken as already used when "F-11" exists.
    if (antes == 0 || despues == 0 || iguales != 0) return false;
    // Both bounds are included, as several invoices may share a day.
    return dMax <= fecha && fecha <= dMin;
}

// ------------------------------------------------------------ sub-tables

void TdcFacturasVentasAlba::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentasAlba"));
}

void TdcFacturasVentasAlba::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas Lineas"));
    // Auditing is switched off here, as in the other two sub-tables; only the invoice header names
    // audit fields.
    Audited = false;
    fields::ApplyFields(*this, campos_facturas::kFacturasVentasAlbaFields, fields::inAny);
}

void TdcFacturasVentasIVA::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentasIVA"));
}

void TdcFacturasVentasIVA::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas IVA"));
    Audited = false;
    fields::ApplyFields(*this, campos_facturas::kFacturasVentasIVAFields, fields::inAny);
}

void TdcFacturasVentasComi::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("FacturasVentasComi"));
}

void TdcFacturasVentasComi::DefineFields()
{
    SetCaption(QStringLiteral("Facturas Ventas Comisiones"));
    Audited = false;
    fields::ApplyFields(*this, campos_facturas::kFacturasVentasComiFields, fields::inAny);
}

// ------------------------------------------------------------ the invoice's lines

TqcFacturasVentasLineas::TqcFacturasVentasLineas(QObject* owner, TkxConnection* connection)
    : TqcFacturasLineasDocumento(owner, connection, QStringLiteral("FacturasVentasAlba"), QStringLiteral("AlbaranesVentasLin"))
{
    // The two components match the two table names given to the base class, in the same order:
    // first the links from invoice to delivery notes, then the notes' lines. Both are created with
    // this object as owner and on the same connection, so they see the same data within a
    // transaction.
    Origenes(CreateDataComponent<TdcFacturasVentasAlba>(this, connection),
             CreateDataComponent<TdcAlbaranesVentasLin>(this, connection));
}

// ------------------------------------------------------------ the last number of a series

TqzGetUltimoNumeroFactura::TqzGetUltimoNumeroFactura(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    // A query without a connection makes its own.
    if (connection) m_query->SetConnection(connection);
    // The SQL is set once; each Execute only changes the parameters and runs it again.
    m_query->SetSQL(UltimoNumeroSQL());
}

// The query needs no explicit delete, because it was created as a child of this object and goes
// with it.
TqzGetUltimoNumeroFactura::~TqzGetUltimoNumeroFactura() = default;

// The date may be left null. An empty text and an invalid date mean that the series has no
// invoices.
QString TqzGetUltimoNumeroFactura::Execute(int serie, QDate* fecha) { return RunUltimoNumero(*m_query, serie, fecha); }

} // namespace sales
