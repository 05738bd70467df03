// The windows' runner of the tax agency's library calls, offscreen: a call
// runs on a worker thread and its result or its error reaches the caller,
// the main thread handles its events meanwhile (a call that waits for
// them ends), and the progress window's "Cancelar", clicked while a call
// runs, asks the sender to stop; the window closes with Cerrar.
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "tax/siiComunicacion.h"
#include "tax/ui/siiLlamadasGui.h"
#include "tax/ui/taxUiWindows.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class LlamadasSII : public TkxTaxWindowsTest {};

// Waits on the calling thread until `hecho` (at most 10 s); false when it
// never came.
bool EsperarEnHilo(const std::function<bool()>& hecho)
{
    for (int i = 0; i < 1000; ++i) {
        if (hecho()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST_F(LlamadasSII, ACallRunsOffTheMainThreadWhileItsEventsAreHandled)
{
    // The library's tax windows installed the runner: the senders' calls go
    // through it.
    tax::TqzZEVBaseComunicacionSII emisor(conn.get());
    QThread* principal = QThread::currentThread();
    const struct {
        const char* caso;
        std::function<int()> llamada;
        int esperado;
        QString error;
    } casos[] = {
        {"off the main thread", [principal] { return QThread::currentThread() != principal ? 7 : -1; }, 7, QString()},
        // A call that needs the main thread's timer to fire before it ends.
        {"events handled",
         [] {
             auto visto = std::make_shared<std::atomic<bool>>(false);
             QTimer::singleShot(0, qApp, [visto] { visto->store(true); });
             return EsperarEnHilo([visto] { return visto->load(); }) ? 1 : -1;
         },
         1, QString()},
        {"error", []() -> int { throw EkxException(QString::fromUtf8("Error llamando funcion Externa: LRFacturasEmitidas")); }, 0,
         QString::fromUtf8("Error llamando funcion Externa: LRFacturasEmitidas")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString error;
        int r = 0;
        try {
            r = emisor.LlamarLibreria(c.llamada);
        } catch (const EkxException& e) {
            error = e.Message();
        }
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
        if (c.error.isEmpty()) {
            EXPECT_EQ(r, c.esperado);
        }
    }
}

TEST_F(LlamadasSII, CancelarInTheProgressWindowAsksTheSenderToStopWhileACallRuns)
{
    tax::TqzZEVBaseComunicacionSII emisor(conn.get());
    emisor.SetProgreso(tax::ProgresoSIIEnVentana(&emisor));
    const tax::TProgresoSII& p = emisor.Progreso();
    p.Iniciar(3);
    p.Fase(QStringLiteral("Envinado Datos al sistema SII"));
    p.Tarea(QStringLiteral("Enviando Facturas al Sistema SII"));
    TkxProcessDialog* dialogo = ModuleStatusBar().ProcessDialog();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(dialogo->GetPhase().toStdString(), "Envinado Datos al sistema SII");
    EXPECT_EQ(dialogo->GetTask().toStdString(), "Enviando Facturas al Sistema SII");
    EXPECT_EQ(dialogo->GetMax(), 3);
    QPushButton* cancelar = dialogo->CancelButton();
    ASSERT_NE(cancelar, nullptr);
    EXPECT_FALSE(emisor.Cancelado());
    // The user clicks "Cancelar" while the library works; the call ends
    // when it sees the sender asked to stop.
    QTimer::singleShot(50, qApp, [cancelar] { QTest::mouseClick(cancelar, Qt::LeftButton); });
    const int r = emisor.LlamarLibreria([&emisor] { return EsperarEnHilo([&emisor] { return emisor.Cancelado(); }) ? 1 : -1; });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(emisor.Cancelado());
    p.Paso();
    EXPECT_GT(dialogo->Bar()->value(), 0);
    p.Cerrar();
    EXPECT_EQ(ModuleStatusBar().ProcessDialog(), nullptr);
}

} // namespace
