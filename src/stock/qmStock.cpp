/*
 * Answers single questions about products, batches and warehouses: stock, pending units, minimum,
 * batch cost, product name, last sale, and the product behind a barcode. A reader makes its
 * parameterised query at construction, on the connection given or the main one, and each call
 * binds the values, runs the query again and turns the result into a plain value. Calls on one
 * reader share that query, so a new call replaces the result of the one before. Blank product
 * codes are answered without asking the database. The exceptions to a fixed statement are the
 * variant reader, which rebuilds its text by number of attributes, and the pending-orders reader,
 * whose select is contributed from outside.
 */
#include "stock/qmStock.h"

#include <QSet>

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "products/dmProductosVariantes.h"
#include "stock/stockSchema.h"

#include <algorithm>
#include <mutex>

namespace stock {

namespace {

// The query is handed to the owner at creation, which is why the readers hold plain pointers and
// their destructors delete nothing.
TkxQuery* MakeQuery(QObject* owner, TkxConnection* connection, const QStringList& lines)
{
    auto* query = new TkxQuery(owner);
    query->SetConnection(connection ? connection : MainConnection());
    query->SetSQL(lines);
    return query;
}

// Trims only for the test: a code of spaces counts as empty, while the callers bind the code just
// as they received it.
bool Blank(const QString& code) { return code.trimmed().isEmpty(); }

// The three parameters of a product in a warehouse of a company.
void SetProductoAlmacen(TkxQuery& query, int empresa, const QString& producto, const QString& almacen)
{
    // The statement must name all three parameters, as those ending in kLectorProductoAlmacen do.
    // They are bound by name, so their order in the text does not matter.
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    query.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    query.ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
}

// Runs the query again and adds up its first column over every row: no row
// and a NULL sum give 0.
Money SumRows(TkxQuery& query)
{
    RerunQuery(query);
    Money total;
    // Adding over the rows lets one routine serve a plain sum, which gives a single row, a grouped
    // one, which gives no row when nothing matches, and a bare column such as StockMinimo.
    for (query.First(); !query.Eof(); query.Next()) total += query.Fields()[0]->AsCurrency();
    return total;
}

// The first column of the first row as a date; null without one.
QDateTime FirstDate(TkxQuery& query)
{
    RerunQuery(query);
    // Both tests are needed: a select of plain rows gives no row when nothing matches, while a Max
    // without GROUP BY gives one row holding NULL.
    if (query.IsEmpty() || query.Fields()[0]->IsNull()) return {};
    return query.Fields()[0]->AsDateTime();
}

// The select line of a stock figure over the kept totals, and the condition
// on the company's product in a warehouse every stock reader starts from.
// The select line is built when first used: kStockSum belongs to another
// file, whose constants may not be made yet while this file's are.
const QString& LectorSelectStock()
{
    static const QString linea = QStringLiteral("SELECT ") + kStockSum + QStringLiteral(" AS Stock");
    return linea;
}
const QString kLectorFromTotales = QStringLiteral("FROM VistaProductosStocks");
// Ends in AND, so a further condition has to follow it in any statement that uses it.
const QString kLectorWhereEmpresa = QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND");
const QString kLectorProductoAlmacen = QStringLiteral("\t    Producto = :PARAM_PRODUCTO AND Almacen = :PARAM_ALMACEN");

} // namespace

// ------------------------------------------------------------ TqzGetStock

TqzGetStock::TqzGetStock(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {LectorSelectStock(), kLectorFromTotales, kLectorWhereEmpresa, kLectorProductoAlmacen}))
{
}

TqzGetStock::~TqzGetStock() = default;

// The company is a parameter here, unlike in the batch reader, which takes the current one.
Money TqzGetStock::Execute(int empresa, const QString& producto, const QString& almacen)
{
    if (Blank(producto)) return {};
    SetProductoAlmacen(*m_query, empresa, producto, almacen);
    return SumRows(*m_query);
}

// ------------------------------------------------------------ TqzGetStockLote

TqzGetStockLote::TqzGetStockLote(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {LectorSelectStock(), kLectorFromTotales, kLectorWhereEmpresa,
                         QStringLiteral("\t    Producto = :PARAM_PRODUCTO AND NumeroSerie = :PARAM_LOTE AND Almacen = "
                                        ":PARAM_ALMACEN AND FechaCaducidad = :PARAM_FECHA_CADUCIDAD"),
                         QStringLiteral("GROUP BY Almacen, NumeroSerie, FechaCaducidad")}))
{
}

