/*
 * Builds the query, columns and drill-down that the stock reports have in common. Each run goes
 * through DefineQuery, which clears the values bound before, lets the concrete report fill the
 * maker in DefinirConsulta and then adds the restricted-products filter. Within that step a report
 * turns option texts into SQL with Condicion and takes derived tables from the free functions,
 * whose :stkEmpresa it must bind itself. On screen, AccionesPorColumna records the picked product
 * and warehouse, which an action can pass to the Abrir methods.
 */
#include "stock/ui/qrInformesStock.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/ui/qzDetalleStock.h"
#include "stock/stockSchema.h"

#include <QAction>
#include <QMenu>

namespace stock {

namespace {
// The drill-down key's separator (the line report's).
constexpr QChar kSeparadorClaveInformes = QChar(8);
} // namespace

TqrInformeStock::TqrInformeStock(QObject* owner, TkxConnection* conexion)
    : TkxQueryLineReport(owner), m_conexion(conexion ? conexion : CreateFormsConnection(this).release())
{
}

void TqrInformeStock::DefineQuery(TkxQueryMaker* maker)
{
    // The numbering restarts together with the removal below: Condicion would otherwise bind a
    // second stk1_ beside the old one. The prefix also covers stkEmpresa, so a report has to
    // append that one again on each run.
    m_condiciones = 0;
    // The values of the last run's conditions go with them.
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first.startsWith(QLatin1String("stk")); });
    maker->SetConnection(m_conexion);
    DefinirConsulta(maker);
    // Restricted products stay out of every stock report for a user without the right.
    if (products::SinAccesoRestringido() && maker->Sources.Find(QStringLiteral("Productos"))) {
        // The plain form is the tail of a comparison on the field, and NULL <> 1 is not true in
        // SQL, so a row without a product would drop out. With SinProductoPermitido the filter
        // carries the whole condition: a missing product gives COALESCE(NULL, 0) = 0, 0 <> 1 holds
        // and the row stays.
        TkxQueryFilter* f = SinProductoPermitido ? maker->Filters.Add(QString(), QString())
                                                 : maker->Filters.Add(QStringLiteral("Productos"), QStringLiteral("AccesoRestringido"));
        f->ExpressionIsSQL = true;
        f->Expression = SinProductoPermitido ? QStringLiteral("COALESCE(Productos.AccesoRestringido, 0) <> 1") : QStringLiteral("<> 1");
    }
}

QString TqrInformeStock::TextoOpcion(const QString& nombre) const
{
    const TkxInputField* o = Options.FindByName(nombre);
    return o ? o->GetAsString().trimmed() : QString();
}

bool TqrInformeStock::Marcada(const QString& nombre) const
{
    const TkxInputField* o = Options.FindByName(nombre);
    return o && !o->GetValue().IsEmpty() && o->GetValue().ToBool();
}

QString TqrInformeStock::AlmacenesOpcion(const QString& nombre) const
{
    const QString texto = TextoOpcion(nombre);
    return texto.isEmpty() ? QString() : products::ExpandGrupoAlmacenes(texto, m_conexion);
}

TkxInputField* TqrInformeStock::AddOpcionAlmacen(const QString& titulo)
{
    TkxInputField* o = Options.Add(titulo, QStringLiteral("Almacen"), ifText);
    products::FillListaAlmacenes(o->GetItems(), m_conexion);
    o->LookupModule = QStringLiteral("TqzGN015");
    return o;
}

TkxInputField* TqrInformeStock::AddOpcionSiNo(const QString& titulo, const QString& nombre, bool valor)
{
    TkxInputField* o = Options.Add(titulo, nombre, ifBoolean);
    o->SetValue(Variant(valor));
    return o;
}

QString TqrInformeStock::Condicion(TkxQueryMaker* maker, const QString& expresion, TFieldType tipo, const QString& texto)
{
    // A blank text leaves before the counter moves: with a first and a third text filled and the
    // second blank, the prefixes are stk1_ and stk2_.
    if (texto.trimmed().isEmpty()) return QString();
    TkxFieldFilterParser parser(maker->Dialect());
    parser.QualifiedExpression = true;
    // Each condition's parameters under a prefix of their own, apart from
    // the user filters' (kxp).
    TkxSQLParamList valores(QStringLiteral("stk%1_").arg(++m_condiciones));
    // Parsing fills a list of its own, and the values reach the maker only once the text is
    // accepted and yields a condition, so a rejected text leaves no stray parameters.
    if (!parser.Parse(expresion, tipo, texto, valores)) RaiseStop(parser.ErrorMessage);
    if (parser.Result.trimmed().isEmpty()) return QString();
    for (const auto& v : valores.Items()) maker->SQLParams.append(v);
    return parser.Result;
}

