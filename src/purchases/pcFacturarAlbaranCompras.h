// The purchase invoicing as a delivery note calls it: a process unit that
// invoices a list of notes under the supplier's invoice number and date, in
// one transaction, and tells the invoice it made. The area that builds the
// purchase invoices registers its unit by class name at start-up; the note
// creates it by that name and, while none is registered, stops with the
// factory's message "No se encontró la Clase <name>".
#pragma once

#include "framework/data/kxProcessUnit.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TkxConnection;

namespace purchases {

// The class name the note asks for.
extern const QString kClaseFacturarCompras; // "purchases::TpuFacturar"

class TkxFacturarAlbaranesCompras : public TkxProcessUnit {
public:
    using TkxProcessUnit::TkxProcessUnit;

    // The notes to invoice, the supplier's invoice number and its date.
    virtual void SetAlbaranes(const QStringList& albaranes) = 0;
    virtual void SetNumeroFacturaProveedor(const QString& numero) = 0;
    virtual void SetFechaFactura(const QDate& fecha) = 0;
    // The invoice the last committed run made (empty when none).
    virtual QString NumeroFactura() const = 0;
};

using TFabricaFacturarCompras = std::function<TkxFacturarAlbaranesCompras*(QObject* owner, TkxConnection* connection)>;

// Registers the unit under a class name (once; the same name again
// replaces it, for a test's stand-in). An empty factory removes it.
void RegistrarFacturarCompras(const QString& clase, TFabricaFacturarCompras fabrica);
bool FacturarComprasRegistrado(const QString& clase);
// A new unit of the class, owned by `owner`; EkxException "No se encontró la
// Clase <clase>" when none is registered under that name.
TkxFacturarAlbaranesCompras* CrearFacturarCompras(const QString& clase, QObject* owner, TkxConnection* connection);

} // namespace purchases