TqzGetStockLote::~TqzGetStockLote() = default;

// Reads the exact batch: lot and expiry date must both match, so the same lot with another expiry
// date is separate stock.
Money TqzGetStockLote::Execute(const QString& producto, const QString& almacen, const QDateTime& fechaCaducidad,
                               const QString& lote)
{
    if (Blank(producto)) return {};
    SetProductoAlmacen(*m_query, CurrentCompany(), producto, almacen);
    m_query->ParamByName(QStringLiteral("PARAM_LOTE")).SetAsString(lote);
    m_query->ParamByName(QStringLiteral("PARAM_FECHA_CADUCIDAD")).SetValue(Variant(fechaCaducidad));
    return SumRows(*m_query);
}

// The stock left for a line that takes `unidades`, with the units the line held before
// (`anterior`) given back if they came from the same place. With a stock of 10, 6 units wanted and
// 4 held before, it gives 10 - 6 + 4 = 8; had the 4 been of another batch, it gives 4. The result
// can be below 0.
Money TqzGetStockLote::StockDisponible(const QString& producto, const QString& almacen,
                                       const TStrucStockPartida& anterior, const Money& unidades,
                                       const QDateTime& fechaCaducidad, const QString& lote)
{
    if (Blank(producto)) return {};
    Money disponible = Execute(producto, almacen, fechaCaducidad, lote) - unidades;
    // Codes that differ only in case count as the same here, but spaces are not trimmed.
    const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // Product, warehouse, batch and expiry date must all match: units held in another batch do not
    // raise the stock of this one.
    if (!anterior.Unidades.IsZero() && same(anterior.Producto, producto) && same(anterior.Almacen, almacen) &&
        same(anterior.Lote, lote) && anterior.FechaCaducidad == fechaCaducidad)
        disponible += anterior.Unidades;
    return disponible;
}

// ------------------------------------------------------------ TqzGetStockVariante

