/*
 * Holds the steps the invoice books have in common: writing shared request blocks, checking code
 * fields, storing answer values in a record and running a paged query. The writers and setters
 * work on the current record of the set they are given, so the caller positions it first. For a
 * submission's answer, ApplyAnswerLines asks a locator to move to the right record, usually by way
 * of TRecordIndex, and GuardarRespuestaLinea then stores the line. RunPagedQuery knows nothing of
 * a particular book and leaves building, calling, loading and key making to its callbacks.
 */
#include "taxlib/siiFacturas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "taxlib/siiWebService.h"

#include <optional>

namespace taxlib {

void WriteCabecera(TSoapWriter& w, const QString& nombre, const QString& nif, const QString& tipoComunicacion)
{
    w.Start(kNsSii, QStringLiteral("Cabecera"));
    w.Text(kNsSii, QStringLiteral("IDVersionSii"), QStringLiteral("1.1"));
    w.Start(kNsSii, QStringLiteral("Titular"));
    w.Text(kNsSii, QStringLiteral("NombreRazon"), nombre);
    w.Text(kNsSii, QStringLiteral("NIF"), nif);
    w.End();
    // Cancellations and queries pass no communication type, and for them the element is left out
    // instead of being written empty.
    if (!tipoComunicacion.isEmpty()) w.Text(kNsSii, QStringLiteral("TipoComunicacion"), tipoComunicacion);
    w.End();
}

void WritePeriodoLiquidacion(TSoapWriter& w, const TdmSII& rs)
{
    // Both values are worked out before the first Start, so a month that cannot be converted
    // raises without leaving a half-written element.
    const QString ejercicio = QString::number(rs.Field(QStringLiteral("PeriodoEjercicio"))->AsInteger());
    const QString periodo = ToSIIPeriodo(rs.Field(QStringLiteral("PeriodoMes"))->AsInteger());
    w.Start(kNsSii, QStringLiteral("PeriodoLiquidacion"));
    w.Text(kNsSii, QStringLiteral("Ejercicio"), ejercicio);
    w.Text(kNsSii, QStringLiteral("Periodo"), periodo);
    w.End();
}

void WriteContraparte(TSoapWriter& w, const TdmSII& rs, const QString& element, const QString& id, const QString& ns,
                      bool always)
{
    const QString nif = rs.Field(QStringLiteral("ContraParteNIF"))->AsString();
    const bool nacional = rs.EsNacional();
    // With always set, a national counterpart without a NIF is still written, with an empty NIF
    // element. A foreign one is written in either case, and its codes are converted before Start
    // so that a bad one raises first.
    if (nacional && nif.isEmpty() && !always) return;
    QString pais, tipo;
    if (!nacional) {
        try {
            pais = ToSIIPais(rs.Field(QStringLiteral("ContraPartePais"))->AsString());
            tipo = ToSIITipoID(rs.Field(QStringLiteral("ContraParteTipoID"))->AsString());
        } catch (const EkxBase& e) {
            throw EkxException(e.Message() + QStringLiteral(" en ") + id);
        }
    }
    w.Start(ns, element);
    w.Text(kNsSii, QStringLiteral("NombreRazon"), rs.Field(QStringLiteral("ContraParteNombre"))->AsString());
    if (nacional) {
        w.Text(kNsSii, QStringLiteral("NIF"), nif);
    } else {
        w.Start(kNsSii, QStringLiteral("IDOtro"));
        w.Text(kNsSii, QStringLiteral("CodigoPais"), pais);
        w.Text(kNsSii, QStringLiteral("IDType"), tipo);
        w.Text(kNsSii, QStringLiteral("ID"), rs.Field(QStringLiteral("ContraParteOtroID"))->AsString());
        w.End();
    }
    w.End();
}

QString SlotName(const char* part, int n) { return SlotFieldName(part, n); }

// Takes a value and not a node, so unlike the three setters below it assigns on every call, an
// empty text included.
void SetText(TdmSII& rs, const char* field, const QString& value)
{
    rs.Field(QString::fromLatin1(field))->SetAsString(value);
}

void SetImporte(TdmSII& rs, const QString& field, const TXmlNode* node)
{
    if (node) rs.Field(field)->SetAsCurrency(FromSIIImporte(node->Text));
}

void SetFecha(TdmSII& rs, const QString& field, const TXmlNode* node)
{
    if (!node) return;
    const QDate date = FromSIIFecha(node->Text);
    // A date that cannot be read is treated like a missing element and leaves the field untouched.
    // A good one is stored as midnight of that day.
    if (date.isValid()) rs.Field(field)->SetAsDateTime(QDateTime(date, QTime(0, 0)));
}

void SetFechaHora(TdmSII& rs, const QString& field, const TXmlNode* node)
{
    if (!node) return;
    const QDateTime ts = FromSIIFechaHora(node->Text);
    if (ts.isValid()) rs.Field(field)->SetAsDateTime(ts);
}

void CargarEstadoFactura(TdmFrasSII& rs, const TXmlNode* estado)
{
    if (!estado) return;
    SetFechaHora(rs, QStringLiteral("SII_TimestampUltimaModificacion"), estado->Child(QStringLiteral("TimestampUltimaModificacion")));
    const TEstadoCuadre cuadre = FromSIIEstadoCuadre(estado->ChildText(QStringLiteral("EstadoCuadre")));
    // An empty reconciliation state is stored as ecNoContrastable, so a record that has an
    // EstadoFactura never keeps ecVacio.
    rs.Field(QStringLiteral("SII_EstadoCuadre"))->SetAsInteger(cuadre == ecVacio ? ecNoContrastable : cuadre);
    const QString descripcion = estado->ChildText(QStringLiteral("DescripcionErrorRegistro"));
    if (!descripcion.isEmpty()) {
        rs.Field(QStringLiteral("SII_CodigoError"))->SetAsInteger(estado->ChildText(QStringLiteral("CodigoErrorRegistro")).toLongLong());
        rs.Field(QStringLiteral("SII_DescripcionError"))->SetAsString(descripcion);
    }
    const QString registro = estado->ChildText(QStringLiteral("EstadoRegistro"));
    // Queries use the feminine words Correcta and AceptadaConErrores, while the answer lines of a
    // submission use Correcto and AceptadoConErrores, so the two comparisons cannot be shared. Any
    // other text, an empty one included, gives 2.
    rs.Field(QStringLiteral("SII_EstadoRegistroSII"))
        ->SetAsInteger(registro == u"Correcta" ? 0 : registro == u"AceptadaConErrores" ? 1 : 2);
}

QString Importe(const TdmSII& rs, const QString& field)
{
    return ToSIIImporte(false, rs.Field(field)->AsCurrency());
}

namespace {

// The upper-cased code when the list holds it; the message names the code
// as given (issued) or upper-cased (received).
QString Checked(const QString& text, const QStringList& allowed, const QString& error, const QString& id,
                bool upperInMessage = false)
{
    const QString upper = text.toUpper();
    if (allowed.contains(upper)) return upper;
    // For example, f1 is accepted and returned as F1, while f7 raises a message with f7 for an
    // issued invoice and F7 for a received one. The id follows directly, with no separator added.
    throw EkxException(error + (upperInMessage ? upper : text) + id);
}

} // namespace

QString ToSIITipoFactura(const QString& text, const QString& id, bool emitida)
{
    static const QStringList issued = {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                       QStringLiteral("F4"), QStringLiteral("R1"), QStringLiteral("R2"),
                                       QStringLiteral("R3"), QStringLiteral("R4"), QStringLiteral("R5")};
    static const QStringList received = issued + QStringList{QStringLiteral("F5"), QStringLiteral("F6")};
    return Checked(text, emitida ? issued : received, QStringLiteral("Error Conversion en TSII_TipoFactura: "), id, !emitida);
}

QString ToSIIClaveRegimen(const QString& text, const QString& id, bool emitida)
{
    static const auto keys = [](std::initializer_list<int> numbers) {
        QStringList out;
        // Pads to two digits, so 1 becomes 01 and 12 stays 12. The incoming text is not padded: a
        // key given as 1 is refused.
        for (int i : numbers) out.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        return out;
    };
    static const QStringList issued = keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    static const QStringList received = keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14});
    return Checked(text, emitida ? issued : received, QStringLiteral("Error Conversion en ToSIIClaveRegimen: "), id,
                   !emitida);
}

