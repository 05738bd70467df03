// The pending amounts of a portfolio by due period, one line per account:
// "Riesgo en Cobros" (TqzCA625, receivables) and "Previsión de Pagos"
// (TqzCA425, payables). The database sums the pending amounts by account,
// period and the user's columns; the rows of one account fold into one
// line with a column per period found (sorted as text, at most 254) and
// "Total" their sum. "Intervalo Periodos" picks days, weeks (from Monday,
// week 1 holding 1 January), months, quarters or years. A double click on
// a period cell opens the portfolio list on the account's bills of that
// period; on any other cell on all of the account's bills.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "treasury/pcPeriodosVto.h"

#include <QHash>
#include <vector>

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqrEstadistica : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrEstadistica(QObject* owner, TkxConnection* connection);
    // 0 receivables, 1 payables.
    void SetCartera(int cartera);
    int Cartera() const { return m_cartera; }
    TIntervaloPeriodos Intervalo() const;

    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void DrillDown(const QString& key) override;

    // The period texts of the last run, in column order.
    const QStringList& Periodos() const { return m_periodos; }
    // What a double click on a line's cell opens: the field filters (table,
    // field, text) of the portfolio list for the account and the period
    // column (none: every period).
    struct TFiltro {
        QString Tabla, Campo, Texto;
    };
    QList<TFiltro> FiltrosDetalle(const QString& cuenta, const QString& periodo) const;
    // Opens the list with them, modally (replaceable by the tests).
    std::function<void(int cartera, const QList<TFiltro>& filtros)> AbrirDetalle;

    portfolio::TdcEfectos* dcEfectos = nullptr;

private:
    void DrillDownColumna(const QString& key, const QString& columna);
    TkxConnection* m_connection;
    int m_cartera = 0;
    QStringList m_periodos;
    QHash<QString, int> m_indice;
    std::vector<Money> m_valores;
    Money m_total;
    TField* m_valor = nullptr;
    TField* m_periodo = nullptr;
    TField* m_cuenta = nullptr;
};

} // namespace treasury
