// "Listado Traspasos" (PR336, Almacén › Traspasos › Listado): the list report
// of the warehouse transfers with their lines, products and projects
// (TqrTraspasosProductos), every column, filter, grouping and total the
// user's; the line's Unidades is always read; "Solo Totales" prints the
// summary lines only; a row drills down into "Traspasos" on its transfer.
// The report works on its own connection.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace masters {
class TdcProyectos;
}
namespace products {
class TdcProductos;
}

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;

class TqrTraspasosProductos : public TkxQueryLineReport {
    Q_OBJECT
public:
    explicit TqrTraspasosProductos(QObject* owner);

    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;

    TdcTraspasosProductosCab* dcCabecera = nullptr;
    TdcTraspasosProductosLin* dcLineas = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    masters::TdcProyectos* dcProyectos = nullptr;
};

class TqzPR336 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrTraspasosProductos* report = nullptr;
};

} // namespace stock
