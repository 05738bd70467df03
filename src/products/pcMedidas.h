// The measure search of the installations that name their products by
// measures: the text the measures dialog (TqzPR010E) composes, used as a
// filter of the name in the product finder and, without its ">=", as the
// name typed in the product card.
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

namespace products {

// ">=" followed by the measures from the first on, stopping at the first one
// that is not above 0 (at most four): each written "###0.00" (two decimals,
// halves away from zero, a decimal point), padded on the left with blanks to
// 7 characters (6 for the fourth) and followed by one blank; the trailing
// blanks are removed at the end. 12.5, 0, 3 give ">=  12.50".
QString TextoMedidas(const QList<Money>& medidas);

} // namespace products
