// The life of a collection remittance without windows: a new remittance
// numbered from counter 16, its bills added and excluded, processed (the
// bills remitted and cancelled), its bank file written (SEPA direct debit
// or CSB 19 / 58), posted as a collection entry, and stepped back to the
// draft. Each step runs in one transaction of the process's connection and
// rolls everything back on any error; the questions go through kxMessages
// and the dialogs of the folder and the posting through the hooks of
// TDialogosRemesaCobros, which the collection-remittance window fills, so
// that the whole road runs and is tested without a display.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TkxConnection;

namespace portfolio {
class TdcRemesasCobros;
class TCSBRemesa;
class TCSBRemesaSEPA;
} // namespace portfolio

namespace treasury {

// One bill of the remittance as the window lists it, with what the bank
// file takes of its customer or ledger account.
struct TLineaRemesaCobro {
    int Numero = 0;
    QString Documento;
    int NumeroVto = 0;
    QString TipoEfecto;
    QString Cuenta;
    QString Nombre;
    QString CCC;
    QString BIC;
    int Dias = 0; // from FechaDescuento (or Fecha) to FechaVto
    QDate FechaFra;
    QDate FechaVto;
    Money ImportePdte;
    int Cancelado = 0;
    QString Comentario;
    int TipoMandato = 0;
    QString ReferenciaMandato;
    QDate FechaFirmaMandato;
    int TipoPago = 0;
    QString TipoAdeudo;
    QString Sufijo;
    // The debtor of the file: the customer's fiscal name, address and ISO
    // country when the customer exists, else the ledger account's address.
    QString NombreDeudor;
    QString Domicilio;
    QString CPostal;
    QString Poblacion;
    QString Pais;
};

// The dialogs that "Procesar..." opens: the destination folder (false:
// cancelled) and the posting's date and debts choice (false: cancelled).
struct TDialogosRemesaCobros {
    std::function<bool(QString& carpeta)> Carpeta;
    std::function<bool(QDate& fecha, bool& deudasPorEfectos)> Contabilizar;
};

// "El valor de este campo no puede ser inferior al campo %s"
extern const QString kFechaInferior;
// "Numero Inexistente: "
extern const QString kNumeroInexistente;

// "ES" for an empty code; else the code upper-cased, or the upper-cased
// trimmed fiscal code of the country when it has one (the text of the
// query's join).
QString CodigoPaisISO(const QString& pais, const QString& codigoFiscal);

class TpuRemesaCobros {
public:
    // Works on the data component of the remittances given (the window's,
    // whose rights it follows), or on its own on the connection.
    explicit TpuRemesaCobros(TkxConnection& connection, portfolio::TdcRemesasCobros* remesas = nullptr);
    ~TpuRemesaCobros();

    portfolio::TdcRemesasCobros& Remesas();
    TkxConnection& Connection() { return m_connection; }

    // Whether an edit of a remittance no longer in draft is let through
    // (the window: while the user types a number to move to another one).
    std::function<bool()> PermitirEdicion;
    // The next number of counter 16 for the series on the remittance's date
    // (inserting only); a series 0 is the field error "No puede quedarse sin
    // rellenar.".
    void AsignarNumero();

    // The remittance by number; false when there is none.
    bool Cargar(const QString& numero);
    // A new remittance of the bank, saved. Returns the number.
    //
    // The rules of the remittance's data (installed at creation): a new one
    // of series 1 presented today; saved without a number while inserting,
    // AsignarNumero; a discount date before the presentation date is the
    // field error kFechaInferior; no longer in draft, an edit is refused
    // silently (but while the process works or PermitirEdicion says so) and
    // so is a delete; a deleted draft sets its bills free.
    QString Nueva(const QString& banco, int tipo, const QDate& fecha, const QDate& fechaDescuento, int serie = 1);

    QString Numero() const;
    // The suffix (RemesaSufijo) of the remittance's bank; the bank must exist.
    QString SufijoBanco();
    // The name of the bank of that code; empty when there is none.
    QString NombreBanco(const QString& banco);
    int Estado() const;
    int Tipo() const;

    // The bills of the remittance, by due date, each with its customer and
    // ledger account read in the same query.
    QList<TLineaRemesaCobro> Lineas();
    Money Total();

    // The bills (numbers) into the draft remittance, in one transaction:
    // each is taken only while no remittance holds it; otherwise the whole
    // addition is undone and stops naming the bill and the remittance that
    // holds it.
    void AnadirEfectos(const QList<int>& efectos);
    // The bill out of the draft remittance.
    void ExcluirEfecto(int efecto);
    // The draft remittance deleted, its bills free again.
    void Borrar();

    // The state with the bills' updates (bound statements), one
    // transaction; nothing when already in it. Needs the edit right.
    void CambiarEstado(int estado);
    // Fills the writer of the remittance's kind and writes the file into
    // the folder: false when the user declines after the incidences. The
    // file's name goes to `fichero`.
    bool GenerarArchivoBancario(const QString& carpeta, QString* fichero = nullptr);
    // Posts the collection entry dated `fecha` (one transaction): the bills
    // to Estado 3 collected on the date, the remittance to 2 with its
    // entry. Returns the entry's number.
    int Contabilizar(const QDate& fecha, bool deudasPorEfectos);
    // The posted remittance back to processed, its entry deleted; refused
    // when a bill is not in Estado 3 or was returned unpaid.
    void DesContabilizar();

    // What the window's actions run, with their questions.
    // "Procesar...": "¿Confirma Remesa?", processed, the file (not for
    // "Papel"), then the posting unless the user declined after incidences.
    void Procesar(const TDialogosRemesaCobros& dialogos);
    // "Retroceder...": the questions, then (one transaction) the entry
    // deleted and the remittance back to the draft.
    void Retroceder();

    // The writers filled from the remittance (the file's data).
    void LlenarSEPA(portfolio::TCSBRemesaSEPA& sepa);
    void LlenarCSB(portfolio::TCSBRemesa& csb);

private:
    void InstalarReglas();
    void Comprobar(bool borrar) const;
    // One transaction (or the caller's); after a failure the remittance is
    // read again.
    void Transaccion(const std::function<void()>& work);
    void Guardar(const std::function<void()>& cambios);
    int Empresa() const;

    TkxConnection& m_connection;
    portfolio::TdcRemesasCobros* m_remesas = nullptr;
    std::unique_ptr<portfolio::TdcRemesasCobros> m_propio;
    bool m_ocupado = false;
};

} // namespace treasury
