#include "taxlib/siiSoap.h"

#include "framework/data/kxExceptions.h"

#include <QXmlStreamReader>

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

const TXmlNode* TXmlNode::Child(const QString& name) const
{
    for (const auto& c : Children)
        if (c->Name == name) return c.get();
    return nullptr;
}

QString TXmlNode::ChildText(const QString& name) const
{
    const TXmlNode* c = Child(name);
    return c ? c->Text : QString();
}

const TXmlNode* TXmlNode::Path(const QString& path) const
{
    const TXmlNode* node = this;
    for (const QStringView part : QStringView(path).split(u'/')) {
        node = node->Child(part.toString());
        if (!node) return nullptr;
    }
    return node;
}

QString TXmlNode::PathText(const QString& path) const
{
    const TXmlNode* n = Path(path);
    return n ? n->Text : QString();
}

std::vector<const TXmlNode*> TXmlNode::All(const QString& name) const
{
    std::vector<const TXmlNode*> out;
    for (const auto& c : Children)
        if (c->Name == name) out.push_back(c.get());
    return out;
}

std::unique_ptr<TXmlNode> ReadSoapBody(const QByteArray& answer)
{
    QXmlStreamReader reader(answer);
    auto root = std::make_unique<TXmlNode>();
    std::vector<TXmlNode*> stack{root.get()};
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto node = std::make_unique<TXmlNode>();
            node->Name = reader.name().toString();
            TXmlNode* raw = node.get();
            stack.back()->Children.push_back(std::move(node));
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            stack.pop_back();
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            stack.back()->Text += reader.text();
        }
    }
    if (reader.hasError())
        throw EkxException(QStringLiteral("Respuesta no válida: ") + reader.errorString());
    const TXmlNode* envelope = root->Child(QStringLiteral("Envelope"));
    const TXmlNode* body = envelope ? envelope->Child(QStringLiteral("Body")) : nullptr;
    if (!body || body->Children.empty()) throw EkxException(QStringLiteral("Respuesta no válida: sin cuerpo SOAP"));
    if (const TXmlNode* fault = body->Child(QStringLiteral("Fault"))) {
        const QString text = fault->ChildText(QStringLiteral("faultstring"));
        throw EkxException(text.isEmpty() ? fault->ChildText(QStringLiteral("faultcode")) : text);
    }
    std::unique_ptr<TXmlNode> first = std::move(const_cast<TXmlNode*>(body)->Children.front());
    return first;
}

} // namespace taxlib
