// "Cuadre Cartera con Cuentas" (TqzCA426): the pending bills of every
// sub-account of the customer and supplier groups against the account's
// current balance. The portfolio amount of an account is its bills to
// collect minus its bills to pay, not cancelled; "Saldo" its balance
// (debit - credit), "Diferencia" the balance minus the portfolio amount;
// "Solo Descuadres" (the default) leaves out the accounts that match,
// "Solo Cuentas con Cartera" the accounts without bills. The balances of
// the accounts filtered are read once per run. A double click on the
// portfolio amount opens the account's bills, elsewhere its statement.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "treasury/ui/qrEfectosComun.h"

#include <functional>
#include <memory>

namespace accounting {
class TdcZEVCuentas;
class TNURSaldoActualCuentas;
} // namespace accounting

namespace treasury {

class TqrCACuadre : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrCACuadre(QObject* owner, TkxConnection* connection);
    ~TqrCACuadre() override;

    // The company's customer and supplier groups joined by "|".
    static QString FiltroGrupos();

    void BeforeDefineQuery() override;
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;
    void AfterGenerate() override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    // What a double click opens: the account's bills (cartera true) or its
    // statement (replaceable by the tests).
    std::function<void(const QString& cuenta, bool cartera)> AbrirCuenta;

    accounting::TdcZEVCuentas* dcCuentas = nullptr;

private:
    void DrillDownColumna(const QString& key, const QString& columna);
    int NivelDetalle() const;
    TkxConnection* m_connection;
    std::unique_ptr<accounting::TNURSaldoActualCuentas> m_saldos;
    TField* m_cuenta = nullptr;
    TField* m_cartera = nullptr;
    Money m_saldo, m_importe;
    TAcumulados m_sumaSaldos, m_sumaCartera;
};

} // namespace treasury
