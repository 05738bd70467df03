/*
 * Turns the issued-invoice records of a record set into the XML requests of the tax agency's SII
 * service, and turns its answers back into records. Submission and cancellation walk the whole
 * data set and write one registration element per record, then the answer lines are matched to the
 * records by invoice number and date. A query goes the other way: pages of answers are requested
 * one after another and each returned record is appended to an emptied set. The writers in the
 * first unnamed namespace and the loaders in the second mirror each other on the same numbered
 * slot fields, so a change to one breakdown usually needs the same change in the other. The
 * builders move the cursor of the shared record set, and invalid data raises an exception before a
 * request is returned.
 */
#include "taxlib/siiFactEmitidas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "taxlib/siiFacturas.h"
#include "taxlib/siiSoap.h"

namespace taxlib {

namespace {

const QString kPathEmitidas = QStringLiteral("/wlpl/SSII-FACT/ws/fe/SiiFactFEV1SOAP");


// One DetalleIVA per filled goods or services slot.
void WriteDesgloseIVA(TSoapWriter& w, const TdmFrasSII& rs, bool servicios)
{
    w.Start(kNsSii, QStringLiteral("DesgloseIVA"));
    // An empty slot is skipped and doesn't end the loop, so gaps are allowed: with slots 1 and 3
    // filled, two DetalleIVA are written.
    for (int n = 1; n <= 4; ++n) {
        if (servicios ? rs.BaseServiciosIsEmpty(n) : rs.BaseEntregaIsEmpty(n)) continue;
        const TField* tipo = rs.Field(SlotName(servicios ? "TipoServicios" : "Tipo", n));
        const TField* cuota = rs.Field(SlotName(servicios ? "CuotaServicios" : "Cuota", n));
        w.Start(kNsSii, QStringLiteral("DetalleIVA"));
        // Null and zero differ here: a null rate or quota leaves its element out, while a rate of
        // 0 is still written.
        if (!tipo->IsNull()) w.Text(kNsSii, QStringLiteral("TipoImpositivo"), ToSIIImporte(false, tipo->AsCurrency()));
        w.Text(kNsSii, QStringLiteral("BaseImponible"), Importe(rs, SlotName(servicios ? "BaseServicios" : "Base", n)));
        if (!cuota->IsNull()) w.Text(kNsSii, QStringLiteral("CuotaRepercutida"), ToSIIImporte(false, cuota->AsCurrency()));
        // The equivalence surcharge exists for goods slots only. Its rate and quota are written as
        // a pair, so if either one is zero both elements are left out.
        if (!servicios) {
            const Money tipoRE = rs.Field(SlotName("TipoRE", n))->AsCurrency();
            const Money cuotaRE = rs.Field(SlotName("CuotaRE", n))->AsCurrency();
            if (!tipoRE.IsZero() && !cuotaRE.IsZero()) {
                w.Text(kNsSii, QStringLiteral("TipoRecargoEquivalencia"), ToSIIImporte(false, tipoRE));
                w.Text(kNsSii, QStringLiteral("CuotaRecargoEquivalencia"), ToSIIImporte(false, cuotaRE));
            }
        }
        w.End();
    }
    w.End();
}

// Sujeta with its exempt detail: the base is the sum of the filled slots'
// bases (goods or services), never slot 1 alone.
void WriteSujetaExenta(TSoapWriter& w, const TdmFrasSII& rs, bool servicios, const QString& causa)
{
    // Exempt amounts carry no rate, so the slots need not stay apart: bases of 100 in slot 1 and
    // 50 in slot 3 give one DetalleExenta with 150.
    Money base;
    for (int n = 1; n <= 4; ++n)
        if (!(servicios ? rs.BaseServiciosIsEmpty(n) : rs.BaseEntregaIsEmpty(n)))
            base += rs.Field(SlotName(servicios ? "BaseServicios" : "Base", n))->AsCurrency();
    w.Start(kNsSii, QStringLiteral("Sujeta"));
    w.Start(kNsSii, QStringLiteral("Exenta"));
    w.Start(kNsSii, QStringLiteral("DetalleExenta"));
    w.Text(kNsSii, QStringLiteral("CausaExencion"), causa);
    w.Text(kNsSii, QStringLiteral("BaseImponible"), ToSIIImporte(false, base));
    w.End();
    w.End();
    w.End();
}

// The taxed counterpart of WriteSujetaExenta. The slots stay separate here, since each has its own
// rate; WriteDesgloseIVA closes the element it opens, so the two End calls match NoExenta and
// Sujeta.
void WriteSujetaNoExenta(TSoapWriter& w, const TdmFrasSII& rs, bool servicios, const QString& tipoNoExenta)
{
    w.Start(kNsSii, QStringLiteral("Sujeta"));
    w.Start(kNsSii, QStringLiteral("NoExenta"));
    w.Text(kNsSii, QStringLiteral("TipoNoExenta"), tipoNoExenta);
    WriteDesgloseIVA(w, rs, servicios);
    w.End();
    w.End();
}

// Picks between two shapes. DesgloseFactura is used when there are no service bases and the record
// doesn't ask for a breakdown by operation; otherwise DesgloseTipoOperacion holds services and
// goods apart. For example, one goods base and one service base give a PrestacionServicios
// followed by an Entrega. Each part is written only if it has bases, so no empty part appears.
void WriteTipoDesglose(TSoapWriter& w, const TdmFrasEmitidasSII& rs, const QString& id)
{
    const int ne = rs.CalcularBasesEntrega();
    const int ns = rs.CalcularBasesServicios();
    const bool porOperacion = rs.DesglosarOperacion();
    // The value 1 marks an exempt invoice, and any other value takes the taxed branch.
    // CargarExentas and CargarDetalleIVA store 1 and 0 in the same field when an answer is read.
    const bool exenta = rs.Field(QStringLiteral("TipoAplicacionIVA"))->AsInteger() == 1;
    w.Start(kNsSii, QStringLiteral("TipoDesglose"));
    if (exenta) {
        // An exempt invoice must have quotas that add up to zero. The exception abandons the
        // half-written request, which is harmless because the caller gets the bytes only from
        // Finish.
        if (!rs.GetSumaCuotas().IsZero()) throw EkxException(QStringLiteral("Este tipo de factura no puede tener cuota de IVA") + id);
        const QString causa = ToSIICausaExencion(rs.Field(QStringLiteral("CausaExencion"))->AsString(), id);
        if (ns == 0 && !porOperacion) {
            // The single-base rule holds only for this invoice-level shape. An exempt record with
            // two goods bases is refused here, but with the breakdown by operation the two are
            // added up in Entrega.
            if (ne != 1) throw EkxException(QStringLiteral("Este tipo de factura solo puede tener 1 base") + id);
            w.Start(kNsSii, QStringLiteral("DesgloseFactura"));
            WriteSujetaExenta(w, rs, false, causa);
            w.End();
        } else {
            w.Start(kNsSii, QStringLiteral("DesgloseTipoOperacion"));
            if (ns > 0) {
                w.Start(kNsSii, QStringLiteral("PrestacionServicios"));
                WriteSujetaExenta(w, rs, true, causa);
                w.End();
            }
            if (ne > 0) {
                w.Start(kNsSii, QStringLiteral("Entrega"));
                WriteSujetaExenta(w, rs, false, causa);
                w.End();
            }
            w.End();
        }
    } else {
        const QString tipoNoExenta = ToSIITipoNoExenta(rs.Field(QStringLiteral("TipoNoExenta"))->AsString(), id);
        // Service bases force the breakdown by operation even when the record doesn't ask for it,
        // because DesgloseFactura below writes only the goods slots and would drop them.
        if (ns > 0 || porOperacion) {
            w.Start(kNsSii, QStringLiteral("DesgloseTipoOperacion"));
            if (ns > 0) {
                w.Start(kNsSii, QStringLiteral("PrestacionServicios"));
                WriteSujetaNoExenta(w, rs, true, tipoNoExenta);
                w.End();
            }
            if (ne > 0) {
                w.Start(kNsSii, QStringLiteral("Entrega"));
                WriteSujetaNoExenta(w, rs, false, tipoNoExenta);
                w.End();
            }
            w.End();
        } else {
            w.Start(kNsSii, QStringLiteral("DesgloseFactura"));
            WriteSujetaNoExenta(w, rs, false, tipoNoExenta);
            w.End();
        }
    }
    w.End();
}

// Identifies the invoice by issuer, number and issue date, for both submissions and cancellations.
// The closing number of a summary range is added only when resumenFin is set, which is the case
// for type F4; a cancellation passes false and names the first number alone.
void WriteIDFacturaEmitida(TSoapWriter& w, const TdmFrasSII& rs, const QString& nif, bool resumenFin)
{
    w.Start(kNsSiiLR, QStringLiteral("IDFactura"));
    w.Start(kNsSii, QStringLiteral("IDEmisorFactura"));
    w.Text(kNsSii, QStringLiteral("NIF"), nif);
    w.End();
    w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisor"), rs.Field(QStringLiteral("NumFra"))->AsString());
    if (resumenFin)
        w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisorResumenFin"), rs.Field(QStringLiteral("NumFraResumenFin"))->AsString());
    w.Text(kNsSii, QStringLiteral("FechaExpedicionFacturaEmisor"),
           ToSIIFecha(rs.Field(QStringLiteral("FechaExpedicion"))->AsDateTime().date()));
    w.End();
}

// One RegistroLRFacturasEmitidas of the current record. The values are
// converted before anything is written, in the order the book lists them.
void AddRegistroLRFacturasEmitidas(TSoapWriter& w, const TdmFrasEmitidasSII& rs, const QString& nif)
{
    // The identification is handed to the converters and writers so that their error messages can
    // say which record is at fault.
    const QString id = rs.GetCurrentFraID();
    const QString tipoFra = ToSIITipoFactura(rs.Field(QStringLiteral("TipoFra"))->AsString(), id, true);
    const QString regimen = ToSIIClaveRegimen(rs.Field(QStringLiteral("Regimen"))->AsString(), id, true);
    const TField* rectificativa = rs.Field(QStringLiteral("TipoRectificativa"));
    // A null TipoRectificativa means the invoice corrects no other, and the conversion is skipped
    // so that the missing code isn't treated as an unknown one.
    const QString tipoRect = rectificativa->IsNull() ? QString() : ToSIITipoRectificativa(rectificativa->AsString());
    w.Start(kNsSiiLR, QStringLiteral("RegistroLRFacturasEmitidas"));
    WritePeriodoLiquidacion(w, rs);
    WriteIDFacturaEmitida(w, rs, nif, tipoFra == u"F4");
    w.Start(kNsSiiLR, QStringLiteral("FacturaExpedida"));
    w.Text(kNsSii, QStringLiteral("TipoFactura"), tipoFra);
    // The type and the corrected amounts are written together or not at all. The loader relies on
    // this pairing, as it reads the type only when ImporteRectificacion is present.
    if (!rectificativa->IsNull()) {
        w.Text(kNsSii, QStringLiteral("TipoRectificativa"), tipoRect);
        w.Start(kNsSii, QStringLiteral("ImporteRectificacion"));
        w.Text(kNsSii, QStringLiteral("BaseRectificada"), Importe(rs, QStringLiteral("BaseRectificada")));
        w.Text(kNsSii, QStringLiteral("CuotaRectificada"), Importe(rs, QStringLiteral("CuotaRectificada")));
        w.End();
    }
    const TField* operacion = rs.Field(QStringLiteral("FechaRegContable_Operacion"));
    // 1899-12-30 is day zero of the Delphi-style date, so a field holding a zero date counts as
    // not filled, just like null. The first date that would be written is 1899-12-31.
    if (!operacion->IsNull() && operacion->AsDateTime().date() > QDate(1899, 12, 30))
        w.Text(kNsSii, QStringLiteral("FechaOperacion"), ToSIIFecha(operacion->AsDateTime().date()));
    w.Text(kNsSii, QStringLiteral("ClaveRegimenEspecialOTrascendencia"), regimen);
    // A null total is left out, whereas a total of zero is sent as a value.
    if (!rs.Field(QStringLiteral("ImporteTotal"))->IsNull())
        w.Text(kNsSii, QStringLiteral("ImporteTotal"), Importe(rs, QStringLiteral("ImporteTotal")));
    w.Text(kNsSii, QStringLiteral("DescripcionOperacion"), rs.Field(QStringLiteral("DescripcionOperacion"))->AsString());
    w.Text(kNsSii, QStringLiteral("RefExterna"), rs.Field(QStringLiteral("ClaveOrigen"))->AsString());
    WriteContraparte(w, rs, QStringLiteral("Contraparte"), id);
    // The exemption cause and the TipoNoExenta code are converted inside this call, after the
    // earlier elements have been written, because which of the two is needed depends on the kind
    // of invoice.
    WriteTipoDesglose(w, rs, id);
    w.End();
    w.End();
}

} // namespace

TSII_FactEmitidas::TSII_FactEmitidas() : TSIILibro(kPathEmitidas, QStringLiteral("SuministroFactEmitidas")) {}

// Moves the cursor of the record set through all the records, so a caller can't count on its
// position afterwards. The request is all or nothing: one record that raises stops the build for
// the others too.
QByteArray TSII_FactEmitidas::BuildSuministro(TSII_FrasTipoComunicacion tipo)
{
    TSoapWriter w;
    w.Start(kNsSiiLR, QStringLiteral("SuministroLRFacturasEmitidas"));
    WriteCabecera(w, TitularNombre, TitularNIF, ToSIITipoComunicacion(tipo));
    TDataSet* ds = m_rs->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // A record without any base is refused before its element is opened. WriteTipoDesglose
        // relies on this, since with no bases its breakdown by operation would stay empty.
        if (m_rs->CalcularBases() == 0)
            throw EkxException(QStringLiteral("Factura sin Bases Imponibles ") + m_rs->GetCurrentFraID());
        AddRegistroLRFacturasEmitidas(w, *m_rs, TitularNIF);
    }
    w.End();
    return w.Finish();
}

