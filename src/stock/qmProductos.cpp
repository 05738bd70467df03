/*
 * Works out stock figures from the movements and answers questions about batches and restricted
 * products. The single-figure calculation lets the database sum the movements of one product in
 * one warehouse, while the valued stock and the shortage count need each movement in date order,
 * so they share a base that builds the query and walk its rows through a forward cursor. Filters
 * become part of a prepared query and changing one forces a rebuild; the product is a bound
 * parameter, so one prepared query serves product after product. The batch and restriction queries
 * keep fixed SQL and are rerun with new parameters.
 */
#include "stock/qmProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "stock/dmMovimientos.h"
#include "stock/stockSchema.h"

#include <algorithm>

namespace stock {

namespace {

// The source name given to every column, filter, order and grouping of the makers here, so it has
// to match the name under which the movements component is known to them.
const QString kMovimientos = QStringLiteral("Movimientos");

// A query maker over the movements of the current company.
std::unique_ptr<TkxQueryMaker> NewMaker(TkxConnection* connection, TdcMovimientos* movimientos)
{
    // The caller receives the maker, but the maker only refers to the connection and the movements
    // component, so both must outlive it.
    auto maker = std::make_unique<TkxQueryMaker>();
    maker->SetConnection(connection);
    maker->Sources.Add(movimientos);
    return maker;
}

void AddColumns(TkxQueryMaker& maker, std::initializer_list<const char*> fields)
{
    for (const char* field : fields) maker.Columns.Add(kMovimientos, QString::fromLatin1(field));
}

// A condition of the program's own, its value a bound parameter.
void AddCondition(TkxQueryMaker& maker, const char* field, const QString& condition)
{
    // The expression goes in as SQL, not as filter text of the user's syntax, so only fixed
    // conditions of this code belong here; a user's text goes through AddFilter.
    TkxQueryFilter* f = maker.Filters.Add(kMovimientos, QString::fromLatin1(field));
    f->ExpressionIsSQL = true;
    f->Expression = condition;
}

// A filter text in the user's syntax, parsed by the maker when it builds
// (its values bound, a text it refuses raised); nothing when blank.
void AddFilter(TkxQueryMaker& maker, const char* field, const QString& text)
{
    if (text.trimmed().isEmpty()) return;
    maker.Filters.Add(kMovimientos, QString::fromLatin1(field))->Expression = text;
}

// The movements read in date order, on one date the entries (Tipo 0)
// before the exits.
void OrderByDate(TkxQueryMaker& maker)
{
    maker.Order.Add(kMovimientos, QStringLiteral("Fecha"));
    // Tipo ascending puts entries (0) ahead of exits (1). With an entry of 5 and an exit of 3 on
    // one date the running stock goes 5, 2; the other way round it would pass through -3 and count
    // as a shortage.
    maker.Order.Add(kMovimientos, QStringLiteral("Tipo"));
}

TdcMovimientos* NewMovimientos(QObject* owner, TkxConnection* connection)
{
    TdcMovimientos* dc = CreateDataComponent<TdcMovimientos>(owner, connection);
    dc->DisableControls();
    return dc;
}

// A connection of the component's own with the program's settings,
// read-only when asked.
TkxConnection* OwnConnection(QObject* owner, bool readOnly)
{
    // Each call makes a new connection that belongs to the owner, so a transaction opened on it
    // does not touch the work of other connections.
    auto* connection = new TkxConnection(owner);
    if (readOnly) connection->SetMode(1);
    return connection;
}

// The rows of a built query read one at a time through a forward cursor on
// the connection, never all at once: SQLite steps its statement row by row;
// PostgreSQL declares a cursor in a transaction of the connection and
// fetches a few rows at a time. The transaction (the connection's own: the
// walkers' connections do nothing else) ends with the cursor.
class TCursorAdelante {
public:
    // Runs the query at once and leaves the cursor before the first row, so Next must be called
    // before Value. The PostgreSQL cursor has a fixed name, so a connection can hold only one of
    // these at a time; the connection and the query's parameters must be ready beforehand.
    TCursorAdelante(TkxConnection& connection, TkxQuery& query) : m_connection(connection)
    {
        m_connection.Open();
        if (m_connection.Backend() == TkxBackend::PostgreSQL) {
            // PostgreSQL accepts a cursor declared without HOLD only inside a transaction, and
            // drops it when that transaction ends.
            m_connection.BeginTrans();
            try {
                const auto declare = m_connection.PrepareShared(QStringLiteral("DECLARE kx_recorrido NO SCROLL CURSOR FOR ") +
                                                                query.SQLText());
                // The query's values are bound to the DECLARE, where its text now stands; the
                // FETCH statement has no parameters.
                query.Params().BindTo(declare->Names, *declare->Statement);
                declare->Statement->Execute();
                declare->Statement->Reset();
                // The batch size written into this text is the same constant Next compares with;
                // if they differed, the walk could stop early.
                m_fetch = m_connection.PrepareShared(QStringLiteral("FETCH FORWARD %1 FROM kx_recorrido").arg(kFilasPorLectura));
                m_statement = m_fetch->Statement.get();
                Fetch();
            } catch (...) {
                // A constructor that throws never gets its destructor run, so the transaction just
                // begun has to be rolled back here before the error goes on.
                End();
                throw;
            }
        } else {
            m_rows = m_connection.PrepareShared(query.SQLText());
            m_statement = m_rows->Statement.get();
            query.Params().BindTo(m_rows->Names, *m_statement);
            m_statement->Execute();
        }
    }
    // Leaving the scope ends the walk, also when an exception interrupts the caller's loop.
    ~TCursorAdelante() { End(); }
    TCursorAdelante(const TCursorAdelante&) = delete;
    TCursorAdelante& operator=(const TCursorAdelante&) = delete;

