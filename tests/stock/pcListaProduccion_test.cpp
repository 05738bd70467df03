// The lines of the production list from sales orders, against a table
// worked by hand: consecutive rows of a warehouse and product are one line;
// cut products whose parent is ordered in the warehouse fold into it (the
// last of several giving the parent its figures), else stand on their own
// line with their units under "Total Cortados"; nothing ordered, no line.
#include "stock/pcListaProduccion.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

Money M(int v) { return Money::FromInt(v); }

TEST(ListaProduccion, CutProductsFoldIntoTheirParentOfTheSameWarehouse)
{
    // Almacen, Codigo, EnlazarCon, Unidades, Cantidad, 1er viaje, 2do viaje.
    const QList<TFilaListaProduccion> filas = {
        {"A1", "C1", "P", M(3), M(3), M(2), M(1)},   // 0 cut from P, P ordered in A1
        {"A1", "C2", "P", M(5), M(5), M(5), M(0)},   // 1 cut from P too: the last one
        {"A1", "P", "", M(10), M(5), M(6), M(4)},    // 2 P, two rows (two customers)
        {"A1", "P", "", M(2), M(1), M(1), M(1)},     // 3
        {"A1", "Z", "", M(0), M(0), M(0), M(0)},     // 4 nothing ordered
        {"A2", "C1", "P", M(4), M(4), M(4), M(0)},   // 5 cut from P, P not in A2
        {"A2", "Q", "", M(7), M(7), M(3), M(4)},     // 6
    };
    TListaProduccion lista;
    lista.Preparar(filas);
    struct Esperado {
        int Fila;
        bool Rechazada;
        int Ultima;
        int Unidades, Cantidad, V1, V2, Cortados;
    };
    // P: 12 of its own + 5 of C2 (the last cut product of P in A1); trips
    // 7 + 5 and 5 + 0. C1 in A2: its own 4, also as cut units.
    const Esperado casos[] = {
        {0, true, 0, 0, 0, 0, 0, 0},  {1, true, 1, 0, 0, 0, 0, 0},  {2, false, 3, 17, 6, 12, 5, 5},
        {4, true, 4, 0, 0, 0, 0, 0},  {5, false, 5, 4, 4, 4, 0, 4}, {6, false, 6, 7, 7, 3, 4, 0},
    };
    for (const Esperado& e : casos) {
        const TLineaListaProduccion l = lista.Linea(e.Fila);
        SCOPED_TRACE(e.Fila);
        EXPECT_EQ(l.Rechazada, e.Rechazada);
        EXPECT_EQ(l.UltimaFila, e.Ultima);
        if (e.Rechazada) continue;
        EXPECT_EQ(l.TotalUnidades, M(e.Unidades));
        EXPECT_EQ(l.TotalCantidad, M(e.Cantidad));
        EXPECT_EQ(l.Viaje1, M(e.V1));
        EXPECT_EQ(l.Viaje2, M(e.V2));
        EXPECT_EQ(l.Cortados, M(e.Cortados));
    }
}

TEST(ListaProduccion, WithoutCutProductsEveryRunIsALine)
{
    TListaProduccion lista;
    lista.Preparar({{"A1", "P", "", M(1), M(0), M(0), M(0)}, {"A2", "P", "", M(0), M(2), M(0), M(0)}});
    EXPECT_FALSE(lista.Linea(0).Rechazada);
    EXPECT_EQ(lista.Linea(0).UltimaFila, 0);
    // Units 0 but a quantity: still a line.
    EXPECT_FALSE(lista.Linea(1).Rechazada);
    EXPECT_EQ(lista.Linea(1).TotalCantidad, M(2));
}

} // namespace
