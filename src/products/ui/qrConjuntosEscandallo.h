// The cost breakdown of kits ("Escandallos", PR120; "Imprimir Conjunto",
// PR101I, on one kit): each kit line with the component's net cost, last
// cost and tariff times the quantity, the margins of each line and of each
// group by the company's margin kind, and on each kit's total line (the
// second break) the kit's own costs and tariff with the differences to the
// sum of its components. "Solo Totales" leaves the summary lines only. A
// line opens the kit window (PR101). A user without the right to restricted
// records sees neither restricted kits nor restricted components.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "products/pcInformesConjuntos.h"

namespace products {

class TdcProductos;
class TdcProductosConjuntos;
class TdcProductosCategorias;

class TqrConjuntosEscandallo : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrConjuntosEscandallo(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    TdcProductosConjuntos* dcConjuntos = nullptr;
    TdcProductos* dcElementos = nullptr;
    TdcProductosCategorias* dcCategorias = nullptr;
    TdcProductos* dcConjunto = nullptr;

private:
    TkxQueryReportCol* Columna(const char* name, const char* caption, const QString& format, TLineContentsType type,
                               TkxQueryReportColGetValue value);
    double Valor(TkxQueryCol* col) const;
    int Nivel(TLineSummaryLevel level) const;
    TkxQueryCol* m_costeNeto = nullptr;
    TkxQueryCol* m_ultimoCoste = nullptr;
    TkxQueryCol* m_tarifa = nullptr;
    TkxQueryCol* m_cantidad = nullptr;
    TkxQueryCol* m_kitCodigo = nullptr;
    TkxQueryCol* m_kitCosteNeto = nullptr;
    TkxQueryCol* m_kitUltimoCoste = nullptr;
    TkxQueryCol* m_kitTarifa = nullptr;
    TTotalesEscandallo m_totales;
    QString m_kit;
    double m_kitNeto = 0, m_kitReferencia = 0, m_kitVenta = 0;
};

class TqzPR120 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

// Created by the kit window with the kit's code (Conjunto, else the link
// value): the breakdown of that kit alone.
class TqzPR101I : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    QString Conjunto;
};

} // namespace products
