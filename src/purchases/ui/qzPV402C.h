// "Asiento Factura Compras" (PV402C): the entry date of one purchase
// invoice's posting ("Fecha Asiento", preset with the invoice's date by the
// invoice window) and its posting through TpuAsiento. "Parametros Asiento"
// edits the three posting accounts (TqzPV402D); they are this window's
// variables for all users, defaults "76530001", "66900001" and
// "40700001", and changing them needs the restricted-area permission (a
// user without it is asked for one who has it).
//
// After a posting that succeeded the entry opens in TqzZEV521; an entry made
// in another company (the exempt-VAT series) is told as "Asiento: " + its
// number + ". Para Visualizarlo debe ir a la Empresa: " + the company.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>
#include <memory>

class TkxConnection;

namespace purchases {

struct TAsientoParametros;

// The three shared posting accounts of the invoice window's posting: read
// from / written to the variables for all users of TqzPV402C.
void CargarCuentasPV402C(TkxConnection* connection, TAsientoParametros& p);
void GuardarCuentasPV402C(TkxConnection* connection, const TAsientoParametros& p);

class TqzPV402C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    explicit TqzPV402C(QObject* caller = nullptr, bool embedded = false);
    ~TqzPV402C() override;

    void mfOnCreate() override;
    void Execute() override;
    void UserButtonClick(QObject* sender) override;

    // The invoice to post and the entry date's preset.
    void SetFactura(const QString& numero, const QDate& fecha);
    QString Factura() const { return m_factura; }
    QDate FechaAsiento() const;
    // "Parametros Asiento".
    void EditarParametros();
    // The posting run of the invoice; true when it succeeded.
    bool Contabilizar();

    TAsientoParametros& Parametros() { return *m_parametros; }

private:
    std::unique_ptr<TAsientoParametros> m_parametros;
    QString m_factura;
};

} // namespace purchases
