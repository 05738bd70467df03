// "Inventario Físico" (PR374): every product of the company once for every
// warehouse of the option (required), with its stock computed from the
// movements up to the end of "Fecha Cálculo Stock" (0 where nothing moved),
// what is still to serve and to receive, and "Faltas Stock" = the minimum
// less (stock + to receive − to serve). A line's menu opens its movements,
// the purchase-order dialog for the shortage, the documents still to
// receive and to serve, and the product card; a click on a column runs
// the action of that column.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInformesStock.h"

namespace stock {

class TqrInventarioProductosBase : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrInventarioProductosBase(QObject* owner);
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    // The line actions, on the line picked last.
    void Movimientos();
    void CrearPedidoCompra();
    void PendienteRecibir();
    void PendienteServir();
    void FichaProducto();

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    QString FechaTexto() const;
    // The codes of the company's warehouses that the option's text names.
    QStringList CodigosAlmacenes(const QString& almacenes);
};

class TqzPR374 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrInventarioProductosBase* report = nullptr;
};

} // namespace stock
