/*
 * Runs a product query derived from the stored view. The view's filters, columns and order sit in
 * the design maker; BuildQuery copies them into the running maker and adds there what the window
 * itself needs, such as the status filter, the stock and the key fields. The VAT-inclusive tariff
 * is not selected but worked out from two other columns when its text is asked for. OpenRecord
 * takes company and code from the current row of that result, so it depends on the fields
 * BuildQuery adds.
 */
#include "products/ui/qzPR010M.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/ui/qzPR010E.h"
#include "stock/pcFichaProducto.h"

#include <QKeyEvent>

namespace products {

namespace {
const QString kPR010MProductos = QStringLiteral("Productos");
const QString kPR010MEstatus = QStringLiteral("Estatus");
const QString kPR010MConIVA = QStringLiteral("TarifaVentaConIVA");
} // namespace

void TqzPR010M::mfOnCreate()
{
    SetTitle(QStringLiteral("Consulta Productos y Stocks"));
    dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    dcProductos->FieldByName(QStringLiteral("Empresa"))->SetVisible(true);
    dcTiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcProductos, kPR010MProductos);
    QueryMaker()->SetConnection(Connection());
    TkxInputField* estatus = Options().Add(kPR010MEstatus, kPR010MEstatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Activo"), QStringLiteral("Baja")};
    // The value is an index into the two items, and BuildQuery compares it with the Estatus field
    // as it is: 0 selects Activo, 1 Baja. Reordering the items would change which products are
    // listed.
    estatus->SetValue(0);
    m_busquedaMedidas = stock::NombrePorMedidas();
}

void TqzPR010M::keyPressEvent(QKeyEvent* event)
{
    // FiltroPorMedidas stands last because calling it may open the dialog; when it returns false,
    // F3 goes on to the base class.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier && m_busquedaMedidas &&
        FiltroPorMedidas(*this, kPR010MProductos)) {
        event->accept();
        return;
    }
    TkxModuleQuery::keyPressEvent(event);
}

// The three lists are emptied before they are filled, so nothing left in the design gets into the
// default view that SaveView stores.
void TqzPR010M::NoStoredView()
{
    SetActiveView(kxQueryViews::DefaultView);
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Filters.Clear();
    design.Columns.Clear();
    design.Order.Clear();
    for (const char* f : {"Codigo", "Nombre"}) {
        design.Columns.Add(kPR010MProductos, QString::fromLatin1(f));
        design.Filters.Add(kPR010MProductos, QString::fromLatin1(f));
    }
    design.Order.Add(kPR010MProductos, QStringLiteral("Codigo"));
    SaveView();
}

