// "Importar Líneas" (VE202L): a query window over the quotes or the orders
// that the quote and order windows open with "Importar de otro
// Presupuesto..." / "Importar de otro Pedido...". The caller's link value is
// [target number, kind, customer]: only documents of the target's kind are
// listed, whatever the view's filters, and the list starts filtered on the
// customer (none for customer 0). Accepting a row copies that document's
// lines onto the end of the target in one run of the order copy
// (TpuCopiarPedido; its refusals are shown by the process) and closes with
// OK; the caller then reloads its document. "Actualizar Tarifas" is on at
// every opening. Created by class only.
#pragma once

#include "framework/windows/kxModulQry.h"

class TkxConnection;

namespace sales {

class TdcDocumentosVentasCab;
class TpuCopiarPedido;

class TqzVE202L : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    ~TqzVE202L() override;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void BuildQuery() override;
    // The user's values of the view, "Actualizar Tarifas" on again.
    void LoadViewUserData() override;
    // Accept: imports the chosen row's document and closes with OK.
    void OpenRecord() override;

    // Copies the lines of the document `origen` onto the end of the target
    // in one run; false when the run was rolled back.
    bool ImportarLineas(const QString& origen);
    bool ActualizarTarifas() const;

    // The caller's inputs.
    QString NumeroDestino;
    int TipoDoc = 2; // 1 quote, 2 order
    int Cliente = 0;

    TdcDocumentosVentasCab* dcDocumentos = nullptr;
    TpuCopiarPedido* Proceso() const { return m_copiar; }

protected:
    void NoStoredView() override;

private:
    TkxConnection* m_connection = nullptr;
    TpuCopiarPedido* m_copiar = nullptr;
};

} // namespace sales
