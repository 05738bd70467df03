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
class TkxDataComponent;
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

// What the label sheets of the stock documents' lines share: a connection
// of their own, the lines (main source) by their key, the header and the
// product of the line printed and "Calculados": the product and batch
// ("ProductoYLote"), the product, batch and expiry date as ddmmyy
// ("ProductoLoteYFechaCaducidad") and, when asked, the product's allergen
// codes ("Alergenos"). Each document says how many labels a line prints.
class TqrEtiquetasLineasStock : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    void AfterCollectRecords() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    products::TdcProductos* dcProductos = nullptr;
    TkxMemoryDataComponent* Calculados = nullptr;

protected:
    // `tabla` and `clave`: the lines' table and key; `lineas` and
    // `cabecera`, made on Conexion(), named as the design knows them.
    TqrEtiquetasLineasStock(QObject* owner, const QString& nombre, const QString& tabla, const QStringList& clave, bool alergenos);
    void Iniciar(TkxDataComponent* lineas, TkxDataComponent* cabecera);
    TkxConnection* Conexion() const { return m_conexion; }
    // The labels of the line selected.
    virtual int Etiquetas() const = 0;
    // The header of the line selected (raising when missing).
    virtual void SeleccionarCabecera() = 0;
    // The lines' field of the batch "Calculados" prints.
    QString CampoLote = QStringLiteral("NumeroSerie");

private:
    bool SeleccionarLinea(const Variant& keyValues);
    QString Alergenos(const QString& producto);
    TkxConnection* m_conexion = nullptr;
    TkxDataComponent* m_lineas = nullptr;
    QString m_tabla;
    QStringList m_clave;
    bool m_alergenos = false;
};

class TqrLiniaEtiquetas : public TqrEtiquetasLineasStock {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);

    TdcDiarioMovProductosLin* dcLineas = nullptr;
    TdcDiarioMovProductosCab* dcCabecera = nullptr;

protected:
    int Etiquetas() const override;
    void SeleccionarCabecera() override;
};

} // namespace qzPR305

// The label windows of the stock documents' lines: "&PDF" beside the
// label buttons writes the labels to a PDF file named as the program's
// other reports name theirs.
class TqzEtiquetasStock : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    // The run of "&PDF" (its tag, 2) to a PDF file; the others as in every
    // label window.
    void StartRun(int tag) override;
    QPushButton* btnPDF = nullptr; // "&PDF"

protected:
    // The window's title, its report and "&PDF".
    void Preparar(const QString& titulo, TkxQueryLabelPageReport* informe);
};

class TqzPR305 : public TqzEtiquetasStock {
    Q_OBJECT
public:
    using TqzEtiquetasStock::TqzEtiquetasStock;
    void mfOnCreate() override;
    // The lines of the journal (kind, number).
    void Filtrar(int codDiario, const QString& numero);
    qzPR305::TqrLiniaEtiquetas* report = nullptr;
};

} // namespace stock