TkxQueryReportCol* TqrInformeStock::AddColumnaDerivada(const QString& alias, const QString& nombre, TFieldType tipo,
                                                        const QString& titulo, const QString& formato, int ancho, const QString& origen)
{
    // With alias A, origen B and nombre Stock the expression is B.Stock, while the column is filed
    // under A, the table name the design column below is given too.
    TkxQueryCol* c =
        QueryMaker()->CalculatedColumns.AddExpression(nombre, (origen.isEmpty() ? alias : origen) + u'.' + nombre, titulo, tipo, formato);
    c->TableName = alias;
    TkxQueryReportCol* r = DesignColumns.Add(nombre, alias);
    r->Title().SetCaption(titulo);
    r->Format = formato;
    r->Width = ancho;
    const bool numero = tipo == TFieldType::BCD || tipo == TFieldType::Float || tipo == TFieldType::Integer;
    if (numero) {
        r->Alignment = TReportAlignment::Right;
        r->Title().Alignment = TReportAlignment::Right;
    }
    return r;
}

TkxQueryReportCol* TqrInformeStock::AddColumnaCalculada(const QString& nombre, const QString& titulo, TLineContentsType tipo,
                                                         const QString& formato, bool total, bool enDiseno,
                                                         TkxQueryReportColGetValue valor, TReportAlignment alineacion)
{
    // The catalogue column carries the contents type, format and value function; the design column
    // repeats just the name and the look. The catalogue column is the one returned.
    TkxQueryReportCol* r = ReportColumns.Add(nombre);
    r->Title().SetCaption(titulo);
    r->ContentsType = tipo;
    r->Format = formato;
    r->Alignment = alineacion;
    r->Title().Alignment = alineacion;
    r->Total = total;
    r->Width = 80;
    r->OnGetValue = std::move(valor);
    if (enDiseno) {
        TkxQueryReportCol* d = DesignColumns.Add(nombre);
        d->Width = r->Width;
        d->Alignment = alineacion;
        d->Title().SetCaption(titulo);
        d->Title().Alignment = alineacion;
        d->Total = total;
    }
    return r;
}

void TqrInformeStock::AbrirMovimientos(const QString& producto, const QString& almacen, const QString& fecha,
                                       const QString& lote, const QString& caducidad)
{
    TkxModuleForm* w = nullptr;
    {
        // The inner block ends the hourglass before the modal window opens; it would otherwise
        // last until the user closed it.
        TkxHourglass reloj;
        w = CreateModule(QStringLiteral("TqzPR002S"), this);
    }
    auto* detalle = dynamic_cast<products::TqzPR002S*>(w);
    if (!detalle) return;
    detalle->Producto = producto;
    detalle->Almacen = almacen;
    detalle->Fecha = fecha;
    detalle->Lote = lote;
    detalle->FechaCaducidad = caducidad;
    detalle->ShowModuleModal();
    // The modal call comes back when the window is closed, so the module can be freed here.
    FreeModule(detalle);
}

void TqrInformeStock::AbrirFichaProducto(const QString& producto)
{
    if (producto.isEmpty()) return;
    if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002"))) {
        w->Link().InputValue = Variant(producto);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
    }
}

void TqrInformeStock::AbrirPendiente(const QString& clase, const QString& producto, const QString& almacen)
{
    if (producto.isEmpty()) return;
    TkxModuleForm* w = CreateModule(clase);
    // Only a TqzDetalleStock takes the product and warehouse; a module of another class is still
    // shown, without them.
    if (auto* detalle = dynamic_cast<products::TqzDetalleStock*>(w)) {
        detalle->Producto = producto;
        detalle->Almacen = almacen;
    }
    if (w) w->ShowModule();
}

void TqrInformeStock::AccionesPorColumna(TLineReport* engine, std::function<void(const QString& columna)> accion)
{
    LineaProducto.clear();
    LineaAlmacen.clear();
    engine->OnDrillDown = [this, accion = std::move(accion)](TCustomLineReport*, TLineReportCol* columna, TLineReportBand* banda,
                                                             const Variant& clave) {
        // Cleared first, so a click on a band leaves nothing from the line picked before.
        LineaProducto.clear();
        LineaAlmacen.clear();
        if (banda) return;
        // A key of one value is treated as a list of one. The key (A1, 01) gives product A1 and
        // warehouse 01; the plain key A1 gives product A1 and a blank warehouse.
        const VariantList partes = clave.IsArray() ? clave.Elements() : VariantList{clave};
        LineaProducto = partes.empty() || partes.at(0).IsEmpty() ? QString() : partes.at(0).ToString().trimmed();
        LineaAlmacen = partes.size() < 2 || partes.at(1).IsEmpty() ? QString() : partes.at(1).ToString().trimmed();
        // Both fields are set by now, so the action can read them. A pick without a column just
        // records the line.
        if (columna && !LineaProducto.isEmpty()) accion(columna->Name);
    };
}

