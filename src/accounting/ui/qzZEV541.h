// "Balances" (ZEV541, Contable › Saldos › Balance Sumas y Saldos) and
// "Saldos" (ZEV543, Contable › Saldos › Listado de Saldos): the trial
// balance of one fiscal year. Every account of the chart at the chosen
// levels, indented by its level, with the opening figures (period 0), the
// figures of the last period of the range "Meses" and those accumulated
// over the range, then the accumulated balance split into a debit and a
// credit column. Only the accounts of the last chosen level (the
// sub-accounts when no level is chosen) feed the totals, so that no amount
// counts twice. A figure of a detail line opens "Detalle Saldo"
// (TqzZEV541D, by class name) on the journal lines behind it.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include <array>

class TkxConnection;

namespace accounting {

class TdcZEVCuentas;
class TdcZEVEjercicios;
class TNURSaldosCuentas;

class TqrZEVBalances : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrZEVBalances(QObject* owner, TkxConnection* connection);

    // The six sums of an account or of a summary level.
    struct TCifras {
        Money DebeIni, HaberIni, DebeMes, HaberMes, DebeAcu, HaberAcu;
        bool Vacias() const;
        TCifras& operator+=(const TCifras& o);
    };

    void DoExecute() override;
    void BeforeDefineQuery() override;
    void DefineQuery(TkxQueryMaker* maker) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;
    void BeforeGenerate(TLineReport* engine) override;
    void AfterGenerate() override;

    // The filter on the account and the order by account of the design a
    // new user starts from, where the design has none.
    void DisenoInicial();
    // Opens "Detalle Saldo" on the lines behind the figure of that column
    // (the engine's column name) of the account of a detail line.
    void AbrirDetalle(const QString& columna, const Variant& clave);

    // The figures of the current detail line (level slNone) or the totals
    // of a summary level.
    TCifras Cifras(TLineSummaryLevel level) const;
    // "Debe Acumulado" and "Haber Acumulado": without the opening entries
    // when the range starts at period 0 and "Saldo Inicial en Acumulados"
    // is off.
    Money DebeAcumulado(const TCifras& c) const;
    Money HaberAcumulado(const TCifras& c) const;

    // The range of the last run.
    int DesdeMes() const { return m_desde; }
    int HastaMes() const { return m_hasta; }

    TdcZEVCuentas* dcZEVCuentas = nullptr;
    TdcZEVEjercicios* dcZEVEjercicios = nullptr;
    TNURSaldosCuentas* SaldosInicio = nullptr;
    TNURSaldosCuentas* SaldosMes = nullptr;
    TNURSaldosCuentas* SaldosAcumulado = nullptr;

private:
    QString Texto(const QString& opcion) const;
    bool Marcada(const QString& opcion) const;
    void AddColumna(const char* nombre, const char* titulo, const QString& formato, bool total,
                    std::function<void(TLineReportCol*, TLineSummaryLevel)> valor);

    static constexpr int kNiveles = 6;
    std::array<TCifras, kNiveles> m_totales{};
    TCifras m_fila;
    QString m_cuenta;
    TkxQueryCol* m_colCuenta = nullptr;
    TkxQueryCol* m_colTitulo = nullptr;
    // Taken when the run starts.
    int m_ejercicio = 0;
    int m_desde = 0;
    int m_hasta = 12;
    QString m_meses;
    QString m_centro;
    bool m_inicialEnAcumulados = false;
    bool m_soloConMovimientos = false;
    int m_longitudTotal = 0;
};

// "Balances", from the menu.
class TqzZEV541 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    void AfterLoadView() override;

    TqrZEVBalances* report = nullptr;
};

// "Saldos", from the menu: the same report under views of its own.
class TqzZEV543 : public TqzZEV541 {
    Q_OBJECT
public:
    using TqzZEV541::TqzZEV541;
    void mfOnCreate() override;
};

} // namespace accounting
