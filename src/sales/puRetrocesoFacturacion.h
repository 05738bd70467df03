// Undoing the invoicing of sales invoices: TpuRetrocesoFacturacion reverses
// one invoice per step (refusing the invoices that can no longer be
// touched), gives back what the invoicing took and frees the invoice's
// delivery notes; the last invoice of its series is deleted and its number
// given back to the counter, any other stays "Retrocedida" with its number,
// which the next invoicing of its notes reuses; its record in the issued
// VAT book stays emptied for the next posting of the number to take back,
// and a deleted invoice takes that record with it. A run needs the delete
// right and the restricted area (the user's permission, or a window's
// unlock), as the windows that offer it: without them it stops with "No
// tiene permiso para realizar esta acción" before reading anything.
// TpuRetrocederFactura reverses one invoice by number in a run of its own.
#pragma once

#include "framework/data/kxProcessUnit.h"

#include <QString>
#include <QStringList>
#include <memory>

class TkxConnection;

namespace sales {

class TpuRetrocesoFacturacion : public TkxProcessUnit {
public:
    explicit TpuRetrocesoFacturacion(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuRetrocesoFacturacion() override;

    QString NumFactura;    // in: the invoice of the next step
    // The invoices of the whole run, in the order its steps take them, when
    // the caller knows them beforehand (a wizard's selection): their rows
    // are then read a batch at a time instead of step by step. Optional; an
    // invoice a step takes that is not here is read alone.
    QStringList FacturasDelProceso;
    QString UltimaFactura; // out: the invoice the last step reversed
    QString UltimoNombre;  // out: its Nombre

protected:
    void BeforeProcess() override;
    void ProcessStep() override;
    void BeforeCommit() override;
    void AfterProcess() override;

private:
    struct TCabecera;
    struct TLeida;
    // The steps of one invoice, on the invoice read by ProcessStep.
    void DevolverMandato(const QString& factura, const TCabecera& cab, int usos);
    void LiberarAlbaranes(const QString& factura, bool borrar, const TLeida& leida);
    void ReabrirAbono(const QString& abonada);
    void DevolverCertificacion(const QString& factura, const TCabecera& cab);
    QStringList CuentasLibro(int empresa, int ejercicio, int asiento, int cliente);
    // The rows of `factura` and of the next invoices of the run, read a
    // batch at a time; nullptr when the invoice does not exist.
    TLeida* Leer(const QString& factura);
    void LeerEfectos(const QStringList& facturas);
    // The rows the run's steps left to delete and change, written a batch
    // of invoices at a time.
    void EscribirPendientes();
    void EscribirCuentas();

    struct Private;
    std::unique_ptr<Private> d;
};

class TpuRetrocederFactura : public QObject {
public:
    explicit TpuRetrocederFactura(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuRetrocederFactura() override;

    // Reverses the invoice in a run of its own; false (after showing the
    // incidences) when the run was rolled back. Each call runs its own
    // reversal.
    bool Ejecutar(const QString& numero);

private:
    TkxConnection* m_como = nullptr;
    TpuRetrocesoFacturacion* m_proceso = nullptr;
    QString m_numero;
    bool m_pendiente = true;
};

} // namespace sales
