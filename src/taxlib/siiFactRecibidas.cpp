/*
 * Turns a set of received invoices into SOAP requests that register or cancel them, and turns the
 * agency's answers back into record fields. The Build methods walk the record set while the Write
 * helpers read whichever record is current, so a helper must not move the cursor. ApplyAnswer
 * finds the record of each answer line through a key made the same way on both sides. Consulta
 * opens the set empty and fills it page by page, with BuildConsulta asking for the next page from
 * the last record received.
 */
#include "taxlib/siiFactRecibidas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "taxlib/siiFacturas.h"
#include "taxlib/siiSoap.h"

namespace taxlib {

namespace {

const QString kPathRecibidas = QStringLiteral("/wlpl/SSII-FACT/ws/fr/SiiFactFRV1SOAP");

// The issuer: NIF when national, else IDOtro (country and kind checked).
void WriteEmisorRecibida(TSoapWriter& w, const TdmFrasRecibidaSII& rs, const QString& id, bool nombre)
{
    w.Start(kNsSii, QStringLiteral("IDEmisorFactura"));
    if (nombre) w.Text(kNsSii, QStringLiteral("NombreRazon"), rs.Field(QStringLiteral("ContraParteNombre"))->AsString());
    if (rs.EsNacional()) {
        w.Text(kNsSii, QStringLiteral("NIF"), rs.Field(QStringLiteral("ContraParteNIF"))->AsString());
    } else {
        // Registration has already converted these two codes, but BuildAnulacion gets here without
        // that check, so the invoice id has to be added to the message here too. A raise leaves
        // IDEmisorFactura open; the caller's local writer is discarded with the exception.
        QString pais, tipo;
        try {
            pais = ToSIIPais(rs.Field(QStringLiteral("ContraPartePais"))->AsString());
            tipo = ToSIITipoID(rs.Field(QStringLiteral("ContraParteTipoID"))->AsString());
        } catch (const EkxBase& e) {
            throw EkxException(e.Message() + QStringLiteral(" en ") + id);
        }
        w.Start(kNsSii, QStringLiteral("IDOtro"));
        w.Text(kNsSii, QStringLiteral("CodigoPais"), pais);
        w.Text(kNsSii, QStringLiteral("IDType"), tipo);
        w.Text(kNsSii, QStringLiteral("ID"), rs.Field(QStringLiteral("ContraParteOtroID"))->AsString());
        w.End();
    }
    w.End();
}

// Shared by registration, which leaves the issuer's name out, and cancellation, which passes
// nombre as true. ApplyAnswer later matches on the same issuer, number and issue date.
void WriteIDFacturaRecibida(TSoapWriter& w, const TdmFrasRecibidaSII& rs, const QString& id, bool nombre)
{
    w.Start(kNsSiiLR, QStringLiteral("IDFactura"));
    WriteEmisorRecibida(w, rs, id, nombre);
    w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisor"), rs.Field(QStringLiteral("NumFra"))->AsString());
    w.Text(kNsSii, QStringLiteral("FechaExpedicionFacturaEmisor"),
           ToSIIFecha(rs.Field(QStringLiteral("FechaExpedicion"))->AsDateTime().date()));
    w.End();
}

// The VAT lines: the goods slots; an invoice with service slots only sends
// those as its lines, since the agency refuses an empty breakdown. In the
// reverse-charge lines the rate and quota are required: a null one goes empty.
void WriteDetallesRecibida(TSoapWriter& w, const TdmFrasRecibidaSII& rs, bool inversion)
{
    // Decided once for the invoice and not per slot, so goods and service lines never mix in one
    // breakdown. When the goods bases come to 0, the loop reads BaseServicios, TipoServicios and
    // CuotaServicios instead.
    const bool servicios = rs.CalcularBasesEntrega() == 0;
    for (int n = 1; n <= 4; ++n) {
        // Empty slots are skipped, so the slot number is not sent: with slots 1 and 3 filled, two
        // DetalleIVA go out, and a later query would load them into slots 1 and 2.
        if (servicios ? rs.BaseServiciosIsEmpty(n) : rs.BaseEntregaIsEmpty(n)) continue;
        const TField* tipo = rs.Field(SlotName(servicios ? "TipoServicios" : "Tipo", n));
        const TField* cuota = rs.Field(SlotName(servicios ? "CuotaServicios" : "Cuota", n));
        w.Start(kNsSii, QStringLiteral("DetalleIVA"));
        // Outside reverse charge a null rate leaves the element out. A stored zero is not null, so
        // it is sent as an amount in both cases. The quota below follows the same rule.
        if (inversion || !tipo->IsNull())
            w.Text(kNsSii, QStringLiteral("TipoImpositivo"), tipo->IsNull() ? QString() : ToSIIImporte(false, tipo->AsCurrency()));
        w.Text(kNsSii, QStringLiteral("BaseImponible"), Importe(rs, SlotName(servicios ? "BaseServicios" : "Base", n)));
        if (inversion || !cuota->IsNull())
            w.Text(kNsSii, QStringLiteral("CuotaSoportada"), cuota->IsNull() ? QString() : ToSIIImporte(false, cuota->AsCurrency()));
        if (!servicios) {
            // The surcharge belongs to goods slots only, and its rate and quota go out as a pair:
            // a rate of 5.2 with a quota of 0 writes neither element.
            const Money tipoRE = rs.Field(SlotName("TipoRE", n))->AsCurrency();
            const Money cuotaRE = rs.Field(SlotName("CuotaRE", n))->AsCurrency();
            if (!tipoRE.IsZero() && !cuotaRE.IsZero()) {
                w.Text(kNsSii, QStringLiteral("TipoRecargoEquivalencia"), ToSIIImporte(false, tipoRE));
                w.Text(kNsSii, QStringLiteral("CuotaRecargoEquivalencia"), ToSIIImporte(false, cuotaRE));
            }
        }
        w.End();
    }
}

void AddRegistroLRFacturasRecibidas(TSoapWriter& w, const TdmFrasRecibidaSII& rs)
{
    const QString id = rs.GetCurrentFraID();
    // Converted in the book's order before anything is written.
    if (!rs.EsNacional()) {
        // The results are dropped; the calls are here for their exceptions, so that a bad country
        // or identifier kind stops the record before its first element. The issuer and counterpart
        // writers convert the same fields again to get the text.
        try {
            ToSIIPais(rs.Field(QStringLiteral("ContraPartePais"))->AsString());
            ToSIITipoID(rs.Field(QStringLiteral("ContraParteTipoID"))->AsString());
        } catch (const EkxBase& e) {
            throw EkxException(e.Message() + QStringLiteral(" en ") + id);
        }
    }
    ToSIIPeriodo(rs.Field(QStringLiteral("PeriodoMes"))->AsInteger());
    const QString tipoFra = ToSIITipoFactura(rs.Field(QStringLiteral("TipoFra"))->AsString(), id, false);
    const QString regimen = ToSIIClaveRegimen(rs.Field(QStringLiteral("Regimen"))->AsString(), id, false);
    const TField* rectificativa = rs.Field(QStringLiteral("TipoRectificativa"));
    // A null field means the invoice is not a correction. It is not converted, and the same test
    // below then leaves out both TipoRectificativa and ImporteRectificacion.
    const QString tipoRect = rectificativa->IsNull() ? QString() : ToSIITipoRectificativa(rectificativa->AsString());

    w.Start(kNsSiiLR, QStringLiteral("RegistroLRFacturasRecibidas"));
    WritePeriodoLiquidacion(w, rs);
    WriteIDFacturaRecibida(w, rs, id, false);
    w.Start(kNsSiiLR, QStringLiteral("FacturaRecibida"));
    w.Text(kNsSii, QStringLiteral("TipoFactura"), tipoFra);
    if (!rectificativa->IsNull()) {
        w.Text(kNsSii, QStringLiteral("TipoRectificativa"), tipoRect);
        w.Start(kNsSii, QStringLiteral("ImporteRectificacion"));
        w.Text(kNsSii, QStringLiteral("BaseRectificada"), Importe(rs, QStringLiteral("BaseRectificada")));
        w.Text(kNsSii, QStringLiteral("CuotaRectificada"), Importe(rs, QStringLiteral("CuotaRectificada")));
        w.End();
    }
    w.Text(kNsSii, QStringLiteral("ClaveRegimenEspecialOTrascendencia"), regimen);
    if (!rs.Field(QStringLiteral("ImporteTotal"))->IsNull())
        w.Text(kNsSii, QStringLiteral("ImporteTotal"), Importe(rs, QStringLiteral("ImporteTotal")));
    w.Text(kNsSii, QStringLiteral("DescripcionOperacion"), rs.Field(QStringLiteral("DescripcionOperacion"))->AsString());
    w.Text(kNsSii, QStringLiteral("RefExterna"), rs.Field(QStringLiteral("ClaveOrigen"))->AsString());
    w.Start(kNsSii, QStringLiteral("DesgloseFactura"));
    const bool inversion = rs.ClaseFactura() == cfrInversionSujetoPasivo;
    w.Start(kNsSii, inversion ? QStringLiteral("InversionSujetoPasivo") : QStringLiteral("DesgloseIVA"));
    WriteDetallesRecibida(w, rs, inversion);
    w.End();
    w.End();
    WriteContraparte(w, rs, QStringLiteral("Contraparte"), id);
    // Written even when null, as an empty element, whereas ImporteTotal and CuotaDeducible are
    // left out when null.
    const TField* registro = rs.Field(QStringLiteral("FechaRegContable_Operacion"));
    w.Text(kNsSii, QStringLiteral("FechaRegContable"), registro->IsNull() ? QString() : ToSIIFecha(registro->AsDateTime().date()));
    if (!rs.Field(QStringLiteral("CuotaDeducible"))->IsNull())
        w.Text(kNsSii, QStringLiteral("CuotaDeducible"), Importe(rs, QStringLiteral("CuotaDeducible")));
    w.End();
    w.End();
}

// Builds the six-part key for both sides of the match in ApplyAnswer, so the order of the parts
// may change only here and in both calls together. An invalid date becomes an empty part.
QString IdentityKey(const QString& nif, const QString& pais, const QString& tipo, const QString& otro, const QString& num,
                    const QDate& fecha)
{
    return TRecordIndex::Join({nif, pais, tipo, otro, num, fecha.isValid() ? ToSIIFecha(fecha) : QString()});
}

// Fills the goods slots of the record being appended, one per DetalleIVA in the order received. An
// amount missing from a row leaves its field as it was, because SetImporte ignores a null node.
void CargarDetallesRecibida(TdmFrasSII& rs, const TXmlNode* lista, const QString& factura)
{
    int n = 0;
    for (const TXmlNode* row : lista->All(QStringLiteral("DetalleIVA"))) {
        // The counter goes up before the test, so a fourth row still fills slot 4 and a fifth
        // raises before any of its amounts are stored.
        if (++n > 4) throw EkxException(QStringLiteral("La factura contine más detalles de IVA de los previstos: ") + factura);
        SetImporte(rs, SlotName("Base", n), row->Child(QStringLiteral("BaseImponible")));
        SetImporte(rs, SlotName("Tipo", n), row->Child(QStringLiteral("TipoImpositivo")));
        SetImporte(rs, SlotName("Cuota", n), row->Child(QStringLiteral("CuotaSoportada")));
        SetImporte(rs, SlotName("TipoRE", n), row->Child(QStringLiteral("TipoRecargoEquivalencia")));
        SetImporte(rs, SlotName("CuotaRE", n), row->Child(QStringLiteral("CuotaRecargoEquivalencia")));
    }
}

void LoadConsultaRecibida(TdmFrasRecibidaSII& rs, const TXmlNode& answer, const TXmlNode& record)
{
    const QString num = record.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
    const QString fecha = record.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor"));
    TDataSet* ds = rs.DataSet();
    ds->Append();
    // The period is read from the answer as a whole and not from the record, so the records of one
    // page share year and month. A year that is not a number becomes 0.
    rs.Field(QStringLiteral("PeriodoEjercicio"))->SetAsInteger(answer.PathText(QStringLiteral("PeriodoLiquidacion/Ejercicio")).toInt());
    rs.Field(QStringLiteral("PeriodoMes"))->SetAsInteger(FromSIIPeriodo(answer.PathText(QStringLiteral("PeriodoLiquidacion/Periodo"))));
    SetText(rs, "NumFra", num);
    SetFecha(rs, QStringLiteral("FechaExpedicion"), record.Path(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor")));
    SetText(rs, "NumFraResumenFin", record.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisorResumenFin")));
    if (const TXmlNode* datos = record.Child(QStringLiteral("DatosFacturaRecibida"))) {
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
        SetFecha(rs, QStringLiteral("FechaRegContable_Operacion"), datos->Child(QStringLiteral("FechaRegContable")));
        SetImporte(rs, QStringLiteral("CuotaDeducible"), datos->Child(QStringLiteral("CuotaDeducible")));
        // TipoRectificativa lies beside ImporteRectificacion, not inside it, but is read only when
        // that element exists, just as registration writes the two together.
        if (const TXmlNode* rect = datos->Child(QStringLiteral("ImporteRectificacion"))) {
            SetText(rs, "TipoRectificativa", datos->ChildText(QStringLiteral("TipoRectificativa")));
            SetImporte(rs, QStringLiteral("BaseRectificada"), rect->Child(QStringLiteral("BaseRectificada")));
            SetImporte(rs, QStringLiteral("CuotaRectificada"), rect->Child(QStringLiteral("CuotaRectificada")));
        }
        SetImporte(rs, QStringLiteral("ImporteTotal"), datos->Child(QStringLiteral("ImporteTotal")));
        SetText(rs, "DescripcionOperacion", datos->ChildText(QStringLiteral("DescripcionOperacion")));
        if (const TXmlNode* desglose = datos->Child(QStringLiteral("DesgloseFactura"))) {
            const TXmlNode* inversion = desglose->Child(QStringLiteral("InversionSujetoPasivo"));
            // The reverse-charge block counts only if it holds at least one line; an empty one
            // falls through to DesgloseIVA. Its lines land in the same slots as ordinary ones, so
            // the S2 in TipoNoExenta is what tells the two apart in the record.
            if (inversion && inversion->Child(QStringLiteral("DetalleIVA"))) {
                SetText(rs, "TipoNoExenta", QStringLiteral("S2"));
                CargarDetallesRecibida(rs, inversion, num + QStringLiteral(" - ") + fecha);
            } else if (const TXmlNode* iva = desglose->Child(QStringLiteral("DesgloseIVA"))) {
                CargarDetallesRecibida(rs, iva, num + QStringLiteral(" - ") + fecha);
            }
        }
    }
    if (const TXmlNode* presentacion = record.Child(QStringLiteral("DatosPresentacion"))) {
        SetFechaHora(rs, QStringLiteral("SII_TimestampPresentacion"), presentacion->Child(QStringLiteral("TimestampPresentacion")));
        SetText(rs, "SII_CSV", presentacion->ChildText(QStringLiteral("CSV")));
    }
    CargarEstadoFactura(rs, record.Child(QStringLiteral("EstadoFactura")));
    // ClaseFactura has to be asked after the fields above are loaded, and the update has to come
    // before Post so that it reaches the record still being appended.
    rs.ActualizarCampoClaseFactura(rs.ClaseFactura());
    ds->Post();
}

} // namespace

TSII_FactRecibidas::TSII_FactRecibidas() : TSIILibro(kPathRecibidas, QStringLiteral("SuministroFactRecibidas")) {}

// Builds a single request for the whole set, so one invoice whose bases come to 0 stops the batch:
// if the third of five fails, the two already written are lost with the local writer and nothing
// is returned. An empty set gives a request with just the header. On success the cursor is left at
// the end of the set.
QByteArray TSII_FactRecibidas::BuildSuministro(TSII_FrasTipoComunicacion tipo)
{
    TSoapWriter w;
    w.Start(kNsSiiLR, QStringLiteral("SuministroLRFacturasRecibidas"));
    WriteCabecera(w, TitularNombre, TitularNIF, ToSIITipoComunicacion(tipo));
    TDataSet* ds = m_rs->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (m_rs->CalcularBases() == 0)
            throw EkxException(QStringLiteral("Factura sin Bases Imponibles ") + m_rs->GetCurrentFraID());
        AddRegistroLRFacturasRecibidas(w, *m_rs);
    }
    w.End();
    return w.Finish();
}

// Cancellation sends period and identity but no amounts, so there is no check of the bases here.
// The header goes without TipoComunicacion because that argument keeps its empty default.
QByteArray TSII_FactRecibidas::BuildAnulacion()
{
    TSoapWriter w;
    w.Start(kNsSiiLR, QStringLiteral("BajaLRFacturasRecibidas"));
    WriteCabecera(w, TitularNombre, TitularNIF);
    TDataSet* ds = m_rs->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        w.Start(kNsSiiLR, QStringLiteral("RegistroLRBajaRecibidas"));
        WritePeriodoLiquidacion(w, *m_rs);
        WriteIDFacturaRecibida(w, *m_rs, m_rs->GetCurrentFraID(), true);
        w.End();
    }
    w.End();
    return w.Finish();
}

TSII_WebServiceEstadoEnvio TSII_FactRecibidas::ApplyAnswer(const TXmlNode& body)
{
    TdmFrasRecibidaSII& rs = *m_rs;
    auto text = [&](const char* f) { return rs.Field(QString::fromLatin1(f))->AsString(); };
    const TField* fecha = rs.Field(QStringLiteral("FechaExpedicion"));
    TRecordIndex index(rs, [&] {
        const bool nacional = rs.EsNacional();
        // The parts of the other kind of identity are blanked; otherwise country data left in a
        // national record would keep it from matching a line that carries just a NIF. A national
        // invoice 15 gets its NIF, three empty parts, 15 and the date.
        return IdentityKey(nacional ? text("ContraParteNIF") : QString(), nacional ? QString() : text("ContraPartePais"),
                           nacional ? QString() : text("ContraParteTipoID"), nacional ? QString() : text("ContraParteOtroID"),
                           text("NumFra"), fecha->IsNull() ? QDate() : fecha->AsDateTime().date());
    });
    return ApplyAnswerLines(rs, body, [&](const TXmlNode& line) {
        const TXmlNode* emisor = line.Path(QStringLiteral("IDFactura/IDEmisorFactura"));
        const QString num = line.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
        const QDate date = FromSIIFecha(line.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor")));
        if (!emisor) return false;
        // Mirrors EsNacional on the record side: with IDOtro the NIF part is empty, and without it
        // the three foreign parts are.
        if (const TXmlNode* otro = emisor->Child(QStringLiteral("IDOtro")))
            return index.Locate(IdentityKey(QString(), otro->ChildText(QStringLiteral("CodigoPais")),
                                            otro->ChildText(QStringLiteral("IDType")), otro->ChildText(QStringLiteral("ID")), num, date));
        return index.Locate(IdentityKey(emisor->ChildText(QStringLiteral("NIF")), QString(), QString(), QString(), num, date));
    });
}

TSII_WebServiceEstadoEnvio TSII_FactRecibidas::Suministro(TSII_FrasTipoComunicacion tipo)
{
    return RunSubmission(*this, true, [&] { return BuildSuministro(tipo); });
}

TSII_WebServiceEstadoEnvio TSII_FactRecibidas::Anulacion()
{
    return RunSubmission(*this, false, [&] { return BuildAnulacion(); });
}

// A null key asks for the first page; any other adds ClavePaginacion, naming the last record
// already received. The period is converted first, so if that raises, no XML has been started.
QByteArray TSII_FactRecibidas::BuildConsulta(int ejercicio, int periodo, const TPageKey* key)
{
    const QString periodoText = ToSIIPeriodo(periodo);
    TSoapWriter w;
    w.Start(kNsSiiLRC, QStringLiteral("ConsultaLRFacturasRecibidas"));
    WriteCabecera(w, TitularNombre, TitularNIF);
    w.Start(kNsSiiLRC, QStringLiteral("FiltroConsulta"));
    w.Start(kNsSii, QStringLiteral("PeriodoLiquidacion"));
    w.Text(kNsSii, QStringLiteral("Ejercicio"), QString::number(ejercicio));
    w.Text(kNsSii, QStringLiteral("Periodo"), periodoText);
    w.End();
    if (key) {
        w.Start(kNsSiiLRC, QStringLiteral("ClavePaginacion"));
        w.Start(kNsSii, QStringLiteral("IDEmisorFactura"));
        w.Text(kNsSii, QStringLiteral("NombreRazon"), key->Nombre);
        // Either a foreign identifier or a country is enough to choose IDOtro, but TipoID alone is
        // not. In the remaining case NIF is written, even if empty.
        if (!key->ID.isEmpty() || !key->Pais.isEmpty()) {
            w.Start(kNsSii, QStringLiteral("IDOtro"));
            w.Text(kNsSii, QStringLiteral("CodigoPais"), key->Pais);
            w.Text(kNsSii, QStringLiteral("IDType"), key->TipoID);
            w.Text(kNsSii, QStringLiteral("ID"), key->ID);
            w.End();
        } else {
            w.Text(kNsSii, QStringLiteral("NIF"), key->NIF);
        }
        w.End();
        w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisor"), key->Num);
        w.Text(kNsSii, QStringLiteral("FechaExpedicionFacturaEmisor"), key->Fecha);
        w.End();
    }
    w.End();
    w.End();
    return w.Finish();
}

// The set must be opened empty before the query, because RunPagedQuery adds its pages to what is
// there and returns the record count of the whole set.
int TSII_FactRecibidas::Consulta(int ejercicio, int periodo)
{
    SetDebugPathAsAsked();
    m_rs->OpenEmpty();
    return RunPagedQuery(
        *m_rs, FicheroDataSet, [&](const TPageKey* key) { return BuildConsulta(ejercicio, periodo, key); },
        [&](const QByteArray& request) { return Call(request); }, QStringLiteral("RegistroRespuestaConsultaLRFacturasRecibidas"),
        [&](const TXmlNode& answer, const TXmlNode& record) { LoadConsultaRecibida(*m_rs, answer, record); },
        [](const TXmlNode&, const TXmlNode* last) {
            TPageKey key;
            // A page without records gives a key with an empty Num, which RunPagedQuery reports as
            // an error if more pages were announced.
            if (!last) return key;
            const TXmlNode& record = *last;
            key.Num = record.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
            key.Fecha = record.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor"));
            key.NIF = record.PathText(QStringLiteral("IDFactura/IDEmisorFactura/NIF"));
            key.Nombre = record.PathText(QStringLiteral("DatosFacturaRecibida/Contraparte/NombreRazon"));
            // Without this element the three fields stay empty, and BuildConsulta relies on that
            // to write NIF instead of IDOtro.
            if (const TXmlNode* otro = record.Path(QStringLiteral("DatosFacturaRecibida/Contraparte/IDOtro"))) {
                key.Pais = otro->ChildText(QStringLiteral("CodigoPais"));
                key.TipoID = otro->ChildText(QStringLiteral("IDType"));
                key.ID = otro->ChildText(QStringLiteral("ID"));
            }
            return key;
        });
}

} // namespace taxlib
