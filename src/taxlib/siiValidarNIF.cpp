/*
 * Asks two web services whether a tax number is valid: the Spanish tax agency's, which takes
 * number and name, and the European VIES, which takes country and number. Each constructor sets
 * the address and port; a check then builds an envelope, sends it through Call, and reads the
 * verdict from the first element of the answer's body. The name handed back is cleared first, so
 * it stays empty when the check fails or raises.
 */
#include "taxlib/siiValidarNIF.h"

#include "framework/data/kxExceptions.h"
#include "taxlib/siiSoap.h"

#include <QXmlStreamWriter>

namespace taxlib {

namespace {

// Namespaces are compared as plain strings, so the scheme written here is part of the name.
const QString kNsVNifEnt =
    QStringLiteral("http://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/burt/jdit/ws/VNifV2Ent.xsd");
const QString kNsVies = QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat:types");

QString Address(const char* variable, const char* fallback)
{
    const QString env = qEnvironmentVariable(variable);
    // A variable that is unset and one that is set but empty both give the fallback.
    return env.isEmpty() ? QString::fromLatin1(fallback) : env;
}

// A SOAP 1.1 envelope around one element of the namespace with text children.
QByteArray Envelope(const QString& ns, const QString& element, const QString& inner,
                    std::initializer_list<std::pair<const char*, QString>> children)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument(QStringLiteral("1.0"));
    // Written before any element is open, so both declarations land on the Envelope that follows.
    w.writeNamespace(kNsSoapEnv, QStringLiteral("soapenv"));
    w.writeNamespace(ns, QStringLiteral("ns"));
    w.writeStartElement(kNsSoapEnv, QStringLiteral("Envelope"));
    w.writeStartElement(kNsSoapEnv, QStringLiteral("Body"));
    w.writeStartElement(ns, element);
    // With no inner name the children go directly under element, as checkVat needs.
    if (!inner.isEmpty()) w.writeStartElement(ns, inner);
    for (const auto& [name, value] : children) w.writeTextElement(ns, QString::fromLatin1(name), value);
    // Closes whatever is still open, so it serves with or without the inner element.
    w.writeEndDocument();
    return bytes;
}

} // namespace

TSIIValidarNIF::TSIIValidarNIF()
{
    URL = Address("KX_VNIF_URL", "https://www1.agenciatributaria.gob.es/wlpl/BURT-JDIT/ws/VNifV2SOAP");
    PortName = QStringLiteral("VNifPort1");
}

QByteArray TSIIValidarNIF::BuildRequest(const QString& nif, const QString& nombre)
{
    return Envelope(kNsVNifEnt, QStringLiteral("VNifV2Ent"), QStringLiteral("Contribuyente"),
                    {{"Nif", nif}, {"Nombre", nombre}});
}

bool TSIIValidarNIF::ValidarNIF(const QString& nif, const QString& nombre, QString& nombreSII)
{
    nombreSII.clear();
    std::unique_ptr<TXmlNode> answer;
    try {
        answer = ReadSoapBody(Call(BuildRequest(nif, nombre)));
    } catch (const EkxBase& e) {
        // Adds the context to a failure in the call or in reading its answer, a SOAP fault
        // included.
        throw EkxException(QStringLiteral("Error llamando al Servicio de hacienda para Validar un NIF ") + e.Message());
    }
    bool found = false;
    for (const TXmlNode* c : answer->All(QStringLiteral("Contribuyente"))) {
        // The whole text must match, apart from case, so "NO IDENTIFICADO" does not count. With
        // several matches the last one's name stays.
        if (c->ChildText(QStringLiteral("Resultado")).compare(QStringLiteral("IDENTIFICADO"), Qt::CaseInsensitive) == 0) {
            nombreSII = c->ChildText(QStringLiteral("Nombre"));
            found = true;
        }
    }
    return found;
}

TSIIValidarNIF_IVA::TSIIValidarNIF_IVA()
{
    URL = Address("KX_VIES_URL", "https://ec.europa.eu/taxation_customs/vies/services/checkVatService");
    PortName = QStringLiteral("checkVatPort");
}

QByteArray TSIIValidarNIF_IVA::BuildRequest(const QString& nif)
{
    // "FR123" is sent as country "FR" and number "123". A text of two characters or fewer gives an
    // empty number.
    return Envelope(kNsVies, QStringLiteral("checkVat"), QString(),
                    {{"countryCode", nif.left(2)}, {"vatNumber", nif.mid(2, 255)}});
}

bool TSIIValidarNIF_IVA::ValidarNIF_IVA(const QString& nif, const QString&, QString& nombreOficial)
{
    nombreOficial.clear();
    // Errors pass to the caller as they are, without the added context of ValidarNIF.
    const std::unique_ptr<TXmlNode> answer = ReadSoapBody(Call(BuildRequest(nif), false));
    // A missing valid element reads as "" and so counts as not valid.
    if (answer->ChildText(QStringLiteral("valid")).trimmed() != u"true") return false;
    nombreOficial = answer->ChildText(QStringLiteral("name"));
    return true;
}

} // namespace taxlib