TqzGetStockVariante::TqzGetStockVariante(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(MakeQuery(this, connection, {}))
{
}

TqzGetStockVariante::~TqzGetStockVariante() = default;

// Makes the statement for the number of attributes. The constructor leaves the query without text,
// so this has to run before any parameter is bound, as Execute does.
void TqzGetStockVariante::SetDimensiones(int dimensiones)
{
    dimensiones = std::min(dimensiones, 3);
    // Compared after the cut to 3, so asking for 5 after 3 keeps the statement there is.
    if (dimensiones == m_dimensiones) return;
    // The open result belongs to the old text, so it is closed before the text is replaced.
    m_query->Close();
    QStringList lines{LectorSelectStock(), kLectorFromTotales, kLectorWhereEmpresa,
                      QStringLiteral("\t    Producto = :PARAM_PRODUCTO AND Almacen = :PARAM_ALMACEN AND"),
                      QStringLiteral("\t    Atributo1 = :PARAM_ATRIBUTO1")};
    // The first attribute's line ends without AND and each further one starts with it, so the
    // condition is complete with one, two or three attributes.
    if (dimensiones > 1) lines << QStringLiteral("\t  AND Atributo2 = :PARAM_ATRIBUTO2");
    if (dimensiones > 2) lines << QStringLiteral("\t  AND Atributo3 = :PARAM_ATRIBUTO3");
    m_query->SetSQL(lines);
    // Kept last: if setting the text raises an error, the old number stays and the next call
    // builds the statement again.
    m_dimensiones = dimensiones;
}

// A blank product gives 0 before the number of attributes is looked at, so the stop for a number
// of 0 is raised only for a real product code.
Money TqzGetStockVariante::Execute(int empresa, const QString& producto, const QString& almacen,
                                   const QString& atributo1, const QString& atributo2, const QString& atributo3,
                                   int dimVariantes)
{
    if (Blank(producto)) return {};
    if (dimVariantes == 0) RaiseStop(QStringLiteral("TqzGetStockVariante") + kVariantesIncorrectas);
    // Must come before the binding below, since it decides which attribute parameters exist.
    SetDimensiones(dimVariantes);
    SetProductoAlmacen(*m_query, empresa, producto, almacen);
    m_query->ParamByName(QStringLiteral("PARAM_ATRIBUTO1")).SetAsString(atributo1);
    // Tests the stored number, already cut to 3, because that is the one the statement was built
    // with; binding a parameter missing from the text would fail.
    if (m_dimensiones > 1) m_query->ParamByName(QStringLiteral("PARAM_ATRIBUTO2")).SetAsString(atributo2);
    if (m_dimensiones > 2) m_query->ParamByName(QStringLiteral("PARAM_ATRIBUTO3")).SetAsString(atributo3);
    return SumRows(*m_query);
}

// ------------------------------------------------------------ pending units

TqzGetStockPendiente::TqzGetStockPendiente(QObject* owner, TkxConnection* connection, const QString& view)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Sum(Unidades)  FROM ") + view, kLectorWhereEmpresa, kLectorProductoAlmacen}))
{
}

TqzGetStockPendiente::~TqzGetStockPendiente() = default;

// Serves both pending readers, which differ only in the view their constructors name. Nothing
// pending gives 0.
Money TqzGetStockPendiente::Execute(int empresa, const QString& producto, const QString& almacen)
{
    if (Blank(producto)) return {};
    SetProductoAlmacen(*m_query, empresa, producto, almacen);
    return SumRows(*m_query);
}

// The view's name goes into the statement's text, so it has to be a fixed name from the program
// and not a value typed by a user.
TqzGetStockPdtRecibir::TqzGetStockPdtRecibir(QObject* owner, TkxConnection* connection)
    : TqzGetStockPendiente(owner, connection, QStringLiteral("VistaProductosPdtRecibir"))
{
}

TqzGetStockPdtServir::TqzGetStockPdtServir(QObject* owner, TkxConnection* connection)
    : TqzGetStockPendiente(owner, connection, QStringLiteral("VistaProductosPdtServir"))
{
}

// ------------------------------------------------------------ TqzGetStockMinimo

TqzGetStockMinimo::TqzGetStockMinimo(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT StockMinimo"), QStringLiteral("FROM ProductosStocks"), kLectorWhereEmpresa,
                         kLectorProductoAlmacen}))
{
}

TqzGetStockMinimo::~TqzGetStockMinimo() = default;

// The minimum is a stored column and not a sum, but it is read through SumRows: no row gives 0,
// and if the product had several rows in the warehouse their minimums would be added up.
Money TqzGetStockMinimo::Execute(int empresa, const QString& producto, const QString& almacen)
{
    if (Blank(producto)) return {};
    SetProductoAlmacen(*m_query, empresa, producto, almacen);
    return SumRows(*m_query);
}

// ------------------------------------------------------------ TqzGetCosteLote

namespace {

// The weighted cost of a batch's entries. The quantities are summed exactly
// (SumMoney): entries that cancel out give a sum of exactly 0, which NULLIF
// turns into no cost at all rather than a division by zero (an error on one
// backend, a null on the other); the 1.0 keeps SQLite from dividing whole
// numbers as integers.
QStringList CosteLoteLines(TkxConnection* connection)
{
    // The exact sum is written differently by each database, so the dialect must come from the
    // connection the query will run on; the fallback to the main one mirrors MakeQuery.
    const TkxDialect& d = (connection ? connection : MainConnection())->Dialect();
    // Entries of 10 units at 2 and 30 at 4 give (20 + 120) / 40 = 3.5. Only movements of Tipo 0,
    // the entries, take part, so units going out do not alter the cost.
    return {QStringLiteral("SELECT (1.0 * Sum(Movimientos.Cantidad*Movimientos.PrecioNeto)) / NULLIF(") +
                d.SumMoney(QStringLiteral("Movimientos.Cantidad")) + QStringLiteral(", 0) AS Coste"),
            QStringLiteral("FROM Movimientos"), QStringLiteral("WHERE Movimientos.Empresa = :PARAM_EMPRESA AND"),
            QStringLiteral("\t    Producto = :PARAM_PRODUCTO AND NumeroSerie = :PARAM_LOTE AND Tipo = 0 AND FechaCaducidad "
                           "= :PARAM_FECHA_CADUCIDAD"),
            QStringLiteral("GROUP BY NumeroSerie, FechaCaducidad")};
}

} // namespace

