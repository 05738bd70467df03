// The operations that change a bill's life and post its journal entry:
// collect a bill to collect (CobrarEfecto), pay a bill to pay (PagarEfecto),
// return a collected bill unpaid (ImpagarEfecto), put a settled bill back to
// pending (DejarEfectoPendiente, after ConfirmarModificarEfecto), and the
// receipt on account of a sales order or delivery note (ReciboACuenta).
//
// Each works on the bills component given, positioned on the bill, and on
// the connection given; none opens a transaction: the caller wraps the
// operation in one (the bill window's F9 and "Impagado", TpcEdicionEfectos)
// and rolls everything back on any error. Each asks first for the user's
// right to change the bill (the edit right of the data actions, as the
// record windows ask it) and refuses with its message before anything is
// asked or written. Collect, pay and unpaid read the bill again inside the
// caller's transaction, locking its row until the transaction ends: two
// programs settling one bill at once settle it once, the second meeting
// the settled bill and writing nothing. Questions go through kxMessages.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>
#include <functional>

class TkxConnection;

namespace portfolio {
class TdcEfectos;
}
namespace sales {
class TdcClientes;
}

namespace treasury {

class TAsientoCobro;
class TAsientoImpagoCobro;
class TAsientoPago;

// "No es posible cancelar este Efecto porque esta en la Remesa: " (the
// remittance's number follows)
extern const QString kEfectoEnRemesa;
// "El efecto ha sido cancelado por otro usuario": the bill read again inside
// the transaction is already settled.
extern const QString kEfectoYaCancelado;
// "El efecto ya no está cancelado": the bill to return unpaid, read again,
// is pending.
extern const QString kEfectoNoCancelado;

// The remittance the bill is in, empty when none.
QString RemesaDeEfecto(const portfolio::TdcEfectos& efectos);
// Refuses (the data actions' refusal) when the user may not change the
// bill: the edit right on its company, as the record windows ask it.
void ComprobarDerechoEfecto(const portfolio::TdcEfectos& efectos);

// Collects the bill to collect: Cancelado 1, FechaCancel and FechaCobroPago
// the date, Banco the bank, Estado 3 (Contabilizado), posted first (the
// cash-basis VAT of the entry takes its date from FechaCobroPago); then the
// collection entry (TAsientoCobro) of the bank dated the date, and the
// entry's year and number written back on the bill. Refused (EStop) for a
// bill in a remittance and for one already settled. Returns the entry's
// number (0 when none was posted). The entry's builder may be given, on the
// same connection, to be used again from one bill to the next (the bill
// window keeps one); without it the operation makes its own.
int CobrarEfecto(TkxConnection& connection, portfolio::TdcEfectos& efectos, const QString& banco, const QDate& fecha,
                 TAsientoCobro* asiento = nullptr);
// The same for a bill to pay with the payment entry (TAsientoPago), except
// that FechaCancel is the moment of the operation; FechaCobroPago keeps the
// date given.
int PagarEfecto(TkxConnection& connection, portfolio::TdcEfectos& efectos, const QString& banco, const QDate& fecha,
                TAsientoPago* asiento = nullptr);

// What returning a bill unpaid takes: the bank that returns it, the date,
// the expenses and whether they are charged to the customer (else to the
// expenses account).
struct TImpagoEfecto {
    QString Banco;
    QDate Fecha;
    Money Gastos;
    bool CargarGastosCliente = false;
    QString CuentaGastos;
};
// Returns the collected bill unpaid: FechaImpago and Situacion 1 (Impagado)
// posted, the unpaid entry (TAsientoImpagoCobro) posted and its year and
// number written on the bill, then a new bill appended with every stored
// field of the returned one but its life (number, settlement, remittance,
// dates and reasons of the return, state, entries and links), Situacion 1,
// ImpagoAnteriorEfecto the returned bill and, when the expenses are charged
// to the customer, the amount plus the expenses; the returned bill gets
// ImpagoNuevoEfecto. Refused for a pending bill (kEfectoNoCancelado) and
// for one already returned (the unpaid entry's message of
// portfolio::TdcEfectos). Returns the new bill's number; the component
// stays on the returned bill.
int ImpagarEfecto(TkxConnection& connection, portfolio::TdcEfectos& efectos, const TImpagoEfecto& impago,
                  TAsientoImpagoCobro* asiento = nullptr);

// Whether the user goes on changing the bill: at once for a pending bill
// not remitted nor posted (Cancelado not 1, Estado below 2); else the
// question "Efecto <Remesado|Contabilizado>[ y ][Cancelado] <pregunta>",
// titled "Efecto : " + Documento, of the options "No" (preselected) and
// "Si": true only for "Si".
bool ConfirmarModificarEfecto(portfolio::TdcEfectos& efectos, const QString& pregunta);
// The settled bill back to pending after ConfirmarModificarEfecto with
// "¿Desea volverlo ha dejar como Pendiente?": Cancelado 0, no FechaCancel
// nor Remesa, Estado 1 (Impreso). False when the user says no.
bool DejarEfectoPendiente(portfolio::TdcEfectos& efectos);

// The receivable bill window (TqzCA601) shown modally: on the bill
// `numero`, or with `numero` 0 on a new bill that `alAnadir` fills once the
// window has appended it. Answers whether the bill was saved or deleted
// there and the number of the bill shown at the end. The windows library
// of treasury installs it; without it nothing opens.
struct TVentanaEfecto {
    bool Guardado = false;
    bool Borrado = false;
    int Numero = 0;
};
using TMostrarEfectoACobrar =
    std::function<TVentanaEfecto(int numero, const std::function<void(portfolio::TdcEfectos&)>& alAnadir)>;
TMostrarEfectoACobrar& MostrarEfectoACobrarHook();

// The receipt on account of a sales order ("Pedido") or delivery note
// ("Albarán"): with a bill already (numeroEfecto not 0) the bill window on
// it, the number becoming 0 when the user deleted it there; without one,
// after "¿Desea crear un Recibo a Cuenta?" ("&Si"), the bill window on a
// new receivable of the customer (the customers component's record) and
// its account, document and date, NumeroVto 1, Situacion 3 (A Cuenta) and
// the comment "Importe a Cuenta del <tipo>: <documento>", for the user to
// type the amount and save it; a saved bill's number goes to numeroEfecto.
void ReciboACuenta(const QString& tipo, int& numeroEfecto, const QString& cuenta, sales::TdcClientes& clientes,
                   const QDate& fecha, const QString& documento);

} // namespace treasury
