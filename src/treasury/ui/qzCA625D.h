// The portfolio lists that the period reports drill into: "Listado de
// Cartera Cobros" (TqzCA625D, the receivables) and "Listado de Cartera
// Pagos" (TqzCA425D, the payables). Every bill of the portfolio, cancelled
// ones too unless the caller's preset filters leave them out, with "Solo
// Totales"; a line opens the bill.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace portfolio {
class TdcEfectos;
enum class TCartera : int;
} // namespace portfolio

namespace treasury {

namespace qzCA625D {

class TqrEfectos : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrEfectos(QObject* owner, TkxConnection* connection);
    // 0 receivables, 1 payables: the bills component and the customers or
    // suppliers as a source.
    void SetCartera(int cartera);
    int Cartera() const { return m_cartera; }
    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    portfolio::TdcEfectos* dcEfectos = nullptr;

private:
    TkxConnection* m_connection;
    int m_cartera = 0;
};

} // namespace qzCA625D

class TqzCA625D : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzCA625D::TqrEfectos* report = nullptr;
};

class TqzCA425D : public TqzCA625D {
    Q_OBJECT
public:
    using TqzCA625D::TqzCA625D;
    void mfOnCreate() override;
};

} // namespace treasury
