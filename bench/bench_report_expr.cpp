// The report expression language against hand-written C++: the net amount
// of an invoice line, "Cantidad * Precio * (100 - Descuento) / 100", over
// the 100,000 records of a memory data set (quantity an integer, price and
// discount amounts), the amounts summed.
//
// - Parsed/Cached: each record evaluates the text (the parsed expression
//   found in the cache by its text), the fields read by name through the
//   field callback, as the page engine does.
// - Parsed/Prepared: the parsed expression held, evaluated for each record.
// - Parsed/Cold: the cache emptied first, so the text is parsed once more.
// - Baseline/ByName: the same arithmetic written in C++ (Money), the same
//   fields read by name on each record.
// The data set is filled before the clock; every case walks the records
// the same way and checks its total against the baseline's before timing.
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxReportExpression.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 100000;
const QString kExpression = QStringLiteral("Cantidad * Precio * (100 - Descuento) / 100");

class TdmLineas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddIntegerField(QStringLiteral("Cantidad"));
        AddBCDField(QStringLiteral("Precio"));
        AddBCDField(QStringLiteral("Descuento"));
    }
};

TDataSet& Lineas()
{
    static std::unique_ptr<TdmLineas> dc = [] {
        std::unique_ptr<TdmLineas> d(CreateMemoryDataComponent<TdmLineas>(nullptr, QStringLiteral("dcLineas")));
        TDataSet* ds = d->DataSet();
        ds->Open();
        for (int i = 0; i < kRecords; ++i) {
            ds->Append();
            ds->FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(1 + i % 17);
            ds->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(Money::FromUnits(12345 + 7 * i));
            ds->FieldByName(QStringLiteral("Descuento"))->SetAsCurrency(Money::FromUnits((i % 5) * 25000));
            ds->Post();
        }
        return d;
    }();
    return *dc->DataSet();
}

TkxReportExprEnv Env(TDataSet& ds)
{
    TkxReportExprEnv env;
    env.Field = [&ds](const QString&, const QString& name) -> std::optional<Variant> {
        if (TField* f = ds.FindField(name)) return f->Value();
        return std::nullopt;
    };
    return env;
}

Money RunBaseline(TDataSet& ds)
{
    Money total;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const Money cantidad = Money::FromInt(ds.FindField(QStringLiteral("Cantidad"))->Value().ToInt64());
        const Money precio = ds.FindField(QStringLiteral("Precio"))->Value().ToMoney();
        const Money descuento = ds.FindField(QStringLiteral("Descuento"))->Value().ToMoney();
        total += cantidad * precio * (Money::FromInt(100) - descuento) / Money::FromInt(100);
    }
    return total;
}

Money RunCached(TDataSet& ds, const TkxReportExprEnv& env)
{
    Money total;
    for (ds.First(); !ds.Eof(); ds.Next()) total += EvaluateReportExpression(kExpression, env).Value.ToMoney();
    return total;
}

Money RunPrepared(TDataSet& ds, const TkxReportExpression& e, const TkxReportExprEnv& env)
{
    Money total;
    for (ds.First(); !ds.Eof(); ds.Next()) total += e.Evaluate(env).Value.ToMoney();
    return total;
}

bool Check(benchmark::State& state, Money total)
{
    const Money expected = RunBaseline(Lineas());
    if (total == expected) return true;
    state.SkipWithError(("total differs from the baseline's: " + total.ToSqlText().toStdString() + " / " +
                         expected.ToSqlText().toStdString())
                            .c_str());
    return false;
}

void BaselineByName(benchmark::State& state)
{
    TDataSet& ds = Lineas();
    Money total;
    for (auto _ : state) benchmark::DoNotOptimize(total = RunBaseline(ds));
    state.counters["records"] = kRecords;
}

void ParsedCached(benchmark::State& state)
{
    TDataSet& ds = Lineas();
    const TkxReportExprEnv env = Env(ds);
    if (!Check(state, RunCached(ds, env))) return;
    Money total;
    for (auto _ : state) benchmark::DoNotOptimize(total = RunCached(ds, env));
    state.counters["records"] = kRecords;
}

void ParsedPrepared(benchmark::State& state)
{
    TDataSet& ds = Lineas();
    const TkxReportExprEnv env = Env(ds);
    const auto e = ReportExpression(kExpression);
    if (!Check(state, RunPrepared(ds, *e, env))) return;
    Money total;
    for (auto _ : state) benchmark::DoNotOptimize(total = RunPrepared(ds, *e, env));
    state.counters["records"] = kRecords;
}

void ParsedCold(benchmark::State& state)
{
    TDataSet& ds = Lineas();
    const TkxReportExprEnv env = Env(ds);
    if (!Check(state, RunCached(ds, env))) return;
    Money total;
    for (auto _ : state) {
        ClearReportExpressionCache();
        benchmark::DoNotOptimize(total = RunCached(ds, env));
    }
    state.counters["records"] = kRecords;
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Baseline/ByName", BaselineByName)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Parsed/Cached", ParsedCached)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Parsed/Prepared", ParsedPrepared)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Parsed/Cold", ParsedCold)->Unit(benchmark::kMillisecond);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
