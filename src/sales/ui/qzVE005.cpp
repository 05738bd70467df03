/*
 * Shows a customer's bank accounts in the detail grid and prints the mandate of the current one.
 * Printing works on stored data: the row is saved, given a reference if it lacks one, saved again
 * and checked before a print window is created and filtered on that account. The print window
 * lives only as long as Imprimir runs.
 */
#include "sales/ui/qzVE005.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmClientes.h"
#include "sales/pcMandatosSEPA.h"
#include "sales/ui/qzVE005_SEPA.h"

#include <QMenu>

#include <memory>

namespace sales {

void TqzVE005::mfOnCreate()
{
    dcCuentas = CreateDataComponent<TdcClientesCtaPago>(this, Connection());
    SetUp(dcCuentas, QStringLiteral("Domiciliaciones"),
          QStringLiteral("Codigo;NumeroCuenta;Swift;SEPA_TipoMandato;SEPA_ReferenciaMandato;SEPA_FechaFirmaMandato;SEPA_TipoPago;"
                         "Cancelada;ContadorUsada;SEPA_FechaCaducidadMandato;Comentario;SEPA_Sufijo;Actualizado;Operador;"),
          QStringLiteral("Codigo"), QStringLiteral("CtaPago"));
    Reglas = new TReglasMandatoSEPA(dcCuentas);
    GetFieldAnnex(dcCuentas->FieldByName(QStringLiteral("SEPA_ReferenciaMandato")))->OnEditButton = [this](TkxFieldAnnex*) {
        Imprimir();
    };
    QMenu* menu = AddMenu(QStringLiteral("Imprimir"), QStringLiteral("mnuImprimir"));
    actImprimir = AddAction(QStringLiteral("Imprimir"), menu, 0, QStringLiteral("actImprimir"), QString(), [this] { Imprimir(); });
}

void TqzVE005::Imprimir()
{
    // The report reads the account through its own data component, so pending edits must be stored
    // first.
    SaveData();
    if (!dcCuentas->GetActive() || dcCuentas->IsEmpty()) return;
    if (!Reglas->GenerarReferenciaSiFalta()) return;
    // Stores the reference just generated; without this second save the report would read the row
    // without it.
    SaveData();
    const QString motivo = MotivoMandatoNoImprimible(*dcCuentas);
    if (!motivo.isEmpty()) {
        ShowWarning(motivo);
        return;
    }
    // Created by class (the unit registers neither): each keeps its views.
    const bool b2b = dcCuentas->FieldByName(QStringLiteral("SEPA_TipoMandato"))->AsInteger() == 1;
    // Mandate type 1 takes the B2B window, all other values the core one. The pointer guards the
    // window until release(), when Free takes over.
    std::unique_ptr<TqzVE005SEPA_Directo> made(b2b ? new TqzVE005SEPA_B2B(this) : new TqzVE005SEPA_Directo(this));
    made->SetClassName(b2b ? QStringLiteral("TqzVE005SEPA_B2B") : QStringLiteral("TqzVE005SEPA_Directo"));
    made->AfterConstruction();
    TqzVE005SEPA_Directo* window = made.release();
    // Frees the window on leaving the method, also when showing it throws. A ShowPrintWindow
    // handler must therefore not keep the pointer after it returns.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    // Both key parts are needed: with Cliente 120 and Codigo 2 just that account prints, whereas
    // Cliente alone would print all accounts of customer 120.
    window->GetFieldFilters().Add(QStringLiteral("ClientesCtaPago"), QStringLiteral("Cliente"),
                                  dcCuentas->FieldByName(QStringLiteral("Cliente"))->AsString());
    window->GetFieldFilters().Add(QStringLiteral("ClientesCtaPago"), QStringLiteral("Codigo"),
                                  dcCuentas->FieldByName(QStringLiteral("Codigo"))->AsString());
    if (ShowPrintWindow) ShowPrintWindow(window);
    else window->ShowModuleModal();
}

} // namespace sales
