/*
 * Decides whether a stock movement may be written and at what cost, and gives back a refusal, a
 * warning or a question. A document line is turned into a movement, CheckMovimiento runs it
 * through ordered checks that gather text in m_mensajes, and the closing step returns, raises or
 * asks. The line as it stood before an edit is held in m_anterior, so its units count as available
 * again. Between BeginPasada and EndPasada the product facts, costs, minimums and stocks are
 * answered from memory, filled by PrecargarPasada; whoever writes a movement in between must call
 * OlvidarStock for its product. The protected date is read once per object and kept.
 */
#include "stock/qzStock.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "stock/qmProductos.h"
#include "stock/spProductos.h"
#include "stock/spStock.h"
#include "stock/stockSchema.h"

#include <optional>

namespace stock {

// The second half of a sentence: CheckMovimiento puts the name of the empty field before it.
const QString kStockSinRellenar = QStringLiteral("Esta sin rellenar");
const QString kStockAlmacenInactivo = QStringLiteral("Almacén Inactivo. No se permiten movimientos para este Almacén");
const QString kStockProductoBloqueado = QStringLiteral("Producto Bloqueado. No se permiten movimientos para este Producto");
const QString kStockLoteObligatorio = QStringLiteral("El campo \"Lote\" no puede quedarse sin rellenar");
const QString kStockCaducidadObligatoria = QStringLiteral("El campo \"Fecha Caducidad\" no puede quedarse sin rellenar");
// Ends in a space because the batch code is appended to it; the protected period text below ends
// the same way for its date.
const QString kStockLoteInsuficiente = QStringLiteral("No hay Stock Suficiente del Lote ");
const QString kStockInsuficiente = QStringLiteral("Stock Insuficiente");
const QString kStockCero = QStringLiteral("El stock sera cero después de este movimiento");
const QString kStockBajoMinimo = QStringLiteral("El Stock esta por debajo del Mínimo");
const QString kStockPeriodoBloqueado = QStringLiteral(
    "Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen con fecha inferior al ");

namespace {

const QString kStkCrLf = QStringLiteral("\r\n");

// Prepares a query without running it. The owner given destroys it, and a null connection means
// the program's main one, so callers can pass on an optional connection as it came.
TkxQuery* StkQuery(QObject* owner, TkxConnection* connection, const QString& sql)
{
    auto* query = new TkxQuery(owner);
    query->SetConnection(connection ? connection : MainConnection());
    query->SetSQLText(sql);
    return query;
}

void StkParam(TkxQuery& q, const char* name, const QString& value) { q.ParamByName(QString::fromLatin1(name)).SetAsString(value); }

void StkEmpresa(TkxQuery& q) { q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany()); }

bool StkBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Compares codes trimmed and without regard to case, so " a1" and "A1" are the same product when
// the units of the edited line are given back.
bool StkSame(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A stock figure as the user reads it: in the company's stock format when
// it has one.
QString StkTexto(const Money& value)
{
    const QString& fmt = masters::RegistroEmpresaActiva().FmtStocks;
    return fmt.isEmpty() ? value.ToSqlText() : FormatCurr(fmt, value);
}

// The refusal of a date before the protected one.
void StkCheckPeriodo(const QDate& protegido, const QDate& fecha)
{
    // Strictly earlier days are refused; a movement on the protected day itself passes. An invalid
    // date on either side means there is nothing to compare, so a company without a protected
    // period accepts every date.
    if (protegido.isValid() && fecha.isValid() && fecha < protegido) RaiseStop(kStockPeriodoBloqueado + DateToShortText(protegido));
}

// The status text as it stands: the wait cursor changes nothing else.
QString StkStatusText() { return StatusTextHook() ? StatusTextHook()() : QString(); }

// Keeps the day and drops the time, so a protected date stored with an hour does not refuse the
// earlier hours of that same day.
QDate StkDia(const QDateTime& fecha) { return fecha.isValid() ? fecha.date() : QDate(); }

// The columns of the product and warehouse facts, in their order (ProductoDeFila).
const QString kColumnasProducto = QStringLiteral(
    "Productos.Trazabilidad, Productos.AvisaFaltaStock, Productos.TCCosteEstandard, Productos.TCDto1, Productos.TCDto2, "
    "Productos.TCRecargo1, Productos.TCRecargo2, Productos.Nombre, Productos.Bloqueado, Almacenes.Activo");

} // namespace

// ------------------------------------------------------------ a line's movement

TMovimientoStock MovimientoDeLinea(const TkxDataComponent& linea)
{
    // Fields are looked up by name, so any dataset can serve as the line as long as it has all the
    // columns named below. Fecha, Informar and ComprobarStock are not taken from the line: they
    // keep the defaults of the struct until the caller sets them. A null expiry becomes an invalid
    // date, which the batch check treats as not filled in.
    const auto campo = [&](const char* nombre) { return linea.FieldByName(QString::fromLatin1(nombre)); };
    return {.Producto = campo("Producto")->AsString(),
            .Almacen = campo("Almacen")->AsString(),
            .Lote = campo("NumeroSerie")->AsString(),
            .Atributo1 = campo("Atributo1")->AsString(),
            .Atributo2 = campo("Atributo2")->AsString(),
            .Atributo3 = campo("Atributo3")->AsString(),
            .FechaCaducidad = campo("FechaCaducidad")->IsNull() ? QDateTime() : campo("FechaCaducidad")->AsDateTime(),
            .Unidades = campo("Unidades")->AsCurrency(),
            .DimVariantes = campo("DimVariantes")->AsInteger()};
}

TStrucStockPartida PartidaDeLinea(const TkxDataComponent& linea)
{
    const TMovimientoStock m = MovimientoDeLinea(linea);
    // Filled by position: a field added to or moved in TStrucStockPartida must be matched here,
    // since neighbouring text fields would swap without a compile error.
    return {m.Producto, m.Almacen, m.Lote, m.Atributo1, m.Atributo2, m.Atributo3, m.FechaCaducidad, m.Unidades};
}

// ------------------------------------------------------------ the protected period

TqzPeriodoProtegidoAlmacen2::TqzPeriodoProtegidoAlmacen2(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(StkQuery(this, connection, QStringLiteral("SELECT PeriodoProtegido\nFROM   Empresa\nWHERE ID = :PARAM_EMPRESA")))
{
}

TqzPeriodoProtegidoAlmacen2::~TqzPeriodoProtegidoAlmacen2() = default;

// The first successful call fixes the answer for the life of the object, an empty one included, so
// one object serves one company and does not notice a later change of the date. A company of -1
// stands for the current one.
QDateTime TqzPeriodoProtegidoAlmacen2::GetFecha(int empresa)
{
    if (m_leida) return m_fecha;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa == -1 ? CurrentCompany() : empresa);
    RerunQuery(*m_query);
    m_fecha = m_query->IsEmpty() || m_query->Fields()[0]->IsNull() ? QDateTime() : m_query->Fields()[0]->AsDateTime();
    // Set only after the read has succeeded: when the query throws, the next call tries again
    // instead of answering an empty date.
    m_leida = true;
    m_query->Close();
    return m_fecha;
}

// Raises EStop when the day is protected and returns quietly otherwise. A movement without a date
// is let through before the database is touched.
void TqzPeriodoProtegidoAlmacen2::CheckFecha(int empresa, const QDateTime& fecha)
{
    if (!fecha.isValid()) return;
    StkCheckPeriodo(StkDia(GetFecha(empresa)), fecha.date());
}

// ------------------------------------------------------------ the checker

TqzStock::TqzStock(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
    // The left join keeps the product's row when the warehouse does not exist; Activo is then
    // null, which ProductoDeFila takes as active. The company goes in under two parameter names,
    // and LeerProducto must set both.
    m_producto = StkQuery(this, m_connection,
                          QStringLiteral("SELECT ") + kColumnasProducto +
                              QStringLiteral("\n"
                                         "FROM Productos\n"
                                         "LEFT JOIN Almacenes ON (Almacenes.Empresa = :PARAM_EMPRESA2 AND Almacenes.Codigo = "
                                         ":PARAM_ALMACEN)\n"
                                         "WHERE Productos.Empresa = :PARAM_EMPRESA AND\n"
                                         "\t    Productos.Codigo = :PARAM_PRODUCTO"));
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
}

TqzStock::~TqzStock() = default;

void TqzStock::CheckFecha(const QDateTime& fecha) { m_periodo->CheckFecha(-1, fecha); }

namespace {
// The unit separator keeps the pairs "AB"+"C" and "A"+"BC" apart. The codes go in exactly as
// given, so another case or a stray space misses the entry and leads to a database read. The
// company is not in the key: a pass must stay within one company.
QString ClavePasada(const QString& producto, const QString& almacen) { return producto + QChar(0x1f) + almacen; }
} // namespace

// Starts from empty caches, so beginning a pass inside another one discards what the first had
// read; passes do not nest.
void TqzStock::BeginPasada()
{
    EndPasada();
    m_pasada = true;
    Lector(m_loteBloqueado).SetPasada(true);
}

void TqzStock::EndPasada()
{
    m_pasada = false;
    m_productosPasada.clear();
    m_costesPasada.clear();
    m_minimosPasada.clear();
    m_stocksPasada.clear();
    m_stocksPorProducto.clear();
    // Tests the pointer instead of going through Lector, as the blocked batch reader may not have
    // been needed yet.
    if (m_loteBloqueado) m_loteBloqueado->SetPasada(false);
}

// Answers the facts of a product in a warehouse; a blank or unknown product gives the defaults of
// TStockProducto, not an error. In a pass each pair is read once, and unknown products are
// remembered too.
TStockProducto TqzStock::LeerProducto(const QString& producto, const QString& almacen)
{
    TStockProducto r;
    if (StkBlank(producto)) return r;
    if (m_pasada) {
        const QString clave = ClavePasada(producto, almacen);
        if (auto it = m_productosPasada.constFind(clave); it != m_productosPasada.constEnd()) return *it;
        // The pass is switched off so that the inner call takes the database path below instead of
        // coming back here. It must be switched on again on both ways out, otherwise a failed read
        // would silently end the caching for the rest of the pass.
        m_pasada = false;
        try {
            r = LeerProducto(producto, almacen);
        } catch (...) {
            m_pasada = true;
            throw;
        }
        m_pasada = true;
        m_productosPasada.insert(clave, r);
        return r;
    }
    StkEmpresa(*m_producto);
    m_producto->ParamByName(QStringLiteral("PARAM_EMPRESA2")).SetAsInteger(CurrentCompany());
    StkParam(*m_producto, "PARAM_PRODUCTO", producto);
    StkParam(*m_producto, "PARAM_ALMACEN", almacen);
    RerunQuery(*m_producto);
    if (m_producto->IsEmpty()) return r;
    return ProductoDeFila(*m_producto);
}

// Reads the row by position, in the order of kColumnasProducto; the single read and the preload
// share it so that both give the same facts.
TStockProducto TqzStock::ProductoDeFila(TkxQuery& q)
{
    TStockProducto r;
    const auto campo = [&](int i) { return q.Fields()[i]; };
    r.Trazabilidad = campo(0)->AsInteger() == 1;
    r.AvisaFaltaStock = campo(1)->AsInteger() == 1;
    // The standard cost less its two discounts, each a percentage of that
    // cost, plus the two surcharges.
    const Money estandar = campo(2)->AsCurrency();
    const Money cien = Money::FromInt(100);
    // Both discounts apply to the full standard cost, not one after the other: 100 with discounts
    // 10 and 5 and surcharges 2 and 1 gives 100 - 10 - 5 + 2 + 1 = 88, where chained discounts
    // would give 88.5.
    r.CosteNeto = estandar - estandar * campo(3)->AsCurrency() / cien - estandar * campo(4)->AsCurrency() / cien +
                  campo(5)->AsCurrency() + campo(6)->AsCurrency();
    r.Nombre = campo(7)->AsString();
    r.Bloqueado = campo(8)->AsInteger() == 1;
    // A null, from a warehouse that was not found or has no value, counts as active; only an
    // explicit 0 makes it inactive.
    r.AlmacenActivo = campo(9)->IsNull() || campo(9)->AsInteger() != 0;
    return r;
}

// Fills the pass caches for many products in one warehouse and answers the codes that exist.
// Outside a pass it reads nothing, so an empty set then says nothing about the products. The
// company must be the current one, because the readers that later use or complete these caches
// work with CurrentCompany().
QSet<QString> TqzStock::PrecargarPasada(int empresa, const QStringList& productos, const QString& almacen)
{
    QSet<QString> existentes;
    if (!m_pasada) return existentes;
    QStringList codigos;
    for (const QString& p : productos)
        if (!StkBlank(p) && !codigos.contains(p)) codigos << p;
    if (codigos.isEmpty()) return existentes;
    const QString lista = ListaCodigosConsulta();
    const auto empresaAlmacen = [&](TkxQuery& q) {
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
        q.ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
    };
    // The facts, as LeerProducto reads them one by one; a product not found
    // has the defaults it gives.
    TkxQuery hechos;
    hechos.SetConnection(m_connection);
    hechos.SetSQLText(QStringLiteral("SELECT %1, Productos.Codigo\nFROM Productos\nLEFT JOIN Almacenes ON (Almacenes.Empresa = "
                                     ":PARAM_EMPRESA AND Almacenes.Codigo = :PARAM_ALMACEN)\nWHERE Productos.Empresa = :PARAM_EMPRESA "
                                     "AND Productos.Codigo IN (%2)")
                          .arg(kColumnasProducto, lista));
    empresaAlmacen(hechos);
    LeerPorCodigos(hechos, codigos, [&](TkxQuery& q) {
        // Column 10 is the code because kColumnasProducto fills 0 to 9; a column added there moves
        // this index as well as those of ProductoDeFila.
        const QString codigo = q.Fields()[10]->AsString();
        existentes.insert(codigo);
        m_productosPasada.insert(ClavePasada(codigo, almacen), ProductoDeFila(q));
    });
    for (const QString& c : codigos)
        if (!existentes.contains(c)) m_productosPasada.insert(ClavePasada(c, almacen), TStockProducto{});
    // Without a warehouse only the facts are kept: costs, minimums and stocks belong to a
    // warehouse.
    if (StkBlank(almacen)) return existentes;
    // The sale costs (0 for a product not found).
    const QHash<QString, Money> costes = CostesVenta(*m_connection, empresa, codigos, almacen);
    // The costs are looked up by the first 20 characters of the code but stored under the whole
    // code, which is what GetCosteMovimiento asks for.
    for (const QString& c : codigos) m_costesPasada.insert(ClavePasada(c, almacen), costes.value(c.left(20)));
    // The minimum and the stock, summed as their readers sum them (no row: 0).
    const auto sumar = [&](QHash<QString, Money>& destino, const QString& sql) {
        TkxQuery q;
        q.SetConnection(m_connection);
        q.SetSQLText(sql.arg(lista));
        empresaAlmacen(q);
        // Every code starts at zero before the rows are added. Products without a row thus have an
        // answer in memory, and preloading the same codes again replaces the figures instead of
        // doubling them. Two rows of 3 and 2 for one product end as 5.
        for (const QString& c : codigos) destino[ClavePasada(c, almacen)] = Money();
        LeerPorCodigos(q, codigos, [&](TkxQuery& f) { destino[ClavePasada(f.Fields()[0]->AsString(), almacen)] += f.Fields()[1]->AsCurrency(); });
    };
    sumar(m_minimosPasada, QStringLiteral("SELECT Producto, StockMinimo FROM ProductosStocks WHERE Empresa = :PARAM_EMPRESA AND "
                                          "Almacen = :PARAM_ALMACEN AND Producto IN (%1)"));
    sumar(m_stocksPasada, QStringLiteral("SELECT Producto, ") + kStockSum +
                              QStringLiteral(" FROM VistaProductosStocks WHERE Empresa = :PARAM_EMPRESA AND Almacen = :PARAM_ALMACEN AND "
                                             "Producto IN (%1) GROUP BY Producto"));
    for (const QString& c : codigos) m_stocksPorProducto[c] << ClavePasada(c, almacen);
    return existentes;
}

// Drops the product's preloaded stock in all its warehouses. It has to follow each movement
// written during a pass, or later checks would still see the stock from before it. Costs, minimums
// and facts stay.
void TqzStock::OlvidarStock(const QString& producto)
{
    for (const QString& clave : m_stocksPorProducto.take(producto)) m_stocksPasada.remove(clave);
}

// In a pass a minimum missing from the cache is read and kept, unlike the stock, since movements
// do not change it.
Money TqzStock::StockMinimo(const QString& producto, const QString& almacen)
{
    if (!m_pasada) return Lector(m_minimo).Execute(CurrentCompany(), producto, almacen);
    const QString clave = ClavePasada(producto, almacen);
    if (auto it = m_minimosPasada.constFind(clave); it != m_minimosPasada.constEnd()) return *it;
    return m_minimosPasada[clave] = Lector(m_minimo).Execute(CurrentCompany(), producto, almacen);
}

// A figure not in the cache is read from the database each time and not stored, so after
// OlvidarStock the product is always answered with live stock. LeeraStock comes before the live
// read, as it does before the batch and variant readers in CheckMovimiento.
Money TqzStock::GetStock(const QString& producto, const QString& almacen)
{
    if (m_pasada)
        if (auto it = m_stocksPasada.constFind(ClavePasada(producto, almacen)); it != m_stocksPasada.constEnd()) return *it;
    LeeraStock(producto);
    return Lector(m_stock).Execute(CurrentCompany(), producto, almacen);
}

// A blank warehouse passes here, while CheckMovimiento refuses it. The text of an earlier check is
// cleared in either case, so read m_mensajes before calling this.
bool TqzStock::CheckAlmacenActivo(const QString& almacen, bool informar)
{
    m_mensajes.clear();
    if (StkBlank(almacen)) return true;
    if (Lector(m_almacen).IsActivo(almacen)) return true;
    m_mensajes = QStringLiteral("Almacén Inactivo. ") + kStkCrLf + kStkCrLf + QStringLiteral("No se permiten movimientos en el Almacén: ") +
                 almacen + QStringLiteral(".");
    if (informar) RaiseStop(m_mensajes);
    return false;
}

// Returns whether the movement is admitted and leaves the text in m_mensajes and the verdict in
// m_rechazado. Positive units are an exit, the rest an entry. With Informar a refusal raises and a
// warning asks the user; without it nothing is shown and the caller reads the text.
bool TqzStock::CheckMovimiento(const TMovimientoStock& m)
{
    // 1. Nothing to check without a product.
    m_mensajes.clear();
    m_rechazado = StkBlank(m.Producto);
    // A missing product is a refusal without text: it answers false and does not raise, even with
    // Informar.
    if (m_rechazado) return false;

    bool admitido = true;
    // Each refusal or warning is one line of the text.
    const auto rechazo = [&](const QString& texto) {
        // Only marks the movement and adds a line; whether the checks stop is decided where it is
        // called. The steps that return after it end there, the protected period goes on, so one
        // text can hold several refusals.
        admitido = false;
        m_mensajes += texto + kStkCrLf;
    };
    const auto aviso = [&](const QString& texto) { m_mensajes += texto + kStkCrLf; };
    const TStrucStockPartida& anterior = m_anterior;
    // Stays at its defaults when a check ends before the product is read, and the closing text
    // then has no product name.
    TStockProducto producto;
    // 2.-10.: the checks under the wait cursor, given back before anything
    // is raised or asked; a return ends them at once (a refusal that stops,
    // or nothing more to check).
    std::optional<TkxBusyStatus> espera(std::in_place, StkStatusText());
    [&] {
        // 3. The warehouse given.
        if (StkBlank(m.Almacen)) return rechazo(QStringLiteral("El Cód. Almacen ") + kStockSinRellenar);
        // 4. A blocked batch.
        if (!StkBlank(m.Lote)) {
            QString texto;
            if (Lector(m_loteBloqueado).Check(m.Producto, m.Lote, m.FechaCaducidad, texto)) return rechazo(texto);
        }
        // 5. The protected period: refused, the checks go on.
        try {
            m_periodo->CheckFecha(-1, m.Fecha);
        } catch (const EStop& e) {
            // Only the stop of the protected period becomes a line of text; a database error
            // passes through and leaves the method.
            rechazo(e.Message());
        }
        // 6. The product and the warehouse.
        producto = LeerProducto(m.Producto, m.Almacen);
        // 7. An inactive warehouse; 8. a blocked product.
        if (!producto.AlmacenActivo) return rechazo(kStockAlmacenInactivo);
        if (producto.Bloqueado) return rechazo(kStockProductoBloqueado);
        // 9. A product traced by batches.
        if (producto.Trazabilidad && (!m.Unidades.IsZero() || !StkBlank(m.Lote))) {
            // A traced product with neither units nor batch does not come in here; it falls to
            // step 10, where zero units end the checks.
            if (StkBlank(m.Lote)) return rechazo(kStockLoteObligatorio);
            if (!m.FechaCaducidad.isValid()) return rechazo(kStockCaducidadObligatoria);
            // An entry is never short.
            if (m.Unidades <= Money()) return;
            // The line before the edit, of the same batch, gives its units back.
            LeeraStock(m.Producto);
            if (Lector(m_stockLote).StockDisponible(m.Producto, m.Almacen, anterior, m.Unidades, m.FechaCaducidad, m.Lote) < Money())
                return rechazo(kStockLoteInsuficiente + m.Lote);
            // An expiry on the movement's date is expired.
            if (m.Fecha.isValid() && !(m.FechaCaducidad > m.Fecha))
                aviso(QStringLiteral("El Lote ") + m.Lote + QStringLiteral(" esta caducado"));
            const Money minimo = StockMinimo(m.Producto, m.Almacen);
            // A minimum of zero means none was set, so the stock is not read for it.
            if (minimo.IsZero()) return;
            const bool mismoLote = !anterior.Unidades.IsZero() && StkSame(anterior.Producto, m.Producto) &&
                                   StkSame(anterior.Almacen, m.Almacen) && StkSame(anterior.Lote, m.Lote) &&
                                   anterior.FechaCaducidad == m.FechaCaducidad;
            // The previous units return only when product, warehouse, batch and expiry all match.
            // With stock 10, 2 units before the edit and a minimum of 5, an exit of 7 leaves
            // exactly 5 and gives no warning, while 8 leaves 4 and does.
            if (minimo > GetStock(m.Producto, m.Almacen) - m.Unidades + (mismoLote ? anterior.Unidades : Money()))
                aviso(kStockBajoMinimo);
            return;
        }
        // 10. Other products, when the company and the product warn.
        if (!masters::RegistroEmpresaActiva().AvisaStockNegativo || !producto.AvisaFaltaStock) return;
        if (m.Unidades <= Money()) return;
        if (!m.ComprobarStock) return;
        const bool variantes = m.DimVariantes > 0;
        // GetStock calls LeeraStock itself when it goes to the database; the variant reader is
        // called directly, so it is done here.
        if (variantes) LeeraStock(m.Producto);
        Money antes = variantes ? Lector(m_stockVariante)
                                      .Execute(CurrentCompany(), m.Producto, m.Almacen, m.Atributo1, m.Atributo2, m.Atributo3,
                                               m.DimVariantes)
                                : GetStock(m.Producto, m.Almacen);
        // The saved line has already lowered the stock, so its units are added back before the new
        // ones are taken: with stock 10 and 4 units before the edit, 14 are available. An exit of
        // 14 then warns of zero stock, and 15 is insufficient. For variants the three attributes
        // must match too, because the figure is that of one variant.
        if (!anterior.Unidades.IsZero() && StkSame(anterior.Producto, m.Producto) && StkSame(anterior.Almacen, m.Almacen) &&
            (!variantes || (StkSame(anterior.Atributo1, m.Atributo1) && StkSame(anterior.Atributo2, m.Atributo2) &&
                            StkSame(anterior.Atributo3, m.Atributo3))))
            antes += anterior.Unidades;
        const Money despues = antes - m.Unidades;
        if (despues < Money()) {
            const QString texto = kStockInsuficiente + QStringLiteral(" (Stock Actual:  ") + StkTexto(antes) + QStringLiteral(")");
            // The company's setting decides whether the same text refuses the movement or only
            // warns.
            if (masters::RegistroEmpresaActiva().PermiteSalidaStockNegativo) aviso(texto);
            else rechazo(texto);
        } else if (despues.IsZero()) {
            aviso(kStockCero);
        } else {
            const Money minimo = StockMinimo(m.Producto, m.Almacen);
            if (!minimo.IsZero() && minimo > despues) aviso(kStockBajoMinimo);
        }
    }();
    // The wait cursor must be gone before a message or question appears.
    espera.reset();

    // 11. The closing step: the product and warehouse lines, then the
    // refusal raised or the warning asked when the check talks.
    m_rechazado = !admitido;
    // Every refusal adds a line, so an empty text means the movement was admitted without remark.
    if (m_mensajes.isEmpty()) return admitido;
    m_mensajes += kStkCrLf +
                  (QStringLiteral("Producto: ") + m.Producto + QStringLiteral(" - ") + producto.Nombre + u' ' + m.Atributo1 + u' ' +
                   m.Atributo2 + u' ' + m.Atributo3)
                      .trimmed() +
                  kStkCrLf + (QStringLiteral("Almacen: ") + m.Almacen).trimmed();
    if (!m.Informar) return admitido;
    // Inside a transaction a warning is raised as well, because a question would keep the
    // transaction open until the user answers. m_rechazado is still false then, which tells this
    // stop from a real refusal.
    if (!admitido || m_connection->InTransaction()) RaiseStop(m_mensajes);
    // Comes back only when the user chooses to go on; the other answers leave by EAbort.
    ConfirmarSalida(m.Producto, m_mensajes, producto.Trazabilidad);
    return true;
}

void TqzStock::ConfirmarSalida(const QString& producto, const QString& mensajes, bool trazabilidad)
{
    const QString nombre = Lector(m_nombre).Execute(producto);
    TkxOptionsRequest pregunta;
    pregunta.kind = TMsgDlgType::mtConfirmation;
    pregunta.message = mensajes;
    pregunta.caption = nombre.isEmpty() ? ResolveMessageCaption(QString()) : nombre;
    pregunta.options = {QStringLiteral("&Ver Stocks"), QStringLiteral("&Cancelar"), QStringLiteral("&Continuar con la salida")};
    pregunta.optionIndex = 0;
    // The case numbers are the positions in the options list above, so reordering the buttons
    // means changing them too.
    switch (AskOptions(pregunta)) {
    case 0:
        // The batch picker for a product traced by batches, else the stock
        // window, each opened by its class name on the product.
        if (TkxLookUpList::OpenModuleHook())
            TkxLookUpList::OpenModuleHook()(trazabilidad ? QStringLiteral("TqzPR002F") : QStringLiteral("TqzPR032"),
                                            Variant(producto));
        // Looking at the stock also abandons the movement; the user has to enter it again
        // afterwards.
        throw EAbort(QString());
    case 2: return;
    default: throw EAbort(QString());
    }
}

// The unit cost for a movement: the batch's own cost for a traced product with a batch, otherwise
// the sale cost of the warehouse, otherwise the net standard cost. A blank product costs zero.
Money TqzStock::GetCosteMovimiento(const QString& producto, const QString& almacen, const QString& lote,
                                   const QDateTime& fechaCaducidad)
{
    if (StkBlank(producto)) return {};
    const TkxBusyStatus espera(StkStatusText());
    const TStockProducto datos = LeerProducto(producto, almacen);
    // Returned as it is: a batch cost of zero does not fall back to the standard cost.
    if (datos.Trazabilidad && !StkBlank(lote)) return Lector(m_costeLote).Execute(producto, fechaCaducidad, lote);
    Money venta;
    const QString clave = ClavePasada(producto, almacen);
    if (auto it = m_costesPasada.constFind(clave); m_pasada && it != m_costesPasada.constEnd()) {
        venta = *it;
    } else {
        venta = Lector(m_costeVenta).Execute(CurrentCompany(), producto, almacen);
        // The sale cost is stored before the fallback, so a zero is remembered too and the
        // standard cost is chosen again on each call.
        if (m_pasada) m_costesPasada.insert(clave, venta);
    }
    return venta.IsZero() ? datos.CosteNeto : venta;
}

// The plain sale cost, without the pass caches and without the fallback to the standard cost that
// GetCosteMovimiento applies.
Money GetCosteVenta(TkxConnection* connection, int empresa, const QString& producto, const QString& almacen)
{
    return TspGetCosteVenta(nullptr, connection).Execute(empresa, producto, almacen);
}

} // namespace stock
