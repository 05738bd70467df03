// The notes of a product (module code PR007): the memo of its notes row, on
// the window's own connection. The product is the caller's TdcProductos
// when the link hands one (shared), else the window's own on the link's
// key; navigation moves the product (a failed move beeps); a pending edit
// of the product is posted before the notes are.
#pragma once

#include "framework/windows/kxModulNotes.h"

namespace products {

class TdcProductos;
class TdcProductosNotas;

class TqzPR007 : public TkxModuleFormNotes {
public:
    using TkxModuleFormNotes::TkxModuleFormNotes;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosNotas* dcNotas = nullptr;

private:
    QString Codigo() const;
    void PostProducto();
    bool m_ownMaster = false;
};

} // namespace products
