// The commission % of a sales line: from the commission table (Comisiones)
// by the document's commission group and the product's category, climbing
// the category's levels, and the factor of the document's modality.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace sales {

class TdcComisiones;

class TqzVentasBuscarComision : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own.
    explicit TqzVentasBuscarComision(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasBuscarComision() override;

    // 0, reading nothing, when the company does not compute commissions, the
    // group or the product is empty or the modality is 2 "Exenta" (a
    // modality outside 0..2 counts as 0 "Directa"); 0 too for a missing
    // product, one that allows no commission or has no category. Else the
    // first row found for the group and the product's category, climbing to
    // the parent category (cut before the last separator) while none is
    // found, decides: valid on the date (bounds inclusive, each only when
    // set), Comision × FactorDirecto (modality 0) or × FactorIndirecto
    // (modality 1); not valid, 0.
    Money Execute(const QString& grupoComision, int modalidad, const QDate& fecha, const QString& producto);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_producto;
    TdcComisiones* m_comisiones;
};

// a × b stored to 0.0001, an exact half to the even digit (how a currency
// product is kept).
Money MultiplyCurrency(Money a, Money b);

} // namespace sales
