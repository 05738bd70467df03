// "Cartas" (PR601C): the letter of one deposit line, opened by the deposit
// window's "Imprimir Cartas..." (Ctrl+T) with the line's number and line as
// the lines' filters (a line not yet saved offers none). The design sees
// the line, its deposit, its product, the deposit's customer and the
// line's addressee (a supplier); a line gone since is skipped. "Impresora"
// picks the printer, "Copias" below 1 prints one copy. The report works on
// its own connection.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

namespace products {
class TdcProductos;
}
namespace sales {
class TdcClientes;
}
namespace purchases {
class TdcProveedores;
}

namespace customs {

class TdcDepositoAlmacenCab;
class TdcDepositoAlmacenLin;

class TqrLiniaCartas : public TkxQueryPageReport {
    Q_OBJECT
public:
    explicit TqrLiniaCartas(QObject* owner);

    void DefineVariables(TkxMemoryDataComponent*) override {}
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void PrepareOutput() override;

    TdcDepositoAlmacenCab* dcCabecera = nullptr;
    TdcDepositoAlmacenLin* dcLineas = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    sales::TdcClientes* dcClientes = nullptr;
    purchases::TdcProveedores* dcProveedores = nullptr;
};

// The design shipped with the program.
QString DisenoCarta();

class TqzPR601C : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    void AfterRun() override;
    TqrLiniaCartas* report = nullptr;
};

} // namespace customs