// The same connection goes to both calls, so that the text and the query that runs it agree on the
// dialect.
TqzGetCosteLote::TqzGetCosteLote(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(MakeQuery(this, connection, CosteLoteLines(connection)))
{
}

TqzGetCosteLote::~TqzGetCosteLote() = default;

Money TqzGetCosteLote::Execute(const QString& producto, const QDateTime& fechaCaducidad, const QString& lote)
{
    if (Blank(producto)) return {};
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_LOTE")).SetAsString(lote);
    m_query->ParamByName(QStringLiteral("PARAM_FECHA_CADUCIDAD")).SetValue(Variant(fechaCaducidad));
    RerunQuery(*m_query);
    // A batch without entries gives no row because of the GROUP BY, and one whose entries cancel
    // out gives a row with NULL. Both return 0, which the caller cannot tell from a real cost of
    // 0.
    if (m_query->IsEmpty() || m_query->Fields()[0]->IsNull()) return {};
    return m_query->Fields()[0]->AsCurrency();
}

// ------------------------------------------------------------ TqzTienePedidosPendientes

namespace {

// The select that answers for pending orders, and the lock to be held whenever it is read or
// replaced.
struct TPedidosPendientes {
    std::mutex Lock;
    QStringList Select;
};

// Made at the first call, so a contribution can arrive while other files' static objects are still
// being built.
TPedidosPendientes& PedidosPendientes()
{
    static TPedidosPendientes source;
    return source;
}

} // namespace

// Replaces the whole select, so the last contribution holds. It must name PARAM_EMPRESA,
// PARAM_PRODUCTO, PARAM_PEDIDO and PARAM_LINEA and give a number in its first column, as Execute
// expects.
void ContributePedidosPendientes(const QStringList& select)
{
    TPedidosPendientes& source = PedidosPendientes();
    const std::lock_guard<std::mutex> lock(source.Lock);
    source.Select = select;
}

// Takes the select as it stands at this moment: one contributed later reaches only readers made
// after it.
TqzTienePedidosPendientes::TqzTienePedidosPendientes(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(nullptr)
{
    TPedidosPendientes& source = PedidosPendientes();
    const std::lock_guard<std::mutex> lock(source.Lock);
    // With nothing contributed no query is made, and Execute then answers false.
    if (!source.Select.isEmpty()) m_query = MakeQuery(this, connection, source.Select);
}

TqzTienePedidosPendientes::~TqzTienePedidosPendientes() = default;

bool TqzTienePedidosPendientes::Execute(int empresa, const QString& producto, const QString& pedido, int linea)
{
    if (Blank(producto) || !m_query) return false;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_PEDIDO")).SetAsString(pedido);
    m_query->ParamByName(QStringLiteral("PARAM_LINEA")).SetAsInteger(linea);
    RerunQuery(*m_query);
    // The answer is the first column of the first row: no row and 0 both mean no pending orders,
    // any other number means there are some.
    return !m_query->IsEmpty() && m_query->Fields()[0]->AsInteger() != 0;
}

// ------------------------------------------------------------ TqzGetNombreProducto

namespace {

// The current company's product of the code: the columns given.
QStringList ProductoLines(const QString& columns)
{
    // The columns go into the text as given, and the readers take the first one by position.
    return {QStringLiteral("SELECT ") + columns, QStringLiteral("FROM"), QStringLiteral("    Productos"),
            QStringLiteral("WHERE"), QStringLiteral("    ("), QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"),
            QStringLiteral("     \tCodigo = :PARAM_PRODUCTO"), QStringLiteral("    )")};
}

// Leaves the query open at its result; the callers read the fields straight away, without a First
// of their own.
void RunProducto(TkxQuery& query, const QString& producto)
{
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    query.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(query);
}

} // namespace

TqzGetNombreProducto::TqzGetNombreProducto(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(MakeQuery(this, connection, ProductoLines(QStringLiteral("Nombre"))))
{
}

TqzGetNombreProducto::~TqzGetNombreProducto() = default;

// An unknown product and one with an empty name both give an empty text; TqzExisteProducto is the
// one that tells them apart.
QString TqzGetNombreProducto::Execute(const QString& producto)
{
    if (Blank(producto)) return {};
    RunProducto(*m_query, producto);
    return m_query->IsEmpty() ? QString() : m_query->Fields()[0]->AsString();
}

// ------------------------------------------------------------ TqzAlmacenActivo

QString AlmacenInactivoTexto(const QString& almacen)
{
    return QStringLiteral("Almacén Inactivo. \r\n\r\nNo se permiten movimientos de Compra, Venta y Producción en el "
                          "Almacén: ") +
           almacen + u'.';
}

TqzAlmacenActivo::TqzAlmacenActivo(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Activo"), QStringLiteral("FROM Almacenes"), kLectorWhereEmpresa,
                         QStringLiteral("\t    Codigo = :PARAM_ALMACEN")}))
{
}

TqzAlmacenActivo::~TqzAlmacenActivo() = default;

// Only a warehouse found with Activo at 0 is inactive: a blank code and one not in the table both
// count as active, so this does not prove that the warehouse exists.
bool TqzAlmacenActivo::IsActivo(const QString& almacen)
{
    if (Blank(almacen)) return true;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
    RerunQuery(*m_query);
    return m_query->IsEmpty() || m_query->Fields()[0]->AsInteger() != 0;
}

// The same question for callers that must not go on: an inactive warehouse raises the stop with
// its text, an active one returns quietly.
void TqzAlmacenActivo::CheckActivo(const QString& almacen)
{
    if (!IsActivo(almacen)) RaiseStop(AlmacenInactivoTexto(almacen));
}

// ------------------------------------------------------------ TqzGetFechaUltimaVentaProductoCliente

namespace {

// Movimientos.Origen of a sale.
constexpr int kOrigenVenta = 5;

} // namespace

// The origin is a constant of the program and is written into the text; company, customer and
// product change from call to call and are bound. The origin condition keeps out movements of
// another kind whose CodigoOrigen happens to be the same number.
TqzGetFechaUltimaVentaProductoCliente::TqzGetFechaUltimaVentaProductoCliente(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Max(Fecha)"), QStringLiteral("FROM Movimientos"),
                         QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND CodigoOrigen = :PARAM_CLIENTE AND Producto = "
                                        ":PARAM_PRODUCTO AND Movimientos.Origen = ") +
                             QString::number(kOrigenVenta)}))
{
    // A date, also where the database gives the maximum no type (SQLite).
    m_query->SetColumnTypes({TFieldType::DateTime});
}

