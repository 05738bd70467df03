// The spreadsheet packing list of a warehouse transfer ("Generar Excel
// Packing List..." of "Palets"): a title row, then one row per package
// content, the packages by position and each one's contents by line, with
// what the transfer, the line and the line's unit of measure give.
#pragma once

#include "framework/data/kxVariant.h"

#include <QList>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace stock {

// The titles of the columns, in their order.
extern const QStringList kColumnasPackingListExcel;
// "¿Enviar por EMail?", asked once the list is written.
extern const QString kEnviarPackingListEmail;

// The file name proposed: the transfer's number + ".xlsx".
QString NombrePackingListExcel(const QString& numero);

// The rows of the transfer of the current company, without the titles:
// per content row "Cliente" (the company's name), "Fecha", "Matricula"
// (TransMatricula), "Almacén" (AlmacenDestino), "Artículo", "Palets" 0,
// "Cajas" (the content's containers), "Unid" (the line's CantPorEnvase
// times those), "Hora" 0, "SSCC" (the package's EAN), "Lote", "FechaCad",
// "DescParte" empty, "NumParte" (the transfer's number), "DescArt" (the
// line's description), "CodPalProv" empty, "CodBarras" (the EAN of the
// line's product in its unit of measure, empty when there is none),
// "CodPalet" empty.
QList<QList<Variant>> FilasPackingListExcel(TkxConnection* connection, const QString& numero);

// The title row and the rows written to the file (.xlsx); EkxException
// when it cannot be written.
void EscribirPackingListExcel(TkxConnection* connection, const QString& numero, const QString& fichero);

} // namespace stock
