// Purchase delivery notes at size, on SQLite and PostgreSQL, over the input
// of benchPurchaseNotes.h (100,000 notes, 1,000,000 movements):
// - Raw/<backend>/200: the 200 lines of "L-BENCH" inserted by one prepared
//   statement each, every one followed by the note's totals query (its
//   amount and line count), as the window shows the running sum; straight
//   on the client library (kxBenchRaw.h), the stock entries written by the
//   same row triggers. The lines go again outside the clock.
// - Lines/<backend>/200: the same 200 lines typed through the note rules
//   (TpcEdicionAlbaranesCompras) as the window does: product, quantity, the
//   supplier's tariff, a traced product's batch and expiry, the stock check,
//   the post, the purchasing data, the running sum; each post timed apart
//   too (its median, and lines 191-200 against lines 1-10).
// - Rewrite/<backend>/200: the supplier of the note of 200 lines changed
//   (confirmed), which rewrites the VAT type and supplier discount of every
//   line in one transaction; each iteration goes to the other supplier.
// The other files of the program add their cases through
// benchnotes::TCasosAlbaranesCompras.
#include "benchPurchaseNotes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcEdicionAlbaranesCompras.h"
#include "purchases/ui/purchasesUiLibrary.h"
#include "sales/salesLibrary.h"
#include "stock/stockLibrary.h"

#include "kxBenchRaw.h"

#include <QApplication>

#include <cstdio>

using namespace benchnotes;

// The copy of another company's sales notes (bench_purchasenotes_copy.cpp).
void RegisterPurchaseNotesCopyBenchmarks();
void ReportPurchaseNotesCopyBenchmarks();

namespace {

int64_t LineasGuardadas(TkxConnection& c)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasLin WHERE Empresa = 1 AND Numero = '%1'").arg(kAlbaranLineas));
}

int64_t EntradasDeLineas(TkxConnection& c)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Empresa = 1 AND Origen = 4 AND Documento = '%1'").arg(kAlbaranLineas));
}

void RawLines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const std::vector<TLineaTecleada> lineas = LineasATeclear();
    // Each line's values as the rules leave them, read back from a typed
    // run before the clock so that both sides write the same rows.
    BorrarLineas(c);
    if (std::string e = TeclearLineas(*db, kAlbaranLineas, lineas); !e.empty()) return state.SkipWithError(e.c_str());
    const TFilas tecleadas = Leer(c, QStringLiteral("SELECT * FROM AlbaranesComprasLin WHERE Empresa = 1 AND Numero = '%1' ORDER BY Linea")
                                         .arg(kAlbaranLineas));
    BorrarLineas(c);
    std::vector<std::vector<kxBenchRaw::TRawValue>> valores;
    for (const VariantList& fila : tecleadas.Filas) {
        std::vector<kxBenchRaw::TRawValue> v;
        for (const Variant& x : fila) v.push_back(kxBenchRaw::ToRaw(x, backend));
        valores.push_back(std::move(v));
    }
    QStringList parametros;
    for (int i = 0; i < tecleadas.Columnas.size(); ++i) parametros << QStringLiteral(":P%1").arg(i);
    kxBenchRaw::TRawConnection raw(backend, Donde(*db));
    kxBenchRaw::TRawPrepared insertar(raw, QStringLiteral("INSERT INTO AlbaranesComprasLin (%1) VALUES (%2)")
                                               .arg(tecleadas.Columnas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
    kxBenchRaw::TRawPrepared totales(raw, QStringLiteral("SELECT %1, Count(*) FROM AlbaranesComprasLin WHERE Empresa = :E AND Numero = :N")
                                              .arg(c.Dialect().SumMoney(QStringLiteral("Importe"))));
    Money suma;
    int64_t cuantas = 0;
    const auto teclear = [&] {
        for (const std::vector<kxBenchRaw::TRawValue>& fila : valores) {
            for (size_t k = 0; k < fila.size(); ++k) insertar.Bind(int(k), fila[k]);
            insertar.Execute();
            totales.BindAll(1, kAlbaranLineas);
            totales.Execute();
            while (totales.Next()) {
                suma = totales.Amount(0);
                cuantas = totales.Int(1);
            }
        }
    };
    teclear();
    Money esperado;
    for (const TLineaTecleada& l : lineas) esperado += ImporteLinea(l);
    if (cuantas != kLineas || suma != esperado) return state.SkipWithError("the totals do not count every line written");
    if (EntradasDeLineas(c) != kLineas) return state.SkipWithError("the lines written have no stock entries");
    Medir(state, "RawLines/" + NombreMotor(backend), [&] { BorrarLineas(c); }, teclear, {});
    BorrarLineas(c);
}

void Lines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const std::vector<TLineaTecleada> lineas = LineasATeclear();
    BorrarLineas(c);
    if (std::string e = TeclearLineas(*db, kAlbaranLineas, lineas); !e.empty()) return state.SkipWithError(e.c_str());
    if (LineasGuardadas(c) != kLineas || EntradasDeLineas(c) != kLineas)
        return state.SkipWithError("the lines typed or their stock entries are missing");
    const std::string error = MedirLineasTecleadas(state, NombreMotor(backend), [&] { BorrarLineas(c); },
        [&](std::vector<double>* tiempos) { return TeclearLineas(*db, kAlbaranLineas, lineas, tiempos); }, lineas.size());
    BorrarLineas(c);
    if (!error.empty()) return state.SkipWithError(error.c_str());
}

