// What the library's SOAP bindings share: the agency's namespaces, a
// writer of document/literal SOAP 1.1 requests in UTF-8 that writes the
// bytes itself as QXmlStreamWriter would write them, and a small tree of an
// answer's elements by local name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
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

struct TXmlArena;

// One element of an answer: its local name, its text (the pieces of text
// directly inside it that are not only white space, joined) and its
// children. The nodes of a tree live in one arena, which the node at the
// head of the tree holds; the others hold none.
struct TXmlNode {
    QString Name;
    QString Text;
    // The first child and the next sibling, in document order.
    const TXmlNode* FirstChild = nullptr;
    const TXmlNode* NextSibling = nullptr;
    std::unique_ptr<TXmlArena> Arena;

    TXmlNode();
    ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // The first child of that local name; nullptr when none.
    const TXmlNode* Child(QStringView name) const;
    // The text of the first child of that name ("" when none).
    QString ChildText(QStringView name) const;
    // The node at the end of a "/"-separated path of children; nullptr when none.
    const TXmlNode* Path(QStringView path) const;
    QString PathText(QStringView path) const;
    // Every child of that local name, in order.
    std::vector<const TXmlNode*> All(QStringView name) const;
};

// The tree of a whole document under a node without a name. A document in
// the plain form the agency answers in (UTF-8; elements, attributes and
// text, with the five named entities and character references) is read by
// a quick reader of its own; any other goes through QXmlStreamReader. Both
// give the same tree; a document that is not well formed raises
// "Respuesta no válida: " + QXmlStreamReader's reason.
std::unique_ptr<TXmlNode> ReadXmlTree(const QByteArray& xml);

// The two readers, for the tests that hold them to the same trees: the
// quick one gives nullptr for a document it leaves to the other.
namespace xmltree {
std::unique_ptr<TXmlNode> ReadQuick(const QByteArray& xml);
std::unique_ptr<TXmlNode> ReadStream(const QByteArray& xml);
} // namespace xmltree

// The first child of the SOAP body of an answer. A SOAP fault raises its
// faultstring; a text that is not such an envelope raises too.
std::unique_ptr<TXmlNode> ReadSoapBody(const QByteArray& answer);

} // namespace taxlib
