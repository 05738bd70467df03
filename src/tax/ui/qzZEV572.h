// The paid and collected listing: "Listado de Facturas Recibidas Pagadas"
// (ZEV572, Impuestos › Facturas Recibidas › Libro Facturas Pagadas ) and
// "Listado de Facturas Emitidas Cobradas" (ZEV573, Impuestos › Facturas
// Emitidas › Libro Facturas Cobradas ): the cash-basis payments or
// collections of the book's invoices, one line each with its invoice's
// header and account, the month and quarter of the payment's date, "Base +
// Cuota IVA" of the payment, with the options of the books' listings.
#pragma once

#include "tax/ui/qzListadoLibroIVA.h"

namespace tax {

namespace qzZEV572 {

class TqrListadoLibroIVA : public TqrListadoLibroIVABase {
    Q_OBJECT
public:
    TqrListadoLibroIVA(QObject* owner, TkxConnection* connection, bool emitidas);
    void DefineQuery(TkxQueryMaker* maker) override;
};

} // namespace qzZEV572

class TqzZEV572 : public TqzListadoLibroIVA {
    Q_OBJECT
public:
    using TqzListadoLibroIVA::TqzListadoLibroIVA;
    QString Titulo() const override { return QStringLiteral("Listado de Facturas Recibidas Pagadas"); }
    TqrListadoLibroIVABase* CrearListado(TkxConnection* connection) override
    {
        return new qzZEV572::TqrListadoLibroIVA(this, connection, IsEmitidas());
    }
};

class TqzZEV573 : public TqzZEV572 {
    Q_OBJECT
public:
    using TqzZEV572::TqzZEV572;
    bool IsEmitidas() const override { return true; }
    QString Titulo() const override { return QStringLiteral("Listado de Facturas Emitidas Cobradas"); }
};

} // namespace tax
