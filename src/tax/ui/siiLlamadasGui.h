// The windows' side of the calls into the tax-agency library: a call (which
// may block for many minutes while the agency answers) runs on a worker
// thread while the main thread goes on handling its events, so that the
// progress window stays painted and its "Cancelar" can be pressed; the
// database work before and after the call stays on the main thread. The
// senders' progress goes to the main window's progress window, whose
// "Cancelar" asks the sender to stop after the batch being sent.
#pragma once

#include <functional>

namespace tax {

class TqzZEVBaseComunicacionSII;
struct TProgresoSII;

// Runs `llamada` on a worker thread and returns what it returns; an
// exception of the call is raised again here. Meanwhile the main thread
// handles its events: every event while the progress window is open (the
// other windows are disabled then), else all but the user's input. A call
// asked for while another waits runs at once on the main thread.
int EjecutarLlamadaEnHilo(const std::function<int()>& llamada);

// Makes EjecutarLlamadaEnHilo the runner of every sender's library calls.
void InstalarEjecutorLlamadasSII();

// The progress of `emisor` in the main window's progress window: Iniciar
// opens it (when it is not open yet) with that many steps and a
// "Cancelar" that calls emisor->Cancelar(); Fase, Tarea and Paso show
// there; Cerrar closes it.
TProgresoSII ProgresoSIIEnVentana(TqzZEVBaseComunicacionSII* emisor);

} // namespace tax
