// What the walks of "Albarán Venta" share: a new note begun from the main
// menu, the columns of the lines grid a walk needs shown as a user shows
// them, and a cell's button pressed with the keys.
#pragma once

#include "app/ui/menuWalkTestSupport.h"
#include "sales/ui/qzVE302.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

// "Ventas > Albaranes > Entrar" reached with F12 and clicks ("Albarán
// Venta"), F6 begins a note and the customer's code is typed: the window.
inline sales::TqzVE302* KxNuevoAlbaranVenta(app::TqzMainForm* form, const QString& cliente)
{
    auto* w = dynamic_cast<sales::TqzVE302*>(
        kxpaseo::Menu(form, QStringLiteral("Ventas"), QStringLiteral("Albaranes"), QStringLiteral("Entrar")));
    if (!w) return nullptr;
    kxpaseo::Tecla(Qt::Key_F6);
    kxpaseo::Escribir(w, QStringLiteral("VenCliente"), cliente);
    return w;
}

// The button of the cell of the column titled so: on the current row Tab
// to it, or a click on it in the row given (a column Tab passes over, as a
// calculated one); F2 opens the cell, F2 presses its button. A click on
// a cell leaves the keys with the grid over a cell editor still open: F2
// closes it, F2 opens it again.
inline void KxBotonCelda(TkxBaseDBGrid* grid, const QString& titulo, int fila = -1)
{
    if (fila < 0) kxpaseo::TabHasta(grid, titulo);
    else kxpaseo::ClicCelda(grid, fila, titulo);
    const auto enCelda = [grid] {
        QWidget* f = QApplication::focusWidget();
        return grid->EditorMode() && f && f != grid && grid->isAncestorOf(f);
    };
    for (int i = 0; i < 2 && !enCelda(); ++i) kxpaseo::Tecla(Qt::Key_F2);
    kxpaseo::Tecla(Qt::Key_F2);
    QTest::qWait(200);
}
