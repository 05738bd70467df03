// "Planifcación Financiera" (menu "Cartera > Informes > Planificación
// Financiera", code CA428): a cash-flow forecast in due-date order: the
// pending bills to collect and to pay of both portfolios (unpaid ones only
// with "Incluir Impagados"), the current balances of the bank accounts
// ("Cuentas", default "572*") opening it on the rows without date, and the
// user's periodic payments and collections, with the running balance
// "Saldo Acumulado" never set back. The periodic items are edited in "Pagos
// / Cobros Periódicos" (TqzCA428P, the option "Detalle") and kept per user
// as the window value "PagosPeriodicos"; a stored value that cannot be read
// is shown as a warning and the default items take its place.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/windows/kxModulGrid.h"

#include <QPointer>

class TkxMemoryDataComponent;

namespace treasury {

class TdcPeriodicos;

class TQueryReport : public TkxQueryLineReport {
    Q_OBJECT
public:
    TQueryReport(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void AssignDataSet() override;
    void BeforeGenerate(TLineReport* engine) override;
    void AccumulateTotals() override;
    void DrillDown(const QString& key) override;

    // The stored periodic items (data-set JSON).
    QString PagosPeriodicos;
    // The periodic items of the stored value recomputed (the default items
    // when it holds none or cannot be read, after the warning).
    TdcPeriodicos* LeerPeriodicos(QObject* owner);
    // The option "Detalle" (set by the window).
    std::function<void()> OnDetalle;
    // The date the periodic items are worked out from (null: today).
    QDate Hoy;

    // The rows printed, in order (the last run's table).
    TDataSet* Tabla() const;

private:
    // The current row's signed amount and kind (2 without one).
    Money ImporteFila() const;
    int TipoFila() const;
    TkxConnection* m_connection;
    TField* m_fImporte = nullptr;
    TField* m_fTipo = nullptr;
    QPointer<TkxMemoryDataComponent> m_tabla;
    int m_numero = 0;
    Money m_saldo;
};

class TqzCA428 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    // "Detalle": the items edited in "Pagos / Cobros Periódicos" and stored.
    void EditarPeriodicos();
    TQueryReport* report = nullptr;
};

// "Pagos / Cobros Periódicos": the periodic items in a grid, with "Acciones
// > Restablecer Cuentas por Defecto".
class TqzCA428P : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    // Copies the rows into the editor and hooks the editor's rules.
    void SetPeriodicos(TdcPeriodicos* periodicos);
    TdcPeriodicos* Periodicos() const { return m_periodicos; }
    void Restablecer();

private:
    TdcPeriodicos* m_periodicos = nullptr;
};

} // namespace treasury
