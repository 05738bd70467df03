/*
 * Turns a remittance held in memory into the fixed-width collection file of CSB 19 or CSB 58,
 * Norma58 choosing between them. The caller fills the public fields and one Add per debit, may ask
 * Validar for the incidences, and then calls GenerarFichero, which refuses an empty remittance or
 * folder and hands over to Exportar. Exportar writes what Registros builds. Validar and the
 * writing are separate steps: nothing in the export runs Validar, so its result has to be looked
 * at beforehand.
 */
#include "portfolio/dmCSB.h"

#include "framework/data/kxExceptions.h"
#include "portfolio/ficherosBancarios.h"

namespace portfolio {

// The line is held by pointer, so the reference returned stays good while more lines are added;
// Clear ends its life.
TCSBRemesaLin& TCSBRemesa::Add()
{
    m_lineas.push_back(std::make_unique<TCSBRemesaLin>());
    return *m_lineas.back();
}

// Collects the incidences instead of stopping at the first, so one call shows all there is to
// correct. A missing account is told apart from a wrong one, and CSB 58 asks for more: town and
// province code of the presenter, due and invoice dates of each debit.
QString TCSBRemesa::Validar() const
{
    QStringList out;
    if (NIFPresentador.trimmed().isEmpty()) out << QStringLiteral("Falta indicar el NIF de presentador");
    if (!FechaPresentacion.isValid()) out << QStringLiteral("Falta Indicar la Fecha de Presentación");
    if (!FechaCargo.isValid()) out << QStringLiteral("Falta Indicar la Fecha de Cobro");
    if (Sufijo.size() != 3)
        out << QStringLiteral("Sufijo Incorrecto: ") + Sufijo + QStringLiteral(". Revisar Sufijo en la Ficha del Banco");
    if (NombrePresentador.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Nombre del Presentador");
    if (CuentaPresentador.trimmed().isEmpty())
        out << QStringLiteral("Falta Indicar la Cuenta Bancária del Presentador");
    else if (!IsValidCCC(CuentaPresentador))
        out << QStringLiteral("Cuenta Bancaria de Presentador Incorrecta: + ") + CuentaPresentador;
    if (Norma58) {
        if (PoblacionPresentador.trimmed().isEmpty())
            out << QStringLiteral(
                "Falta Indicar la Población del Presentador. (Verificar Datos Fiscales de la Empresa)");
        if (CodigoProvincia.trimmed().isEmpty())
            out << QStringLiteral(
                "Falta Indicar el Código de Provincia del Presentador. (Verificar Datos Fiscales de la Empresa)");
    }
    // Summed over the faulty lines too, for the check of the total below.
    Money total;
    for (const auto& l : m_lineas) {
        const QString tail =
            l->Documento.isEmpty() ? QString() : QStringLiteral(" en el Efecto: ") + l->Documento;
        if (l->CuentaBancaria.trimmed().isEmpty())
            out << QStringLiteral("Falta Indicar la Cuenta Bancária") + tail;
        else if (!IsValidCCC(l->CuentaBancaria))
            out << QStringLiteral("Cuenta Bancaria Incorrecta: + ") + l->CuentaBancaria + tail;
        if (l->Nombre.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Nombre del cliente") + tail;
        if (l->Concepto.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Concepto") + tail;
        if (l->Importe <= Money())
            out << QStringLiteral("El importe del efecto no puede ser inferior o igual a cero") + tail;
        // A money field holds ten digits of cents: a larger amount would be
        // cut and the totals would be wrong.
        else if (!CabeEnCampo(l->Importe, 10))
            out << QStringLiteral("Importe demasiado grande") + tail;
        if (l->Documento.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Número de Factura") + tail;
        if (Norma58) {
            if (!l->FechaVto.isValid()) out << QStringLiteral("Falta Indicar la Fecha del Vencimiento") + tail;
            if (!l->FechaFactura.isValid()) out << QStringLiteral("Falta Indicar la Fecha de la Factura ") + tail;
        }
        total += l->Importe;
    }
    // Debits that fit one by one may not fit together: two of 60,000,000.00 make 12,000,000,000
    // cents, eleven digits for a field of ten.
    if (!CabeEnCampo(total, 10)) out << QStringLiteral("Importe demasiado grande en el total de la Remesa");
    return out.join(QStringLiteral("\r\n"));
}

// Builds presenter (51), orderer (53), debits (56, each followed by its optional record), and the
// two totals (58 and 59). The fields have no separators, so a width changed in one place must be
// made up with blanks in the same record.
QStringList TCSBRemesa::Registros() const
{
    const QString datos = Norma58 ? QStringLiteral("70") : QStringLiteral("80");
    const QString procedimiento = Norma58 ? QStringLiteral("06") : QStringLiteral("01");
    const QString nif = CampoA(NIFPresentador, 9);
    const QString sufijo = CampoA(Sufijo, 3);
    QStringList r;
    r << QStringLiteral("51") + datos + nif + sufijo + FechaDDMMAA(FechaPresentacion) + Blancos(6) +
             CampoA(NombrePresentador, 40) + Blancos(20) + CampoA(CuentaPresentador.mid(0, 4), 4) +
             CampoA(CuentaPresentador.mid(4, 4), 4) + Blancos(12) + CampoA(IdentificadorCedente, 11) + Blancos(29) +
             Blancos(14);
    r << QStringLiteral("53") + datos + nif + sufijo + FechaDDMMAA(FechaPresentacion) + FechaDDMMAA(FechaCargo) +
             CampoA(NombrePresentador, 40) + CampoA(CuentaPresentador, 20) + CampoA(CuentaRiesgo, 8) +
             procedimiento + Blancos(10) + CampoA(IdentificadorCedente, 11) + Blancos(29) + Blancos(14);
    Money total;
    int opcionales = 0;
    // The first character of the number is left out: "1000123" gives "000123".
    const QString remesa = CampoA(NumeroRemesa.mid(1, 6), 6);
    for (const auto& l : m_lineas) {
        const QString referencia = CampoR(l->Cuenta, 12);
        r << QStringLiteral("56") + datos + nif + sufijo + referencia + CampoA(l->Nombre, 40) +
                 CampoA(l->CuentaBancaria, 20) + CampoImporte(l->Importe, 10) + remesa +
                 CampoA(ReferenciaVencimiento(l->Documento, l->NumeroVto), 10) + CampoA(l->Concepto, 40) +
                 FechaDDMMAA(l->FechaVto) + Blancos(2);
        // The optional record repeats the debtor reference of the debit just written, which ties
        // the two together, so it must follow it directly.
        if (RegistrosOpcionales) {
            if (Norma58)
                r << QStringLiteral("5676") + nif + sufijo + referencia + CampoA(l->Domicilio, 40) +
                         CampoA(l->Poblacion, 35) + CampoA(l->CPostal, 5) + CampoA(PoblacionPresentador, 38) +
                         CampoA(CodigoProvincia, 2) + FechaDDMMAA(l->FechaFactura) + Blancos(8);
            else
                r << QStringLiteral("5686") + nif + sufijo + referencia + CampoA(l->Nombre, 40) +
                         CampoA(l->Domicilio, 40) + CampoA(l->Poblacion, 35) + CampoA(l->CPostal, 5) + Blancos(14);
            ++opcionales;
        }
        total += l->Importe;
    }
    const int lineas = Count();
    // The second count takes in the 53 record, the debits, their optional records and this one: 3
    // debits with optional records give 3 + 3 + 2 = 8.
    r << QStringLiteral("58") + datos + nif + sufijo + Blancos(72) + CampoImporte(total, 10) + Blancos(6) +
             CampoN(lineas, 10) + CampoN(lineas + opcionales + 2, 10) + Blancos(38);
    // The file's total also counts the 51 record and itself, hence 4: the same 3 debits give 10,
    // the size of the list.
    r << QStringLiteral("59") + datos + nif + sufijo + Blancos(52) + QStringLiteral("0001") + Blancos(16) +
             CampoImporte(total, 10) + Blancos(6) + CampoN(lineas, 10) + CampoN(lineas + opcionales + 4, 10) +
             Blancos(38);
    // A check for debug builds only: Q_ASSERT does nothing in a release build.
    for (const QString& line : r) Q_ASSERT(line.size() == 162);
    return r;
}

// Both stops come before any file is touched; the incidences of Validar do not stop it.
QString TCSBRemesa::GenerarFichero(const QString& carpeta, bool preguntar) const
{
    if (m_lineas.empty()) throw EStop(QStringLiteral("TCSBRemesa: No Hay Lineas para Exportar"));
    if (carpeta.trimmed().isEmpty())
        throw EStop(QStringLiteral("TCSBRemesa: No se ha indicado el la carpeta destino."));
    return Exportar(carpeta, preguntar);
}

QString TCSBRemesa::Exportar(const QString& carpeta, bool preguntar) const
{
    const QString name = NombreFicheroRemesa(carpeta, QStringLiteral("REMESA_"), NumeroRemesa, QStringLiteral(".TXT"));
    EscribirFichero(name, Registros(), preguntar, false);
    return name;
}

} // namespace portfolio