TqzGetFechaUltimaVentaProductoCliente::~TqzGetFechaUltimaVentaProductoCliente() = default;

// A null date means that the customer never bought the product from that company.
QDateTime TqzGetFechaUltimaVentaProductoCliente::Execute(int empresa, const QString& producto, int cliente)
{
    if (Blank(producto)) return {};
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(cliente);
    return FirstDate(*m_query);
}

// ------------------------------------------------------------ TqzExisteProducto

TqzExisteProducto::TqzExisteProducto(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection, ProductoLines(QStringLiteral("Codigo"))))
{
}

TqzExisteProducto::~TqzExisteProducto() = default;

// Finding the row is enough; its content is not looked at.
bool TqzExisteProducto::Execute(const QString& producto)
{
    if (Blank(producto)) return false;
    RunProducto(*m_query, producto);
    return !m_query->IsEmpty();
}

// ------------------------------------------------------------ TqzTieneMovimientos

TqzTieneMovimientos::TqzTieneMovimientos(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Count(*)"), QStringLiteral("From Movimientos"),
                         QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO")}))
{
}

TqzTieneMovimientos::~TqzTieneMovimientos() = default;

// Counts movements of any type and date in the company, so one old movement is enough to answer
// true.
bool TqzTieneMovimientos::Execute(int empresa, const QString& producto)
{
    if (Blank(producto)) return false;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    return !m_query->IsEmpty() && m_query->Fields()[0]->AsInteger() != 0;
}

// ------------------------------------------------------------ TqzGetFechaProduccionLote

namespace {

// Movimientos.Tipo of an entry and Origen of production.
constexpr int kTipoEntrada = 0;
constexpr int kOrigenProduccion = 3;

} // namespace

// Ordered by date because only the first row is read: a batch produced on the 3rd and again on the
// 9th gives the 3rd.
TqzGetFechaProduccionLote::TqzGetFechaProduccionLote(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Fecha"), QStringLiteral("FROM Movimientos"),
                         QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO AND NumeroSerie = :PARAM_LOTE AND"),
                         QStringLiteral("\t    FechaCaducidad = :PARAM_CADUCIDAD AND Tipo = :PARAM_TIPO AND Origen = :PARAM_ORIGEN"),
                         QStringLiteral("ORDER BY Fecha")}))
{
}

