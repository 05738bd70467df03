/*
 * Builds new package codes, checks typed or stored ones and prepares what their labels print. A
 * new code runs from the company prefix, through a serial of the counter, to one composer that
 * pads both and adds the check digit. The checker computes that digit again and compares, and the
 * label runs the same checker, turning its refusal into printed text. Nothing is kept between
 * calls.
 */
#include "sales/salesSSCC.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/puGenerarEAN.h"

#include <QDate>

#include <algorithm>

namespace sales {

const QString kValorIncorrecto = QStringLiteral("Valor Incorrecto");

namespace {

// The data digits an SSCC holds before its check digit: the extension
// digit, the company prefix and the serial.
constexpr int kDigitosSSCC = 17;
constexpr int kDigitosPrefijo = 7;
constexpr int kDigitosSerie = 9;

bool AllDigits(const QString& text)
{
    // Takes only ASCII digits, not those of other scripts; empty text gives true, so callers test
    // for it first.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The number parser's refusal of a text that is not a whole number.
[[noreturn]] void RaiseNotInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
}

// A whole number as text: trimmed, all digits, without its leading zeros
// ("0" for zero). Any length: a company prefix may be longer than a 64-bit
// number.
QString WholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !AllDigits(t)) RaiseNotInteger(text);
    // Stops before the last character, so "000" gives "0" and "0012" gives "12".
    qsizetype first = 0;
    while (first < t.size() - 1 && t.at(first) == u'0') ++first;
    return t.mid(first);
}

QString SSCCError() { return QStringLiteral("SSCC: ") + kValorIncorrecto; }

} // namespace

QString ComposeSSCC(const QString& companyPrefix, int64_t serial)
{
    QString prefix = WholeNumber(companyPrefix);
    // A prefix of 5 digits is padded to 7 and leaves 9; one of 9 leaves 17 - 1 - 9 = 7; one of 16
    // leaves 0, which no serial fits.
    int serialDigits = kDigitosSerie;
    if (prefix.size() <= kDigitosPrefijo)
        prefix = prefix.rightJustified(kDigitosPrefijo, u'0');
    else
        serialDigits = std::max(0, kDigitosSSCC - 1 - static_cast<int>(prefix.size()));
    const QString serialText = QString::number(serial);
    // rightJustified does not cut a longer text, so an oversized serial would otherwise make the
    // code longer than 18 digits.
    if (serial < 0 || serialText.size() > serialDigits)
        throw EStop(QStringLiteral("El número %1 del contador %2 no cabe en los %3 dígitos que deja el prefijo GS1 de "
                                   "la empresa (\"NumeroEANFabricante\" %4): el código SSCC no se puede crear.")
                        .arg(serial)
                        .arg(masters::CounterDescription(kContadorSSCC, 0))
                        .arg(serialDigits)
                        .arg(companyPrefix.trimmed()));
    return AppendEANCheckDigit(u'1' + prefix + serialText.rightJustified(serialDigits, u'0'));
}

void ValidateCodigoEmbalaje(const QString& codigo, int tipoCodigo)
{
    const QString code = codigo.trimmed();
    if (code.isEmpty()) return;
    if (!AllDigits(code)) RaiseNotInteger(codigo);
    // Any type other than EAN-13 is held to the 18 digits of an SSCC.
    const int length = tipoCodigo == kTipoCodigoEAN13 ? 13 : kDigitosSSCC + 1;
    if (code.size() != length || AppendEANCheckDigit(code.chopped(1)) != code) throw EStop(SSCCError());
}

TEtiquetaCodigo EtiquetaCodigoEmbalaje(const QString& codigo, int tipoCodigo)
{
    TEtiquetaCodigo label;
    if (codigo.trimmed().isEmpty()) return label;
    try {
        ValidateCodigoEmbalaje(codigo, tipoCodigo);
    } catch (const EkxBase& e) {
        label.Texto = e.Message();
        return label;
    }
    const QString code = codigo.trimmed();
    if (tipoCodigo == kTipoCodigoEAN13) {
        label.Simbologia = TEtiquetaCodigo::EAN13;
        label.Datos = code;
        label.Texto = code;
    } else {
        label.Simbologia = TEtiquetaCodigo::GS1_128;
        label.Datos = QStringLiteral("00") + code;
        label.Texto = QStringLiteral("(00)") + code;
    }
    return label;
}

QString NuevoSSCC(TkxConnection* connection, masters::TdcContadores* contadores)
{
    const QString prefix = masters::GetParametroEmpresa(connection, CurrentCompany(), products::kParametroEANFabricante);
    // The result is dropped: the call is there to raise before a serial is used up.
    WholeNumber(prefix);
    const QString number = contadores->GetNextNumber(kContadorSSCC, 0, QDate::currentDate());
    const QString serial = WholeNumber(number);
    // Any 18-digit number fits int64_t; above its limit toLongLong would give 0 and so a wrong
    // code.
    if (serial.size() > 18) RaiseNotInteger(number);
    return ComposeSSCC(prefix, serial.toLongLong());
}

} // namespace sales
