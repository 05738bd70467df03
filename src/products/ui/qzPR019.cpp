/*
 * Ties the supplier tariff grid to its product. The dataset's events stamp the date and call
 * Repost before a change, and Repost raises m_reposting so that the master change it may cause
 * doesn't reload the rows about to be changed.
 */
#include "products/ui/qzPR019.h"

#include "framework/data/kxDB.h"
#include "products/dmProductosTarifas.h"

#include <QDateTime>

namespace products {

void TqzPR019::mfOnCreate()
{
    dcProveedores = CreateDataComponent<TdcProductosProveedores>(this, Connection());
    dcProveedores->CalcNombreProveedor = true;
    dcProveedores->FieldByName(QStringLiteral("CALNombreProducto"))->SetVisible(false);
    OrdenDetalle = QStringLiteral("Proveedor");
    PostarProductoAntes = true;
    PermisoProductos = true;
    SetUp(dcProveedores, QStringLiteral("Tarifas Proveedores"),
          QStringLiteral("Proveedor;CALNombreProveedor;Referencia;TCCosteEstandard;TCDto1;TCDto2;PlazoEntrega;FechaActualizacion;"
                         "Comentario;"),
          QStringLiteral("Codigo;Nombre"));
    // While the product is posted again its rows are not read again.
    dcProveedores->OnMasterChange = [this](TkxDataComponent*) {
        if (!m_reposting) LoadRows(Codigo());
    };
    TDataSet* q = dcProveedores->Query();
    // The date is stored with the time 00:00, on new rows and at the start of each edit, before
    // the user types.
    const auto hoy = [this](TDataSet*) {
        dcProveedores->FieldByName(QStringLiteral("FechaActualizacion"))->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    };
    q->OnNewRecord = hoy;
    q->AfterEdit = hoy;
    q->BeforeInsert = [this](TDataSet*) { Repost(); };
    q->BeforeEdit = [this](TDataSet*) { Repost(); };
    q->BeforeDelete = [this](TDataSet*) { Repost(); };
}

void TqzPR019::Repost()
{
    // The flag must be up before the product is posted. The local struct lowers it on leaving,
    // even when posting throws; left up, it would stop the grid from following the product.
    m_reposting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_reposting};
    PostProducto();
    dcProveedores->RepostMaster();
}

} // namespace products
