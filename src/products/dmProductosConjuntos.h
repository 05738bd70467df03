// Kits: the components of a kit (ProductosConjuntos, one row per line; a
// component may be a kit itself, to any depth) and the walk over a kit's
// structure that everything reading kits shares, which a cycle in the data
// cannot send round for ever.
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TkxQuery;

namespace products {

class TqzGetDatosConjunto;

// The structure of the kits of one company, read line by line as the walk
// needs it; each kit's lines are read once per object.
class TKitStructure {
public:
    struct Line {
        int Linea = 0;
        QString Elemento;
        double Cantidad = 0;
        // The line counts in no cost of the kit.
        bool NoIncluirEnCoste = false;
    };

    TKitStructure(TkxConnection& connection, int company);
    ~TKitStructure();
    TKitStructure(const TKitStructure&) = delete;
    TKitStructure& operator=(const TKitStructure&) = delete;

    // The lines of the kit with a component, in line order.
    const QList<Line>& Lines(const QString& kit);
    // Whether the product is a component of the kit or of any kit below it.
    // Each kit is entered once, so a cycle already in the data ends the walk.
    bool Contains(const QString& kit, const QString& product);
    // Depth first, in line order: visit(path, line) for every line, path
    // being the kits from the top one down to the line's own kit. A line
    // whose component is already on the path (a cycle in the data) is
    // visited but not entered; a component reached by two ways (a diamond)
    // is entered each time.
    void Walk(const QString& kit, const std::function<void(const QStringList& path, const Line& line)>& visit);

private:
    void WalkFrom(QStringList& path, const std::function<void(const QStringList&, const Line&)>& visit);

    TkxConnection& m_connection;
    int m_company;
    std::unique_ptr<TkxQuery> m_query;
    QHash<QString, QList<Line>> m_lines;
};

// TKitStructure(connection, company).Contains(kit, product).
bool KitContains(TkxConnection& connection, int company, const QString& kit, const QString& product);

// A kit line. A component with a quantity of 0 is refused, and so are the
// kit itself and a component whose own structure holds the kit. With
// CalcDatosElemento on, each row shows its component's name, attributes,
// costs, sale tariff and VAT type.
class TdcProductosConjuntos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    ~TdcProductosConjuntos() override;

    // The component's data in the calculated fields (the kit windows and
    // the kit VAT split switch it on).
    bool CalcDatosElemento = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnCalcFields() override;
    void OnNewRecord() override;

private:
    TqzGetDatosConjunto* m_datos = nullptr;
};

// Registers the component of this unit by name.
void RegisterProductosConjuntos();

} // namespace products
