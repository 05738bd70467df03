/*
 * Builds the fixed-width text of the return from two inputs: a TDatos303 with the company and
 * period data, and a function that gives the amount of a named settlement field. DatosEmpresa303
 * fills the company's part of the TDatos303, and the caller has to set the rest before
 * GenerarArchivo303 runs. That function writes the records from left to right, passing each amount
 * through ImporteSinSigno or ImporteConSigno, which both end in Cifras. Fields have no separators,
 * only positions, so the order of the concatenations is the format itself. An amount that cannot
 * be written throws EStop and no text comes back.
 */
#include "tax/taxModelo303.h"

#include "tax/qzZEVTotalesFacturas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxSession.h"

namespace tax {

namespace {

// The amount as plain number text with a decimal comma ("-150,25").
QString TextoImporte(Money importe)
{
    // Used for the text of error messages only; the file itself carries cents without any
    // separator.
    return importe.ToSqlText().replace(u'.', u',');
}

// The cents of the amount rounded to two decimals.
int64_t Centimos(Money importe)
{
    // A unit is a ten-thousandth: 150.25 is 1502500 units, which gives 15025 cents. Rounding has
    // to come first, because the division alone would cut 0.009 to 0 cents instead of 1.
    return importe.Rounded(2).Units() / 100;
}

// The sign is dropped here, so the callers must refuse it or write it themselves. With 15025 cents
// and a width of 17 the result is twelve zeros and "15025". The field name serves only the
// message.
QString Cifras(int64_t centimos, int ancho, const QString& campo)
{
    const QString digitos = QString::number(centimos < 0 ? -centimos : centimos);
    // Cutting the number or letting it grow would shift every later position of the record, so a
    // number that is too long stops the file.
    if (digitos.size() > ancho)
        throw EStop(QStringLiteral("El importe de ") + campo + QStringLiteral(" no cabe en el fichero"));
    return QString(ancho - digitos.size(), u'0') + digitos;
}

} // namespace

QString ImporteSinSigno(Money importe, int ancho, const QString& campo)
{
    const int64_t centimos = Centimos(importe);
    // The test looks at the rounded cents, so -0.004 becomes 0 and passes, while -0.01 is refused.
    if (centimos < 0)
        throw EStop(QStringLiteral("No se permiten valores negativos en ") + campo + u'=' + TextoImporte(importe));
    return Cifras(centimos, ancho, campo);
}

QString ImporteConSigno(Money importe, int ancho, const QString& campo)
{
    const int64_t centimos = Centimos(importe);
    // The sign takes one of the positions: -150.25 in 17 gives "N" and sixteen digits ending in
    // 15025.
    return (centimos < 0 ? QStringLiteral("N") : QStringLiteral("0")) + Cifras(centimos, ancho - 1, campo);
}

QString Declarante303(int tipoFiscal, const QString& apellido1, const QString& apellido2, const QString& nombre,
                      const QString& nombreFiscal, const QString& nombreEmpresa)
{
    // Both branches have to give the same 80 positions, 60 and 20, because page 1 places the
    // declarant as one block of 80.
    if (tipoFiscal == 1)
        return PadRight(60, CleanTextForTaxFile(apellido1 + u' ' + apellido2)) + PadRight(20, CleanTextForTaxFile(nombre));
    const QString nombre60 = nombreFiscal.trimmed().isEmpty() ? nombreEmpresa : nombreFiscal;
    return PadRight(60, CleanTextForTaxFile(nombre60)) + Spaces(20);
}

// Only three members are written; the year, the period, the refund flag and the bank data keep
// what the caller put there. A TipoFiscal that yields no integer counts as 0 and so takes the
// fiscal name branch of Declarante303.
void DatosEmpresa303(TkxConnection* connection, TDatos303& datos)
{
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    const int codigo = Session().CurrentCompany;
    const auto parametro = [&](const char* nombre) {
        return masters::GetParametroEmpresa(connection, codigo, QString::fromLatin1(nombre));
    };
    datos.NIF = empresa.NIF;
    datos.CriterioCaja = empresa.RegimenCriterioIVACaja;
    datos.Declarante = Declarante303(static_cast<int>(masters::ParametroToInteger(parametro("TipoFiscal")).value_or(0)),
                                     parametro("PersonaFisicaApellido1"), parametro("PersonaFisicaApellido2"),
                                     parametro("PersonaFisicaNombre"), parametro("NombreFiscal"), empresa.Nombre);
}

QString GenerarArchivo303(const TDatos303& datos, const std::function<Money(const QString&)>& importe)
{
    const auto valor = [&](const QString& campo) { return importe(campo); };
    // The settlement field's own name goes along as the label, so an EStop tells the user which
    // amount to look at.
    const auto u = [&](const QString& campo, int ancho = 17) { return ImporteSinSigno(valor(campo), ancho, campo); };
    const auto s = [&](const QString& campo) { return ImporteConSigno(valor(campo), 17, campo); };
    // Seventeen zeros: the "0" sign position and sixteen digits. It fills the signed fields for
    // which no settlement amount is read.
    const QString ceroConSigno = ImporteConSigno(Money(), 17, QString());
    const QString ejercicio = PadRight(4, datos.Ejercicio);
    const QString periodo = PadRight(2, datos.Periodo);

    const Money resultado = valor(QStringLiteral("RESULTADO"));
    // The sign is tested before the bank: a negative result gives "C" even when a bank was chosen,
    // and a zero result counts as not negative. Page 3 writes the Swift and the IBAN only for "U"
    // and leaves blanks of the same width otherwise.
    const QString tipo = resultado < Money() ? QStringLiteral("C") : datos.ConBanco ? QStringLiteral("U") : QStringLiteral("I");

    // Identification record.
    QString id = QStringLiteral("<T3030") + ejercicio + periodo + QStringLiteral("0000>") + QStringLiteral("<AUX>") + Spaces(70) +
                 Spaces(4) + Spaces(4) + Spaces(9) + Spaces(213) + QStringLiteral("</AUX>");

    // Page 1.
    QString p1 = QStringLiteral("<T30301000> ") + tipo + PadRight(9, datos.NIF) + PadRight(80, datos.Declarante) + ejercicio +
                 periodo + (datos.DevolucionMensual ? QStringLiteral("1") : QStringLiteral("2")) + QStringLiteral("322") +
                 QStringLiteral("00000000") + QStringLiteral(" ") + (datos.CriterioCaja ? QStringLiteral("1") : QStringLiteral("2")) +
                 (!valor(QStringLiteral("S_BASE_CRITERIO_CAJA_SOPORTADO")).IsZero() ||
                          !valor(QStringLiteral("S_CUOTA_CRITERIO_CAJA_SOPORTADO")).IsZero()
                      ? QStringLiteral("1")
                      : QStringLiteral("2")) +
                 QStringLiteral("22");
    // Each prefix gives three groups of base (17), rate (5) and quota (17). The rate is also
    // written in hundredths, so 21 becomes "02100".
    for (const char* prefijo : {"R_IVA_", "R_RE_"}) {
        const QString p = QString::fromLatin1(prefijo);
        for (int n = 1; n <= 3; ++n) {
            const QString k = QString::number(n);
            p1 += u(p + QStringLiteral("BASE_") + k) + u(p + QStringLiteral("PORC_") + k, 5) + u(p + QStringLiteral("CUOTA_") + k);
        }
        // These six fields stand between the R_IVA_ groups and the R_RE_ groups, so they are added
        // inside the loop, after the first prefix only.
        if (p == QLatin1String("R_IVA_")) {
            p1 += u(QStringLiteral("R_ADQUISICIONES_INTRA_BASE")) + u(QStringLiteral("R_ADQUISICIONES_INTRA_CUOTA")) +
                  u(QStringLiteral("R_SUJETO_PASIVO_BASE")) + u(QStringLiteral("R_SUJETO_PASIVO_CUOTA")) +
                  s(QStringLiteral("R_IVA_RECTIFICATIVAS_BASE")) + s(QStringLiteral("R_IVA_RECTIFICATIVAS_CUOTA"));
        }
    }
    p1 += s(QStringLiteral("R_RE_RECTIFICATIVAS_BASE")) + s(QStringLiteral("R_RE_RECTIFICATIVAS_CUOTA")) +
          s(QStringLiteral("R_TOTAL_CUOTA_DEVENGADA"));
    // These go out unsigned, so a negative amount in one of them stops the whole file; the
    // corrections that follow are signed and may be negative.
    for (const char* campo : {"S_BASE_DEDUCIBLE", "S_CUOTA_DEDUCIBLE", "S_BASE_INVERSION", "S_CUOTA_INVERSION", "S_BASE_IMPORTACION",
                              "S_CUOTA_IMPORTACION", "S_BASE_IMPORTACION_BI", "S_CUOTA_IMPORTACION_BI", "S_BASE_ADQUISICIONES_INTRA",
                              "S_CUOTA_ADQUISICIONES_INTRA", "S_BASE_ADQUISICIONES_INTRA_BI", "S_CUOTA_ADQUISICIONES_INTRA_BI"})
        p1 += u(QString::fromLatin1(campo));
    p1 += s(QStringLiteral("S_BASE_RECTIFICATIVAS")) + s(QStringLiteral("S_CUOTA_RECTIFICATIVAS")) +
          s(QStringLiteral("S_CUOTA_REGIMEN_ESPECIAL")) + ceroConSigno + ceroConSigno + s(QStringLiteral("S_TOTAL_A_DEDUCIR")) +
          s(QStringLiteral("DIFERENCIA")) + QStringLiteral("0220") + Spaces(578) + Spaces(13) + QStringLiteral("</T30301000>");

    // Page 3.
    const bool domiciliacion = tipo == QLatin1String("U");
    QString p3 = QStringLiteral("<T30303000>");
    for (const char* campo : {"R_ENTREGAS_INTRA", "EXPORTACIONES", "R_ENTREGAS_NO_SUJETAS", "S_BASE_CRITERIO_CAJA_REPERCUTIDO",
                              "S_CUOTA_CRITERIO_CAJA_REPERCUTIDO", "S_BASE_CRITERIO_CAJA_SOPORTADO", "S_CUOTA_CRITERIO_CAJA_SOPORTADO"})
        p3 += s(QString::fromLatin1(campo));
    // DIFERENCIA and RESULTADO are asked for more than once, here and above, so the importe
    // function has to give the same amount at each call.
    p3 += ceroConSigno + s(QStringLiteral("DIFERENCIA")) + QStringLiteral("100000000") + s(QStringLiteral("DIFERENCIA")) +
          ceroConSigno + u(QStringLiteral("CUOTAS_COMPENSAR")) + ceroConSigno + s(QStringLiteral("RESULTADO")) + ceroConSigno +
          s(QStringLiteral("RESULTADO")) + Spaces(1) + Spaces(13) + Spaces(1) +
          (domiciliacion ? PadRight(11, datos.Swift) : Spaces(11)) + (domiciliacion ? PadRight(34, datos.IBAN) : Spaces(34)) +
          QStringLiteral("0    ").repeated(6) + Spaces(1) + Zeros(153) + QStringLiteral("0") + Zeros(122) + Zeros(5) +
          Spaces(463) + QStringLiteral("</T30303000>");

    // Closing record.
    const QString fin = QStringLiteral("</T3030") + ejercicio + periodo + QStringLiteral("0000>");
    // With texts that fill their positions exactly, the lengths are 328 + 1442 + 1139 + 18 = 2927
    // characters. After a change to a field this sum is a quick check that nothing has shifted.
    return id + p1 + p3 + fin;
}

QString GenerarArchivo303(const TDatos303& datos, const TNURLiquidacionIVA& liquidacion)
{
    // The lambda holds the settlement by reference, which is enough because it is called only
    // while this call runs.
    return GenerarArchivo303(datos, [&](const QString& campo) { return liquidacion.Importe(campo); });
}

} // namespace tax
