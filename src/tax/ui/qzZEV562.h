// "Buscar Facturas Recibida" (ZEV562, Impuestos › Facturas Recibidas ›
// Buscar) and "Buscar Facturas Emitidas" (ZEV566, Impuestos › Facturas
// Emitidas › Buscar): query windows over one VAT book, on a connection of
// their own: the invoices with their VAT bases (an invoice without bases
// still one row), distinct rows, kept to the book whatever the filter rows
// say. Choosing a row opens the invoice ("Factura Recibida" TqzZEV561 or
// "Factura Emitida" TqzZEV565); in "LOOKUP" mode, as the invoice window's
// search asks, the key [Ejercicio, Libro, Numero] goes back ("PK").
#pragma once

#include "framework/windows/kxModulQry.h"

#include <memory>

class TkxConnection;

namespace accounting {
class TdcZEVFacturasCab;
class TdcZEVFacturasIVA;
} // namespace accounting

namespace tax {

class TqzZEV562 : public TkxModuleQuery {
    Q_OBJECT
public:
    explicit TqzZEV562(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV562() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;

    virtual bool IsEmitidas() const { return false; }
    // The key [Ejercicio, Libro, Numero] of the current row (unassigned
    // without rows).
    Variant ClaveFila() const;

    accounting::TdcZEVFacturasCab* dcCab = nullptr;
    accounting::TdcZEVFacturasIVA* dcIVA = nullptr;

private:
    std::unique_ptr<TkxConnection> m_connection;
};

class TqzZEV566 : public TqzZEV562 {
    Q_OBJECT
public:
    using TqzZEV562::TqzZEV562;
    bool IsEmitidas() const override { return true; }
};

} // namespace tax
