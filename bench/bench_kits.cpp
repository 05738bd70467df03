// Kit benchmarks on SQLite and PostgreSQL, each program side timed in turn
// with its raw side in one run (kxBenchAlternate.h), over structures built
// before the clock.
// - Allergens/<backend>/allergens: "Listado con Alérgenos" (PR122) run to its
//   screen output over 20,000 products of which 5,000 are kits four levels
//   deep (a kit of level n holds two kits of level n - 1 and six plain
//   products; level 0 holds eight plain products), eight lines each, and one
//   or two allergens on a third of the plain products: the products' query,
//   the kit structure and the allergens read in two statements and walked
//   once (TAlergenosConjuntos), the row filter leaving the plain products out
//   and each kit's allergen column.
//   Raw/<backend>/allergens: one recursive statement straight on the client
//   library (kxBenchRaw.h) that returns each kit's allergens, sorted and each
//   once, read row by row and joined per kit. Both sides are checked to give
//   the same kits and allergen lists before timing.
// - WhereUsed/<backend>/whereused: the where-used window's statement
//   (products::UsadoEnConjuntosSQL, the recursive expansion of
//   ExpandirElemento joined to the products, active kits) for the component
//   that 2,000 kits contain at up to six levels (kxBenchKits.h), run through
//   the layer's query and every column of every row read, as the window's
//   grid gets it.
//   Raw/<backend>/whereused: the same recursive statement prepared straight
//   on the client library, bound the same way, every column read into plain
//   values. Both sides are checked to give the same rows before timing.
// A Raw benchmark times the raw side alone; the program's benchmark times
// both in turn and its counters carry each side's median and their ratio.
#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/pcInformesConjuntos.h"
#include "products/productsLibrary.h"
#include "products/productsSchema.h"
#include "products/spExpandirElemento.h"
#include "products/ui/productsUiLibrary.h"
#include "products/ui/qrConjuntosAlergenos.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchKits.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>

#include <map>
#include <memory>

namespace {

const int kProductos = BenchSize(20000, 400);
const int kConjuntos = BenchSize(5000, 100);

void Fill(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    const TkxBackend b = db.params.Backend;
    const bool pg = b == TkxBackend::PostgreSQL;
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    const auto codigo = [pg](const QString& n) {
        return pg ? QStringLiteral("('P' || lpad((%1)::text, 5, '0'))").arg(n) : QStringLiteral("('P' || printf('%05d', %1))").arg(n);
    };
    const QString lineas8 = QStringLiteral("(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 "
                                           "UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8) l");
    // Kit x (1..5000) is of level (x - 1) % 4; its sub-kits x - 1 and x - 5
    // are one level below.
    const QString plano = QStringLiteral("%1 + (x * 8 + l.n) % %2").arg(kConjuntos + 1).arg(kProductos - kConjuntos);
    const QString elemento = QStringLiteral("CASE WHEN (x - 1) % 4 > 0 AND l.n = 1 THEN %1 WHEN (x - 1) % 4 > 0 AND l.n = 2 AND x > 5 "
                                            "THEN %2 ELSE %3 END")
                                 .arg(codigo(QStringLiteral("x - 1")), codigo(QStringLiteral("x - 5")), codigo(plano));
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) SELECT 1, %1, 'Producto ' || x FROM %2")
                            .arg(codigo(QStringLiteral("x")), Series(b, kProductos)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) "
                                       "SELECT 1, %1, l.n * 10000, %2, 1 FROM %3, %4")
                            .arg(codigo(QStringLiteral("x")), elemento, Series(b, kConjuntos), lineas8));
        // A third of the plain products: one allergen, every second of them two.
        const QString plain = QStringLiteral("x > %1 AND x % 3 = 0").arg(kConjuntos);
        c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosAlergenos (Empresa, Producto, Alergeno) "
                                       "SELECT 1, %1, 'Alergeno ' || (x % 14) FROM %2 WHERE %3")
                            .arg(codigo(QStringLiteral("x")), Series(b, kProductos), plain));
        c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosAlergenos (Empresa, Producto, Alergeno) "
                                       "SELECT 1, %1, 'Alergeno ' || (14 + x % 5) FROM %2 WHERE %3 AND x % 2 = 0")
                            .arg(codigo(QStringLiteral("x")), Series(b, kProductos), plain));
    });
    c.ExecuteDirect(QStringLiteral("ANALYZE"));
}

TBenchDatabase& AllergensDatabase(TkxBackend backend)
{
    return CachedBenchDatabase(backend, QStringLiteral("kits"), [](TBenchDatabase& db) { Fill(db); });
}

void SetUpSession(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    Session().UserRestrictedAreaAccess = true;
}

