// "Importar Líneas Albaranes Venta" (VE302L): a query window over the
// delivery notes that the delivery-note window opens with "Importar de otro
// Albarán...". The caller's link value is [target note, customer]; the list
// opens filtered on the customer (none for customer 0). Accepting a row
// copies that note's lines into the target (TpuImportarLineasAlbaran: one
// transaction, each line checked against stock) and closes with the result
// [lines imported, "Actualizar Tarifas"], from which the caller reprices.
// A refusal stops with its message and the window stays open. Created by
// class only.
#pragma once

#include "framework/windows/kxModulQry.h"

namespace sales {

class TdcAlbaranesVentasCab;
class TpuImportarLineasAlbaran;

class TqzVE302L : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BuildQuery() override;
    // Accept: imports the chosen row's note and closes with the result.
    void OpenRecord() override;

    // Copies the lines of the note `origen` into the target; true when
    // lines came in.
    bool ImportarLineas(const QString& origen);
    // The value of the option "Actualizar Tarifas".
    bool ActualizarTarifas() const;

    QString NumeroDestino;
    int Cliente = 0;
    bool Importadas = false;
    TdcAlbaranesVentasCab* dcAlbaranes = nullptr;

protected:
    void NoStoredView() override;

private:
    TpuImportarLineasAlbaran* m_importar = nullptr;
};

} // namespace sales
