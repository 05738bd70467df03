#include "accounting/pcExtracto.h"

namespace accounting {

void TTotalesPunteo::LineaPunteada(const QString&, const Money&) {}
void TTotalesPunteo::LineaDespunteada(const QString&, const Money&) {}
bool TpcExtracto::Punteo() const { return m_punteo; }
void TpcExtracto::SetPunteo(bool on) { m_punteo = on; }
const TTotalesPunteo& TpcExtracto::Totales() const { return m_totales; }
void TpcExtracto::CalcularTotales() {}
void TpcExtracto::PuntearLinea() {}
void TpcExtracto::ConciliarSeleccion(const QList<int>&) {}
void TpcExtracto::ConciliarPorDocumento() {}
void TpcExtracto::PuntearHastaFecha(bool) {}
void TpcExtracto::PuntearHastaFecha(bool, const QDate&) {}

} // namespace accounting
