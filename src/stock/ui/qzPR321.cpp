/*
 * Sets up the shared journal find window for CodDiario 1, its rows opening TqzPR320.
 */
#include "stock/ui/qzPR321.h"

namespace stock {

void TqzPR321::mfOnCreate() { Preparar(QStringLiteral("Buscar Regularizaciones"), 1, QStringLiteral("TqzPR320")); }

} // namespace stock
