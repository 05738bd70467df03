/*
 * Converts company options between the text of a parameter list and typed Variants, and keeps the
 * registry of area loaders. LeerOpcion and EscribirOpcion both switch on the option's kind and
 * must stay a matching pair: a kind changed in one needs the same change in the other.
 */
#include "masters/qzOpcionesEmpresa.h"

#include "framework/data/kxUtils.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace masters {

namespace {

QList<TCompanySettingsLoader>& Loaders()
{
    // A static inside the function is built on first use, so a registration made during start-up
    // finds the list ready whatever the order of initialisation.
    static QList<TCompanySettingsLoader> loaders;
    return loaders;
}

} // namespace

TOpcionEmpresa Opcion(const QString& clave, TOpcionTipo tipo)
{
    TOpcionEmpresa o;
    o.Clave = clave;
    o.Tipo = tipo;
    return o;
}

TOpcionEmpresa Fila(const QStringList& grupo, const QString& titulo, TOpcionTipo tipo, const QString& clave,
                    const QStringList& valores)
{
    TOpcionEmpresa o = Opcion(clave, tipo);
    o.Grupo = grupo;
    o.Titulo = titulo;
    o.Valores = valores;
    return o;
}

Variant LeerOpcion(const TListaParametros& lista, const TOpcionEmpresa& opcion)
{
    const QString text = lista.Value(opcion.Clave);
    const Variant& defecto = opcion.Defecto;
    switch (opcion.Tipo) {
    case TOpcionTipo::SiNo:
        return Variant(lista.Bool(opcion.Clave, defecto.ToBool()));
    case TOpcionTipo::Entero:
    case TOpcionTipo::Lista: {
        const std::optional<int64_t> v = ParametroToInteger(text);
        // A number outside the range is replaced by the default, not clamped: with a range of 0 to
        // 255, "300" gives the default. For Lista too only Minimo and Maximo count, not the number
        // of Valores.
        if (v && *v >= opcion.Minimo && *v <= opcion.Maximo) return Variant(static_cast<long long>(*v));
        return defecto;
    }
    case TOpcionTipo::Importe:
        // Blank text gives the default only if there is one; otherwise TextToCurr converts the
        // blank.
        return text.trimmed().isEmpty() && !defecto.IsEmpty() ? defecto : Variant(TextToCurr(text));
    case TOpcionTipo::Porcentaje: {
        const std::optional<int64_t> v = ParametroToInteger(text);
        // The largest whole number that can be multiplied by Money::Scale without overflowing
        // int64_t.
        constexpr int64_t limit = INT64_MAX / Money::Scale;
        if (v && *v >= -limit && *v <= limit) return Variant(Money::FromInt(*v));
        return defecto.IsEmpty() ? Variant(Money()) : defecto;
    }
    case TOpcionTipo::Decimal: {
        if (!text.trimmed().isEmpty()) {
            const double v = TextToFloat(text);
            // Infinity and NaN are treated like a blank text and fall through to the default.
            if (std::isfinite(v)) return Variant(v);
        }
        return defecto.IsEmpty() ? Variant() : Variant(defecto.ToDouble());
    }
    case TOpcionTipo::Fecha: {
        const QDate d = ParametroToDate(text);
        return d.isValid() ? Variant(d) : Variant();
    }
    case TOpcionTipo::Caracter:
        // Only the first character is looked at, so " A" gives the default and "AB" gives "A".
        return text.isEmpty() || text[0].isSpace() ? defecto : Variant(QString(text[0]));
    case TOpcionTipo::Texto:
        break;
    }
    return text.trimmed().isEmpty() && !defecto.IsEmpty() ? defecto : Variant(text);
}

void EscribirOpcion(TListaParametros& lista, const TOpcionEmpresa& opcion, const Variant& valor)
{
    // Stays empty for an empty value, and also for a date that is not valid.
    QString text;
    if (!valor.IsEmpty()) {
        switch (opcion.Tipo) {
        case TOpcionTipo::SiNo: text = valor.ToBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
        case TOpcionTipo::Entero:
        case TOpcionTipo::Lista: text = QString::number(valor.ToInt64()); break;
        case TOpcionTipo::Decimal: text = TextoDecimalParametro(valor.ToDouble()); break;
        case TOpcionTipo::Importe:
        case TOpcionTipo::Porcentaje: text = TextoDecimalParametro(valor.ToMoney().ToDouble()); break;
        case TOpcionTipo::Fecha: {
            const QDateTime d = valor.ToDateTime();
            text = d.isValid() ? d.date().toString(QStringLiteral("dd-MM-yyyy")) : QString();
            break;
        }
        case TOpcionTipo::Texto:
        case TOpcionTipo::Caracter: text = valor.ToString(); break;
        }
    }
    lista.SetValue(opcion.Clave, text);
}

QString TextoDecimalParametro(double value)
{
    // Fifteen significant digits keep binary noise out of the text: 0.1 is written as 0.1, not
    // 0.10000000000000001. QString::number writes a point whatever the locale, so it is exchanged
    // for the program's separator: 2.5 becomes "2,5" where that is a comma.
    return QString::number(value, 'g', 15).replace(u'.', DecimalSeparator());
}

QStringList ValoresSeries()
{
    // The blank item takes position 0, which makes the position equal the series number: "A" is 1
    // and "Z" is 26.
    QStringList list{QString()};
    for (char16_t c = u'A'; c <= u'Z'; ++c) list << QString(QChar(c));
    return list;
}

void RegisterCompanySettingsLoader(TCompanySettingsLoader loader)
{
    for (TCompanySettingsLoader& l : Loaders())
        if (l.Area == loader.Area) {
            // Replaced in place, so an area registered again keeps its position and the order of
            // the others does not move.
            l = std::move(loader);
            return;
        }
    Loaders().append(std::move(loader));
}

// This is the live list, not a copy: a registration made while a caller iterates over it can
// invalidate the iterators.
const QList<TCompanySettingsLoader>& CompanySettingsLoaders()
{
    return Loaders();
}

namespace opciones_detail {

// Only a Variant that holds a double needs the special rounding, as when a Decimal option is bound
// to a Money member; other values convert through ToMoney.
Money MoneyOf(const Variant& value)
{
    // A decimal number read from the text: rounded as ParametroToMoney
    // rounds the text it reads.
    if (const double* d = value.AsDoublePtr()) return ParametroDecimalToMoney(*d);
    return value.ToMoney();
}

} // namespace opciones_detail

} // namespace masters
