// What the four sales-document find windows add to the documents' find
// (documents/ui/documentsFind.h): the totals columns read from the sales
// views and the filter of a user limited to his own sales agent's
// customers.
#pragma once

#include "documents/ui/documentsFind.h"

namespace sales {

// The find of a sales header table whose customer is `customerField`
// (VenCliente or Cliente), with the own-customers rule. With a totals view
// (matched on totalsKey) its five totals columns, TOTALES.SumaImportes,
// SumaImportesConIVA, SumaSuplidos, SumaCostes and Lineas: the amounts are
// money in the company's money format, the lines a whole number.
documents::TDocumentosFind VentasFind(const QString& table, const QString& customerField, const QStringList& searchFields,
                                      const QString& totalsView = QString(), const QStringList& totalsKey = QStringList());

} // namespace sales