int TqrInformeStock::FilaDetalle(const QList<QPair<QString, QString>>& valores) const
{
    TLineReport* e = Engine();
    if (!e || !e->DataTable()) return -1;
    TLineReportTable* t = e->DataTable();
    TField* tipo = t->FindField(QStringLiteral("#LT"));
    QList<QPair<int, QString>> campos;
    for (const auto& [columna, valor] : valores) {
        TField* f = e->FindColumnField(columna);
        // An unknown column ends the search: skipping it would match rows on fewer values than
        // asked.
        if (!f) return -1;
        campos.append({f->Index(), valor});
    }
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& fila = t->RecordValues(r);
        if (tipo && fila.at(tipo->Index()).ToInt() != 0) continue;
        bool igual = true;
        // Only the row's side is trimmed, so callers pass their values already trimmed. The first
        // match wins.
        for (const auto& [indice, valor] : campos) igual = igual && fila.at(indice).ToString().trimmed() == valor;
        if (igual) return r;
    }
    return -1;
}

Money TqrInformeStock::ValorFila(int fila, const QString& columna) const
{
    TField* f = Engine() ? Engine()->FindColumnField(columna) : nullptr;
    // The -1 of FilaDetalle may be passed straight in: it reads as zero, like an unknown column or
    // an empty value.
    if (!f || fila < 0) return Money();
    const Variant& v = Engine()->DataTable()->RecordValues(fila).at(f->Index());
    return v.IsEmpty() ? Money() : v.ToMoney();
}

void TqrInformeStock::PonerACero(int fila, const QString& columna)
{
    TField* f = Engine() ? Engine()->FindColumnField(columna) : nullptr;
    if (f && fila >= 0) Engine()->DataTable()->SetRow(fila, f->Index(), Variant(Money()));
}

QMenu* TqrInformeStock::MenuLinea(QWidget* owner, const QList<QPair<QString, std::function<void()>>>& acciones)
{
    // The owner deletes the menu with itself, and the menu is the context of the connections, so
    // the actions end with it.
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("MenuLinea"));
    for (const auto& [texto, accion] : acciones) {
        if (texto.isEmpty()) menu->addSeparator();
        else QObject::connect(menu->addAction(texto), &QAction::triggered, menu, accion);
    }
    return menu;
}

QStringList PartesClave(const QString& clave)
{
    // Empty parts are kept, so positions hold: A1, nothing and L7 come back as three parts with a
    // blank second. An empty key gives one blank part, not an empty list.
    QStringList partes = clave.split(kSeparadorClaveInformes);
    for (QString& p : partes) p = p.trimmed();
    return partes;
}

QString TextoONulo(const QString& parte) { return parte.trimmed().isEmpty() ? QStringLiteral("Nulo") : parte.trimmed(); }

QString FormatoStocks() { return masters::RegistroEmpresaActiva().FmtStocks; }
QString FormatoMoneda() { return masters::RegistroEmpresaActiva().FmtMoneda; }
QString FormatoPrecioCoste() { return masters::RegistroEmpresaActiva().FmtPrecioCoste; }

QString UltimaFechaSQL(const QString& campo, const QString& condicion, bool porAlmacen)
{
    const QString grupo = porAlmacen ? QStringLiteral("Movimientos.Producto, Movimientos.Almacen") : QStringLiteral("Movimientos.Producto");
    // The condition follows :stkEmpresa directly, so it has to bring its leading space and AND.
    // The three texts go in with a single arg call, which does not look for place markers inside
    // them.
    return QStringLiteral("SELECT %1, MAX(Movimientos.Fecha) AS %2 FROM Movimientos WHERE Movimientos.Empresa = :stkEmpresa%3 GROUP BY %1")
        .arg(grupo, campo, condicion);
}

QString StocksSQL()
{
    return QStringLiteral("SELECT Producto, Almacen, %1 AS STOCK FROM VistaProductosStocks WHERE Empresa = :stkEmpresa "
                          "GROUP BY Producto, Almacen")
        .arg(kStockSum);
}

// Entries of 10 and 2 and an exit of 3 give 10 + 2 - 3 = 9; another Tipo adds 0. The text names
// the table Movimientos, so the query using it may not give that table an alias.
QString SumaStock(const TkxQueryMaker& maker)
{
    // One signed sum: one aggregate call a row instead of two.
    return maker.Dialect().SumMoney(
        QStringLiteral("CASE Movimientos.Tipo WHEN 0 THEN Movimientos.Unidades WHEN 1 THEN -Movimientos.Unidades ELSE 0 END"));
}

// With entries of 5 and 8 and an exit of 20, MAX(Movimientos.Unidades) so extended gives 8. A
// group of exits alone gives NULL for SUM or MAX, not 0. The text given must end in the aggregate
// call, as FILTER belongs to it.
QString DeEntradas(const QString& aggregate) { return aggregate + QStringLiteral(" FILTER (WHERE Movimientos.Tipo = 0)"); }

} // namespace stock
