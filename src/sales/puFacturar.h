// Invoicing of delivery notes: TpuFacturar turns the delivery notes of each
// step into one sales invoice (header, VAT bases, commissions, the notes it
// took), marks the notes invoiced, creates the invoice's receivables and,
// when asked, posts it and records its collection at a cash desk. One run
// is one transaction on the process's own connection: the counter row of
// each series is drawn inside it, so a run that rolls back uses no number.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"
#include "portfolio/cxRegistroCaja.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class TkxConnection;

namespace sales {

class TpuFacturar : public TkxProcessUnit {
public:
    // A connection of its own, like como when given, else like the
    // program's shared one.
    explicit TpuFacturar(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuFacturar() override;

    // Inputs of the next step.
    QStringList Albaranes;                   // the notes of the next invoice, in order; blanks skipped
    QDate FechaFactura;                      // invoice date; today at construction
    QString Observaciones;                   // copied to the invoice
    portfolio::TcxRegistroCaja RegistroCaja; // collect at a cash desk when PasarPorCaja
    bool AutoContabilizar = false;           // post each invoice (with "AutoContabilizarFacturasVentas")

    // Results of the last step (read by OnProgress handlers).
    QString NumFactura;
    QString Nombre;
    int Serie = 0;
    QString TipoEFactura; // "", "PDF", "Factura-e 3.2"
    QString EMail;
    QString Idioma;
    QString Formato;
    Money ImporteTotal; // total plus the compensated credit

protected:
    void ProcessStep() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace sales
