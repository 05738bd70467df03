/*
 * Joins several reads in memory to give one product's figures per active warehouse. The warehouse
 * statement fixes which warehouses appear and in what order; stock sums and last movement dates
 * are read once for the whole product into hashes keyed by warehouse code, then looked up row by
 * row. Pending figures come from one component, made with the object and asked again for each
 * warehouse. Writing is a separate path: the user's right and the column name are checked first,
 * then one planning column is edited or its row appended inside a transaction.
 */
#include "stock/qmStockAlmacenes.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "stock/dmMovimientos.h"

#include <QHash>

namespace stock {

const QString kSinPermisoProductos = QStringLiteral("No tiene permisos para modificar productos");

namespace {

// The rows of a statement, its :NAMES bound from `params`, its columns read
// as the types.
QList<VariantList> Filas(TkxConnection& conn, const QString& sql, const QHash<QString, Variant>& params,
                         const QList<TFieldType>& tipos)
{
    // Binding goes by position: parsed.Names gives the name behind each placeholder, and a name
    // that is not in `params` binds a default Variant instead of stopping.
    const TkxParsedSql parsed = ParseNamedParams(sql, conn.Dialect());
    std::unique_ptr<TkxDbStatement> st = conn.Driver().Prepare(parsed.Native);
    for (int i = 0; i < parsed.Names.size(); ++i) st->Bind(i, params.value(parsed.Names.at(i)));
    st->Execute();
    // `tipos` must follow the order of the select list, since types are declared and values read
    // by column index.
    for (int i = 0; i < tipos.size(); ++i) st->DeclareColumnType(i, tipos.at(i));
    QList<VariantList> out;
    while (st->Next()) {
        VariantList fila;
        for (int i = 0; i < st->ColumnCount(); ++i) fila << st->Value(i);
        out << fila;
    }
    return out;
}

// Gives zero for an empty value, such as StockMinimo where the left join found no row of the
// product.
Money Cifra(const Variant& v) { return v.IsEmpty() ? Money() : v.ToMoney(); }

} // namespace

TqzGetStockAlmacenes::TqzGetStockAlmacenes(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conn(connection ? connection : MainConnection())
{
    // Owned by this object and reused by every Execute; production is switched on because Execute
    // also reads the production figures.
    m_pendientes = CreateDataComponent<TdcProductosStocks>(this, m_conn);
    m_pendientes->SetMostrarProduccion(true);
}

QList<TStockAlmacen> TqzGetStockAlmacenes::Execute(int empresa, const QString& producto)
{
    QList<TStockAlmacen> out;
    if (producto.trimmed().isEmpty()) return out;
    const QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(empresa)}, {QStringLiteral("PRODUCTO"), Variant(producto)}};
    using T = TFieldType;
    // The product condition stands in the ON clause, not in the WHERE: there it would drop every
    // warehouse in which the product has no row.
    const QList<VariantList> almacenes =
        Filas(*m_conn,
              QStringLiteral("SELECT a.Codigo, a.Descripcion, a.Poblacion, s.Ubicacion, s.Ubicacion2, s.StockMinimo, s.CosteMedio "
                             "FROM Almacenes a LEFT JOIN ProductosStocks s ON s.Empresa = a.Empresa AND s.Almacen = a.Codigo "
                             "AND s.Producto = :PRODUCTO WHERE a.Empresa = :EMPRESA AND a.Activo = 1 ORDER BY a.Codigo"),
              params, {T::String, T::String, T::String, T::String, T::String, T::BCD, T::Float});
    // The stock of each warehouse from the kept totals, and its last movement.
    QHash<QString, Money> stocks;
    // Tipo 0 adds and any other Tipo subtracts: entries of 10 and 4 with an exit of 3 give 11. A
    // warehouse without rows gets no entry in the hash.
    for (const VariantList& f :
         Filas(*m_conn,
               QStringLiteral("SELECT Almacen, ") +
                   m_conn->Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END")) +
                   QStringLiteral(" FROM VistaProductosStocks WHERE Empresa = :EMPRESA AND Producto = :PRODUCTO GROUP BY Almacen"),
               params, {T::String, T::BCD}))
        stocks.insert(f.at(0).ToString(), Cifra(f.at(1)));
    QHash<QString, QDate> ultimos;
    for (const VariantList& f : Filas(*m_conn,
                                      QStringLiteral("SELECT Almacen, MAX(Fecha) FROM Movimientos WHERE Empresa = :EMPRESA "
                                                     "AND Producto = :PRODUCTO GROUP BY Almacen"),
                                      params, {T::String, T::DateTime}))
        if (!f.at(1).IsEmpty()) ultimos.insert(f.at(0).ToString(), f.at(1).ToDateTime().date());
    // A code missing from a hash yields the default value, so a warehouse without movements shows
    // zero stock and a null last date. Codes are matched by exact text.
    for (const VariantList& f : almacenes) {
        TStockAlmacen a;
        a.Almacen = f.at(0).ToString();
        a.Descripcion = f.at(1).IsEmpty() ? QString() : f.at(1).ToString();
        a.Poblacion = f.at(2).IsEmpty() ? QString() : f.at(2).ToString();
        a.Ubicacion = f.at(3).IsEmpty() ? QString() : f.at(3).ToString();
        a.Ubicacion2 = f.at(4).IsEmpty() ? QString() : f.at(4).ToString();
        a.StockMinimo = Cifra(f.at(5));
        a.CosteMedio = f.at(6).IsEmpty() ? 0 : f.at(6).ToDouble();
        a.StockActual = stocks.value(a.Almacen);
        a.UltimoMovimiento = ultimos.value(a.Almacen);
        const TPendientesStock p = m_pendientes->Pendientes(empresa, producto, a.Almacen);
        a.PdteServir = p.PdtServir;
        a.PdteRecibir = p.PdtRecibir;
        // A negative production still to come or to consume shows as 0.
        a.PdteEntrada = p.PdteEntradaProduccion < Money() ? Money() : p.PdteEntradaProduccion;
        a.PdtesSalida = p.PdteSalidaProduccion < Money() ? Money() : p.PdteSalidaProduccion;
        out << a;
    }
    return out;
}

