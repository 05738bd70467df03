// The lines of the production list from sales orders ("Lista Producción"):
// the grouped rows of the ordered units per warehouse and product, in the
// query's order, become one line per run of consecutive rows of one
// warehouse and product. A product cut from another (its EnlazarCon names
// the parent) is folded into the parent's line when the parent is ordered
// in the same warehouse: its units count under "Total Cortados", in the
// parent's total units and trips, and it has no line of its own; a cut
// product whose parent is not ordered there keeps its own line, its units
// under "Total Cortados" too. When several cut products name one parent in
// one warehouse, the parent takes the figures of the last of them. Lines of
// 0 units and 0 quantity are left out.
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

namespace stock {

// A row of the grouped query.
struct TFilaListaProduccion {
    QString Almacen;
    QString Codigo;
    QString EnlazarCon;
    Money Unidades, Cantidad, Viaje1, Viaje2;
};

// The line that starts at a row.
struct TLineaListaProduccion {
    // Left out: a cut product folded into its parent, or nothing ordered.
    bool Rechazada = false;
    // The last row the line takes in (the rows up to it are consumed).
    int UltimaFila = 0;
    Money TotalUnidades, TotalCantidad, Viaje1, Viaje2, Cortados;
};

class TListaProduccion {
public:
    // The rows of a run, in order; the list of cut products made from them.
    void Preparar(const QList<TFilaListaProduccion>& filas);
    // The line that starts at row `fila` (0-based).
    TLineaListaProduccion Linea(int fila) const;
    int Filas() const { return static_cast<int>(m_filas.size()); }

private:
    struct TCortado {
        QString EnlazarCon, Codigo, Almacen;
        bool ConPadre = false;
        Money Unidades, Cantidad, Viaje1, Viaje2;
    };
    // The last row of the run of one warehouse and product starting at `fila`.
    int FinGrupo(int fila) const;

    QList<TFilaListaProduccion> m_filas;
    QList<TCortado> m_cortados;
};

} // namespace stock