QString ToSIITipoNoExenta(const QString& text, const QString& id)
{
    // Only here does an empty code have a default; the other code checks refuse it because no list
    // holds an empty text.
    if (text.isEmpty()) return QStringLiteral("S1");
    return Checked(text, {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")},
                   QStringLiteral("Error Conversion en ToSIITipoOperacionSujetaNoExenta: "), id);
}

QString ToSIICausaExencion(const QString& text, const QString& id)
{
    return Checked(text,
                   {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"),
                    QStringLiteral("E5"), QStringLiteral("E6")},
                   QStringLiteral("Error Conversion en ToSIICausaException: "), id);
}

TSII_WebServiceEstadoEnvio ReadEstadoEnvio(const TXmlNode& answer)
{
    const QString estado = answer.ChildText(QStringLiteral("EstadoEnvio"));
    if (estado == u"Correcto") return swscCorrecto;
    if (estado == u"ParcialmenteCorrecto") return swscParcialmenteCorrecto;
    if (estado == u"Incorrecto") return swscIncorrecto;
    throw EkxException(QStringLiteral("Valor EstadoEnvio imprevisto: ") + estado);
}

void GuardarRespuestaLinea(TdmSII& rs, const TXmlNode& line, const QString& csv, const QDateTime& timestamp)
{
    const QString estado = line.ChildText(QStringLiteral("EstadoRegistro"));
    int state = 2;
    if (estado == u"Correcto") state = 0;
    else if (estado == u"AceptadoConErrores") state = 1;
    TDataSet* ds = rs.DataSet();
    ds->Edit();
    rs.Field(QStringLiteral("RecepcionConfirmada"))->SetAsInteger(1);
    rs.Field(QStringLiteral("SII_EstadoRegistro"))->SetAsInteger(state);
    // A rejected line leaves the CSV and timestamp of an earlier submission in place. The error
    // code and text below are stored for every state, so an accepted line replaces an old error; a
    // code that is not a number becomes 0.
    if (state == 0 || state == 1) {
        rs.Field(QStringLiteral("SII_CSV"))->SetAsString(csv);
        if (timestamp.isValid()) rs.Field(QStringLiteral("SII_TimestampPresentacion"))->SetAsDateTime(timestamp);
        else rs.Field(QStringLiteral("SII_TimestampPresentacion"))->Clear();
    }
    rs.Field(QStringLiteral("SII_CodigoError"))->SetAsInteger(line.ChildText(QStringLiteral("CodigoErrorRegistro")).toLongLong());
    rs.Field(QStringLiteral("SII_DescripcionError"))->SetAsString(line.ChildText(QStringLiteral("DescripcionErrorRegistro")));
    ds->Post();
}

TSII_WebServiceEstadoEnvio ApplyAnswerLines(TdmSII& rs, const TXmlNode& answer,
                                            const std::function<bool(const TXmlNode& line)>& locate)
{
    // Read before any record is touched, so an unexpected EstadoEnvio raises with nothing written
    // back.
    const TSII_WebServiceEstadoEnvio result = ReadEstadoEnvio(answer);
    const QString csv = answer.ChildText(QStringLiteral("CSV"));
    const QDateTime timestamp = FromSIIFechaHora(answer.PathText(QStringLiteral("DatosPresentacion/TimestampPresentacion")));
    rs.DataSet()->DisableControls();
    try {
        for (const TXmlNode* line : answer.All(QStringLiteral("RespuestaLinea")))
            if (locate(*line)) GuardarRespuestaLinea(rs, *line, csv, timestamp);
    } catch (...) {
        rs.DataSet()->EnableControls();
        throw;
    }
    rs.DataSet()->EnableControls();
    return result;
}

// Calls key once per record with the cursor on it, and leaves the cursor at the end. If records 1
// and 3 share an identity, only 1 is kept. The stored values are record numbers, so the index
// holds only while records are not inserted, removed or reordered.
TRecordIndex::TRecordIndex(TdmSII& rs, KeyOf key) : m_rs(rs)
{
    TDataSet* ds = rs.DataSet();
    m_first.reserve(ds->RecordCount());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString k = key();
        if (!m_first.contains(k)) m_first.insert(k, ds->RecNo());
    }
}

