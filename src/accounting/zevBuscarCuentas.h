// What the account finders make of the text a user types, and the ticks of
// the level selector. Nothing here touches the database: the patterns are
// bound as LIKE parameters (with ESCAPE '\') by the windows that use them.
#pragma once

#include <QList>
#include <QString>

#include <optional>

class TkxDialect;

namespace accounting {

// The search modes the finders offer, in this order.
enum class TModoBusquedaCuentas : int {
    EmpiezaPor = 0,        // "que empieze por"
    CualquierPosicion = 1, // "en cualquier posición del campo"
};

// "\", "%" and "_" escaped with "\": the text matches itself in a LIKE
// with ESCAPE '\'.
QString EscaparLike(const QString& text);

// The LIKE pattern of a name search. From the start ("que empieze por"):
// the text as typed, each "*" any text, and any text after it. Anywhere
// ("en cualquier posición del campo"): the trimmed text between two "%",
// each "*" and each blank any text. The user's "%" and "_" stand for
// themselves in both.
QString PatronBuscarCuenta(const QString& text, bool cualquierPosicion);

// The condition over the account's Titulo, NIF, NombreComercial,
// LibreTexto1 and LibreTexto2 in `tabla` (any of them, letter case
// ignored) matching the pattern bound as the parameter `param` (without its
// colon), in brackets.
QString CondicionBuscarCuenta(const TkxDialect& dialect, const QString& tabla, const QString& param);

// A typed number (IsNumerico) as the beginning of the codes it finds: the
// trimmed text, or its expansion to a sub-account (ExpandirSubcuenta) when
// it holds a "."; nothing for any other text.
std::optional<QString> PrefijoBuscarCuenta(const QString& text);

// The level selector: which of the levels 1..niveles a ";"-list ticks
// (items outside 1..niveles and non-numbers skipped; the empty list ticks
// every level), and the list the ticks give back (ascending, joined by
// ";"; the empty text when every level is ticked).
QList<bool> MarcasNiveles(const QString& lista, int niveles);
QString ListaNiveles(const QList<bool>& marcas);

} // namespace accounting
