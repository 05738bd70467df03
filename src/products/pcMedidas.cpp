/*
 * Builds the measure search text in one pass over the list, working from whole Money units.
 */
#include "products/pcMedidas.h"

namespace products {

QString TextoMedidas(const QList<Money>& medidas)
{
    QString texto = QStringLiteral(">=");
    for (int i = 0; i < medidas.size() && i < 4; ++i) {
        if (medidas[i] <= Money()) break;
        // The remainder over 100 leaves two digits, zero-padded so that 3.05 ends in "05", not
        // "5".
        const int64_t units = medidas[i].Rounded(2).Units();
        const QString numero = QString::number(units / Money::Scale) + u'.' +
                               QString::number((units % Money::Scale) / 100).rightJustified(2, u'0');
        texto += numero.rightJustified(i == 3 ? 6 : 7, u' ') + u' ';
    }
    while (texto.endsWith(u' ')) texto.chop(1);
    return texto;
}

} // namespace products
