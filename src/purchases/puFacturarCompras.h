// Purchase invoicing and its undo. TpuFacturar turns the delivery notes of
// one supplier into the supplier's invoice as the company registers it:
// header, VAT rows in the order the types first appear, the links to the
// notes, the payable bills by instalment, and the notes marked invoiced
// (their save stamps untouched). A note invoiced already, by this run or
// another, is refused by name. TpuRetrocesoFacturacion undoes one invoice
// (refusing one with remitted bills or a credit cancelled by another
// invoice), gives the notes back their editable state and deletes the
// invoice with its VAT rows, bills and links; the purchase-invoice counter
// is not given back. Told the run's invoices beforehand, it reads and
// deletes them a batch at a time, with the same refusals and messages. A reversal needs the delete right and the restricted
// area, whoever runs it. TpuRetrocederFactura reverses one invoice by
// number in a run of its own.
//
// Each unit runs on a connection of its own, its whole run in one
// transaction: an error incidence rolls every invoice of the run back
// ("Proceso Abortado!"), the counter draws with it.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"
#include "purchases/pcFacturarAlbaranCompras.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TkxConnection;

namespace documents {
class TFila;
}

namespace purchases {

namespace facturacion {
struct TNota;
}

// The tax identifier's rule of the invoicing: an empty text when the
// identifier of that kind is acceptable, else the error (without the
// "Factura: <number> " prefix): blank with a kind other than 0, or of kind
// 1 without exactly nine letters and digits.
QString ErrorNIFFactura(int tipoNIF, const QString& nif);

class TpuFacturar : public TkxFacturarAlbaranesCompras {
public:
    // A connection of its own, like `como` when given, else like the
    // program's shared one.
    explicit TpuFacturar(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuFacturar() override;

    // Inputs of the next step.
    QStringList Albaranes; // the notes of the invoice, in order; blanks skipped
    QDate FechaFactura;    // the supplier's invoice date
    QDate FechaRegistro;   // registration date; today at construction
    QString FraProveedor;  // the supplier's invoice number
    // The notes of the whole run, in the order its steps take them, when
    // the caller knows them beforehand (a wizard's selection): they are
    // then read a batch at a time. Optional.
    QStringList AlbaranesDelProceso;

    // Results of the last successful step (read by OnProgress handlers).
    QString NumFactura;
    QString Nombre;
    int Serie = 0;

    // The payment method an invoice of the amount takes: the method, or the
    // one its minimum replaces it by (a chain that comes back raises).
    QString FormaPagoSegunImporte(const QString& metodo, Money importe);

    // TkxFacturarAlbaranesCompras, for the note's "Facturar...".
    void SetAlbaranes(const QStringList& albaranes) override { Albaranes = albaranes; }
    void SetNumeroFacturaProveedor(const QString& numero) override { FraProveedor = numero; }
    void SetFechaFactura(const QDate& fecha) override { FechaFactura = fecha; }
    QString NumeroFactura() const override { return NumFactura; }

protected:
    void BeforeProcess() override;
    void BeforeCommit() override;
    void AfterProcess() override;
    void ProcessStep() override;

private:
    void Error(const QString& texto);
    static QString YaFacturado(const QString& albaran, const QString& factura);
    const documents::TFila* FormaPago(const QString& codigo);
    // The note of a step (read ahead with the run's next ones when the run
    // knows them); false when it does not exist.
    bool LeerAlbaran(const QString& numero, facturacion::TNota& nota);
    bool CheckIntrastat(const facturacion::TNota& nota);
    void CrearCabecera(const facturacion::TNota& primera);
    bool AddBase(const QString& tipo, Money base, Money porcIVA, Money porcRE);
    void AgregarAlbaran(const facturacion::TNota& nota);
    void CrearTotales();
    void CrearEfecto(int plazo, const QString& tipoEfecto, int situacion, Money importe, const QDate& vencimiento);
    void EscribirFactura();
    void Insertar(const QString& tabla, const QStringList& columnas, const QList<VariantList>& filas);
    // The rows of the invoices made and not written yet, written now (and
    // before anything reads what they hold).
    void EscribirPendientes();
    void RenovarEstadisticas();
    void MarcarAlbaranes();

    struct Private;
    std::unique_ptr<Private> d;
};

class TpuRetrocesoFacturacion : public TkxProcessUnit {
public:
    explicit TpuRetrocesoFacturacion(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuRetrocesoFacturacion() override;

    QString Factura; // in: the invoice of the next step
    // The invoices of the whole run, in the order its steps take them, when
    // the caller knows them beforehand (a wizard's selection): they are then
    // read, and their rows deleted, a batch at a time. Optional; an invoice
    // a step takes that is not here is read alone.
    QStringList FacturasDelProceso;

protected:
    void BeforeProcess() override;
    void BeforeCommit() override;
    void AfterProcess() override;
    void ProcessStep() override;

private:
    struct TLeida;
    // The invoice and the run's next ones not read yet, read together;
    // nullptr when it does not exist (or this run deleted it).
    const TLeida* Leer(const QString& factura);
    // The rows of the invoices the steps undid and left to delete, deleted
    // together, and their notes given back.
    void EscribirPendientes();

    struct Private;
    std::unique_ptr<Private> d;
};

class TpuRetrocederFactura : public QObject {
public:
    explicit TpuRetrocederFactura(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuRetrocederFactura() override;

    // Reverses the invoice in a run of its own (every call runs it again);
    // false (after showing the incidences) when the run was rolled back.
    bool Retroceder(const QString& numero);
    // The unit of the last call (nullptr before the first): its incidences.
    TpuRetrocesoFacturacion* Proceso() const { return m_proceso; }

private:
    TkxConnection* m_como = nullptr;
    TpuRetrocesoFacturacion* m_proceso = nullptr;
    QString m_numero;
    bool m_pendiente = false;
};

// Registers TpuFacturar under kClaseFacturarCompras (the purchases library
// does it at start-up).
void RegistrarFacturarComprasDelPrograma();

} // namespace purchases
