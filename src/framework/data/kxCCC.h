// Check digits that every area uses: the Spanish 20-digit account code
// (CCC) and its two control digits, the ISO 7064 mod-97 check digits of an
// IBAN and of a SEPA creditor identifier, the Spanish tax identifiers (DNI,
// NIE, CIF) and their check characters, and the GS1 check digit of EAN
// codes. Pure computations: no database, no windows.
//
// Texts are treated as 8-bit text: upper-casing changes only "a" to "z",
// a digit is "0" to "9", a blank is " ".
#pragma once

#include <QString>

// A Spanish bank account code split into its parts: bank (4), branch (4),
// control digits (2) and account number (10). A caller may hold one and
// reload it with SetCCC for every account it checks.
class TkxCCC {
public:
    TkxCCC() = default;
    explicit TkxCCC(const QString& account) { SetCCC(account); }

    // The two control digits computed by the last IsValid that got past
    // the length check: the digit of bank and branch, then the account's.
    QString DCCalculado;
    QString Entidad; // characters 1-4
    QString Oficina; // characters 5-8
    QString DC;      // characters 9-10, the control digits as given
    QString Cuenta;  // characters 11-20 (and any beyond)

    // Splits the text into the parts (each shorter when the text is). A
    // text longer than 20 characters keeps the rest in Cuenta, so that it
    // never passes for a code.
    void SetCCC(const QString& account);
    // Entidad + Oficina + DC + Cuenta with blanks around removed.
    QString GetCCC() const;

    // The control digit of ten digits: weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6
    // from the first, 11 less the sum modulo 11 (11 gives 0, 10 gives 1).
    // A single blank when the text is not exactly ten digits.
    static QString DigitoControl(const QString& tenDigits);
    // DigitoControl of "00" + Entidad + Oficina.
    QString DigitoEntidadOficina() const;
    // DigitoControl of Cuenta.
    QString DigitoCuenta() const;

    // GetCCC must be exactly 20 characters (otherwise false, DCCalculado
    // untouched); DCCalculado is then computed, and the code is valid when
    // DC equals it, or whatever the digits when DC is "**" (the caller asks
    // for the digits and reads them from DCCalculado). A part that is not
    // all digits gets a blank digit and so never matches.
    bool IsValid();
};

// TkxCCC::IsValid of the text loaded with TkxCCC::SetCCC.
bool IsValidCCC(const QString& account);

// The ISO 7064 MOD 97-10 remainder (0 to 96) of a text of "0" to "9" and
// "A" to "Z", letters counting as 10 to 35; 0 for an empty text. Raises
// EkxException "Modulo97PruefZiffer(<text>): invalid data" for any other
// character, lower-case letters included.
int Modulo97PruefZiffer(const QString& text);

// The two IBAN check digits ("02" to "98") of an account or identifier in
// a country (two upper-case letters): 98 less Modulo97PruefZiffer of the
// number without its blanks followed by the country and "00". Raises as
// Modulo97PruefZiffer does.
QString CalcularDigitosControlIBAN(const QString& country, const QString& number);
// The country followed by those two digits: the first four characters of
// the IBAN. An IBAN is CalcularDigitosIBAN("ES", ccc) + ccc.
QString CalcularDigitosIBAN(const QString& country, const QString& number);
// The SEPA creditor identifier: the country, CalcularDigitosControlIBAN of
// the country and the identifier (the suffix takes no part in them), the
// suffix (the creditor's business code, "000" by default) and the
// identifier. Raises as Modulo97PruefZiffer does.
QString CalcularIdentificadorAcreedor(const QString& country, const QString& suffix, const QString& identifier);

// The remainder that checks an IBAN: the text upper-cased, its first "IBAN"
// deleted, its first four characters moved to the end, every letter
// replaced by its number 10 to 35, then the remainder modulo 97 taken in
// pieces of at most nine digits. 0 for an empty text or one holding a
// character that is neither a letter nor a digit (a blank included).
int CalcularModuloIBAN(const QString& text);
// An IBAN: the text without its blanks, upper-cased and without the word
// "IBAN" written in front of it, is a country of the IBAN registry (two
// capital letters), two check digits and an account of digits and capitals
// as long as the registry says for that country, and its remainder (as
// CalcularModuloIBAN counts it) is 1; a Spanish account is 20 digits whose
// control digits are right (TkxCCC::IsValid). An "IBAN" elsewhere in the
// text is not dropped: it is part of the account or makes it too long.
bool IsValidIBAN(const QString& iban);

// The text upper-cased, keeping only "0" to "9" and "A" to "Z"; empty for a
// blank text. Tax identifiers are stored through it.
QString StripToAlphanumeric(const QString& text);

// The control letter of a DNI number: "TRWAGMYFPDXBNJZSQVHLCKE" at number
// mod 23.
QChar LetraDNI(qint64 number);
// The first eight characters read as a number (0 when they do not read as
// one) give the ninth as their control letter.
bool IsValidDNI(const QString& text);
// The Spanish tax identifier, trimmed and upper-cased, of exactly nine
// characters: a DNI (eight digits and their letter), an NIE (X, Y or Z
// first, checked as a DNI that begins with 0, 1 or 2), a K, L or M number
// (seven digits and the DNI letter of them) or a company code (CIF) whose
// first letter is one of "ABCDEFGHJNPQRSUVW": N, P, Q, S and W end in a
// control letter, the others in a control digit. Never raises.
bool IsValidNIF(const QString& text);
// Blank, "ES" or "724" (trimmed, any letter case).
bool IsPaisEspanya(const QString& country);
// Kinds of identifier above 1 (other documents) and countries other than
// Spain pass; otherwise the identifier reduced to letters and digits must
// be a valid Spanish one (IsValidNIF).
bool ValidarNIFPais(int tipoIdentificacion, const QString& country, const QString& nif);

// EAN and GTIN codes (EAN-8, UPC-A, EAN-13, GTIN-14, SSCC) end in the GS1
// mod-10 check digit of the digits before it: weights 3 and 1 alternating
// from the rightmost digit (which weighs 3), the digit that brings the
// weighted sum to a multiple of 10.
//
// The digits followed by their check digit. Raises EConvertError when the
// text is empty or holds anything but "0" to "9" (test with IsNumericText
// first).
QString AppendEANCheckDigit(const QString& digits);
// The check digit of the first 12 characters when the code has more than
// 11; empty otherwise. Raises EConvertError like AppendEANCheckDigit.
QString EAN13CheckDigit(const QString& code);
// True when the code, trimmed, is more than 7 characters "0" to "9" and its
// last one is the check digit of the others: EAN-8, EAN-13 and longer GS1
// numbers alike.
bool IsValidEAN(const QString& code);
// True when the code is exactly 13 characters "0" to "9" and the 13th is
// the check digit of the first 12.
bool IsValidEAN13(const QString& code);
