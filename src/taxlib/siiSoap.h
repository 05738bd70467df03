// What the library's SOAP bindings share: the agency's namespaces, a
// writer of document/literal SOAP 1.1 requests in UTF-8 over
// QXmlStreamWriter, and a small tree of an answer's elements read with
// QXmlStreamReader, by local name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>
#include <memory>
#include <vector>

namespace taxlib {

// The agency's schema namespaces (their published locations).
extern const QString kNsSoapEnv;
extern const QString kNsSii;    // SuministroInformacion.xsd
extern const QString kNsSiiLR;  // SuministroLR.xsd
extern const QString kNsSiiLRC; // ConsultaLR.xsd

// Writes <soapenv:Envelope><soapenv:Body> ... with the agency's prefixes
// declared on the envelope; Finish closes both and gives the bytes. The
// bytes are those QXmlStreamWriter writes for the same calls (the UTF-8
// declaration, "<a></a>" for an empty text, "<a/>" for an element closed
// without content, texts escaped as it escapes them), written straight
// into one buffer. An element's namespace is one of the four above; a text
// holding a character XML cannot carry raises (QXmlStreamWriter would write
// a broken document).
class TSoapWriter {
public:
    TSoapWriter();
    void Start(const QString& ns, const QString& name);
    void End();
    void Text(const QString& ns, const QString& name, const QString& value);
    // An element without a namespace prefix (bare start tag).
    void StartBare(const QString& name);
    void TextBare(const QString& name, const QString& value);
    QByteArray Finish();

private:
    void Open(const QByteArray& prefix, const QString& name);
    void CloseStartTag();
    void Escaped(const QString& text);

    QByteArray m_bytes;
    std::vector<QByteArray> m_open; // the qualified names of the open elements
    bool m_inStartTag = false;
};

// One element of an answer: its local name, its text and its children.
struct TXmlNode {
    QString Name;
    QString Text;
    std::vector<std::unique_ptr<TXmlNode>> Children;

    // The first child of that local name; nullptr when none.
    const TXmlNode* Child(const QString& name) const;
    // The text of the first child of that name ("" when none).
    QString ChildText(const QString& name) const;
    // The node at the end of a "/"-separated path of children; nullptr when none.
    const TXmlNode* Path(const QString& path) const;
    QString PathText(const QString& path) const;
    // Every child of that local name, in order.
    std::vector<const TXmlNode*> All(const QString& name) const;
};

// The first child of the SOAP body of an answer. A SOAP fault raises its
// faultstring; a text that is not such an envelope raises too.
std::unique_ptr<TXmlNode> ReadSoapBody(const QByteArray& answer);

} // namespace taxlib
