// "Facturar" (VE302C): the invoice options of one delivery note, opened by
// the note's window ("Factura...", F7): print format, invoice date and
// number ("Auto" or a number typed, written into the note), the payment
// method with "Pasar por Caja" following it, remarks. After an output
// button the caller invoices the note at once (Facturar: one TpuFacturar
// step) and the invoice goes out as chosen; an output abandoned right
// after offers to cancel the new invoice, only while it is the last of its
// series and only to users with the delete and restricted-area rights.
#pragma once

#include "framework/data/kxMoney.h"
#include "portfolio/cxRegistroCaja.h"
#include "sales/ui/qzVE402C.h"

#include <QDate>
#include <functional>

namespace sales {

class TpuFacturar;

class TqzVE302C : public TqzSalidaFacturaVentas {
    Q_OBJECT
public:
    explicit TqzVE302C(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE302C() override;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    // OK of an output button: the date's permission and question.
    void Execute() override;

    void Inicializar(int serie, int cliente, const QString& numAlbaran);
    void SetNumeroBloqueado(int valor);
    void SetFormaPago(const QString& formaPago);
    void SetTotal(Money total);
    // The number the note already carries; the date of that invoice when it exists.
    void SetNumeroFactura(const QString& numero);
    QString GetFormaPago() const;
    bool GetPasarPorCaja() const;
    QDate FechaFactura() const;
    QString NumeroFactura() const;
    QString Observaciones() const;
    QString NumAlbaran() const { return m_albaran; }

    // "Pasar por Caja" yes for the company's cash method with the cash-desk link on.
    void ActualizarPasarPorCaja();
    // Invoices the note (one step) and sends the invoice out; false when the
    // invoicing failed (the process has shown why).
    bool Facturar();
    // Cancels invoice N on the user's word; false when it stays.
    bool AnularFactura(const QString& numero);

    portfolio::TcxRegistroCaja RegistroCaja;
    TpuFacturar* Proceso() const { return m_facturar; }
    // How the invoicing process and the reversal are made (tests put theirs in).
    std::function<TpuFacturar*(QObject* owner)> CrearProceso;
    std::function<bool(const QString& numero)> RetrocederFactura;

private:
    QString m_albaran;
    TpuFacturar* m_facturar = nullptr;
};

} // namespace sales
