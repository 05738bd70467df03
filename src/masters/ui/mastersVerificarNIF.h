// The tax agency's check of a card's tax identifier, which the customer
// and supplier cards open on their "NIF" button: the window of the tax
// windows' library, reached by its class name "TqzVerificarNIF".
#pragma once

#include "framework/data/kxVariant.h"

#include <QString>

class QObject;

namespace masters {

// Shows the check modally on the kind, the identifier and the card's name
// (its fiscal name trimmed, or its name when that is blank); the name may be
// replaced by a user who may enter the restricted areas. True when it was
// replaced (the caller reads its card again).
bool VerificarNIFFicha(QObject* caller, const Variant& tipoNIF, const QString& nif, const QString& nombreFiscal,
                       const QString& nombre);

} // namespace masters