    // Moves to the next row, fetching another batch when the current one is used up; false means
    // the rows are finished. With 2500 rows the batches are 1000, 1000 and 500, and the short
    // third one ends the walk without another fetch. With exactly 2000 rows a third, empty batch
    // is needed to find the end.
    bool Next()
    {
        if (m_statement->Next()) {
            ++m_leidas;
            return true;
        }
        // A full batch: there may be more.
        if (!m_fetch || m_leidas < kFilasPorLectura) return false;
        Fetch();
        if (!m_statement->Next()) return false;
        ++m_leidas;
        return true;
    }
    // Columns count from 0 in the order in which they were added to the maker; the value is that
    // of the row the last successful Next moved to.
    Variant Value(int column) const { return m_statement->Value(column); }

private:
    static constexpr int kFilasPorLectura = 1000;

    void Fetch()
    {
        // The count is per batch, not for the whole walk: Next compares it with the batch size to
        // tell a full batch from the last one.
        m_leidas = 0;
        m_statement->Execute();
    }
    void End()
    {
        // Runs from the destructor, so no exception may escape. The walk only reads, so rolling
        // back loses nothing and closes the cursor along with the transaction; the statement is
        // reset first so that it is no longer in use by then.
        try {
            if (m_statement) m_statement->Reset();
            if (m_fetch && m_connection.InTransaction()) m_connection.RollbackTrans();
        } catch (...) {
        }
        m_statement = nullptr;
    }

