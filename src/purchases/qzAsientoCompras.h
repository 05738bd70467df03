// The journal entry of a purchase invoice: TpuAsiento turns the invoice
// named by Factura into one entry in memory (the supplier credited with the
// invoice's total, the purchases accounts of the notes' accounting groups
// debited, the input VAT by regime, withholding, outlays, prompt payment or
// financing, the VAT-book invoice of received invoices and the payable
// bills, or two cancelling lines for the cash payment method) and posts it
// as a draft through the posting engine in the company the series decides;
// the invoice is then "Contabilizada" with its entry and its bills carry the
// book invoice's register number.
//
// TpuAsiento is a process unit: one step posts one invoice; a run of many
// (OnNextItem setting Factura before each step) is one transaction on the
// unit's own connection, and an error of any invoice rolls every invoice of
// the run back. The results of the invoice last posted are read in
// OnProgress, which fires after each one.
#pragma once

#include "accounting/qzAsientoMemoria.h"
#include "framework/data/kxProcessUnit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class TkxConnection;

namespace accounting {
class TNURAsiento;
}

namespace purchases {

// The accounts of the posting. The windows that post keep them as
// variables of their window class for all users, under the members' names.
struct TAsientoParametros {
    QString CuentaPPago = QStringLiteral("76530001");    // prompt-payment discount received (ImporteFinan > 0)
    QString CuentaFinan = QStringLiteral("66900001");    // financing charged (ImporteFinan < 0)
    QString CuentaSuplidos = QStringLiteral("40700001"); // outlays (ImporteSuplidos)

    // Reads the all-users variables of the window class `clase` of the
    // current company (the defaults for those not stored).
    void Cargar(TkxConnection* connection, const QString& clase);
    // Writes them as all-users variables of `clase`.
    void Guardar(TkxConnection* connection, const QString& clase) const;
};

class TpuAsiento : public TkxProcessUnit {
    Q_OBJECT
public:
    // The unit works on a connection of its own, made like `como` (the
    // main connection when null).
    explicit TpuAsiento(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuAsiento() override;

    // Inputs of the next step.
    QString Factura;          // the invoice number to post
    QDateTime FechaAsiento;   // the entry's date; today when the unit is made
    TAsientoParametros Parametros;
    // The invoices of the whole run in the order its steps take them, when
    // the caller knows them beforehand (a wizard's selection): their rows
    // are then read a batch at a time. Optional; an invoice not here is
    // read alone.
    QStringList FacturasDelProceso;

    // Results of the invoice last posted.
    int Empresa = 0;      // the company that received the entry
    int16_t Ejercicio = 0; // the entry's fiscal year
    int Numero = 0;       // the entry's number
    QDateTime Fecha;      // the entry's date
    QString Nombre;       // the invoice's Nombre

    // The entry last built, with its accumulations (for the tests and the
    // windows that show it).
    accounting::TAsiento& Asiento();
    accounting::TContrapartidasGrupos& Grupos();
    accounting::TContrapartidas& Contrapartidas();

    // How many invoices the unit reads together in a run.
    static constexpr int kFacturasPorLectura = 200;

protected:
    void BeforeProcess() override;
    void ProcessStep() override;
    void BeforeCommit() override;
    void AfterProcess() override;

private:
    // Builds the entry of the invoice `numero` into Asiento() (refusals
    // raise); false when the step ended with an error incidence.
    bool Construir(const QString& numero);
    // Posts the entry built and marks the invoice and its bills.
    void Contabilizar(const QString& numero);

    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace purchases
