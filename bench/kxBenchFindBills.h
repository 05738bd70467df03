// The receivable finder's simple search, for bench_bills. The input, built
// before any clock: company 1 with 200,000 bills (to collect and to pay in
// turn) of 5,000 customers and suppliers, whose names are two of 25
// surnames and a number ("GARCIA LOPEZ 1234"), over three years of invoice
// dates, with the bills' tables and the sales, purchases and accounting
// tables beside them.
// - Find/<backend>/200000: "Buscar Efectos a Cobrar" (treasury::TqzCA602,
//   offscreen) searching "garcia 1" in its simple mode, from the typed text
//   to the first page of its grid (at most 1,000 rows, the window's limit
//   of 1,001 read), rows bound to the grid.
// - FindRaw/<backend>/200000: the same bound LIKE statement (the window's
//   own text and values, taken from it once before the clock) prepared once
//   straight on sqlite3 or libpq, run and its rows read into plain values.
// Both sides return the same bills (checked once, before the clock).
#pragma once

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "treasury/ui/qzCA400Base.h"

#include "kxBenchAlternate.h"
#include "kxBenchBillsDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QLineEdit>

#include <cstdio>
#include <string>
#include <vector>

namespace kx_bench_find_bills {

inline const int kEfectos = BenchSize(200000, 8000);
inline const int kTerceros = BenchSize(5000, 500);
inline const QString kBase = QStringLiteral("bills_find");
inline const QString kTexto = QStringLiteral("garcia 1");

inline QString NombreTercero(int i)
{
    static const char* const apellidos[] = {"GARCIA",  "LOPEZ",  "MARTIN", "SANCHEZ", "PEREZ",  "GOMEZ",  "RUIZ",
                                            "DIAZ",    "MORENO", "ALONSO", "GUTIERREZ", "ROMERO", "NAVARRO", "TORRES",
                                            "DOMINGUEZ", "VAZQUEZ", "RAMOS", "GIL",   "RAMIREZ", "SERRANO", "BLANCO",
                                            "MOLINA",  "SUAREZ", "ORTEGA", "DELGADO"};
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(apellidos[i % 25]), QLatin1String(apellidos[(i / 25 + i * 7) % 25])).arg(i);
}

inline void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    KxBenchBillsTables(c);
    RunInTransaction(c, [&] {
        TkxBulkInserter ins(c, QStringLiteral("Efectos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Cartera"), QStringLiteral("Documento"),
                             QStringLiteral("NumeroVto"), QStringLiteral("Serie"), QStringLiteral("Cuenta"), QStringLiteral("Nombre"),
                             QStringLiteral("ImporteInicial"), QStringLiteral("ImportePdte"), QStringLiteral("FechaFra"),
                             QStringLiteral("FechaVto"), QStringLiteral("Cancelado"), QStringLiteral("Estado"), QStringLiteral("Situacion"),
                             QStringLiteral("ClienteProveedor"), QStringLiteral("Cotizacion"), QStringLiteral("Conforme")});
        const QDate inicio(2022, 1, 1);
        for (int n = 1; n <= kEfectos; ++n) {
            const int tercero = (n * 37) % kTerceros;
            const int cartera = tercero % 2;
            const int codigo = tercero / 2 + 1;
            const QString cuenta = QStringLiteral("%1%2").arg(cartera == 0 ? QStringLiteral("430") : QStringLiteral("400")).arg(codigo, 5, 10, QChar(u'0'));
            const QDateTime fra(inicio.addDays((n * 13) % 1096), QTime(0, 0));
            const Money importe = Money::FromUnits((1 + (int64_t(n) * 7919) % 500000) * 100);
            ins.Add({Variant(1), Variant(n), Variant(cartera), Variant(QStringLiteral("F-%1").arg((n + 1) / 2)), Variant(1 + n % 3),
                     Variant(1), Variant(cuenta), Variant(NombreTercero(tercero)), Variant(importe), Variant(importe), Variant(fra),
                     Variant(fra.addDays(30 * (1 + n % 3))), Variant(n % 5 == 0 ? 1 : 0), Variant(n % 4), Variant(0), Variant(codigo),
                     Variant(1.0), Variant(1)});
        }
        ins.Flush();
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// The window's search of the text: the numbers of the bills its grid shows.
inline QList<int> Buscar(treasury::TqzCA602& w)
{
    w.edtTexto->setText(kTexto);
    w.Search();
    QList<int> numeros;
    TDataSet* ds = w.gridQuery->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) numeros << ds->FieldByName(QStringLiteral("Numero"))->AsInteger();
    return numeros;
}

