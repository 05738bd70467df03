/*
 * Supplies figures and lists about kits: a SQL expression for the net cost, running totals of a
 * cost breakdown, and the allergens a kit takes from its components at any depth. For the totals,
 * the caller adds each line with Acumular and clears a level with Reset. For the allergens, Cargar
 * must run before Alergenos: it numbers the products through Nodo, fills vectors that share that
 * numbering and has Resolver work out the final lists, which Alergenos then only looks up.
 */
#include "products/pcInformesConjuntos.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"

#include <algorithm>
#include <cmath>

namespace products {

// The second discount applies to what the first leaves, and the surcharges are added as amounts:
// cost 100, discounts 10 and 5, surcharges 2 and 1 give 90, then 85.5, then 88.5. A NULL in any
// column used makes the whole result NULL.
QString ExpresionCosteNeto(const QString& tabla, bool conIPV)
{
    const QString t = tabla.isEmpty() ? QString() : tabla + u'.';
    // Divided by 100.0: SQLite divides whole numbers as such.
    QString e = QStringLiteral("((%1TCCosteEstandard-(%1TCCosteEstandard*%1TCDto1/100.0))-((%1TCCosteEstandard-"
                               "(%1TCCosteEstandard*%1TCDto1/100.0))*%1TCDto2/100.0)+%1TCRecargo1+%1TCRecargo2")
                    .arg(t);
    // The outer parenthesis is still open here, so the IPV falls inside it and the result can be
    // multiplied as one value.
    if (conIPV) e += QStringLiteral("+(%1IPV)").arg(t);
    return e + u')';
}

// ------------------------------------------------------------ the cost breakdown

double TTotalesEscandallo::CosteReferencia(double ultimoCoste, double costeNeto)
{
    return ultimoCoste == 0 ? costeNeto : ultimoCoste;
}

void TTotalesEscandallo::Acumular(double cantidad, double costeNeto, double ultimoCoste, double tarifa)
{
    const long double neto = static_cast<long double>(cantidad) * costeNeto;
    const long double ultimo = static_cast<long double>(cantidad) * CosteReferencia(ultimoCoste, costeNeto);
    const Money venta = Money::FromDouble(CleanFloat(15, cantidad * tarifa));
    // Every level receives the line and keeps its sums until its own Reset, so one pass serves all
    // the levels. The sale is turned into Money line by line, while the costs are summed in long
    // double.
    for (TSumas& s : m_sumas) {
        s.CosteNeto += neto;
        s.CosteUltimo += ultimo;
        s.Venta += venta;
    }
}

void TTotalesEscandallo::Reset(int nivel)
{
    if (nivel >= 0 && nivel < kNiveles) m_sumas.at(static_cast<size_t>(nivel)) = TSumas();
}

Money MargenEscandallo(double coste, double venta)
{
    return CalcMargenPct(ProductsOptions().TipoCalculoMArgen, Money::FromDouble(CleanFloat(15, coste)),
                         Money::FromDouble(CleanFloat(15, venta)));
}

Money DiferenciaEscandallo(double suma, double valorConjunto)
{
    // Amounts that SameImporte takes as equal give an exact zero. Otherwise the sign follows the
    // sum: 105 against a kit value of 100 gives 5.
    if (SameImporte(suma, valorConjunto)) return Money();
    return Money::FromDouble(CleanFloat(15, suma)) - Money::FromDouble(valorConjunto);
}

// ------------------------------------------------------------ the allergens

TAlergenosConjuntos::TAlergenosConjuntos(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection) {}

int TAlergenosConjuntos::Nodo(const QString& codigo)
{
    const auto it = m_indice.constFind(codigo);
    if (it != m_indice.constEnd()) return it.value();
    // The next number is the current size, so the index and the three vectors must grow together;
    // adding to one alone would put the later nodes out of step.
    const int n = static_cast<int>(m_lineas.size());
    m_indice.insert(codigo, n);
    m_esConjunto.push_back(false);
    m_lineas.emplace_back();
    m_propios.emplace_back();
    return n;
}

void TAlergenosConjuntos::Cargar(bool ocultarRestringidos)
{
    m_indice.clear();
    m_esConjunto.clear();
    m_lineas.clear();
    m_propios.clear();
    m_resultado.clear();
    m_textos.clear();
    TkxQuery q;
    if (m_connection) q.SetConnection(m_connection);
    // Every kit line of the company; for a user without the right, neither
    // a restricted line nor a restricted component.
    QStringList sql{QStringLiteral("SELECT pc.Conjunto, pc.Elemento FROM ProductosConjuntos pc"),
                    QStringLiteral("WHERE pc.Empresa = :PARAM_EMPRESA")};
    if (ocultarRestringidos)
        sql << QStringLiteral("AND pc.AccesoRestringido <> 1 AND NOT EXISTS (SELECT 1 FROM Productos p WHERE p.Empresa = pc.Empresa "
                              "AND p.Codigo = pc.Elemento AND p.AccesoRestringido = 1)");
    q.SetSQL(sql);
    q.SetColumnTypes({TFieldType::String, TFieldType::String});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int kit = Nodo(q.Fields()[0]->AsString());
        // Marked before the component is looked at, so a kit whose line has no component still
        // counts as a kit.
        m_esConjunto[static_cast<size_t>(kit)] = true;
        if (q.Fields()[1]->IsNull() || q.Fields()[1]->AsString().isEmpty()) continue;
        // Nodo can enlarge m_lineas, so the number is obtained before an element of that vector is
        // referenced.
        const int elemento = Nodo(q.Fields()[1]->AsString());
        m_lineas[static_cast<size_t>(kit)].push_back(elemento);
    }
    q.Close();
    // Every allergen of the company; the texts numbered in sorted order
    // (letter case ignored, as one text).
    q.SetSQL({QStringLiteral("SELECT Producto, Alergeno FROM ProductosAlergenos WHERE Empresa = :PARAM_EMPRESA")});
    q.SetColumnTypes({TFieldType::String, TFieldType::String});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.Open();
    std::vector<std::pair<int, QString>> filas;
    QHash<QString, QString> textos; // folded -> first text
    for (q.First(); !q.Eof(); q.Next()) {
        const auto it = m_indice.constFind(q.Fields()[0]->AsString());
        if (it == m_indice.constEnd()) continue; // in no kit
        const QString texto = q.Fields()[1]->AsString();
        const QString clave = texto.toCaseFolded();
        if (!textos.contains(clave)) textos.insert(clave, texto);
        filas.emplace_back(it.value(), clave);
    }
    q.Close();
    QStringList claves = textos.keys();
    // Numbers follow the sorted folded texts, so sorting a list by number later also puts it in
    // text order: gluten and soja get 0 and 1.
    std::sort(claves.begin(), claves.end());
    QHash<QString, int> numero;
    for (int i = 0; i < claves.size(); ++i) {
        numero.insert(claves[i], i);
        m_textos << textos.value(claves[i]);
    }
    for (const auto& [nodo, clave] : filas) m_propios[static_cast<size_t>(nodo)].push_back(numero.value(clave));
    for (auto& p : m_propios) {
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
    }
    Resolver();
}

