// "Detalle Saldo" (ZEV541D) and "Detalle Saldo por Cuenta" (ZEV541DCuenta):
// the list report of the posted journal lines (entries in the journal only)
// with the account of each line and a running balance "Saldo". The
// balance is kept per summary level of the report: a detail line shows the
// balance since the start of the report or of its innermost group, a group
// total the balance of the group, the end total that of the report. With
// the account filter widened ("*" or a group followed by "*"), a range of
// periods, the lines grouped by account and "Solo Totales", it prints the
// trial balance of those periods: debit, credit and balance of each
// account. A detail line opens its entry (TqzZEV521, by class name) on the
// line's key; other lines open nothing.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include <array>

class TkxConnection;

namespace accounting {

class TdcZEVAsientosCab;
class TdcZEVAsientosLin;
class TdcZEVCuentas;

class TqrZEVBalancesDrillDown : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrZEVBalancesDrillDown(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;

    // The balance (debit minus credit) accumulated at a summary level.
    Money Saldo(TLineSummaryLevel level) const;
    // The filter rows (account, year, period) and the order (date, entry,
    // line) of the design a new user starts from, where the design has none.
    void DisenoInicial();
    // Opens the journal entry of a line's key (year, number, line).
    void AbrirApunte(const Variant& clave);

    TdcZEVCuentas* dcZEVCuentas = nullptr;
    TdcZEVAsientosCab* dcZEVAsientosCab = nullptr;
    TdcZEVAsientosLin* dcZEVAsientosLin = nullptr;

private:
    static constexpr int kNiveles = 6;
    std::array<Money, kNiveles> m_debe{};
    std::array<Money, kNiveles> m_haber{};
    TkxQueryCol* m_colDebe = nullptr;
    TkxQueryCol* m_colHaber = nullptr;
};

class TqzZEV541D : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    void AfterLoadView() override;

    TqrZEVBalancesDrillDown* report = nullptr;
};

class TqzZEV541DCuenta : public TqzZEV541D {
    Q_OBJECT
public:
    using TqzZEV541D::TqzZEV541D;
    void mfOnCreate() override;
};

} // namespace accounting
