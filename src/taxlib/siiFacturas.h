// What the SII clients of the books share: the header of a request, the
// period and counterpart of a record, the VAT lines, the result of a
// submission and the write-back of its answer lines, the pages of a query.
#pragma once

#include "taxlib/records/dmSII.h"
#include "taxlib/siiSoap.h"

#include <QHash>
#include <functional>

namespace taxlib {

// Cabecera: IDVersionSii "1.1", Titular (NombreRazon, NIF) and, when given,
// TipoComunicacion.
void WriteCabecera(TSoapWriter& w, const QString& nombre, const QString& nif, const QString& tipoComunicacion = QString());
// PeriodoLiquidacion of the current record (Ejercicio, Periodo).
void WritePeriodoLiquidacion(TSoapWriter& w, const TdmSII& rs);
// Contraparte of the current record (NombreRazon, then NIF or IDOtro),
// unless it is national without a NIF. A bad country or identifier kind
// raises its message + " en " + id.
void WriteContraparte(TSoapWriter& w, const TdmSII& rs, const QString& element, const QString& id,
                      const QString& ns = kNsSii, bool always = false);
// "Base1", "CuotaServicios4", ...: a slot's field.
QString SlotName(const char* part, int n);
// Fields of a record read from an answer, each only when its element is there.
void SetText(TdmSII& rs, const char* field, const QString& value);
void SetImporte(TdmSII& rs, const QString& field, const TXmlNode* node);
void SetFecha(TdmSII& rs, const QString& field, const TXmlNode* node);
void SetFechaHora(TdmSII& rs, const QString& field, const TXmlNode* node);
// The state of an answer's record (EstadoFactura): last change, reconciliation
// (1 when absent), error code and text when there is a text, the agency's state.
void CargarEstadoFactura(TdmFrasSII& rs, const TXmlNode* estado);
// Value of a currency field as the agency writes it (zero "0"; null "0").
QString Importe(const TdmSII& rs, const QString& field);
// The invoice's code fields, upper-cased and checked against the book's
// lists (issued: F1 to F4 and R1 to R5, keys 01 to 16; received: F1 to F6
// and R1 to R5, keys 01 to 09, 12, 13 and 14).
QString ToSIITipoFactura(const QString& text, const QString& id, bool emitida);
QString ToSIIClaveRegimen(const QString& text, const QString& id, bool emitida);
QString ToSIITipoNoExenta(const QString& text, const QString& id);
QString ToSIICausaExencion(const QString& text, const QString& id);

// EstadoEnvio of an answer: 0, 1, 2; anything else raises
// "Valor EstadoEnvio imprevisto: " + the value.
TSII_WebServiceEstadoEnvio ReadEstadoEnvio(const TXmlNode& answer);
// Writes one answer line into the current record: RecepcionConfirmada 1,
// the state, the submission's CSV and timestamp for states 0 and 1, the
// error code and text.
void GuardarRespuestaLinea(TdmSII& rs, const TXmlNode& line, const QString& csv, const QDateTime& timestamp);
// Writes every answer line into the record the locator finds (lines that
// find none are ignored) and gives the submission's result.
TSII_WebServiceEstadoEnvio ApplyAnswerLines(TdmSII& rs, const TXmlNode& answer,
                                            const std::function<bool(const TXmlNode& line)>& locate);

// The records of an invoice record set by their identity (upper-cased
// texts joined with a separator no text holds): the first record of each
// identity, in record order, so that each answer line finds its record in
// constant time.
class TRecordIndex {
public:
    using KeyOf = std::function<QString()>;
    TRecordIndex(TdmSII& rs, KeyOf key);
    // Moves to the first record of that identity; false when none.
    bool Locate(const QString& key);
    static QString Join(std::initializer_list<QString> parts);

private:
    TdmSII& m_rs;
    QHash<QString, int> m_first;
};

} // namespace taxlib

namespace taxlib {

// The key of the next page of a query: what the agency sent of the last
// record of a page (the issuer's name and NIF or foreign identifier only
// where the book's key holds them).
struct TPageKey {
    QString Num;
    QString Fecha;
    QString Nombre;
    QString NIF;
    QString Pais;
    QString TipoID;
    QString ID;
};

// The pages of a query: asks with build (no key on the first page), reads
// each answer record with load, follows IndicadorPaginacion "S" with the
// key that keyOf gives of the page's last record, and saves the record set
// to the file at the end, or at "SinDatos"; the number of records saved. A
// page "S" without a record or a usable key stops with an error instead of
// asking for ever. A call failing with a message that holds quietEnd (when
// given) ends the query as "SinDatos" does.
int RunPagedQuery(TdmSII& rs, const QString& file, const std::function<QByteArray(const TPageKey* key)>& build,
                  const std::function<QByteArray(const QByteArray& request)>& call, const QString& recordElement,
                  const std::function<void(const TXmlNode& answer, const TXmlNode& record)>& load,
                  const std::function<TPageKey(const TXmlNode& answer, const TXmlNode* lastRecord)>& keyOf,
                  const QString& quietEnd = QString());

} // namespace taxlib
