// Cancelling chosen bills ("Cancelar Efectos", TqzCA702) and deleting chosen
// cancelled bills ("Borrar Efectos Cancelados", TqzCA701), of both
// portfolios, the processes of the two selection wizards without windows.
//
// Nothing happens unless the run is confirmed (the wizards' "Confirma"
// option). Then the user's right is asked once, before anything is shown or
// written: the edit right on bills to cancel them, the delete right to
// delete them (kxDataRights.h, as the record windows ask them); a refusal
// raises its message and changes no bill. Each bill is then looked up by
// number in the current company (one gone meanwhile is skipped silently)
// and cancelled (Cancelado 1, posted through TdcEfectos with its own rules
// and audit, no other column written) or deleted through the component.
// There is no transaction around the run: each bill is saved or deleted on
// its own, and an error stops the run at that bill, the bills done before
// staying done.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class TkxConnection;

namespace treasury {

extern const QString kCancelando;          // "Cancelando..."
extern const QString kCancelandoEfecto;    // "Cancelando Efecto Número: "
extern const QString kEfectosCancelados;   // " Efectos Cancelados"
extern const QString kBorrando;            // "Borrando..."
extern const QString kBorrandoEfecto;      // "Borrando Efecto Número: "
extern const QString kEfectosBorrados;     // " Efectos Borrados"

// What a run shows: Estado with the first status text, then with the text
// of each bill before it is changed.
struct TProgresoEfectos {
    std::function<void(const QString& texto)> Estado;
};

// The bills of the numbers given cancelled in that order; returns how many
// were (0, and nothing asked, when not confirmed).
int CancelarEfectos(TkxConnection& connection, bool confirma, const QList<int>& numeros,
                    const TProgresoEfectos& progreso = {});
// The bills of the numbers given deleted in that order; returns how many
// were (0, and nothing asked, when not confirmed).
int BorrarEfectosCancelados(TkxConnection& connection, bool confirma, const QList<int>& numeros,
                            const TProgresoEfectos& progreso = {});

} // namespace treasury
