// The packages of a warehouse transfer (TraspasosProductosEmbalajes) and what
// they carry (TraspasosProductosEmbalajesContenido), without a widget: the
// lines still to pack and the lines not fully packed as bound statements,
// the position of a new package, a new SSCC from the company's GS1 prefix
// and counter 28, the lines added to a package and the packages of a pallet
// reading, each in one transaction, the first package without its SSCC and
// the totals per unit of measure the windows show.
//
// A product line is fully packed when the containers of its content rows
// add up to its Envases; a line of no containers (Envases 0 or none) has
// nothing to pack and counts as packed. Text lines (no Producto) are never
// listed.
#pragma once

#include "framework/data/kxMoney.h"
#include "stock/stockEmbalajes.h"

#include <QList>
#include <QString>

class TkxConnection;

namespace stock {

struct TLecturaPalet;
struct TLineaDocumentoPalet;

// "¿Desea substituir el número actual?", before a package's SSCC is replaced.
extern const QString kSubstituirSSCC;
// The question before the packing list when some line is not fully packed.
extern const QString kAsignacionIncompleta;

// The transfer's product lines with containers left to pack: every column
// of TraspasosProductosLin plus CALEnvasesAsignados (the containers in the
// transfer's packages) and CALEnvasesPendientes (Envases less those), the
// lines whose pending value is not 0, by CantPorEnvase then Envases, both
// descending.
TSQLEmbalaje SQLLineasPdtesEmbalar(int empresa, const QString& numero);
// The transfer's product lines with containers whose Envases is not exactly
// what its content rows add up to, by Linea.
TSQLEmbalaje SQLLineasNoEmbaladas(int empresa, const QString& numero);
// Whether every product line of the transfer is fully packed.
bool EmbalajeCompleto(TkxConnection* connection, int empresa, const QString& numero);

// The position of a new package: the last + 10000, or 10000 for the first.
int SiguientePosEmbalaje(TkxConnection* connection, int empresa, const QString& numero);

// A new SSCC for the current company: the next number of counter kind 28,
// series 0, dated today, drawn on the connection (in the caller's
// transaction, if any), with the company parameter NumeroEANFabricante
// (GenerarSSCC). The prefix is read and checked before the number is drawn.
QString NuevoSSCC(TkxConnection* connection);

// Adds the lines to the package (Numero, Pos) in one transaction, each row
// checked by the contents component against its line: when one is refused
// (the error names the line) nothing is added and the error goes on.
void AgregarLineasEmbalajeTraspaso(TkxConnection* connection, const QString& numero, int pos, const QList<TLineaEmbalaje>& lineas);

// The transfer's product lines as the pallet reader matches them.
QList<TLineaDocumentoPalet> LineasPaletTraspaso(TkxConnection* connection, const QString& numero);
// A package after the last for each reading matched to a line and not a
// duplicate, with the reading's SSCC, holding CantPorPalet containers of
// that line (not checked against the line), all in one transaction.
// Returns the packages made.
int ImportarPaletsTraspaso(TkxConnection* connection, const QString& numero, const QList<TLecturaPalet>& lecturas);

// The position of the first package of the transfer without SSCC; 0 when
// every package has one.
int PrimerEmbalajeSinSSCC(TkxConnection* connection, int empresa, const QString& numero);
// "El Campo: SSCC no puede quedar en blanco".
QString TextoSSCCEnBlanco(const QString& etiqueta);

// The totals of a package's content rows by the unit of measure of each
// row's line.
TTotalesEmbalaje TotalesContenido(TkxConnection* connection, int empresa, const QString& numero, int pos);

} // namespace stock