// Every product's allergens are its own and those of its components; the
// products that reach one another through sub-kits (a cycle) share one
// list. The strongly connected parts (Tarjan, without recursion) come out
// after every part they reach, so each list is made once from finished ones.
void TAlergenosConjuntos::Resolver()
{
    const int n = static_cast<int>(m_lineas.size());
    m_resultado.assign(static_cast<size_t>(n), {});
    std::vector<int> indice(static_cast<size_t>(n), -1), bajo(static_cast<size_t>(n), 0);
    std::vector<bool> enPila(static_cast<size_t>(n), false);
    std::vector<int> pila;
    std::vector<std::pair<int, size_t>> llamadas; // node, next line
    int contador = 0;
    for (int raiz = 0; raiz < n; ++raiz) {
        if (indice[static_cast<size_t>(raiz)] >= 0) continue;
        llamadas.emplace_back(raiz, 0);
        while (!llamadas.empty()) {
            // These references point into llamadas. Adding a call may move its storage, so
            // siguiente is advanced before that and the loop continues straight after, without
            // touching them again.
            auto& [v, siguiente] = llamadas.back();
            const auto sv = static_cast<size_t>(v);
            if (siguiente == 0 && indice[sv] < 0) {
                indice[sv] = bajo[sv] = contador++;
                pila.push_back(v);
                enPila[sv] = true;
            }
            const auto& lineas = m_lineas[sv];
            if (siguiente < lineas.size()) {
                const int w = lineas[siguiente++];
                const auto sw = static_cast<size_t>(w);
                // A component in a finished part is no longer in pila and must not lower bajo, or
                // separate parts would be joined.
                if (indice[sw] < 0) llamadas.emplace_back(w, 0);
                else if (enPila[sw]) bajo[sv] = std::min(bajo[sv], indice[sw]);
                continue;
            }
            // Kit A holds B, and B holds A and C: C closes first on its own, B ends with bajo 0
            // against its index 1 and stays in pila, and A closes with B and itself as members.
            if (bajo[sv] == indice[sv]) {
                // One part: its members, then one list for them all.
                std::vector<int> miembros;
                int w;
                do {
                    w = pila.back();
                    pila.pop_back();
                    enPila[static_cast<size_t>(w)] = false;
                    miembros.push_back(w);
                } while (w != v);
                std::vector<int> lista;
                for (int m : miembros) {
                    const auto sm = static_cast<size_t>(m);
                    lista.insert(lista.end(), m_propios[sm].begin(), m_propios[sm].end());
                    for (int c : m_lineas[sm]) {
                        // A component of the same part still has an empty result here; its own
                        // allergens come in through its turn as a member.
                        const auto& r = m_resultado[static_cast<size_t>(c)];
                        lista.insert(lista.end(), r.begin(), r.end());
                    }
                }
                std::sort(lista.begin(), lista.end());
                lista.erase(std::unique(lista.begin(), lista.end()), lista.end());
                for (int m : miembros) m_resultado[static_cast<size_t>(m)] = lista;
            }
            // Copied because v refers to the element that pop_back destroys.
            const int hijo = v;
            llamadas.pop_back();
            if (!llamadas.empty()) {
                const auto sp = static_cast<size_t>(llamadas.back().first);
                bajo[sp] = std::min(bajo[sp], bajo[static_cast<size_t>(hijo)]);
            }
        }
    }
}

QStringList TAlergenosConjuntos::Alergenos(const QString& conjunto) const
{
    QStringList out;
    const auto it = m_indice.constFind(conjunto);
    // An unknown code and a product that is only a component both give an empty list, the same as
    // a kit without allergens.
    if (it == m_indice.constEnd() || !m_esConjunto.at(static_cast<size_t>(it.value()))) return out;
    for (int a : m_resultado.at(static_cast<size_t>(it.value()))) out << m_textos.at(a);
    return out;
}

} // namespace products
