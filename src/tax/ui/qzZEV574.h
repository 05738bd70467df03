// The cash-basis comparison: "Listado Facturas Recibidas Criterio Caja"
// (ZEV574, Impuestos › Facturas Recibidas › Libro Facturas Criterio Caja )
// and "Listado Facturas Emitidas Criterio Caja" (ZEV575, under Facturas
// Emitidas): each cash-basis invoice of the book (kind 7) with its total,
// bases and quotas from its VAT lines beside what was paid or collected of
// them, and the three differences; an invoice without payments shows the
// paid columns empty. The two sums are derived tables kept to the company
// and the book by bound values.
#pragma once

#include "tax/ui/qzListadoLibroIVA.h"

namespace tax {

namespace qzZEV574 {

class TqrListadoLibroIVA : public TqrListadoLibroIVABase {
    Q_OBJECT
public:
    TqrListadoLibroIVA(QObject* owner, TkxConnection* connection, bool emitidas);
    void DefineQuery(TkxQueryMaker* maker) override;
    // The titles of the paid or collected total, bases and quota.
    void TitulosCaja(const QString& total, const QString& bases, const QString& cuota);
};

} // namespace qzZEV574

class TqzZEV574 : public TqzListadoLibroIVA {
    Q_OBJECT
public:
    using TqzListadoLibroIVA::TqzListadoLibroIVA;
    QString Titulo() const override { return QStringLiteral("Listado Facturas Recibidas Criterio Caja"); }
    TqrListadoLibroIVABase* CrearListado(TkxConnection* connection) override;
};

class TqzZEV575 : public TqzZEV574 {
    Q_OBJECT
public:
    using TqzZEV574::TqzZEV574;
    bool IsEmitidas() const override { return true; }
    QString Titulo() const override { return QStringLiteral("Listado Facturas Emitidas Criterio Caja"); }
};

} // namespace tax
