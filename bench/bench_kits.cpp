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
//   Raw/<backend>/allergens: the listing's method written plainly, straight
//   on the client library (kxBenchRaw.h): the products, the kit lines and
//   the allergens read by one bare statement each, every product's list
//   made once after its components' and each kit's list joined into its
//   row. Both sides are checked to give the same kits and allergen lists
//   before timing.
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

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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
    AnalyzeBenchTables(c);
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

// The listing's work straight on the client library, by the listing's own
// method: the products read in code order, every kit line and every
// allergen of the company read in one statement each, the allergen texts
// numbered in sorted order (letter case ignored), then each product's list
// made once, after its components' (a walk in post-order), from its own
// allergens and its components' finished lists; each kit's list joined
// into its row.
void RawAllergens(kxBenchRaw::TRawConnection& c, QHash<QString, QStringList>& lists,
                  std::vector<std::pair<QString, QString>>& rows)
{
    QHash<QString, int> index;
    std::vector<bool> kit;
    std::vector<std::vector<int>> lines, own, done;
    const auto node = [&](const QString& code) {
        const auto it = index.constFind(code);
        if (it != index.constEnd()) return it.value();
        const int n = int(lines.size());
        index.insert(code, n);
        kit.push_back(false);
        lines.emplace_back();
        own.emplace_back();
        return n;
    };
    kxBenchRaw::TRawPrepared products(c, QStringLiteral("SELECT Codigo, Nombre FROM Productos WHERE Empresa = :E ORDER BY Codigo"));
    kxBenchRaw::TRawPrepared structure(c, QStringLiteral("SELECT Conjunto, Elemento FROM ProductosConjuntos WHERE Empresa = :E"));
    kxBenchRaw::TRawPrepared allergens(c, QStringLiteral("SELECT Producto, Alergeno FROM ProductosAlergenos WHERE Empresa = :E"));
    std::vector<QString> codes;
    products.Bind(0, 1);
    products.Execute();
    while (products.Next()) codes.push_back(products.Text(0));
    structure.Bind(0, 1);
    structure.Execute();
    while (structure.Next()) {
        const int k = node(structure.Text(0));
        kit[size_t(k)] = true;
        if (structure.IsNull(1)) continue;
        const QString element = structure.Text(1);
        if (element.isEmpty()) continue;
        const int e = node(element); // may grow the lists
        lines[size_t(k)].push_back(e);
    }
    allergens.Bind(0, 1);
    allergens.Execute();
    std::vector<std::pair<int, QString>> found;
    QHash<QString, QString> texts; // folded -> first text
    while (allergens.Next()) {
        const auto it = index.constFind(allergens.Text(0));
        if (it == index.constEnd()) continue;
        const QString text = allergens.Text(1);
        const QString key = text.toCaseFolded();
        if (!texts.contains(key)) texts.insert(key, text);
        found.emplace_back(it.value(), key);
    }
    QStringList keys = texts.keys();
    std::sort(keys.begin(), keys.end());
    QHash<QString, int> number;
    QStringList sorted;
    for (int i = 0; i < keys.size(); ++i) {
        number.insert(keys[i], i);
        sorted << texts.value(keys[i]);
    }
    for (const auto& [n, key] : found) own[size_t(n)].push_back(number.value(key));
    // Post-order: a product's list once every component's is done.
    const size_t n = lines.size();
    done.assign(n, {});
    std::vector<char> state(n, 0); // 0 new, 1 open, 2 done
    std::vector<std::pair<int, size_t>> stack;
    for (size_t root = 0; root < n; ++root) {
        if (state[root]) continue;
        stack.emplace_back(int(root), 0);
        state[root] = 1;
        while (!stack.empty()) {
            auto& [v, next] = stack.back();
            const size_t sv = size_t(v);
            if (next < lines[sv].size()) {
                const size_t w = size_t(lines[sv][next++]);
                if (!state[w]) {
                    state[w] = 1;
                    stack.emplace_back(int(w), 0);
                }
                continue;
            }
            std::vector<int> list = own[sv];
            for (int w : lines[sv]) list.insert(list.end(), done[size_t(w)].begin(), done[size_t(w)].end());
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            done[sv] = std::move(list);
            state[sv] = 2;
            stack.pop_back();
        }
    }
    for (const QString& code : codes) {
        const auto it = index.constFind(code);
        if (it == index.constEnd() || !kit[size_t(it.value())]) continue;
        QStringList list;
        for (int a : done[size_t(it.value())]) list << sorted.at(a);
        if (!list.isEmpty()) lists.insert(code, list);
        rows.emplace_back(code, list.join(QStringLiteral(", ")));
    }
}

void Allergens(benchmark::State& state, TkxBackend backend, bool rawOnly)
{
    TBenchDatabase& db = AllergensDatabase(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpSession(db);
    const QString where = backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema;
    kxBenchRaw::TRawConnection raw(backend, where);
    QHash<QString, QStringList> rawLists;
    std::vector<std::pair<QString, QString>> rawRows; // the listing's rows: kit, allergens
    const auto rawRun = [&] {
        rawLists.clear();
        rawRows.clear();
        RawAllergens(raw, rawLists, rawRows);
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
    if (!same || kits != kConjuntos || conAlergenos != rawLists.size() || rawRows.size() != size_t(kits))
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
