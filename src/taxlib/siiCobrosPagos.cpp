/*
 * Builds the SII requests of the cash-receipts book and of the payments and collections books, and
 * carries the answers back into the record set m_rs. A submission walks the rows, writes one
 * record for each, and passes the builder to RunSubmission; ApplyAnswer supplies the rule that
 * finds the row of an answer line. A query empties the record set and gives RunPagedQuery four
 * callbacks: build a request, send it, load a record, derive the key of the next page. Payments
 * and collections share one base class, where Pagos() picks the element names and the issuer. The
 * record set and the holder's name and NIF must be in place before any request is built.
 */
#include "taxlib/siiCobrosPagos.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "taxlib/siiFacturas.h"
#include "taxlib/siiSoap.h"

namespace taxlib {

namespace {

const QString kPathMetalico = QStringLiteral("/wlpl/SSII-FACT/ws/pm/SiiFactCMV1SOAP");
const QString kPathPagos = QStringLiteral("/wlpl/SSII-FACT/ws/fr/SiiFactPAGV1SOAP");
const QString kPathCobros = QStringLiteral("/wlpl/SSII-FACT/ws/fe/SiiFactCOBV1SOAP");

// A cash-receipt record in messages: NIF, or country and identifier, then
// the name and the key.
QString DisplayIDConClave(const TdmCobrosSII& rs)
{
    // A foreign party reads like "FR - 123 (Name) {Clave:7}", a national one starts with the NIF
    // alone.
    auto text = [&](const char* f) { return rs.Field(QString::fromLatin1(f))->AsString(); };
    const QString who = rs.EsNacional() ? text("ContraParteNIF") : text("ContraPartePais") + QStringLiteral(" - ") + text("ContraParteOtroID");
    return who + QStringLiteral(" (") + text("ContraParteNombre") + QStringLiteral(") {Clave:") + text("ClaveOrigen") + u'}';
}

// Writes one row, the current one, for both a submission and a cancellation. A cancellation only
// has to identify the record, by period and counterparty, so it goes without the amount. The calls
// stand in the order the elements take in the message.
void WriteRegistroMetalico(TSoapWriter& w, const TdmCobrosSII& rs, bool alta)
{
    w.Start(kNsSiiLR, alta ? QStringLiteral("RegistroLRCobrosMetalico") : QStringLiteral("RegistroLRBajaCobrosMetalico"));
    WritePeriodoLiquidacion(w, rs);
    WriteContraparte(w, rs, QStringLiteral("Contraparte"), DisplayIDConClave(rs), kNsSiiLR, true);
    if (alta) w.Text(kNsSiiLR, QStringLiteral("ImporteTotal"), Importe(rs, QStringLiteral("ImporteTotal")));
    w.End();
}

} // namespace

// --- cash receipts

TSII_CobrosMetalico::TSII_CobrosMetalico() : TSIILibro(kPathMetalico, QStringLiteral("SuministroOpTrascendTribu")) {}

QByteArray TSII_CobrosMetalico::BuildSuministro(TSII_FrasTipoComunicacion tipo)
{
    // Each Start needs its End before Finish. The walk moves the record set's cursor and leaves it
    // past the last row; with no rows the message holds the header alone.
    TSoapWriter w;
    w.Start(kNsSiiLR, QStringLiteral("SuministroLRCobrosMetalico"));
    WriteCabecera(w, TitularNombre, TitularNIF, ToSIITipoComunicacion(tipo));
    TDataSet* ds = m_rs->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) WriteRegistroMetalico(w, *m_rs, true);
    w.End();
    return w.Finish();
}

QByteArray TSII_CobrosMetalico::BuildAnulacion()
{
    TSoapWriter w;
    w.Start(kNsSiiLR, QStringLiteral("BajaLRCobrosMetalico"));
    // No kind of communication is passed here, unlike in BuildSuministro: a cancellation's header
    // goes without it.
    WriteCabecera(w, TitularNombre, TitularNIF);
    TDataSet* ds = m_rs->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) WriteRegistroMetalico(w, *m_rs, false);
    w.End();
    return w.Finish();
}

