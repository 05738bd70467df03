// "Productos sin Movimiento" (PR354), opened by "Productos sin Movimientos"
// (PR357, an options window whose "Seguir >" opens it): one line per
// product and warehouse of the kept stocks with the current stock and the
// dates of the last movement, sale, purchase and regularisation there. The
// options dialog limits the date of the kind chosen to a day at most and
// the stock's sign; a line opens its movements in that warehouse.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "stock/ui/qrInformesStock.h"

#include <QDate>

namespace stock {
namespace qzPR354 {

class TqrInventarioProductos : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrInventarioProductos(QObject* owner);
    void DrillDown(const QString& key) override;

    // What the options dialog asks: the kind of movement (0 any, 1 sale, 2
    // purchase, 3 regularisation) whose last date is at most `Hasta` (none:
    // no limit), and the stock's sign (0 positive, 1 negative, -1 any).
    int Buscar = 0;
    QDate Hasta;
    int Signo = -1;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;
};

} // namespace qzPR354

class TqzPR354 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR354::TqrInventarioProductos* report = nullptr;
};

// The options of the products without movement.
class TqzPR357 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void Execute() override;
};

} // namespace stock
