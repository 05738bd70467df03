// What the commission settlement and the commissions journal share: their
// tables' names, the joins of an invoice's commissions with the invoice and
// the agent, and the reports' own connection.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxQuery.h"

namespace sales {

inline const QString kVendedores = QStringLiteral("Vendedores");
inline const QString kFacturasVentas = QStringLiteral("FacturasVentas");
inline const QString kFacturasVentasComi = QStringLiteral("FacturasVentasComi");

// Each commission with its invoice (inner join by number) and its agent
// (left join: a commission of an agent without record stays).
inline void JoinCommissions(TkxQueryMaker& maker)
{
    maker.Joins.Clear();
    maker.Joins.Add(kFacturasVentas, QStringLiteral("Numero"), kFacturasVentasComi, QStringLiteral("Numero"), 2);
    maker.Joins.Add(kFacturasVentasComi, QStringLiteral("Vendedor"), kVendedores, QStringLiteral("Codigo"), 0);
}

// A connection of the report's own on the program's database, freed with
// `owner`.
inline TkxConnection* ReportConnection(QObject* owner)
{
    auto* connection = new TkxConnection(owner);
    connection->Open();
    return connection;
}

} // namespace sales
