// The payment remittances' road without windows: the bills to pay added to
// a remittance and excluded from it, the remittance processed (its bills
// remitted and settled by cheque or by transfer) and stepped back, the
// transfer file written, the payment posted and its entry undone. Every
// change of several rows runs in one transaction of the connection and is
// rolled back whole on any error; the questions go through kxMessages and
// the dialogs through the hooks below, which the window fills.
//
// Processing, posting and stepping back need the user's edit right on the
// remittance's company; stepping back a posted remittance also the delete
// right, as deleting its entry in the entry window does.
#pragma once

#include "portfolio/ficherosBancarios.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TkxConnection;

namespace portfolio {
class TCSBNorma34SEPA;
}

namespace treasury {

// A payment remittance's header as stored.
struct TRemesaPagos {
    QString Numero;
    int Serie = 0;
    QString Banco;
    QDate Fecha;
    QDate FechaPago;
    int Tipo = 0;   // 0 cheques and promissory notes, 1 SEPA transfers
    int Estado = 0; // 0 draft, 1 processed, 2 posted
    int AsientoEjercicio = 0;
    int AsientoNumero = 0;
};

// "¿Confirma Remesa?"
extern const QString kConfirmaRemesa;
// "¿Desea generar el archivo a pesar de las Incidencias?"
using portfolio::kGenerarConIncidencias;
// "¿Confirma pasar Remesa al Borrador?"
extern const QString kConfirmaBorrador;
// "Esta Remesa esta contabilizada, si confirma el retroceso se borrara el
// asiento. ¿Desea Continuar?"
extern const QString kConfirmaBorrarAsiento;

class TpcRemesasPagos {
public:
    // On the connection, for the company given (0: the open one).
    explicit TpcRemesasPagos(TkxConnection& connection, int empresa = 0);

    // The folder of the bank file: false when the user cancels.
    std::function<bool(QString& carpeta)> PedirCarpeta;
    // The posting date (proposed: the payment date): false on cancel.
    std::function<bool(QDate& fecha)> PedirFechaAsiento;
    // The incidences of a file, shown before the question.
    std::function<void(const QString& incidencias)> MostrarIncidencias;
    // Told of the file written ("Archivo Generado: " + name).
    std::function<void(const QString& archivo)> ArchivoGenerado;

    // The remittance; the data component's not-found error when missing.
    TRemesaPagos Leer(const QString& numero) const;
    // The next number of document counter 17 for the series at the date.
    QString AsignarNumero(int serie, const QDate& fecha) const;

    // Takes the bills into the draft remittance, in one transaction: a bill
    // is taken only while it is in no remittance; one already in another
    // stops the whole addition with its document and that remittance.
    void AnadirEfectos(const QString& numero, const QList<int>& efectos);
    // Gives one bill of the draft remittance back.
    void ExcluirEfecto(const QString& numero, int efecto);
    // The state and its bills' in one transaction (nothing when the state is
    // already that one): processed, the bills remitted (Estado 2), with the
    // bank, settled now by bank account (transfers) or cheque; back to
    // draft, the bills printed (Estado 1), without bank, pending.
    void CambiarEstado(const QString& numero, int estado);

    // The transfer file's data: the company, the remittance's bank and one
    // line per bill, the bills read with their supplier and ledger account
    // in one query.
    void Rellenar(const QString& numero, portfolio::TCSBNorma34SEPA& archivo) const;
    // Fills, validates (the incidences shown and the question asked), asks
    // the folder and writes the file; its name, or empty when the user
    // declined or cancelled.
    QString GenerarArchivoBancario(const QString& numero);

    // Asks the date and posts the payment: the bills paid (Estado 3) on it,
    // the entry posted with one bank line per bill, the remittance posted
    // with the entry's year and number, in one transaction. The entry's
    // number, 0 when cancelled.
    int Contabilizar(const QString& numero);
    // The posting undone in one transaction: refused with the bill's
    // document for a bill no longer paid, the entry deleted, the bills back
    // to remitted and the remittance to processed.
    void DesContabilizar(const QString& numero);

    // "Procesar...": the question, the state, the file for transfers (a
    // declined or cancelled file still goes on) and the posting. The
    // posted entry's number, 0 when none.
    int Procesar(const QString& numero);
    // "Retroceder...": the questions, the posting undone, back to draft.
    void Retroceder(const QString& numero);

private:
    void ComprobarDerechos(bool borrarAsiento) const;
    QList<int> Efectos(const QString& numero) const;

    TkxConnection& m_connection;
    int m_empresa;
};

} // namespace treasury