void Allergens(benchmark::State& state, TkxBackend backend, bool rawOnly)
{
    TBenchDatabase& db = AllergensDatabase(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpSession(db);
    const QString where = backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema;
    // Every kit with everything it reaches (UNION ends on any structure),
    // then the allergens of all of that, sorted and once each.
    kxBenchRaw::TRawStatement raw(
        backend, where,
        QStringLiteral("WITH RECURSIVE r(Conjunto, Elemento) AS ("
                       "SELECT DISTINCT Conjunto, Conjunto FROM ProductosConjuntos WHERE Empresa = :E "
                       "UNION SELECT r.Conjunto, pc.Elemento FROM r JOIN ProductosConjuntos pc ON (pc.Empresa = :E AND "
                       "pc.Conjunto = r.Elemento)) "
                       "SELECT DISTINCT r.Conjunto, a.Alergeno FROM r JOIN ProductosAlergenos a ON (a.Empresa = :E AND "
                       "a.Producto = r.Elemento) ORDER BY r.Conjunto, a.Alergeno"),
        {Variant(1)});
    QHash<QString, QStringList> rawLists;
    const auto rawRun = [&] {
        rawLists.clear();
        raw.Run([&] { rawLists[raw.Text(0)] << raw.Text(1); });
    };
    products::qzPR122::TqrProductos report(nullptr, db.conn.get());
    report.Output = TkxLineReportOutput::lroScreen;
    const auto listRun = [&] {
        report.Execute();
        delete report.Preview();
    };
    rawRun();
    // The program's lists, as the listing's lines take them.
    products::TAlergenosConjuntos walk(nullptr, db.conn.get());
    walk.Cargar(false);
    int kits = 0, conAlergenos = 0;
    bool same = true;
    for (int x = 1; x <= kProductos; ++x) {
        const QString c = QStringLiteral("P%1").arg(x, 5, 10, QChar(u'0'));
        if (!walk.EsConjunto(c)) continue;
        ++kits;
        const QStringList l = walk.Alergenos(c);
        if (!l.isEmpty()) ++conAlergenos;
        if (l != rawLists.value(c)) same = false;
    }
    if (!same || kits != kConjuntos || conAlergenos != rawLists.size())
        return state.SkipWithError("the raw allergen lists differ from the listing's");
    if (rawOnly) {
        RunAlone(state, rawRun);
    } else {
        RunAlternating(state, TimedSide("raw", rawRun), TimedSide("allergens", listRun));
    }
    state.counters["kits"] = double(kits);
    state.counters["with_allergens"] = double(conAlergenos);
    SetMainConnection(nullptr);
}

TBenchDatabase& WhereUsedDatabase(TkxBackend backend)
{
    return CachedBenchDatabase(backend, QStringLiteral("kitswhereused"), [](TBenchDatabase& db) { kxBenchKits::FillWhereUsed(db); });
}

// The window's query, its parameters set for "C0", active kits.
void Prepare(TkxQuery& q, TkxConnection& conn)
{
    q.SetConnection(&conn);
    q.SetSQLText(products::UsadoEnConjuntosSQL(conn));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("PARAM_ELEMENTO")).SetAsString(QStringLiteral("C0"));
    q.ParamByName(QStringLiteral("PARAM_ELEMENTO2")).SetAsString(QStringLiteral("C0"));
    q.ParamByName(QStringLiteral("PARAM_ESTATUS")).SetAsInteger(0);
}

// The rows as "level|kit|quantity" through the layer.
QStringList LayerRun(TkxQuery& q)
{
    QStringList rows;
    q.Close();
    q.Open();
    const auto fields = q.Fields();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (TField* f : fields) values << f->AsString();
        rows << values.value(0) + u'|' + values.value(1) + u'|' + QString::number(q.FieldByName(QStringLiteral("Cant"))->AsFloat());
    }
    q.Close();
    return rows;
}

void Run(benchmark::State& state, TkxBackend backend, bool raw)
{
    TBenchDatabase& db = WhereUsedDatabase(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    Session().CurrentCompany = 1;
    TkxQuery q;
    Prepare(q, *db.conn);
    kxBenchRaw::TRawStatement rawStatement(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, q.SQLText(),
                                           kxBenchRaw::ValuesOf(q));
    QStringList rawRows;
    const int columns = 8;
    const auto rawRun = [&] {
        rawRows.clear();
        std::vector<QString> values;
        rawStatement.Run([&] {
            values.clear();
            for (int i = 0; i < columns; ++i) values.push_back(rawStatement.Text(i));
            rawRows << values[0] + u'|' + values[1] + u'|' + QString::number(values[7].toDouble());
        });
    };
    // Both sides warm, and giving the same rows.
    QStringList layerRows;
    for (int i = 0; i < 3; ++i) {
        rawRun();
        layerRows = LayerRun(q);
    }
    if (rawRows != layerRows) return state.SkipWithError("the raw statement's rows differ from the layer's");
    if (raw) {
        RunAlone(state, rawRun);
    } else {
        RunAlternating(state, TimedSide("raw", rawRun), TimedSide("whereused", [&] { layerRows = LayerRun(q); }));
    }
    state.counters["rows"] = double(layerRows.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&products::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (bool raw : {true, false}) {
            const std::string name = (raw ? "Raw/" : "Allergens/") + b + "/allergens";
            benchmark::RegisterBenchmark(name.c_str(), &Allergens, backend, raw)->Iterations(BenchIterations(5))->Unit(benchmark::kMillisecond)->UseManualTime();
        }
        for (bool raw : {true, false}) {
            const std::string name = (raw ? "Raw/" : "WhereUsed/") + b + "/whereused";
            benchmark::RegisterBenchmark(name.c_str(), &Run, backend, raw)->Iterations(BenchIterations(20))->Unit(benchmark::kMillisecond)->UseManualTime();
        }
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    ClearBenchDatabases(QStringLiteral("kits"));
    ClearBenchDatabases(QStringLiteral("kitswhereused"));
    return BenchExitCode();
}
