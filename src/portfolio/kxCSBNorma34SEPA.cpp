#include "portfolio/kxCSBNorma34SEPA.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxTxtFil.h"

#include <QDateTime>
#include <QDir>

namespace portfolio {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A (w): cut to w or padded with blanks on the right.
QString A(const QString& text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

// N (w): a whole number right-aligned with leading zeros.
QString N(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// An amount in cents, rounded to two decimals.
qint64 Centimos(Money importe)
{
    return importe.Rounded(2).Units() / (Money::Scale / 100);
}

// "###0.00" with "." as the decimal separator.
QString ImporteXML(Money importe)
{
    const qint64 centimos = Centimos(importe);
    const qint64 absoluto = centimos < 0 ? -centimos : centimos;
    return (centimos < 0 ? QStringLiteral("-") : QString()) + QString::number(absoluto / 100) + u'.' +
           QString::number(absoluto % 100).rightJustified(2, u'0');
}

QChar SinAcento(QChar c)
{
    static const QString con = QStringLiteral("ÁÀÄÉÈËÍÌÏÓÒÖÚÙÜÑÇáàäéèëíìïóòöúùüñç");
    static const QString sin = QStringLiteral("AAAEEEIIIOOOUUUNCaaaeeeiiiooouuunc");
    const qsizetype i = con.indexOf(c);
    return i < 0 ? c : sin.at(i);
}

// The XML cleaning of a free text: the five special characters as
// entities, accented letters plain, any other character outside the SEPA
// set a blank, trimmed; the case is kept.
QString Limpiar(const QString& text)
{
    QString escapado;
    escapado.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': escapado += QStringLiteral("&amp;"); break;
        case u'<': escapado += QStringLiteral("&lt;"); break;
        case u'>': escapado += QStringLiteral("&gt;"); break;
        case u'"': escapado += QStringLiteral("&quot;"); break;
        case u'\'': escapado += QStringLiteral("&apos;"); break;
        default: escapado += SinAcento(c);
        }
    }
    static const QString permitidos = QStringLiteral(" &(),-./:;?");
    for (QChar& c : escapado) {
        const char16_t u = c.unicode();
        const bool letra = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        const bool digito = u >= u'0' && u <= u'9';
        if (!letra && !digito && !permitidos.contains(c)) c = u' ';
    }
    return escapado.trimmed();
}

// The first `width` characters of a cleaned text, never cutting an entity
// in two (a cut "&am" would leave the file unreadable), without blanks at
// the end.
QString Primeros(const QString& limpio, int width)
{
    if (limpio.size() <= width) return limpio;
    qsizetype corte = width;
    const qsizetype amp = limpio.lastIndexOf(u'&', corte - 1);
    if (amp >= 0) {
        const qsizetype fin = limpio.indexOf(u';', amp);
        if (fin >= corte) corte = amp;
    }
    QString cortado = limpio.left(corte);
    while (cortado.endsWith(u' ')) cortado.chop(1);
    return cortado;
}

QString Clean(const QString& text, int width)
{
    return Primeros(Limpiar(text), width);
}

// One element on its own line at the indentation given.
QString Elemento(int blancos, const char* nombre, const QString& valor)
{
    const QString n = QLatin1String(nombre);
    return QString(blancos, u' ') + u'<' + n + u'>' + valor + QStringLiteral("</") + n + u'>';
}

QString Abre(int blancos, const char* nombre)
{
    return QString(blancos, u' ') + u'<' + QLatin1String(nombre) + u'>';
}

QString Cierra(int blancos, const char* nombre)
{
    return QString(blancos, u' ') + QStringLiteral("</") + QLatin1String(nombre) + u'>';
}

QString Fecha8(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

QString NombreSeguroRemesa(const QString& numero)
{
    if (numero.contains(u'/') || numero.contains(u'\\') || numero.contains(QStringLiteral("..")))
        throw EStop(QStringLiteral("El número de remesa no puede nombrar un archivo: ") + numero);
    QString nombre;
    for (QChar c : numero) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
            u == u'_')
            nombre += c;
    }
    if (nombre.isEmpty()) throw EStop(QStringLiteral("El número de remesa no puede nombrar un archivo: ") + numero);
    return nombre;
}

TCSBNorma34SEPA::TCSBNorma34SEPA() = default;
TCSBNorma34SEPA::~TCSBNorma34SEPA() = default;

void TCSBNorma34SEPA::SetNIFPresentador(const QString& nif)
{
    m_nif = StripToAlphanumeric(nif);
}

void TCSBNorma34SEPA::Clear()
{
    m_lineas.clear();
}

TCSBNorma34SEPALin& TCSBNorma34SEPA::Add()
{
    m_lineas.push_back(std::make_unique<TCSBNorma34SEPALin>());
    return *m_lineas.back();
}