// A cancellation needs only the period and the identification of each invoice, so the amounts are
// neither checked nor written, and the heading goes without a communication type.
QByteArray TSII_FactEmitidas::BuildAnulacion()
{
    TSoapWriter w;
    w.Start(kNsSiiLR, QStringLiteral("BajaLRFacturasEmitidas"));
    WriteCabecera(w, TitularNombre, TitularNIF);
    TDataSet* ds = m_rs->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        w.Start(kNsSiiLR, QStringLiteral("RegistroLRBajaExpedidas"));
        WritePeriodoLiquidacion(w, *m_rs);
        WriteIDFacturaEmitida(w, *m_rs, TitularNIF, false);
        w.End();
    }
    w.End();
    return w.Finish();
}

// Matches answer lines to records by key and not by position, so the agency may answer in another
// order. The key joins the invoice number and the issue date, as the number alone could recur on
// another date.
TSII_WebServiceEstadoEnvio TSII_FactEmitidas::ApplyAnswer(const TXmlNode& body)
{
    TdmFrasEmitidasSII& rs = *m_rs;
    const TField* numFra = rs.Field(QStringLiteral("NumFra"));
    const TField* fecha = rs.Field(QStringLiteral("FechaExpedicion"));
    // The field pointers are taken once, but the lambda reads their values on each call, so the
    // key is that of the record the cursor stands on at that moment.
    TRecordIndex index(rs, [&] {
        return TRecordIndex::Join({numFra->AsString(), fecha->IsNull() ? QString() : ToSIIFecha(fecha->AsDateTime().date())});
    });
    return ApplyAnswerLines(rs, body, [&](const TXmlNode& line) {
        const QString num = line.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
        const QDate date = FromSIIFecha(line.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor")));
        // The date is parsed and formatted again so that both sides of the comparison have the
        // same text form. A missing or unreadable date becomes an empty text, which matches a
        // record whose date is null.
        return index.Locate(TRecordIndex::Join({num, date.isValid() ? ToSIIFecha(date) : QString()}));
    });
}

TSII_WebServiceEstadoEnvio TSII_FactEmitidas::Suministro(TSII_FrasTipoComunicacion tipo)
{
    // The builder is passed as a callable, so RunSubmission decides when the request is built. The
    // records must be in place by then, because BuildSuministro reads them straight from the data
    // set.
    return RunSubmission(*this, true, [&] { return BuildSuministro(tipo); });
}

TSII_WebServiceEstadoEnvio TSII_FactEmitidas::Anulacion()
{
    return RunSubmission(*this, false, [&] { return BuildAnulacion(); });
}

// Asks for one page of the query. A null numPagina requests the first page; otherwise the number
// and date name the invoice after which the answer continues. The issuer in the paging key is the
// holder, since this book has only the holder's own invoices.
QByteArray TSII_FactEmitidas::BuildConsulta(int ejercicio, int periodo, const QString& numPagina, const QString& fechaPagina)
{
    const QString periodoText = ToSIIPeriodo(periodo);
    TSoapWriter w;
    w.Start(kNsSiiLRC, QStringLiteral("ConsultaLRFacturasEmitidas"));
    WriteCabecera(w, TitularNombre, TitularNIF);
    w.Start(kNsSiiLRC, QStringLiteral("FiltroConsulta"));
    w.Start(kNsSii, QStringLiteral("PeriodoLiquidacion"));
    w.Text(kNsSii, QStringLiteral("Ejercicio"), QString::number(ejercicio));
    w.Text(kNsSii, QStringLiteral("Periodo"), periodoText);
    w.End();
    // The test is for null and not for empty: an empty but non-null number would still write a
    // paging key.
    if (!numPagina.isNull()) {
        w.Start(kNsSiiLRC, QStringLiteral("ClavePaginacion"));
        w.Start(kNsSii, QStringLiteral("IDEmisorFactura"));
        w.Text(kNsSii, QStringLiteral("NIF"), TitularNIF);
        w.End();
        w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisor"), numPagina);
        w.Text(kNsSii, QStringLiteral("FechaExpedicionFacturaEmisor"), fechaPagina);
        w.End();
    }
    w.End();
    w.End();
    return w.Finish();
}

} // namespace taxlib

