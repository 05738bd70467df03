/*
 * Lists the products a customer consumed and returns the marked ones to the caller. The caller's
 * customer and document products arrive through the filters and the link value, which
 * BeforeShowModule takes over before the base class sees them. BuildQuery then copies the design,
 * settles the filters and lets PrepararConsumoCliente complete the query. The grid text is painted
 * here so that rows already in the document turn grey, and Conforme puts the choice in the link's
 * result. The product menu actions work on the current row.
 */
#include "sales/ui/qzVE508.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "masters/mastersCampos.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmClientes.h"
#include "sales/pcConsumoCliente.h"

#include <QMenu>
#include <QPainter>

namespace sales {

namespace {
const QString kVe508Periodo = QStringLiteral("Periodo");
const QString kVe508Productos = QStringLiteral("Productos");
const QString kVe508Clientes = QStringLiteral("Clientes");
} // namespace

void TqzVE508::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Productos Consumidos por el Cliente"));
    dcClientes = CreateDataComponent<TdcClientes>(this, Connection());
    dcProductos = CreateDataComponent<products::TdcProductos>(this, Connection());
    dcCategorias = CreateDataComponent<products::TdcProductosCategorias>(this, Connection());
    // Both makers need the same sources and calculated columns, because BuildQuery copies the
    // design into the working query.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) {
        maker->Sources.Add(dcClientes);
        maker->Sources.Add(dcProductos);
        maker->Sources.Add(dcCategorias);
        AddConsumoClienteColumnas(maker->CalculatedColumns);
    }
    Options().Add(kVe508Periodo, kVe508Periodo, ifText);
    KeepUserDataWithPresetFilters = true;
    SetBottomBarVisible(true);
    QMenu* producto = AddMenu(QStringLiteral("Producto"), QStringLiteral("mnuProducto"));
    AddAction(QStringLiteral("Ficha"), producto, 0, QStringLiteral("actFicha"), QString(), [this] { VerFicha(); });
    AddAction(QStringLiteral("Explorar"), producto, 0, QStringLiteral("actExplorar"), QStringLiteral("Ctrl+E"), [this] { Explorar(); });
    AddMenuSeparator(producto);
    AddAction(QStringLiteral("Stocks"), producto, 0, QStringLiteral("actStocks"), QStringLiteral("Ctrl+S"), [this] { VerStocks(); });
    AddMenuSeparator(producto);
    AddAction(QStringLiteral("Histórico"), producto, 0, QStringLiteral("actHistorico"), QString(), [this] { VerHistorico(); });
    QMenu* conforme = AddMenu(QStringLiteral("Conforme"), QStringLiteral("mnuConforme"));
    // This menu has no entries, so its own title action serves as the button.
    connect(conforme->menuAction(), &QAction::triggered, this, [this] { Conforme(); });
    SetMultiSelect(true);
    // With the default text off, DrawCell is what puts text in the cells, so it must draw each
    // one, grey or not.
    gridQuery->DefaultCellText = false;
    gridQuery->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { DrawCell(p, r, col, c); };
}

void TqzVE508::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Columns.Add(kConsumoTabla, QStringLiteral("CAL_CANTIDAD"));
    design.Columns.Add(kVe508Productos, QStringLiteral("Nombre"));
    design.Columns.Add(kConsumoTabla, QStringLiteral("CAL_IMPORTE_NETO_DL"));
    design.Columns.Add(kConsumoTabla, QStringLiteral("FechaUltVenta"));
    design.Columns.Add(QStringLiteral("ProductosCategorias"), QStringLiteral("Descripcion"));
    design.Columns.Add(kVe508Productos, QStringLiteral("Codigo"));
    design.Filters.Add(kVe508Clientes, QStringLiteral("Codigo"));
    // The quantity sorts first; equal quantities fall back to the name and then to the code, which
    // keeps the order stable between runs.
    design.Order.Add(kConsumoTabla, QStringLiteral("CAL_CANTIDAD"), true);
    design.Order.Add(kVe508Productos, QStringLiteral("Nombre"));
    design.Order.Add(kVe508Productos, QStringLiteral("Codigo"));
}

void TqzVE508::BeforeShowModule()
{
    // A whole number given alone is the customer; otherwise the link value
    // lists the document's products. Neither is a search value.
    if (Link().InputValue.Type() == TVarType::Int) {
        // The number becomes an ordinary filter on the customer, for example 1234 gives the filter
        // text "1234".
        GetFieldFilters().Add(kVe508Clientes, QStringLiteral("Codigo"), QString::number(Link().InputValue.ToInt()));
        Link().InputValue = Variant();
    } else if (!Link().InputValue.IsEmpty()) {
        m_productosDocumento = ConsumoProductosDocumento(Link().InputValue.ToString());
        Link().InputValue = Variant();
    }
    // Called last, so that the base class finds the link value already emptied.
    TkxModuleFind::BeforeShowModule();
}

// Call it before the window is shown, since BeforeShowModule consumes the link value. The codes
// travel as text, for example "A1|B2", so even a single code made of digits is taken as a product
// and not as a customer number.
void TqzVE508::SetCliente(int cliente, const QStringList& productosDocumento)
{
    GetFieldFilters().Add(kVe508Clientes, QStringLiteral("Codigo"), QString::number(cliente));
    Link().InputValue = Variant(productosDocumento.join(u'|'));
}

