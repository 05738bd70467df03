// What a typed search over the chart of accounts becomes: a number is a
// code prefix for the filter syntax (a code typed with a dot expanded to
// its sub-account first); any other text is a LIKE pattern, bound as a
// parameter, over the title, the tax identifier, the trade name and the
// two free texts of the account. The user's "%" and "_" are taken as they
// are typed (escaped with "\"); "*" is the wildcard.
#pragma once

#include <QString>

class TkxDialect;

namespace accounting {

// The search mode rows offer, in this order.
enum class TModoBusquedaCuentas : int {
    EmpiezaPor = 0,        // "que empieze por"
    CualquierPosicion = 1, // "en cualquier posición del campo"
};

// For a number (IsNumerico): the filter text "begins with" of the code:
// the trimmed text, or its sub-account when it holds a dot ("43.1" with
// 8-digit sub-accounts: "43000001"), followed by "*". Empty for any other
// text.
QString FiltroCodigoCuenta(const QString& text);

// The LIKE pattern of a text: "que empieze por" the text followed by "%";
// "en cualquier posición del campo" the trimmed text with every blank
// turned into "%", enclosed in "%". In both "*" becomes "%" and the
// characters "%", "_" and "\" are escaped with "\".
QString PatronBusquedaCuentas(const QString& text, TModoBusquedaCuentas modo);

// The condition over ZEVCuentas.Titulo, NIF, NombreComercial, LibreTexto1
// and LibreTexto2 (any of them, letter case ignored) matching the pattern
// bound as the parameter named `param` (without its colon), in brackets.
QString CondicionBusquedaCuentas(const TkxDialect& dialect, const QString& param);

} // namespace accounting
