// The technical-sheet revisions of a product (module code PR050, "Ficha
// Técnica"), newest first, positioned on the revision in force. The list
// is read only: inserting or posting in its grid is refused silently. Menu
// "Ficha": "Nueva" (F6) opens the sheet window PR051 on a new revision,
// "Abrir" (and opening a row) on the selected one, "Borrar" (and the
// window's delete) to delete it; afterwards the list is read again and
// positioned on the revision the sheet window showed last.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosFichaTecnica;

class TqzPR050 : public TqzProductoDetalle {
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;
    void OpenRecord() override;
    void AppendGridRecord() override;
    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;

    // Opens the sheet window in the link mode ("INSERT", "" or "BORRAR").
    void AbrirFicha(const QString& modo);

    TdcProductosFichaTecnica* dcFicha = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace products
