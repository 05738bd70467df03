// What the purchase statistics by period ("Estadística Compras Productos",
// "Estadística por Proveedor") compute beside their query: the period of a
// received note's line as a text key ("2023/ 1" for January 2023: the year,
// "/" and the number right-aligned in two places; days "2023/ 1/ 5"; years
// "2023/"), written alike by the database (through the dialect) and here
// from a date, so that both sides and both backends agree; the value summed
// by "Valor en"; the captions and date ranges of a period's column; the
// comparison range one year back; the sorted period lists, which keep at
// most 159 keys and count the ones left out.
//
// Weeks begin on Monday and week 1 is the one holding 1 January, the way
// the query numbers them (a last week of December may be 53 or 54): the
// key of a range's end is built by the same rule as the rows' keys, so
// that no row of the range falls outside its ends.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class TkxDialect;

namespace purchases {

// In the order of the option "Intervalo Periodos".
enum class TIntervaloEstadistica : int { Dias = 0, Semanas = 1, Meses = 2, Trimestres = 3, Anyos = 4 };

// "Dias", "Semanas", "Meses", "Trimestres", "Años".
QStringList IntervalosEstadistica();
// The texts of "Valor en", 0 "Unidades" to 7 "Precio Neto Medio (Sobre
// Cantidad)".
QStringList MagnitudesEstadistica();

// The week of the year of a date: weeks from Monday, week 1 holding
// 1 January.
int SemanaEstadistica(QDate fecha);

// The key of the period holding the date.
QString ClavePeriodoEstadistica(TIntervaloEstadistica intervalo, QDate fecha);
// The SQL text expression of the key of the date expression `fecha`.
QString ExpresionPeriodoEstadistica(const TkxDialect& dialect, TIntervaloEstadistica intervalo, const QString& fecha);
// The aggregate "VALOR" of the magnitude (0 to 7) over the note lines
// (`lin`) and their headers (`cab`); empty for any other magnitude. Money
// sums go through the dialect.
QString ExpresionValorEstadistica(const TkxDialect& dialect, int magnitud, const QString& cab, const QString& lin);

// The key of the same period one year earlier ("2023/ 1" gives "2022/ 1");
// the key itself when it does not start with a year.
QString ClaveAnyoAnterior(const QString& clave);

// The column caption of a period key: days the long weekday name, a line
// break and "dd.MM.yy" (the key when it is no valid date); weeks the week's
// first day and six days later as "dd.MM.yy" apart by a blank; months the
// year, a line break and the short month name; quarters the year, a line
// break and the short names of its first and last month joined by "-";
// years the year.
QString TituloPeriodoEstadistica(TIntervaloEstadistica intervalo, const QString& clave);
// The first and last day of a period key; two null dates when the key
// names none.
QPair<QDate, QDate> RangoPeriodoEstadistica(TIntervaloEstadistica intervalo, const QString& clave);

// The same day one calendar year earlier (29 February gives 28 February);
// a null date stays null.
QDate AnyoAntes(QDate fecha);
// Two dates as a filter text in the short date format, "from..to"; empty
// unless both are set.
QString TextoRangoFechas(QDate desde, QDate hasta);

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
