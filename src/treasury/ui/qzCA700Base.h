// The base of the two bill utilities of Cartera › Utilidades, selection
// wizards over the bills of both portfolios: "Cancelar Efectos" (TqzCA702)
// over the pending bills and "Borrar Efectos Cancelados" (TqzCA701) over
// the cancelled ones. The user filters, ticks, confirms on the last page
// ("Confirma Cancelación" / "Confirma Borrado", back to No whenever a stored
// query is loaded) and finishes: the process of puCancelarEfectos.h runs
// over the ticked bills with its texts on the status bar, its count is shown
// as information and the wizard goes back to its filters. A double click
// opens the bill in "Efecto a Pagar" (TqzCA401) or "Efecto a Cobrar"
// (TqzCA601) by its portfolio.
#pragma once

#include "framework/windows/kxModulQryWizard.h"
#include "treasury/puCancelarEfectos.h"

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqzCA700Base : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzCA700Base() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void AfterLoadUserQuery() override;
    void OpenRecord() override;

    // "Confirma" of the last page.
    bool Confirmado() const;

protected:
    // What each utility sets.
    struct TUtilidad {
        QString Titulo;    // the caption
        QString Cancelado; // the fixed filter on Cancelado
        QString Opcion;    // the caption of "Confirma"
        QString Final;     // the final message after the count
        std::function<int(TkxConnection&, bool, const QList<int>&, const TProgresoEfectos&)> Proceso;
    };
    virtual TUtilidad Utilidad() const = 0;

private:
    portfolio::TdcEfectos* m_efectos = nullptr;
};

} // namespace treasury
