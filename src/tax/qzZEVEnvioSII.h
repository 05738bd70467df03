// The submission of the VAT-book invoices to the tax agency's immediate
// supply service (SII): the invoices of a period still to register, modify
// or cancel, received book first, go out in files of at most TamanoLote
// records through the tax-agency library, and the agency's answer of each
// record comes back into the book (ZEVFacturasCab), the submission history
// (ZEVFacturasSIILog) and the pending list the sending window shows.
//
// Two senders of one company never send at once: a send holds the
// company's submission lock (a named lock of the database session, freed
// also when the program dies) from its reading of the book to its last
// write-back, so that an invoice one of them registered is no longer
// pending for the other, or goes out as a modification. The write-back of
// a batch is one transaction: a program that dies between the library's
// answer and its write-back leaves the invoices pending as they were.
#pragma once

#include "tax/siiComunicacion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Variant;

namespace tax {

class TdcFacturasPendientesEnvioSII;
class TdcZEVFacturasCabSII;

// The operations of a submission (Operacion, and Accion of the history).
enum TOperacionSII : int { opAltaSII = 0, opModificacionSII = 1, opAnulacionSII = 2 };

class TqzZEVEnvioSII : public TqzZEVBaseComunicacionSII {
public:
    explicit TqzZEVEnvioSII(TkxConnection* connection);
    ~TqzZEVEnvioSII() override;

    // The filter the window sets: indexes of the choice lists of book
    // ("Todos", "Recibidas", "Emitidas"), kind of communication and agency
    // state, and the range of book dates.
    int Libro = 0;
    int TipoComunicacion = 0;
    int EstadoHacienda = 0;
    QDate Desde;
    QDate Hasta;
    // Most records of one file and library call.
    int TamanoLote = 10000;

    // The rows shown to the user.
    TdcFacturasPendientesEnvioSII& Pendientes() const;

    // Fills the pending list with the filter.
    void CargarPendientes();
    // Sends every pending invoice of the filter: received book, then
    // issued; register, modify, cancel in each. A cancel (Cancelar) stops
    // after the batch that is out.
    void EnviarPendientes();
    // Sends the invoices of the pending rows of these keys (Ejercicio,
    // Libro, Numero), in this order, one call each; registered invoices and
    // those the agency need not know are left.
    void EnviarSeleccionadas(const QList<Variant>& claves);

    // The steps of the above: the book rows and base lines of the filter,
    // and the sends of their batches.
    void SeleccionarPendientes();
    void EnviarLote(int libro, int operacion);
    // The answered record-set file of a batch of the selected book rows
    // written down (book, history, pending list).
    void ProcesarFicheroRespuesta(const QString& fichero, int operacion);
    void CargarBases();
    void ProcesarRespuesta(int operacion);
    void EscribirLog(const QString& resultado);
    static QString ExtraerClave(const QString& mensaje);
    void LimpiarIncidencias();

    // The moment a batch's answer is written down: one second after the
    // previous batch's when that is not earlier than now (to the second),
    // so that each batch has a time of its own in the history.
    QDateTime SiguienteFechaEnvio();

    // Where a step's warning and error boxes go (the program's message
    // boxes unless set): an answered key that is not in the book, a history
    // row that could not be written.
    std::function<void(const QString&)> OnAviso;
    std::function<void(const QString&)> OnError;

    // The name of the company's submission lock.
    static QString NombreBloqueoEnvio(int empresa);

private:
    // Appends the record of the current book row (raises what the
    // translation raises, with the invoice's key).
    void AnadirRegistro(int libro);
    // Sends the record set through the library and writes its answer down.
    void EnviarFichero(int libro, int operacion);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tax
