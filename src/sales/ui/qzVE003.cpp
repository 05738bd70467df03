/*
 * Shows the notes of the current customer in a memo. mfOnCreate links the notes to the customer
 * component, the caller's or its own, and registers LoadRows as the way to read them again for the
 * customer being followed.
 */
#include "sales/ui/qzVE003.h"

#include "framework/data/kxDBComponent.h"
#include "framework/windows/kxDlgs.h"
#include "sales/dmClientes.h"
#include "sales/pcClientesDetalle.h"

namespace sales {

void TqzVE003::mfOnCreate()
{
    TkxModuleFormNotes::mfOnCreate();
    dcNotas = CreateDataComponent<TdcClientesNotas>(this, Connection());
    // Must run before the lines below, which use Cliente.dcClientes and Cliente.Propio.
    Cliente.Preparar(this, dcNotas->Connection());
    dcNotas->SetMasterDataSet(Cliente.dcClientes->Query());
    m_detalle = new TDetalleCliente(Cliente.dcClientes, dcNotas, !Cliente.Propio);
    m_detalle->SeguirCliente([this] { LoadRows(); });
    DataSets().Add(Cliente.dcClientes->Query());
    SetNotesField(QStringLiteral("Notas"));
    SetNotesDataSet(dcNotas->Query());
    SetDataSet(Cliente.dcClientes->Query());
    if (!Cliente.Propio) SetSharedDataSet(true);
    SetTitle(dcNotas->GetCaption());
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    if (ClientesSoloLectura()) SetReadOnly(1);
}

void TqzVE003::OpenData()
{
    Cliente.Abrir(Link().InputValue);
    // Loaded after Abrir, because LoadRows selects by the code of the customer that is then
    // current.
    m_detalle->Cargar();
}

void TqzVE003::LoadRows()
{
    dcNotas->SelectWhere({QStringLiteral("Cliente")}, 0, QString(), Variant(Cliente.Codigo()), Variant(QStringLiteral("=")));
}

void TqzVE003::Navigate(int kind)
{
    if (!Cliente.Navegar(kind)) WarningBeep();
}

} // namespace sales
