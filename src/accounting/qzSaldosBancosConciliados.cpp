/*
 * Builds the queries behind the reconciled and unreconciled balances, once for a bank's movements
 * and once for the entry lines of its ledger account. Each concrete class only hands its SQL
 * builder to TqzSaldoConciliado, which calls it twice, with true and with false, and keeps both
 * texts for the object's life. The balance methods then run one text or the other through the
 * inherited Importe.
 */
#include "accounting/qzSaldosBancosConciliados.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"

namespace accounting {

using portfolio::DebeMenosHaber;

namespace {

// The movements of a bank joined to the distinct movements the company's
// reconciliation links name: those linked (JOIN) or those not (LEFT JOIN).
// The company is bound, never written into the text.
QString SqlBanco(const TkxDialect& d, bool conciliado)
{
    // %1 is the balance expression, %2 the kind of join and %3 the extra filter. DISTINCT keeps a
    // movement of 50 with two links at 50; joined to the raw links it would appear twice and add
    // 100. The IS NULL filter turns the LEFT JOIN into "has no link".
    return QStringLiteral("SELECT %1\n"
                          "FROM BancosMovimientos\n"
                          "%2 (\n"
                          " SELECT DISTINCT NumOperacion FROM BancosMovimientosConciliacion\tWHERE Empresa = :PARAM_EMPRESA_CONCILIACION\n"
                          "\t) BancosMovimientosConciliacion ON (BancosMovimientosConciliacion.NumOperacion = BancosMovimientos.NumOperacion)\n"
                          "WHERE BancosMovimientos.Empresa = :PARAM_EMPRESA AND Banco = :PARAM_BANCO %3")
        .arg(DebeMenosHaber(d, "SignoOperacion", "ImporteOperacion"),
             conciliado ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"),
             conciliado ? QString() : QStringLiteral("AND BancosMovimientosConciliacion.NumOperacion IS NULL"));
}

// The same over the entry lines of a ledger account and the distinct entry
// lines the links name.
QString SqlCuenta(const TkxDialect& d, bool conciliado)
{
    // An entry line is identified by year, number and line together, so all three must match.
    // Testing AsientoLinea alone for NULL is enough, because a matched row cannot have NULL in a
    // joined column. :PARAM_BANCO carries the ledger account code here; the name is the same as in
    // SqlBanco so that both texts take the same parameters.
    return QStringLiteral("SELECT %1\n"
                          "FROM ZEVAsientosLin\n"
                          "%2 (\n"
                          " SELECT DISTINCT AsientoEjercicio, AsientoNumero, AsientoLinea FROM BancosMovimientosConciliacion\t"
                          "WHERE Empresa = :PARAM_EMPRESA_CONCILIACION\n"
                          "\t) BancosMovimientosConciliacion ON (\n"
                          "\t    BancosMovimientosConciliacion.AsientoEjercicio = ZEVAsientosLin.Ejercicio AND\n"
                          "\t    BancosMovimientosConciliacion.AsientoNumero = ZEVAsientosLin.Numero AND\n"
                          "\t    BancosMovimientosConciliacion.AsientoLinea = ZEVAsientosLin.Linea )\n"
                          "WHERE ZEVAsientosLin.Empresa = :PARAM_EMPRESA AND ZEVAsientosLin.Cuenta = :PARAM_BANCO %3")
        .arg(DebeMenosHaber(d, "Signo", "Importe"), conciliado ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"),
             conciliado ? QString() : QStringLiteral("AND BancosMovimientosConciliacion.AsientoLinea IS NULL"));
}

} // namespace

// The base is constructed before the members, which is why Connection() can already be used to
// build both texts.
TqzSaldoConciliado::TqzSaldoConciliado(QObject* owner, TkxConnection* connection, QString (*sql)(const TkxDialect&, bool))
    : portfolio::TqzBancoConsulta(owner, connection), m_conciliado(sql(Connection().Dialect(), true)),
      m_noConciliado(sql(Connection().Dialect(), false))
{
    // Both texts select a single column, so one type serves for either.
    Query()->SetColumnTypes({TFieldType::BCD});
}

TqzSaldoBancoConciliado::TqzSaldoBancoConciliado(QObject* owner, TkxConnection* connection)
    : TqzSaldoConciliado(owner, connection, &SqlBanco)
{
}

TqzSaldoCuentaBancoConciliado::TqzSaldoCuentaBancoConciliado(QObject* owner, TkxConnection* connection)
    : TqzSaldoConciliado(owner, connection, &SqlCuenta)
{
}

} // namespace accounting
