// A query line report over a sales-lines-like table of 200,000 rows, on
// SQLite and PostgreSQL: the report's query alone, built by the query maker
// from the report's design and read whole ("Query/<backend>"), against the
// whole report, which runs that same query and lays its rows out with two
// groups (zone, customer) and totals of units and amount, to a PDF
// ("Report/<backend>/pdf") and to an .xlsx workbook ("Report/<backend>/xlsx").
//
// The table is built before the clock. The PostgreSQL runs use libpq's
// environment (PGHOST, PGPORT, PGUSER, PGDATABASE) and a schema of their
// own, dropped at the end.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"

#include "kxBenchDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

constexpr int kRows = 200000;
const QString kTable = QStringLiteral("BenchLineasVenta");

const TkxTableDecl& LineasTable()
{
    static const TkxTableDecl t = [] {
        TkxTableDecl d;
        d.Name = kTable;
        d.Columns = {NotNull(SchemaColumn("Empresa", TFieldType::Smallint)), NotNull(SchemaColumn("Linea", TFieldType::Integer)),
                     SchemaColumn("Zona", TFieldType::String, 20), SchemaColumn("Cliente", TFieldType::String, 40),
                     SchemaColumn("Articulo", TFieldType::String, 20), SchemaColumn("Unidades", TFieldType::Integer),
                     SchemaColumn("Importe", TFieldType::BCD)};
        d.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Linea")};
        d.PerCompany = true;
        return d;
    }();
    return t;
}

class TdcBenchLineasVenta : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcBenchLineasVenta"; }

protected:
    void GetParams(TkxDCParams& p) override
    {
        p.Table = &LineasTable();
        CustomDefinitions = false;
    }
};

// Lines by zone and customer, units and amount totalled per customer, per
// zone and at the end.
class TqrBenchVentas : public TkxQueryLineReport {
public:
    TqrBenchVentas(TkxConnection* conn) : TkxQueryLineReport(nullptr)
    {
        GetSources().Add(CreateDataComponent<TdcBenchLineasVenta>(this, conn));
        for (const char* f : {"Linea", "Zona", "Cliente", "Articulo"}) DesignColumns.Add(QString::fromLatin1(f), kTable);
        DesignColumns.Add(QStringLiteral("Unidades"), kTable)->Total = true;
        DesignColumns.Add(QStringLiteral("Importe"), kTable)->Total = true;
        GroupBy.Add(kTable, QStringLiteral("Zona"));
        GroupByShow.Add(kTable, QStringLiteral("Zona"));
        GroupBy2.Add(kTable, QStringLiteral("Cliente"));
        GroupByShow2.Add(kTable, QStringLiteral("Cliente"));
        for (const char* f : {"Zona", "Cliente", "Linea"}) GetOrder().Add(kTable, QString::fromLatin1(f));
        DesignTitle = QStringList{QStringLiteral("Ventas por zona y cliente")};
    }
};

// Ten zones, 200 customers spread over them, 50 articles.
TBenchDatabase& Database(TkxBackend backend)
{
    static std::map<int, std::unique_ptr<TBenchDatabase>> dbs;
    auto& db = dbs[int(backend)];
    if (db) return *db;
    db = std::make_unique<TBenchDatabase>();
    try {
        auto d = OpenEmptyBenchDatabase(*db, backend, QStringLiteral("listreport"));
        for (const QString& s : CreateTableStatements(d->Dialect(), LineasTable())) d->ExecScript(s);
        const QString values = QStringLiteral(
            "1, x, 'Zona ' || (x % 10), 'Cliente ' || (x % 200), 'ART' || (x % 50), 1 + x % 7, %1");
        QString select;
        if (backend == TkxBackend::PostgreSQL)
            select = QStringLiteral("SELECT ") + values.arg(QStringLiteral("((x % 1000) + 0.25)::numeric(18,4)")) +
                     QStringLiteral(" FROM generate_series(1, %1) AS x").arg(kRows);
        else
            select = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT ")
                         .arg(kRows) +
                     values.arg(QStringLiteral("((x % 1000) * 10000 + 2500)")) + QStringLiteral(" FROM c");
        d->Begin();
        d->ExecScript(QStringLiteral("INSERT INTO %1 (Empresa, Linea, Zona, Cliente, Articulo, Unidades, Importe) ").arg(kTable) +
                      select);
        d->Commit();
        d->ExecScript(QStringLiteral("ANALYZE %1").arg(kTable));
        ConnectBenchDatabase(*db);
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

// The report's query alone: built from the design and read whole.
void Query(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    TqrBenchVentas report(db.conn.get());
    report.Output = TkxLineReportOutput::lroOwner;
    int64_t rows = 0;
    for (auto _ : state) {
        report.Execute();
        TkxQuery* q = report.QueryMaker()->GetQuery();
        rows = 0;
        for (q->First(); !q->Eof(); q->Next()) ++rows;
        report.QueryMaker()->Close();
    }
    if (rows != kRows) return state.SkipWithError("wrong row count");
    state.counters["rows"] = double(rows);
}

void Report(benchmark::State& state, TkxBackend backend, TkxLineReportOutput output)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    TqrBenchVentas report(db.conn.get());
    report.Output = output;
    report.ExportFileName =
        BenchFolder().filePath(output == TkxLineReportOutput::lroPDF ? QStringLiteral("ventas.pdf") : QStringLiteral("ventas.xlsx"));
    for (auto _ : state) {
        report.Execute();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["bytes"] = double(QFileInfo(report.ExportFileName).size());
}

bool HasPostgreSQL() { return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE"); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    QApplication app(argc, argv);
    FrameworkReportsUiLibrary().Register();
    SetPdfOpenHandler(nullptr);
    Session().CurrentCompany = 1;
    Session().CurrentCompanyName = QStringLiteral("Empresa de pruebas");
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        benchmark::RegisterBenchmark(("Query/" + b).c_str(), Query, backend)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark(("Report/" + b + "/pdf").c_str(), Report, backend, TkxLineReportOutput::lroPDF)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(("Report/" + b + "/xlsx").c_str(), Report, backend, TkxLineReportOutput::lroExcel)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
