/*
 * Lets a user block and unblock the batches of one product, look at a batch's history and find
 * products that have blocked batches. One TpcBloqueoLotes, created by the main window, holds the
 * selection, the batches and the history; the docked grid and the history window take it from
 * Link().Caller, so they work on the same rows and the same cursor. A new product enters through
 * Seleccion().SetProducto, and the batch rows and history are then selected by that object. The
 * search window shares nothing with it and hands a product code back in Link().ResultValue.
 */
#include "stock/ui/qzPR365.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "stock/pcLotesProducto.h"
#include "stock/ui/qzStockDiseno.h"

#include <QAction>
#include <QMenu>

namespace stock {

namespace {

const TFilasDiseno kSeleccionPR365 = {{{"Texto1", 120}, {"Texto2", 260}}, {{"Entero1", 50}}};
const QString kUltimoPR365 = QStringLiteral("MasterPos");

// A window opened modally and freed when it closes.
struct TLiberarPR365 {
    // The destructor runs on each way out of the scope, early returns and exceptions included, so
    // whatever is needed from the window must be read before the scope ends. Create it after the
    // null check on the window.
    TkxModuleForm* w;
    ~TLiberarPR365() { FreeModule(w); }
};

} // namespace

TSeleccionLotesProducto& TqzPR365::Seleccion() const { return Bloqueo->Seleccion(); }

void TqzPR365::mfOnCreate()
{
    TqzLotesProductoBase::mfOnCreate();
    SetTitle(QStringLiteral("Bloqueo de Lotes"));
    Bloqueo = new TpcBloqueoLotes(this, Connection());
    TDataSet* sel = Bloqueo->Seleccion().DataSet();
    DataSets().Add(sel);
    SetDataSet(sel);
    // TqzPR365A casts its Link().Caller to TpcBloqueoLotes and stops with a message when it gets
    // anything else, so this has to be set before the grid is docked.
    DockCaller = Bloqueo;
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actInsertarLote =
        AddAction(QStringLiteral("Insertar Lote"), acciones, 0, QStringLiteral("actInsertarLote"), QStringLiteral("F6"), [this] { InsertarLote(); });
    AddMenuSeparator(acciones);
    actHistorial = AddAction(QStringLiteral("Ver Histórial Bloqueos Lote"), acciones, 0, QStringLiteral("actHistorialLote"), QString(),
                             [this] { VerHistorial(); });
    AddMenuSeparator(acciones);
    actBuscarBloqueados = AddAction(QStringLiteral("Buscar Lotes Bloqueados"), acciones, 0, QStringLiteral("actBuscarBloqueados"), QString(),
                                    [this] { BuscarLotesBloqueados(); });
}

void TqzPR365::LoadUserSettings()
{
    AsegurarDiseno(kSeleccionPR365, QStringLiteral("TqzPR365A"));
    TqzLotesProductoBase::LoadUserSettings();
    // OpenData falls back on this value, so the settings have to be loaded before the data is
    // opened.
    m_ultimo = ReadUserString(kUltimoPR365, QString());
}

void TqzPR365::OpenData()
{
    // A product handed in by the opener wins over the remembered one. An input of blanks alone
    // trims to nothing and counts as no input, so the last product is used.
    const QString dado = Link().InputValue.IsEmpty() ? QString() : Link().InputValue.ToString().trimmed();
    const QString producto = dado.isEmpty() ? m_ultimo : dado;
    if (producto.isEmpty()) return;
    try {
        Bloqueo->Seleccion().SetProducto(producto);
    } catch (const EkxException&) {
        // A product gone since: the window opens empty.
    }
}

bool TqzPR365::CloseQuery()
{
    // An empty selection is stored too: the next opening without an input then starts with no
    // product.
    WriteUserString(kUltimoPR365, Bloqueo->Seleccion().Producto());
    return true;
}

// Returns the first docked window of the grid's type, or nullptr while none is docked; the menu
// actions do nothing in that case.
TqzPR365A* TqzPR365::Rejilla() const
{
    for (TkxModuleForm* w : DockedModules())
        if (auto* r = dynamic_cast<TqzPR365A*>(w)) return r;
    return nullptr;
}

void TqzPR365::InsertarLote()
{
    if (TqzPR365A* r = Rejilla()) r->InsertarLote();
}

void TqzPR365::VerHistorial()
{
    if (TqzPR365A* r = Rejilla()) r->VerHistorial();
}

void TqzPR365::BuscarLotesBloqueados()
{
    // Pending edits are posted first, because the search can end by changing the product under the
    // rows being edited.
    PostPendingChanges();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR366"), this);
    if (!w) return;
    TLiberarPR365 liberar{w};
    if (w->ShowModuleModal() != mrOk) return;
    // The result may be an array or a single value, and the product is its first element. TqzPR366
    // returns a plain code, which becomes a list of one here.
    const VariantList elegido = w->Link().ResultValue.IsArray() ? w->Link().ResultValue.Elements() : VariantList{w->Link().ResultValue};
    const QString producto = elegido.isEmpty() ? QString() : elegido.first().ToString().trimmed();
    if (!producto.isEmpty()) Bloqueo->Seleccion().SetProducto(producto);
}

// ------------------------------------------------------------ the batches

void TqzPR365A::mfOnCreate()
{
    m_bloqueo = dynamic_cast<TpcBloqueoLotes*>(Link().Caller.data());
    if (!m_bloqueo) throw EStop(QStringLiteral("Los lotes se bloquean desde la ventana Bloqueo de Lotes"));
    products::TdcProductosLotes& lotes = m_bloqueo->Lotes();
    TDataSet* sel = m_bloqueo->Seleccion().DataSet();
    DataSets().Add(sel);
    DataSets().Add(lotes.Query());
    SetDataSet(sel);
    // The form stands on the selection, which the main window also uses, while the grid shows the
    // batches. Both datasets come from the shared TpcBloqueoLotes and neither is created here.
    SetSharedDataSet(true);
    SetGridDataSet(lotes.Query());
    SetDefaultColumns(QStringLiteral("Lote;FechaCaducidad;Bloqueado;Fecha;Motivo;"));
    SetTitle(QStringLiteral("Lotes"));
    SetGridMode(0);
    SetReadOnly(0);
    GetFieldAnnex(lotes.FieldByName(QStringLiteral("Lote")))->OnEditButton = [this](TkxFieldAnnex*) { ElegirLote(); };
    GetFieldAnnex(lotes.FieldByName(QStringLiteral("Motivo")))->OnEditButton = [this](TkxFieldAnnex*) { VerHistorial(); };
}

void TqzPR365A::OpenData() { m_bloqueo->Seleccionar(); }

void TqzPR365A::InsertarLote()
{
    // Without a product a new batch row would have nothing to belong to.
    if (m_bloqueo->Seleccion().Producto().isEmpty()) return;
    m_bloqueo->Lotes().Append();
    if (TkxDBGrid* g = Grid()) {
        g->setFocus();
        // The column is looked up by field name since its position depends on the layout; when it
        // isn't there, the selected column stays as it was.
        for (int i = 0; i < g->Columns().Count(); ++i)
            if (g->Columns().Item(i)->FieldName().compare(QStringLiteral("Lote"), Qt::CaseInsensitive) == 0) g->SetSelectedIndex(i);
    }
}

void TqzPR365A::ElegirLote()
{
    const QString producto = m_bloqueo->Seleccion().Producto();
    if (producto.isEmpty()) return;
    // Declared outside the block so that the hourglass ends once the window is created and doesn't
    // stay on while the user chooses.
    TkxModuleForm* w = nullptr;
    {
        TkxHourglass reloj;
        w = CreateModule(QStringLiteral("TqzPR002F"));
    }
    if (!w) return;
    TLiberarPR365 liberar{w};
    w->Link().InputValue = VarArrayOf({Variant(producto), Variant(QString())});
    if (w->ShowModuleModal() != mrOk) return;
    // [batch, warehouse, stock, expiry date]
    const VariantList elegido = w->Link().ResultValue.Elements();
    // value() gives an empty Variant when the list is shorter than four, and an empty date is
    // passed on as a null QDateTime, meaning a batch without expiry.
    const Variant caducidad = elegido.value(3);
    m_bloqueo->LoteElegido(elegido.value(0).ToString(), caducidad.IsEmpty() ? QDateTime() : caducidad.ToDateTime());
}

void TqzPR365A::VerHistorial()
{
    products::TdcProductosLotes& lotes = m_bloqueo->Lotes();
    // The history window moves the cursor of this same dataset, so it doesn't open while a row is
    // being inserted or edited, nor when there is no current batch.
    if (!lotes.GetActive() || lotes.IsEmpty() || lotes.GetState() != TDataSetState::Browse) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR365H"), m_bloqueo);
    if (!w) return;
    TLiberarPR365 liberar{w};
    w->ShowModuleModal();
}

// ------------------------------------------------------------ the history

void TqzPR365H::mfOnCreate()
{
    m_bloqueo = dynamic_cast<TpcBloqueoLotes*>(Link().Caller.data());
    if (!m_bloqueo) throw EStop(QStringLiteral("El histórial se abre desde la ventana Bloqueo de Lotes"));
    products::TdcProductosLotes& lotes = m_bloqueo->Lotes();
    TkxDataComponent& historial = m_bloqueo->Historial();
    DataSets().Add(lotes.Query());
    DataSets().Add(historial.Query());
    SetDataSet(lotes.Query());
    SetSharedDataSet(true);
    SetGridDataSet(historial.Query());
    SetDefaultColumns(QStringLiteral("Bloqueado;Fecha;Motivo;"));
    SetCaptionFields(QStringLiteral("Producto;Lote;FechaCaducidad"));
    SetTitle(QStringLiteral("Histórial Bloqueo Lotes"));
    SetReadOnly(1);
    // Every change refused, silently.
    const auto rechazar = [](TDataSet*) { throw EAbort(QString()); };
    // The handlers are set on the dataset itself, so they also stop changes that don't come
    // through the grid. The lambda captures nothing and so keeps no pointer to this window.
    TDataSet* ds = historial.DataSet();
    ds->BeforeInsert = rechazar;
    ds->BeforeEdit = rechazar;
    ds->BeforeDelete = rechazar;
    ds->BeforePost = rechazar;
}

void TqzPR365H::OpenData() { m_bloqueo->SeleccionarHistorial(); }

void TqzPR365H::Navigate(int kind)
{
    // Moves through the batches, not through the history rows the grid shows. When there is no
    // batch to move to, it beeps and leaves history and caption as they are. The cursor is shared,
    // so the main window's grid moves along.
    if (!m_bloqueo->Lotes().Navigate(kind)) {
        WarningBeep();
        return;
    }
    // The caption is built from the batch's fields, so it has to be refreshed after each move as
    // well as the history.
    m_bloqueo->SeleccionarHistorial();
    UpdateCaption();
}

// ------------------------------------------------------------ the search

void TqzPR366::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Productos con Lotes Bloqueados"));
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(CreateDataComponent<products::TdcProductos>(this, Connection()));
    def->Sources.Add(CreateDataComponent<products::TdcProductosLotes>(this, Connection()));
    // The defaults go in only when the design has no columns, so an existing design is kept.
    if (def->Columns.Count() == 0) {
        for (const char* c : {"Codigo", "Nombre"}) def->Columns.Add(QStringLiteral("Productos"), QString::fromLatin1(c));
        for (const char* c : {"Lote", "FechaCaducidad", "Fecha", "Motivo"}) def->Columns.Add(QStringLiteral("ProductosLotes"), QString::fromLatin1(c));
        def->Filters.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
        def->Order.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    }
}

void TqzPR366::BuildQuery()
{
    // The work is done on a copy: the condition and the join added below go into the query to run,
    // not into the user's design.
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // The user's design may lack the product code, but OpenRecord reads it from the current row by
    // name.
    if (!q->Columns.Find(QStringLiteral("Productos"), QStringLiteral("Codigo"))) q->Columns.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    q->ResultFields.Clear();
    q->ResultFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    // The blocked batches only: a condition of the program, not a user filter.
    TkxQueryFilter* f = q->Filters.Add(QStringLiteral("ProductosLotes"), QStringLiteral("Bloqueado"));
    f->ExpressionIsSQL = true;
    f->Expression = QStringLiteral("= 1");
    q->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"), QStringLiteral("ProductosLotes"), QStringLiteral("Producto"), 0);
    q->Prepare();
    q->Open();
}

// Without a current row the window stays open; otherwise the result is set before the modal result
// that closes it.
void TqzPR366::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    Link().ResultValue = rows->FieldByName(QStringLiteral("Codigo"))->Value();
    SetModalResult(mrOk);
}

} // namespace stock
