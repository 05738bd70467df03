/*
 * Gathers the data of an ordering party and a list of payments and turns them into a SEPA credit
 * transfer file, either as fixed-width records or as a pain.001.001.03 XML message. Add appends a
 * payment for the caller to fill in place, and GenerarFichero picks the format by FormatoXML and
 * writes the file. Validar only reports what it finds, and GenerarFichero does not call it, so the
 * caller has to run it first and decide whether to go on. Both formats read the same fields and
 * round each payment to cents before adding it to the total.
 */
#include "portfolio/kxCSBNorma34SEPA.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "portfolio/ficherosBancarios.h"

#include <QDateTime>

namespace portfolio {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A whole number right-aligned in w positions with leading zeros, its sign
// kept: a negative amount let through the incidences never becomes a
// payment.
QString N(qint64 value, int width)
{
    // The zeros go in front of the sign: -500 in 11 positions gives "0000000-500", which no longer
    // reads as a plain amount.
    return QString::number(value).rightJustified(width, u'0');
}

// The SEPA text of a free text, the middle dot a blank like every other
// character outside the SEPA set.
QString Limpiar(const QString& text)
{
    return SEPAXMLText(QString(text).replace(QChar(0x00B7), u' '));
}

// Its first `width` characters, never cutting an entity in two, without
// blanks at the end.
QString Clean(const QString& text, int width)
{
    // The cut may fall right after a blank, so blanks are taken off afterwards. A text of blanks
    // alone ends up empty, which lets TextoXML leave out an optional element.
    QString cortado = TextoXMLSEPA(QString(text).replace(QChar(0x00B7), u' '), width);
    while (cortado.endsWith(u' ')) cortado.chop(1);
    return cortado;
}

} // namespace

TCSBNorma34SEPA::TCSBNorma34SEPA() = default;
TCSBNorma34SEPA::~TCSBNorma34SEPA() = default;

void TCSBNorma34SEPA::SetNIFPresentador(const QString& nif)
{
    // Upper-cased and freed of separators, so "12.345-z" is kept as "12345Z"; the validation and
    // both formats use this form.
    m_nif = StripToAlphanumeric(nif);
}

void TCSBNorma34SEPA::Clear()
{
    // Only the payments go; the data of the ordering party stay for the next remittance.
    m_lineas.clear();
}

TCSBNorma34SEPALin& TCSBNorma34SEPA::Add()
{
    // Each line lives in its own allocation, so the reference returned stays good while more lines
    // are added, until Clear or the end of this object.
    m_lineas.push_back(std::make_unique<TCSBNorma34SEPALin>());
    return *m_lineas.back();
}

