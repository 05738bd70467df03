// The VAT book listing: "Listado IVA Facturas Recibidas" (ZEV563,
// Impuestos › Facturas Recibidas › Libro Facturas Recibidas), "Listado IVA
// Facturas Emitidas" (ZEV567) and their twins for other screens, "Listado
// Facturas de Compra" (TqzZEV563D) and "Listado Facturas de Venta"
// (TqzZEV567D), created by class with preset filters. The report is the
// book's invoices with their VAT bases and accounts, kept to its book by a
// bound filter on Libro; an invoice of several bases shows its header's
// texts, amounts and dates on its first line only, so that header amounts
// count once in the totals, and "Nº Orden" numbers the invoices on their
// first line. "Solo Totales", "Fecha Impresión" and "Nº Página" (the first
// page's number) as options; a line opens its invoice.
#pragma once

#include "tax/ui/qzListadoLibroIVA.h"

namespace tax {

namespace qzZEV563 {

class TqrListadoLibroIVA : public TqrListadoLibroIVABase {
    Q_OBJECT
public:
    TqrListadoLibroIVA(QObject* owner, TkxConnection* connection, bool emitidas);
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
};

} // namespace qzZEV563

// The list-report window of one book.
class TqzZEV563 : public TqzListadoLibroIVA {
    Q_OBJECT
public:
    using TqzListadoLibroIVA::TqzListadoLibroIVA;
    QString Titulo() const override { return QStringLiteral("Listado IVA Facturas Recibidas"); }
    TqrListadoLibroIVABase* CrearListado(TkxConnection* connection) override
    {
        return new qzZEV563::TqrListadoLibroIVA(this, connection, IsEmitidas());
    }
};

class TqzZEV563D : public TqzZEV563 {
    Q_OBJECT
public:
    using TqzZEV563::TqzZEV563;
    QString Titulo() const override { return QStringLiteral("Listado Facturas de Compra"); }
};

class TqzZEV567 : public TqzZEV563 {
    Q_OBJECT
public:
    using TqzZEV563::TqzZEV563;
    bool IsEmitidas() const override { return true; }
    QString Titulo() const override { return QStringLiteral("Listado IVA Facturas Emitidas"); }
};

class TqzZEV567D : public TqzZEV563 {
    Q_OBJECT
public:
    using TqzZEV563::TqzZEV563;
    bool IsEmitidas() const override { return true; }
    QString Titulo() const override { return QStringLiteral("Listado Facturas de Venta"); }
};

} // namespace tax
