/*
 * Lists delivery note lines with their customer, product, supplier and phytosanitary
 * classification. DefineQuery walks from the note header to its lines, then to the product and its
 * supplier, and adds the classification as a direct SQL join that an expression column reads.
 * DrillDown replaces the usual opening of a line with a modal window.
 */
#include "sales/ui/qzVE032.h"

#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/pcListadosClientes.h"

namespace sales {

namespace {
// The name shared by the classification join in DefineQuery and the expression column in the
// constructor. Both must use it, or the column would refer to an alias the statement lacks.
const QString kVE032Alias = QStringLiteral("CF");
}

qzVE032::TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection)
    : TqrListadoClientes(owner, connection, QStringLiteral("TqzVE302"))
{
    AddSource<TdcAlbaranesVentasCab>();
    AddSource<TdcClientes>();
    AddSource<TdcAlbaranesVentasLin>();
    AddSource<products::TdcProductos>();
    AddSourceByName("TdcProveedores");
    ExpressionCols.AddExpression(QStringLiteral("ClasificacionFitosanitario"), kVE032Alias + QStringLiteral(".ClasificacionFitosanitario"),
                                 QString::fromUtf8("Clasificación Fitosanitario"), TFieldType::String);
    DrillDownFields.Add(QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Numero"));
    DrillDownFields.Add(QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Linea"));
    AddDesignColumns("AlbaranesVentasCab", {"Numero", "Fecha", "VenCliente"});
    AddDesignColumns("Clientes", {"Nombre"});
    AddDesignColumns("AlbaranesVentasLin", {"Producto", "Descripcion", "Cantidad"});
    DesignColumns.Add(QStringLiteral("ClasificacionFitosanitario"));
    GetOrder().Add(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("Fecha"));
}

void qzVE032::TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "AlbaranesVentasCab", "VenCliente", "Clientes", "Codigo");
    // The header joins its lines by Numero, so a note with three lines gives three records that
    // repeat the header data.
    Join(maker, "AlbaranesVentasCab", "Numero", "AlbaranesVentasLin", "Numero");
    Join(maker, "AlbaranesVentasLin", "Producto", "Productos", "Codigo");
    Join(maker, "Productos", "PreveedorHabitual", "Proveedores", "Codigo");
    maker->Joins.AddSQLDirect(products::JoinClasificacionFitosanitario(kVE032Alias));
    FiltrosClientes(maker);
}

void qzVE032::TqrLineReport::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE302"));
    // The destructor frees the window when the method ends, also if an exception leaves it early.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    // The key and its kind are set before the modal call, which does not return until the window
    // closes.
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModuleModal();
}

void TqzVE032::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Histórico Ventas Fitosanitarios a Clientes"));
    SetReport(new qzVE032::TqrLineReport(this, Connection()));
}

} // namespace sales
