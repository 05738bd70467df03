// "Importar Líneas" (PV202L): a query window over the purchase quotes or
// the purchase orders that the quote and order windows open with "Copiar
// de Otro Presupuesto..." / "Copiar de otro Pedido...". The caller's link
// value is [target number, kind, supplier]: only documents of the target's
// kind are listed, whatever the view's filters, and the list starts
// filtered on the supplier (none for supplier 0). Accepting a row copies
// that document's lines onto the end of the target
// (CopiarLineasDocumentoCompra) and closes with OK. Created by class only.
#pragma once

#include "framework/windows/kxModulQry.h"

class TkxConnection;

namespace purchases {

class TdcDocumentosComprasCab;

class TqzPV202L : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    ~TqzPV202L() override;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BuildQuery() override;
    // Accept: copies the chosen row's lines and closes with OK.
    void OpenRecord() override;

    // The lines copied by the last acceptance.
    int Copiadas() const { return m_copiadas; }

    QString NumeroDestino;
    int TipoDoc = 2;
    int Proveedor = 0;

protected:
    void NoStoredView() override;

private:
    TkxConnection* m_connection = nullptr;
    TdcDocumentosComprasCab* m_documentos = nullptr;
    int m_copiadas = 0;
};

} // namespace purchases
