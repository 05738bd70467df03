/*
 * Lists transfers with their lines, products and projects in a report whose columns and order
 * start from the constructor's defaults. DefineQuery joins the four tables and applies the totals
 * option when the query is made. DrillDown turns the key of a row back into transfer number and
 * line and opens the transfer window there. The window only creates the report and hands it over.
 */
#include "stock/ui/qzPR336.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/dmProyectos.h"
#include "products/dmProductos.h"
#include "stock/dmTraspasos.h"

namespace stock {

namespace {
const QString kCabTraspasos = QStringLiteral("TraspasosProductosCab");
const QString kLinTraspasos = QStringLiteral("TraspasosProductosLin");
const QString kOpcionSoloTotales = QStringLiteral("SoloTotales");
} // namespace

TqrTraspasosProductos::TqrTraspasosProductos(QObject* owner) : TkxQueryLineReport(owner)
{
    // The connection is released from its smart pointer because the four components keep using it
    // after this statement.
    TkxConnection* conexion = CreateFormsConnection(this).release();
    dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, conexion);
    dcLineas = CreateDataComponent<TdcTraspasosProductosLin>(this, conexion);
    dcProductos = CreateDataComponent<products::TdcProductos>(this, conexion);
    dcProyectos = CreateDataComponent<masters::TdcProyectos>(this, conexion);
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(dcCabecera), static_cast<TkxDataComponent*>(dcLineas),
                                 static_cast<TkxDataComponent*>(dcProductos), static_cast<TkxDataComponent*>(dcProyectos)})
        GetSources().Add(dc);
    FixedCols.Add(kLinTraspasos, QStringLiteral("Unidades"));
    // The order of these fields fixes the order of the key's parts: DrillDown reads part 0 as the
    // number and part 1 as the line.
    for (const char* f : {"Numero", "Linea"}) DrillDownFields.Add(kLinTraspasos, QString::fromLatin1(f));
    Options.Add(QStringLiteral("Solo Totales"), kOpcionSoloTotales, ifBoolean)->SetValue(false);
    // The columns of a portrait page.
    for (const auto& [tabla, campo, ancho] : {std::tuple{&kCabTraspasos, "Numero", 65}, std::tuple{&kCabTraspasos, "Fecha", 72},
                                              std::tuple{&kLinTraspasos, "Producto", 80}, std::tuple{&kLinTraspasos, "Descripcion", 170},
                                              std::tuple{&kLinTraspasos, "AlmacenOrigen", 60}, std::tuple{&kLinTraspasos, "AlmacenDestino", 60},
                                              std::tuple{&kLinTraspasos, "Unidades", 65}, std::tuple{&kLinTraspasos, "Importe", 75}})
        DesignColumns.Add(QString::fromLatin1(campo), *tabla)->Width = ancho;
    GetOrder().Add(kCabTraspasos, QStringLiteral("Numero"));
    GetOrder().Add(kLinTraspasos, QStringLiteral("Linea"));
}

void TqrTraspasosProductos::DefineQuery(TkxQueryMaker* maker)
{
    // Each join pairs Empresa as well as the code, since the same number or code in another
    // company would otherwise match too.
    maker->Joins.Add(kCabTraspasos, QStringLiteral("Empresa;Numero"), kLinTraspasos, QStringLiteral("Empresa;Numero"), 0);
    maker->Joins.Add(kLinTraspasos, QStringLiteral("Empresa;Producto"), QStringLiteral("Productos"), QStringLiteral("Empresa;Codigo"), 0);
    maker->Joins.Add(kCabTraspasos, QStringLiteral("Empresa;Proyecto"), QStringLiteral("Proyectos"), QStringLiteral("Empresa;Codigo"), 0);
    // The option is read here and not in the constructor, where it would still have its default of
    // false.
    SetOnlyTotals(Options.FindByName(kOpcionSoloTotales)->GetValue().ToBool());
}

void TqrTraspasosProductos::DrillDown(const QString& key)
{
    // The drill-down key's parts, apart by the line report's separator.
    const QStringList partes = key.split(QChar(8));
    // Splitting an empty key gives one empty part, not an empty list, so the first part has to be
    // tested as well.
    if (partes.isEmpty() || partes.at(0).trimmed().isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335"));
    // A key of 125 and 3 gives the pair 125, 3; with no second part, value(1) is empty and the
    // line becomes 0.
    w->Link().InputValue = VarArrayOf({Variant(partes.at(0).trimmed()), Variant(partes.value(1).trimmed().toInt())});
    // The link is filled before ShowModule so that the window has its key when it opens.
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzPR336::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Traspasos"));
    report = new TqrTraspasosProductos(this);
    SetReport(report);
}

} // namespace stock