TSII_WebServiceEstadoEnvio TSII_CobrosMetalico::ApplyAnswer(const TXmlNode& body)
{
    TdmCobrosSII& rs = *m_rs;
    // ApplyAnswerLines gets the rule that leads from an answer line to its row. In this book the
    // counterparty alone identifies the row; the period of the line isn't compared.
    return ApplyAnswerLines(rs, body, [&](const TXmlNode& line) {
        const TXmlNode* contraparte = line.Child(QStringLiteral("Contraparte"));
        // A line without a counterparty can't be tied to a row, so the rule answers false without
        // searching.
        if (!contraparte) return false;
        // The foreign identifier is looked at first, and the NIF is used only when IDOtro is
        // absent. The row is then sought by country, identifier and type together.
        if (const TXmlNode* otro = contraparte->Child(QStringLiteral("IDOtro")))
            return rs.LocateByOtroID(otro->ChildText(QStringLiteral("CodigoPais")), otro->ChildText(QStringLiteral("ID")),
                                     otro->ChildText(QStringLiteral("IDType")));
        return rs.LocateByNIF(contraparte->ChildText(QStringLiteral("NIF")));
    });
}

TSII_WebServiceEstadoEnvio TSII_CobrosMetalico::Suministro(TSII_FrasTipoComunicacion tipo)
{
    // The builder captures tipo by reference, so it may run only while this call lasts.
    return RunSubmission(*this, false, [&] { return BuildSuministro(tipo); });
}

TSII_WebServiceEstadoEnvio TSII_CobrosMetalico::Anulacion()
{
    return RunSubmission(*this, false, [&] { return BuildAnulacion(); });
}

namespace {

// Adds one row for one record of a query's answer. Append and Post enclose all the assignments, so
// the row is stored only once every field is converted; a text that can't be converted raises
// before Post. A section missing from the record leaves its fields as Append set them.
void LoadConsultaMetalico(TdmCobrosSII& rs, const TXmlNode& answer, const TXmlNode& record)
{
    TDataSet* ds = rs.DataSet();
    ds->Append();
    // Year and period are read from the answer itself, since its records share them. An empty year
    // becomes 0 through toInt, whereas an empty period raises in FromSIIPeriodo.
    rs.Field(QStringLiteral("PeriodoEjercicio"))->SetAsInteger(answer.PathText(QStringLiteral("PeriodoLiquidacion/Ejercicio")).toInt());
    // The whole year "0A" is month 0 in this book; the quarters 14 to 17.
    const int mes = FromSIIPeriodo(answer.PathText(QStringLiteral("PeriodoLiquidacion/Periodo")));
    // FromSIIPeriodo gives 13 for "0A" and ToSIIPeriodo writes "0A" for 0, so without this mapping
    // a queried row would hold a month that raises when converted back.
    rs.Field(QStringLiteral("PeriodoMes"))->SetAsInteger(mes == 13 ? 0 : mes);
    if (const TXmlNode* datos = record.Child(QStringLiteral("DatosCobroMetalico"))) {
        if (const TXmlNode* contraparte = datos->Child(QStringLiteral("Contraparte"))) {
            SetText(rs, "ContraParteNombre", contraparte->ChildText(QStringLiteral("NombreRazon")));
            SetText(rs, "ContraParteNIF", contraparte->ChildText(QStringLiteral("NIF")));
            if (const TXmlNode* otro = contraparte->Child(QStringLiteral("IDOtro"))) {
                SetText(rs, "ContraPartePais", otro->ChildText(QStringLiteral("CodigoPais")));
                SetText(rs, "ContraParteTipoID", otro->ChildText(QStringLiteral("IDType")));
                SetText(rs, "ContraParteOtroID", otro->ChildText(QStringLiteral("ID")));
            }
        }
        SetImporte(rs, QStringLiteral("ImporteTotal"), datos->Child(QStringLiteral("ImporteTotal")));
    }
    if (const TXmlNode* presentacion = record.Child(QStringLiteral("DatosPresentacion"))) {
        SetFechaHora(rs, QStringLiteral("SII_TimestampPresentacion"), presentacion->Child(QStringLiteral("TimestampPresentacion")));
        SetText(rs, "SII_CSV", presentacion->ChildText(QStringLiteral("CSV")));
    }
    if (const TXmlNode* estado = record.Child(QStringLiteral("EstadoCobroMetalico"))) {
        SetFechaHora(rs, QStringLiteral("SII_TimestampUltimaModificacion"), estado->Child(QStringLiteral("TimestampUltimaModificacion")));
        const QString descripcion = estado->ChildText(QStringLiteral("DescripcionErrorRegistro"));
        // The code is stored only along with a description, so a record without an error keeps
        // both fields untouched. A code that isn't a number becomes 0.
        if (!descripcion.isEmpty()) {
            rs.Field(QStringLiteral("SII_CodigoError"))->SetAsInteger(estado->ChildText(QStringLiteral("CodigoErrorRegistro")).toLongLong());
            SetText(rs, "SII_DescripcionError", descripcion);
        }
        const QString registro = estado->ChildText(QStringLiteral("EstadoRegistro"));
        // Any state other than these two, an empty one included, is stored as 2.
        rs.Field(QStringLiteral("SII_EstadoRegistroSII"))
            ->SetAsInteger(registro == u"Correcta" ? 0 : registro == u"AceptadaConErrores" ? 1 : 2);
    }
    ds->Post();
}

} // namespace

