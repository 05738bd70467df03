/*
 * Lists products with the latest revision of their technical sheet and opens a product's window
 * from a row. The report's constructor declares sources, columns and options; DefineQuery later
 * adds the joins, parameter and filters that those columns rely on. The revision data comes from a
 * hand-written join under the alias FichaTecnica, which the column expressions and the sheet
 * filter both name. The module itself just creates the report and hands it over.
 */
#include "products/ui/qzPR052.h"

#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"

namespace products {

namespace qzPR052 {

namespace {
const QString kProductos = QStringLiteral("Productos");
const QString kSoloConFicha = QStringLiteral("SoloConFicha");
// Names the parameter both in the join's SQL and in SQLParams; the two must match for the company
// to be bound.
const QString kEmpresaFicha = QStringLiteral("fichaempresa");
} // namespace

// The inner query finds MAX(Revision) per product and is joined back to the sheets to reach that
// row's date, state and comment, which the grouping alone cannot give. A product with revisions 1,
// 2 and 3 gets the row of 3; one with no sheet stays in the list with nulls, because the outer
// join is a LEFT JOIN.
QString JoinUltimaRevisionFichaTecnica()
{
    // The highest revision of each product of the company, whatever its
    // state, with its row of the sheets.
    return QStringLiteral(
               "LEFT JOIN (SELECT ProductosFichaTecnica.Empresa, ProductosFichaTecnica.CodProducto, Revision, FechaRevision, "
               "ProductosFichaTecnica.Estado, Comentario "
               "FROM ProductosFichaTecnica "
               "JOIN (SELECT Empresa, CodProducto, MAX(Revision) AS UltimaRevision "
               "FROM ProductosFichaTecnica "
               "WHERE Empresa = :%1 "
               "GROUP BY Empresa, CodProducto) UltimaRevisionFichaTecnica ON ("
               "ProductosFichaTecnica.Empresa = UltimaRevisionFichaTecnica.Empresa AND "
               "ProductosFichaTecnica.CodProducto = UltimaRevisionFichaTecnica.CodProducto AND "
               "ProductosFichaTecnica.Revision = UltimaRevisionFichaTecnica.UltimaRevision)) FichaTecnica "
               "ON (Productos.Empresa = FichaTecnica.Empresa AND Productos.Codigo = FichaTecnica.CodProducto)")
        .arg(kEmpresaFicha);
}

TqrListadoFichasTecnicas::TqrListadoFichasTecnicas(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcProductos = CreateDataComponent<TdcProductos>(this, connection);
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, connection);
    GetSources().Add(dcProductos);
    GetSources().Add(dcCategorias);
    GetResultFields().Add(kProductos, QStringLiteral("Codigo"));
    DrillDownFields.Add(kProductos, QStringLiteral("Codigo"));
    // These expressions are valid only with the alias that DefineQuery joins in, and DesignColumns
    // refers to them by the names given here.
    ExpressionCols.AddExpression(QStringLiteral("FichaTecnica_Revision"), QStringLiteral("FichaTecnica.Revision"),
                                 QStringLiteral("Nº Revisión"), TFieldType::Integer, QStringLiteral("#;;"));
    ExpressionCols.AddExpression(QStringLiteral("FichaTecnica_FechaRevision"), QStringLiteral("FichaTecnica.FechaRevision"),
                                 QStringLiteral("Fecha Revisión"), TFieldType::Date);
    ExpressionCols.AddExpression(QStringLiteral("FichaTecnica_Comentario"), QStringLiteral("FichaTecnica.Comentario"),
                                 QStringLiteral("Comentario Revisión"), TFieldType::String);
    Options.Add(QStringLiteral("Solo Productos con Ficha Técnica"), kSoloConFicha, ifBoolean)->SetValue(true);
    DesignColumns.Add(QStringLiteral("Codigo"), kProductos);
    DesignColumns.Add(QStringLiteral("Nombre"), kProductos)->Width = 260;
    DesignColumns.Add(QStringLiteral("FichaTecnica_Revision"));
    DesignColumns.Add(QStringLiteral("FichaTecnica_FechaRevision"));
    DesignColumns.Add(QStringLiteral("FichaTecnica_Comentario"))->Width = 260;
    GetOrder().Add(kProductos, QStringLiteral("Codigo"));
}

void TqrListadoFichasTecnicas::DefineQuery(TkxQueryMaker* maker)
{
    // The categories table is joined just when the query draws on it.
    if (maker->Sources.Find(dcCategorias->TableName()))
        maker->Joins.Add(kProductos, QStringLiteral("Categoria"), dcCategorias->TableName(), QStringLiteral("Codigo"), 0);
    maker->Joins.AddSQLDirect(JoinUltimaRevisionFichaTecnica());
    // An earlier value is removed first, so defining the query again on the same maker does not
    // leave the parameter twice.
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kEmpresaFicha; });
    maker->SQLParams << qMakePair(kEmpresaFicha, Variant(CurrentCompany()));
    if (SinAccesoRestringido()) maker->Filters.Add(kProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    if (Options.FindByName(kSoloConFicha)->GetValue().ToBool()) {
        TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
        // The condition is complete SQL with no table or field of its own. It drops the products
        // the LEFT JOIN kept with a null revision.
        f->ExpressionIsSQL = true;
        f->Expression = QStringLiteral("FichaTecnica.Revision IS NOT NULL");
    }
}

void TqrListadoFichasTecnicas::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR050"));
    if (!window) return;
    // Frees the window on leaving the scope, even if showing it throws.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    // The key must be in the link before the window is shown, as the modal call returns only once
    // the window is closed.
    window->Link().InputValue = Variant(key);
    window->ShowModuleModal();
}

} // namespace qzPR052

void TqzPR052::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Fichas Técnicas"));
    // The module is passed as the report's owner, and the connection goes on to both of its data
    // components.
    report = new qzPR052::TqrListadoFichasTecnicas(this, Connection());
    SetReport(report);
}

} // namespace products
