// The company options of each area. An option is declared once: its key in
// the company's parameter text (Empresa.Parametros), how it is kept, the
// member of the area's record that holds it and, when the company editor
// shows it, its row there. From that one declaration the area's loader
// reads its record when a company opens and writes it back into a
// parameter list, and the company editor (masters/ui/qzGN901B.h) shows and
// saves the rows every area hands in, converting exactly as the loaders do.
// An area registers its loader from its library's registration
// (RegisterCompanySettingsLoader); masters never names it.
#pragma once

#include "framework/data/kxVariant.h"
#include "masters/qzParametrosEmpresa.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace masters {

// How an option is kept in the parameter text.
enum class TOpcionTipo : uint8_t {
    Texto,      // the text as stored; blank: the default
    SiNo,       // "True" / "False" (read as ParametroToBool)
    Entero,     // a whole number within [Minimo, Maximo]
    Lista,      // a whole number, shown as the item at that position of Valores
    Importe,    // an amount (TextToCurr)
    Porcentaje, // a whole-number percentage kept as a fixed-point value
    Decimal,    // a decimal number (TextToFloat)
    Fecha,      // "dd-mm-yyyy"
    Caracter,   // one character: the first of the text unless blank
};

// One company option.
struct TOpcionEmpresa {
    QString Clave;
    TOpcionTipo Tipo = TOpcionTipo::Texto;
    // The value when the key is missing or does not read (typed as the
    // kind reads: bool, whole number, Money, double, text, date); empty:
    // none.
    Variant Defecto;
    // The range of a whole number (outside it: the default).
    int64_t Minimo = std::numeric_limits<int32_t>::min();
    int64_t Maximo = std::numeric_limits<int32_t>::max();

    // Its row in the company editor; without a caption it has none.
    QStringList Grupo; // the captions of its groups, from the top
    QString Titulo;
    // Lista: the items; other kinds: the values the row offers.
    QStringList Valores;
    // The lookup list the row offers, by class name.
    QString ListaBusqueda;
    // The row is edited through its button.
    bool Boton = false;
    // SiNo: the question asked before the option is switched off.
    QString AvisoDesactivar;
    // Whether the editor shows the row; empty: always.
    std::function<bool()> Visible;
};

// An option the company editor does not show.
TOpcionEmpresa Opcion(const QString& clave, TOpcionTipo tipo);
// An option with its row: its groups, caption, kind and key; `valores` as
// TOpcionEmpresa::Valores.
TOpcionEmpresa Fila(const QStringList& grupo, const QString& titulo, TOpcionTipo tipo, const QString& clave,
                    const QStringList& valores = {});

// The value of an option in a parameter list, typed by its kind: the
// default when the key is missing or does not read.
Variant LeerOpcion(const TListaParametros& lista, const TOpcionEmpresa& opcion);
// Writes a value as the text LeerOpcion reads back; an empty value removes
// the key.
void EscribirOpcion(TListaParametros& lista, const TOpcionEmpresa& opcion, const Variant& valor);
// A decimal number as the parameters keep it (the program's decimal separator).
QString TextoDecimalParametro(double value);
// The items of a series list: blank, then "A" to "Z" (series 1 to 26).
QStringList ValoresSeries();

// An area's company options as it registers them.
struct TCompanySettingsLoader {
    // The library, for messages.
    QString Area;
    // Every option of the area, in the order the editor shows its rows.
    QList<TOpcionEmpresa> Opciones;
    // Reads the area's record from the open company's parameters and
    // returns what makes it the open company's: LoadCompanySettings runs it
    // only once every loader has read, so that a failure changes nothing.
    std::function<std::function<void()>(const TListaParametros&)> Cargar;
    // Writes the open company's record of the area into a parameter list.
    std::function<void(TListaParametros&)> Guardar;
    // The lines ("key", "value") a new company's parameters start with.
    QList<std::pair<QString, QString>> NuevaEmpresa;
};

// Adds an area's loader; a library calls it from its registration. A loader
// of an area registered before is replaced.
void RegisterCompanySettingsLoader(TCompanySettingsLoader loader);
// The registered loaders, in order of registration.
const QList<TCompanySettingsLoader>& CompanySettingsLoaders();

// ------------------------------------------------------------ an area's record