int TSII_CobrosMetalico::Consulta(int ejercicio)
{
    SetDebugPathAsAsked();
    // Comes before the paging, because the loader appends the rows of every page to this same set.
    m_rs->OpenEmpty();
    // Builds the request of one page. A null key asks without a paging element; otherwise the
    // filter also carries the counterparty from which the next page goes on. The year and the
    // fixed period "0A" are repeated in each request.
    auto build = [&](const TPageKey* key) {
        TSoapWriter w;
        w.Start(kNsSiiLRC, QStringLiteral("ConsultaLRCobrosMetalico"));
        WriteCabecera(w, TitularNombre, TitularNIF);
        w.Start(kNsSiiLRC, QStringLiteral("FiltroConsulta"));
        w.Start(kNsSii, QStringLiteral("PeriodoLiquidacion"));
        w.Text(kNsSii, QStringLiteral("Ejercicio"), QString::number(ejercicio));
        w.Text(kNsSii, QStringLiteral("Periodo"), QStringLiteral("0A"));
        w.End();
        if (key) {
            w.Start(kNsSiiLRC, QStringLiteral("ClavePaginacion"));
            w.Start(kNsSiiLRC, QStringLiteral("Contraparte"));
            // The name goes out empty because the key derived below doesn't carry one; the NIF or
            // the foreign identifier says who is meant.
            w.Text(kNsSii, QStringLiteral("NombreRazon"), QString());
            // The same choice as in the key: the NIF when there is one, the foreign identifier
            // otherwise. Only one of the two is written.
            if (!key->NIF.isEmpty()) {
                w.Text(kNsSii, QStringLiteral("NIF"), key->NIF);
            } else {
                w.Start(kNsSii, QStringLiteral("IDOtro"));
                w.Text(kNsSii, QStringLiteral("CodigoPais"), key->Pais);
                w.Text(kNsSii, QStringLiteral("IDType"), key->TipoID);
                w.Text(kNsSii, QStringLiteral("ID"), key->ID);
                w.End();
            }
            w.End();
            w.End();
        }
        w.End();
        w.End();
        return w.Finish();
    };
    return RunPagedQuery(
        *m_rs, FicheroDataSet, build, [&](const QByteArray& request) { return Call(request); },
        QStringLiteral("RegistroRespuestaConsultaLRCobrosMetalico"),
        [&](const TXmlNode& answer, const TXmlNode& record) { LoadConsultaMetalico(*m_rs, answer, record); },
        [](const TXmlNode&, const TXmlNode* last) {
            // The key of the next page is the counterparty of the last record on this one. Without
            // a last record, or without a counterparty in it, the key stays empty.
            TPageKey key;
            if (!last) return key;
            const TXmlNode& record = *last;
            const TXmlNode* c = record.Path(QStringLiteral("DatosCobroMetalico/Contraparte"));
            if (!c) return key;
            key.NIF = c->ChildText(QStringLiteral("NIF"));
            key.Pais = c->PathText(QStringLiteral("IDOtro/CodigoPais"));
            key.TipoID = c->PathText(QStringLiteral("IDOtro/IDType"));
            key.ID = c->PathText(QStringLiteral("IDOtro/ID"));
            // A foreign party has no NIF, so its three parts are joined to tell one page from
            // another: "FR", "02" and "123" give "FR02123".
            key.Num = key.NIF.isEmpty() ? key.Pais + key.TipoID + key.ID : key.NIF; // the page's identity
            return key;
        });
}

// --- payments and collections

