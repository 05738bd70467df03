#include "taxlib/siiSoap.h"

#include "framework/data/kxExceptions.h"

namespace taxlib {

namespace {
const QString kSchemas =
    QStringLiteral("https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/");
}

const QString kNsSoapEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kNsSii = kSchemas + QStringLiteral("SuministroInformacion.xsd");
const QString kNsSiiLR = kSchemas + QStringLiteral("SuministroLR.xsd");
const QString kNsSiiLRC = kSchemas + QStringLiteral("ConsultaLR.xsd");

TSoapWriter::TSoapWriter() : m_writer(&m_bytes)
{
    m_writer.writeStartDocument(QStringLiteral("1.0"));
    m_writer.writeNamespace(kNsSoapEnv, QStringLiteral("soapenv"));
    m_writer.writeNamespace(kNsSiiLR, QStringLiteral("siiLR"));
    m_writer.writeNamespace(kNsSiiLRC, QStringLiteral("siiLRC"));
    m_writer.writeNamespace(kNsSii, QStringLiteral("sii"));
    m_writer.writeStartElement(kNsSoapEnv, QStringLiteral("Envelope"));
    m_writer.writeEmptyElement(kNsSoapEnv, QStringLiteral("Header"));
    m_writer.writeStartElement(kNsSoapEnv, QStringLiteral("Body"));
}

void TSoapWriter::Start(const QString& ns, const QString& name)
{
    m_writer.writeStartElement(ns, name);
}

void TSoapWriter::End()
{
    m_writer.writeEndElement();
}

void TSoapWriter::Text(const QString& ns, const QString& name, const QString& value)
{
    m_writer.writeTextElement(ns, name, value);
}

void TSoapWriter::StartBare(const QString& name)
{
    m_writer.writeStartElement(name);
}

void TSoapWriter::TextBare(const QString& name, const QString& value)
{
    m_writer.writeTextElement(name, value);
}

QByteArray TSoapWriter::Finish()
{
    m_writer.writeEndDocument();
    return m_bytes;
}

std::unique_ptr<TXmlNode> ReadSoapBody(const QByteArray& answer)
{
    const std::unique_ptr<TXmlNode> root = ReadXmlTree(answer);
    const TXmlNode* envelope = root->Child(u"Envelope");
    const TXmlNode* body = envelope ? envelope->Child(u"Body") : nullptr;
    if (!body || !body->FirstChild) throw EkxException(QStringLiteral("Respuesta no válida: sin cuerpo SOAP"));
    if (const TXmlNode* fault = body->Child(u"Fault")) {
        const QString text = fault->ChildText(u"faultstring");
        throw EkxException(text.isEmpty() ? fault->ChildText(u"faultcode") : text);
    }
    // The first child heads the tree from now on: it takes the arena.
    const TXmlNode* first = body->FirstChild;
    auto head = std::make_unique<TXmlNode>();
    head->Name = first->Name;
    head->Text = first->Text;
    head->FirstChild = first->FirstChild;
    head->Arena = std::move(root->Arena);
    return head;
}

} // namespace taxlib
