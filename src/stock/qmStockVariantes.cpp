/*
 * Sums a product's stock by variant in the database and answers from the grouped rows. One reader
 * loads the groups of every warehouse with Abrir and then serves any combination of warehouse and
 * attributes from memory, adding up each kind of combination the first time it is asked for;
 * Cerrar drops all of it. The other returns the groups over all warehouses as a list. The check at
 * the end uses that list, after the product's variant keys, to stop when an attribute value is
 * still in use.
 */
#include "stock/qmStockVariantes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "products/dmProductosVariantes.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

// The constructors call this from their initializer lists with `this` as owner, which works
// because the QObject base is built before the members.
TkxQuery* MakeStockQuery(QObject* owner, TkxConnection* connection, const QStringList& lines)
{
    auto* query = new TkxQuery(owner);
    query->SetConnection(connection ? connection : MainConnection());
    query->SetSQL(lines);
    return query;
}

// The given values of a set joined (unit separator between them).
QString JoinGiven(const std::array<QString, 4>& values, int mask)
{
    QString key;
    // Bit 0 stands for the warehouse and bits 1 to 3 for the attributes: mask 5 with "01", "S",
    // "Rojo" and "" joins "01" and "Rojo" and skips "S".
    for (int i = 0; i < 4; ++i) {
        if (!(mask & (1 << i))) continue;
        key += values[static_cast<size_t>(i)];
        // Without the separator, "A" with "BC" and "AB" with "C" would share one key and their
        // stocks would be added together.
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

// ------------------------------------------------------------ TqmStockProductoPorVariantes

TqmStockProductoPorVariantes::TqmStockProductoPorVariantes(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeStockQuery(this, connection,
                        {QStringLiteral("SELECT Almacen, Atributo1, Atributo2, Atributo3,"),
                         QStringLiteral("  ") + kStockSum + QStringLiteral(" AS Stock"),
                         QStringLiteral("FROM VistaProductosStocks"), QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND"),
                         QStringLiteral("\t    Producto = :PARAM_PRODUCTO "),
                         QStringLiteral("GROUP BY Almacen, Atributo1, Atributo2, Atributo3"),
                         QStringLiteral("ORDER  BY Almacen, Atributo1, Atributo2, Atributo3")}))
{
}

TqmStockProductoPorVariantes::~TqmStockProductoPorVariantes() = default;

void TqmStockProductoPorVariantes::Abrir(int empresa, const QString& producto)
{
    if (producto.trimmed().isEmpty()) return;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    // Clearing waits until the query has run, so an exception there leaves the earlier rows whole.
    // The sums must go with the rows, or GetStock would answer with the previous product's
    // figures.
    Cerrar();
    m_rows.reserve(static_cast<size_t>(m_query->RecordCount()));
    const QList<TField*>& f = m_query->Fields();
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        m_rows.push_back({{f[0]->AsString(), f[1]->AsString(), f[2]->AsString(), f[3]->AsString()}, f[4]->AsCurrency()});
    // The rows are copied by now, so GetStock never needs the query.
    m_query->Close();
}

Money TqmStockProductoPorVariantes::GetStock(const QString& almacen, const QString& atributo1,
                                             const QString& atributo2, const QString& atributo3) const
{
    // An empty argument means "whatever its value", not "blank attribute": only the values given
    // narrow the sum.
    const std::array<QString, 4> given{almacen, atributo1, atributo2, atributo3};
    int mask = 0;
    for (int i = 0; i < 4; ++i)
        if (!given[static_cast<size_t>(i)].isEmpty()) mask |= 1 << i;
    if (mask == 0) {
        Money total;
        for (const TRow& row : m_rows) total += row.Stock;
        return total;
    }
    // The mask runs from 1 to 15 here, and each one has its own hash, so keys made from different
    // columns cannot meet. This const method fills them on demand.
    QHash<QString, Money>& sums = m_sums[static_cast<size_t>(mask)];
    // With rows 01/S 5, 01/M 3 and 02/S 2, asking for warehouse 01 alone (mask 1) builds 01 = 8
    // and 02 = 2 and returns 8; later calls with mask 1 only look up.
    if (!m_built[static_cast<size_t>(mask)]) {
        for (const TRow& row : m_rows) sums[JoinGiven(row.Keys, mask)] += row.Stock;
        m_built[static_cast<size_t>(mask)] = true;
    }
    // A combination that no row has gives zero; the match is exact, letter case included.
    return sums.value(JoinGiven(given, mask));
}

void TqmStockProductoPorVariantes::Cerrar()
{
    m_rows.clear();
    // The sums and their flags are reset together: a flag left set over an emptied hash would make
    // GetStock return zero after the next Abrir.
    for (auto& sums : m_sums) sums.clear();
    m_built.fill(false);
}

// ------------------------------------------------------------ TqzGetStockVariantes

TqzGetStockVariantes::TqzGetStockVariantes(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeStockQuery(this, connection,
                        {QStringLiteral("SELECT Atributo1, Atributo2, Atributo3, ") + kStockSum + QStringLiteral(" AS Stock"),
                         QStringLiteral("FROM VistaProductosStocks"), QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND"),
                         QStringLiteral("\t    Producto = :PARAM_PRODUCTO"),
                         QStringLiteral("GROUP BY Atributo1, Atributo2, Atributo3")}))
{
}

TqzGetStockVariantes::~TqzGetStockVariantes() = default;

// Each group is summed over all warehouses, and groups whose sum is zero are returned too, so
// callers must test Stock themselves.
QList<TStockVariante> TqzGetStockVariantes::Execute(int empresa, const QString& producto)
{
    QList<TStockVariante> result;
    if (producto.trimmed().isEmpty()) return result;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    const QList<TField*>& f = m_query->Fields();
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        result.append({f[0]->AsString(), f[1]->AsString(), f[2]->AsString(), f[3]->AsCurrency()});
    return result;
}

// ------------------------------------------------------------ CheckAtributoVarianteLibre

void CheckAtributoVarianteLibre(TkxConnection* connection, int empresa, const QString& producto, int dimension,
                                const QString& valor)
{
    // A dimension outside 1 to 3 or a blank value passes without a read; the range also keeps the
    // index `dimension - 1` within the three parts of a key.
    if (dimension < 1 || dimension > 3 || valor.trimmed().isEmpty()) return;
    TkxConnection* conn = connection ? connection : MainConnection();
    {
        // The keys come first, so a value found in one stops the call whatever its stock.
        TkxQuery claves;
        claves.SetConnection(conn);
        claves.SetSQL({QStringLiteral("SELECT ClaveVariante FROM ProductosVariantesPrecios"),
                       QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND CodProducto = :PARAM_PRODUCTO")});
        claves.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
        claves.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
        claves.Open();
        for (claves.First(); !claves.Eof(); claves.Next()) {
            // The key's own value of the dimension: S is not part of XS:Rojo.
            const std::array<QString, 3> partes = products::SplitClaveVariante(claves.Fields()[0]->AsString());
            if (partes[static_cast<size_t>(dimension - 1)].compare(valor.trimmed(), Qt::CaseInsensitive) == 0)
                RaiseStop(kAtributoConPropiedades);
        }
    }
    TqzGetStockVariantes stock(nullptr, conn);
    for (const TStockVariante& grupo : stock.Execute(empresa, producto)) {
        const QString& propio = dimension == 1 ? grupo.Atributo1 : dimension == 2 ? grupo.Atributo2 : grupo.Atributo3;
        // Groups are tested one by one and not as a total: for S, a group S/Rojo of 4 stops the
        // call even if S/Azul holds -4. Negative stock stops it as well.
        if (propio.compare(valor.trimmed(), Qt::CaseInsensitive) == 0 && !grupo.Stock.IsZero()) RaiseStop(kAtributoConStock);
    }
}

} // namespace stock