// Additions go to the running maker and not to the design, so they do not become part of the
// user's view. In StockActual, entries of 10 and 5 and an exit of 3 give 12; a product with no
// movements gives null, not 0, because SUM over no rows is null.
void TqzPR010M::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    q.SetConnection(Connection());
    // Always the open company: a filter row on the company is not followed.
    q.Company = CurrentCompany();
    q.FilterByCompany = true;
    q.SQLParams.clear();
    q.Sources.Add(dcProductos, kPR010MProductos);
    q.Sources.Add(dcTiposIVA);
    for (int i = 0; i < design.Filters.Count(); ++i) {
        const TkxQueryFilter* f = design.Filters.Items(i);
        if (f->TableName.compare(kPR010MProductos, Qt::CaseInsensitive) == 0 &&
            f->FieldName.compare(QStringLiteral("Empresa"), Qt::CaseInsensitive) == 0)
            continue;
        q.Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    const TkxInputField* estatus = Options().FindByName(kPR010MEstatus);
    // A missing or empty option counts as 0, the active products.
    const int estado = estatus && !estatus->GetValue().IsEmpty() ? estatus->GetValue().ToInt() : 0;
    q.Filters.Add(kPR010MProductos, QStringLiteral("Estatus"))->Expression = QString::number(estado);
    if (SinAccesoRestringido()) q.Filters.Add(kPR010MProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    for (int i = 0; i < design.Columns.Count(); ++i) {
        const TkxQueryCol* c = design.Columns.Items(i);
        TkxQueryCol* copy = c->ColType() == TkxQueryColType::qcExpression ? q.Columns.AddExpression(c->FieldName, c->Expression())
                                                                          : q.Columns.Add(c->TableName, c->FieldName);
        copy->Assign(*c);
    }
    // The stock of every warehouse: entries less exits of the product's
    // movements, as VistaProductosStocks sums them, read for the rows shown.
    q.Columns.AddExpression(QStringLiteral("StockActual"),
                            QStringLiteral("(SELECT SUM(CASE M.Tipo WHEN 0 THEN M.Unidades ELSE 0 END) - "
                                           "SUM(CASE M.Tipo WHEN 1 THEN M.Unidades ELSE 0 END) FROM Movimientos M "
                                           "WHERE M.Empresa = Productos.Empresa AND M.Producto = Productos.Codigo)"),
                            QStringLiteral("Stock Actual"), TFieldType::BCD, masters::RegistroEmpresaActiva().FmtStocks);
    // The VAT-inclusive text is computed from this column, so it is selected even when the view
    // leaves it out; Find keeps it from being added twice.
    if (!q.Columns.Find(kPR010MProductos, QStringLiteral("TVTarifaVenta"))) q.Columns.Add(kPR010MProductos, QStringLiteral("TVTarifaVenta"));
    q.Columns.AddTyped(QStringLiteral("TiposIVA"), QStringLiteral("IVA"), TFieldType::BCD, QStringLiteral("% IVA"));
    // OpenRecord reads Empresa and Codigo by name from the result, so both must be there whatever
    // the view shows.
    if (!q.Columns.Find(kPR010MProductos, QStringLiteral("Empresa"))) q.Columns.Add(kPR010MProductos, QStringLiteral("Empresa"));
    if (!q.Columns.Find(kPR010MProductos, QStringLiteral("Codigo"))) q.Columns.Add(kPR010MProductos, QStringLiteral("Codigo"));
    // The constant 0 only makes room for the column: the figure seen comes from OnGetText below,
    // while the field's own value stays 0.
    q.Columns.AddExpression(kPR010MConIVA, QStringLiteral("0"), QStringLiteral("Tarifa Venta + IVA"), TFieldType::BCD);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.ResultFields.Clear();
    q.ResultFields.Add(kPR010MProductos, QStringLiteral("Empresa"));
    q.ResultFields.Add(kPR010MProductos, QStringLiteral("Codigo"));
    // A left join keeps a product whose VAT type has no match in TiposIVA; its IVA is then null.
    q.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN TiposIVA ON (Productos.Empresa = TiposIVA.Empresa AND Productos.TipoIVA = TiposIVA.Nombre)"));
    q.Prepare();
    q.Open();
    if (TkxQuery* result = q.GetQuery()) {
        if (TField* conIVA = result->FindField(kPR010MConIVA)) {
            TField* tarifa = result->FindField(QStringLiteral("TVTarifaVenta"));
            TField* iva = result->FindField(QStringLiteral("IVA"));
            // The handler keeps pointers to the two fields and reads them at call time, so it
            // yields the figure of whichever row is current then.
            conIVA->OnGetText = [tarifa, iva](TField*, QString& out, bool) {
                if (!tarifa || !iva) return;
                const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
                out = FormatCurr(r.FmtPrecioVenta, CalcPrecioConIVARounded(static_cast<uint8_t>(r.Decimales), tarifa->AsCurrency(),
                                                                            iva->AsCurrency(), Money(), Money()));
            };
        }
    }
}

void TqzPR010M::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    TkxModuleForm* stocks = CreateModule(QStringLiteral("TqzPR032E"));
    // The key has to be in the link before ShowModule, company first and code second.
    stocks->Link().InputValue = VarArrayOf({rows->FieldByName(QStringLiteral("Empresa"))->Value(),
                                            rows->FieldByName(QStringLiteral("Codigo"))->Value()});
    stocks->Link().SetInputKind(QStringLiteral("PK"));
    stocks->ShowModule();
}

} // namespace products
