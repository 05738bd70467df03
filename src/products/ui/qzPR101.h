// The kit window (module PR101, "Conjunto"): the lines of one kit with each
// component's costs, tariff and amounts, and the kit's bill-of-materials
// totals ("Suma Coste Escandallo", "Diferencia Coste", "Tarifa Venta con IVA
// (Lote)", "Total a Último Coste", "Diferencia A Último Coste") under them,
// all kept by the kit editing rules (TpcEdicionConjuntos) on their own
// connection. "Acciones": "Insertar Linea..." (Ctrl+Insert), "Subir Línea"
// (Ctrl+1), "Bajar Línea" (Ctrl+9), "Actualizar Coste Actual Conjunto"
// (Ctrl+T), "Duplicar Conjunto"; "&Imprimir": "Conjunto..." and "Alérgenos
// Elementos..."; "Conjunto" and "Componente" open the card, the picture, the
// where-used window and a component's own kit. The kit's own fields (code,
// name, costs, tariff, margin) sit above the lines; the search (Find, and
// the button of the kit's code) is the product finder PR010; the window
// opens on the last kit shown when it is given none.
#pragma once

#include "framework/windows/kxModulGrid.h"

class QGridLayout;
class QLabel;

namespace products {

class TpcEdicionConjuntos;

class TqzPR101 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzPR101() override;
    void mfOnCreate() override;
    void OpenData() override;
    void ReloadData() override;
    void Navigate(int kind) override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void DataChanged() override;
    void Find() override;
    void FitToContent() override;

    TpcEdicionConjuntos* pcConjuntos = nullptr;
    // The totals as shown, one "caption: value" per label.
    QString TextoTotales() const;
    // The five values, formatted, in the order of the bar.
    QStringList ValoresTotales() const;

private:
    void MostrarTotales();
    void CrearCabecera();
    void CrearTotales();
    void Abrir(const QString& className, const QString& codigo, bool componente);
    QString Kit() const;
    QString Elemento() const;

    QWidget* m_cabecera = nullptr;
    QWidget* m_totales = nullptr;
    QLabel* m_valores[5] = {};
    QList<QPair<TDataSet*, int>> m_listeners;
};

} // namespace products
