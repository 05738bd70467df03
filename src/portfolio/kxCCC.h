// Bank identifiers: the Spanish 20-digit account code (CCC) and its two
// control digits and the ISO 7064 mod-97 check digits of an IBAN.
#pragma once

#include <QString>

namespace portfolio {

// A Spanish bank account code: entity (4), office (4), control digits (2),
// account number (10).
class TkxCCC {
public:
    TkxCCC() = default;
    explicit TkxCCC(const QString& account) { SetCCC(account); }

    // The account text, kept as given.
    void SetCCC(const QString& account) { m_ccc = account; }
    const QString& CCC() const { return m_ccc; }

    // True when the text, trimmed, is exactly 20 digits and digits 9 and 10
    // are the control digits of the entity and office (first) and of the
    // account number (second).
    bool IsValidCCC() const;

    // The two control digits of an entity + office (8 digits) and an account
    // number (10 digits); empty when the parts are not digits of those lengths.
    static QString ControlDigits(const QString& entityOffice, const QString& number);

private:
    QString m_ccc;
};

// The same check on a text.
bool IsValidCCC(const QString& account);

// The text upper-cased, keeping only "0" to "9" and "A" to "Z".
QString StripToAlphanumeric(const QString& text);

// The country code followed by the two ISO 7064 mod 97-10 check digits of
// the IBAN of that country and account ("ES", "21000418450200051332" gives
// "ES91"). Letters of the account count as 10 ("A") to 35 ("Z"), lower case
// as upper case. Raises EkxException when the country is not two letters
// or the account is empty or holds anything but letters and digits.
QString CalcularDigitosIBAN(const QString& country, const QString& account);

} // namespace portfolio