void GuardarPlanificacionStock(TkxConnection& connection, int empresa, const QString& producto, const QString& almacen,
                               const QString& campo, const Variant& valor)
{
    // Both refusals come before the transaction starts, so a refused call reads and writes no row.
    const TkxSession& s = Session();
    if (s.UserLoggedIn && s.UserProductsRight != 0) throw EStop(kSinPermisoProductos);
    // The column name must match in letter case too, because the list compares case-sensitively:
    // "stockminimo" is refused.
    static const QStringList columnas{QStringLiteral("Ubicacion"), QStringLiteral("Ubicacion2"), QStringLiteral("StockMinimo")};
    if (!columnas.contains(campo)) throw EStop(QStringLiteral("Columna no editable: ") + campo);
    // The search for the row and its write share the transaction. The component has no owner, so
    // the unique_ptr frees it when the lambda ends, also on an exception.
    RunInTransaction(connection, [&] {
        std::unique_ptr<TdcProductosStocks> dc(CreateDataComponent<TdcProductosStocks>(nullptr, &connection));
        dc->CalcularCifras = false;
        if (dc->SelectByPKForCompany(empresa, VarArrayOf({Variant(producto), Variant(almacen)}))) {
            dc->Edit();
        } else {
            // A new row needs its company, product and warehouse set before Post, as they are the
            // key by which the next call finds it.
            dc->Append();
            dc->FieldByName(QStringLiteral("Empresa"))->SetAsInteger(empresa);
            dc->FieldByName(QStringLiteral("Producto"))->SetValue(producto);
            dc->FieldByName(QStringLiteral("Almacen"))->SetValue(almacen);
        }
        // Both branches meet here, and no other planning column is assigned: editing Ubicacion
        // leaves StockMinimo untouched by this function.
        dc->FieldByName(campo)->SetValue(valor);
        dc->Post();
    });
}

} // namespace stock
