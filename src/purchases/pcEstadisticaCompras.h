// What the purchase statistics by period ("Estadística Compras Productos",
// "Estadística por Proveedor") compute beside their query, whose period of
// a received note's line is a key of framework/data/kxPeriodos.h ("2023/ 1"
// for January 2023), built by one rule in SQL and from a date, so that the
// keys of a range's ends match the rows' keys: the value summed by "Valor
// en"; the same period and day a year back; the sorted period lists, which
// keep at most 159 keys and count the ones left out.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxPeriodos.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class TkxDialect;

namespace purchases {

// The texts of "Valor en", 0 "Unidades" to 7 "Precio Neto Medio (Sobre
// Cantidad)".
QStringList MagnitudesEstadistica();

// The aggregate "VALOR" of the magnitude (0 to 7) over the note lines
// (`lin`) and their headers (`cab`); empty for any other magnitude. Money
// sums go through the dialect.
QString ExpresionValorEstadistica(const TkxDialect& dialect, int magnitud, const QString& cab, const QString& lin);

// The key of the same period one year earlier ("2023/ 1" gives "2022/ 1");
// the key itself when it does not start with a year.
QString ClaveAnyoAnterior(const QString& clave);

// The same day one calendar year earlier (29 February gives 28 February);
// a null date stays null.
QDate AnyoAntes(QDate fecha);

// A sorted list of period keys without repeats, each with its value, that
// keeps at most `Maximo` keys: a key past them is left out and counted.
class TPeriodosEstadistica {
public:
    static constexpr int Maximo = 159;
    void Clear();
    // Adds the key (an empty key is ignored). Keys arrive in any order:
    // the list keeps the smallest ones.
    void Add(const QString& clave);
    int Count() const { return static_cast<int>(m_claves.size()); }
    const QString& Clave(int i) const { return m_claves.at(static_cast<size_t>(i)); }
    // The index of the key, -1 when not in the list.
    int IndexOf(const QString& clave) const;
    // How many distinct keys were left out.
    int Omitidos() const { return static_cast<int>(m_omitidos.size()); }

    // The values, one per key.
    void ResetValores();
    void Sumar(const QString& clave, Money valor);
    Money Valor(int i) const { return m_valores.at(static_cast<size_t>(i)); }
    Money Valor(const QString& clave) const;
    Money Total() const;

private:
    std::vector<QString> m_claves;
    std::vector<QString> m_omitidos;
    std::vector<Money> m_valores;
};

// The text the statistics add to their titles when periods were left out:
// empty when none were.
QString AvisoPeriodosOmitidos(int omitidos);

} // namespace purchases
