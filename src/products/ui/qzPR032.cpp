/*
 * Shows a product's stock by warehouse, by lot or by variant, each in a tab of its own. TqzPR032
 * opens the product, picks the tab that suits it and passes its product component to the tab's
 * module. The warehouse grid copies what its reader returns into a memory table, writes edits of
 * the planning columns straight to the database and opens detail windows from its cell buttons.
 * Two flags, m_cargando and Llenando, separate the window's own filling from the user's edits. The
 * lot grid instead runs a query directly.
 */
#include "products/ui/qzPR032.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/ui/qzPR002F.h"
#include "products/ui/qzPR002FU.h"
#include "stock/qmStockAlmacenes.h"

#include <QMdiSubWindow>
#include <QMenu>

namespace products {

namespace {

const QString kTituloStocks = QStringLiteral("Stocks");

// The rows of the per-warehouse grid ("Stocks"): filled by the window
// only; an insert or a delete by anyone else is silently refused.
class TdcStocks : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;
    // Raised only by Recargar; while it is down, the hooks set in TqzPR032S::mfOnCreate abort
    // inserts and deletes.
    bool Llenando = false;

protected:
    void DefineFields() override
    {
        const masters::TqzRegistroEmpresaActiva& e = masters::RegistroEmpresaActiva();
        const struct {
            const char* Nombre;
            char Tipo; // s text, b BCD, f float, d date
            int Size;
            const char* Titulo;
            uint8_t Edicion; // 0 editable, 1 read only, 2 only when inserting
            const QString* Formato;
        } campos[] = {
            {"Almacen", 's', 12, "Almacén", 2, nullptr},
            {"StockActual", 'b', 0, "Stock Actual", 1, &e.FmtStocks},
            {"Ubicacion", 's', 12, "Ubicación", 0, nullptr},
            {"Ubicacion2", 's', 12, "Ubicación 2", 0, nullptr},
            {"StockMinimo", 'b', 0, "Stock Mínimo", 0, &e.FmtStocks},
            {"StockPdtServir", 'b', 0, "Stock Pdt. Servir", 1, &e.FmtStocks},
            {"StockPdtRecibir", 'b', 0, "Stock Pdt. Recibir", 1, &e.FmtStocks},
            {"CosteMedio", 'f', 0, "Coste Medio", 1, &e.FmtPrecioCoste},
            {"UltimoMovimiento", 'd', 0, "Último Movimiento", 1, nullptr},
            {"CALValorExistencias", 'f', 0, "Valor Existencias", 1, &e.FmtPrecioCoste},
            {"CALPdteSalidaProduccion", 'f', 0, "Prevt. Salida a Producción", 1, &e.FmtStocks},
            {"CALPdteEntradaProduccion", 'f', 0, "Prevt. Entrada de Producción", 1, &e.FmtStocks},
            {"CALNombre", 's', 50, "Nombre", 1, nullptr},
            {"CALPoblacion", 's', 30, "Población", 1, nullptr},
        };
        // The table drives the whole set-up, so a new column needs a row there and a value in
        // Recargar. A type letter other than s, b or f gives a date field.
        for (const auto& c : campos) {
            const QString nombre = QString::fromLatin1(c.Nombre);
            TField* f = nullptr;
            switch (c.Tipo) {
            case 's': f = AddStringField(nombre, c.Size); break;
            case 'b': f = AddBCDField(nombre); break;
            case 'f': f = AddFloatField(nombre); break;
            default: f = AddDateTimeField(nombre); break;
            }
            // Titles hold accented letters and are read as UTF-8; the field names are plain ASCII,
            // for which Latin-1 is enough.
            f->SetDisplayLabel(QString::fromUtf8(c.Titulo));
            // A column without a format, or whose company format is blank, keeps the field's
            // default display.
            if (c.Formato && !c.Formato->isEmpty()) f->SetDisplayFormat(*c.Formato);
            GetFieldAnnex(f)->InputKind = c.Edicion;
        }
        GetFieldAnnex(DataSet()->FieldByName(QStringLiteral("Almacen")))->SetIsCode(true);
        GetFieldAnnex(DataSet()->FieldByName(QStringLiteral("UltimoMovimiento")))->DateOnly = true;
        DataSet()->FieldByName(QStringLiteral("CALNombre"))->SetDisplayWidth(20);
        DataSet()->FieldByName(QStringLiteral("CALPoblacion"))->SetDisplayWidth(12);
    }
};

// The cast is unchecked, so only an object created as TdcStocks may be passed.
TdcStocks* Filas(QObject* o) { return static_cast<TdcStocks*>(o); }

} // namespace

