// The EAN-13 codes the company issues for its products and variants: its
// manufacturer number (the company option NumeroEANFabricante), an item
// number from the document counter kind 34, and the GS1 check digit.
#pragma once

#include <QString>

namespace products {

// The 13-digit code: the manufacturer number read as a whole number and
// written with leading zeros to `manufacturerDigits` digits, the item
// number with leading zeros to the 12 - manufacturerDigits digits left,
// and the check digit (AppendEANCheckDigit). Refused with an EStop saying
// why, before anything is built, when the manufacturer number (trimmed) is
// empty or not all digits, when it needs more than `manufacturerDigits`
// digits, and when the item number is negative or needs more digits than
// are left (above 99999 with seven manufacturer digits).
QString CodigoEAN13(const QString& manufacturer, qint64 item, int manufacturerDigits = 7);

} // namespace products
