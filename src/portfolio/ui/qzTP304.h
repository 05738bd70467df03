// The cash form of the point of sale: what the customer hands over, by the
// desk's payment methods, for the amount to collect. One amount per method
// (the first six, by kind); the cash method starts with the whole amount.
// "Aceptar" is taken only while the amounts cover the amount to collect
// exactly, or exceed it in cash alone: the excess is the change, shown
// beside what is still missing. On acceptance the form closes with OK and
// gives six payment lines.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModuls.h"
#include "portfolio/cxRegistroCaja.h"
#include "portfolio/dmCajas.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace portfolio {

class TqzTP304 : public TkxModuleForm {
    Q_OBJECT
public:
    static constexpr int kLineas = 6;

    explicit TqzTP304(QObject* caller = nullptr, bool embedded = false);
    ~TqzTP304() override;

    void mfOnCreate() override;

    // The window's caption ("Caja: " + the desk), the desk's payment
    // methods (as TdcCajasFormasPago::FormasPago gives them) and the amount
    // to collect.
    void Inicializar(const QString& caption, const QList<TFormaPagoCaja>& formas, Money importe);

    Money Importe() const { return m_importe; }
    // The sum of the amounts typed.
    Money Entregado() const;
    // What is still missing to the amount; 0 when covered.
    Money Pendiente() const;
    // What is handed back: the cash beyond the amount; 0 when none.
    Money Cambio() const;
    // Whether "Aceptar" is taken now.
    bool PuedeAceptar() const;
    // Closes with OK when PuedeAceptar; otherwise does nothing.
    void Aceptar();
    // Six lines: the method and the amount kept of it (the cash less the
    // change), in the form's order; the lines of no method are empty.
    QList<TcxRegistroCajaPago> Pagos() const;

    // The amount box of line i (0 to the number of methods shown - 1).
    QLineEdit* EditImporte(int i) const { return m_importes.value(i); }
    QPushButton* BotonAceptar() const { return m_aceptar; }

private:
    Money ImporteLinea(int i) const;
    Money TotalPorTipo(bool efectivo) const;
    void Actualizar();

    QList<TFormaPagoCaja> m_formas;
    Money m_importe;
    QLabel* m_lblImporte = nullptr;
    QList<QLabel*> m_nombres;
    QList<QLineEdit*> m_importes;
    QLabel* m_lblEntregado = nullptr;
    QLabel* m_lblPendiente = nullptr;
    QLabel* m_lblCambio = nullptr;
    QPushButton* m_aceptar = nullptr;
    QPushButton* m_cancelar = nullptr;
};

} // namespace portfolio