namespace opciones_detail {

template <class M>
Variant ValueOf(const M& value)
{
    if constexpr (std::is_same_v<M, bool>) {
        return Variant(value);
    } else if constexpr (std::is_integral_v<M>) {
        return Variant(static_cast<long long>(value));
    } else if constexpr (std::is_same_v<M, QChar>) {
        return Variant(QString(value));
    } else if constexpr (std::is_same_v<M, QDate>) {
        return value.isValid() ? Variant(value) : Variant();
    } else {
        return Variant(value);
    }
}

// A value read from the parameters into a member.
Money MoneyOf(const Variant& value);
template <class M>
void Assign(M& member, const Variant& value)
{
    if constexpr (std::is_same_v<M, bool>) {
        member = value.ToBool();
    } else if constexpr (std::is_integral_v<M>) {
        member = static_cast<M>(value.ToInt64());
    } else if constexpr (std::is_same_v<M, double>) {
        member = value.ToDouble();
    } else if constexpr (std::is_same_v<M, Money>) {
        member = MoneyOf(value);
    } else if constexpr (std::is_same_v<M, QChar>) {
        const QString text = value.ToString();
        member = text.isEmpty() ? QChar() : text[0];
    } else if constexpr (std::is_same_v<M, QDate>) {
        member = value.IsEmpty() ? QDate() : value.ToDateTime().date();
    } else {
        member = value.ToString();
    }
}

} // namespace opciones_detail

// The options of an area whose record is T: each bound to a member (or to
// accessors), its default the member's value in a T made by default.
template <class T>
class TOpcionesArea {
public:
    template <class M>
    TOpcionesArea& Add(M T::*member, TOpcionEmpresa opcion)
    {
        if constexpr (std::is_integral_v<M> && !std::is_same_v<M, bool>) {
            opcion.Minimo = std::numeric_limits<M>::min();
            opcion.Maximo = std::numeric_limits<M>::max();
        }
        return Add(
            std::move(opcion), [member](const T& r) { return opciones_detail::ValueOf(r.*member); },
            [member](T& r, const Variant& v) { opciones_detail::Assign(r.*member, v); });
    }
    // An option kept through accessors (an element of an array).
    TOpcionesArea& Add(TOpcionEmpresa opcion, std::function<Variant(const T&)> get, std::function<void(T&, const Variant&)> set)
    {
        if (get && opcion.Defecto.IsEmpty()) opcion.Defecto = get(T());
        m_options.append({std::move(opcion), std::move(get), std::move(set)});
        return *this;
    }
    // An option the record does not hold (a row of the editor only).
    TOpcionesArea& Add(TOpcionEmpresa opcion) { return Add(std::move(opcion), nullptr, nullptr); }
    // Text options with their rows in one group: member, caption, key.
    struct TTexto {
        QString T::*Member;
        const char* Titulo;
        const char* Clave;
    };
    TOpcionesArea& AddTextos(const QStringList& grupo, std::initializer_list<TTexto> textos)
    {
        for (const TTexto& t : textos)
            Add(t.Member, Fila(grupo, QString::fromUtf8(t.Titulo), TOpcionTipo::Texto, QString::fromLatin1(t.Clave)));
        return *this;
    }

    // The record of a parameter list.
    void Leer(const TListaParametros& lista, T& record) const
    {
        for (const TBound& b : m_options)
            if (b.Set) b.Set(record, LeerOpcion(lista, b.Opcion));
    }
    T Leer(const TListaParametros& lista) const
    {
        T record;
        Leer(lista, record);
        return record;
    }
    // The record written into a parameter list (the other lines stay).
    void Escribir(const T& record, TListaParametros& lista) const
    {
        for (const TBound& b : m_options)
            if (b.Get) EscribirOpcion(lista, b.Opcion, b.Get(record));
    }
    QList<TOpcionEmpresa> Opciones() const
    {
        QList<TOpcionEmpresa> out;
        for (const TBound& b : m_options) out << b.Opcion;
        return out;
    }
    // The loader of the area whose open company's record `record` gives.
    TCompanySettingsLoader Loader(const QString& area, T& (*record)(), QList<std::pair<QString, QString>> nuevaEmpresa) const
    {
        TCompanySettingsLoader loader;
        loader.Area = area;
        loader.Opciones = Opciones();
        loader.NuevaEmpresa = std::move(nuevaEmpresa);
        const TOpcionesArea self = *this;
        loader.Cargar = [self, record](const TListaParametros& lista) {
            auto staged = std::make_shared<T>(self.Leer(lista));
            return std::function<void()>([record, staged] { record() = std::move(*staged); });
        };
        loader.Guardar = [self, record](TListaParametros& lista) { self.Escribir(record(), lista); };
        return loader;
    }

private:
    struct TBound {
        TOpcionEmpresa Opcion;
        std::function<Variant(const T&)> Get;
        std::function<void(T&, const Variant&)> Set;
    };
    QList<TBound> m_options;
};

} // namespace masters
