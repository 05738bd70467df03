// The allergens of kits. "Alérgenos Conjunto" (PR121, created by the kit
// window on one kit): each kit line with its component's allergens joined
// by ", "; a line opens the product card. "Listado Alérgenos" (PR122):
// each kit with every allergen of the kit, its components and, through
// every level, its sub-kits, sorted and each once; plain products are never
// listed; "Solo con Alérgenos" leaves out kits without any; a line opens
// the kit window. A user without the right to restricted records sees
// neither restricted kits nor restricted components, in either report.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include <QHash>

namespace products {

class TdcProductos;
class TdcProductosConjuntos;
class TdcProductosCategorias;
class TdcProductosAlergenos;
class TAlergenosConjuntos;

class TqrConjuntosAlergenos : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrConjuntosAlergenos(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;

    TdcProductosConjuntos* dcConjuntos = nullptr;
    TdcProductos* dcElementos = nullptr;
    TdcProductosCategorias* dcCategorias = nullptr;
    TdcProductos* dcConjunto = nullptr;
    TdcProductosAlergenos* dcAlergenos = nullptr;

private:
    TkxConnection* m_connection;
    TkxQueryCol* m_elemento = nullptr;
    // Each product's allergens in order, read once per run.
    QHash<QString, QStringList> m_alergenos;
};

class TqzPR121 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

namespace qzPR122 {
class TqrProductos : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrProductos(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void DrillDown(const QString& key) override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosCategorias* dcCategorias = nullptr;
    TdcProductosAlergenos* dcAlergenos = nullptr;
    TAlergenosConjuntos* Alergenos = nullptr;
    // The allergens of the line being written.
    QStringList Actual;
};
} // namespace qzPR122

class TqzPR122 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace products
