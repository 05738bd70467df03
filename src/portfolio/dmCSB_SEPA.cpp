/*
 * Writes a SEPA direct debit remittance either as a pain.008 XML message or as a flat file of
 * 600-character records, FormatoXML choosing in GenerarFichero. The caller fills the remittance
 * and its lines, and may ask Validar for the incidences, which the export does not consult. The
 * XML way first sorts the lines into m_orden and then writes one payment block per run of equal
 * debit type and collection date; the flat way keeps the lines in the order they were added and
 * uses the remittance's single FechaCobro. Both take the creditor identifier and the moment of
 * creation from the same helpers.
 */
#include "portfolio/dmCSB_SEPA.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "portfolio/ficherosBancarios.h"

#include <algorithm>

namespace portfolio {

namespace {

// A upper (w): the flat file's cleaned capitals, cut or padded.
QString Mayus(const QString& text, int width) { return CampoA(SEPAText(text), width); }

} // namespace

// The reference stays good while more lines are added, since the vector holds pointers. A line
// added after OrdenarLineas is not in m_orden until it runs again.
TCSBRemesaSEPALin& TCSBRemesaSEPA::Add()
{
    m_lineas.push_back(std::make_unique<TCSBRemesaSEPALin>());
    return *m_lineas.back();
}

// Computed at each call from country, suffix and NIF, so a change in any of them reaches the next
// export. The flat file cuts or pads it to 35 characters.
QString TCSBRemesaSEPA::IdentificadorAcreedor() const
{
    return CalcularIdentificadorAcreedor(PaisPresentador.trimmed(), Sufijo, NIFPresentador);
}

// The norm's number and version that open the flat file's records 01, 02 and 03. The cases go with
// the instrument ExportarXML picks from Esquema (1 B2B, 2 COR1, others CORE); a new scheme needs
// both.
QString TCSBRemesaSEPA::Version() const
{
    switch (Esquema) {
    case 1: return QStringLiteral("19445");
    case 2: return QStringLiteral("19154");
    default: return QStringLiteral("19143");
    }
}

// A valid Momento takes the place of the clock, which lets a caller fix the creation time and the
// time within the message identifier. Each export calls this once and keeps the result, so its own
// uses agree.
QDateTime TCSBRemesaSEPA::Ahora() const { return Momento.isValid() ? Momento : CurrentDateTime(); }

// Gathers the incidences of the presenter and then of each line, joined by carriage return and
// line feed; empty when there are none. A missing BIC is not an incidence, since the XML leaves
// the element out and the flat file pads the field.
QString TCSBRemesaSEPA::Validar() const
{
    QStringList out;
    if (NIFPresentador.trimmed().isEmpty())
        out << QStringLiteral("Falta indicar el NIF de presentador");
    else if (!IsValidNIF(NIFPresentador))
        out << QStringLiteral("NIF de Presentador Incorrecto: + ") + NIFPresentador;
    if (!FechaPresentacion.isValid()) out << QStringLiteral("Falta Indicar la Fecha de Presentación");
    if (Sufijo.size() != 3)
        out << QStringLiteral("Sufijo Incorrecto: ") + Sufijo + QStringLiteral(". Revisar Sufijo en la Ficha del Banco");
    if (NombrePresentador.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Nombre del Presentador");
    if (IBANPresentador.trimmed().isEmpty())
        out << QStringLiteral("Falta Indicar el IBAN del Presentador");
    else if (!IsValidIBAN(IBANPresentador))
        out << QStringLiteral("IBAN del Presentador Incorrecto: ") + IBANPresentador;
    if (DomicilioPresentador.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar la Dirección del Presentador");
    if (CPostalPresentador.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Cód. Postal del Presentador");
    if (PoblacionPresentador.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar la Población del Presentador");
    if (PaisPresentador.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el País del Presentador");
    for (const auto& l : m_lineas) {
        // Names the bill in each message of the line; without a document there is nothing to name
        // it by.
        const QString tail =
            l->Documento.isEmpty() ? QString() : QStringLiteral(" en el Efecto: ") + l->Documento;
        if (l->IBAN.trimmed().isEmpty())
            out << QStringLiteral("Falta Indicar el IBAN") + tail;
        else if (!IsValidIBAN(l->IBAN))
            out << QStringLiteral("IBAN Incorrecto: ") + l->IBAN + tail;
        if (l->ReferenciaMandato.trimmed().isEmpty())
            out << QStringLiteral("Falta Indicar la Referencia del Mandato SEPA") + tail;
        if (!l->FechaFirmaMandato.isValid())
            out << QStringLiteral("Falta Indicar la Fecha de la Firma del Mandato") + tail;
        if (l->TipoAdeudo.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el tipo de Adeudo") + tail;
        if (l->Nombre.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Nombre del cliente") + tail;
        if (l->Concepto.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Concepto") + tail;
        if (l->Pais.trimmed().size() != 2)
            out << QStringLiteral("El País solo puede contener dos digitos") + tail;
        if (l->Importe <= Money())
            out << QStringLiteral("El importe del efecto no puede ser inferior o igual a cero") + tail;
        if (l->Documento.trimmed().isEmpty()) out << QStringLiteral("Falta Indicar el Número de Factura") + tail;
    }
    return out.join(QStringLiteral("\r\n"));
}

void TCSBRemesaSEPA::OrdenarLineas()
{
    struct Clave {
        QString texto;
        int indice;
    };
    std::vector<Clave> claves;
    claves.reserve(m_lineas.size());
    for (int i = 0; i < Count(); ++i) {
        const TCSBRemesaSEPALin& l = Items(i);
        claves.push_back({l.TipoAdeudo + u'.' + FechaXML(l.FechaCobro) + u'.' + QString::number(i), i});
    }
    std::stable_sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) {
        return QString::compare(a.texto, b.texto, Qt::CaseInsensitive) < 0;
    });
    // Started afresh, so that a second export does not list the lines twice.
    m_orden.clear();
    for (const Clave& c : claves) m_orden.push_back(c.indice);
}

// Builds the whole message as text: a group header with the totals of the remittance, then the
// payment blocks, each with its creditor data and its debits. Elements must be closed in the
// reverse of the order they were opened, and their sequence is fixed by the message's schema, so a
// new element cannot go just anywhere.
QString TCSBRemesaSEPA::ExportarXML()
{
    // Must come before the blocks, which walk m_orden and not m_lineas; it is also why this method
    // is not const.
    OrdenarLineas();
    const QDateTime ahora = Ahora();
    const QString acreedor = IdentificadorAcreedor();
    const QString nombre = TextoXMLSEPA(NombrePresentador, 70);
    Money total;
    // Rounded line by line and not at the end, as the blocks do too, so that the header's sum
    // equals the sum of theirs: two lines of 10.004 add up to 20.00, where rounding the total
    // would give 20.01.
    for (const auto& l : m_lineas) total += l->Importe.Rounded(2);

    TXmlLineas x;
    x.Declaracion();
    x.Abrir(QStringLiteral("Document"),
            QStringLiteral("xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    x.Abrir(QStringLiteral("CstmrDrctDbtInitn"));
    x.Abrir(QStringLiteral("GrpHdr"));
    // SinFechaCobro changes only the prefix of the identifier here; the collection date of each
    // block is written all the same.
    x.Elemento(QStringLiteral("MsgId"),
               IdentificadorMensaje(SinFechaCobro ? QStringLiteral("FSDD") : QStringLiteral("PRE"), FechaPresentacion,
                                    ahora.time(), Sufijo));
    x.Elemento(QStringLiteral("CreDtTm"), FechaHoraXML(ahora));
    x.Elemento(QStringLiteral("NbOfTxs"), QString::number(Count()));
    x.Elemento(QStringLiteral("CtrlSum"), ImporteXML(total));
    x.Abrir(QStringLiteral("InitgPty"));
    x.Elemento(QStringLiteral("Nm"), nombre);
    x.Anidado({QStringLiteral("Id"), QStringLiteral("PrvtId"), QStringLiteral("Othr"), QStringLiteral("Id")}, acreedor);
    x.Cerrar(QStringLiteral("InitgPty"));
    x.Cerrar(QStringLiteral("GrpHdr"));

    const QString instrumento = Esquema == 1 ? QStringLiteral("B2B") : Esquema == 2 ? QStringLiteral("COR1")
                                                                                    : QStringLiteral("CORE");
    const QString direccionAcreedor =
        TextoXMLSEPA(DomicilioPresentador + u' ' + CPostalPresentador + u' ' + PoblacionPresentador + u' ' +
                           ProvinciaPresentador,
                       70);
    // Each turn takes the run [i, end) of m_orden with the same type and date. Five sorted lines,
    // three of one kind and two of another, give the runs [0, 3) and [3, 5), two blocks counting 3
    // and 2.
    size_t i = 0;
    while (i < m_orden.size()) {
        const TCSBRemesaSEPALin& first = Items(m_orden[i]);
        size_t end = i;
        Money suma;
        // The first line always matches itself, so end moves past i and the outer loop advances.
        // Only neighbours are compared, which is enough because m_orden is sorted.
        while (end < m_orden.size()) {
            const TCSBRemesaSEPALin& l = Items(m_orden[end]);
            if (l.TipoAdeudo != first.TipoAdeudo || l.FechaCobro != first.FechaCobro) break;
            suma += l.Importe.Rounded(2);
            ++end;
        }
        x.Abrir(QStringLiteral("PmtInf"));
        // Each block asks for an identifier of its own.
        x.Elemento(QStringLiteral("PmtInfId"), NuevoGUID());
        x.Elemento(QStringLiteral("PmtMtd"), QStringLiteral("DD"));
        x.Elemento(QStringLiteral("BtchBookg"), QStringLiteral("false"));
        // Count and sum cover this block alone; those of the header cover all the blocks.
        x.Elemento(QStringLiteral("NbOfTxs"), QString::number(end - i));
        x.Elemento(QStringLiteral("CtrlSum"), ImporteXML(suma));
        x.Abrir(QStringLiteral("PmtTpInf"));
        x.Anidado({QStringLiteral("SvcLvl"), QStringLiteral("Cd")}, QStringLiteral("SEPA"));
        x.Anidado({QStringLiteral("LclInstrm"), QStringLiteral("Cd")}, instrumento);
        // One value serves the whole block, as does the collection date below: this is why lines
        // that differ in either cannot share a block.
        x.Elemento(QStringLiteral("SeqTp"), first.TipoAdeudo);
        x.Anidado({QStringLiteral("CtgyPurp"), QStringLiteral("Cd")}, QStringLiteral("TRAD"));
        x.Cerrar(QStringLiteral("PmtTpInf"));
        x.Elemento(QStringLiteral("ReqdColltnDt"), FechaXML(first.FechaCobro));
        x.Abrir(QStringLiteral("Cdtr"));
        x.Elemento(QStringLiteral("Nm"), nombre);
        x.Abrir(QStringLiteral("PstlAdr"));
        x.Elemento(QStringLiteral("Ctry"), PaisPresentador.left(2));
        // Left out when empty, because the schema wants at least one character in an address line.
        if (!direccionAcreedor.isEmpty()) x.Elemento(QStringLiteral("AdrLine"), direccionAcreedor);
        x.Cerrar(QStringLiteral("PstlAdr"));
        x.Cerrar(QStringLiteral("Cdtr"));
        x.Anidado({QStringLiteral("CdtrAcct"), QStringLiteral("Id"), QStringLiteral("IBAN")}, IBANPresentador);
        x.Abrir(QStringLiteral("CdtrAgt"));
        x.Abrir(QStringLiteral("FinInstnId"));
        // Without a BIC the FinInstnId element remains, empty, since the creditor's agent is
        // mandatory.
        if (!BICPresentador.trimmed().isEmpty()) x.Elemento(QStringLiteral("BIC"), BICPresentador);
        x.Cerrar(QStringLiteral("FinInstnId"));
        x.Cerrar(QStringLiteral("CdtrAgt"));
        x.Abrir(QStringLiteral("CdtrSchmeId"));
        x.Abrir(QStringLiteral("Id"));
        x.Abrir(QStringLiteral("PrvtId"));
        x.Abrir(QStringLiteral("Othr"));
        x.Elemento(QStringLiteral("Id"), acreedor);
        x.Anidado({QStringLiteral("SchmeNm"), QStringLiteral("Prtry")}, QStringLiteral("SEPA"));
        x.Cerrar(QStringLiteral("Othr"));
        x.Cerrar(QStringLiteral("PrvtId"));
        x.Cerrar(QStringLiteral("Id"));
        x.Cerrar(QStringLiteral("CdtrSchmeId"));
        // The debits of the run, read through m_orden like the run itself; k is a position in the
        // order, not an index of m_lineas.
        for (size_t k = i; k < end; ++k) {
            const TCSBRemesaSEPALin& l = Items(m_orden[k]);
            x.Abrir(QStringLiteral("DrctDbtTxInf"));
            // The same reference of document and due number that the flat file puts in its 03
            // record, so a debit is known by one reference in either format.
            x.Anidado({QStringLiteral("PmtId"), QStringLiteral("EndToEndId")},
                      ReferenciaVencimiento(l.Documento, l.NumeroVto));
            x.Elemento(QStringLiteral("InstdAmt"), ImporteXML(l.Importe), QStringLiteral("Ccy=\"EUR\""));
            x.Abrir(QStringLiteral("DrctDbtTx"));
            x.Abrir(QStringLiteral("MndtRltdInf"));
            // Validar reports a missing mandate reference or signature date; here the element is
            // merely left out.
            if (!l.ReferenciaMandato.isEmpty()) x.Elemento(QStringLiteral("MndtId"), l.ReferenciaMandato);
            if (l.FechaFirmaMandato.isValid())
                x.Elemento(QStringLiteral("DtOfSgntr"), FechaXML(l.FechaFirmaMandato));
            x.Cerrar(QStringLiteral("MndtRltdInf"));
            x.Cerrar(QStringLiteral("DrctDbtTx"));
            // The debtor's agent is mandatory in the message; its BIC only
            // when known.
            x.Abrir(QStringLiteral("DbtrAgt"));
            x.Abrir(QStringLiteral("FinInstnId"));
            if (!l.BIC.trimmed().isEmpty()) x.Elemento(QStringLiteral("BIC"), l.BIC);
            x.Cerrar(QStringLiteral("FinInstnId"));
            x.Cerrar(QStringLiteral("DbtrAgt"));
            x.Abrir(QStringLiteral("Dbtr"));
            x.Elemento(QStringLiteral("Nm"), TextoXMLSEPA(l.Nombre, 70));
            x.Abrir(QStringLiteral("PstlAdr"));
            x.Elemento(QStringLiteral("Ctry"), l.Pais.left(2));
            const QString direccion = TextoXMLSEPA(l.Domicilio + u' ' + l.CPostal + u' ' + l.Poblacion, 70);
            if (!direccion.isEmpty()) x.Elemento(QStringLiteral("AdrLine"), direccion);
            x.Cerrar(QStringLiteral("PstlAdr"));
            x.Cerrar(QStringLiteral("Dbtr"));
            x.Abrir(QStringLiteral("DbtrAcct"));
            // These calls carry their own figure, 8 for the opening and closing tags and 10 for
            // the IBAN within; the nesting is the same as with Abrir and Cerrar.
            x.AbrirSangrado(8, QStringLiteral("Id"));
            x.ElementoSangrado(10, QStringLiteral("IBAN"), l.IBAN);
            x.CerrarSangrado(8, QStringLiteral("Id"));
            x.Cerrar(QStringLiteral("DbtrAcct"));
            x.Anidado({QStringLiteral("RmtInf"), QStringLiteral("Ustrd")}, TextoXMLSEPA(l.Concepto, 140));
            x.Cerrar(QStringLiteral("DrctDbtTxInf"));
        }
        x.Cerrar(QStringLiteral("PmtInf"));
        // The next block begins where this run ended, so no line is skipped or written twice.
        i = end;
    }
    x.Cerrar(QStringLiteral("CstmrDrctDbtInitn"));
    x.Cerrar(QStringLiteral("Document"));
    return x.Texto();
}

// Builds the records in order: presenter (01), creditor and date (02), a debit each (03), and
// three totals (04, 05, 99). All the debits go under one 02 record with the remittance's
// FechaCobro; the lines' own collection dates are not used, nor is m_orden, so no sorting is
// needed.
QStringList TCSBRemesaSEPA::ExportarTexto() const
{
    const QString version = Version();
    const QString acreedor = CampoA(IdentificadorAcreedor(), 35);
    const QDateTime ahora = Ahora();
    QStringList r;
    // Bank and branch are cut from the IBAN by position, after the country and check digits:
    // "ES0012345678..." gives 1234 and 5678. An IBAN with blanks would shift them.
    r << QStringLiteral("01") + version + QStringLiteral("001") + acreedor + Mayus(NombrePresentador, 70) +
             FechaAAAAMMDD(FechaPresentacion) +
             CampoA(IdentificadorMensaje(QStringLiteral("PRE"), FechaPresentacion, ahora.time(), Sufijo), 35) +
             CampoA(IBANPresentador.mid(4, 4), 4) + CampoA(IBANPresentador.mid(8, 4), 4) + Blancos(434);
    r << QStringLiteral("02") + version + QStringLiteral("002") + acreedor + FechaAAAAMMDD(FechaCobro) +
             Mayus(NombrePresentador, 70) + Mayus(DomicilioPresentador, 50) +
             Mayus(CPostalPresentador + u' ' + PoblacionPresentador, 50) + Mayus(ProvinciaPresentador, 40) +
             CampoA(PaisPresentador, 2) + CampoA(IBANPresentador, 34) + Blancos(301);
    // Added in whole cents, line by line, so the totals need no rounding of their own.
    qint64 centimos = 0;
    for (const auto& l : m_lineas) {
        // The widths add up to 600; a field widened here must be taken from the blanks, or the
        // fields behind it move.
        r << QStringLiteral("03") + version + QStringLiteral("003") +
                 CampoA(ReferenciaVencimiento(l->Documento, l->NumeroVto), 35) + CampoA(l->ReferenciaMandato, 35) +
                 CampoA(l->TipoAdeudo, 4) + QStringLiteral("TRAD") + CampoImporte(l->Importe, 11) +
                 FechaAAAAMMDD(l->FechaFirmaMandato) + CampoA(l->BIC, 11) + Mayus(l->Nombre, 70) +
                 Mayus(l->Domicilio, 50) + Mayus(l->CPostal + u' ' + l->Poblacion, 50) + Blancos(40) +
                 CampoA(l->Pais, 2) + Blancos(1) + Blancos(36) + Blancos(35) + QStringLiteral("A") +
                 CampoA(l->IBAN, 34) + Blancos(4) + Mayus(l->Concepto, 140) + Blancos(19);
        centimos += Centimos(l->Importe);
    }
    const int n = Count();
    const QString suma = CampoN(centimos, 17);
    // The record count covers the 02, the debits and this record: 3 debits give 5.
    r << QStringLiteral("04") + acreedor + FechaAAAAMMDD(FechaCobro) + suma + CampoN(n, 8) + CampoN(n + 2, 10) +
             Blancos(520);
    // Counts itself on top of those: 6 for the same 3 debits.
    r << QStringLiteral("05") + acreedor + suma + CampoN(n, 8) + CampoN(n + 3, 10) + Blancos(528);
    // Adds the 01 record and itself, hence 5: 3 debits give 8, the size of the whole list.
    r << QStringLiteral("99") + suma + CampoN(n, 8) + CampoN(n + 5, 10) + Blancos(563);
    // Checks the widths in debug builds; in a release build Q_ASSERT does nothing.
    for (const QString& line : r) Q_ASSERT(line.size() == 600);
    return r;
}

// Takes the full name of the file. Without lines or name it stops before anything is built or
// written. It is not const because the XML way sorts the lines into m_orden.
void TCSBRemesaSEPA::GenerarFichero(const QString& fileName, bool preguntar)
{
    if (m_lineas.empty()) throw EStop(QStringLiteral("TCSBRemesaSEPA: No Hay Lineas para Exportar"));
    if (fileName.trimmed().isEmpty())
        throw EStop(QStringLiteral("TCSBRemesaSEPA: No se ha indicado el fichero de destino."));
    // The XML is one text with its own line breaks, the flat file a list of records without line
    // ends, hence the two writers.
    if (FormatoXML)
        EscribirTexto(fileName, ExportarXML(), preguntar, true);
    else
        EscribirFichero(fileName, ExportarTexto(), preguntar, true);
}

} // namespace portfolio