QString TCSBNorma34SEPA::Validar()
{
    // All findings are gathered instead of stopping at the first, and joined by the break on which
    // ContinuarConIncidencias splits them. An empty result means none was found.
    QStringList incidencias;
    if (m_nif.trimmed().isEmpty()) incidencias << QStringLiteral("Falta indicar el NIF de Ordenante");
    if (!IsValidNIF(m_nif)) incidencias << QStringLiteral("NIF de Ordenante Incorrecto: ") + m_nif;
    if (IBANPresentador.trimmed().isEmpty())
        incidencias << QStringLiteral("Falta indicar el IBAN del Ordenante");
    else if (!IsValidIBAN(IBANPresentador))
        incidencias << QStringLiteral("IBAN del Ordenante es Incorrecto: ") + IBANPresentador;
    if (NombrePresentador.trimmed().isEmpty()) incidencias << QStringLiteral("Falta indicar el Nombre del Ordenante");
    if (DomicilioPresentador.trimmed().isEmpty())
        incidencias << QStringLiteral("Falta indicar el Domicilio del Ordenante");
    if (PoblacionPresentador.trimmed().isEmpty())
        incidencias << QStringLiteral("Falta indicar la Población del Ordenante");
    if (!FechaPresentacion.isValid()) incidencias << QStringLiteral("Falta Indicar la Fecha de Presentación");
    if (!FechaPago.isValid()) incidencias << QStringLiteral("Falta Indicar la Fecha de Pago");
    // CampoA would quietly cut or pad any other length to fit the three positions of the flat
    // file.
    if (Sufijo.size() != 3) incidencias << QStringLiteral("El Sufijo es Incorrecto: ") + Sufijo;
    for (const auto& l : m_lineas) {
        const QString del = l->Nombre.isEmpty() ? QString() : QStringLiteral(" del Benificiario: ") + l->Nombre;
        if (l->IBAN.trimmed().isEmpty())
            incidencias << QStringLiteral("Falta Indicar la IBAN") + del;
        else if (!IsValidIBAN(l->IBAN))
            incidencias << QStringLiteral("IBAN Incorrecto: ") + l->IBAN + del;
        if (l->Nombre.trimmed().isEmpty()) incidencias << QStringLiteral("Falta Indicar el Nombre") + del;
        const QString pais = l->Pais.trimmed();
        // With an obligatory address an empty country is reported; otherwise it passes. A country
        // such as "ESP" is reported in both cases.
        if (DireccionObligatoria) {
            if (pais.isEmpty())
                incidencias << QStringLiteral("Falta Indicar el País") + del;
            else if (pais.size() != 2)
                incidencias << QStringLiteral("El País solo puede contener dos digitos") + del;
            if (l->Domicilio.trimmed().isEmpty()) incidencias << QStringLiteral("Falta Indicar el Domicilio") + del;
            if (l->Poblacion.trimmed().isEmpty()) incidencias << QStringLiteral("Falta Indicar la Población") + del;
        } else if (!pais.isEmpty() && pais.size() != 2) {
            incidencias << QStringLiteral("El País solo puede contener dos digitos") + del;
        }
        if (l->Importe.Units() <= 0)
            incidencias << QStringLiteral("El importe no puede ser inferior o igual a cero") + del;
    }
    return incidencias.join(kCRLF);
}

QStringList TCSBNorma34SEPA::LineasTexto() const
{
    QStringList r;
    // Every record adds up to 600 characters, the blanks at the end filling what the fields leave:
    // here 289 of fields and 311 blanks. A field that changes width must be made up for there.
    r << QStringLiteral("01ORD34145001") + CampoA(m_nif, 9) + CampoA(Sufijo, 3) + FechaAAAAMMDD(FechaPresentacion) +
             FechaAAAAMMDD(FechaPago) + u'A' + CampoA(IBANPresentador, 34) + u'0' + CampoA(NombrePresentador, 70) +
             CampoA(DomicilioPresentador, 50) + CampoA(CPostalPresentador + u' ' + PoblacionPresentador, 50) +
             CampoA(ProvinciaPresentador, 40) + CampoA(PaisPresentador, 2) + Blancos(311);
    r << QStringLiteral("02SCT34145") + CampoA(m_nif, 9) + CampoA(Sufijo, 3) + Blancos(578);
    qint64 total = 0;
    for (const auto& l : m_lineas) {
        // Each amount is rounded to cents before it is added, so the totals match the amounts
        // written.
        const qint64 centimos = CentimosConSigno(l->Importe);
        total += centimos;
        r << QStringLiteral("03SCT34145002") + CampoA(NumeroRemesa, 35) + u'A' + CampoA(l->IBAN, 34) + N(centimos, 11) +
                 u'3' + CampoA(l->BIC, 11) + CampoA(l->Nombre, 70) + CampoA(l->Domicilio, 50) +
                 CampoA(l->CPostal + u' ' + l->Poblacion, 50) + CampoA(l->Provincia, 40) + CampoA(l->Pais, 2) +
                 CampoA(l->Concepto, 140) + CampoA(l->Referencia, 35) + CampoA(l->Proposito, 4) + Blancos(4 + 99);
    }
    const qint64 lineas = Count();
    // The last count takes in the 02 record, the payments and this record: 3 payments give 5.
    r << QStringLiteral("04SCT") + N(total, 17) + CampoN(lineas, 8) + CampoN(lineas + 2, 10) + Blancos(560);
    // Here the 01 record and this one count as well, so 3 payments give 7.
    r << QStringLiteral("99ORD") + N(total, 17) + CampoN(lineas, 8) + CampoN(lineas + 4, 10) + Blancos(560);
    return r;
}