// The window's statement run straight on the client library, its rows kept
// as texts.
class TBusquedaRaw {
public:
    explicit TBusquedaRaw(TBenchDatabase& db, TkxQuery& query)
        : m_statement(db.params.Backend, db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema,
                      query.SQLText(), kxBenchRaw::ValuesOf(query))
    {
        // The statement's columns: the query's fields that are not worked
        // out as the rows are read.
        for (const TField* f : query.Fields()) {
            if (f->Calculated()) continue;
            if (f->FieldName().compare(QLatin1String("Numero"), Qt::CaseInsensitive) == 0) m_numero = m_columnas;
            ++m_columnas;
        }
    }
    QList<int> Run()
    {
        m_filas.clear();
        QList<int> numeros;
        const kxBenchRaw::TRawStatement& s = m_statement;
        m_statement.Run([&] {
            std::vector<QString> fila;
            fila.reserve(size_t(m_columnas));
            for (int i = 0; i < m_columnas; ++i) fila.push_back(s.Text(i));
            m_filas.push_back(std::move(fila));
            if (m_numero >= 0) numeros << int(s.Int(m_numero));
        });
        return numeros;
    }

private:
    int m_columnas = 0;
    int m_numero = -1;
    kxBenchRaw::TRawStatement m_statement;
    std::vector<std::vector<QString>> m_filas;
};

inline void Find(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    auto* w = dynamic_cast<treasury::TqzCA602*>(CreateModule(QStringLiteral("TqzCA602")));
    if (!w) return state.SkipWithError("no window TqzCA602");
    w->OpenData();
    w->SetSearchMode(true);
    const QList<int> encontrados = Buscar(*w);
    TkxQuery& query = *w->QueryMaker()->GetQuery();
    TBusquedaRaw raw(*db, query);
    const QList<int> crudos = raw.Run();
    if (encontrados.isEmpty() || encontrados.size() > 1001 || encontrados != crudos) {
        std::fprintf(stderr, "window %d rows, bare %d rows (first %d / %d)\n%s\n", int(encontrados.size()), int(crudos.size()),
                     encontrados.value(0), crudos.value(0), qPrintable(query.SQLText()));
        FreeModule(w);
        return state.SkipWithError("the bare statement's bills differ from the window's");
    }
    state.counters["rows"] = double(encontrados.size());
    const std::string b = NombreMotor(backend);
    size_t filas = 0;
    MedirEnTurno(state, {TimedSide("FindRaw/" + b, [&] { filas += size_t(raw.Run().size()); }),
                         TimedSide("Find/" + b, [&] { filas += size_t(Buscar(*w).size()); })});
    benchmark::DoNotOptimize(filas);
    FreeModule(w);
}

inline void Registrar(const std::string& b, TkxBackend backend)
{
    RegistrarCaso("Find/" + b + "/" + std::to_string(kEfectos), &Find, backend, 20);
}

inline void Resumen(const std::string& b)
{
    const auto& m = Medidas();
    if (!m.count("Find/" + b)) return;
    std::printf("%-44s %8.2f ms (<= 300 ms); FindRaw %.2f ms\n", ("Find, " + b).c_str(), m.at("Find/" + b) * 1e3,
                m.count("FindRaw/" + b) ? m.at("FindRaw/" + b) * 1e3 : -1.0);
    Ratio(("Find / FindRaw, " + b).c_str(), "Find/" + b, "FindRaw/" + b, "<= 1.5");
}

} // namespace kx_bench_find_bills
