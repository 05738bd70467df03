/*
 * Lists a product's stock by batch, expiry date and warehouse and returns the row the user picks.
 * mfOnCreate sets up the query and the drawing, OpenData works out product and warehouse, runs the
 * query and places the cursor, and OpenRecord copies the chosen row out. m_almacen is the
 * warehouse asked for and affects only the starting row and the colours, while m_almacenElegido is
 * the one picked.
 */
#include "products/ui/qzPR002F.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxGrids.h"
#include "masters/mastersCampos.h"
#include "products/ui/qzPR002FU.h"
#include "stock/stockSchema.h"

#include <QMenu>
#include <QPainter>

namespace products {

namespace {
const QString kPR002FTitulo = QStringLiteral("Stocks por Lotes");
} // namespace

void TqzPR002F::mfOnCreate()
{
    SetTitle(kPR002FTitulo);
    m_query = new TkxQuery(this);
    m_query->SetConnection(Connection());
    m_query->SetSQL(SqlStocksPorLotes());
    DataSets().Add(m_query);
    SetDataSet(m_query);
    SetGridDataSet(m_query);
    SetDefaultColumns(QStringLiteral("NumeroSerie;FechaCaducidad;Almacen;Stock"));
    SetReadOnly(1);
    SetGridMode(1);
    // Where the current row's batch lies on production pallets.
    QMenu* ubicacion = AddMenu(QStringLiteral("Ubicación"), QStringLiteral("mnuUbicacion"));
    // m_producto is read when the menu is used, not here, because OpenData may still change it.
    connect(ubicacion->menuAction(), &QAction::triggered, this, [this] { AbrirUbicacionLote(this, m_query, m_producto); });
    AddOkMenu();
    // The rows of other warehouses than the one given, in silver.
    Grid()->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) {
        const int fila = Grid()->rowAt(r.center().y());
        if (!m_almacen.isEmpty() && fila >= 0)
            for (int i = 0; i < Grid()->Columns().Count(); ++i)
                if (Grid()->Columns().Item(i)->FieldName().compare(QLatin1String("Almacen"), Qt::CaseInsensitive) == 0 &&
                    Grid()->CellText(fila, i).trimmed().compare(m_almacen.trimmed(), Qt::CaseInsensitive) != 0)
                    p->setPen(QColor(192, 192, 192));
        Grid()->DrawColumnText(p, r, col, c);
    };
}

QStringList SqlStocksPorLotes()
{
    // The parameter names must stay those OpenData fills in. HAVING repeats the whole sum instead
    // of its alias Stock, as not every database accepts an alias there.
    return {QStringLiteral("SELECT Almacen, NumeroSerie, FechaCaducidad, ") + stock::kStockSum + QStringLiteral(" AS Stock"),
            QStringLiteral("FROM VistaProductosStocks"), QStringLiteral("WHERE Empresa = :PARAM_EMPRESA"),
            QStringLiteral("       AND Producto = :PARAM_PRODUCTO"),
            QStringLiteral("GROUP BY Almacen, NumeroSerie, FechaCaducidad"),
            QStringLiteral("HAVING ") + stock::kStockSum + QStringLiteral(" <> 0"),
            QStringLiteral("ORDER BY NumeroSerie, Almacen, FechaCaducidad ASC")};
}

void EtiquetarStocksPorLotes(TkxQuery* query)
{
    const struct {
        const char* Campo;
        const char* Titulo;
    } columnas[] = {{"Almacen", "Almacén"}, {"NumeroSerie", "Lote"}, {"FechaCaducidad", "Fecha Caducidad"}, {"Stock", "Stock"}};
    // FindField lets a query without one of these columns pass. An empty company format leaves the
    // display format of Stock as it was.
    for (const auto& c : columnas)
        if (TField* f = query->FindField(QString::fromLatin1(c.Campo))) f->SetDisplayLabel(QString::fromUtf8(c.Titulo));
    if (TField* f = query->FindField(QStringLiteral("Stock"))) {
        const QString formato = masters::FormatoEmpresa(QStringLiteral("FmtStocks"));
        if (!formato.isEmpty()) f->SetDisplayFormat(formato);
        f->SetAlignment(Qt::AlignRight);
    }
}

void TqzPR002F::OpenData()
{
    // An array replaces a product set through SetProducto, while a single value only fills in a
    // missing one. After SetProducto("A"), the input "B" leaves A, but the input ["B"] selects B
    // and keeps the warehouse from SetAlmacen.
    if (Link().InputValue.IsArray()) {
        const VariantList valores = Link().InputValue.Elements();
        m_producto = valores.value(0).ToString();
        if (valores.size() > 1) m_almacen = valores.at(1).ToString();
    } else if (!Link().InputValue.IsEmpty() && m_producto.isEmpty()) {
        m_producto = Link().InputValue.ToString();
    }
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(m_producto);
    RerunQuery(*m_query);
    SetTitle(m_producto + QStringLiteral(" - ") + kPR002FTitulo);
    EtiquetarStocksPorLotes(m_query);
    // Returning from inside the loop leaves the cursor on the first match. As the rows are sorted
    // by batch first, that is the warehouse's lowest batch. A search without a match ends past the
    // last row, hence the First below.
    if (!m_almacen.trimmed().isEmpty())
        for (m_query->First(); !m_query->Eof(); m_query->Next())
            if (m_query->FieldByName(QStringLiteral("Almacen"))->AsString().trimmed().compare(m_almacen.trimmed(), Qt::CaseInsensitive) == 0)
                return;
    m_query->First();
}

void TqzPR002F::OpenRecord()
{
    if (m_query->Active() && !m_query->IsEmpty()) {
        m_lote = m_query->FieldByName(QStringLiteral("NumeroSerie"))->AsString();
        m_almacenElegido = m_query->FieldByName(QStringLiteral("Almacen"))->AsString();
        TField* caducidad = m_query->FieldByName(QStringLiteral("FechaCaducidad"));
        m_caducidad = caducidad->IsNull() ? QDate() : caducidad->AsDateTime().date();
        m_stock = m_query->FieldByName(QStringLiteral("Stock"))->AsCurrency();
        // Callers read this array by position. A row without an expiry date gives an empty last
        // element rather than an invalid date.
        Link().ResultValue = VarArrayOf({Variant(m_lote), Variant(m_almacenElegido), Variant(m_stock),
                                         m_caducidad.isValid() ? Variant(QDateTime(m_caducidad, QTime(0, 0))) : Variant()});
        SetModalResult(mrOk);
        return;
    }
    // With no row to take, the window closes without setting a result value or the OK result.
    close();
}

} // namespace products
