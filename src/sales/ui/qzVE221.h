// The material needs windows: the list report of what pending sales
// documents still need against the stock (TqrNecesidadesSegunPedidos).
// "Calculo Necesidades Pedidos" (menu VE221) over all pending orders; the
// order and quote windows open "Calculo Necesidad Pedido" (VE221D) and
// "Calculo Necesidad Presupuesto" (VE221P) with a preset filter on their
// document's number, which the user may still change.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace sales {

class TqrNecesidadesSegunPedidos;

class TqzVE221 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrNecesidadesSegunPedidos* report = nullptr;

protected:
    // Sets the title and binds a report over the documents of the kind.
    void Iniciar(const QString& titulo, int tipoDoc);
};

class TqzVE221D : public TqzVE221 {
    Q_OBJECT
public:
    using TqzVE221::TqzVE221;
    void mfOnCreate() override;
};

class TqzVE221P : public TqzVE221 {
    Q_OBJECT
public:
    using TqzVE221::TqzVE221;
    void mfOnCreate() override;
};

} // namespace sales
