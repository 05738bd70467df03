// The report expression language against hand-written C++: the net amount
// of an invoice line, "Cantidad * Precio * (100 - Descuento) / 100", over
// the 100,000 records of a memory data set (quantity an integer, price and
// discount amounts), the amounts summed. All sides run in turn in one run
// (kxBenchAlternate.h); each is reported against the first:
//
// - resolved: the same arithmetic written in C++ (Money), the three fields
//   looked up once before the walk and read on each record, as hand-written
//   code does. The baseline.
// - byname: the same, the fields looked up by name on every record.
// - cached: each record evaluates the text as the page engine does (the
//   parsed expression found in the cache by its text), the fields read by
//   name through the field callback.
// - prepared: the parsed expression held, evaluated for each record.
// - cold: the cache emptied first, so the text is parsed once more.
// The data set is filled before the clock; every side walks the records
// the same way and its total is checked against the baseline's.
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxReportExpression.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const int kRecords = BenchSize(100000, 1000);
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

Money RunByName(TDataSet& ds)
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

Money RunResolved(TDataSet& ds)
{
    TField* cantidadField = ds.FindField(QStringLiteral("Cantidad"));
    TField* precioField = ds.FindField(QStringLiteral("Precio"));
    TField* descuentoField = ds.FindField(QStringLiteral("Descuento"));
    Money total;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const Money cantidad = Money::FromInt(cantidadField->Value().ToInt64());
        const Money precio = precioField->Value().ToMoney();
        const Money descuento = descuentoField->Value().ToMoney();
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

void Expressions(benchmark::State& state)
{
    TDataSet& ds = Lineas();
    const TkxReportExprEnv env = Env(ds);
    const auto prepared = ReportExpression(kExpression);
    const Money expected = RunResolved(ds);
    bool differs = false;
    auto side = [&](const char* name, std::function<Money()> run) {
        return TimedSide(name, [&differs, &expected, run = std::move(run)] { differs |= run() != expected; });
    };
    RunInTurn(state, {side("resolved", [&] { return RunResolved(ds); }), side("byname", [&] { return RunByName(ds); }),
                      side("cached", [&] { return RunCached(ds, env); }),
                      side("prepared", [&] { return RunPrepared(ds, *prepared, env); }),
                      side("cold", [&] {
                          ClearReportExpressionCache();
                          return RunCached(ds, env);
                      })});
    if (differs) state.SkipWithError("a total differs from the baseline's");
    state.counters["records"] = kRecords;
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    Lineas(); // filled before any clock
    benchmark::RegisterBenchmark("expr/netamount", Expressions)->Iterations(BenchIterations(15))->Unit(benchmark::kMillisecond)->UseManualTime();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    return BenchExitCode();
}
