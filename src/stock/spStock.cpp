/*
 * Answers the stock procedures with C++ functions that run on the connection of the call, taking
 * their inputs through In and giving results back through Out. The cost statement is one text with
 * a gap for its product condition, so the procedure for one product and the bulk reading of
 * CostesVenta share the same columns in the same order. RegisterStockProcedures ties each function
 * to the name it is called by.
 */
#include "stock/spStock.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "stock/qmStock.h"
#include "stock/spProductos.h"
#include "stock/qzRecalcularCostes.h"

#include <mutex>

namespace stock {

namespace {

// The input of the name as the procedure got it.
Variant In(TkxParams& params, const char* name)
{
    return params.ParamByName(QString::fromLatin1(name)).Value();
}

// Sets an output the caller asked for.
void Out(TkxParams& params, const char* name, const Variant& value)
{
    if (TkxParam* out = params.FindParam(QString::fromLatin1(name))) out->SetValue(value);
}

// The two costs of GetCosteVenta; its products follow (%1).
const QString kSqlCosteVenta = QStringLiteral(
    "SELECT COALESCE(S.CosteMedio, 0) AS CosteMedio, COALESCE(P.UltimoCoste, 0) AS UltimoCoste, P.Codigo FROM Productos P "
    "LEFT JOIN ProductosStocks S ON (S.Empresa = P.Empresa AND S.Producto = P.Codigo "
    "AND S.Almacen = :A) WHERE P.Empresa = :E AND P.Codigo %1");

void GetCosteVentaProc(TkxConnection& connection, TkxParams& params)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(kSqlCosteVenta.arg(QStringLiteral("= :P")));
    q.ParamByName(QStringLiteral("E")).SetValue(In(params, "@Empresa"));
    q.ParamByName(QStringLiteral("P")).SetValue(In(params, "@Producto"));
    q.ParamByName(QStringLiteral("A")).SetValue(In(params, "@Almacen"));
    q.Open();
    // The left join keeps a product that has no row in the warehouse, with its average cost turned
    // into 0, so an empty result means that the product itself was not found. Both outputs are set
    // to zero then too.
    const bool hay = !q.IsEmpty();
    Out(params, "@CosteMedio", hay ? Variant(q.Fields()[0]->AsFloat()) : Variant(0.0));
    Out(params, "@UltimoCoste", hay ? Variant(q.Fields()[1]->AsCurrency()) : Variant(Money()));
}

void GetProductoUnidadesPorMedidaProc(TkxConnection& connection, TkxParams& params)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT Cantidad FROM ProductosUnidadesMed WHERE Empresa = :E AND Producto = :P "
                                "AND UnidadMedida = :U"));
    q.ParamByName(QStringLiteral("E")).SetValue(In(params, "@Empresa"));
    q.ParamByName(QStringLiteral("P")).SetValue(In(params, "@Producto"));
    q.ParamByName(QStringLiteral("U")).SetValue(In(params, "@UnidadMedida"));
    q.Open();
    // A missing row and a null Cantidad both come out as zero, so the caller cannot tell one from
    // the other.
    Out(params, "@Cantidad", q.IsEmpty() || q.Fields()[0]->IsNull() ? Variant(Money()) : Variant(q.Fields()[0]->AsCurrency()));
}

// The cost recalculation of the company on the procedure's connection, of
// every movement or from the pending ones on.
void RecalcularGrupo(TkxConnection& connection, TkxParams& params, bool completo)
{
    TqzRecalcularCostes recalculo(nullptr, &connection);
    recalculo.Execute(In(params, "@Empresa").ToInt(), completo);
}

} // namespace

QHash<QString, Money> CostesVenta(TkxConnection& connection, int empresa, const QStringList& productos, const QString& almacen)
{
    QHash<QString, Money> costes;
    TkxQuery q;
    q.SetConnection(&connection);
    // The list goes into the parentheses first and the finished condition then fills the gap of
    // the statement.
    q.SetSQLText(kSqlCosteVenta.arg(QStringLiteral("IN (%1)").arg(ListaCodigosConsulta())));
    q.ParamByName(QStringLiteral("E")).SetAsInteger(empresa);
    // The warehouse is cut to 12 characters and each product below to 20, so a longer code is
    // looked up by its beginning.
    q.ParamByName(QStringLiteral("A")).SetAsString(almacen.left(12));
    QStringList codigos;
    for (const QString& p : productos) codigos << p.left(20);
    LeerPorCodigos(q, codigos, [&](TkxQuery& f) {
        // The key is the code as the row gives it (field 2), not the caller's text. The field
        // numbers follow the column order of kSqlCosteVenta.
        costes.insert(f.Fields()[2]->AsString(), CosteVenta(f.Fields()[0]->AsFloat(), f.Fields()[1]->AsCurrency()));
    });
    return costes;
}

void RegisterStockProcedures()
{
    static std::once_flag once;
    // Later calls find the flag set and do nothing; if a registration throws, the flag stays unset
    // and the next call runs them all again.
    std::call_once(once, [] {
        TkxDBStoredProc::Register(QStringLiteral("GetCosteVenta"), GetCosteVentaProc);
        TkxDBStoredProc::Register(QStringLiteral("GetProductoUnidadesPorMedida"), GetProductoUnidadesPorMedidaProc);
        TkxDBStoredProc::Register(QStringLiteral("RecalcularGrupoStocksYCostes"),
                                  [](TkxConnection& c, TkxParams& p) { RecalcularGrupo(c, p, true); });
        TkxDBStoredProc::Register(QStringLiteral("RecalcularGrupoStocksYCostesPdtes"),
                                  [](TkxConnection& c, TkxParams& p) { RecalcularGrupo(c, p, false); });
    });
}

} // namespace stock
