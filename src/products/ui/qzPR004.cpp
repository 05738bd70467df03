/*
 * Maintains the product categories in a grid, on a connection the window opens for itself.
 * Insertar adds a subcategory of the current row: it derives the new code from the row's code,
 * copies the description, posts the record, reads the list again and goes to the new row.
 */
#include "products/ui/qzPR004.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "products/dmProductosClasificacion.h"
#include "products/pcDetallesProducto.h"

#include <QMenu>

namespace products {

void TqzPR004::mfOnCreate()
{
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, conexion);
    if (TkxFieldAnnex* annex = GetFieldAnnex(dcCategorias->FieldByName(QStringLiteral("Codigo")))) annex->SetIsCode(false);
    DataSets().Add(dcCategorias->Query());
    SetDataSet(dcCategorias->Query());
    SetGridDataSet(dcCategorias->Query());
    SetTitle(QStringLiteral("Categorias Productos"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;GrupoContable"));
    QMenu* menu = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actInsertar = AddAction(QStringLiteral("Insertar"), menu, 0, QStringLiteral("actInsertar"), QStringLiteral("Ctrl+Ins"),
                            [this] { Insertar(); });
    // A logged in user can edit only when UserProductsRight is 0; any other value makes the grid
    // read only.
    if (Session().UserLoggedIn && Session().UserProductsRight != 0) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzPR004::OpenData()
{
    dcCategorias->SelectAll(QStringLiteral("Codigo"));
    dcCategorias->Refresh();
}

void TqzPR004::Insertar()
{
    if (!dcCategorias->GetActive() || dcCategorias->IsEmpty()) return;
    // Code and description are read before AppendRecord, which leaves the current row for a new
    // one.
    const QString codigo = CodigoSubCategoria(dcCategorias->FieldByName(QStringLiteral("Codigo"))->AsString());
    const QString descripcion = dcCategorias->FieldByName(QStringLiteral("Descripcion"))->AsString();
    dcCategorias->DisableControls();
    // Turns the controls back on however the method ends, also when the error below is thrown on.
    struct Enable {
        TdcProductosCategorias* dc;
        ~Enable() { dc->EnableControls(); }
    } enable{dcCategorias};
    dcCategorias->AppendRecord();
    try {
        dcCategorias->FieldByName(QStringLiteral("Codigo"))->SetAsString(codigo);
        dcCategorias->FieldByName(QStringLiteral("Descripcion"))->SetAsString(descripcion);
        dcCategorias->Post();
    } catch (...) {
        // Drops the unfinished record, so the data set does not stay in insert state, and then
        // passes the error on.
        dcCategorias->Cancel();
        throw;
    }
    dcCategorias->Reopen();
    // Reading the rows again loses the position, so the new category is looked up by its code.
    dcCategorias->Query()->Locate(QStringLiteral("Codigo"), Variant(codigo));
}

} // namespace products
