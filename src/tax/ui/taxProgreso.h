// The progress window of the long tax runs (forms 340 and 349): open while
// the object lives (closed also when the run throws), fed by the runs'
// progress callbacks at most a few times a second.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace tax {

class TProgresoImpuestos {
public:
    // Opens the progress window with the task and phase texts.
    TProgresoImpuestos(const QString& tarea, const QString& fase);
    ~TProgresoImpuestos();
    TProgresoImpuestos(const TProgresoImpuestos&) = delete;
    TProgresoImpuestos& operator=(const TProgresoImpuestos&) = delete;

    // Phase, task, step and steps (0: not known) of the run. A new phase or
    // task, the first and the last step are shown at once, the others when
    // a quarter of a second has passed since the window was last painted.
    void Avanzar(const QString& fase, const QString& tarea, int paso, int pasos);
    // The callback to hand to a run's OnProgreso.
    std::function<void(const QString&, const QString&, int, int)> Callback();

private:
    void Mostrar(const QString& fase, const QString& tarea, int paso, int pasos);
    QString m_fase;
    QString m_tarea;
    QElapsedTimer m_reloj;
};

} // namespace tax
