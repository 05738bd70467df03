/*
 * Folds the grouped rows into list lines in two stages. Preparar must come first: it stores the
 * rows, sums each run of a cut product into m_cortados and marks the ones whose parent is ordered
 * in the same warehouse. Linea then only reads that state, so a caller can walk the list by asking
 * for row 0 and next for UltimaFila + 1.
 */
#include "stock/pcListaProduccion.h"

namespace stock {

int TListaProduccion::FinGrupo(int fila) const
{
    int fin = fila;
    while (fin + 1 < m_filas.size() && m_filas[fin + 1].Codigo == m_filas[fila].Codigo &&
           m_filas[fin + 1].Almacen == m_filas[fila].Almacen)
        ++fin;
    return fin;
}

void TListaProduccion::Preparar(const QList<TFilaListaProduccion>& filas)
{
    m_filas = filas;
    m_cortados.clear();
    for (int i = 0; i < m_filas.size();) {
        const TFilaListaProduccion& f = m_filas[i];
        if (f.EnlazarCon.trimmed().isEmpty()) {
            ++i;
            continue;
        }
        TCortado* c = nullptr;
        for (TCortado& e : m_cortados)
            if (e.EnlazarCon == f.EnlazarCon && e.Codigo == f.Codigo && e.Almacen == f.Almacen) c = &e;
        if (!c) {
            m_cortados.append(TCortado{f.EnlazarCon, f.Codigo, f.Almacen, false, {}, {}, {}, {}});
            c = &m_cortados.last();
        }
        // A run is summed under the EnlazarCon of its first row, since FinGrupo compares only
        // product and warehouse.
        const int fin = FinGrupo(i);
        for (int j = i; j <= fin; ++j) {
            c->Unidades += m_filas[j].Unidades;
            c->Cantidad += m_filas[j].Cantidad;
            c->Viaje1 += m_filas[j].Viaje1;
            c->Viaje2 += m_filas[j].Viaje2;
        }
        i = fin + 1;
    }
    if (m_cortados.isEmpty()) return;
    for (const TFilaListaProduccion& f : m_filas) {
        // Only a row that is not itself cut counts as a parent.
        if (!f.EnlazarCon.trimmed().isEmpty()) continue;
        for (TCortado& e : m_cortados)
            if (e.EnlazarCon == f.Codigo && e.Almacen == f.Almacen) e.ConPadre = true;
    }
}

TLineaListaProduccion TListaProduccion::Linea(int fila) const
{
    TLineaListaProduccion l;
    // Set before any return, so that a rejected line still tells the caller which rows to skip.
    l.UltimaFila = FinGrupo(fila);
    const TFilaListaProduccion& f = m_filas[fila];
    if (!f.EnlazarCon.trimmed().isEmpty()) {
        for (const TCortado& e : m_cortados) {
            if (e.Codigo != f.Codigo || e.Almacen != f.Almacen) continue;
            if (e.ConPadre) {
                l.Rechazada = true;
                return l;
            }
            l.Cortados = e.Unidades;
        }
    } else {
        // The last cut product of this parent in the warehouse.
        for (const TCortado& e : m_cortados) {
            if (e.EnlazarCon != f.Codigo || e.Almacen != f.Almacen) continue;
            l.Cortados = e.Unidades;
            l.Viaje1 = e.Viaje1;
            l.Viaje2 = e.Viaje2;
        }
        // Example: a parent of 10 units with a cut product of 4 has 4 here and a total of 14 after
        // the loop below; the cut product's Cantidad is not added.
        l.TotalUnidades = l.Cortados;
    }
    for (int j = fila; j <= l.UltimaFila; ++j) {
        l.TotalUnidades += m_filas[j].Unidades;
        l.TotalCantidad += m_filas[j].Cantidad;
        l.Viaje1 += m_filas[j].Viaje1;
        l.Viaje2 += m_filas[j].Viaje2;
    }
    l.Rechazada = l.TotalUnidades == Money() && l.TotalCantidad == Money();
    return l;
}

} // namespace stock
