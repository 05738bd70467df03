// The selection wizard over 100,000 rows on SQLite, each case's two sides
// timed in turn in one run (kxBenchAlternate.h):
// - selectall: "wizard", "&Todo" ticking every row of the result with the
//   running total on; "raw", the same work done straight on the rows the
//   query read: each row's key text and amount taken from the loaded
//   records, the keys sorted and made unique, the amounts summed.
// - tickedtotal: "wizard", the total of the ticked rows found again by their
//   keys, as a refresh computes it; "raw", each row's key text looked up in
//   the sorted keys and the amounts of those found summed.
//
// The table, the window and its result are built before the clock; each
// side's count and total are checked against the other's.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxModulQryWizard.h"
#include "framework/windows/kxModulsFactory.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const int kRows = BenchSize(100000, 1000);
const QString kTable = QStringLiteral("SeleccionAlbaranes");

const TkxTableDecl& AlbaranesTable()
{
    static const TkxTableDecl t = [] {
        TkxTableDecl d;
        d.Name = kTable;
        d.Columns = {NotNull(SchemaColumn("Empresa", TFieldType::Smallint)), NotNull(SchemaColumn("Codigo", TFieldType::Integer)),
                     SchemaColumn("Cliente", TFieldType::String, 60), SchemaColumn("Importe", TFieldType::BCD)};
        d.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        d.PerCompany = true;
        return d;
    }();
    return t;
}

class TdcSeleccionAlbaranes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcSeleccionAlbaranes"; }

protected:
    void GetParams(TkxDCParams& p) override
    {
        p.Table = &AlbaranesTable();
        CustomDefinitions = false;
    }
};

class TqzBENCHSEL : public TkxModuleQueryWizard {
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    TdcSeleccionAlbaranes* dc = nullptr;
    TField* importe = nullptr;
    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcSeleccionAlbaranes>(this, MainConnection());
        DesignQueryMaker()->Sources.Add(dc);
        for (const char* f : {"Codigo", "Cliente", "Importe"}) DesignQueryMaker()->Columns.Add(kTable, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kTable, QStringLiteral("Codigo"));
        ShowTotals = true;
    }
    void BuildQuery() override
    {
        CopyDesign();
        QueryMaker()->ResultFields.Add(kTable, QStringLiteral("Codigo"));
        QueryMaker()->Prepare();
        QueryMaker()->Open();
        importe = nullptr; // the fields of the query read again
    }
    void GetRowValue(Money& value) override
    {
        if (!importe) importe = ResultDataSet()->FieldByName(QStringLiteral("Importe"));
        value = importe->AsCurrency();
    }
};

struct TBench {
    QTemporaryDir dir;
    std::unique_ptr<TkxConnection> conn;
    TqzBENCHSEL* window = nullptr;
    std::string error;
};

TBench& Bench()
{
    static TBench b;
    if (b.window || !b.error.empty()) return b;
    try {
        TkxConnectParams p;
        p.Backend = TkxBackend::SQLite;
        p.Database = b.dir.filePath(QStringLiteral("selection.db"));
        auto d = CreateDriver(p.Backend);
        d->Open(p);
        for (const QString& s : CreateTableStatements(d->Dialect(), AlbaranesTable())) d->ExecScript(s);
        d->Begin();
        d->ExecScript(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                     "INSERT INTO %2 (Empresa, Codigo, Cliente, Importe) "
                                     "SELECT 1, x, 'Cliente ' || (x % 997), (x % 1000) * 1.25 FROM c")
                          .arg(kRows)
                          .arg(kTable));
        d->Commit();
        b.conn = std::make_unique<TkxConnection>();
        b.conn->SetBackend(p.Backend);
        b.conn->SetDatabase(p.Database);
        b.conn->Open();
        CreateTables(*b.conn, FrameworkTables());
        SetMainConnection(b.conn.get());
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 1;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        b.window = dynamic_cast<TqzBENCHSEL*>(CreateModule(QStringLiteral("TqzBENCHSEL")));
        b.window->OpenData();
        b.window->ExecuteQuery();
        if (!b.window->ResultDataSet() || b.window->ResultDataSet()->RecordCount() != kRows) b.error = "the result is not the table";
    } catch (const std::exception& e) {
        b.error = std::string("no database: ") + e.what();
    }
    return b;
}

struct TRawResult {
    std::vector<QString> keys;
    Money total;
};

// Every row's key text and amount from the loaded records; keys sorted.
TRawResult RawSelectAll(TDataSet* ds)
{
    const int key = ds->FieldByName(QStringLiteral("Codigo"))->Index();
    const int amount = ds->FieldByName(QStringLiteral("Importe"))->Index();
    TRawResult r;
    r.keys.reserve(size_t(ds->RecordCount()));
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const TRowValues& values = ds->RecordValues(i);
        r.keys.push_back(values.data()[key].ToString());
        r.total += values.data()[amount].ToMoney();
    }
    std::sort(r.keys.begin(), r.keys.end());
    r.keys.erase(std::unique(r.keys.begin(), r.keys.end()), r.keys.end());
    return r;
}

// The amounts of the rows whose key is among the sorted keys.
Money RawTickedTotal(TDataSet* ds, const std::vector<QString>& keys)
{
    const int key = ds->FieldByName(QStringLiteral("Codigo"))->Index();
    const int amount = ds->FieldByName(QStringLiteral("Importe"))->Index();
    Money total;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const TRowValues& values = ds->RecordValues(i);
        if (std::binary_search(keys.begin(), keys.end(), values.data()[key].ToString())) total += values.data()[amount].ToMoney();
    }
    return total;
}

void SelectAll(benchmark::State& state)
{
    TBench& b = Bench();
    if (!b.error.empty()) return state.SkipWithError(b.error.c_str());
    TRawResult raw;
    RunAlternating(state, TimedSide("raw", [&] { raw = RawSelectAll(b.window->ResultDataSet()); }),
                   TimedSide("wizard", [&] { b.window->SelectAll(); }));
    if (raw.keys.size() != size_t(b.window->Selection().GetCount()) || raw.total != b.window->SelectionTotal)
        state.SkipWithError("the window's selection differs from the rows'");
    state.counters["rows"] = b.window->Selection().GetCount();
}

void TickedTotal(benchmark::State& state)
{
    TBench& b = Bench();
    if (!b.error.empty()) return state.SkipWithError(b.error.c_str());
    b.window->SelectAll();
    const TRawResult keys = RawSelectAll(b.window->ResultDataSet());
    Money raw, wizard;
    RunAlternating(state, TimedSide("raw", [&] { raw = RawTickedTotal(b.window->ResultDataSet(), keys.keys); }),
                   TimedSide("wizard", [&] {
                       wizard = Money();
                       b.window->Selection().ForEachSelectedRecord([&] {
                           Money v;
                           b.window->GetRowValue(v);
                           wizard += v;
                       });
                   }));
    if (wizard != b.window->SelectionTotal || raw != wizard) state.SkipWithError("the ticked total differs");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterModuleClass<TqzBENCHSEL>(QStringLiteral("TqzBENCHSEL"));
    benchmark::RegisterBenchmark("selectall", SelectAll)->Iterations(BenchIterations(20))->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("tickedtotal", TickedTotal)->Iterations(BenchIterations(20))->Unit(benchmark::kMillisecond)->UseManualTime();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    if (Bench().window) FreeModule(Bench().window);
    SetMainConnection(nullptr);
    ::benchmark::Shutdown();
    return BenchExitCode();
}
