// The question a document line asks when the product just entered has an
// associated product (EnlazarCon): whether to add it too.
#pragma once

#include <QString>

namespace products {

// The answers of AskAddProductoAsociado.
enum TRespuestaProductoAsociado : int {
    raMismasUnidades = 0, // add it with the line's units
    raUnaUnidad = 1,      // add it with one unit
    raNoAnadir = 2,       // do not add it
};

// Asks through the program's options question (AskOptions) whether to add
// the product of the code; a dialog closed without an answer is 2. When the
// installation turns the question off (the value NoPreguntarProductoAsociado
// = 1 of its settings, key "Instalacion") the answer is 2 without asking.
int AskAddProductoAsociado(const QString& codigo);

} // namespace products
