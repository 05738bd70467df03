// The collection of bills one at a time, as the bill window's F9 collects
// them, for bench_bills. The input, built before any clock by the bills
// fixture (KxBuildBills): 10,000 bills to collect of 1,000 customers, each
// of its own book invoice (every second one cash-basis), with the bank, the
// chart and the fiscal year; analytics off. The first 1,000 bills are
// collected; the tables a collection writes are put back from copies
// before each side of each iteration (outside the clock).
// - Collect/<backend>/1000: each bill loaded into the bills component and
//   collected by treasury::TpcEdicionEfectos::Liquidar (the dialog answered
//   with the fixture's collection day and bank), one transaction each, its
//   entry posted (two lines, four with the cash-basis VAT, and the VAT
//   movement).
// - CollectRaw/<backend>/1000: its baseline, the same rows read from one
//   collection made before the clock and written straight on sqlite3 or
//   libpq (kxBenchRaw.h) with statements prepared once, one transaction
//   per bill: the bill's update (its final values), the entry's header and
//   lines, the VAT movement when there is one, the year's counter and the
//   customer's account when the posting rewrote it.
// Both sides end with the same rows (checked once, before the clock).
#pragma once

#include "portfolio/dmBancos.h"
#include "support/kxBillsFixture.h"
#include "support/kxTestTrace.h"
#include "treasury/pcEdicionEfectos.h"

#include "kxBenchAlternate.h"
#include "kxBenchBillsDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx_bench_collect {

inline const int kCobrados = BenchSize(1000, 40);
inline const int kEfectos = BenchSize(10000, 200);
inline const QString kBase = QStringLiteral("bills_collect");
inline const QString kCopia = QStringLiteral("kxc0_");
inline const QStringList kTablas = {QStringLiteral("Efectos"),        QStringLiteral("ZEVAsientosCab"),
                                    QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasIVACaja"),
                                    QStringLiteral("ZEVCuentas"),     QStringLiteral("ZEVEjercicios")};

inline const QList<TkxTableDecl>& Declaradas()
{
    static const QList<TkxTableDecl> todas = [] {
        QList<TkxTableDecl> t;
        for (const QList<TkxTableDecl>& l :
             std::initializer_list<QList<TkxTableDecl>>{accounting::AccountingTables(), portfolio::PortfolioTables()})
            t << l;
        return t;
    }();
    return todas;
}

// One statement of the baseline with its values, bound and run in turn.
struct TEscritura {
    int Sentencia = 0; // index into the statements' texts
    std::vector<kxBenchRaw::TRawValue> Valores;
};

struct TEstado {
    QStringList Cobros;                         // the bills collected, in order
    QStringList Sentencias;                     // texts of the baseline's statements
    std::vector<std::vector<TEscritura>> PorEfecto; // each bill's writes
};
inline std::map<int, TEstado>& Estados()
{
    static std::map<int, TEstado> e;
    return e;
}

inline void PrepararSesion(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    KxBenchBillsCompany();
}

// The collection of the first bills through the bill window's rules, each
// in its transaction.
inline void Cobrar(TkxConnection& c, const QStringList& efectos)
{
    std::unique_ptr<portfolio::TdcEfectos> dc(CreateDataComponent<portfolio::TdcEfectos>(nullptr, &c));
    dc->SetTipoCartera(portfolio::TCartera::Cobro);
    dc->DisableControls();
    treasury::TpcEdicionEfectos reglas(nullptr, &c, dc.get());
    const TBillsOptions o;
    reglas.PedirCobroPago = [&](const QString&, QDate& fecha, QString& banco) {
        fecha = o.Cobro;
        banco = QString::fromLatin1(kx_bills_fixture::kBanco);
        return true;
    };
    for (const QString& n : efectos) {
        if (!dc->SelectByPK(Variant(n.toInt()))) throw std::runtime_error("a bill to collect is missing");
        reglas.Liquidar();
    }
}

