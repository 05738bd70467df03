/*
 * Shows the notes of one supplier beside a supplier dataset that drives navigation. The Proveedor
 * helper does the opening and moving, while the callback given to it selects the matching notes.
 */
#include "purchases/ui/qzPV003.h"

#include "framework/data/kxDBComponent.h"
#include "framework/windows/kxDlgs.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/pcFichaProveedores.h"

namespace purchases {

void TqzPV003::mfOnCreate()
{
    TkxModuleFormNotes::mfOnCreate();
    dcNotas = CreateDataComponent<TdcProveedoresNotas>(this, Connection());
    // The callback reads Codigo() when it runs, not here, so each run selects the notes of the
    // supplier current at that moment.
    Proveedor.Preparar(this, dcNotas->Connection(), dcNotas, [this] {
        dcNotas->SelectWhere({QStringLiteral("Proveedor")}, 0, QString(), Variant(Proveedor.Codigo()), Variant(QStringLiteral("=")));
    });
    DataSets().Add(Proveedor.dcProveedores->Query());
    SetNotesField(QStringLiteral("Notas"));
    SetNotesDataSet(dcNotas->Query());
    SetDataSet(Proveedor.dcProveedores->Query());
    // Without a supplier dataset of its own, the window marks the one it uses as shared.
    if (!Proveedor.Propio) SetSharedDataSet(true);
    SetTitle(dcNotas->GetCaption());
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    if (ProveedoresSoloLectura()) SetReadOnly(1);
}

void TqzPV003::OpenData() { Proveedor.Abrir(Link().InputValue); }

void TqzPV003::Navigate(int kind)
{
    if (!Proveedor.Navegar(kind)) WarningBeep();
}

} // namespace purchases
