#include "products/ui/qzPR014.h"

#include "framework/data/kxDBComponent.h"
#include "products/dmProductosClasificacion.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

void TqzProductosMaestroGrid::SetUp(TkxDataComponent* dc, const QString& title, const QString& columns)
{
    dcMaestro = dc;
    SetTitle(title);
    SetDefaultColumns(columns);
    DataSets().Add(dc->Query());
    SetDataSet(dc->Query());
    SetGridDataSet(dc->Query());
    if (!PuedeModificarProductos()) SetReadOnly(1);
}

void TqzProductosMaestroGrid::OpenData() { dcMaestro->SelectAll(QStringLiteral("Codigo")); }

namespace {

const QString kColumnas = QStringLiteral("Codigo;Descripcion");

QString Titulo(int n) { return QStringLiteral("Atributos Productos (%1)").arg(n); }

} // namespace

void TqzPR014::mfOnCreate() { SetUp(CreateDataComponent<TdcProductosAtributos1>(this, Connection()), Titulo(1), kColumnas); }
void TqzPR015::mfOnCreate() { SetUp(CreateDataComponent<TdcProductosAtributos2>(this, Connection()), Titulo(2), kColumnas); }
void TqzPR016::mfOnCreate() { SetUp(CreateDataComponent<TdcProductosAtributos3>(this, Connection()), Titulo(3), kColumnas); }
void TqzPR017::mfOnCreate() { SetUp(CreateDataComponent<TdcProductosAtributos4>(this, Connection()), Titulo(4), kColumnas); }

} // namespace products
