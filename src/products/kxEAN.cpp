/*
 * Checks a manufacturer number and an item number, pads each with zeros to its share of the 12
 * data digits and leaves the thirteenth to AppendEANCheckDigit. Each refusal is thrown before the
 * digits are joined, so the join can rely on both parts fitting.
 */
#include "products/kxEAN.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxExceptions.h"

#include <algorithm>

namespace products {

namespace {

// Starts with a space because it is appended straight after the full stop of a message.
const QString kWhereToMend = QStringLiteral(" Vaya a la tabla de datos de la empresa en el apartado de \"Códigos de Barras\" "
                                            "y rellenelo correctamente.");

} // namespace

QString CodigoEAN13(const QString& manufacturer, qint64 item, int manufacturerDigits)
{
    // The range leaves each part at least one digit: with 11 for the manufacturer the item has 1.
    if (manufacturerDigits < 1 || manufacturerDigits > 11)
        throw EStop(QStringLiteral("Un código EAN-13 no admite %1 dígitos de fabricante").arg(manufacturerDigits));
    const QString text = manufacturer.trimmed();
    // all_of is true for an empty text, hence the separate test. Comparing with '0' to '9' also
    // refuses digits of other scripts.
    const bool numeric = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!numeric)
        throw EStop(QStringLiteral("El \"Código de Fabricante\" (\"%1\") no es un número de %2 dígitos.").arg(text).arg(manufacturerDigits) +
                    kWhereToMend);
    // Zeros go before the length test: "008412345" fits seven digits as 8412345. The size test
    // leaves one "0" of an all-zero number.
    QString number = text;
    while (number.size() > 1 && number.startsWith(u'0')) number.remove(0, 1);
    if (number.size() > manufacturerDigits)
        throw EStop(QStringLiteral("El \"Código de Fabricante\" debe contener %1 dígitos.").arg(manufacturerDigits) + kWhereToMend);
    const int itemDigits = 12 - manufacturerDigits;
    const QString itemText = QString::number(item);
    // The sign needs its own test, since "-5" is two characters long and would pass the length
    // test.
    if (item < 0 || itemText.size() > itemDigits)
        throw EStop(QStringLiteral("El número de artículo %1 no cabe en los %2 dígitos que deja un \"Código de Fabricante\" "
                                   "de %3 dígitos: el código EAN-13 no se puede crear.")
                        .arg(item)
                        .arg(itemDigits)
                        .arg(manufacturerDigits));
    // Manufacturer 8412345 and item 42 give "8412345" + "00042". rightJustified pads but does not
    // shorten, so the length tests above are what keep this at 12 digits.
    return AppendEANCheckDigit(number.rightJustified(manufacturerDigits, u'0') + itemText.rightJustified(itemDigits, u'0'));
}

} // namespace products
