/*
 * Shows the variants of one product in a grid, taking the product from the calling window or
 * loading its own. The list comes from m_pc, which needs the product component first and a mode
 * set through SetModo before there is anything to load. OpenData and ReloadData raise m_forzar,
 * and DataChanged then rebuilds the list, view menu and caption; without the flag it does so only
 * when the product code differs from m_cargado. Choosing a view goes through Ver, which reloads
 * the same product in another order.
 */
#include "products/ui/qzPR002BaseV.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "products/dmProductos.h"
#include "products/dmVariantes.h"
#include "stock/qmStock.h"
#include "stock/qmStockVariantes.h"

#include <QActionGroup>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace products {

namespace {

// The six price columns that show the product's figure when their own is 0.
bool EsColumnaPrecio(const QString& field)
{
    // Built once, on the first call. The match is case-sensitive, so a price field must be spelt
    // exactly as here to get the price styling.
    static const QStringList kPrecios = {QStringLiteral("PrecioVenta"), QStringLiteral("PrecioCoste"),
                                         QStringLiteral("PrecioVentaConIVA"), QStringLiteral("DtoVenta"),
                                         QStringLiteral("DtoCoste1"), QStringLiteral("DtoCoste2")};
    return kPrecios.contains(field);
}

} // namespace

void TqzPR002BaseV::mfOnCreate()
{
    SetTitle(QStringLiteral("Variantes"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetDefaultColumns(QStringLiteral("Variante;PrecioCoste;PrecioVenta;PrecioVentaConIVA;DtoVenta;CodBarras;Referencia;"));
    Grid()->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { PintarCelda(p, r, col, c); };
    Grid()->DefaultCellText = false;

    // The cast gives null both when there is no caller and when the caller is another kind of
    // object; either way the window makes its own product. m_ownProduct later decides whether
    // OpenData selects and ReloadData refreshes the record, or both leave that to the caller.
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_ownProduct = dcProductos == nullptr;
    if (m_ownProduct) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    DataSets().Add(dcProductos->Query());
    SetDataSet(dcProductos->Query());
    if (!m_ownProduct) SetSharedDataSet(true);
    // The product is only read here; the list registered later stays editable.
    SetReadOnly(1);

    m_stock = new stock::TqmStockProductoPorVariantes(this, dcProductos->Connection());
    m_pc = new TpcVariantes(this, dcProductos);
    // These functions reach m_stock through the window, so they hold only while it lives;
    // DoneModule takes them away again.
    m_pc->Stock.Abrir = [this](int empresa, const QString& producto) { m_stock->Abrir(empresa, producto); };
    m_pc->Stock.GetStock = [this](const QString& w, const QString& a1, const QString& a2, const QString& a3) {
        return m_stock->GetStock(w, a1, a2, a3);
    };
    m_pc->Stock.Cerrar = [this] { m_stock->Cerrar(); };
    auto* ean = new stock::TqzBuscarPorEAN(this, dcProductos->Connection());
    // A barcode that is not found gives an empty product code.
    m_pc->ProductoDeCodBarras = [ean](const QString& codigo) { return ean->Buscar(codigo) ? ean->Producto() : QString(); };

    // The caption bar with the view menu.
    m_captionBar = new QLabel(ClientArea());
    m_captionBar->setObjectName(QStringLiteral("CaptionBar"));
    m_captionBar->setFixedHeight(25);
    m_captionBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_captionBar->setStyleSheet(QStringLiteral("color: black;"));
    m_captionBar->setContextMenuPolicy(Qt::CustomContextMenu);
    if (auto* layout = qobject_cast<QVBoxLayout*>(ClientArea()->layout())) layout->insertWidget(0, m_captionBar);
    m_menuVer = new QMenu(this);
    connect(m_captionBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menuVer->popup(m_captionBar->mapToGlobal(pos)); });
}

void TqzPR002BaseV::DoneModule()
{
    // Assigning a fresh reader drops the three functions set in mfOnCreate, so m_pc can no longer
    // call m_stock through them. The test covers a window closed before m_pc was made.
    if (m_pc) m_pc->Stock = TStockVariantesReader();
}

void TqzPR002BaseV::SetModo(int modo)
{
    TDataSet* previous = m_pc->DataSet();
    // The grid lets go of the old dataset before the mode changes, so it is not left showing one
    // that the change may replace.
    if (previous) SetGridDataSet(nullptr);
    m_pc->SetModo(modo);
    TDataSet* ds = m_pc->DataSet();
    // A user who may not change products changes nothing here; the
    // selector's quantities are not the product's.
    m_pc->SoloLectura = modo != kModoSelector && Session().UserLoggedIn && Session().UserProductsRight != 0;
    DataSets().Add(ds);
    SetGridDataSet(ds);
    if (m_pc->SoloLectura) SetGridMode(1);
    const QList<TField*>& fields = ds->Fields();
    if (modo != kModoPrecios) {
        QStringList shown = {QStringLiteral("Variante"), QStringLiteral("StockTotal"), QStringLiteral("CodBarras"),
                             QStringLiteral("Referencia")};
        if (modo == kModoSelector)
            shown << QStringLiteral("Unidades") << QStringLiteral("PrecioVenta") << QStringLiteral("PrecioVentaConIVA")
                  << QStringLiteral("DtoVenta");
        // Warehouse fields are recognised by prefix, because their names are not fixed like the
        // others. Price mode skips this step and keeps the visibility the fields already have.
        for (TField* f : fields) f->SetVisible(shown.contains(f->FieldName()) || f->FieldName().startsWith(kPrefijoAlmacen));
    }
    if (modo == kModoSelector) {
        // " Conforme ": an entry of the window's menu bar of its own.
        QAction* conforme = AddMenu(QStringLiteral("Conforme"), QStringLiteral("mnuConforme"))->menuAction();
        conforme->setObjectName(QStringLiteral("actConforme"));
        connect(conforme, &QAction::triggered, this, [this] {
            // The dataset is asked for at the click, not captured, so a later SetModo is
            // respected. A row still being edited is posted first; otherwise Aceptar would run
            // without the quantity just typed.
            TDataSet* d = m_pc->DataSet();
            if (d->State() == TDataSetState::Edit || d->State() == TDataSetState::Insert) d->Post();
            Aceptar();
        });
    }
}

QString TqzPR002BaseV::Codigo() const
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TqzPR002BaseV::OpenData()
{
    if (m_ownProduct) dcProductos->SelectByPK(Link().InputValue);
    // Needed even on the first load: with no product, Codigo() and m_cargado are both empty, and
    // DataChanged would return without building the menu and caption.
    m_forzar = true;
    DataChanged();
}

void TqzPR002BaseV::ReloadData()
{
    if (m_ownProduct) dcProductos->Refresh();
    // The code is usually the same after a refresh, so only this flag makes the next DataChanged
    // rebuild the list; nothing is loaded here.
    m_forzar = true;
}

void TqzPR002BaseV::DataChanged()
{
    // Returning here leaves m_forzar as it was, so a forced load asked for too early is still done
    // by a later call.
    if (!m_pc || !m_pc->Variantes()) return;
    // A change of the product (not of one of its fields) reloads the list.
    if (!m_forzar && Codigo() == m_cargado) return;
    m_forzar = false;
    // Each newly loaded product starts again from dimension 1: if product A was viewed by
    // dimension 2, moving to B drops that choice. The menu is rebuilt before ActualizarVer, which
    // reads the checked entry.
    m_pc->SetPrimeraDimension(1);
    CargarVariantes();
    CrearMenuVer();
    ActualizarVer();
}

void TqzPR002BaseV::CargarVariantes()
{
    TkxHourglass hourglass;
    // Noted before loading, so a DataChanged raised meanwhile for the same code returns at once
    // unless m_forzar is set.
    m_cargado = Codigo();
    m_pc->CargarVariantes();
}

void TqzPR002BaseV::Navigate(int kind)
{
    // With a shared product this moves the caller's record too, as both use the same component.
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

void TqzPR002BaseV::CrearMenuVer()
{
    m_menuVer->clear();
    auto* group = new QActionGroup(m_menuVer);
    group->setExclusive(true);
    bool first = true;
    for (const TOpcionVer& o : m_pc->OpcionesVer()) {
        QAction* a = m_menuVer->addAction(o.Caption);
        a->setCheckable(true);
        a->setChecked(first);
        a->setData(o.Dimension);
        group->addAction(a);
        first = false;
        const int dimension = o.Dimension;
        connect(a, &QAction::triggered, this, [this, a, dimension] {
            a->setChecked(true);
            Ver(dimension);
        });
    }
}

void TqzPR002BaseV::Ver(int dimension)
{
    // Keeps the menu right when the view is chosen from code; the exclusive group unchecks the
    // previous entry.
    for (QAction* a : m_menuVer->actions())
        if (a->data().toInt() == dimension) a->setChecked(true);
    m_pc->SetPrimeraDimension(dimension);
    ActualizarVer();
    // Called directly because the product code has not changed, so DataChanged would skip the
    // reload.
    CargarVariantes();
}

void TqzPR002BaseV::ActualizarVer()
{
    QString caption;
    for (QAction* a : m_menuVer->actions())
        if (a->isChecked()) caption = a->text();
    m_captionBar->setText(m_pc->TextoVer(caption));
}

void TqzPR002BaseV::AddColumnasAlmacenes()
{
    TDataSet* ds = m_pc ? m_pc->DataSet() : nullptr;
    if (!ds) return;
    TDBGridColumns& columns = Grid()->Columns();
    // Columns that follow the dataset show every visible field already.
    if (columns.FollowsDataSet()) return;
    for (TField* f : ds->Fields()) {
        if (!f->FieldName().startsWith(kPrefijoAlmacen)) continue;
        bool shown = false;
        // Compared without regard to case, so running this again adds no second column for a
        // warehouse already shown.
        for (int i = 0; i < columns.Count(); ++i)
            if (columns.Item(i)->FieldName().compare(f->FieldName(), Qt::CaseInsensitive) == 0) shown = true;
        if (shown) continue;
        TColumn* column = columns.Add();
        column->SetFieldName(f->FieldName());
        column->Title().SetAlignment(f->Alignment());
        column->SetWidth(GetFieldColumnWidth(f, column->Width()));
    }
}

void TqzPR002BaseV::PintarCelda(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    TkxDBGrid* grid = Grid();
    TDataSet* ds = grid->DataSet();
    const int row = grid->indexAt(rect.center()).row();
    if (ds && ds->Active() && column && row >= 0 && row < ds->RecordCount()) {
        const int active = ds->ActiveRecordIndex();
        // Peeking at another row would move the dataset off the record being edited, so until the
        // edit ends the other rows are drawn plain, without tint or price styling.
        if (row != active && ds->State() != TDataSetState::Browse) {
            grid->DrawColumnText(painter, rect, dataCol, column);
            return;
        }
        // PeekRecord places the dataset on the painted row and returns the position to go back to;
        // -2 marks that no peek was made.
        const int old = row != active ? ds->PeekRecord(row) : -2;
        const bool grupo = ds->FieldByName(QStringLiteral("Master"))->AsInteger() == 1 &&
                           !ds->FieldByName(QStringLiteral("Variante"))->AsString().isEmpty();
        TField* f = column->Field();
        const bool precio = f && EsColumnaPrecio(f->FieldName());
        const bool cero = precio && f->AsCurrency().IsZero();
        // Everything needed is already in local variables, so the position is restored before
        // painting; otherwise the dataset would stay on the painted row.
        if (old != -2) ds->PeekRecord(old);
        // Group rows on a pale blue ($F9F2F2: blue F9, green F2, red F2).
        if (grupo) painter->fillRect(rect, QColor(0xF2, 0xF2, 0xF9));
        // A variant's own price, say 12.50, is drawn bold; a price of 0 is drawn in light grey
        // without bold, which tells the product's figure from the variant's own.
        if (precio) {
            QFont font = painter->font();
            font.setBold(!cero);
            painter->setFont(font);
            if (cero) painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        }
    }
    grid->DrawColumnText(painter, rect, dataCol, column);
}

} // namespace products
