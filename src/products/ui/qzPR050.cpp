/*
 * Lists the data-sheet revisions of a product in a read-only grid and sends each change to the
 * TqzPR051 window. Menu actions, grid commands and double entry points all meet in AbrirFicha,
 * whose mode is "INSERT", "BORRAR" or empty to open the current row. After that window closes, the
 * rows are loaded again and the cursor is placed anew.
 */
#include "products/ui/qzPR050.h"

#include "framework/data/kxDataSet.h"
#include "products/dmProductos.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/ui/qzPR051.h"
#include "framework/windows/kxModulsFactory.h"

namespace products {

void TqzPR050::mfOnCreate()
{
    dcFicha = CreateDataComponent<TdcProductosFichaTecnica>(this, ConexionPropia());
    SetUp(dcFicha, QStringLiteral("Ficha Técnica"), QStringLiteral("Revision;FechaRevision;Estado;Comentario;"),
          QStringLiteral("Codigo;Nombre"));
    SetGridMode(1);
    SetReadOnly(1);
    QMenu* ficha = AddMenu(QStringLiteral("Ficha"), QStringLiteral("mnuFicha"));
    AddAction(QStringLiteral("Nueva"), ficha, 0, QStringLiteral("actNuevaFicha"), QStringLiteral("F6"),
              [this] { AbrirFicha(QStringLiteral("INSERT")); });
    AddAction(QStringLiteral("Abrir"), ficha, 0, QStringLiteral("actAbrirFicha"), QString(), [this] { AbrirFicha(QString()); });
    AddAction(QStringLiteral("Borrar"), ficha, 0, QStringLiteral("actBorrarFicha"), QString(),
              [this] { AbrirFicha(QStringLiteral("BORRAR")); });
}

void TqzPR050::OpenRecord()
{
    if (!dcFicha->GetActive() || dcFicha->IsEmpty()) return;
    // A row without a product code is not a stored sheet to open.
    if (dcFicha->FieldByName(QStringLiteral("CodProducto"))->AsString().isEmpty()) return;
    AbrirFicha(QString());
}

void TqzPR050::AppendGridRecord() { AbrirFicha(QStringLiteral("INSERT")); }

void TqzPR050::ExecuteCommand(uint8_t kind)
{
    // Kinds 0 and 2 would otherwise reach the base class, so they are diverted to the window;
    // other kinds keep the inherited behaviour.
    if (kind == 0) AbrirFicha(QStringLiteral("INSERT"));
    else if (kind == 2) AbrirFicha(QStringLiteral("BORRAR"));
    else TqzProductoDetalle::ExecuteCommand(kind);
}

void TqzPR050::ActionExecute(QAction* action)
{
    if (action == actNew) AbrirFicha(QStringLiteral("INSERT"));
    else if (action == actDelete) AbrirFicha(QStringLiteral("BORRAR"));
    else TqzProductoDetalle::ActionExecute(action);
}

void TqzPR050::AbrirFicha(const QString& modo)
{
    const QString codigo = Codigo();
    if (codigo.isEmpty()) return;
    const bool hayFila = dcFicha->GetActive() && !dcFicha->IsEmpty();
    // A new sheet can be started from an empty list, but opening or deleting needs a current row.
    if (modo != QStringLiteral("INSERT") && !hayFila) return;
    const Variant revision = hayFila ? dcFicha->FieldByName(QStringLiteral("Revision"))->Value() : Variant();
    auto* w = dynamic_cast<TqzPR051*>(CreateModule(QStringLiteral("TqzPR051"), dcProductos));
    if (!w) return;
    w->Link().InputValue = VariantList{Variant(codigo), revision};
    w->Link().SetMode(modo);
    w->ShowModuleModal();
    // The revision must be read before FreeModule disposes of the window.
    const int mostrada = w->RevisionMostrada();
    FreeModule(w);
    LoadRows(codigo);
    // This overrides the row LoadRows chose: with revision 2 in force and 3 last shown, the cursor
    // ends on 3.
    if (mostrada > 0) dcFicha->Query()->Locate(QStringLiteral("Revision"), Variant(mostrada));
}

void TqzPR050::LoadRows(const QString& codigo)
{
    SelectWhereIn(*dcFicha, QStringLiteral("CodProducto"), {codigo}, QStringLiteral("Revision DESC"));
    // On the revision in force when there is one.
    TDataSet* ds = dcFicha->DataSet();
    // Returns with the cursor on the first row in force. If there is none, the loop ends past the
    // last row, so First() goes back to the highest revision.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(QStringLiteral("Estado"))->AsInteger() == kFichaVigente) return;
    ds->First();
}

} // namespace products
