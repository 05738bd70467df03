// "Movimientos Caja" (TqzCX010): a cash movement by hand, one at a time,
// in the window's stored design: the desk and its cash account above, the
// documents settled ("Liquidar", TqzCX010D) and the money handed over by
// payment method ("Entregado", TqzCX010E) docked below, and the totals
// ImporteTotal, ImporteEntregado and Cambio. Menu "Caja": "Nuevo
// Movimiento" (F6), "Registrar" (F4, only while the movement is being
// edited; also the top-level "Registrar"), "Abrir Cajón" (Alt+F12) and
// "Imprimir Movimiento" ("Imprimir Movimiento Caja", TqzCX010I);
// "Cuenta" > "Extracto" (F3) opens the account statement of the current
// document's account. The rules are treasury's TpcMovimientoCaja; a desk
// chosen without its count asks for it and opens "Arqueo Caja". TqzCX011
// ("Cobro por Caja") takes collections, TqzCX012 ("Pago por Caja")
// payments.
#pragma once

#include "framework/windows/kxUMFData.h"
#include "portfolio/dmCajas.h"

class TDataSet;

namespace treasury {

class TpcMovimientoCaja;

class TqzCX010 : public TkxMFData {
public:
    TqzCX010(QObject* caller, bool embedded, portfolio::TTipoMovimientoCaja tipo, const char* titulo);
    ~TqzCX010() override;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void DataReloaded() override;
    bool CloseQuery() override;
    // "Buscar... ": TqzCX015 with the window's kind, the movement chosen loaded.
    void Find() override;

    void NuevoMovimiento();
    void Registrar();
    void AbrirCajonCaja();
    // "Imprimir Movimiento": "Imprimir Movimiento Caja" (TqzCX010I) on it.
    void ImprimirMovimiento();
    // Recomputes the totals (after a change of the movement or a sub-window's post).
    void Totales();

    // What a caller may set before the window opens: a document to settle
    // (the window starts a movement for it, closes once it is registered
    // and stays open when its deletion is declined), a sales agent, a desk
    // and a payment method.
    QString DocumentoInicial;
    QString VendedorInicial;
    QString CajaInicial;
    QString FormaPagoInicial;

    TpcMovimientoCaja* Reglas() const { return m_reglas; }
    TDataSet* Variables() const { return m_variables; }
    portfolio::TTipoMovimientoCaja Tipo() const { return m_tipo; }
    QAction* actRegistrar = nullptr;
    QAction* actRegistrarBarra = nullptr;

private:
    void CajaCambiada(TField* caja);
    // The count questions for the desk; false when the movement cannot go on.
    bool ArqueosListos(const QString& caja);
    // The movement of the document the window was given.
    void IniciarDocumento();

    portfolio::TTipoMovimientoCaja m_tipo;
    QString m_titulo;
    TpcMovimientoCaja* m_reglas = nullptr;
    TDataSet* m_variables = nullptr;
    bool m_cerrando = false;
    bool m_proponiendo = false;
};

class TqzCX011 : public TqzCX010 {
public:
    explicit TqzCX011(QObject* caller = nullptr, bool embedded = false)
        : TqzCX010(caller, embedded, portfolio::TTipoMovimientoCaja::Cobro, "Cobro por Caja")
    {
    }
};

class TqzCX012 : public TqzCX010 {
public:
    explicit TqzCX012(QObject* caller = nullptr, bool embedded = false)
        : TqzCX010(caller, embedded, portfolio::TTipoMovimientoCaja::Pago, "Pago por Caja")
    {
    }
};

} // namespace treasury
