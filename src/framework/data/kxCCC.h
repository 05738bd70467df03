// Check digits that every area uses: the Spanish 20-digit account code
// (CCC) and its two control digits, the ISO 7064 mod-97 check digits of an
// IBAN, the Spanish tax identifiers (DNI, NIE, CIF) and their check
// characters, and the GS1 check digit of EAN codes.
#pragma once

#include <QString>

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

// The control letter of a DNI number: "TRWAGMYFPDXBNJZSQVHLCKE" at number
// mod 23.
QChar LetraDNI(qint64 number);
// The first eight characters read as a number (0 when they do not read as
// one) give the ninth as their control letter.
bool IsValidDNI(const QString& text);
// The Spanish tax identifier, trimmed and upper-cased, of exactly nine
// characters: a DNI (a digit first), an NIE (X, Y or Z first, checked as a
// DNI that begins with 0, 1 or 2) or a company code (CIF) whose first
// letter is one of "ABCDEFGHJNPQRSUVWKLM": P, Q, S and W end in a control
// letter, the others in a control digit. Never raises.
bool IsValidNIF(const QString& text);
// Blank, "ES" or "724" (trimmed, any letter case).
bool IsPaisEspanya(const QString& country);
// Kinds of identifier above 1 (other documents) and countries other than
// Spain pass; otherwise the identifier reduced to letters and digits must
// be a valid Spanish one (IsValidNIF).
bool ValidarNIFPais(int tipoIdentificacion, const QString& country, const QString& nif);

// The country code followed by the two ISO 7064 mod 97-10 check digits of
// the IBAN of that country and account ("ES", "21000418450200051332" gives
// "ES91"). Letters of the account count as 10 ("A") to 35 ("Z"), lower case
// as upper case. Raises EkxException when the country is not two letters
// or the account is empty or holds anything but letters and digits.
QString CalcularDigitosIBAN(const QString& country, const QString& account);

// The SEPA creditor identifier: the country, two check digits, the
// creditor's business code (suffix) and the tax identifier without blanks.
// The check digits are 98 minus the ISO 7064 mod-97 remainder of the tax
// identifier followed by the country and "00" (letters as 10 to 35, lower
// case as upper case), written with two digits; the suffix takes no part.
// ("ES", "000", "B12345678" gives "ES97000B12345678".) Raises EkxException
// like CalcularDigitosIBAN when the country or the identifier cannot be
// read.
QString CalcularIdentificadorSEPA(const QString& country, const QString& suffix, const QString& nif);

// True when the IBAN, its blanks removed and an "IBAN" prefix dropped (any
// letter case), is two letters, two digits and at least one letter or digit
// more, and moving its first four characters to the end gives a number
// (letters counting as 10 to 35) whose remainder modulo 97 is 1 (ISO 7064).
bool IsValidIBAN(const QString& iban);

// EAN and GTIN codes (EAN-8, UPC-A, EAN-13, GTIN-14) end in the GS1 mod-10
// check digit of the digits before it: weights 3 and 1 alternating from the
// rightmost digit, the digit that brings the weighted sum to a multiple of
// 10.
//
// True when the code is exactly 13 characters "0" to "9" and the 13th is
// the check digit of the first 12.
bool IsValidEAN13(const QString& code);
// True when the code, trimmed, is more than 7 characters "0" to "9" and its
// last one is the check digit of the others.
bool IsValidEAN(const QString& code);
// The check digit of the first 12 characters; empty when there are fewer
// than 12 or they are not all digits.
QString EAN13CheckDigit(const QString& code);
// The digits followed by their check digit; a text that is empty or holds
// anything but digits is returned as it is.
QString AppendEANCheckDigit(const QString& digits);
