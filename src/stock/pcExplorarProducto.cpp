/*
 * Answers a filter by product, lot, warehouse and attributes with a list of coded lines: a stock
 * block that ends in the shortage, then the movements by origin. ExplorarProducto trims and checks
 * the filter, runs its figures through TConsulta, and fills the list in display order with Linea
 * and Unidades. The stock block needs a product, while the movements can also be asked for by lot
 * alone. ColorLineaExplorar works apart from the queries and picks a colour from a line's code,
 * indentation and figures.
 */
#include "stock/pcExplorarProducto.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "products/dmProductos.h"
#include "stock/stockSchema.h"

#include <map>
#include <memory>

namespace stock {

const QString kExplorarSinFiltro = QStringLiteral("Debe rellenar el Código del Producto o el Número de Lote");
const QString kExplorarNoExiste = QStringLiteral("No existe este Producto");
const QString kExplorarSinOrigen = QStringLiteral("No se ha definido el Origen: ");

namespace {

using T = TFieldType;

// Which of the filter's conditions a statement takes.
enum TCondiciones { ConLote = 1, ConVariante = 2 };

// One statement: its lines, then each condition whose filter value is
// given, on a line of its own, in the order product, lot, warehouse,
// attributes 1 to 3; every value bound.
class TConsulta {
public:
    // Builds, binds and opens the statement, so the rows are ready once the object exists. The
    // caller's lines must already end in a WHERE with PAM_EMPRESA, because the added conditions
    // start with AND. A lot or attribute that condiciones does not admit is ignored without an
    // error, so the caller decides whether the figure still makes sense for that filter.
    TConsulta(TkxConnection& connection, int empresa, const TFiltroExplorar& filtro, const QStringList& lines,
              int condiciones, const QStringList& cola, std::vector<TFieldType> tipos)
        : m_query(std::make_unique<TkxQuery>())
    {
        QStringList sql = lines;
        struct TCond {
            const char* line;
            const char* param;
            const QString& value;
            bool used;
        };
        const TCond conds[] = {
            {"AND Producto = :PAM_PRODUCTO", "PAM_PRODUCTO", filtro.Producto, true},
            {"AND NumeroSerie = :PAM_LOTE", "PAM_LOTE", filtro.Lote, (condiciones & ConLote) != 0},
            {"AND Almacen = :PAM_ALMACEN", "PAM_ALMACEN", filtro.Almacen, true},
            {"AND Atributo1 = :PAM_ATRIBUTO1", "PAM_ATRIBUTO1", filtro.Atributo1, (condiciones & ConVariante) != 0},
            {"AND Atributo2 = :PAM_ATRIBUTO2", "PAM_ATRIBUTO2", filtro.Atributo2, (condiciones & ConVariante) != 0},
            {"AND Atributo3 = :PAM_ATRIBUTO3", "PAM_ATRIBUTO3", filtro.Atributo3, (condiciones & ConVariante) != 0},
        };
        // Remembers which conditions entered the SQL, so that the loop further down binds just the
        // parameters that exist in it. The pointers lead into the local conds array and are not
        // kept after the constructor.
        QList<const TCond*> bound;
        for (const TCond& c : conds)
            if (c.used && !c.value.isEmpty()) {
                sql << QString::fromLatin1(c.line);
                bound << &c;
            }
        // The tail goes after the conditions because a GROUP BY has to follow the complete WHERE.
        sql << cola;
        m_query->SetConnection(&connection);
        m_query->SetColumnTypes(std::move(tipos));
        m_query->SetSQL(sql);
        m_query->ParamByName(QStringLiteral("PAM_EMPRESA")).SetAsInteger(empresa);
        for (const TCond* c : bound) m_query->ParamByName(QString::fromLatin1(c->param)).SetAsString(c->value);
        m_query->Open();
    }
    TkxQuery& Query() { return *m_query; }
    // The sum of a column over the rows (NULL counts 0).
    Money Suma(int column)
    {
        // Starts from First, so it can be called again for another column of the same open query,
        // as produccion does.
        Money total;
        for (m_query->First(); !m_query->Eof(); m_query->Next()) total += m_query->Fields()[column]->AsCurrency();
        return total;
    }

private:
    std::unique_ptr<TkxQuery> m_query;
};

const QString kWhereEmpresa = QStringLiteral(" WHERE Empresa = :PAM_EMPRESA");

void Linea(QList<TLineaExplorar>& lineas, int codigo, const char* descripcion)
{
    TLineaExplorar l;
    l.Codigo = codigo;
    l.Descripcion = QString::fromUtf8(descripcion);
    lineas << l;
}

// Writes to the line added last, so it must follow its Linea call directly; the list may not be
// empty.
void Unidades(QList<TLineaExplorar>& lineas, Money unidades)
{
    lineas.last().ConUnidades = true;
    lineas.last().Unidades = unidades;
}

} // namespace

const TLineaExplorar* TResultadoExplorar::Linea(int codigo) const
{
    for (const TLineaExplorar& l : Lineas)
        if (l.Codigo == codigo) return &l;
    return nullptr;
}

TResultadoExplorar ExplorarProducto(TkxConnection& connection, int empresa, const TFiltroExplorar& dado)
{
    // Works on a trimmed copy, because TConsulta adds a condition for any admitted value that is
    // not empty: a lot of two spaces would otherwise become a condition.
    TFiltroExplorar filtro = dado;
    for (QString* v : {&filtro.Producto, &filtro.Almacen, &filtro.Lote, &filtro.Atributo1, &filtro.Atributo2, &filtro.Atributo3})
        *v = v->trimmed();
    if (filtro.Producto.isEmpty() && filtro.Lote.isEmpty()) throw EkxException(kExplorarSinFiltro);

    TResultadoExplorar r;
    QList<TLineaExplorar>& lineas = r.Lineas;
    if (!filtro.Producto.isEmpty()) {
        // A restricted product is hidden from a user without the right.
        TkxQuery producto;
        producto.SetConnection(&connection);
        producto.SetSQL({QStringLiteral("SELECT Nombre, AccesoRestringido FROM Productos"),
                         QStringLiteral("WHERE Empresa = :PAM_EMPRESA AND Codigo = :PAM_PRODUCTO")});
        producto.ParamByName(QStringLiteral("PAM_EMPRESA")).SetAsInteger(empresa);
        producto.ParamByName(QStringLiteral("PAM_PRODUCTO")).SetAsString(filtro.Producto);
        producto.Open();
        if (producto.IsEmpty() || (products::SinAccesoRestringido() && producto.Fields()[1]->AsInteger() == 1))
            throw EkxException(kExplorarNoExiste);
        r.NombreProducto = producto.Fields()[0]->AsString();

        const bool conLote = !filtro.Lote.isEmpty();
        const bool conVariante = filtro.TieneVariante();
        // The leading spaces carry meaning: ColorLineaExplorar takes a description with fewer than
        // two of them as a heading.
        Linea(lineas, 10, " STOCK");
        Linea(lineas, 11, "     Actual");
        const Money stock = TConsulta(connection, empresa, filtro,
                                      {QStringLiteral("SELECT ") + kStockSum + QStringLiteral(" AS Stock"),
                                       QStringLiteral("FROM VistaProductosStocks"), kWhereEmpresa},
                                      ConLote | ConVariante, {}, {T::BCD})
                                .Suma(0);
        Unidades(lineas, stock);
        Money faltas = stock;
        // The queries in this block take no lot condition, so with a lot given they would set
        // figures for all lots against the stock of one.
        if (!conLote) {
            // The minimum is read without the attribute conditions, so it belongs to the product
            // as a whole and is left out of the balance for a variant. The production figures
            // below follow the same rule.
            if (!conVariante) {
                const Money minimo = TConsulta(connection, empresa, filtro,
                                               {QStringLiteral("SELECT StockMinimo "), QStringLiteral("FROM ProductosStocks"),
                                                kWhereEmpresa},
                                               0, {}, {T::BCD})
                                         .Suma(0);
                Linea(lineas, 12, "     Minímo");
                Unidades(lineas, minimo);
                faltas -= minimo;
            }
            const auto pendiente = [&](const char* view, int codigo, const char* descripcion) {
                TConsulta q(connection, empresa, filtro,
                            {QStringLiteral("SELECT Unidades, Lineas "), QStringLiteral("FROM ") + QString::fromLatin1(view),
                             kWhereEmpresa},
                            ConVariante, {}, {T::BCD, T::Largeint});
                Money unidades;
                qint64 lineasPdtes = 0;
                for (q.Query().First(); !q.Query().Eof(); q.Query().Next()) {
                    unidades += q.Query().Fields()[0]->AsCurrency();
                    lineasPdtes += q.Query().Fields()[1]->AsLargeInt();
                }
                Linea(lineas, codigo, descripcion);
                Unidades(lineas, unidades);
                lineas.last().ConRegistros = true;
                lineas.last().Registros = lineasPdtes;
                return unidades;
            };
            faltas -= pendiente("VistaProductosPdtServir", 13, "     Pendt. Servir");
            faltas += pendiente("VistaProductosPdtRecibir", 14, "     Pendt. Recibir");
            if (!conVariante) {
                // Gives what is still open: the first column's total less the second's. With 100
                // needed and 60 produced the result is 40. Unlike pendiente it adds no line, so
                // the caller does that.
                const auto produccion = [&](const char* columns, const char* view) {
                    TConsulta q(connection, empresa, filtro,
                                {QStringLiteral("SELECT ") + QString::fromLatin1(columns),
                                 QStringLiteral("FROM   ") + QString::fromLatin1(view), kWhereEmpresa},
                                0, {}, {T::BCD, T::BCD, T::BCD});
                    return q.Suma(0) - q.Suma(1);
                };
                const Money entrada = produccion("CantNecesaria, CantProducida, CantRechazo", "VistaProductosOPLanzadasEntrada");
                Linea(lineas, 15, "     Prev. Entrar de Producción");
                Unidades(lineas, entrada);
                faltas += entrada;
                const Money consumo = produccion("CantNecesaria, CantConsumida", "VistaProductosOPLanzadasConsumo");
                Linea(lineas, 16, "     Prev. Salir para Producción");
                Unidades(lineas, consumo);
                faltas -= consumo;
            }
            // A surplus is not a shortage: a balance of 7 is shown as 0, while -8 stays -8.
            if (faltas > Money()) faltas = Money();
            Linea(lineas, 17, "     Faltas");
            Unidades(lineas, faltas);
        }
        Linea(lineas, 0, " ");
    }

    // The movements by origin: one line per origin, the totals on 99.
    const int primera = static_cast<int>(lineas.size());
    // This line sits at index primera and receives the totals at the end. The lines after it carry
    // 100 plus the Origen value as their code; 108 stands between 102 and 103, so lines are found
    // by code and not by position.
    Linea(lineas, 99, " MOVIMIENTOS");
    Linea(lineas, 100, "     Entradas / Salidas");
    Linea(lineas, 101, "     Regularizaciones");
    Linea(lineas, 102, "     Traspasos");
    Linea(lineas, 108, "     Taller");
    Linea(lineas, 103, "     Producción");
    Linea(lineas, 104, "     Compras");
    Linea(lineas, 105, "     Ventas");
    // The flags are set before any row is read, so an origin without movements still shows its
    // zeros.
    for (int i = primera; i < lineas.size(); ++i) {
        lineas[i].ConRegistros = lineas[i].ConUnidades = lineas[i].ConImporte = true;
    }
    // Grouping by Tipo as well gives an origin separate rows for entries and exits, which suma
    // nets into one line. Lot and attributes apply here, unlike in the minimum and production
    // queries.
    TConsulta mov(connection, empresa, filtro,
                  {QStringLiteral("SELECT Origen, COUNT(*) AS Registros, %1 AS Importe, MAX(Fecha) AS Fecha, Tipo, SUM(Unidades) AS Unidades")
                       .arg(connection.Dialect().SumMoney(QStringLiteral("Importe"))),
                   QStringLiteral("FROM  Movimientos"), QStringLiteral("WHERE"), QStringLiteral("    Empresa = :PAM_EMPRESA")},
                  ConLote | ConVariante, {QStringLiteral("GROUP BY Origen, Tipo")},
                  {T::Smallint, T::Largeint, T::BCD, T::DateTime, T::Smallint, T::BCD});
    TLineaExplorar total;
    TkxQuery& q = mov.Query();
    // Counts add up in both directions, while units and amounts are subtracted for exits. An
    // origin with 3 entries of 50 units in total and 2 exits of 20 in total ends with 5 records
    // and 30 units. The date kept is the latest valid one.
    const auto suma = [](TLineaExplorar& l, qint64 n, const QDateTime& fecha, Money unidades, Money importe, bool entrada) {
        l.Registros += n;
        if (fecha.isValid() && (!l.Fecha.isValid() || fecha > l.Fecha)) l.Fecha = fecha;
        if (entrada) {
            l.Unidades += unidades;
            l.Importe += importe;
        } else {
            l.Unidades -= unidades;
            l.Importe -= importe;
        }
    };
    for (q.First(); !q.Eof(); q.Next()) {
        const int codigo = q.Fields()[0]->AsInteger() + 100;
        const qint64 n = q.Fields()[1]->AsLargeInt();
        const Money importe = q.Fields()[2]->AsCurrency();
        const QDateTime fecha = q.Fields()[3]->IsNull() ? QDateTime() : q.Fields()[3]->AsDateTime();
        const bool entrada = q.Fields()[4]->AsInteger() == 0;
        const Money unidades = q.Fields()[5]->AsCurrency();
        TLineaExplorar* linea = nullptr;
        // The search starts after primera, so a row can match neither the totals line nor the
        // stock block.
        for (int i = primera + 1; i < lineas.size(); ++i)
            if (lineas[i].Codigo == codigo) linea = &lineas[i];
        // An origin without a line is reported with its shifted code, so Origen 7 appears as 107,
        // and stays out of the totals. It gives one notice per row, hence two when it has both
        // entries and exits.
        if (!linea) {
            r.Avisos << kExplorarSinOrigen + QString::number(codigo);
            continue;
        }
        suma(*linea, n, fecha, unidades, importe, entrada);
        suma(total, n, fecha, unidades, importe, entrada);
    }
    TLineaExplorar& movimientos = lineas[primera];
    movimientos.Registros = total.Registros;
    movimientos.Fecha = total.Fecha;
    movimientos.Unidades = total.Unidades;
    movimientos.Importe = total.Importe;
    return r;
}

// The order of the tests matters: headings are settled first, then lines whose figures are all
// zero turn grey, and red is left for negative units in codes 11 to 17. Code 17 with -8 is red,
// while code 105 with -8 stays normal, since exits make movement units negative as a matter of
// course.
TColorExplorar ColorLineaExplorar(int codigo, const QString& descripcion, qint64 registros, Money importe, Money unidades)
{
    if (!descripcion.startsWith(QStringLiteral("  "))) return TColorExplorar::Normal;
    if (registros == 0 && importe == Money() && unidades == Money()) return TColorExplorar::Gris;
    if (codigo >= 11 && codigo <= 17 && unidades < Money()) return TColorExplorar::Rojo;
    return TColorExplorar::Normal;
}

} // namespace stock
