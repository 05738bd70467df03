// "Asiento Facturas Ventas" (VE413): the invoices "Facturada" or "Impresa"
// that the user's filters select (the state and the invoice number are
// always added), ticked and posted in one transaction on the window's own
// connection: if one fails, none stays posted. After a run the entries
// generated are listed ("Asientos Generados") and the diagnosis of draft
// entries (ZEV522) opens. "Parametros Asiento" edits the posting accounts
// (VE413B), kept for all users.
//
// "Asiento Ventas Parametros" (VE413B): the six posting parameters.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulQryWizard.h"
#include "sales/qzAsientoVentas.h"

#include <memory>

class TDataSet;
class TkxConnection;

namespace sales {

class TdcFacturasVentas;

class TqzVE413 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzVE413() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;
    // "Parametros Asiento": VE413B over the stored parameters; stored back on OK.
    void EditarParametros();

    // The entries of the last run ("ListaAsientos").
    TDataSet* ListaAsientos() const { return m_lista; }
    TkxConnection* WizardConnection() const { return m_connection; }

private:
    TkxConnection* m_connection = nullptr;
    TdcFacturasVentas* m_facturas = nullptr;
    TDataSet* m_lista = nullptr;
    std::unique_ptr<TpuAsiento> m_asiento;
};

class TqzVE413B : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;
    // The rows from / into the parameters.
    void Mostrar(const TAsientoParametros& p);
    void Leer(TAsientoParametros& p) const;

    TAsientoParametros Parametros;
};

} // namespace sales
