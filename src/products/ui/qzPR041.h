// "Generar Códigos EAN": the products without a barcode, filtered and
// ticked by the user, get an EAN-13 code each (TpuGenerarEAN) when the
// wizard finishes on its list page. Double-clicking a row opens the product
// card. A user who may not change products cannot open it; restricted
// products are listed only to users with the right to restricted areas.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

class TkxConnection;

namespace products {

class TdcProductos;

class TqzPR041 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    // The message of the last run ("Se han generado N EAN's").
    const QString& LastSummary() const { return m_summary; }

private:
    TkxConnection* m_connection = nullptr;
    TdcProductos* m_productos = nullptr;
    QString m_summary;
};

} // namespace products
