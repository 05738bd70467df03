// libFuzzer target of the EAN readers (kxCCC, kxUtilsCompany): the input's
// first byte is the length of the company's weight-barcode prefix taken
// from the text that follows (UTF-8), which is the code read. The readers
// must never crash, and agree with one another: a valid EAN-13 ends in the
// check digit of its first twelve, which AppendEANCheckDigit gives back; a
// valid EAN of any length likewise; a company weight barcode is a valid
// EAN-13 that begins with the prefix. The check digit of a text that is
// not all digits is a conversion error, never of one that is.
#include "framework/data/kxCCC.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtilsCompany.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString prefix = code.left(data[0] % 4);
    SetWeightBarcodePrefix(prefix);

    if (IsValidEAN13(code)) {
        if (code.size() != 13 || EAN13CheckDigit(code) != code.mid(12) || AppendEANCheckDigit(code.left(12)) != code)
            std::abort();
    }
    const auto digits = [](const QString& t) {
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    QString check;
    try {
        check = EAN13CheckDigit(code);
    } catch (const EConvertError&) {
        if (digits(code.left(12))) std::abort();
    }
    if (!check.isEmpty() && !IsValidEAN13(code.left(12) + check)) std::abort();
    if (IsValidEAN(code)) {
        // Trimmed as the readers trim: blanks and control characters.
        qsizetype first = 0, last = code.size();
        while (first < last && code.at(first) <= u' ') ++first;
        while (last > first && code.at(last - 1) <= u' ') --last;
        const QString t = code.mid(first, last - first);
        if (AppendEANCheckDigit(t.left(t.size() - 1)) != t) std::abort();
    }
    if (IsCompanyEan13(code) && (prefix.isEmpty() || !code.startsWith(prefix) || !IsValidEAN13(code))) std::abort();
    QString appended = code;
    try {
        appended = AppendEANCheckDigit(code);
    } catch (const EConvertError&) {
        if (digits(code)) std::abort();
    }
    if (appended != code && appended.size() > 7 && !IsValidEAN(appended)) std::abort();
    return 0;
}
