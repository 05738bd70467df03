// What the customer list reports share (VE020, VE022, VE023, VE024,
// VE032): their sources, LEFT joins made only between sources the report
// has, prospects (negative codes) left out, the filter of a user limited to
// his own sales agent's customers (bound, letter case aside; not in the
// available credit, VE024, which lists every customer), and the drill down
// to a window on the line's key.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxTablesLineReport.h"

namespace sales {

class TqrListadoClientes : public TkxTablesLineReport {
    Q_OBJECT
public:
    using TkxTablesLineReport::TkxTablesLineReport;

protected:
    // Clientes.Codigo ">=0" and, for a user limited to his own agent's
    // customers (unless `porVendedor` is false), Clientes.Vendedor equal to
    // his agent.
    static void FiltrosClientes(TkxQueryMaker* maker, bool porVendedor = true);
};

} // namespace sales
