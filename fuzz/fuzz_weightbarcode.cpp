// libFuzzer target of the weight-barcode reader of sales lines
// (LeerEANPeso): the input's first four bytes are the company's layout
// (the prefix's length, taken from the code, the product code's length, the
// weight's length and the position of its decimals, each from -2 up), the
// rest is the code read (UTF-8). The reader must never crash; the product
// is the code's characters after the prefix, and the weight is read from
// the characters after the product, never more than they hold.
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/salesEdicionLin_p.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));
    masters::TqzRegistroEmpresaActiva& company = masters::RegistroEmpresaActiva();
    company.EANPesoDigitosPrefijo = code.left(data[0] % 5);
    company.EANPesoCodigoLong = static_cast<int16_t>(data[1] % 16 - 2);
    company.EANPesoPesoLong = static_cast<int16_t>(data[2] % 16 - 2);
    company.EANPesoPesoPosDecimales = static_cast<int16_t>(data[3] % 16 - 2);
    const sales::edicion::TEANPeso read = sales::edicion::LeerEANPeso(code);
    const int prefix = static_cast<int>(company.EANPesoDigitosPrefijo.size());
    if (read.Producto != code.mid(prefix, std::max<int>(0, company.EANPesoCodigoLong))) std::abort();
    // A weight of at most n digits is below 10^n.
    const int digits = std::max<int>(0, company.EANPesoPesoLong);
    if (digits < 15) {
        int64_t limit = 1;
        for (int i = 0; i < digits; ++i) limit *= 10;
        if (read.Peso >= Money::FromInt(limit) || read.Peso < -Money::FromInt(limit)) std::abort();
    }
    return 0;
}