// The supplier of the open note changed to `proveedor`, confirmed. Empty
// when every line was rewritten, else what failed.
std::string CambiarProveedor(purchases::TpcEdicionAlbaranesCompras& comp, int proveedor)
{
    try {
        comp.Cab()->Edit();
        comp.Cab()->FieldByName(QStringLiteral("ComProveedor"))->SetAsInteger(proveedor);
        if (comp.Cab()->GetState() != TDataSetState::Browse) comp.Cab()->Post();
        return {};
    } catch (const EkxBase& e) {
        if (comp.Cab()->GetState() != TDataSetState::Browse) comp.Cab()->Cancel();
        return "the supplier change refused: " + e.Message().toStdString();
    }
}

void Rewrite(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    InsertarLineas(c);
    const TkxMessagePresenter mensajes = SetMessagePresenter([](const TkxMessageRequest&) { return int(mrYes); });
    struct Reponer {
        TkxMessagePresenter m;
        ~Reponer() { SetMessagePresenter(m); }
    } reponer{mensajes};
    purchases::TpcEdicionAlbaranesCompras comp(nullptr, &c);
    comp.AbrirAlbaran(Variant(kAlbaranLineas));
    // Supplier 2 is intra-community with a discount of 5 %: every line
    // loses its VAT type and takes the discount; supplier 1 gives them back.
    if (std::string e = CambiarProveedor(comp, 2); !e.empty()) return state.SkipWithError(e.c_str());
    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasLin WHERE Empresa = 1 AND Numero = '%1' AND DtoProveedor = 5 "
                                          "AND TipoIVA IS NULL")
                               .arg(kAlbaranLineas);
    if (Contar(c, cuenta) != kLineas) return state.SkipWithError("the supplier change did not rewrite every line");
    int proveedor = 2;
    std::string error;
    Medir(state, "Rewrite/" + NombreMotor(backend), {}, [&] {
        proveedor = proveedor == 2 ? 1 : 2;
        error = CambiarProveedor(comp, proveedor);
    }, {});
    BorrarLineas(c);
    if (!error.empty()) state.SkipWithError(error.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&purchases::UiLibrary(), &stock::Library(), &sales::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Lines/" + b + "/200", &Lines, backend, 5);
        RegistrarCaso("Raw/" + b + "/200", &RawLines, backend, 10);
        RegistrarCaso("Rewrite/" + b + "/200", &Rewrite, backend, 10);
        // The cases of the program's other files (the window's, the copy's).
        TCasosAlbaranesCompras::RegistrarTodos(backend);
    }
    RegisterPurchaseNotesCopyBenchmarks();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const auto& m = Medidas();
        if (m.count("RawLines/" + b))
            std::printf("%-28s %10.2f ms  %8.3f ms a line\n", ("Raw, " + b).c_str(), m.at("RawLines/" + b) * 1e3,
                        m.at("RawLines/" + b) * 1e3 / kLineas);
        if (m.count("LinePost/" + b))
            std::printf("%-28s %10.3f ms a post (median; <= %d ms), lines 191-200 %.2f x lines 1-10 (<= 1.5)\n",
                        ("Lines, " + b).c_str(), m.at("LinePost/" + b) * 1e3, b == "sqlite" ? 10 : 20, m.at("LinePostLast/" + b));
        Objetivo("Lines", b, b == "sqlite" ? 2000 : 4000);
        Objetivo("Rewrite", b, b == "sqlite" ? 1000 : 2000);
        if (m.count("LinesWindow/" + b) && m.count("LinesWindowRules/" + b))
            std::printf("%-28s %10.2f ms, %.2f x the rules alone in turn (%.2f ms; <= 1.3)\n", ("LinesWindow, " + b).c_str(),
                        m.at("LinesWindow/" + b) * 1e3, m.at("LinesWindow/" + b) / m.at("LinesWindowRules/" + b),
                        m.at("LinesWindowRules/" + b) * 1e3);
        Objetivo("Open", b, 100);
    }
    ReportPurchaseNotesCopyBenchmarks();
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
