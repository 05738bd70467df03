#include "products/productsLibrary.h"

#include "masters/mastersLibrary.h"
#include "products/dmAlmacenes.h"
#include "products/dmFichaTecnica.h"
#include "products/productsSchema.h"

namespace products {

namespace {

void Register()
{
    RegisterAlmacenes();
    RegisterFichaTecnica();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("products"), &ProductsTables, &Register,
                                    {&masters::Library()}};
    return library;
}

} // namespace products
