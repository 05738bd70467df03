// The stock cost recalculation's windows (Almacén › Utilidades):
// - "Recalcular Costes" (PR903, TqzPR903): the options, kept per user:
//   "Empresas" (company numbers separated by "|", the company lookup),
//   "Recalcular" ("Todo" or "Solo Pendientes"), "Modo" ("Manual" or
//   "Programado") and, if scheduled, "Hora Inicio" (HH:MM) and "Repetir
//   Todos los dias". "Seguir >" opens the log window and starts it; "Ver
//   Logs Recalculo" opens the log file with the desktop's program. In the
//   unattended service mode ("/S") with "Programado" stored the window
//   starts by itself and minimises.
// - The log window (TqzPR903L): every activity with its time, also in
//   "Recalculo Costes.Log" of the user's data folder (date "dd/mm/yy
//   hh:mm", TAB, user, TAB, text; a failure to write loses the line only).
//   A manual start runs each company now; a scheduled one waits for the
//   hour (today if still ahead, else tomorrow) on a timer of the window,
//   and again the next day with "Repetir". A company that fails is logged
//   with its phase and item and the next one runs; the progress window's
//   "Cancelar" stops the run between products, whatever is done staying.
//   Closing while a start is scheduled asks first.
// - "Recalcular Stocks y Costes" (TqzPR902): the two recalculations of the
//   database ("Todos" or "Pendientes") for the current company.
// - "Recalcular Stocks" (PR901, TqzPR901): the kept stock totals made again
//   from the movements, in one transaction, with plain statements.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"
#include "stock/pcRecalculoCostesLog.h"

#include <QDateTime>
#include <QStringList>

class QTimer;
class TkxMemoryDataComponent;
class TkxDataSheetNode;

namespace stock {

class TqzPR903 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void Execute() override;
    void UserButtonClick(QObject* sender) override;
    void ModuleShown() override;

private:
    TkxDataSheetNode* m_empresas = nullptr;
    TkxDataSheetNode* m_recalcular = nullptr;
    TkxDataSheetNode* m_modo = nullptr;
    TkxDataSheetNode* m_hora = nullptr;
    TkxDataSheetNode* m_repetir = nullptr;
};

class TqzPR903L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzPR903L(QObject* caller = nullptr, bool embedded = false);
    void mfOnCreate() override;
    bool CloseQuery() override;
    void Navigate(int) override {}

    // Shows the window and starts: every company now, or scheduled.
    void Start(const QString& empresas, int recalcular, bool repetir, const QString& horaInicio, int modo);
    void AddLog(const QString& texto);
    void RunAll();
    void ScheduleNext();
    void TimerTick();

    bool Programado() const { return m_programado; }
    QDateTime ProximoInicio() const { return m_proximo; }
    const QStringList& Empresas() const { return m_empresas; }
    TkxMemoryDataComponent* Log() const { return m_log; }
    QTimer* Timer() const { return m_timer; }

private:
    TkxMemoryDataComponent* m_log = nullptr;
    QTimer* m_timer = nullptr;
    QStringList m_empresas;
    bool m_programado = false;
    bool m_repetir = false;
    bool m_completo = true;
    bool m_corriendo = false;
    QTime m_horaInicio;
    QDateTime m_proximo;
};

class TqzPR902 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
};

class TqzPR901 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
};

} // namespace stock