QString TCSBNorma34SEPA::TextoXML() const
{
    // The clock is read once, so the message identifier, its creation time and the payment
    // identifier carry the same moment.
    const QDateTime ahora = CurrentDateTime();
    const QString hora = ahora.time().toString(QStringLiteral("hhmmsszzz"));
    const QString idOrdenante = m_nif + Sufijo;
    const QStringList idOrganizacion{QStringLiteral("Id"), QStringLiteral("OrgId"), QStringLiteral("Othr"),
                                     QStringLiteral("Id")};
    Money suma;
    // Rounded one by one, as ImporteXML writes them: two payments of 1.005 are written as 1.01
    // each and add up to 2.02, where rounding the sum would give 2.01.
    for (const auto& l : m_lineas) suma += l->Importe.Rounded(2);
    TXmlLineas x;
    x.Declaracion();
    x.Abrir(QStringLiteral("Document"), QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                                       "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\""));
    x.Abrir(QStringLiteral("CstmrCdtTrfInitn"));
    x.Abrir(QStringLiteral("GrpHdr"));
    x.Elemento(QStringLiteral("MsgId"), IdentificadorMensaje(QStringLiteral("PRE"), FechaPresentacion, ahora.time(), Sufijo));
    x.Elemento(QStringLiteral("CreDtTm"), FechaHoraXML(ahora));
    x.Elemento(QStringLiteral("NbOfTxs"), QString::number(Count()));
    x.Elemento(QStringLiteral("CtrlSum"), ImporteXML(suma));
    x.Abrir(QStringLiteral("InitgPty"));
    x.Elemento(QStringLiteral("Nm"), Clean(NombrePresentador, 70));
    x.Anidado(idOrganizacion, idOrdenante);
    x.Cerrar(QStringLiteral("InitgPty"));
    x.Cerrar(QStringLiteral("GrpHdr"));

    x.Abrir(QStringLiteral("PmtInf"));
    x.Elemento(QStringLiteral("PmtInfId"), FechaAAAAMMDD(FechaPresentacion) + hora);
    // Seven blanks where the level would give 6; spacing between these elements carries no data,
    // and the level stays as it is for Dbtr below.
    x.ElementoSangrado(7, QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    x.ElementoSangrado(7, QStringLiteral("ReqdExctnDt"), FechaXML(FechaPago));
    x.Abrir(QStringLiteral("Dbtr"));
    x.Elemento(QStringLiteral("Nm"), Clean(NombrePresentador, 70));
    x.Abrir(QStringLiteral("PstlAdr"));
    x.Elemento(QStringLiteral("Ctry"), PaisPresentador);
    // One line of at most 70 characters: a long address loses its end first, the province and then
    // the town.
    const QString adrOrdenante = Clean(DomicilioPresentador + u' ' + CPostalPresentador + u' ' + PoblacionPresentador +
                                           u' ' + ProvinciaPresentador,
                                       70);
    if (!adrOrdenante.isEmpty()) x.Elemento(QStringLiteral("AdrLine"), adrOrdenante);
    x.Cerrar(QStringLiteral("PstlAdr"));
    x.Anidado(idOrganizacion, idOrdenante);
    x.Cerrar(QStringLiteral("Dbtr"));
    x.Abrir(QStringLiteral("DbtrAcct"));
    x.Anidado({QStringLiteral("Id"), QStringLiteral("IBAN")}, IBANPresentador);
    x.Elemento(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    x.Cerrar(QStringLiteral("DbtrAcct"));
    // The debtor's bank is required by the message even when its BIC is
    // not known.
    x.Abrir(QStringLiteral("DbtrAgt"));
    x.Abrir(QStringLiteral("FinInstnId"));
    if (!BICPresentador.trimmed().isEmpty()) x.Elemento(QStringLiteral("BIC"), BICPresentador);
    x.Cerrar(QStringLiteral("FinInstnId"));
    x.Cerrar(QStringLiteral("DbtrAgt"));

    for (const auto& l : m_lineas) {
        x.Abrir(QStringLiteral("CdtTrfTxInf"));
        x.Anidado({QStringLiteral("PmtId"), QStringLiteral("EndToEndId")}, Limpiar(l->Referencia.trimmed()));
        x.Abrir(QStringLiteral("PmtTpInf"));
        x.Anidado({QStringLiteral("SvcLvl"), QStringLiteral("Cd")}, QStringLiteral("SEPA"));
        const QString proposito = Limpiar(l->Proposito);
        if (!proposito.isEmpty()) x.Anidado({QStringLiteral("CtgyPurp"), QStringLiteral("Cd")}, proposito);
        x.Cerrar(QStringLiteral("PmtTpInf"));
        x.Abrir(QStringLiteral("Amt"));
        x.Elemento(QStringLiteral("InstdAmt"), ImporteXML(l->Importe), QStringLiteral("Ccy=\"EUR\""));
        x.Cerrar(QStringLiteral("Amt"));
        // Here the whole agent is left out when there is no BIC, while the debtor's stays with an
        // empty FinInstnId.
        if (!l->BIC.trimmed().isEmpty())
            x.Anidado({QStringLiteral("CdtrAgt"), QStringLiteral("FinInstnId"), QStringLiteral("BIC")}, l->BIC);
        x.Abrir(QStringLiteral("Cdtr"));
        // Cut to 70 like every other name: the rulebook takes no more.
        x.Elemento(QStringLiteral("Nm"), Clean(l->Nombre, 70));
        // The two blanks that join the parts are always there, hence the trimmed test. With all
        // three parts blank the whole block is left out, country included.
        const QString direccion = l->Domicilio + u' ' + l->CPostal + u' ' + l->Poblacion;
        if (!direccion.trimmed().isEmpty()) {
            x.Abrir(QStringLiteral("PstlAdr"));
            x.Elemento(QStringLiteral("Ctry"), l->Pais);
            const QString adr = Clean(direccion, 70);
            if (!adr.isEmpty()) x.Elemento(QStringLiteral("AdrLine"), adr);
            x.Cerrar(QStringLiteral("PstlAdr"));
        }
        x.Cerrar(QStringLiteral("Cdtr"));
        x.Anidado({QStringLiteral("CdtrAcct"), QStringLiteral("Id"), QStringLiteral("IBAN")}, l->IBAN);
        const QString concepto = Clean(l->Concepto, 140);
        if (!concepto.isEmpty()) x.Anidado({QStringLiteral("RmtInf"), QStringLiteral("Ustrd")}, concepto);
        x.Cerrar(QStringLiteral("CdtTrfTxInf"));
    }
    x.Cerrar(QStringLiteral("PmtInf"));
    x.Cerrar(QStringLiteral("CstmrCdtTrfInitn"));
    x.Cerrar(QStringLiteral("Document"));
    return x.Texto();
}

QStringList TCSBNorma34SEPA::LineasXML() const
{
    // Splits at the break that TXmlLineas joins with, so each entry is one written line.
    return TextoXML().split(kCRLF);
}

QString TCSBNorma34SEPA::GenerarFichero(const QString& carpeta)
{
    // Both checks, and the refusal of a bad remittance number in NombreFicheroRemesa, come before
    // the file is opened, so a failure in them leaves the folder untouched.
    if (m_lineas.empty()) throw EStop(QStringLiteral("TCSBNorma34SEPA: No Hay Lineas para Exportar"));
    if (carpeta.trimmed().isEmpty())
        throw EStop(QStringLiteral("TCSBNorma34SEPA: No se ha indicado el la carpeta destino."));
    const QString nombre = NombreFicheroRemesa(carpeta, QStringLiteral("REMESA_PAGOS_"), NumeroRemesa,
                                               FormatoXML ? QStringLiteral(".XML") : QStringLiteral(".TXT"));
    // The XML goes out in UTF-8, as its declaration says, and the flat file in Windows-1252. Both
    // ask before replacing a file; a "no" raises EAbort, so the name is returned only once the
    // file is written.
    if (FormatoXML)
        EscribirTexto(nombre, TextoXML(), true, true);
    else
        EscribirFichero(nombre, LineasTexto(), true, false);
    return nombre;
}

} // namespace portfolio
