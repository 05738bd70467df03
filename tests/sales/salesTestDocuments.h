// What the tests of the sales views need of the sales documents: their
// tables, or where the program does not declare them, the columns the views
// read.
#pragma once

#include "framework/data/kxSchema.h"
#include "sales/salesSchema.h"

// Gives a test the four document tables to create alongside the sales tables, or an empty list
// when the sales schema already declares them. The headers and the lines each share one set of
// columns, to which every table adds its own key.
inline QList<TkxTableDecl> DocumentTables()
{
    // This one table decides for all four, so none is declared twice.
    if (FindTable(SalesTables(), QStringLiteral("AlbaranesVentasLin"))) return {};
    using T = TFieldType;
    const QList<TkxColumnDecl> amounts{SchemaColumn("IVA", T::BCD), SchemaColumn("RE", T::BCD), SchemaColumn("Importe", T::BCD),
                                       SchemaColumn("ImporteConIVA", T::BCD), SchemaColumn("ImporteSuplidos", T::BCD),
                                       SchemaColumn("ImporteCoste", T::BCD)};
    // The customer totals group by VenCliente and Estado and multiply amounts by Cotizacion,
    // except the cost: at rate 2, an Importe of 100 counts as 200 but a cost of 60 stays 60.
    const QList<TkxColumnDecl> header{SchemaColumn("VenCliente", T::Integer), SchemaColumn("Estado", T::Smallint),
                                      SchemaColumn("Cotizacion", T::BCD)};
    // TipoDoc is in the DocumentosVentas keys so that a quote and an order may both be numbered
    // P1.
    return {DeclareTable("AlbaranesVentasCab", QList<TkxColumnDecl>{SchemaColumn("Numero", T::String, 20)} + header,
                         {QStringLiteral("Numero")}, true),
            DeclareTable("AlbaranesVentasLin",
                         QList<TkxColumnDecl>{SchemaColumn("Numero", T::String, 20), SchemaColumn("Linea", T::Integer)} + amounts,
                         {QStringLiteral("Numero"), QStringLiteral("Linea")}, true),
            DeclareTable("DocumentosVentasCab",
                         QList<TkxColumnDecl>{SchemaColumn("TipoDoc", T::Smallint), SchemaColumn("Numero", T::String, 20)} + header,
                         {QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, true),
            DeclareTable("DocumentosVentasLin",
                         QList<TkxColumnDecl>{SchemaColumn("TipoDoc", T::Smallint), SchemaColumn("Numero", T::String, 20),
                                              SchemaColumn("Linea", T::Integer)} +
                             amounts,
                         {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")}, true)};
}
