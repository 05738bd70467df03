// The listings of the customs deposit, under Almacén › Depositos Aduana:
// "Movimientos de Depositos" (PR631): the deposits' lines with their
// header, customer, product and addressee, every column, filter, grouping
// and total the user's, with "Importe (DL)" (the line's amount at the
// deposit's rate) and "Solo Totales"; a row opens "Depositos Aduana" on its
// deposit. "Inventario Depositos" (PR652): the batches of the company's
// deposits, each customer's product and batch with its units, quantities
// and amount summed over its lines, under the options "Almacen", "Periodo"
// (of the lines' dates), "Situación", "Mostrar Sin Stock" and "Solo
// Totales"; the option texts go through the filter parser, whose values are
// bound. Both reports work on their own connection.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInformesStock.h"

namespace customs {

class TqrIventario : public stock::TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrIventario(QObject* owner);

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;
};

class TqzPR652 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrIventario* report = nullptr;
};

class TqrDepositoAlmacen : public stock::TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrDepositoAlmacen(QObject* owner);
    void DrillDown(const QString& key) override;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    TkxQueryCol* m_importe = nullptr;
    TkxQueryCol* m_cotizacion = nullptr;
};

class TqzPR631 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrDepositoAlmacen* report = nullptr;
};

} // namespace customs
