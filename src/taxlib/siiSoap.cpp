/*
 * Turns a sequence of element calls into the bytes of a SOAP request, and an answer's bytes into
 * the tree of its payload. The writer shares one buffer, a stack of open names and a flag saying
 * the latest start tag still lacks its '>'; whatever is written next settles that flag first. The
 * constructor opens Envelope and Body, callers add elements in document order, and Finish comes
 * last. Reading parses the answer, raises a fault as an exception and hands back the body's first
 * element.
 */
#include "taxlib/siiSoap.h"

#include "framework/data/kxExceptions.h"

namespace taxlib {

namespace {
// Must stay above the names built from it: globals of one source file are initialised in order of
// definition.
const QString kSchemas =
    QStringLiteral("https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/");
}

const QString kNsSoapEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kNsSii = kSchemas + QStringLiteral("SuministroInformacion.xsd");
const QString kNsSiiLR = kSchemas + QStringLiteral("SuministroLR.xsd");
const QString kNsSiiLRC = kSchemas + QStringLiteral("ConsultaLR.xsd");

namespace {

// The prefix of one of the agency's namespaces, as declared on the envelope.
const QByteArray& PrefixOf(const QString& ns)
{
    // These prefixes must match the ones the constructor declares on the envelope; they are static
    // because a reference to them is returned.
    static const QByteArray soapenv("soapenv"), siiLR("siiLR"), siiLRC("siiLRC"), sii("sii");
    if (ns == kNsSii) return sii;
    if (ns == kNsSiiLR) return siiLR;
    if (ns == kNsSiiLRC) return siiLRC;
    if (ns == kNsSoapEnv) return soapenv;
    // Thrown before Open runs, so a refused namespace leaves the buffer and the stack as they
    // were.
    throw EkxException(QStringLiteral("Espacio de nombres no declarado en la petición: ") + ns);
}

} // namespace

TSoapWriter::TSoapWriter()
{
    m_bytes.reserve(1 << 16);
    m_bytes += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"";
    m_bytes += kNsSoapEnv.toUtf8();
    m_bytes += "\" xmlns:siiLR=\"";
    m_bytes += kNsSiiLR.toUtf8();
    m_bytes += "\" xmlns:siiLRC=\"";
    m_bytes += kNsSiiLRC.toUtf8();
    m_bytes += "\" xmlns:sii=\"";
    m_bytes += kNsSii.toUtf8();
    // Body is left without its '>' and flagged as pending, so a request with no elements ends as
    // <soapenv:Body/>.
    m_bytes += "\"><soapenv:Header/><soapenv:Body";
    m_open.push_back(QByteArrayLiteral("soapenv:Envelope"));
    m_open.push_back(QByteArrayLiteral("soapenv:Body"));
    m_inStartTag = true;
}

void TSoapWriter::CloseStartTag()
{
    if (!m_inStartTag) return;
    m_bytes += '>';
    m_inStartTag = false;
}

void TSoapWriter::Open(const QByteArray& prefix, const QString& name)
{
    // The parent's start tag gets its '>' here, once it is known to have content.
    CloseStartTag();
    QByteArray tag;
    tag.reserve(prefix.size() + name.size() + 1);
    if (!prefix.isEmpty()) {
        tag += prefix;
        tag += ':';
    }
    tag += name.toUtf8();
    m_bytes += '<';
    m_bytes += tag;
    m_open.push_back(std::move(tag));
    m_inStartTag = true;
}

void TSoapWriter::Escaped(const QString& text)
{
    // Done even for an empty text, which is why Text gives <a></a> where Start and End give <a/>.
    CloseStartTag();
    // Only markup characters are replaced; the rest goes as UTF-8, in one
    // piece between them. A character XML cannot carry (a control character
    // other than tab and line ends, U+FFFE, U+FFFF, half a surrogate pair)
    // is refused: the request would not be a document.
    qsizetype from = 0;
    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    auto flush = [&](qsizetype to) {
        if (to > from) m_bytes += QStringView(chars + from, to - from).toUtf8();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        const char* entity = nullptr;
        switch (c) {
        case u'<': entity = "&lt;"; break;
        case u'>': entity = "&gt;"; break;
        case u'&': entity = "&amp;"; break;
        case u'"': entity = "&quot;"; break;
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < n && chars[i + 1].isLowSurrogate()) {
                // Steps onto the low half; the loop then moves past the pair, which stays in the
                // pending run.
                ++i;
                continue;
            }
            if ((c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && !QChar::isSurrogate(c) && c < 0xFFFE) continue;
            throw EkxException(QStringLiteral("El texto \"") + text +
                               QStringLiteral("\" de la petición contiene un carácter que XML no admite (U+") +
                               QStringLiteral("%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper() + u')');
        }
        // For "a<b" the run "a" goes out at i = 1, then the entity, and from becomes 2; the last
        // flush writes "b".
        flush(i);
        m_bytes += entity;
        from = i + 1;
    }
    flush(n);
}

void TSoapWriter::Start(const QString& ns, const QString& name)
{
    Open(PrefixOf(ns), name);
}

void TSoapWriter::End()
{
    if (m_open.empty()) return;
    // A pending start tag belongs to the name on top of the stack, so the element had no content
    // and closes itself.
    if (m_inStartTag) {
        m_bytes += "/>";
        m_inStartTag = false;
    } else {
        m_bytes += "</";
        m_bytes += m_open.back();
        m_bytes += '>';
    }
    m_open.pop_back();
}

void TSoapWriter::Text(const QString& ns, const QString& name, const QString& value)
{
    Start(ns, name);
    Escaped(value);
    End();
}

void TSoapWriter::StartBare(const QString& name)
{
    // The envelope declares no default namespace, so a name without a prefix is in no namespace.
    Open(QByteArray(), name);
}

void TSoapWriter::TextBare(const QString& name, const QString& value)
{
    StartBare(name);
    Escaped(value);
    End();
}

QByteArray TSoapWriter::Finish()
{
    while (!m_open.empty()) End();
    // Call Finish once: a further call finds the stack empty and adds another line end.
    m_bytes += '\n';
    return m_bytes;
}

std::unique_ptr<TXmlNode> ReadSoapBody(const QByteArray& answer)
{
    const std::unique_ptr<TXmlNode> root = ReadXmlTree(answer);
    // Elements are matched by local name alone, whatever prefix the server uses.
    const TXmlNode* envelope = root->Child(u"Envelope");
    const TXmlNode* body = envelope ? envelope->Child(u"Body") : nullptr;
    if (!body || !body->FirstChild) throw EkxException(QStringLiteral("Respuesta no válida: sin cuerpo SOAP"));
    if (const TXmlNode* fault = body->Child(u"Fault")) {
        // Falls back to faultcode when faultstring is missing or empty.
        const QString text = fault->ChildText(u"faultstring");
        throw EkxException(text.isEmpty() ? fault->ChildText(u"faultcode") : text);
    }
    // The first child heads the tree from now on: it takes the arena.
    const TXmlNode* first = body->FirstChild;
    // The element itself lives in the arena and cannot be handed out as owned, so a new node takes
    // its name, text and children. NextSibling stays null, which hides the body's other children.
    auto head = std::make_unique<TXmlNode>();
    head->Name = first->Name;
    head->Text = first->Text;
    head->FirstChild = first->FirstChild;
    // Without this move the arena would die with root on return and FirstChild would dangle.
    head->Arena = std::move(root->Arena);
    return head;
}

} // namespace taxlib