inline void Restaurar(TBenchDatabase& db) { RestaurarTablas(db, Declaradas(), kTablas, kCopia, {}); }

// The statement "UPDATE <tabla> SET <columns but the key> WHERE <key>" or
// "INSERT INTO <tabla> (<columns>) ...", its index in the state's list, and
// the row's values in its parameters' order.
inline TEscritura Escritura(TEstado& e, const QString& tabla, const QStringList& columnas, const VariantList& fila, bool actualizar,
                            TkxBackend backend)
{
    const QStringList clave = TableOf(Declaradas(), tabla).PrimaryKey;
    QStringList orden, sets, where, nombres;
    if (actualizar) {
        for (const QString& col : columnas)
            if (!clave.contains(col, Qt::CaseInsensitive)) {
                sets << QStringLiteral("%1 = :%1").arg(col);
                orden << col;
            }
        for (const QString& k : clave) {
            where << QStringLiteral("%1 = :%1").arg(k);
            orden << k;
        }
    } else {
        orden = columnas;
        for (const QString& col : columnas) nombres << u':' + col;
    }
    const QString sql = actualizar ? QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabla, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")))
                                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, columnas.join(QStringLiteral(", ")), nombres.join(QStringLiteral(", ")));
    qsizetype i = e.Sentencias.indexOf(sql);
    if (i < 0) {
        e.Sentencias << sql;
        i = e.Sentencias.size() - 1;
    }
    TEscritura w;
    w.Sentencia = int(i);
    for (const QString& col : orden) {
        const qsizetype k = std::find_if(columnas.begin(), columnas.end(), [&](const QString& c) { return c.compare(col, Qt::CaseInsensitive) == 0; }) - columnas.begin();
        w.Valores.push_back(kxBenchRaw::ToRaw(fila.at(k), backend));
    }
    return w;
}

inline QStringList Columnas(const QString& tabla) { return ColumnasEscritas(Declaradas(), tabla).split(QStringLiteral(", ")); }

inline TFilas LeerFilas(TkxConnection& c, const QString& tabla, const QString& condicion)
{
    TFilas f = Leer(c, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(Columnas(tabla).join(QStringLiteral(", ")), tabla, condicion));
    f.Columnas = Columnas(tabla); // the declared spelling (PostgreSQL answers in lower case)
    return f;
}