QString ToSIIMedioPago(const QString& text, const QString& id)
{
    // Only the five listed codes pass, without trimming or padding: "1" and " 01" raise. The id
    // takes no part in the check; it is put straight behind the text in the message so that the
    // user can find the invoice.
    const QString upper = text.toUpper();
    static const QStringList codes = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                      QStringLiteral("04"), QStringLiteral("05")};
    if (codes.contains(upper)) return upper;
    throw EkxException(QStringLiteral("Medio de pago desconocido: ") + text + id);
}

TSII_PagosCobrosBase::TSII_PagosCobrosBase(const QString& path, const QString& port, const QString& tipo)
    : TSIILibro(path, port)
{
    // Tipo is the name of the element that wraps each payment, "Pago" or "Cobro"; BuildSuministro
    // passes it to StartBare.
    Tipo = tipo;
}

// Writes one record for each row, without grouping: two payments of the same invoice are two rows
// and become two records, each repeating the invoice's identity. A row with a bad code raises and
// ends the whole request, including the rows already written.
QByteArray TSII_PagosCobrosBase::BuildSuministro()
{
    const bool pagos = Pagos();
    TSoapWriter w;
    w.Start(kNsSiiLR, pagos ? QStringLiteral("SuministroLRPagosRecibidas") : QStringLiteral("SuministroLRCobrosEmitidas"));
    WriteCabecera(w, TitularNombre, TitularNIF);
    TdmPagosCobrosSII& rs = *m_rs;
    auto text = [&](const char* f) { return rs.Field(QString::fromLatin1(f))->AsString(); };
    // A null date becomes an empty text here, since ToSIIFecha would write it as "00-00-0000".
    auto fecha = [&](const char* f) {
        const TField* field = rs.Field(QString::fromLatin1(f));
        return field->IsNull() ? QString() : ToSIIFecha(field->AsDateTime().date());
    };
    TDataSet* ds = rs.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Taken once per row, only to name the invoice in the errors raised below.
        const QString id = rs.GetCurrentFraID();
        w.Start(kNsSiiLR, pagos ? QStringLiteral("RegistroLRPagos") : QStringLiteral("RegistroLRCobros"));
        w.Start(kNsSiiLR, QStringLiteral("IDFactura"));
        w.Start(kNsSii, QStringLiteral("IDEmisorFactura"));
        // Who issued the invoice depends on the book. Collections belong to invoices the holder
        // issued, so the issuer is the holder's NIF. Payments belong to invoices received, so the
        // issuer is the row's counterparty, by name and either NIF or foreign identifier.
        if (!pagos) {
            w.Text(kNsSii, QStringLiteral("NIF"), TitularNIF);
        } else {
            w.Text(kNsSii, QStringLiteral("NombreRazon"), text("ContraParteNombre"));
            if (rs.EsNacional()) {
                w.Text(kNsSii, QStringLiteral("NIF"), text("ContraParteNIF"));
            } else {
                QString pais, tipo;
                // Both codes are converted before IDOtro is opened. The error is raised again with
                // the invoice added, because the message for a wrong identifier type names neither
                // the text nor the row.
                try {
                    pais = ToSIIPais(text("ContraPartePais"));
                    tipo = ToSIITipoID(text("ContraParteTipoID"));
                } catch (const EkxBase& e) {
                    throw EkxException(e.Message() + QStringLiteral(" en ") + id);
                }
                w.Start(kNsSii, QStringLiteral("IDOtro"));
                w.Text(kNsSii, QStringLiteral("CodigoPais"), pais);
                w.Text(kNsSii, QStringLiteral("IDType"), tipo);
                w.Text(kNsSii, QStringLiteral("ID"), text("ContraParteOtroID"));
                w.End();
            }
        }
        w.End();
        w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisor"), text("NumFra"));
        w.Text(kNsSii, QStringLiteral("FechaExpedicionFacturaEmisor"), fecha("FechaExpedicion"));
        w.End();
        const QString medio = ToSIIMedioPago(text("TipoMedio"), id);
        w.Start(kNsSiiLR, pagos ? QStringLiteral("Pagos") : QStringLiteral("Cobros"));
        // Written bare: the repair of the request gives Tipo its namespace.
        w.StartBare(Tipo);
        w.TextBare(QStringLiteral("Fecha"), fecha("Fecha"));
        w.TextBare(QStringLiteral("Importe"), Importe(rs, QStringLiteral("ImporteTotal")));
        w.TextBare(QStringLiteral("Medio"), medio);
        // The account is optional: a blank one leaves the element out altogether. When it is
        // written, it goes as stored, with its outer blanks.
        if (!text("CuentaOMedio").trimmed().isEmpty()) w.TextBare(QStringLiteral("Cuenta_O_Medio"), text("CuentaOMedio"));
        // Three levels close here: Tipo, then Pagos or Cobros, then the record.
        w.End();
        w.End();
        w.End();
    }
    w.End();
    return w.Finish();
}