QString TCSBNorma34SEPA::Validar()
{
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
    if (Sufijo.size() != 3) incidencias << QStringLiteral("El Sufijo es Incorrecto: ") + Sufijo;
    for (const auto& l : m_lineas) {
        const QString del = l->Nombre.isEmpty() ? QString() : QStringLiteral(" del Benificiario: ") + l->Nombre;
        if (l->IBAN.trimmed().isEmpty())
            incidencias << QStringLiteral("Falta Indicar la IBAN") + del;
        else if (!IsValidIBAN(l->IBAN))
            incidencias << QStringLiteral("IBAN Incorrecto: ") + l->IBAN + del;
        if (l->Nombre.trimmed().isEmpty()) incidencias << QStringLiteral("Falta Indicar el Nombre") + del;
        const QString pais = l->Pais.trimmed();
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
    r << QStringLiteral("01ORD34145001") + A(m_nif, 9) + A(Sufijo, 3) + Fecha8(FechaPresentacion) +
             Fecha8(FechaPago) + u'A' + A(IBANPresentador, 34) + u'0' + A(NombrePresentador, 70) +
             A(DomicilioPresentador, 50) + A(CPostalPresentador + u' ' + PoblacionPresentador, 50) +
             A(ProvinciaPresentador, 40) + A(PaisPresentador, 2) + QString(311, u' ');
    r << QStringLiteral("02SCT34145") + A(m_nif, 9) + A(Sufijo, 3) + QString(578, u' ');
    qint64 total = 0;
    for (const auto& l : m_lineas) {
        const qint64 centimos = Centimos(l->Importe);
        total += centimos;
        r << QStringLiteral("03SCT34145002") + A(NumeroRemesa, 35) + u'A' + A(l->IBAN, 34) + N(centimos, 11) + u'3' +
                 A(l->BIC, 11) + A(l->Nombre, 70) + A(l->Domicilio, 50) + A(l->CPostal + u' ' + l->Poblacion, 50) +
                 A(l->Provincia, 40) + A(l->Pais, 2) + A(l->Concepto, 140) + A(l->Referencia, 35) +
                 A(l->Proposito, 4) + QString(4 + 99, u' ');
    }
    const qint64 lineas = Count();
    r << QStringLiteral("04SCT") + N(total, 17) + N(lineas, 8) + N(lineas + 2, 10) + QString(560, u' ');
    r << QStringLiteral("99ORD") + N(total, 17) + N(lineas, 8) + N(lineas + 4, 10) + QString(560, u' ');
    return r;
}

QStringList TCSBNorma34SEPA::LineasXML() const
{
    const QDateTime ahora = CurrentDateTime();
    const QString hora = ahora.time().toString(QStringLiteral("hhmmsszzz"));
    const QString idOrdenante = m_nif + Sufijo;
    Money suma;
    for (const auto& l : m_lineas) suma += l->Importe.Rounded(2);
    QStringList r;
    r << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    r << QStringLiteral("<Document xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">");
    r << Abre(2, "CstmrCdtTrfInitn");
    r << Abre(4, "GrpHdr");
    r << Elemento(6, "MsgId", QStringLiteral("PRE") + Fecha8(FechaPresentacion) + hora + QStringLiteral("00") + Sufijo);
    r << Elemento(6, "CreDtTm", ahora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    r << Elemento(6, "NbOfTxs", QString::number(Count()));
    r << Elemento(6, "CtrlSum", ImporteXML(suma));
    r << Abre(6, "InitgPty");
    r << Elemento(8, "Nm", Clean(NombrePresentador, 70));
    r << Abre(8, "Id") << Abre(10, "OrgId") << Abre(12, "Othr");
    r << Elemento(14, "Id", idOrdenante);
    r << Cierra(12, "Othr") << Cierra(10, "OrgId") << Cierra(8, "Id");
    r << Cierra(6, "InitgPty");
    r << Cierra(4, "GrpHdr");

    r << Abre(4, "PmtInf");
    r << Elemento(6, "PmtInfId", Fecha8(FechaPresentacion) + hora);
    r << Elemento(7, "PmtMtd", QStringLiteral("TRF"));
    r << Elemento(7, "ReqdExctnDt", FechaPago.toString(QStringLiteral("yyyy-MM-dd")));
    r << Abre(6, "Dbtr");
    r << Elemento(8, "Nm", Clean(NombrePresentador, 70));
    r << Abre(8, "PstlAdr");
    r << Elemento(10, "Ctry", PaisPresentador);
    const QString adrOrdenante = Clean(DomicilioPresentador + u' ' + CPostalPresentador + u' ' + PoblacionPresentador +
                                           u' ' + ProvinciaPresentador,
                                       70);
    if (!adrOrdenante.isEmpty()) r << Elemento(10, "AdrLine", adrOrdenante);
    r << Cierra(8, "PstlAdr");
    r << Abre(8, "Id") << Abre(10, "OrgId") << Abre(12, "Othr");
    r << Elemento(14, "Id", idOrdenante);
    r << Cierra(12, "Othr") << Cierra(10, "OrgId") << Cierra(8, "Id");
    r << Cierra(6, "Dbtr");
    r << Abre(6, "DbtrAcct") << Abre(8, "Id");
    r << Elemento(10, "IBAN", IBANPresentador);
    r << Cierra(8, "Id");
    r << Elemento(8, "Ccy", QStringLiteral("EUR"));
    r << Cierra(6, "DbtrAcct");
    // The debtor's bank is required by the message even when its BIC is
    // not known.
    r << Abre(6, "DbtrAgt") << Abre(8, "FinInstnId");
    if (!BICPresentador.trimmed().isEmpty()) r << Elemento(10, "BIC", BICPresentador);
    r << Cierra(8, "FinInstnId") << Cierra(6, "DbtrAgt");

    for (const auto& l : m_lineas) {
        r << Abre(6, "CdtTrfTxInf");
        r << Abre(8, "PmtId");
        r << Elemento(10, "EndToEndId", Limpiar(l->Referencia.trimmed()));
        r << Cierra(8, "PmtId");
        r << Abre(8, "PmtTpInf");
        r << Abre(10, "SvcLvl") << Elemento(12, "Cd", QStringLiteral("SEPA")) << Cierra(10, "SvcLvl");
        const QString proposito = Limpiar(l->Proposito);
        if (!proposito.isEmpty())
            r << Abre(10, "CtgyPurp") << Elemento(12, "Cd", proposito) << Cierra(10, "CtgyPurp");
        r << Cierra(8, "PmtTpInf");
        r << Abre(8, "Amt");
        r << QStringLiteral("          <InstdAmt Ccy=\"EUR\">") + ImporteXML(l->Importe) + QStringLiteral("</InstdAmt>");
        r << Cierra(8, "Amt");
        if (!l->BIC.trimmed().isEmpty())
            r << Abre(8, "CdtrAgt") << Abre(10, "FinInstnId") << Elemento(12, "BIC", l->BIC) << Cierra(10, "FinInstnId")
              << Cierra(8, "CdtrAgt");
        r << Abre(8, "Cdtr");
        // Cut to 70 like every other name: the rulebook takes no more.
        r << Elemento(10, "Nm", Clean(l->Nombre, 70));
        const QString direccion = l->Domicilio + u' ' + l->CPostal + u' ' + l->Poblacion;
        if (!direccion.trimmed().isEmpty()) {
            r << Abre(10, "PstlAdr");
            r << Elemento(12, "Ctry", l->Pais);
            const QString adr = Clean(direccion, 70);
            if (!adr.isEmpty()) r << Elemento(12, "AdrLine", adr);
            r << Cierra(10, "PstlAdr");
        }
        r << Cierra(8, "Cdtr");
        r << Abre(8, "CdtrAcct") << Abre(10, "Id") << Elemento(12, "IBAN", l->IBAN) << Cierra(10, "Id")
          << Cierra(8, "CdtrAcct");
        const QString concepto = Clean(l->Concepto, 140);
        if (!concepto.isEmpty()) r << Abre(8, "RmtInf") << Elemento(10, "Ustrd", concepto) << Cierra(8, "RmtInf");
        r << Cierra(6, "CdtTrfTxInf");
    }
    r << Cierra(4, "PmtInf");
    r << Cierra(2, "CstmrCdtTrfInitn");
    r << QStringLiteral("</Document>");
    return r;
}

QString TCSBNorma34SEPA::GenerarFichero(const QString& carpeta)
{
    if (m_lineas.empty()) throw EStop(QStringLiteral("TCSBNorma34SEPA: No Hay Lineas para Exportar"));
    if (carpeta.trimmed().isEmpty())
        throw EStop(QStringLiteral("TCSBNorma34SEPA: No se ha indicado el la carpeta destino."));
    const QString nombre = QDir(carpeta).filePath(QStringLiteral("REMESA_PAGOS_") + NombreSeguroRemesa(NumeroRemesa) +
                                                  (FormatoXML ? QStringLiteral(".XML") : QStringLiteral(".TXT")));
    const QStringList lineas = FormatoXML ? LineasXML() : LineasTexto();
    TkxTextFile archivo;
    archivo.SetFileName(nombre);
    archivo.SetMode(TkxTextFileMode::Rewrite);
    archivo.SetEncoding(FormatoXML ? TkxTextFileEncoding::Utf8 : TkxTextFileEncoding::Windows1252);
    archivo.Open();
    for (const QString& linea : lineas) {
        archivo.Line = linea;
        archivo.WriteLine();
    }
    archivo.Close();
    return nombre;
}

} // namespace portfolio