inline void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion(db);
    KxBenchBillsTables(c);
    TBillsOptions o;
    o.Cobros = kEfectos;
    o.Pagos = 0;
    o.Clientes = BenchSize(1000, 20);
    o.MedioFijado = true;
    TEstado& e = Estados()[int(db.params.Backend)];
    const TBillsFixture fx = KxBuildBills(c, o);
    if (fx.Cobros.size() != kEfectos) throw std::runtime_error("the fixture did not write the bills expected");
    e.Cobros = fx.Cobros.mid(0, kCobrados);
    // The bills are pending until collected.
    c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET FechaCobroPago = NULL"));
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
    CopiarTablas(c, Declaradas(), kTablas, kCopia);

    // One collection of the bills: the rows of the baseline.
    Cobrar(c, e.Cobros);
    const TkxBackend b = db.params.Backend;
    // The accounts the postings rewrote, each to the first bill of its account.
    const QString columnasCuentas = Columnas(QStringLiteral("ZEVCuentas")).join(QStringLiteral(", "));
    TFilas cuentas = Leer(c, QStringLiteral("SELECT %1 FROM ZEVCuentas EXCEPT SELECT %1 FROM %2ZEVCuentas").arg(columnasCuentas, kCopia));
    cuentas.Columnas = Columnas(QStringLiteral("ZEVCuentas"));
    const qsizetype colCuenta = cuentas.Columnas.indexOf(QStringLiteral("Cuenta"));
    std::map<QString, VariantList> cuentasPendientes;
    for (const VariantList& f : cuentas.Filas) cuentasPendientes[f.at(colCuenta).ToString()] = f;
    e.PorEfecto.clear();
    e.Sentencias.clear();
    for (const QString& n : e.Cobros) {
        std::vector<TEscritura> w;
        const TFilas ef = LeerFilas(c, QStringLiteral("Efectos"), QStringLiteral("Empresa = 1 AND Numero = %1").arg(n));
        if (ef.Filas.size() != 1) throw std::runtime_error("a collected bill is missing");
        const VariantList& bill = ef.Filas.front();
        const auto col = [&](const char* name) { return bill.at(ef.Columnas.indexOf(QString::fromLatin1(name))); };
        if (col("Cancelado").ToInt() != 1 || col("CancelacionAsientoNumero").IsNull()) throw std::runtime_error("a bill was not collected");
        w.push_back(Escritura(e, QStringLiteral("Efectos"), ef.Columnas, bill, true, b));
        const QString asiento = QStringLiteral("Empresa = 1 AND Ejercicio = %1 AND Numero = %2")
                                    .arg(col("CancelacionAsientoEjercicio").ToInt())
                                    .arg(col("CancelacionAsientoNumero").ToInt());
        for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin"}) {
            const TFilas f = LeerFilas(c, QString::fromLatin1(tabla), asiento);
            for (const VariantList& fila : f.Filas) w.push_back(Escritura(e, QString::fromLatin1(tabla), f.Columnas, fila, false, b));
        }
        const TFilas mov = LeerFilas(c, QStringLiteral("ZEVFacturasIVACaja"), QStringLiteral("Empresa = 1 AND Efecto = %1").arg(n));
        for (const VariantList& fila : mov.Filas) w.push_back(Escritura(e, QStringLiteral("ZEVFacturasIVACaja"), mov.Columnas, fila, false, b));
        const auto cuenta = cuentasPendientes.find(col("Cuenta").ToString());
        if (cuenta != cuentasPendientes.end()) {
            w.push_back(Escritura(e, QStringLiteral("ZEVCuentas"), cuentas.Columnas, cuenta->second, true, b));
            cuentasPendientes.erase(cuenta);
        }
        // The year's counter as this entry left it.
        TFilas ej = LeerFilas(c, QStringLiteral("ZEVEjercicios"), QStringLiteral("Empresa = 1 AND Ejercicio = %1").arg(col("CancelacionAsientoEjercicio").ToInt()));
        ej.Filas.front()[ej.Columnas.indexOf(QStringLiteral("ContadorAsientos"))] = col("CancelacionAsientoNumero");
        w.push_back(Escritura(e, QStringLiteral("ZEVEjercicios"), ej.Columnas, ej.Filas.front(), true, b));
        e.PorEfecto.push_back(std::move(w));
    }
    if (!cuentasPendientes.empty()) throw std::runtime_error("an account rewritten by no bill's posting");
    Restaurar(db);
}

// The baseline's writes, bill by bill, each in its transaction.
class TCobroRaw {
public:
    TCobroRaw(TBenchDatabase& db, const TEstado& e)
        : m_estado(e), m_conn(db.params.Backend, db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema)
    {
        for (const QString& sql : e.Sentencias) m_sentencias.push_back(std::make_unique<kxBenchRaw::TRawPrepared>(m_conn, sql));
    }
    void Run()
    {
        for (const std::vector<TEscritura>& efecto : m_estado.PorEfecto)
            m_conn.InTransaction([&] {
                for (const TEscritura& w : efecto) {
                    kxBenchRaw::TRawPrepared& st = *m_sentencias[size_t(w.Sentencia)];
                    for (size_t k = 0; k < w.Valores.size(); ++k) st.Bind(int(k), w.Valores[k]);
                    st.Execute();
                }
            });
    }

private:
    const TEstado& m_estado;
    kxBenchRaw::TRawConnection m_conn;
    std::vector<std::unique_ptr<kxBenchRaw::TRawPrepared>> m_sentencias;
};