bool TRecordIndex::Locate(const QString& key)
{
    const auto it = m_first.constFind(key);
    // A miss leaves the cursor where it was, so the caller must not write to the record after
    // false.
    if (it == m_first.constEnd()) return false;
    m_rs.DataSet()->SetRecNo(it.value());
    return true;
}

QString TRecordIndex::Join(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString& p : parts) {
        out += p.toUpper();
        // The separator follows each part, empty ones too, so AB and C give a different key from A
        // and BC.
        out += QChar(0);
    }
    return out;
}

} // namespace taxlib

namespace taxlib {

int RunPagedQuery(TdmSII& rs, const QString& file, const std::function<QByteArray(const TPageKey* key)>& build,
                  const std::function<QByteArray(const QByteArray& request)>& call, const QString& recordElement,
                  const std::function<void(const TXmlNode& answer, const TXmlNode& record)>& load,
                  const std::function<TPageKey(const TXmlNode& answer, const TXmlNode* lastRecord)>& keyOf,
                  const QString& quietEnd)
{
    std::optional<TPageKey> key; // none on the first page
    for (;;) {
        const QByteArray request = build(key ? &*key : nullptr);
        std::unique_ptr<TXmlNode> answer;
        try {
            answer = ReadSoapBody(call(request));
        } catch (const EkxBase& e) {
            // The isEmpty test is needed because any message contains an empty text, and each
            // failure would then end the query quietly.
            if (!quietEnd.isEmpty() && e.Message().contains(quietEnd)) break;
            throw EkxException(CommunicationError(e.Message()));
        }
        const QString resultado = answer->ChildText(QStringLiteral("ResultadoConsulta"));
        if (resultado == u"SinDatos") break;
        if (resultado != u"ConDatos") throw EkxException(QStringLiteral("Valor ConsultaDatos imprevisto: ") + resultado);
        const std::vector<const TXmlNode*> records = answer->All(recordElement);
        rs.DataSet()->DisableControls();
        try {
            for (const TXmlNode* record : records) load(*answer, *record);
        } catch (...) {
            rs.DataSet()->EnableControls();
            throw;
        }
        rs.DataSet()->EnableControls();
        if (answer->ChildText(QStringLiteral("IndicadorPaginacion")) != u"S") break;
        const TPageKey next = keyOf(*answer, records.empty() ? nullptr : records.back());
        // If page 1 ends with invoice A-7 and page 2 ends with the same number and date, the query
        // is not advancing and would repeat the same request.
        if (next.Num.isEmpty() || (key && key->Num == next.Num && key->Fecha == next.Fecha))
            throw EkxException(QStringLiteral("La respuesta de la consulta anuncia más páginas sin dar la clave de la siguiente"));
        // The key holds its own texts, which matters because the answer and its nodes are
        // destroyed at the end of each turn.
        key = next;
    }
    // Reached through each break, so a quiet end also saves the pages loaded so far. An exception
    // skips it and leaves the file unwritten by this call.
    rs.SaveToFile(file);
    return rs.DataSet()->RecordCount();
}

} // namespace taxlib
