// The quote and order find windows (VE101 "Buscar Presupuestos", VE201
// "Buscar Pedidos Ventas") on their common base, which works on the sales
// documents' header restricted to one kind: a window never lists the other
// kind, whatever its filter rows say. The totals and line count come from
// the totals view of the quotes and orders.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace sales {

class TdcDocumentosVentasCab;

class TqzVE200Base : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    void SetTipoDoc(int tipo);
    int GetTipoDoc() const;

    TdcDocumentosVentasCab* dcDocumentos = nullptr;
    // The document window opened on the chosen row.
    QString ModuloDocumento;
};

class TqzVE101 : public TqzVE200Base {
public:
    using TqzVE200Base::TqzVE200Base;
    void mfOnCreate() override;
};

class TqzVE201 : public TqzVE200Base {
public:
    using TqzVE200Base::TqzVE200Base;
    void mfOnCreate() override;
};

} // namespace sales
