/*
 * Sets up a grid over the account pairs, sorted by product group and then business group, and
 * supplies a menu for other windows. The two parts meet only through the module name that the menu
 * action passes to OpenModule.
 */
#include "masters/ui/qzGN010.h"

#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliares.h"

#include <QAction>

namespace masters {

void TqzGN010::mfOnCreate()
{
    dcGruposContablesCtas = CreateDataComponent<TdcGruposContablesCtas>(this, Connection());
    dcGruposContablesCtas->SetExpandAccounts(true);
    SetTitle(QStringLiteral("Tabla Configuración Cuentas Contables"));
    SetDefaultColumns(QStringLiteral("GrupoContableProducto;GrupoContableNegocio;CtaVentas;CtaCompras"));
    DataSets().Add(dcGruposContablesCtas->Query());
    SetDataSet(dcGruposContablesCtas->Query());
}

void TqzGN010::OpenData()
{
    dcGruposContablesCtas->SelectAll(QStringLiteral("GrupoContableProducto, GrupoContableNegocio"));
}

// The action keeps the raw groups pointer, so that component has to live as long as the action can
// be triggered.
QAction* AddAccountsConfigurationMenu(TkxModuleFormGrid* window, TkxDataComponent* groups)
{
    QMenu* menu = window->AddMenu(QStringLiteral("&Cuentas"), QStringLiteral("mnuCuentas"));
    return window->AddAction(QStringLiteral("Tabla Configuración Cuentas Contables"), menu, 0,
                             QStringLiteral("actCuentasContables"), QString(), [groups] {
                                 const TDataSetState state = groups->GetState();
                                 // In any other state there is nothing to post. If Post throws,
                                 // OpenModule isn't reached.
                                 if (state == TDataSetState::Edit || state == TDataSetState::Insert) groups->Post();
                                 OpenModule(QStringLiteral("TqzGN010"));
                             });
}

} // namespace masters
