// "Etiquetas Entradas/Salidas" (TqzPR305): label sheets of the lines of one
// stock journal, opened by the journal window's "Etiquetas..." with the
// journal's kind and number as the lines' filters. Each line prints its
// units rounded to whole labels, halves to even (2.5 gives 2, 3.5 gives
// 4; none for 0 or fewer), a line without description none. The design
// sees the line, its journal, its product and "Calculados": the product
// and batch ("ProductoYLote") and the product, batch and expiry date as
// ddmmyy ("ProductoLoteYFechaCaducidad") of the label printed. "&Imprimir"
// prints on the report's printer ("Impresora") without the print dialog
// and closes the window; "&PDF" writes the labels to a PDF file named as
// the program's other reports name theirs; the report works on its own
// connection.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class QPushButton;
class TkxMemoryDataComponent;

namespace products {
class TdcProductos;
}

namespace stock {

class TdcDiarioMovProductosCab;
class TdcDiarioMovProductosLin;

namespace qzPR305 {

// The labels of a line: its units rounded to the nearest whole number,
// halves to even; 0 for 0 or fewer units and for a line without
// description.
int EtiquetasLinea(const QString& descripcion, Money unidades);

class TqrLiniaEtiquetas : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);

    void AfterCollectRecords() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcDiarioMovProductosLin* dcLineas = nullptr;
    TdcDiarioMovProductosCab* dcCabecera = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    TkxMemoryDataComponent* Calculados = nullptr;

private:
    bool SeleccionarLinea(const Variant& keyValues);
    TkxConnection* m_conexion = nullptr;
};

} // namespace qzPR305

class TqzPR305 : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    // The run of "&PDF" (its tag, 2) to a PDF file; the others as in every
    // label window.
    void StartRun(int tag) override;
    // The lines of the journal (kind, number).
    void Filtrar(int codDiario, const QString& numero);
    qzPR305::TqrLiniaEtiquetas* report = nullptr;
    QPushButton* btnPDF = nullptr; // "&PDF"
};

} // namespace stock
