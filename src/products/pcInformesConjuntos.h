// What the kit reports work out: the net cost as SQL, the running sums of
// the cost breakdown with its margins and differences, and the allergens of
// every kit of the company through all its levels.
#pragma once

#include "framework/data/kxMoney.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TkxConnection;

namespace products {

// The net cost of the products of that table (or alias) as SQL: the
// standard cost less discount 1, less discount 2 on the result, plus both
// surcharges, and the special tax (IPV) when the company treats it as a
// cost (TratarRAEEComoCoste).
QString ExpresionCosteNeto(const QString& tabla, bool conIPV);

// The running sums of the cost breakdown, one set per summary level (0 the
// whole report, 1 to 5 the breaks). Each detail line adds quantity × net
// cost, quantity × reference cost (the last cost, or the net cost when the
// last cost is 0) and quantity × tariff stored as currency to every level.
class TTotalesEscandallo {
public:
    struct TSumas {
        long double CosteNeto = 0;
        long double CosteUltimo = 0;
        Money Venta;
    };
    static constexpr int kNiveles = 6;
    // The reference cost: the last cost, the net cost when it is 0.
    static double CosteReferencia(double ultimoCoste, double costeNeto);
    void Acumular(double cantidad, double costeNeto, double ultimoCoste, double tarifa);
    void Reset(int nivel);
    const TSumas& Nivel(int nivel) const { return m_sumas.at(static_cast<size_t>(nivel)); }

private:
    std::array<TSumas, kNiveles> m_sumas{};
};

// The margin of the sale amount over the cost amount by the company's
// margin kind (TipoCalculoMArgen: 1 on cost, 2 on sale, other 0).
Money MargenEscandallo(double coste, double venta);
// A kit's difference: 0 when the components' sum and the kit's value agree
// within 0.0001, else the sum (cleared of floating-point noise) less the
// kit's value, as currency.
Money DiferenciaEscandallo(double suma, double valorConjunto);

// The allergens of kits: every allergen of the kit, of its components and,
// through every level, of its sub-kits' components, sorted and each once.
// The structure and the allergens of the company are read in two
// statements; a structure that contains itself through sub-kits ends as any
// other. For a user without the right to restricted records the restricted
// lines and components are left out of the walk.
class TAlergenosConjuntos : public QObject {
    Q_OBJECT
public:
    TAlergenosConjuntos(QObject* owner, TkxConnection* connection);
    // Reads the kits and allergens of the current company and works out
    // every kit's list.
    void Cargar(bool ocultarRestringidos);
    bool EsConjunto(const QString& codigo) const { return m_indice.contains(codigo) && m_esConjunto.at(m_indice.value(codigo)); }
    // The kit's allergens in order; empty for a product that is no kit.
    QStringList Alergenos(const QString& conjunto) const;

private:
    int Nodo(const QString& codigo);
    void Resolver();
    TkxConnection* m_connection;
    QHash<QString, int> m_indice;
    std::vector<bool> m_esConjunto;
    std::vector<std::vector<int>> m_lineas;      // per product: its components
    std::vector<std::vector<int>> m_propios;     // per product: its own allergens
    std::vector<std::vector<int>> m_resultado;   // per kit: every allergen, by text order
    QStringList m_textos;                        // allergen texts by number
};

} // namespace products