// ------------------------------------------------------------ tabs

void TqzPR032::mfOnCreate()
{
    TkxModuleFormTabs::mfOnCreate();
    m_producto.Enlazar(this, nullptr, nullptr);
    // Taken after Enlazar, since OpenData and TabChanged use this pointer without a null check.
    dcProductos = m_producto.dcProductos;
    SetTitle(kTituloStocks);
    SetTabs({QStringLiteral("  por Almacén  "), QStringLiteral("  por Lotes  "), QStringLiteral("  por Variantes  ")});
}

void TqzPR032::AfterShowModule()
{
    TkxModuleFormTabs::AfterShowModule();
    // The grids' rows decide nothing of the window's size.
    QWidget* marco = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    marco->resize(880, 440);
}

// Chooses the first tab from the product: variants win over traceability, and anything else, or no
// product, gives the warehouse tab. With DimVariantes = 2 and Trazabilidad = 1, for example, tab 2
// opens.
void TqzPR032::OpenData()
{
    m_producto.Abrir();
    int tab = 0;
    if (dcProductos->GetActive() && !dcProductos->IsEmpty()) {
        if (dcProductos->FieldByName(QStringLiteral("DimVariantes"))->AsInteger() > 0) tab = 2;
        else if (dcProductos->FieldByName(QStringLiteral("Trazabilidad"))->AsInteger() > 0) tab = 1;
    }
    // If the wanted tab is already current there is no change of index to react to, so its module
    // is shown directly.
    if (TabIndex() == tab) TabChanged(tab);
    else SetTabIndex(tab);
}

void TqzPR032::Navigate(int kind) { m_producto.Navegar(kind); }

void TqzPR032::TabChanged(int newIndex)
{
    // The order must follow the titles given to SetTabs and the numbers 0 to 2 used in OpenData.
    static const char* const clases[] = {"TqzPR032S", "TqzPR032L", "TqzPR002VS"};
    if (newIndex < 0 || newIndex > 2) return;
    ShowTabModule(QString::fromLatin1(clases[newIndex]), dcProductos);
}

// ------------------------------------------------------------ per warehouse

void TqzPR032S::mfOnCreate()
{
    m_producto.Enlazar(this, nullptr, nullptr);
    m_lector = new stock::TqzGetStockAlmacenes(this, Connection());
    auto* filas = CreateMemoryDataComponent<TdcStocks>(this, QStringLiteral("Stocks"));
    m_filas = filas;
    TkxMemoryDataSet* ds = filas->DataSet();
    // EAbort with an empty text stops the operation without a message to show. The flag is read at
    // each call, so Recargar can still append its rows.
    const auto soloAlLlenar = [filas](TDataSet*) {
        if (!filas->Llenando) throw EAbort(QString());
    };
    ds->BeforeInsert = soloAlLlenar;
    ds->BeforeDelete = soloAlLlenar;
    // The planning columns, written at once.
    for (const char* nombre : {"Ubicacion", "Ubicacion2", "StockMinimo"})
        ds->FieldByName(QString::fromLatin1(nombre))->OnChange = [this, ds](TField* f) {
            // Recargar sets these same fields, and without this test each loaded value would be
            // written back to the database.
            if (m_cargando) return;
            try {
                stock::GuardarPlanificacionStock(*Connection(), Empresa(), Codigo(), ds->FieldByName(QStringLiteral("Almacen"))->AsString(),
                                                 f->FieldName(), f->Value());
            } catch (...) {
                // The row shows what the database holds.
                m_cargado.clear();
                // Queued so that the rows are not closed and refilled while one of their fields is
                // still inside its change handler. With the window as context, the call is dropped
                // if the window is destroyed first.
                QMetaObject::invokeMethod(this, [this] { Recargar(); }, Qt::QueuedConnection);
                throw;
            }
        };
    // Pairs each column that has a button with the window it opens; two columns lead to TqzPR030,
    // the only one opened modally.
    const std::pair<const char*, const char*> botones[] = {{"StockActual", "TqzPR030"},      {"UltimoMovimiento", "TqzPR030"},
                                                           {"CosteMedio", "TqzPR002H"},      {"StockPdtServir", "TqzPR002P"},
                                                           {"StockPdtRecibir", "TqzPR002R"}};
    for (const auto& [campo, clase] : botones)
        GetFieldAnnex(ds->FieldByName(QString::fromLatin1(campo)))->OnEditButton = [this, c = QString::fromLatin1(clase)](TkxFieldAnnex*) {
            AbrirDetalle(c, c == QLatin1String("TqzPR030"));
        };
    DataSets().Add(ds);
    SetGridDataSet(ds);
    SetTitle(kTituloStocks);
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetDefaultColumns(QStringLiteral("Almacen;StockActual;Ubicacion;Ubicacion2;StockMinimo;StockPdtServir;StockPdtRecibir;CosteMedio;"
                                     "UltimoMovimiento;CALPdteSalidaProduccion;CALPdteEntradaProduccion"));
}

