#include "tax/ui/siiLlamadasGui.h"

#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "tax/siiComunicacion.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <memory>

namespace tax {

int EjecutarLlamadaEnHilo(const std::function<int()>& llamada)
{
    // A call asked for by an event handled while another call waits (none
    // of the windows does so) runs at once on the main thread: waiting
    // here for the first call would never end, as the first waits below.
    static bool enCurso = false;
    if (enCurso) return llamada();
    enCurso = true;
    const auto fin = qScopeGuard([] { enCurso = false; });
    int resultado = 0;
    std::exception_ptr error;
    std::unique_ptr<QThread> hilo(QThread::create([&] {
        try {
            resultado = llamada();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    hilo->setObjectName(QStringLiteral("LlamadaSII"));
    QEventLoop espera;
    QObject::connect(hilo.get(), &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
    hilo->start();
    // The progress window is modal: with it open the user's input reaches
    // only it (its "Cancelar").
    const QEventLoop::ProcessEventsFlags flags =
        ModuleStatusBar().ProcessDialog() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    if (!hilo->isFinished()) espera.exec(flags);
    hilo->wait();
    if (error) std::rethrow_exception(error);
    return resultado;
}

void InstalarEjecutorLlamadasSII()
{
    TqzZEVBaseComunicacionSII::SetEjecutorLlamadas(&EjecutarLlamadaEnHilo);
}

TProgresoSII ProgresoSIIEnVentana(TqzZEVBaseComunicacionSII* emisor)
{
    TProgresoSII p;
    p.Iniciar = [emisor](int pasos) {
        TkxModuleStatusBar& barra = ModuleStatusBar();
        if (!barra.ProcessDialog()) barra.BeginProcess();
        barra.SetProcessCount(pasos);
        if (TkxProcessDialog* dialogo = barra.ProcessDialog())
            dialogo->SetOnCancel([emisor] {
                if (emisor) emisor->Cancelar();
            });
    };
    p.Fase = [](const QString& texto) { ModuleStatusBar().SetProcessPhase(texto); };
    p.Tarea = [](const QString& texto) {
        ModuleStatusBar().SetProcessTask(texto);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    p.Paso = [] { ModuleStatusBar().StepProcess(); };
    p.Cerrar = [] { ModuleStatusBar().EndProcess(); };
    return p;
}

} // namespace tax
