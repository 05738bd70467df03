/*
 * Sets up the shared journal listing and its print window for CodDiario 1, both drilling down into
 * TqzPR320.
 */
#include "stock/ui/qzPR322.h"

namespace stock {

void TqzPR322::mfOnCreate() { Preparar(QStringLiteral("Listado de Regularizaciones"), 1, QStringLiteral("TqzPR320")); }

void TqzPR320I::mfOnCreate() { Preparar(QStringLiteral("Imprimir"), 1, QStringLiteral("TqzPR320")); }

} // namespace stock
