/*
 * Lists the carriers in a grid and opens the tariffs of the current one. Both windows are tied
 * only by a class name and by the carrier's code, passed as the input value.
 */
#include "masters/ui/qzGN002.h"

#include "framework/data/kxDBErr.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmTransporte.h"

#include <QAction>
#include <QMenu>

namespace masters {

void TqzGN002::mfOnCreate()
{
    dcTransportistas = CreateDataComponent<TdcTransportistas>(this, Connection());
    SetTitle(QStringLiteral("Transportistas"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;Telefono1;Telefono2;Responsable"));
    DataSets().Add(dcTransportistas->Query());
    SetDataSet(dcTransportistas->Query());
    mnuTarifas = AddMenu(QStringLiteral("&Tarifas"), QStringLiteral("mnuTarifas"));
    // The handler hangs on the menu's own action, as no entries are added under it here.
    connect(mnuTarifas->menuAction(), &QAction::triggered, this, [this] { ShowTariffs(); });
}

void TqzGN002::OpenData()
{
    dcTransportistas->SelectAll(QStringLiteral("Codigo"));
}

TkxModuleForm* TqzGN002::ShowTariffs()
{
    try {
        const TDataSetState state = dcTransportistas->GetState();
        // Posting comes first so that the tariffs open on a stored carrier; if it throws, the
        // catch below shows the message and no window is created.
        if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcTransportistas->Post();
        // Tested after the post, so a first carrier just inserted already counts as a row.
        if (!dcTransportistas->GetActive() || dcTransportistas->IsEmpty()) return nullptr;
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN002T"), dcTransportistas);
        window->Link().InputValue = dcTransportistas->FieldByName(QStringLiteral("Codigo"))->Value();
        window->ShowModule();
        return window;
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
        return nullptr;
    }
}

} // namespace masters
