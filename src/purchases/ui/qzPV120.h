// The list windows of purchase documents (qrDocumentosCompras.h), each on a
// database connection of its own: the quotes line by line ("Listado
// Presupuestos Compra", PV120), the orders line by line ("Lista Pedidos
// Compra", PV220), the invoicing journal ("Diario de Facturación Compras",
// PV420) and the VAT journal ("Diario de IVA", PV421).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

class TkxConnection;

namespace purchases {

class TqrListadoCompras;

// What the four share: the title and the report made on the window's
// connection.
class TqzListadoCompras : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    TqrListadoCompras* report = nullptr;

protected:
    template <class R, class... Args>
    void Iniciar(const QString& titulo, Args... args)
    {
        SetTitle(titulo);
        R* r = new R(this, Conexion(), args...);
        report = r;
        SetReport(r);
    }

private:
    TkxConnection* Conexion();
};

class TqzPV120 : public TqzListadoCompras {
    Q_OBJECT
public:
    using TqzListadoCompras::TqzListadoCompras;
    void mfOnCreate() override;
};

class TqzPV220 : public TqzListadoCompras {
    Q_OBJECT
public:
    using TqzListadoCompras::TqzListadoCompras;
    void mfOnCreate() override;
};

class TqzPV420 : public TqzListadoCompras {
    Q_OBJECT
public:
    using TqzListadoCompras::TqzListadoCompras;
    void mfOnCreate() override;
};

class TqzPV421 : public TqzListadoCompras {
    Q_OBJECT
public:
    using TqzListadoCompras::TqzListadoCompras;
    void mfOnCreate() override;
};

} // namespace purchases