void TqzVE508::BuildQuery()
{
    // Starting again from the design keeps filters that an earlier search cleared or added from
    // lasting into this run.
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    TConsumoClienteFiltros filtros;
    // A search value replaces all the filters: the product code alone restricts the query, and it
    // is given both to the maker and to the consumption filters.
    if (!LocateValue().IsEmpty() && !LocateValue().ToString().isEmpty()) {
        q.Filters.Clear();
        filtros.Producto = LocateValue().ToString();
        q.Filters.Add(kVe508Productos, QStringLiteral("Codigo"))->Expression = filtros.Producto;
    } else if (SimpleMode()) {
        q.Filters.Clear();
    }
    // Read after the clearing above, so a search or simple mode runs without a customer. The value
    // is also kept for VerHistorico, which has to filter by the customer of the rows on screen.
    if (const TkxQueryFilter* f = q.Filters.Find(kVe508Clientes, QStringLiteral("Codigo"))) filtros.Cliente = f->Expression;
    m_filtroCliente = filtros.Cliente;
    if (const TkxInputField* periodo = Options().FindByName(kVe508Periodo)) filtros.Periodo = periodo->GetAsString();
    // Needs the sources, columns and filters in place, and must come before PrepareQuery.
    PrepararConsumoCliente(q, filtros, Session().UserRestrictedAreaAccess);
    q.PrepareQuery(true);
    q.Open();
}

// The code of the result's current row. It is empty when the result is closed or has no rows, or
// when the view lacks the Codigo column, so callers must allow for an empty code.
QString TqzVE508::ProductoActual() const
{
    if (!ResultOpen()) return QString();
    TDataSet* ds = ResultSource()->DataSet();
    if (ds->IsEmpty()) return QString();
    const TField* f = ds->FindField(QStringLiteral("Codigo"));
    return f ? f->AsString() : QString();
}

bool TqzVE508::EnDocumento(const QString& codigo) const
{
    // A binary search, so the list must be in ascending QString order; an unsorted one would miss
    // products.
    return !codigo.isEmpty() && std::binary_search(m_productosDocumento.cbegin(), m_productosDocumento.cend(), codigo);
}

bool TqzVE508::FilaGris(int fila)
{
    // The column is searched by field name because its position depends on the view. The code is
    // read from the grid cell and not from the data set, so painting does not move the current
    // record. Without a Codigo column no row is grey.
    for (int i = 0; i < gridQuery->Columns().Count(); ++i)
        if (gridQuery->Columns()[i]->FieldName().compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0)
            return EnDocumento(gridQuery->CellText(fila, i));
    return false;
}

void TqzVE508::DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    // The callback is given no row number, so the row is found from the middle of the cell's
    // rectangle.
    if (FilaGris(gridQuery->rowAt(rect.center().y()))) painter->setPen(Qt::gray);
    gridQuery->DrawColumnText(painter, rect, dataCol, column);
}

void TqzVE508::Conforme()
{
    QStringList marcados;
    if (ResultOpen()) {
        TBookmarkList& seleccion = gridQuery->SelectedRows();
        // GotoBookmark makes the marked row current, which is what ProductoActual reads; a
        // bookmark that can no longer be reached is left out.
        for (int i = 0; i < seleccion.Count(); ++i)
            if (seleccion.GotoBookmark(seleccion.Item(i))) marcados << ProductoActual();
    }
    // The helper decides both the value and its kind, so the two must be passed on together.
    const TConsumoEleccion eleccion = ConsumoClienteEleccion(marcados);
    Link().ResultValue = eleccion.Valor;
    Link().SetResultKind(eleccion.Tipo);
    SetModalResult(mrOk);
}

void TqzVE508::VerFicha()
{
    const QString codigo = ProductoActual();
    if (codigo.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002"));
    w->Link().InputValue = codigo;
    // Marks the value as a primary key, so that the window opens that record.
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzVE508::Explorar()
{
    const QString codigo = ProductoActual();
    if (codigo.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR011"));
    w->Link().InputValue = codigo;
    w->ShowModule();
}

void TqzVE508::VerStocks()
{
    if (!ResultOpen()) return;
    // A modal window that is freed here once it closes, unlike the product windows above, which
    // stay open on their own.
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR032"), this);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = ProductoActual();
    w->ShowModuleModal();
    FreeModule(w);
}

void TqzVE508::VerHistorico()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE002H"), this);
    // The filters exist only on a views form; a window of another kind is still shown, but without
    // them.
    if (auto* views = dynamic_cast<TkxModuleViewsForm*>(w)) {
        const TkxInputField* periodo = Options().FindByName(kVe508Periodo);
        // Customer and date belong to the delivery note header and the product to its lines, hence
        // the two tables.
        views->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("VenCliente"), m_filtroCliente);
        views->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("Fecha"),
                                     periodo ? periodo->GetAsString() : QString());
        views->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Producto"), ProductoActual());
    }
    w->ShowModuleModal();
    FreeModule(w);
}

} // namespace sales