// The rows of the written tables, to compare the two sides' results.
inline QStringList Huella(TkxConnection& c)
{
    QStringList out;
    for (const QString& t : kTablas) {
        const QString orden = TableOf(Declaradas(), t).PrimaryKey.join(QStringLiteral(", "));
        // The stamps of the moment each side wrote aside.
        QStringList columnas = Columnas(t);
        static const QRegularExpression sello(QStringLiteral("^(Fecha(Crea|Modific|Actualiza)|Actualizad)"));
        columnas.removeIf([](const QString& col) { return sello.match(col).hasMatch(); });
        const TFilas f = Leer(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnas.join(QStringLiteral(", ")), t, orden));
        for (const VariantList& fila : f.Filas) {
            QStringList v;
            for (const Variant& x : fila) v << (x.IsNull() ? QStringLiteral("<null>") : x.ToString());
            out << t + u'|' + v.join(u'|');
        }
    }
    return out;
}

inline void Collect(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    PrepararSesion(*db);
    TkxConnection& c = *db->conn;
    const TEstado& e = Estados()[int(backend)];
    TCobroRaw raw(*db, e);
    // Both sides leave the same rows (the bills' update stamps aside).
    Cobrar(c, e.Cobros);
    const QStringList programa = Huella(c);
    Restaurar(*db);
    raw.Run();
    const QStringList base = Huella(c);
    if (base != programa) {
        for (qsizetype i = 0; i < std::max(base.size(), programa.size()); ++i)
            if (base.value(i) != programa.value(i)) {
                std::fprintf(stderr, "program: %s\nbaseline: %s\n", qPrintable(programa.value(i)), qPrintable(base.value(i)));
                break;
            }
        return state.SkipWithError("the baseline does not write the rows the collections write");
    }
    if (!qEnvironmentVariableIsEmpty("KX_COLLECT_TRACE")) {
        // The statements of ten collections, with how many times each ran.
        Restaurar(*db);
        std::map<QString, int> veces;
        {
            TkxTraceCapture cap;
            Cobrar(c, e.Cobros.mid(0, 10));
            for (const QString& l : cap.Lines)
                if (!l.endsWith(QLatin1String(" ms")) && !l.startsWith(QLatin1String("----"))) ++veces[l.simplified().left(160)];
        }
        std::vector<std::pair<int, QString>> orden;
        for (const auto& [texto, n] : veces) orden.emplace_back(n, texto);
        std::sort(orden.rbegin(), orden.rend());
        for (const auto& [n, texto] : orden) std::printf("%7d  %s\n", n, qPrintable(texto));
    }
    const std::string b = NombreMotor(backend);
    const auto restaurar = [db] { Restaurar(*db); };
    MedirEnTurno(state, {SideWithSetUp("CollectRaw/" + b, restaurar, [&] { raw.Run(); }),
                         SideWithSetUp("Collect/" + b, restaurar, [&] { Cobrar(c, e.Cobros); })});
    Restaurar(*db);
}

inline void Registrar(const std::string& b, TkxBackend backend)
{
    RegistrarCaso("Collect/" + b + "/" + std::to_string(kCobrados), &Collect, backend, 3);
}

inline void Resumen(const std::string& b)
{
    const auto& m = Medidas();
    if (!m.count("Collect/" + b)) return;
    std::printf("%-44s %8.2f s per 1,000 bills%s; CollectRaw %.2f s\n", ("Collect, " + b).c_str(),
                m.at("Collect/" + b) * 1000.0 / kCobrados, b == "sqlite" ? " (<= 10 s)" : "",
                m.count("CollectRaw/" + b) ? m.at("CollectRaw/" + b) * 1000.0 / kCobrados : -1.0);
    Ratio(("Collect / CollectRaw, " + b).c_str(), "Collect/" + b, "CollectRaw/" + b, "<= 4");
}

} // namespace kx_bench_collect