TSII_WebServiceEstadoEnvio TSII_PagosCobrosBase::ApplyAnswer(const TXmlNode& body)
{
    TdmPagosCobrosSII& rs = *m_rs;
    const bool pagos = Pagos();
    // The rule for finding a row mirrors the issuer written by BuildSuministro, so the two must
    // change together.
    return ApplyAnswerLines(rs, body, [&](const TXmlNode& line) {
        const QString num = line.PathText(QStringLiteral("IDFactura/NumSerieFacturaEmisor"));
        const QString fecha = line.PathText(QStringLiteral("IDFactura/FechaExpedicionFacturaEmisor"));
        // For collections the number and the date are enough, since every invoice has the holder
        // as its issuer. Two suppliers can use the same number on the same day, so payments go on
        // to compare the issuer as well.
        if (!pagos) return rs.LocateByFra(num, fecha);
        const TXmlNode* emisor = line.Path(QStringLiteral("IDFactura/IDEmisorFactura"));
        if (!emisor) return false;
        // As in the request, a foreign issuer is known by country, identifier and type, a national
        // one by NIF; number and date are added to either.
        if (const TXmlNode* otro = emisor->Child(QStringLiteral("IDOtro")))
            return rs.LocateByOtroIDFra(otro->ChildText(QStringLiteral("CodigoPais")), otro->ChildText(QStringLiteral("ID")), num,
                                        fecha, otro->ChildText(QStringLiteral("IDType")));
        return rs.LocateByNIFFra(emisor->ChildText(QStringLiteral("NIF")), num, fecha);
    });
}

TSII_WebServiceEstadoEnvio TSII_PagosCobrosBase::Suministro(TSII_FrasTipoComunicacion)
{
    // The kind of communication is ignored: the parameter has no name, and the header of these
    // books is written without it.
    return RunSubmission(*this, false, [&] { return BuildSuministro(); });
}

TSII_WebServiceEstadoEnvio TSII_PagosCobrosBase::Anulacion()
{
    // Raises on every call, before any request is built; these books offer no cancellation.
    throw EkxException(QStringLiteral("Operación no disponible en este libro"));
}

