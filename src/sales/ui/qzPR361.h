// "Lista Producción" (PR361, Ventas › Pedidos): the units ordered on sales
// orders (of any state) per warehouse and product beside the stock of the
// warehouse and of the cold store ("Almacen Camara"), the shortage, the
// figures per purchase unit of measure and the units of the first and
// second delivery trip. The rows of a warehouse and product that follow
// each other are one line; products cut from another are folded into the
// parent's line when it is ordered in the same warehouse (the rule is
// stock::TListaProduccion's). Restricted products stay out as in every
// stock report.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/pcListaProduccion.h"
#include "stock/ui/qrInformesStock.h"

namespace stock {
class TqzGetStock;
class TspGetUnidadesPorMedida;
} // namespace stock

namespace sales {

class TdcDocumentosVentasCab;

namespace qzPR361 {

class TqrNecesidadesSegunPedidos : public stock::TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrNecesidadesSegunPedidos(QObject* owner);
    // The kind of the documents listed (2, orders).
    void SetTipoDoc(int tipo);

    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void BeforeGenerate(TLineReport* engine) override;

    // The figures of the line being written.
    struct TFiguras {
        stock::TLineaListaProduccion Linea;
        Money Stock, StockCamara, UnidadesPorMedida;
    };
    const TFiguras& Figuras() const { return m_fig; }

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    TkxQueryReportCol* Columna(const char* nombre, const char* titulo, std::function<bool(Money&)> valor);

    TdcDocumentosVentasCab* m_cabecera = nullptr;
    stock::TqzGetStock* m_stock = nullptr;
    stock::TspGetUnidadesPorMedida* m_unidadesMedida = nullptr;
    int m_tipoDoc = 2;
    stock::TListaProduccion m_lista;
    TFiguras m_fig;
    TField* m_codigo = nullptr;
    TField* m_almacen = nullptr;
    TField* m_unidadMedida = nullptr;
};

} // namespace qzPR361

class TqzPR361 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR361::TqrNecesidadesSegunPedidos* report = nullptr;
};

} // namespace sales
