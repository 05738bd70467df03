/*
 * Lists products by warehouse according to how long ago they last moved, with an options window in
 * front. TqzPR357 collects the kind of movement, the date and the stock's sign; its Execute
 * creates TqzPR354, writes the choices into the public fields of its report and only then shows
 * it. DefinirConsulta turns those fields into filters. The table kUltimos drives the date columns,
 * their joins and the date filter, and its order is shared with the list in the options window.
 */
#include "stock/ui/qzPR354.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "stock/dmMovimientos.h"

#include <QPushButton>

namespace stock {
namespace qzPR354 {

namespace {
const QString kStocks354 = QStringLiteral("ProductosStocks");
// The derived tables of the last movement of each kind: alias, column, the
// origin's condition.
struct TUltimo {
    // Alias and Campo are used for the column in the constructor and for the join in
    // DefinirConsulta. Titulo holds accented text and is read as UTF-8.
    const char* Alias;
    const char* Campo;
    const char* Titulo;
    const char* Condicion;
};
// Buscar is an index into this table, so its order must match the "Bucar Productos" list filled in
// TqzPR357::mfOnCreate. A new kind needs an entry in both, and the limit of 4 in DefinirConsulta
// and LoadUserSettings raised. The empty condition of the first entry lets every origin count.
constexpr TUltimo kUltimos[] = {
    {"ULT_MOV", "FechaUltimoMovimiento", "Fecha Último Movimiento", ""},
    {"ULT_VENTA", "FechaUltimaVenta", "Fecha Última Venta", " AND Movimientos.Origen = 5"},
    {"ULT_COMPRA", "FechaUltimaCompra", "Fecha Última Compra", " AND Movimientos.Origen = 4"},
    {"ULT_REGULA", "FechaUltimaRegularizacion", "Fecha Última Regularización", " AND Movimientos.Origen = 1"},
};
} // namespace

TqrInventarioProductos::TqrInventarioProductos(QObject* owner) : TqrInformeStock(owner)
{
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    auto* stocks = CreateDataComponent<TdcProductosStocks>(this, Conexion());
    GetSources().Add(stocks);
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
    for (const char* f : {"Codigo"}) GetResultFields().Add(QStringLiteral("Productos"), QString::fromLatin1(f));
    GetResultFields().Add(kStocks354, QStringLiteral("Almacen"));
    // DrillDown reads the key by position: product first, warehouse second.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(kStocks354, QStringLiteral("Almacen"));
    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 150;
    DesignColumns.Add(QStringLiteral("Almacen"), kStocks354)->Width = 60;
    // The column refers to the alias STOCKS, which exists only once DefinirConsulta has joined it.
    AddColumnaDerivada(QStringLiteral("STOCKS"), QStringLiteral("STOCK"), TFieldType::BCD, QStringLiteral("Stock Actual"), FormatoStocks(), 70);
    for (const TUltimo& u : kUltimos)
        AddColumnaDerivada(QString::fromLatin1(u.Alias), QString::fromLatin1(u.Campo), TFieldType::DateTime, QString::fromUtf8(u.Titulo),
                           QString(), 110);
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetOrder().Add(kStocks354, QStringLiteral("Almacen"));
}

void TqrInventarioProductos::DefinirConsulta(TkxQueryMaker* maker)
{
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    // This join spreads a product over its warehouses; the derived tables below hang from it and
    // not from Productos.
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"), kStocks354, QStringLiteral("Producto"), 0);
    // Both columns are needed to match: by product alone, a line would take the stock and dates of
    // other warehouses too.
    const QString clave = QStringLiteral("Producto;Almacen");
    // The stock of the pair, read from the kept totals.
    maker->Joins.Add(kStocks354, clave, QStringLiteral("STOCKS"), clave, 0)->SubSelect = StocksSQL();
    for (const TUltimo& u : kUltimos)
        maker->Joins.Add(kStocks354, clave, QString::fromLatin1(u.Alias), clave, 0)->SubSelect =
            UltimaFechaSQL(QString::fromLatin1(u.Campo), QString::fromLatin1(u.Condicion), true);
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"),
                     QStringLiteral("Codigo"), 0);
    // The range test protects the index into kUltimos. Without a valid date the kind chosen has no
    // effect and no line is dropped for its date.
    if (Hasta.isValid() && Buscar >= 0 && Buscar < 4) {
        const TUltimo& u = kUltimos[Buscar];
        TkxQueryFilter* f = maker->Filters.Add(QString::fromLatin1(u.Alias), QString::fromLatin1(u.Campo));
        f->ExpressionIsSQL = true;
        f->Expression = QStringLiteral("<= :stkHasta");
        // The limit is the last millisecond of the day, so a sale at 18:30 on the day chosen still
        // counts; midnight would leave it out.
        maker->SQLParams.append({QStringLiteral("stkHasta"), Variant(QDateTime(Hasta, QTime(23, 59, 59, 999)))});
    }
    // Any other sign, such as the initial -1, adds no filter. A stock of exactly 0 meets neither
    // condition, so it is listed only then.
    if (Signo == 0 || Signo == 1) {
        TkxQueryFilter* f = maker->Filters.Add(QStringLiteral("STOCKS"), QStringLiteral("STOCK"));
        f->ExpressionIsSQL = true;
        f->Expression = Signo == 0 ? QStringLiteral("> 0") : QStringLiteral("< 0");
    }
}

void TqrInventarioProductos::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    if (partes.isEmpty() || partes.at(0).isEmpty()) return;
    // value(1) gives an empty text when the key has no second part, where at(1) would fail.
    AbrirMovimientos(partes.at(0), partes.value(1), QString());
}

} // namespace qzPR354

