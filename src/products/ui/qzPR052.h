// "Listado Fichas Técnicas" (PR052): the products with the latest revision
// of their technical sheet, whatever its state (number, date and comment of
// that revision), only those with a sheet unless "Solo Productos con Ficha
// Técnica" is off; the products a user without the right to restricted
// records may not see are left out. A row opens the product's sheet
// revisions (PR050).
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace products {

class TdcProductos;
class TdcProductosCategorias;

namespace qzPR052 {

class TqrListadoFichasTecnicas : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrListadoFichasTecnicas(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosCategorias* dcCategorias = nullptr;
};

// The derived table "FichaTecnica": each product's highest revision in the
// company bound to the parameter, joined to the products.
QString JoinUltimaRevisionFichaTecnica();

} // namespace qzPR052

class TqzPR052 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR052::TqrListadoFichasTecnicas* report = nullptr;
};

} // namespace products
