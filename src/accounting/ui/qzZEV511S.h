// "Saldos Mensuales" (ZEV511S): one account month by month in two fiscal
// years: "Inicial" (the opening entry), the twelve months and "TOTALES",
// with the difference and the percentage of deviation between the years.
// The menu "Signo" switches between balance ("Saldo"), debit ("Debe") and
// credit ("Haber"); the navigation commands walk the chart (a beep at its
// ends) and the table follows the account. A double click on a row opens
// "Detalle Saldo" (TqzZEV541D, by class name) on the posted lines of that
// month: the account followed by "*", the year of the column that has the
// amount, the row's month (none on the separator and totals rows).
//
// The opener gives the account and the two years before showing: through
// the link, as the list (account, first year, second year), or through
// SetCuenta and SetEjercicios.
#pragma once

#include "framework/windows/kxModulGrid.h"

class QAction;
class TkxConnection;

namespace accounting {

class TdcZEVCuentas;
class TNURSaldosMensuales;

// The filters a double click on a row of the monthly table gives the
// drill-down: the year of the second column when the first is zero (or
// empty) and the second is not, else the first year; the month as text, or
// empty for a row without one.
struct TFiltrosDetalleSaldo {
    QString Cuenta;
    QString Ejercicio;
    QString Mes;
};
TFiltrosDetalleSaldo FiltrosDetalleSaldo(const QString& cuenta, int ejercicio1, int ejercicio2, const Variant& mes,
                                         const Variant& importe1, const Variant& importe2);

class TqzZEV511S : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;
    void MainDataChange() override;
    void GridDblClick() override;
    void Navigate(int kind) override;

    void SetCuenta(const QString& cuenta);
    void SetEjercicios(int primero, int segundo);
    QString Cuenta() const { return m_cuenta; }
    int Ejercicio1() const { return m_ejercicio1; }
    int Ejercicio2() const { return m_ejercicio2; }
    // "S" balance, "D" debit, "H" credit: marks its action and recomputes.
    void SetTipo(const QString& tipo);
    QString Tipo() const { return m_tipo; }
    // Computes the table of the current account.
    void Recalcular();

    TdcZEVCuentas* dcZEVCuentas = nullptr;
    TNURSaldosMensuales* saldos = nullptr;
    QAction* actSaldo = nullptr;
    QAction* actDebe = nullptr;
    QAction* actHaber = nullptr;

private:
    TkxConnection* m_connection = nullptr;
    QString m_cuenta;
    QString m_calculada;
    int m_ejercicio1 = 0;
    int m_ejercicio2 = 0;
    QString m_tipo = QStringLiteral("S");
};

} // namespace accounting