    TkxConnection& m_connection;
    std::shared_ptr<TkxConnection::Prepared> m_rows, m_fetch;
    // Points into whichever of m_rows and m_fetch is in use; those shared pointers keep the
    // statement alive.
    TkxDbStatement* m_statement = nullptr;
    int m_leidas = 0;
};

} // namespace

// ------------------------------------------------------------ TqpCalcularStock

TqpCalcularStock::TqpCalcularStock(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection()),
      m_movimientos(NewMovimientos(this, m_connection))
{
}

// The maker is a member, so it is destroyed before the QObject base deletes the movements
// component the maker refers to.
TqpCalcularStock::~TqpCalcularStock() = default;

void TqpCalcularStock::SetDimVariantes(int dimensiones)
{
    // An unchanged value keeps the prepared query. A new one changes which conditions the SQL
    // holds, not just their values, so the query must be built again.
    if (dimensiones == m_dimVariantes) return;
    m_dimVariantes = dimensiones;
    m_prepared = false;
}

void TqpCalcularStock::SetFiltroFecha(const QString& filtro)
{
    if (filtro == m_filtroFecha) return;
    m_filtroFecha = filtro;
    m_prepared = false;
}

void TqpCalcularStock::SetFiltroLote(const QString& filtro)
{
    if (filtro == m_filtroLote) return;
    m_filtroLote = filtro;
    m_prepared = false;
}

void TqpCalcularStock::SetFiltroFechaCaducidad(const QString& filtro)
{
    if (filtro == m_filtroCaducidad) return;
    m_filtroCaducidad = filtro;
    m_prepared = false;
}

// Builds the summing query from the current filters and dimensions. The flag goes down first and
// up only at the end, so a filter text that is refused leaves the object unprepared and the next
// Calcular tries again.
void TqpCalcularStock::Preparar()
{
    m_prepared = false;
    m_maker = NewMaker(m_connection, m_movimientos);
    TkxQueryMaker& maker = *m_maker;
    AddColumns(maker, {"Producto", "Almacen"});
    maker.Columns.AddExpression(QStringLiteral("Stock"), kStockSum, QStringLiteral("Stock"), TFieldType::BCD)->Aggregate =
        true;
    AddCondition(maker, "Producto", QStringLiteral("= :Param_Codigo"));
    AddCondition(maker, "Almacen", QStringLiteral("= :Param_Almacen"));
    AddFilter(maker, "NumeroSerie", m_filtroLote);
    AddFilter(maker, "FechaCaducidad", m_filtroCaducidad);
    AddFilter(maker, "Fecha", m_filtroFecha);
    // One condition per dimension in use: with 2, Atributo1 and Atributo2 are fixed and the sum
    // covers all values of Atributo3.
    if (m_dimVariantes > 0) AddCondition(maker, "Atributo1", QStringLiteral("= :Param_Atributo1"));
    if (m_dimVariantes > 1) AddCondition(maker, "Atributo2", QStringLiteral("= :Param_Atributo2"));
    if (m_dimVariantes > 2) AddCondition(maker, "Atributo3", QStringLiteral("= :Param_Atributo3"));
    // Both grouped columns are fixed by the conditions above, so there is one group at most, and
    // none at all when no movement matches.
    maker.GroupBy.Add(kMovimientos, QStringLiteral("Producto"));
    maker.GroupBy.Add(kMovimientos, QStringLiteral("Almacen"));
    maker.Prepare();
    m_prepared = true;
}

// Empty until the first preparation. After a filter change it still gives the previous text, until
// Calcular prepares again.
QString TqpCalcularStock::SQLText() const
{
    return m_maker ? m_maker->GetQuery()->SQLText() : QString();
}

// Prepares if needed, binds the current product, warehouse and attributes, and reruns the query.
// These can change between calls without a rebuild.
void TqpCalcularStock::Calcular()
{
    if (!m_prepared) Preparar();
    TkxQuery& query = *m_maker->GetQuery();
    query.ParamByName(QStringLiteral("Param_Codigo")).SetAsString(Producto);
    query.ParamByName(QStringLiteral("Param_Almacen")).SetAsString(Almacen);
    const QString atributos[] = {Atributo1, Atributo2, Atributo3};
    // The limit of 3 matches the conditions Preparar can add, so only parameters present in the
    // query are bound; a dimension count of 5 behaves as 3.
    for (int i = 0; i < std::min(m_dimVariantes, 3); ++i)
        query.ParamByName(QStringLiteral("Param_Atributo%1").arg(i + 1)).SetAsString(atributos[i]);
    RerunQuery(query);
    // Product and warehouse are fixed: one row at most.
    m_stock = Money();
    // With no matching movements the loop does not run and the stock stays at the zero just set,
    // not at the previous product's figure.
    for (query.First(); !query.Eof(); query.Next()) m_stock = query.FieldByName(QStringLiteral("Stock"))->AsCurrency();
}

// ------------------------------------------------------------ TqmRecorridoMovimientos

TqmRecorridoMovimientos::TqmRecorridoMovimientos(QObject* owner)
    : QObject(owner), m_connection(OwnConnection(this, false)), m_movimientos(NewMovimientos(this, m_connection))
{
}

TqmRecorridoMovimientos::~TqmRecorridoMovimientos() = default;

void TqmRecorridoMovimientos::SetFiltroAlmacen(const QString& filtro)
{
    m_filtroAlmacen = filtro;
    m_prepared = false;
}

// Drops the built query; the maker is closed before it is destroyed. It can be called when nothing
// has been built.
void TqmRecorridoMovimientos::Despreparar()
{
    m_prepared = false;
    if (m_maker) m_maker->Close();
    m_maker.reset();
}

// The common build for the walkers: the columns in the given order, the product as a parameter,
// the caller's own filters, the warehouse filter and the date order. The position of each name in
// the column list is the index the Calcular methods read, so changing a list means changing those
// indexes too.
void TqmRecorridoMovimientos::Construir(std::initializer_list<const char*> columnas,
                                        const std::function<void(TkxQueryMaker&)>& filtros)
{
    Despreparar();
    m_maker = NewMaker(m_connection, m_movimientos);
    TkxQueryMaker& maker = *m_maker;
    AddColumns(maker, columnas);
    AddCondition(maker, "Producto", QStringLiteral("= :Param_Codigo"));
    filtros(maker);
    AddFilter(maker, "Almacen", m_filtroAlmacen);
    OrderByDate(maker);
    maker.Prepare();
    // Reached only if the maker accepted every filter text, so a failed build is never walked.
    m_prepared = true;
}

// Needs a built maker, so the Calcular methods prepare first. It only binds the product; the
// cursor is what runs the query.
TkxQuery& TqmRecorridoMovimientos::Consulta()
{
    TkxQuery& query = *m_maker->GetQuery();
    query.ParamByName(QStringLiteral("Param_Codigo")).SetAsString(Producto);
    return query;
}

// ------------------------------------------------------------ TqmProductoStockValorado

TqmProductoStockValorado::TqmProductoStockValorado(QObject* owner) : TqmRecorridoMovimientos(owner) {}

TqmProductoStockValorado::~TqmProductoStockValorado() = default;

void TqmProductoStockValorado::SetFiltroFecha(const QString& filtro)
{
    m_filtroFecha = filtro;
    MarcarCambio();
}

void TqmProductoStockValorado::Preparar()
{
    // Columns 0 to 4; the order adds Fecha as column 5.
    Construir({"Producto", "Tipo", "Unidades", "Importe", "PrecioNeto"},
              [this](TkxQueryMaker& maker) { AddFilter(maker, "Fecha", m_filtroFecha); });
}

namespace {

// A figure raised by the percentage: below 1 as it is; with decimals to
// four decimals; a whole figure to a whole figure (1 when it comes out
// below 0).
Money Ajustar(const Money& valor, const Money& porcentaje)
{
    // Zero and negative figures also leave here unchanged. Above that, at 10 per cent 2.5 becomes
    // 2.75, while 12 gives 13.2 and is rounded to 13 because it was whole.
    if (valor < Money::FromInt(1)) return valor;
    const Money ajustado = valor * (Money::FromInt(1) + porcentaje / 100);
    if (valor.Units() % Money::Scale != 0) return ajustado;
    const Money entero = ajustado.Rounded(0);
    return entero < Money() ? Money::FromInt(1) : entero;
}

} // namespace

// Walks the product's movements from the oldest, keeping the running stock and the unit cost as it
// goes. Exits change the stock but not the cost. At average cost, 10 units at 2 followed by 10 at
// 4 give (10 x 4 + 10 x 2) / 20 = 3, and a later exit of 5 leaves it at 3. A previous stock below
// 1 has no weight: the next positive entry sets the average to its own price.
void TqmProductoStockValorado::Calcular()
{
    if (!Preparado()) Preparar();
    // The results are members, so they must start from zero or the previous product's figures
    // would be added in.
    Entradas = Salidas = Coste = Money();
    RoturasStock = 0;
    Money stock, ultimo, medio;
    TCursorAdelante movimientos(*Connection(), Consulta());
    while (movimientos.Next()) {
        const Money u = movimientos.Value(2).ToMoney();
        // The stock before this movement, which is the weight of the old average in the formula
        // below.
        const Money s = stock;
        if (movimientos.Value(1).ToInt() == 1) {
            Salidas += u;
            stock = s - u;
        } else {
            const Money precio = movimientos.Value(4).ToMoney();
            if (ValorarA == kCosteUltimo) {
                // Entries with zero or negative units do not change the last cost.
                if (u > Money()) ultimo = precio;
            } else if (s >= Money::FromInt(1)) {
                // The average of what there was and what comes in.
                medio = s + u > Money() ? (u * precio + s * medio) / (s + u) : precio;
            } else if (u > Money()) {
                // The stock had run out: the average starts again.
                medio = precio;
            }
            Entradas += u;
            stock = s + u;
        }
        // Counts every movement that leaves the stock at zero or below, not only the one that
        // first takes it there: a stock of 2 followed by two exits of 2 goes 0, -2 and counts
        // twice.
        if (stock <= Money()) ++RoturasStock;
    }
    Coste = ValorarA == kCosteUltimo ? ultimo : medio.Rounded(4);
    // Applied after the walk, so cost and shortages come from the real movements. Entries and
    // exits are raised separately: 100 and 40 at 10 per cent become 110 and 44, a difference of 66
    // instead of 60.
    if (!PorcAjusteStock.IsZero() && Entradas - Salidas > Money()) {
        Entradas = Ajustar(Entradas, PorcAjusteStock);
        Salidas = Ajustar(Salidas, PorcAjusteStock);
    }
}

Money TqmProductoStockValorado::Valor(const Money& unidades) const
{
    // The test looks at the product's stock, not at the units passed in, so with a negative stock
    // the entries and exits are also valued at zero unless negatives are to be valued.
    if (Stock() < Money() && !ValorarNegativos) return {};
    return unidades * Coste;
}

Money TqmProductoStockValorado::ValorStock() const { return Valor(Stock()); }
Money TqmProductoStockValorado::ValorEntradas() const { return Valor(Entradas); }
Money TqmProductoStockValorado::ValorSalidas() const { return Valor(Salidas); }

// ------------------------------------------------------------ TqmProductoRoturasStock

TqmProductoRoturasStock::TqmProductoRoturasStock(QObject* owner) : TqmRecorridoMovimientos(owner) {}

TqmProductoRoturasStock::~TqmProductoRoturasStock() = default;

void TqmProductoRoturasStock::SetPeriodo(const QString& periodo)
{
    // The name is turned into two dates; a side that comes out invalid leaves the period open
    // there. The query is marked as changed because the end date is written into its filter.
    m_periodo = periodo;
    TextToDateRange(PeriodNameToDateRangeText(periodo), FechaDesde, FechaHasta);
    MarcarCambio();
}

// Only the end of the period limits the query. The start is left to Calcular, which needs the
// earlier movements to know the stock the period opens with.
void TqmProductoRoturasStock::Preparar()
{
    Construir({"Producto", "Tipo", "Unidades", "Fecha"}, [this](TkxQueryMaker& maker) {
        if (FechaHasta.isValid())
            AddFilter(maker, "Fecha",
                      QStringLiteral("..") +
                          FormatDateTime(FormatSettings().ShortDateFormat, QDateTime(FechaHasta, QTime(0, 0))));
    });
}

// Adds up the stock from the first movement and counts those within the period that leave it at
// zero or below. With 10 in before the period and 4 out within it, the stock is 6 and nothing
// counts; starting at the period, the same exit would give -4 and a false shortage.
void TqmProductoRoturasStock::Calcular()
{
    if (!Preparado()) Preparar();
    Roturas = 0;
    Money stock;
    TCursorAdelante movimientos(*Connection(), Consulta());
    while (movimientos.Next()) {
        const Money u = movimientos.Value(2).ToMoney();
        stock += movimientos.Value(1).ToInt() == 1 ? -u : u;
        // Before the period a movement only moves the running stock.
        const QDate fecha = movimientos.Value(3).ToDateTime().date();
        if (!(FechaDesde.isValid() && fecha < FechaDesde) && stock <= Money()) ++Roturas;
    }
}

// ------------------------------------------------------------ TqpLotesDisponibles

namespace {

TkxQuery* NewQuery(QObject* owner, TkxConnection* connection, const QStringList& lines)
{
    auto* query = new TkxQuery(owner);
    // Without a connection from the caller, the query gets a read-only one belonging to the same
    // owner.
    query->SetConnection(connection ? connection : OwnConnection(owner, true));
    query->SetSQL(lines);
    return query;
}

} // namespace

// The batches' stock read from the kept totals: one row per batch group,
// whatever the movements.
TqpLotesDisponibles::TqpLotesDisponibles(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(NewQuery(
          this, connection,
          {QStringLiteral("SELECT\tT.Almacen,  T.NumeroSerie, T.FechaCaducidad,"),
           QStringLiteral("       ") + kStockSum + QStringLiteral(" AS Stock"),
           QStringLiteral("FROM VistaProductosStocks T"),
           QStringLiteral("LEFT JOIN Almacenes ON (T.Empresa = Almacenes.Empresa AND T.Almacen = Almacenes.Codigo)"),
           QStringLiteral("WHERE T.Empresa = :PARAM_EMPRESA"), QStringLiteral("       AND T.Producto = :PARAM_PRODUCTO"),
           QStringLiteral("       AND T.Almacen = :PARAM_ALMACEN"),
           QStringLiteral("       AND T.FechaCaducidad >= :PARAM_FECHACADUCIDAD"),
           QStringLiteral("       AND T.NumeroSerie <> ''"), QStringLiteral("       AND Almacenes.Activo = 1"),
           QStringLiteral("GROUP BY T.Almacen, T.NumeroSerie, T.FechaCaducidad"),
           QStringLiteral("HAVING ") + kStockSum + QStringLiteral(" <> 0"),
           QStringLiteral("ORDER BY T.FechaCaducidad ASC, T.NumeroSerie, T.Almacen")}))
{
}

TqpLotesDisponibles::~TqpLotesDisponibles() = default;

// Gives the batches of an active warehouse with stock other than zero, negative included, that
// expire on the given date or later, the earliest first. The query belongs to this object and the
// next call reruns it, so the caller must finish with the rows before then and must not delete it.
TkxQuery* TqpLotesDisponibles::Open(const QString& almacen, const QString& producto, const QDateTime& fechaCaducidad)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
    m_query->ParamByName(QStringLiteral("PARAM_FECHACADUCIDAD")).SetValue(Variant(fechaCaducidad));
    RerunQuery(*m_query);
    return m_query;
}

// ------------------------------------------------------------ TqpLotesBloqueado

namespace {

QString MensajeLoteBloqueado(const QString& motivo, const QString& lote, const QDateTime& fechaCaducidad)
{
    return QStringLiteral("LOTE BLOQUEADO. Motivo: ") + motivo + QStringLiteral("\r\n") + QStringLiteral("Lote: ") + lote +
           QStringLiteral(" Fecha Caducidad: ") + FormatDateTime(FormatSettings().ShortDateFormat, fechaCaducidad);
}

} // namespace

TqpLotesBloqueado::TqpLotesBloqueado(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(NewQuery(this, connection,
                       {QStringLiteral("SELECT Motivo"), QStringLiteral("FROM ProductosLotes"),
                        QStringLiteral("WHERE Empresa = :PARAM_EMPRESA"), QStringLiteral("       AND Producto = :PARAM_PRODUCTO"),
                        QStringLiteral("       AND Lote = :PARAM_LOTE"),
                        QStringLiteral("       AND FechaCaducidad = :PARAM_FECHACADUCIDAD"),
                        QStringLiteral("       AND Bloqueado <> 0")}))
{
}

TqpLotesBloqueado::~TqpLotesBloqueado() = default;

// Tells whether the batch is blocked and, if so, puts the reason in mensaje, which is otherwise
// left empty. Normally each call asks the database; during a pass (SetPasada) the first call loads
// all the company's blocked batches and the later ones only look them up.
bool TqpLotesBloqueado::Check(const QString& producto, const QString& lote, const QDateTime& fechaCaducidad,
                              QString& mensaje)
{
    mensaje.clear();
    QString motivo;
    if (m_pasada) {
        const auto clave = [](const QString& p, const QString& l, const QDateTime& f) {
            // The separator keeps the parts distinct: product A1 with batch 2 and product A with
            // batch 12 would otherwise give the same key.
            return p + QChar(0x1f) + l + QChar(0x1f) + QString::number(f.toMSecsSinceEpoch());
        };
        // Filled through a local table, so a read that fails leaves nothing half loaded and the
        // next call reads again. Blocks made or lifted after the load are not seen during the
        // pass.
        if (!m_bloqueados) {
            QHash<QString, QString> bloqueados;
            for (const VariantList& fila :
                 KxPreparedRows(m_query->RequireConnection(),
                                QStringLiteral("SELECT Producto, Lote, FechaCaducidad, Motivo FROM ProductosLotes WHERE Empresa = :EMPRESA "
                                               "AND Bloqueado <> 0"),
                                {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}}))
                if (!fila.value(2).IsNull())
                    bloqueados.insert(clave(fila.value(0).ToString(), fila.value(1).ToString(), fila.value(2).ToDateTime()),
                                      fila.value(3).ToString());
            m_bloqueados = std::move(bloqueados);
        }
        // Rows without an expiry date were left out of the table, just as the query's equality
        // never matches a null date.
        if (!fechaCaducidad.isValid()) return false;
        const auto it = m_bloqueados->constFind(clave(producto, lote, fechaCaducidad));
        if (it == m_bloqueados->constEnd()) return false;
        motivo = *it;
    } else {
        m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
        m_query->ParamByName(QStringLiteral("PARAM_LOTE")).SetAsString(lote);
        m_query->ParamByName(QStringLiteral("PARAM_FECHACADUCIDAD")).SetValue(Variant(fechaCaducidad));
        RerunQuery(*m_query);
        if (m_query->IsEmpty()) return false;
        motivo = m_query->Fields()[0]->AsString();
    }
    mensaje = MensajeLoteBloqueado(motivo, lote, fechaCaducidad);
    return true;
}

// The check for the moment of writing: it reads the row itself, not the table kept for a pass. A
// row lock lasts until the transaction ends, so the caller needs one open on this connection that
// also covers its write.
bool LoteBloqueadoAlEscribir(TkxConnection& connection, const QString& producto, const QString& lote,
                             const QDateTime& fechaCaducidad, QString& mensaje)
{
    mensaje.clear();
    // The row is locked whether blocked or not: a block is an update of it.
    const QList<VariantList> filas = KxPreparedRows(
        connection,
        QStringLiteral("SELECT Bloqueado, Motivo FROM ProductosLotes WHERE Empresa = :EMPRESA AND Producto = :PRODUCTO AND "
                       "Lote = :LOTE AND FechaCaducidad = :CADUCIDAD") +
            connection.Dialect().ForUpdate(),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
         {QStringLiteral("PRODUCTO"), Variant(producto)},
         {QStringLiteral("LOTE"), Variant(lote)},
         {QStringLiteral("CADUCIDAD"), Variant(fechaCaducidad)}});
    // A batch with no row in ProductosLotes counts as not blocked, and then there is no row to
    // lock either.
    if (filas.isEmpty() || filas.first().value(0).ToInt() == 0) return false;
    mensaje = MensajeLoteBloqueado(filas.first().value(1).ToString(), lote, fechaCaducidad);
    return true;
}

void TqpLotesBloqueado::SetPasada(bool valor)
{
    m_pasada = valor;
    // Done even when the value is unchanged, so calling it again with true starts a new pass with
    // freshly read blocks.
    m_bloqueados.reset();
}

// ------------------------------------------------------------ TqpProductosRestringidos2

TqpProductosRestringidos2::TqpProductosRestringidos2(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(NewQuery(this, connection,
                       {QStringLiteral("SELECT\tCodigo"), QStringLiteral("FROM Productos"),
                        QStringLiteral("WHERE Productos.Empresa = :PARAM_EMPRESA AND Productos.AccesoRestringido = 1")}))
{
}

TqpProductosRestringidos2::~TqpProductosRestringidos2() = default;

// Takes the company as an argument instead of using the current one. The codes come in no set
// order, and the next call replaces the rows of the same query.
TkxQuery* TqpProductosRestringidos2::Open(int empresa)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    RerunQuery(*m_query);
    return m_query;
}

} // namespace stock
