// The journal of the balances benchmark, shared by the programs that
// time work on it (bench_balances, bench_entrytyping): two companies, each
// with 100,000 posted entries of 10 lines (1,000,000 lines) in the fiscal
// year 2026, spread over the 12 months, over 2,000 sub-accounts of 8 digits
// under a chart of 5 levels (100 accounts of 4 digits with 20 sub-accounts
// each) and 10 centres. Lines and headers are written in bulk before the
// summary table exists; the table then comes with its triggers and its
// first filling by one grouped statement. Built before any clock.
#pragma once

#include "accounting/accountingSchema.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "production/productionSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/salesSchema.h"
#include "stock/stockSchema.h"

#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"

#include "kxBenchSmoke.h"

#include <QDate>
#include <QString>

#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace kxBenchSaldos {

constexpr int kEjercicio = 2026;
const int kAsientos = BenchSize(100000, 5000); // smoke: every sub-account still has lines
constexpr int kLineasAsiento = 10;
const int kSubcuentas = BenchSize(2000, 200); // smoke: 10 codes of 4 digits, the widening a tenth as long
constexpr int kCentros = 10;

inline void PrepararSesion()
{
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 7;
    Session().AuditDataChanges = false;
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.ContableSubcuentasLong = 8;
    r.ContableNivelesPC = 5;
    r.ContableAnaliticaActivada = true;
    r.Decimales = 2;
}

// Every table the programs' libraries declare, so that the widening finds
// each declared account column.
inline QList<TkxTableDecl> Tablas(bool conSaldos)
{
    QList<TkxTableDecl> out;
    for (const QList<TkxTableDecl>& l : {FrameworkTables(), masters::MastersTables(), products::ProductsTables(),
                                         portfolio::PortfolioTables(), accounting::AccountingTables(), sales::SalesTables(),
                                         purchases::PurchasesTables(), stock::StockTables(), production::ProductionTables()})
        for (const TkxTableDecl& t : l)
            if (conSaldos || t.Name != QLatin1String("ZEVSubcuentasSaldos")) out << t;
    return out;
}

// ---------------------------------------------------------------- the journal

// The 2,000 sub-accounts (200 in smoke mode): 100 codes of 4 digits (first digit 1 to 7), 20
// sub-accounts under each.
inline const std::vector<QString>& Subcuentas()
{
    static const std::vector<QString> out = [] {
        std::vector<QString> v;
        for (int g = 0; g < kSubcuentas / 20; ++g) {
            const QString grupo = QStringLiteral("%1%2%3%4").arg(1 + g / 15).arg(g % 5).arg((g / 5) % 3).arg(g % 2);
            for (int s = 1; s <= 20; ++s) v.push_back(grupo + QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0')));
        }
        return v;
    }();
    return out;
}

// The chart: the sub-accounts and their prefixes of 1 to 4 characters.
inline const std::vector<QString>& Plan()
{
    static const std::vector<QString> out = [] {
        std::set<QString> s;
        for (const QString& c : Subcuentas()) {
            s.insert(c);
            for (int n = 1; n <= 4; ++n) s.insert(c.left(n));
        }
        return std::vector<QString>(s.begin(), s.end());
    }();
    return out;
}

inline QString CodigoCentro(int i) { return QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')); }

// The company's chart, centres, year and its first `asientos` posted
// entries (none: a company without a journal).
inline void RellenarEmpresa(TkxConnection& c, int empresa, int asientos = kAsientos)
{
    {
        TkxBulkInserter ins(c, QStringLiteral("ZEVCuentas"), {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
        for (const QString& cuenta : Plan()) ins.Add({Variant(empresa), Variant(cuenta), Variant(QStringLiteral("Cuenta ") + cuenta)});
        ins.Flush();
    }
    {
        TkxBulkInserter ins(c, QStringLiteral("ZEVCentros"),
                            {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Tipo")});
        for (int i = 1; i <= kCentros; ++i)
            ins.Add({Variant(empresa), Variant(CodigoCentro(i)), Variant(QStringLiteral("Centro ") + CodigoCentro(i)), Variant(0)});
        ins.Flush();
    }
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (%1, %2, 0)").arg(empresa).arg(kEjercicio));
    {
        TkxBulkInserter ins(c, QStringLiteral("ZEVAsientosCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Estado"),
                             QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Mes")});
        for (int n = 1; n <= asientos; ++n) {
            const int mes = 1 + (n - 1) * 12 / kAsientos;
            const QDate fecha(kEjercicio, mes, 1 + n % 28);
            ins.Add({Variant(empresa), Variant(kEjercicio), Variant(n), Variant(1), Variant(fecha), Variant(1), Variant(mes)});
        }
        ins.Flush();
    }
    // Five debit lines and five credit lines of the same amounts: the entry
    // balances. Accounts and centres drawn at random (a fixed seed).
    std::mt19937 azar(static_cast<unsigned>(empresa));
    std::uniform_int_distribution<int> subcuenta(0, kSubcuentas - 1), centro(1, kCentros), centimos(100, 500000);
    TkxBulkInserter ins(c, QStringLiteral("ZEVAsientosLin"),
                        {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                         QStringLiteral("Cuenta"), QStringLiteral("Centro"), QStringLiteral("Signo"), QStringLiteral("Importe")});
    const Variant d(QStringLiteral("D")), h(QStringLiteral("H"));
    for (int n = 1; n <= asientos; ++n) {
        Money importes[kLineasAsiento / 2];
        for (Money& m : importes) m = Money::FromUnits(static_cast<int64_t>(centimos(azar)) * 100);
        for (int l = 0; l < kLineasAsiento; ++l)
            ins.Add({Variant(empresa), Variant(kEjercicio), Variant(n), Variant(l + 1), Variant(Subcuentas()[size_t(subcuenta(azar))]),
                     Variant(CodigoCentro(centro(azar))), l < kLineasAsiento / 2 ? d : h, Variant(importes[l % (kLineasAsiento / 2)])});
    }
    ins.Flush();
}

inline void RellenarSaldos(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion();
    SetMainConnection(&c);
    CreateTables(c, Tablas(false));
    RunInTransaction(c, [&] {
        RellenarEmpresa(c, 1);
        RellenarEmpresa(c, 2);
    });
    // The summary table with its triggers; it fills itself from the lines.
    CreateTables(c, {accounting::Table(QStringLiteral("ZEVSubcuentasSaldos"))});
    CreateViews(c, accounting::AccountingViews());
    // PostgreSQL's autovacuum would analyse the tables; the program never
    // analyses an SQLite database, so neither does the benchmark.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
    if (Contar(c, QStringLiteral("SELECT SUM(Apuntes) FROM ZEVSubcuentasSaldos")) != 2LL * kAsientos * kLineasAsiento)
        throw std::runtime_error("the summary table does not hold every line");
}

} // namespace kxBenchSaldos