// Asks for the payments or collections of a single invoice. In the collections book the holder is
// the issuer, so the name, NIF and foreign identifier passed in are neither checked nor sent nor
// stored.
int TSII_PagosCobrosBase::Consulta(const QString& numFactura, const QDate& fechaEmision, const QString& nif,
                                   const QString& nombre, const QString& pais, const QString& tipoID, const QString& id)
{
    const bool pagos = Pagos();
    // Either a country or an identifier makes the issuer foreign. An identifier without a country
    // therefore reaches ToSIIPais with an empty text and raises, and the NIF is ignored once one
    // of them is given.
    const bool nacional = pais.isEmpty() && id.isEmpty();
    // The issuer's codes are checked before anything is asked.
    const QString codigoPais = pagos && !nacional ? ToSIIPais(pais) : QString();
    // Raising here, ahead of OpenEmpty, leaves the rows of an earlier query in place.
    const QString codigoTipo = pagos && !nacional ? ToSIITipoID(tipoID) : QString();
    SetDebugPathAsAsked();
    m_rs->OpenEmpty();
    auto build = [&](const TPageKey* key) {
        TSoapWriter w;
        w.Start(kNsSiiLRC, pagos ? QStringLiteral("ConsultaPagos") : QStringLiteral("ConsultaCobros"));
        WriteCabecera(w, TitularNombre, TitularNIF);
        w.Start(kNsSiiLRC, pagos ? QStringLiteral("FiltroConsultaPagos") : QStringLiteral("FiltroConsultaCobros"));
        w.Start(kNsSiiLRC, QStringLiteral("IDFactura"));
        w.Start(kNsSii, QStringLiteral("IDEmisorFactura"));
        if (!pagos) {
            w.Text(kNsSii, QStringLiteral("NIF"), TitularNIF);
        } else {
            w.Text(kNsSii, QStringLiteral("NombreRazon"), nombre);
            if (nacional) {
                w.Text(kNsSii, QStringLiteral("NIF"), nif);
            } else {
                w.Start(kNsSii, QStringLiteral("IDOtro"));
                w.Text(kNsSii, QStringLiteral("CodigoPais"), codigoPais);
                w.Text(kNsSii, QStringLiteral("IDType"), codigoTipo);
                w.Text(kNsSii, QStringLiteral("ID"), id);
                w.End();
            }
        }
        w.End();
        w.Text(kNsSii, QStringLiteral("NumSerieFacturaEmisor"), numFactura);
        w.Text(kNsSii, QStringLiteral("FechaExpedicionFacturaEmisor"), ToSIIFecha(fechaEmision));
        w.End();
        // The key goes inside the filter, after the invoice, and only when a page beyond the first
        // is asked for. Here it is a single text, not a counterparty as in the cash receipts.
        if (key) w.Text(kNsSiiLRC, QStringLiteral("ClavePaginacion"), key->Num);
        w.End();
        w.End();
        return w.Finish();
    };
    // Adds one row per payment. The invoice's identity is filled in from the arguments of the
    // query, not from the record, so all the rows of one query share it, with the country and type
    // as the caller gave them rather than as converted.
    auto load = [&](const TXmlNode&, const TXmlNode& record) {
        TdmPagosCobrosSII& rs = *m_rs;
        rs.DataSet()->Append();
        SetText(rs, "NumFra", numFactura);
        rs.Field(QStringLiteral("FechaExpedicion"))->SetAsDateTime(QDateTime(fechaEmision, QTime(0, 0)));
        if (pagos) {
            SetText(rs, "ContraParteNIF", nif);
            SetText(rs, "ContraParteNombre", nombre);
            SetText(rs, "ContraPartePais", pais);
            SetText(rs, "ContraParteTipoID", tipoID);
            SetText(rs, "ContraParteOtroID", id);
        }
        // The two books differ here only in the section's name; the fields inside are read alike.
        // A record without it still gives a row, holding just the invoice and the presentation
        // data.
        if (const TXmlNode* datos = record.Child(pagos ? QStringLiteral("DatosPago") : QStringLiteral("DatosCobro"))) {
            SetFecha(rs, QStringLiteral("Fecha"), datos->Child(QStringLiteral("Fecha")));
            SetImporte(rs, QStringLiteral("ImporteTotal"), datos->Child(QStringLiteral("Importe")));
            SetText(rs, "TipoMedio", datos->ChildText(QStringLiteral("Medio")));
            SetText(rs, "CuentaOMedio", datos->ChildText(QStringLiteral("Cuenta_O_Medio")));
        }
        if (const TXmlNode* presentacion = record.Child(QStringLiteral("DatosPresentacion"))) {
            SetFechaHora(rs, QStringLiteral("SII_TimestampPresentacion"), presentacion->Child(QStringLiteral("TimestampPresentacion")));
            SetText(rs, "SII_CSV", presentacion->ChildText(QStringLiteral("CSV")));
        }
        rs.DataSet()->Post();
    };
    // The agency's own key of the next page.
    auto keyOf = [](const TXmlNode& answer, const TXmlNode*) {
        // The key is read from the answer, so the last record isn't needed, unlike in the cash
        // receipts, where it has to be derived from that record.
        TPageKey key;
        key.Num = answer.ChildText(QStringLiteral("ClavePaginacion"));
        return key;
    };
    return RunPagedQuery(*m_rs, FicheroDataSet, build, [&](const QByteArray& request) { return Call(request); },
                         pagos ? QStringLiteral("RegistroRespuestaConsultaPagos") : QStringLiteral("RegistroRespuestaConsultaCobros"),
                         load, keyOf, QStringLiteral("3503"));
}

// This class and the next only fix the address path, the port name and the wrapping element;
// building, answering and querying are all in the base class.
TSII_FactRecibidasPagos::TSII_FactRecibidasPagos()
    : TSII_PagosCobrosBase(kPathPagos, QStringLiteral("SuministroPagosRecibidas"), QStringLiteral("Pago"))
{
}

TSII_FactEmitidasCobros::TSII_FactEmitidasCobros()
    : TSII_PagosCobrosBase(kPathCobros, QStringLiteral("SuministroCobrosEmitidas"), QStringLiteral("Cobro"))
{
}

} // namespace taxlib