TqzGetFechaProduccionLote::~TqzGetFechaProduccionLote() = default;

// A blank lot is refused as well as a blank product, so movements without a lot are never taken
// for a production batch.
QDateTime TqzGetFechaProduccionLote::Execute(const QString& producto, const QDateTime& caducidad, const QString& lote)
{
    if (Blank(producto) || Blank(lote)) return {};
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_LOTE")).SetAsString(lote);
    m_query->ParamByName(QStringLiteral("PARAM_CADUCIDAD")).SetValue(Variant(caducidad));
    m_query->ParamByName(QStringLiteral("PARAM_TIPO")).SetAsInteger(kTipoEntrada);
    m_query->ParamByName(QStringLiteral("PARAM_ORIGEN")).SetAsInteger(kOrigenProduccion);
    return FirstDate(*m_query);
}

// ------------------------------------------------------------ many codes at once

namespace {
// Sets both the number of places in the list and the size of each block read, which must agree.
constexpr int kCodigosPorConsulta = 500;
} // namespace

// The text ":PCOD0, :PCOD1, ..." up to :PCOD499, to go inside an IN (...). It is made once, and
// being the same for any number of codes it lets one statement serve every block.
const QString& ListaCodigosConsulta()
{
    static const QString lista = [] {
        QStringList n;
        for (int i = 0; i < kCodigosPorConsulta; ++i) n << QStringLiteral(":PCOD%1").arg(i);
        return n.join(QStringLiteral(", "));
    }();
    return lista;
}

// The statement of `q` must hold ListaCodigosConsulta, and its other parameters must be bound
// beforehand, as only the codes are set here. 1200 codes are read in three blocks starting at 0,
// 500 and 1000. The rows are in the statement's order only within a block, and a code repeated in
// two blocks gives its rows twice.
void LeerPorCodigos(TkxQuery& q, const QStringList& codigos, const std::function<void(TkxQuery&)>& fila)
{
    for (qsizetype desde = 0; desde < codigos.size(); desde += kCodigosPorConsulta) {
        for (int i = 0; i < kCodigosPorConsulta; ++i) {
            auto& p = q.ParamByName(QStringLiteral("PCOD%1").arg(i));
            // In a short last block the places left over are cleared; otherwise they would keep
            // the codes of the block before and bring their rows again. With 1200 codes the third
            // block sets 200 and clears 300.
            if (desde + i < codigos.size()) p.SetAsString(codigos[desde + i]);
            else p.Clear();
        }
        RerunQuery(q);
        // `fila` gets the query standing on the row and must only read it: moving or closing it
        // would upset this loop.
        for (q.First(); !q.Eof(); q.Next()) fila(q);
        q.Close();
    }
}

// ------------------------------------------------------------ TqzBuscarPorEAN

namespace {

// The first column has to be the product's code, since the order is by it: when several products
// carry one barcode, the first row is the lowest code.
TkxQuery* BarcodeQuery(QObject* owner, TkxConnection* connection, const QString& columns, const QString& table,
                       const QString& barcode)
{
    return MakeQuery(owner, connection,
                     {QStringLiteral("SELECT ") + columns, QStringLiteral("FROM ") + table,
                      QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND ") + barcode + QStringLiteral(" = :PARAM_CODIGO"),
                      QStringLiteral("ORDER BY 1")});
}

// When it returns true, the query stands on its first row and the caller reads its fields from
// there.
bool RunBarcode(TkxQuery& query, const QString& codigo)
{
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    query.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(codigo);
    RerunQuery(query);
    return !query.IsEmpty();
}

} // namespace

