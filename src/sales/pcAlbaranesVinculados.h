// Delivery notes and lines that came from another document (a work order, a
// rental contract, a customs-deposit file): deleting them, or changing a
// line that came from a rental contract, goes on only after the user
// confirms it (No is the default), because the origin document is not
// updated. A No stops the operation silently (EAbort).
#pragma once

#include <QString>

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;

// The notice shown after a Yes about a rental contract.
extern const QString kAvisoVinculoAlquiler;

bool IsAlbaranVinculadoOT(const TdcAlbaranesVentasCab& cab);
bool IsAlbaranVinculadoAlquiler(const TdcAlbaranesVentasCab& cab);
bool IsAlbaranVinculadoGDA(const TdcAlbaranesVentasCab& cab);
bool IsLineaVinculadaAlquiler(const TdcAlbaranesVentasLin& lin);
// The question (default No); after a Yes, the rental notice. The answer.
bool ConfirmVinculoAlquiler(const QString& mensaje);
// The question (default No). The answer.
bool ConfirmVinculo(const QString& mensaje);
void CheckDeleteAlbaranVinculado(const TdcAlbaranesVentasCab& cab);
void CheckDeleteLineaVinculada(const TdcAlbaranesVentasCab& cab, const TdcAlbaranesVentasLin& lin);
void CheckChangeLineaVinculada(const TdcAlbaranesVentasCab& cab, const TdcAlbaranesVentasLin& lin);

} // namespace sales
