/*
 * Raises suppliers' costs with the connection, row collection and run inherited from
 * TqzAumentarTarifasBase. Its list joins the supplier rows to their products, which gives the
 * product name and lets the restricted-access filter work. A ticked row is identified by product
 * and supplier together, and that pair is what the process unit receives.
 */
#include "products/ui/qzPR042.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "products/puAumentarTarifas.h"

namespace products {

namespace {

const QString kProveedores = QStringLiteral("ProductosProveedores");

} // namespace

void TqzPR042::mfOnCreate()
{
    SetTitle(QStringLiteral("Aumentar Tarifas Proveedores"));
    CrearConexion();
    dcProveedores = CreateDataComponent<TdcProductosProveedores>(this, Conexion());
    dcProductos = CreateDataComponent<TdcProductos>(this, Conexion());
    // Both query makers need both sources, since the design and the working query each use columns
    // of the two tables.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) {
        maker->Sources.Add(dcProveedores);
        maker->Sources.Add(dcProductos);
    }
    if (DesignQueryMaker()->Columns.Count() == 0) {
        for (const char* f : {"Producto", "Proveedor", "Referencia", "TCCosteEstandard"})
            DesignQueryMaker()->Columns.Add(kProveedores, QString::fromLatin1(f));
        DesignQueryMaker()->Columns.Add(kTablaProductos, QStringLiteral("Nombre"));
        for (const char* f : {"Producto", "Proveedor"}) DesignQueryMaker()->Filters.Add(kProveedores, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kProveedores, QStringLiteral("Producto"));
    }
    ThreePages = 1;
    FinishOptions().Add(QStringLiteral("% Porcentaje Aumento"), QStringLiteral("Porcentaje"), ifFloat)->SetValue(0.0);
    TkxInputField* redondear = FinishOptions().Add(QStringLiteral("Redondear"), QStringLiteral("Redondear"), ifList);
    redondear->GetItems() = OpcionesRedondeoProveedor();
    redondear->SetValue(0);
}

void TqzPR042::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // The joins are cleared first, so that the list has just this one. It matches on company as
    // well as code, because a product code alone could also match a product of another company.
    q.Joins.Clear();
    q.Joins.Add(kProveedores, QStringLiteral("Empresa;Producto"), kTablaProductos, QStringLiteral("Empresa;Codigo"), 0);
    FiltroAccesoRestringido(q);
    // Product and supplier are read back from the ticked rows, so both are added even when the
    // user's layout leaves them out.
    for (const char* f : {"Producto", "Proveedor"}) {
        q.ResultFields.Add(kProveedores, QString::fromLatin1(f));
        if (!q.Columns.Find(kProveedores, QString::fromLatin1(f))) q.Columns.Add(kProveedores, QString::fromLatin1(f));
    }
    q.Prepare();
    q.Open();
}

void TqzPR042::ExecuteSelection()
{
    CheckPermisoCambiarTarifas();
    if (Selection().GetCount() == 0) return;
    TpuAumentarTarifasProveedores unit(nullptr, Conexion());
    // The positions follow the field list passed in: a row read as "A1" and "25" becomes the pair
    // ("A1", 25). The supplier is converted back from text to a number.
    for (const QStringList& row : FilasMarcadas({QStringLiteral("Producto"), QStringLiteral("Proveedor")}))
        unit.Filas << qMakePair(row.value(0), row.value(1).toInt());
    unit.Porcentaje = Money::FromDouble(Opcion(QStringLiteral("Porcentaje")).ToDouble());
    unit.Redondeo = Opcion(QStringLiteral("Redondear")).ToInt();
    unit.OnFila = [](const QString& task) { ModuleStatusBar().SetProcessTask(task); };
    Ejecutar(unit, int(unit.Filas.size()), [&unit] { return unit.Cambiados(); });
}

void TqzPR042::OpenRecord()
{
    // The card is opened by product code, which in this table is the Producto field.
    if (TDataSet* ds = ResultDataSet()) AbrirFicha(ds->FieldByName(QStringLiteral("Producto"))->AsString());
}

} // namespace products
