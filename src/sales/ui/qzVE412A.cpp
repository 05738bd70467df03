/*
 * Displays a list filled elsewhere: SetLista points both the window and its grid at it, and
 * VerFactura passes the current row's NumFactura to the invoice window as its key.
 */
#include "sales/ui/qzVE412A.h"

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxModulsFactory.h"

namespace sales {

void TqzVE412A::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Facturas Retrocedidas"));
    SetReadOnly(1);
    SetGridMode(1);
}

void TqzVE412A::SetLista(TDataSet* lista)
{
    m_lista = lista;
    SetSharedDataSet(true);
    SetDataSet(lista);
    SetGridDataSet(lista);
}

void TqzVE412A::OpenRecord() { VerFactura(); }

void TqzVE412A::VerFactura()
{
    // Nothing opens while SetLista has not been called, or when the list is closed or has no rows.
    if (!m_lista || !m_lista->Active() || m_lista->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE402"), this);
    window->Link().InputValue = Variant(m_lista->FieldByName(QStringLiteral("NumFactura"))->AsString());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