TqzBuscarPorEAN::TqzBuscarPorEAN(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_productos(BarcodeQuery(this, connection, QStringLiteral("Codigo"), QStringLiteral("Productos"),
                               QStringLiteral("CodBarras"))),
      m_unidades(BarcodeQuery(this, connection, QStringLiteral("Producto, UnidadMedida"),
                              QStringLiteral("ProductosUnidadesMed"), QStringLiteral("EAN"))),
      m_variantes(BarcodeQuery(this, connection, QStringLiteral("CodProducto, ClaveVariante"),
                               QStringLiteral("ProductosVariantesPrecios"), QStringLiteral("CodBarras")))
{
}

TqzBuscarPorEAN::~TqzBuscarPorEAN() = default;

// Finds the products of many barcodes with a few statements instead of up to three for each. The
// result is keyed by trimmed code, and a code found nowhere is simply absent.
QHash<QString, QString> TqzBuscarPorEAN::ProductosDe(const QStringList& codigos)
{
    QHash<QString, QString> hallados;
    QStringList pendientes;
    QSet<QString> vistos;
    for (const QString& c : codigos) {
        const QString code = c.trimmed();
        // Blank and repeated codes are dropped here, so that no code is asked for twice in
        // different blocks.
        if (!code.isEmpty() && !vistos.contains(code)) {
            vistos.insert(code);
            pendientes << code;
        }
    }
    // The three places in Buscar's order; of several products of one code
    // the first in the order Buscar reads them.
    const struct {
        const char* Tabla;
        const char* Codigo;
        const char* Producto;
    } pasos[] = {{"Productos", "CodBarras", "Codigo"}, {"ProductosUnidadesMed", "EAN", "Producto"},
                 {"ProductosVariantesPrecios", "CodBarras", "CodProducto"}};
    for (const auto& paso : pasos) {
        // Each table is asked only for the codes the earlier ones did not have, which gives a
        // product's own barcode precedence over that of a unit, and a unit's over that of a
        // variant.
        if (pendientes.isEmpty()) break;
        // A query of its own on the readers' connection, so the result of an earlier Buscar is
        // left as it was.
        TkxQuery q;
        q.SetConnection(m_productos->Connection());
        // Only the fixed names of the table above go into the text; the barcodes are bound.
        // Ordering by code and then product puts the lowest product first for each code.
        q.SetSQLText(QStringLiteral("SELECT %1, %2 FROM %3 WHERE Empresa = :PARAM_EMPRESA AND %1 IN (%4) ORDER BY %1, %2")
                         .arg(QLatin1String(paso.Codigo), QLatin1String(paso.Producto), QLatin1String(paso.Tabla), ListaCodigosConsulta()));
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        LeerPorCodigos(q, pendientes, [&](TkxQuery& f) {
            const QString code = f.Fields()[0]->AsString();
            // Later rows of a code already found are passed over: a barcode on products A and B
            // gives A, as in Buscar.
            if (!hallados.contains(code)) hallados.insert(code, f.Fields()[1]->AsString());
        });
        pendientes.removeIf([&](const QString& c) { return hallados.contains(c); });
    }
    return hallados;
}

// Looks for one barcode and leaves what it found in the members: always the product, plus the unit
// of measure or the variant when the barcode was theirs.
bool TqzBuscarPorEAN::Buscar(const QString& codigo)
{
    // Cleared before anything else, so a blank or unknown code does not leave the product of the
    // previous search behind.
    m_producto.clear();
    m_unidad.clear();
    m_variante.clear();
    m_atributos = {};
    const QString code = codigo.trimmed();
    if (code.isEmpty()) return false;
    // The first table with the code ends the search. Found here, the unit and the variant stay
    // empty.
    if (RunBarcode(*m_productos, code)) {
        m_producto = m_productos->Fields()[0]->AsString();
        return true;
    }
    if (RunBarcode(*m_unidades, code)) {
        m_producto = m_unidades->Fields()[0]->AsString();
        m_unidad = m_unidades->Fields()[1]->AsString();
        return true;
    }
    if (RunBarcode(*m_variantes, code)) {
        m_producto = m_variantes->Fields()[0]->AsString();
        m_variante = m_variantes->Fields()[1]->AsString();
        // The variant is stored as a single key, which is split here so that callers get the
        // attributes separately as well.
        m_atributos = products::SplitClaveVariante(m_variante);
        return true;
    }
    return false;
}

} // namespace stock