namespace taxlib {

namespace {



// Goods or services rows of a DesgloseIVA into slots 1 to 4.
void CargarDetalleIVA(TdmFrasSII& rs, const TXmlNode* noExenta, bool servicios, const QString& factura)
{
    // Zero takes the record out of the exempt branch of WriteTipoDesglose, should it be submitted
    // again. The caller must pass a non-null node, as it is read without a check.
    rs.Field(QStringLiteral("TipoAplicacionIVA"))->SetAsInteger(0);
    rs.Field(QStringLiteral("TipoNoExenta"))->SetAsString(noExenta->ChildText(QStringLiteral("TipoNoExenta")));
    const TXmlNode* desglose = noExenta->Child(QStringLiteral("DesgloseIVA"));
    // Without a DesgloseIVA the type is kept and the slots are left as they were.
    if (!desglose) return;
    int n = 0;
    for (const TXmlNode* row : desglose->All(QStringLiteral("DetalleIVA"))) {
        // Rows fill the slots in the order they arrive, so an invoice sent from slots 1 and 3
        // comes back in 1 and 2. The record has four slots of each kind; a fifth row raises an
        // exception, so no amounts are silently lost.
        if (++n > 4) throw EkxException(QStringLiteral("La factura contine más detalles de IVA de los previstos: ") + factura);
        if (servicios) {
            SetImporte(rs, SlotName("BaseServicios", n), row->Child(QStringLiteral("BaseImponible")));
            SetImporte(rs, SlotName("TipoServicios", n), row->Child(QStringLiteral("TipoImpositivo")));
            SetImporte(rs, SlotName("CuotaServicios", n), row->Child(QStringLiteral("CuotaRepercutida")));
        } else {
            SetImporte(rs, SlotName("Base", n), row->Child(QStringLiteral("BaseImponible")));
            SetImporte(rs, SlotName("Tipo", n), row->Child(QStringLiteral("TipoImpositivo")));
            SetImporte(rs, SlotName("Cuota", n), row->Child(QStringLiteral("CuotaRepercutida")));
            SetImporte(rs, SlotName("TipoRE", n), row->Child(QStringLiteral("TipoRecargoEquivalencia")));
            SetImporte(rs, SlotName("CuotaRE", n), row->Child(QStringLiteral("CuotaRecargoEquivalencia")));
        }
    }
}

void CargarExentas(TdmFrasSII& rs, const TXmlNode* exenta, bool servicios)
{
    for (const TXmlNode* detalle : exenta->All(QStringLiteral("DetalleExenta"))) {
        rs.Field(QStringLiteral("TipoAplicacionIVA"))->SetAsInteger(1);
        rs.Field(QStringLiteral("CausaExencion"))->SetAsString(detalle->ChildText(QStringLiteral("CausaExencion")));
        // WriteSujetaExenta sends the sum of the slots as one base, so slot 1 is enough to take it
        // back: 100 and 50 return as 150 in Base1 or BaseServicios1.
        SetImporte(rs, servicios ? QStringLiteral("BaseServicios1") : QStringLiteral("Base1"),
                     detalle->Child(QStringLiteral("BaseImponible")));
    }
}

// The operation breakdown (goods, then services) and the invoice breakdown.
void CargarDesglose(TdmFrasSII& rs, const TXmlNode* desglose, const QString& factura)
{
    // An answer without a breakdown is accepted and leaves the tax fields alone.
    if (!desglose) return;
    // Goods and services may both be present and go to different fields, so loading one doesn't
    // overwrite the amounts of the other.
    for (const auto& [path, servicios] : {std::pair{QStringLiteral("DesgloseTipoOperacion/Entrega/Sujeta"), false},
                                          std::pair{QStringLiteral("DesgloseTipoOperacion/PrestacionServicios/Sujeta"), true}}) {
        const TXmlNode* sujeta = desglose->Path(path);
        if (!sujeta) continue;
        if (const TXmlNode* exenta = sujeta->Child(QStringLiteral("Exenta"))) CargarExentas(rs, exenta, servicios);
        if (const TXmlNode* noExenta = sujeta->Child(QStringLiteral("NoExenta"))) CargarDetalleIVA(rs, noExenta, servicios, factura);
    }
    if (const TXmlNode* sujeta = desglose->Path(QStringLiteral("DesgloseFactura/Sujeta"))) {
        if (const TXmlNode* noExenta = sujeta->Child(QStringLiteral("NoExenta"))) CargarDetalleIVA(rs, noExenta, false, factura);
        if (const TXmlNode* exenta = sujeta->Child(QStringLiteral("Exenta"))) CargarExentas(rs, exenta, false);
    }
}

} // namespace

// One record of a query's answer appended to the record set.
void LoadConsultaEmitida(TdmFrasEmitidasSII& rs, const TXmlNode& answer, const TXmlNode& record)
{
    const QString num = record.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
    const QString fecha = record.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor"));
    TDataSet* ds = rs.DataSet();
    // The new record stays in edit state until Post at the end, so every field must be set between
    // the two calls. An exception on the way, such as a fifth VAT row, leaves before the record is
    // posted.
    ds->Append();
    // The period is read from the answer as a whole and not from the single record, so all the
    // records of one answer get the same year and month.
    rs.Field(QStringLiteral("PeriodoEjercicio"))->SetAsInteger(answer.PathText(QStringLiteral("PeriodoLiquidacion/Ejercicio")).toInt());
    rs.Field(QStringLiteral("PeriodoMes"))->SetAsInteger(FromSIIPeriodo(answer.PathText(QStringLiteral("PeriodoLiquidacion/Periodo"))));
    SetText(rs, "NumFra", num);
    rs.Field(QStringLiteral("FechaExpedicion"))->SetAsDateTime(QDateTime(FromSIIFecha(fecha), QTime(0, 0)));
    SetText(rs, "NumFraResumenFin", record.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisorResumenFin")));
    const TXmlNode* datos = record.Child(QStringLiteral("DatosFacturaEmitida"));
    // The invoice data is optional: without it the record is still posted with its period, its
    // identification and its state.
    if (datos) {
        if (const TXmlNode* contraparte = datos->Child(QStringLiteral("Contraparte"))) {
            SetText(rs, "ContraParteNombre", contraparte->ChildText(QStringLiteral("NombreRazon")));
            SetText(rs, "ContraParteNIF", contraparte->ChildText(QStringLiteral("NIF")));
            if (const TXmlNode* otro = contraparte->Child(QStringLiteral("IDOtro"))) {
                SetText(rs, "ContraPartePais", otro->ChildText(QStringLiteral("CodigoPais")));
                SetText(rs, "ContraParteTipoID", otro->ChildText(QStringLiteral("IDType")));
                SetText(rs, "ContraParteOtroID", otro->ChildText(QStringLiteral("ID")));
            }
        }
        SetText(rs, "Regimen", datos->ChildText(QStringLiteral("ClaveRegimenEspecialOTrascendencia")));
        SetText(rs, "TipoFra", datos->ChildText(QStringLiteral("TipoFactura")));
        SetFecha(rs, QStringLiteral("FechaRegContable_Operacion"), datos->Child(QStringLiteral("FechaOperacion")));
        if (const TXmlNode* rect = datos->Child(QStringLiteral("ImporteRectificacion"))) {
            SetText(rs, "TipoRectificativa", datos->ChildText(QStringLiteral("TipoRectificativa")));
            SetImporte(rs, QStringLiteral("BaseRectificada"), rect->Child(QStringLiteral("BaseRectificada")));
            SetImporte(rs, QStringLiteral("CuotaRectificada"), rect->Child(QStringLiteral("CuotaRectificada")));
        }
        SetImporte(rs, QStringLiteral("ImporteTotal"), datos->Child(QStringLiteral("ImporteTotal")));
        SetText(rs, "DescripcionOperacion", datos->ChildText(QStringLiteral("DescripcionOperacion")));
        // Number and date are joined only to name the invoice in an error message.
        CargarDesglose(rs, datos->Child(QStringLiteral("TipoDesglose")), num + QStringLiteral(" - ") + fecha);
    }
    if (const TXmlNode* presentacion = record.Child(QStringLiteral("DatosPresentacion"))) {
        SetFechaHora(rs, QStringLiteral("SII_TimestampPresentacion"), presentacion->Child(QStringLiteral("TimestampPresentacion")));
        SetText(rs, "SII_CSV", presentacion->ChildText(QStringLiteral("CSV")));
    }
    CargarEstadoFactura(rs, record.Child(QStringLiteral("EstadoFactura")));
    // Runs once the other fields are loaded and before Post, so the class is worked out on the
    // complete record and stored with it.
    rs.ActualizarCampoClaseFactura(rs.ClaseFactura());
    ds->Post();
}

int TSII_FactEmitidas::Consulta(int ejercicio, int periodo)
{
    SetDebugPathAsAsked();
    // Empties the set first, so the result holds only what this query returns and nothing from an
    // earlier one.
    m_rs->OpenEmpty();
    return RunPagedQuery(
        *m_rs, FicheroDataSet,
        [&](const TPageKey* key) {
            // No key exists for the first page, and the null strings passed then make
            // BuildConsulta leave out ClavePaginacion. Later pages pass on the key taken from the
            // page before.
            return BuildConsulta(ejercicio, periodo, key ? key->Num : QString(), key ? key->Fecha : QString());
        },
        [&](const QByteArray& request) { return Call(request); },
        QStringLiteral("RegistroRespuestaConsultaLRFacturasEmitidas"),
        [&](const TXmlNode& answer, const TXmlNode& record) { LoadConsultaEmitida(*m_rs, answer, record); },
        [](const TXmlNode&, const TXmlNode* last) {
            TPageKey key;
            // The next page is asked for by the last record of this one: if a page ends with
            // invoice A-120, its number and date go into the next request. A page without records
            // gives a key with nothing set.
            if (!last) return key;
            const TXmlNode& record = *last;
            key.Num = record.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
            // The date is kept as the text received, because BuildConsulta writes it back without
            // conversion.
            key.Fecha = record.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor"));
            return key;
        });
}

} // namespace taxlib
