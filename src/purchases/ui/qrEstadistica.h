// The purchase statistics by period: the received delivery-note lines as a
// cross table, one line per product ("Estadística Compras Productos",
// TqzPV505) or per supplier ("Estadística por Proveedor", TqzPV506) and one
// column per period found in the data (days, weeks, months, quarters or
// years: pcEstadisticaCompras.h), with "Comparativo" the column of the same
// period a year earlier beside each (teal), "(Ant) Total" and "% Desvio"
// (navy). "Periodo" is a filter text on the note's date (a named period
// such as "Trimestre 1" is expanded first); with "Comparativo" the same
// range a year back is read too. At most 159 period columns are shown: the
// title says when more were left out. "Valor en" chooses what is summed
// (none chosen: "Unidades"). A double click opens the supplier's history
// (TqzPV002H) or the product's purchase history (TqzPR002HC) on the line's
// key and the clicked column's dates.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxTablesLineReport.h"
#include "purchases/pcEstadisticaCompras.h"

#include <QDate>
#include <array>
#include <functional>

class TkxConnection;

namespace purchases {

class TqrEstadistica : public TkxTablesLineReport {
    Q_OBJECT
public:
    // `porProveedor`: one line per supplier, else per product.
    TqrEstadistica(QObject* owner, TkxConnection* connection, bool porProveedor);

    bool PorProveedor() const { return m_porProveedor; }
    TkxPeriodInterval Intervalo() const;
    int Magnitud() const;
    bool Comparativo() const;

    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;
    void DrillDown(const QString& key) override;

    // The ranges of the last run: the current one and the comparison one
    // (null dates where open).
    QDate Desde() const { return m_desde; }
    QDate Hasta() const { return m_hasta; }
    QDate DesdeAnterior() const { return m_desdeAnt; }
    QDate HastaAnterior() const { return m_hastaAnt; }
    const TPeriodosEstadistica& Actuales() const { return m_actuales; }
    const TPeriodosEstadistica& Anteriores() const { return m_anteriores; }

    // What a double click on a line opens: the window's class, the line's
    // key as its link value, and its field filters (table, field, text):
    // the key, the dates of the column (none: the current range) and the
    // report's other filters.
    struct TFiltro {
        QString Tabla, Campo, Texto;
    };
    struct TDetalle {
        QString Ventana;
        Variant Clave;
        QList<TFiltro> Filtros;
    };
    TDetalle Detalle(const QString& clave, const QString& columna) const;
    // Opens it modally (replaceable by the tests).
    std::function<void(const TDetalle& detalle)> AbrirDetalle;

private:
    void DrillDownColumna(const QString& key, const QString& columna);

    bool m_porProveedor;
    QDate m_desde, m_hasta, m_desdeAnt, m_hastaAnt;
    TPeriodosEstadistica m_actuales, m_anteriores;
    // The line's sums over the current and the previous periods, and those
    // of the six summary levels.
    Money m_total, m_totalAnt;
    std::array<Money, 6> m_niveles{}, m_nivelesAnt{};
    TField* m_valor = nullptr;
    TField* m_periodo = nullptr;
    TField* m_clave = nullptr;
};

} // namespace purchases
