// The packages of a delivery note (AlbaranesVentasEmbalajes) and what they
// carry (AlbaranesVentasEmbalajesContenido): the lines still to pack, the
// lines not fully packed, the position of a new package and the totals per
// unit of measure.
//
// A product line is fully packed when the containers (Cantidad) of its
// content rows in the note add up to its Envases. Text lines (no Producto)
// are never listed as pending and never count as not packed.
#pragma once

#include "framework/data/kxMoney.h"
#include "stock/stockEmbalajes.h"

#include <QList>
#include <QString>

#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcContadores;
}

namespace sales {

// The warning of a package built without any line.
extern const QString kDebeSeleccionarLinea; // "Debe Seleccionar como mínimo una línea"

// The question before the packages of a note sent by EDI change.
extern const QString kEnviadoEDI; // "El Albarán ha sido enviado con el sistema EDI. ¿Desea modificarlo?"

// Before a package of the note (the current record of the header
// component) is added, changed or deleted: a note sent by EDI
// (EDINumExpedicion not 0) asks kEnviadoEDI through `confirmar`; No answers
// false (the change does not happen); Yes forgets the sending
// (EDINumExpedicion and EDIFechaExpedicion null, the note posted) and
// answers true, so that later changes do not ask again.
bool CheckEnvioEDI(TkxDataComponent& cabecera, const std::function<bool(const QString&)>& confirmar);

// A line of the note and the containers of it that go in a package.
using stock::TLineaEmbalaje;

// A query with the company and the note bound as parameters, never quoted
// into the text.
using TSQLLineasEmbalaje = stock::TSQLEmbalaje;

// The note's product lines with containers left to pack: every column of
// AlbaranesVentasLin plus CALEnvasesAsignados (the containers in the
// note's packages) and CALEnvasesPendientes (Envases less those), the lines
// whose pending value is not 0, by CantPorEnvase then Envases, both
// descending. An over-packed line shows a negative pending value.
TSQLLineasEmbalaje BuildSQLLineasPdtesEmbalar(int empresa, const QString& numero);

// The note's product lines whose Envases is not exactly what its content
// rows add up to (a line of no or 0 containers included), by Linea. A
// note with none of them may be sent and printed without a question.
TSQLLineasEmbalaje BuildSQLLineasNoEmbaladas(int empresa, const QString& numero);

// The position of a new package of the note: the last position + 10000, or
// 10000 when the note has none.
int SiguientePosEmbalaje(TkxConnection* connection, int empresa, const QString& numero);

// Adds the lines to the package (Numero, Pos) of the note, in one
// transaction: when the contents component refuses a row (its error names
// the line), nothing is added and the error goes on.
void AgregarLineasEmbalaje(TkxConnection* connection, const QString& numero, int pos,
                          const QList<TLineaEmbalaje>& lineas);

// One new package of the note holding the lines whose Cantidad is not 0:
// position the last + 10000, TipoEmbalaje 0 and a new SSCC, all in one
// transaction with the counter's step (any error rolls it all back and
// goes on). Answers the new position, or 0 when no line had a quantity
// (nothing is created; the caller warns kDebeSeleccionarLinea).
int CrearEmbalaje(TkxConnection* connection, masters::TdcContadores* contadores, const QString& numero,
                  const QList<TLineaEmbalaje>& lineas);

// The totals per unit of measure of a window (the packages' own of every
// document).
using TTotalEnbalaje = stock::TTotalEmbalaje;
using TTotalesEmbalaje = stock::TTotalesEmbalaje;
using stock::kMaxUnidadesEmbalaje;
inline void AddTotalEnbalaje(const QString& unidad, Money valor, TTotalesEmbalaje& totales)
{
    stock::AddTotalEmbalaje(unidad, valor, totales);
}

} // namespace sales