void TqzPR354::mfOnCreate()
{
    SetTitle(QStringLiteral("Productos sin Movimiento"));
    // TqzPR357::Execute writes to this report right after creating the window, so it has to exist
    // by the end of this method.
    report = new qzPR354::TqrInventarioProductos(this);
    SetReport(report);
    report->DesignTitle = QStringList{Title()};
}

namespace {
// These names identify the nodes of the sheet and also the saved user settings; changing one loses
// the value users have stored.
const QString kBuscar357 = QStringLiteral("Buscar");
const QString kDesde357 = QStringLiteral("DesdeFecha");
const QString kStock357 = QStringLiteral("Stock");
} // namespace

void TqzPR357::mfOnCreate()
{
    // The base goes first, as the lines below work on its button and option sheet.
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Productos sin Movimientos"));
    SetButtonsMode(0);
    btnStart->setText(QStringLiteral("Seguir >"));
    resize(420, 200);
    TkxDataSheetNode* buscar = OptionSheet->Add(QStringLiteral("Bucar Productos"), kBuscar357, ntList);
    buscar->Items() << QStringLiteral("sin Movimientos") << QStringLiteral("sin Movimientos de Venta")
                    << QStringLiteral("sin Movimientos de Compra") << QStringLiteral("sin Movimientos de Regularización");
    buscar->SetValue(Variant(0));
    OptionSheet->Add(QStringLiteral("desde Fecha"), kDesde357, ntDate);
    TkxDataSheetNode* stock = OptionSheet->Add(QStringLiteral("y "), kStock357, ntList);
    // The positions are the values of Signo: 0 positive, 1 negative.
    stock->Items() << QStringLiteral("con Stock Positivo") << QStringLiteral("con Stock Negativo");
    stock->SetValue(Variant(0));
}

void TqzPR357::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    const int buscar = ReadUserInteger(kBuscar357, 0);
    const int stock = ReadUserInteger(kStock357, 0);
    // A stored value is checked before use, as it may not fit the list: a saved 7 falls back to 0.
    OptionSheet->NodeByName(kBuscar357)->SetValue(Variant(buscar >= 0 && buscar < 4 ? buscar : 0));
    OptionSheet->NodeByName(kStock357)->SetValue(Variant(stock == 1 ? 1 : 0));
    const QDate desde = QDate::fromString(ReadUserString(kDesde357, QString()), QStringLiteral("dd/MM/yyyy"));
    // A missing or unreadable date leaves the node as it was.
    if (desde.isValid()) OptionSheet->NodeByName(kDesde357)->SetValue(Variant(QDateTime(desde, QTime(0, 0))));
}

void TqzPR357::SaveUserSettings()
{
    TkxModuleOptionsForm::SaveUserSettings();
    WriteUserInteger(kBuscar357, OptionSheet->NodeByName(kBuscar357)->GetAsInteger());
    WriteUserInteger(kStock357, OptionSheet->NodeByName(kStock357)->GetAsInteger());
    const Variant desde = OptionSheet->NodeByName(kDesde357)->GetValue();
    // An empty date is written as empty text, so that clearing it replaces the one stored before.
    // The format must stay the one LoadUserSettings parses.
    WriteUserString(kDesde357, desde.IsEmpty() ? QString() : desde.ToDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TqzPR357::Execute()
{
    // The choices are saved first, so they are kept even if the report window cannot be created.
    SaveUserSettings();
    auto* w = dynamic_cast<TqzPR354*>(CreateModule(QStringLiteral("TqzPR354")));
    // With no report window the options stay open.
    if (!w) return;
    w->report->Buscar = OptionSheet->NodeByName(kBuscar357)->GetAsInteger();
    const Variant desde = OptionSheet->NodeByName(kDesde357)->GetValue();
    // "desde Fecha" becomes an upper limit: having no sale since 31 January means that the last
    // one is no later than that day. A last sale on 10 January is listed and one on 5 February is
    // not.
    w->report->Hasta = desde.IsEmpty() ? QDate() : desde.ToDateTime().date();
    w->report->Signo = OptionSheet->NodeByName(kStock357)->GetAsInteger();
    // The three fields must be filled before this call, because the query reads them when the
    // report is built.
    w->ShowModule();
    close();
}

} // namespace stock
