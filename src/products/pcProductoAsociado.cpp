/*
 * Puts the associated-product question and maps its reply to an answer code, after a setting that
 * can answer for the user.
 */
#include "products/pcProductoAsociado.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"

namespace products {

int AskAddProductoAsociado(const QString& codigo)
{
    TkxApplicationRegistry installation(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    if (installation.ReadInteger(QStringLiteral("NoPreguntarProductoAsociado"), 0) == 1) return raNoAnadir;
    TkxOptionsRequest request;
    request.message = QStringLiteral("¿Desea añadir el producto asociado ") + codigo + u'?';
    request.caption = QStringLiteral("Producto Asociado");
    request.kind = TMsgDlgType::mtConfirmation;
    // The order must match TRespuestaProductoAsociado, because the chosen option's index is
    // returned as the answer.
    request.options = {QStringLiteral("&Si, y con las mismas unidades de la línea actual"),
                       QStringLiteral("&Si, pero con solo 1 unidad"), QStringLiteral("&No")};
    request.optionIndex = raMismasUnidades;
    const int answer = AskOptions(request);
    // An index outside 0 to 2 becomes raNoAnadir.
    return answer >= raMismasUnidades && answer <= raNoAnadir ? answer : raNoAnadir;
}

} // namespace products
