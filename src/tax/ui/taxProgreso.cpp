/*
 * Ties the progress window to an object's lifetime and limits how often it repaints. Avanzar
 * decides whether a step deserves painting; Mostrar paints it and restarts the clock that the next
 * decision reads.
 */
#include "tax/ui/taxProgreso.h"

#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace tax {

namespace {
constexpr qint64 kIntervaloMs = 250;
}

TProgresoImpuestos::TProgresoImpuestos(const QString& tarea, const QString& fase)
{
    TkxModuleStatusBar& barra = ModuleStatusBar();
    barra.BeginProcess();
    barra.SetProcessCount(0);
    Mostrar(fase, tarea, 0, 0);
}

TProgresoImpuestos::~TProgresoImpuestos()
{
    ModuleStatusBar().EndProcess();
}

void TProgresoImpuestos::Avanzar(const QString& fase, const QString& tarea, int paso, int pasos)
{
    // Step 40 of 100 arriving 100 ms after the last painting is skipped, while 100 of 100 is
    // painted at once. Without a known count there is no last step to recognise.
    if (fase != m_fase || tarea != m_tarea || paso <= 0 || (pasos > 0 && paso >= pasos) || m_reloj.elapsed() >= kIntervaloMs)
        Mostrar(fase, tarea, paso, pasos);
}

std::function<void(const QString&, const QString&, int, int)> TProgresoImpuestos::Callback()
{
    // Captures this, so the run must not call it after the object is destroyed.
    return [this](const QString& fase, const QString& tarea, int paso, int pasos) { Avanzar(fase, tarea, paso, pasos); };
}

void TProgresoImpuestos::Mostrar(const QString& fase, const QString& tarea, int paso, int pasos)
{
    m_fase = fase;
    m_tarea = tarea;
    m_reloj.start();
    TkxProcessDialog* dialogo = ModuleStatusBar().ProcessDialog();
    if (!dialogo) return;
    dialogo->SetTask(tarea);
    // With a known count the bar shows how far the run is; without one the
    // phase carries the rows read so far.
    dialogo->SetPhase(pasos > 0 || paso <= 0 ? fase : fase + QString::fromUtf8(" - Registros leídos: ") + QString::number(paso));
    QProgressBar* bar = dialogo->Bar();
    bar->setVisible(pasos > 0);
    if (pasos > 0) {
        bar->setRange(0, pasos);
        bar->setValue(qMin(paso, pasos));
        bar->setFormat(QString::number(qMin(paso, pasos)) + QStringLiteral(" de ") + QString::number(pasos));
        bar->setTextVisible(true);
    }
    dialogo->repaint();
    // Lets the window paint during a run on this thread; user input stays queued, so no click can
    // start something else midway.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tax
