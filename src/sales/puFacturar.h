// Invoicing of delivery notes: TpuFacturar turns the delivery notes of each
// step into one sales invoice (header, VAT bases, commissions, the notes it
// took), marks the notes invoiced, creates the invoice's receivables and,
// when asked, posts it and records its collection at a cash desk. One run
// is one transaction on the process's own connection: the counter row of
// each series is drawn inside it, so a run that rolls back uses no number.
// Each step asks the rights its windows ask first: the restricted-area
// permission for a date other than today, and for a collection at a cash
// desk a user the desk takes. The rows of the invoices are written a batch
// of invoices at a time (and whenever the run reads what they hold), and
// the notes of the run, when the caller names them beforehand, are read a
// batch at a time too.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"
#include "portfolio/cxRegistroCaja.h"

#include "framework/data/kxVariant.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>

class TkxConnection;
class TkxDataComponent;

namespace documents {
class TFila;
}

namespace sales {

namespace facturar {
using documents::TFila;
struct TNota;
}

class TpuFacturar : public TkxProcessUnit {
public:
    // A connection of its own, like como when given, else like the
    // program's shared one.
    explicit TpuFacturar(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuFacturar() override;

    // Inputs of the next step.
    QStringList Albaranes;                   // the notes of the next invoice, in order; blanks skipped
    // The notes of the whole run, in the order its steps take them, when
    // the caller knows them beforehand (a wizard's selection): the notes
    // are then read from the database a batch at a time instead of step by
    // step. Optional; a note a step takes that is not here is read alone.
    QStringList AlbaranesDelProceso;
    QDate FechaFactura;                      // invoice date; today at construction
    QString Observaciones;                   // copied to the invoice
    portfolio::TcxRegistroCaja RegistroCaja; // collect at a cash desk when PasarPorCaja
    bool AutoContabilizar = false;           // post each invoice (with "AutoContabilizarFacturasVentas")

    // Results of the last step (read by OnProgress handlers).
    QString NumFactura;
    QString Nombre;
    int Serie = 0;
    QString TipoEFactura; // "", "PDF", "Factura-e 3.2"
    QString EMail;
    QString Idioma;
    QString Formato;
    Money ImporteTotal; // total plus the compensated credit

    // The payment method to use for the amount: the code, or the method
    // it is replaced by while the amount is below its minimum (a chain that
    // comes back to a method already visited raises, naming the chain).
    QString FormaPagoPorImporte(const QString& codigo, Money importe);

protected:
    void BeforeProcess() override;
    void AfterProcess() override;
    void BeforeCommit() override;
    void ProcessStep() override;

private:
    QHash<QString, Variant> Params(std::initializer_list<std::pair<const char*, Variant>> valores) const;
    void Error(const QString& texto);
    const facturar::TFila& Cliente(int codigo);
    void LeerClientes(const QStringList& notas);
    // The payment method (cached for the run); nullptr when missing.
    const facturar::TFila* FormaPago(const QString& codigo);
    // The Intrastat data of a note to declare; false (with the errors) when wrong.
    bool CheckCamposAlbaran(const facturar::TNota& nota);
    void AsignarNumeroFactura(const facturar::TFila& nota);
    void ReglasProyecto(const facturar::TFila& nota);
    void CheckTiposIVA(const facturar::TNota& nota);
    bool AddBase(const QString& tipo, Money base, Money porcIVA, Money porcRE, Money conIVA);
    // The invoices made and not yet written, written now (their rows
    // table by table, the notes they took marked invoiced); before
    // anything reads what they hold.
    void EscribirPendientes();
    void InsertarLote(const QString& tabla, const QStringList& columnas, const QList<VariantList>& filas);
    void MarcarAlbaranes(const QList<std::pair<QString, QString>>& marcas);
    void EscribirCuentas();
    // With data changes audited, the component whose audit rows the rows of
    // the table the run writes by its own statements get (nullptr
    // otherwise, or when the table's component is not audited).
    TkxDataComponent* Auditada(const QString& tabla);
    // The note of a step: read ahead with the next notes of the run when
    // the run knows them; false when it does not exist.
    bool LeerAlbaran(const QString& numero, facturar::TNota& nota);
    // False when the invoice was refused and the run stops.
    bool CrearFactura();
    void AsentarPendientes();
    void Escribir();
    // The receivables stage of a finished invoice: planned, then written.
    void Cobros();
    void PlanificarCobros();
    void GuardarCobros();
    bool BuscarAbonoPendiente(facturar::TFila& abono);
    void CheckMandatosSEPA();
    void CrearEfecto(int vencimiento, const QString& tipoEfecto, int situacion, Money importe, const QDate& vto);
    // The due dates and amounts of the instalments of the amount.
    QList<std::pair<QDate, Money>> Plazos(const facturar::TFila& formaPago, Money importe);
    void AplicarIRPFFormaPago(const facturar::TFila& formaPago);
    void RegistrarCaja();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace sales
