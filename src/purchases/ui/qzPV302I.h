// "Imprimir Albarán de Compra" (PV302I): purchase delivery notes printed,
// as the note window's "Impimir Albarán..." opens it with the note's
// number as the filter of the headers. Each note prints its header, its
// lines in line order, the supplier, the carrier and the lines' amounts
// added up ("TotalesAlbaran"); each line as it prints selects its product
// and the product's stock row in the line's warehouse. A note deleted
// meanwhile prints nothing. "Copias" outside 1 to 100 prints one copy.
// The page design is the window's stored "Estandard", shipped as
// data/designs/PV302I.xml (the program's DisenoAlbaranCompra).
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxMemoryDataComponent;

namespace masters {
class TdcTransportistas;
}
namespace products {
class TdcProductos;
}
namespace stock {
class TdcProductosStocks;
}

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;
class TdcProveedores;

// The note's design the program ships.
QString DisenoAlbaranCompra();

// What the note's and the line's prints share: the option "Copias"
// (default 1), outside 1 to 100 one copy, and the stored design that the
// user may change.
class TqrCopiasAlbaranCompra : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrCopiasAlbaranCompra(QObject* owner, const QString& nombre, const QString& diseno);
    void PrepareOutput() override;
};

namespace qzPV302I {

class TqrReport : public TqrCopiasAlbaranCompra {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection);

    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesComprasCab* dcCabecera = nullptr;
    TdcAlbaranesComprasLin* dcLineas = nullptr;
    TdcProveedores* dcProveedores = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    stock::TdcProductosStocks* dcStocks = nullptr;
    TkxMemoryDataComponent* Totales = nullptr;

private:
    void LineaSeleccionada();
    bool m_sumando = false;
};

} // namespace qzPV302I

class TqzPV302I : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzPV302I::TqrReport* report = nullptr;
};

} // namespace purchases
