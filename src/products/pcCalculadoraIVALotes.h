// The split of an amount of a kit of mixed VAT (a "Lote") over the VAT types
// of its components, each type weighed by the net-cost amount (quantity ×
// net cost) of the components that carry it. Sales and purchase lines,
// invoice totals and tax books take the shares and percentages from here.
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TkxConnection;

namespace products {

// One VAT type of a split.
struct TBaseIVA {
    QString Codigo;        // the VAT type (letter case aside)
    Money Base;            // the weights of the components of this type
    Money PctIVA;          // its VAT %; 0 when TiposIVA has no such type
    long double Parte = 0; // its share of the amount split, not rounded
    int Decimales = 2;     // the company decimals its quota is rounded to
    // Parte × PctIVA / 100 as currency, rounded to the decimals.
    Money GetCuota() const;
};

// The VAT types of a split, in the order the kit's lines first name them.
class TBasesIVA {
public:
    // Remembers the decimals the quotas round to (the company's).
    explicit TBasesIVA(int decimales);

    // Adds the weight to the type's base (letter case aside), or appends the type.
    void Add(const QString& codigo, Money peso);
    // The item of the type (letter case aside); nullptr when none.
    TBaseIVA* Find(const QString& codigo);
    TBaseIVA& GetItem(int index) { return m_items[index]; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }
    // Shares the amount among the types in proportion to their bases and
    // gives each its VAT % (pctIVA of its code; none counts as 0). When the
    // bases add up to 0 every share and percentage stays 0.
    void Repartir(const std::function<std::optional<Money>(const QString&)>& pctIVA, Money importe);
    // The sum of the quotas.
    Money GetTotalCuotas() const;
    // The shares summed as currency, one by one, plus the quotas.
    Money GetTotalConIVA() const;

private:
    QList<TBaseIVA> m_items;
    int m_decimales;
};

// Splits the amount of a kit over its components' VAT types. It reads the
// kit's lines and components and the VAT types of the current company on a
// connection of its own (or the one given).
class TCalculadoraIVALotes : public QObject {
public:
    explicit TCalculadoraIVALotes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TCalculadoraIVALotes() override;

    // Fills Bases with the split of the amount over the VAT types of the
    // kit's components, each weighed by quantity × the component's net cost
    // (the chained net cost of the product record). A kit without lines
    // leaves Bases empty; one whose weights add up to 0 gives shares of 0.
    void Calcular(const QString& conjunto, Money importe);
    TBasesIVA& Bases() { return m_bases; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    TBasesIVA m_bases;
};

// Makes the kit split answer the product record's VAT-inclusive price of a
// mixed-VAT kit (TdcProductos::GetPrecioConIVALote); from the library's
// registration.
void InstallPrecioConIVALote();

} // namespace products
