// What the two remittance windows ("Remesa Cobros" and "Transferencias /
// Cheques") do with the remittance number typed in their header: its
// pop-up menu "Asignar Automático" (the default item: Ctrl+Space or a
// double click) and "Contadores..." (the counters' window), its ellipsis
// button the window's Find, and a number typed over a shown remittance
// that moves the window to that remittance, or says "Numero Inexistente: "
// and the number and stays where it was. A number typed while inserting
// that already exists drops the new remittance and shows that one.
#pragma once

#include <QString>
#include <functional>

class QMenu;
class TField;
class TkxMFData;

namespace treasury {

struct TNumeroRemesa {
    // The remittance of that number loaded into the window's data set;
    // false when there is none.
    std::function<bool(const QString& numero)> Cargar;
    // Whether a remittance of that number exists.
    std::function<bool(const QString& numero)> Existe;
    // After a move: the lines and actions of the remittance shown.
    std::function<void()> Recargar;
    // "Asignar Automático": the next number of the remittances' counter
    // (only while inserting).
    std::function<void()> Asignar;
    // The window's Find (the ellipsis button).
    std::function<void()> Buscar;
};

// Installs the menu, the button and the typed number's move on the field
// `Numero` of the window's remittances. Returns the pop-up menu (owned by
// the window).
QMenu* InstalarNumeroRemesa(TkxMFData* window, TField* numero, const TNumeroRemesa& acciones);

// Whether the control with the focus is the data edit of a field
// `Numero`: a remittance no longer in draft lets only that edit through,
// so that a number can still be typed to move to another one.
bool NumeroRemesaEnFoco();

} // namespace treasury