TkxMemoryDataSet* TqzPR032S::Stocks() const { return Filas(m_filas)->DataSet(); }

int TqzPR032S::Empresa() const { return Session().CurrentCompany; }

void TqzPR032S::SeleccionarProducto() { m_producto.dcProductos->SelectByPK(Link().InputValue); }

// Selects the product from the link only when Propio is set; otherwise the rows are read for the
// product already selected.
void TqzPR032S::OpenData()
{
    if (m_producto.Propio) SeleccionarProducto();
    Recargar();
}

// Reloads only when the product's code differs from the one last loaded, so other changes of the
// same record keep the rows. The m_cargando test stops a fill in progress from starting another.
void TqzPR032S::DataChanged()
{
    TkxModuleFormGrid::DataChanged();
    // Every change of the product's record reads the rows again.
    if (Codigo() != m_cargado && !m_cargando) Recargar();
}

void TqzPR032S::Navigate(int kind) { m_producto.Navegar(kind); }

// Rebuilds the memory table from the reader for the current company and product, ending on the
// first row.
void TqzPR032S::Recargar()
{
    TkxHourglass reloj;
    TdcStocks* filas = Filas(m_filas);
    TkxMemoryDataSet* ds = filas->DataSet();
    m_cargando = true;
    filas->Llenando = true;
    // Lowers both flags on every way out, also when the reader or a Post throws; otherwise edits
    // would no longer be saved and foreign inserts would pass.
    struct TFin {
        TqzPR032S* w;
        TdcStocks* f;
        ~TFin()
        {
            w->m_cargando = false;
            f->Llenando = false;
        }
    } fin{this, filas};
    const QString codigo = Codigo();
    // Noted before the rows are read, so that DataChanged already sees this product as loaded.
    m_cargado = codigo;
    // Declared after the guard and so destroyed before it: the controls come back while m_cargando
    // is still set, and a DataChanged raised by that does not reload.
    TDisableControlsScope sinControles(ds);
    ds->Close();
    ds->Open();
    for (const stock::TStockAlmacen& a : m_lector->Execute(Empresa(), codigo)) {
        ds->Append();
        const auto poner = [ds](const char* campo, const Variant& v) { ds->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
        poner("Almacen", Variant(a.Almacen));
        poner("Ubicacion", Variant(a.Ubicacion));
        poner("Ubicacion2", Variant(a.Ubicacion2));
        ds->FieldByName(QStringLiteral("StockActual"))->SetAsCurrency(a.StockActual);
        ds->FieldByName(QStringLiteral("StockMinimo"))->SetAsCurrency(a.StockMinimo);
        ds->FieldByName(QStringLiteral("StockPdtServir"))->SetAsCurrency(a.PdteServir);
        ds->FieldByName(QStringLiteral("StockPdtRecibir"))->SetAsCurrency(a.PdteRecibir);
        ds->FieldByName(QStringLiteral("CosteMedio"))->SetAsFloat(a.CosteMedio);
        // A warehouse without movements leaves the date null instead of storing an invalid one.
        if (a.UltimoMovimiento.isValid()) poner("UltimoMovimiento", Variant(QDateTime(a.UltimoMovimiento, QTime(0, 0))));
        // Stock × average cost, both to four decimals.
        ds->FieldByName(QStringLiteral("CALValorExistencias"))->SetAsFloat((a.StockActual * Money::FromDouble(a.CosteMedio)).ToDouble());
        ds->FieldByName(QStringLiteral("CALPdteSalidaProduccion"))->SetAsFloat(a.PdtesSalida.ToDouble());
        ds->FieldByName(QStringLiteral("CALPdteEntradaProduccion"))->SetAsFloat(a.PdteEntrada.ToDouble());
        poner("CALNombre", Variant(a.Descripcion));
        poner("CALPoblacion", Variant(a.Poblacion));
        ds->Post();
    }
    ds->First();
}

// Returns the current row's warehouse both in AlmacenElegido and as the link result. Without a row
// it does nothing and the window stays open.
void TqzPR032S::OpenRecord()
{
    TkxMemoryDataSet* ds = Stocks();
    if (!ds->Active() || ds->IsEmpty()) return;
    AlmacenElegido = ds->FieldByName(QStringLiteral("Almacen"))->AsString();
    Link().ResultValue = AlmacenElegido;
    SetModalResult(mrOk);
}

// Opens a detail window for the current product and warehouse; nothing happens without a row or a
// product code.
void TqzPR032S::AbrirDetalle(const QString& clase, bool modal)
{
    TkxMemoryDataSet* ds = Stocks();
    if (!ds->Active() || ds->IsEmpty() || Codigo().isEmpty()) return;
    // Ownership follows the way of showing: a modal window has no owner and is freed below once it
    // closes, while the other kind belongs to this window and stays open after the return.
    TkxModuleForm* w = CreateModule(clase, modal ? nullptr : this);
    if (!w) return;
    w->Link().InputValue = VarArrayOf({Variant(Codigo()), ds->FieldByName(QStringLiteral("Almacen"))->Value()});
    if (!modal) {
        w->ShowModule();
        return;
    }
    w->ShowModuleModal();
    FreeModule(w);
}

// The link holds the company first and the product second: {3, "A1"} means product A1 of company
// 3. An empty link falls back to the session's company.
int TqzPR032E::Empresa() const
{
    const VariantList key = Link().InputValue.Elements();
    return key.isEmpty() ? Session().CurrentCompany : key.value(0).ToInt();
}

void TqzPR032E::SeleccionarProducto()
{
    // Selects in the company of the link, which may differ from the session's, so that product and
    // stock rows come from the same one.
    m_producto.dcProductos->SelectByPKForCompany(Empresa(), Link().InputValue.Elements().value(1));
}

// ------------------------------------------------------------ per batch

void TqzPR032L::mfOnCreate()
{
    m_producto.Enlazar(this, nullptr, nullptr);
    m_query = new TkxQuery(this);
    m_query->SetConnection(Connection());
    m_query->SetSQL(SqlStocksPorLotes());
    DataSets().Add(m_query);
    SetGridDataSet(m_query);
    SetTitle(QStringLiteral("Stocks por Lotes"));
    SetDefaultColumns(QStringLiteral("NumeroSerie;FechaCaducidad;Almacen;Stock"));
    SetReadOnly(1);
    SetGridMode(1);
    QMenu* ubicacion = AddMenu(QStringLiteral("Ubicación"), QStringLiteral("mnuUbicacion"));
    // The product's code is read when the menu is used, not when it is built, so it follows the
    // product shown.
    connect(ubicacion->menuAction(), &QAction::triggered, this, [this] { AbrirUbicacionLote(this, m_query, m_producto.Codigo()); });
}

// The product must be opened first, as its code is a parameter of the query. Both parameters are
// set before the run, and the labelling step then works on the result.
void TqzPR032L::OpenData()
{
    m_producto.Abrir();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(m_producto.Codigo());
    RerunQuery(*m_query);
    EtiquetarStocksPorLotes(m_query);
    m_query->First();
}

} // namespace products
