// The customer explorer (menu "Ventas > Clientes > Explorar", code VE015,
// "Clientes: Explorar"): for one customer, one document number or one
// project, one line per kind of document or figure (sales, ledger balance,
// portfolio, available credit, CRM, workshop, rentals) with its count,
// amount and latest date (sales::TExploradorClientes); Enter or a double
// click on a line opens the list of its documents with the same filters.
// Pending bills past DiasCirculante days and unpaid ones show in red, the
// available credit in green or red, lines without figures in grey.
#pragma once

#include "framework/windows/kxModulNavigate.h"

namespace sales {

class TExploradorClientes;

class TqzVE015 : public TkxModuleNavigateForm {
public:
    using TkxModuleNavigateForm::TkxModuleNavigateForm;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenItem() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void BeforeShowModule() override;

    // The customer's code in "Cliente", the other filters emptied.
    void SetFiltroCliente(const QString& cliente);
    // The button of "Proyecto": the project finder (TqzPY010) picks one,
    // limited to the customer's projects when "Cliente" has one; the chosen
    // project goes into the row and the explorer runs again.
    void ElegirProyecto();
    TExploradorClientes* Explorador() const { return m_explorador; }

private:
    TExploradorClientes* m_explorador = nullptr;
};

} // namespace sales
