/*
 * Holds one program-wide selector function and passes variant requests on to it.
 */
#include "stock/ui/qzVariantesDiario.h"

namespace stock {

TSelectorVariantesDiario& SelectorVariantesDiario()
{
    static TSelectorVariantesDiario selector;
    return selector;
}

bool ElegirVariantesDiario(QWidget* parent, const QString& producto, const QString& atributo1, const QString& atributo2,
                           const QString& atributo3, Money cantidad, QList<TVarianteDiario>& variantes)
{
    variantes.clear();
    const TSelectorVariantesDiario& selector = SelectorVariantesDiario();
    // An empty std::function tests false, so the call is skipped instead of throwing
    // std::bad_function_call.
    return selector && selector(parent, producto, atributo1, atributo2, atributo3, cantidad, variantes);
}

} // namespace stock
