// The codes of the packages of a delivery note (AlbaranesVentasEmbalajes.EAN)
// and what their labels print.
//
// A package is coded either by an SSCC (TipoCodigoEAN 0, "EAN 128"): the
// extension digit 1, the company's GS1 prefix (the company parameter
// NumeroEANFabricante), a serial from the document counter kind 28
// "EDI - SSCC" and the GS1 check digit (AppendEANCheckDigit), 18 digits in
// all; or by an EAN-13 (TipoCodigoEAN 1) that the user types. A prefix of
// up to 7 digits is written with leading zeros to 7 and the serial to 9; a
// longer prefix keeps its digits and the serial takes the 16 - prefix
// length digits left.
//
// A code whose check digit does not hold is refused with "Valor Incorrecto";
// its label never rewrites it: it prints the error as its readable text and
// no barcode.
#pragma once

#include <QString>
#include <cstdint>

class TkxConnection;

namespace masters {
class TdcContadores;
}

namespace sales {

// The document counter kind of the SSCC serials ("EDI - SSCC"), series 0.
inline constexpr uint8_t kContadorSSCC = 28;

// AlbaranesVentasEmbalajes.TipoCodigoEAN.
inline constexpr int kTipoCodigoSSCC = 0;
inline constexpr int kTipoCodigoEAN13 = 1;

// "Valor Incorrecto", the refusal of a code whose check digit or length does
// not hold.
extern const QString kValorIncorrecto;

// The 18-digit SSCC of a company prefix (a whole number as text, blanks
// around it ignored) and a serial. Raises EConvertError when the prefix is
// not a whole number (empty included), and EStop naming the prefix and the
// counter when the serial is negative or does not fit its digits.
QString ComposeSSCC(const QString& companyPrefix, int64_t serial);

// Checks a typed package code of the code type: an empty code (blanks only)
// is accepted; an SSCC needs 18 digits and an EAN-13 13, the last one the
// check digit of the others. Raises EConvertError for a character other
// than a digit and EStop with "SSCC: Valor Incorrecto" for a wrong length
// or check digit.
void ValidateCodigoEmbalaje(const QString& codigo, int tipoCodigo);

// What the label of a package prints for its stored code.
struct TEtiquetaCodigo {
    enum TSimbologia { Ninguna, GS1_128, EAN13 };
    TSimbologia Simbologia = Ninguna;
    // The barcode's data: "00" and the 18 digits of an SSCC (the GS1-128
    // element string of application identifier 00), the 13 digits of an
    // EAN-13; empty when no barcode prints.
    QString Datos;
    // The readable text: "(00)" and the 18 digits, the EAN-13's digits, or
    // the error of a code that fails its check.
    QString Texto;
};
// The code as stored, never rewritten; an empty code prints nothing.
TEtiquetaCodigo EtiquetaCodigoEmbalaje(const QString& codigo, int tipoCodigo);

// A new SSCC for the current company: draws the next serial of counter kind
// 28, series 0, dated today, through the counters component (which works
// on the caller's connection and in the caller's transaction, so that a
// roll-back gives the number back) and builds the code with the company
// parameter NumeroEANFabricante. The prefix is read and checked before the
// serial is drawn. Errors as ComposeSSCC; an empty or non-numeric counter
// value raises EConvertError.
QString NuevoSSCC(TkxConnection* connection, masters::TdcContadores* contadores);

} // namespace sales
