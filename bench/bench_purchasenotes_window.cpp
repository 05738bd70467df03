// The cases of the purchase delivery-note window (TqzPV302) in
// bench_purchasenotes, offscreen, over the program's input
// (benchPurchaseNotes.h):
// - LinesWindow/<backend>/200: the same 200 lines as Lines typed through
//   the window: each line appended to the window's lines (its grid, its
//   fields and the running sum under the lines bound to them), product,
//   quantity and a traced product's batch and expiry set, stored, and the
//   window's events run, as the grid leaves a line. Against the same lines
//   typed through the note rules alone, open on the note before the clock
//   as the window's are, the two sides run in turn in every iteration so
//   that neither meets a quieter machine: the window adds at most 30 %.
// - Open/<backend>/200: the window made and shown on the note of 200 lines
//   (its design read, the note, its lines and their running sum), until its
//   events are done; closed outside the clock. Within 100 ms.
#include "benchPurchaseNotes.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcEdicionAlbaranesCompras.h"
#include "purchases/ui/qzPV302.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <memory>

using namespace benchnotes;

namespace {

// The note window shown on `albaran`; null when it did not open.
purchases::TqzPV302* AbrirVentana(const QString& albaran)
{
    auto* w = dynamic_cast<purchases::TqzPV302*>(CreateModule(QStringLiteral("TqzPV302")));
    if (!w) return nullptr;
    w->Link().InputValue = Variant(albaran);
    w->resize(1200, 640);
    w->ShowModule();
    QApplication::processEvents();
    return w;
}

void CerrarVentana(purchases::TqzPV302* w)
{
    QPointer<purchases::TqzPV302> v(w);
    if (v) v->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (v) FreeModule(v.data());
}

// The lines typed into the window's note through its rules, the window's
// events run after each line as the grid leaves it.
std::string TeclearEnVentana(purchases::TqzPV302& w, const std::vector<TLineaTecleada>& lineas)
{
    return TeclearConReglas(*w.Edicion, lineas, nullptr, [] { QApplication::processEvents(); });
}

int64_t LineasDeNota(TkxConnection& c)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasLin WHERE Empresa = 1 AND Numero = '%1'").arg(kAlbaranLineas));
}

void LinesWindow(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    SetMainConnection(&c);
    const std::vector<TLineaTecleada> lineas = LineasATeclear();
    std::string error;
    purchases::TqzPV302* w = nullptr;
    // Each iteration on a note without lines, in a window opened on it.
    const auto preparar = [&] {
        CerrarVentana(w);
        BorrarLineas(c);
        w = AbrirVentana(kAlbaranLineas);
    };
    preparar();
    if (!w) return state.SkipWithError("no note window");
    if (std::string e = TeclearEnVentana(*w, lineas); !e.empty()) {
        CerrarVentana(w);
        return state.SkipWithError(e.c_str());
    }
    if (LineasDeNota(c) != kLineas) {
        CerrarVentana(w);
        return state.SkipWithError("the lines typed in the window are missing");
    }
    CerrarVentana(w);
    w = nullptr;
    std::unique_ptr<purchases::TpcEdicionAlbaranesCompras> reglas;
    std::string errorReglas;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state,
                 {SideWithSetUp("LinesWindowRules/" + b,
                                [&] {
                                    BorrarLineas(c);
                                    reglas = std::make_unique<purchases::TpcEdicionAlbaranesCompras>(nullptr, &c);
                                    reglas->AbrirAlbaran(Variant(kAlbaranLineas));
                                },
                                [&] { errorReglas = TeclearConReglas(*reglas, lineas, nullptr); }, [&] { reglas.reset(); }),
                  SideWithSetUp("LinesWindow/" + b, preparar, [&] {
                      if (w) error = TeclearEnVentana(*w, lineas);
                  }, [&] {
                      CerrarVentana(w);
                      w = nullptr;
                  })},
                 false);
    CerrarVentana(w);
    BorrarLineas(c);
    if (error.empty()) error = errorReglas;
    if (!error.empty()) state.SkipWithError(error.c_str());
}

void Open(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    SetMainConnection(&c);
    InsertarLineas(c);
    // Once outside the clock: the design stored, the note's lines checked.
    purchases::TqzPV302* w = AbrirVentana(kAlbaranLineas);
    if (!w) return state.SkipWithError("no note window");
    const bool entera = w->Numero() == kAlbaranLineas && w->Edicion->Lin()->Query()->RecordCount() == kLineas;
    CerrarVentana(w);
    w = nullptr;
    if (!entera) return state.SkipWithError("the window did not show the note's 200 lines");
    Medir(state, "Open/" + NombreMotor(backend), {}, [&] { w = AbrirVentana(kAlbaranLineas); }, [&] {
        CerrarVentana(w);
        w = nullptr;
    });
    BorrarLineas(c);
}

const TCasosAlbaranesCompras kCasosVentana([](TkxBackend backend) {
    const std::string b = NombreMotor(backend);
    RegistrarCaso("LinesWindow/" + b + "/200", &LinesWindow, backend, 5);
    RegistrarCaso("Open/" + b + "/200", &Open, backend, 20);
});

} // namespace
