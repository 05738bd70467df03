// The tree of an answer: its nodes in one arena, read by a quick reader
// of the plain form answers come in, or by QXmlStreamReader.
#include "taxlib/siiSoap.h"

#include "framework/data/kxExceptions.h"

#include <QXmlStreamReader>

#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace taxlib {

// The nodes of one tree, freed together.
struct TXmlArena {
    // A deque keeps its elements in place as it grows at the end, so the pointers between nodes
    // stay valid; a vector would move them.
    std::deque<TXmlNode> Nodes;
    TXmlNode* New() { return &Nodes.emplace_back(); }
};

// Defined here, where TXmlArena is complete: the unique_ptr member cannot destroy a type that is
// only declared, as it is in the header.
TXmlNode::TXmlNode() = default;
TXmlNode::~TXmlNode() = default;

const TXmlNode* TXmlNode::Child(QStringView name) const
{
    for (const TXmlNode* c = FirstChild; c; c = c->NextSibling)
        if (c->Name == name) return c;
    return nullptr;
}

QString TXmlNode::ChildText(QStringView name) const
{
    const TXmlNode* c = Child(name);
    return c ? c->Text : QString();
}

const TXmlNode* TXmlNode::Path(QStringView path) const
{
    const TXmlNode* node = this;
    qsizetype from = 0;
    for (;;) {
        const qsizetype slash = path.indexOf(u'/', from);
        // A length of -1 takes the rest of the path. For "a/b" the first round looks up "a" and
        // sets from to 2; the second finds no slash, looks up "b" and returns it.
        node = node->Child(path.mid(from, slash < 0 ? -1 : slash - from));
        if (!node || slash < 0) return node;
        from = slash + 1;
    }
}

QString TXmlNode::PathText(QStringView path) const
{
    const TXmlNode* n = Path(path);
    return n ? n->Text : QString();
}

std::vector<const TXmlNode*> TXmlNode::All(QStringView name) const
{
    // The pointers lead into the arena, so they last as long as the head that holds it.
    std::vector<const TXmlNode*> out;
    for (const TXmlNode* c = FirstChild; c; c = c->NextSibling)
        if (c->Name == name) out.push_back(c);
    return out;
}

namespace {

// Appends children in document order.
struct TXmlTreeBuilder {
    TXmlArena& arena;
    struct TOpen {
        TXmlNode* node;
        // The latest child appended, kept so that adding a sibling needs no walk along the list.
        TXmlNode* last;
    };
    // The bottom entry is the nameless root and is not popped, so a size of 1 means the reader is
    // outside the document's element.
    std::vector<TOpen> open;

    TXmlTreeBuilder(TXmlArena& a, TXmlNode* root) : arena(a) { open.push_back({root, nullptr}); }
    // Links a new node under the innermost open element but does not open it; the caller pushes it
    // when an end tag is to follow.
    TXmlNode* Append()
    {
        TXmlNode* node = arena.New();
        TOpen& parent = open.back();
        if (parent.last) parent.last->NextSibling = node;
        else parent.node->FirstChild = node;
        parent.last = node;
        return node;
    }
};

std::unique_ptr<TXmlNode> HeadOf(std::unique_ptr<TXmlArena> arena, TXmlNode* root)
{
    // The root node lives inside the arena. Were it to hold the arena, the two would keep each
    // other alive, so a separate node outside becomes the owner.
    auto head = std::make_unique<TXmlNode>();
    head->FirstChild = root->FirstChild;
    head->Arena = std::move(arena);
    return head;
}

bool XmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// ASCII only: a byte of a multi-byte UTF-8 sequence falls in none of these ranges, whether char is
// signed or not.
bool XmlNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool XmlNameChar(char c) { return XmlNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
// A character XML 1.0 allows in a document.
bool XmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The caller has already checked the character with XmlChar. As an example, U+00E9 takes the
// second branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The plain form only: UTF-8 without a byte-order mark, an optional XML
// declaration of version 1.0, then one element with ASCII names,
// attributes of ASCII text without references, and text with the five
// named entities and character references; nothing else (no comment,
// CDATA section, processing instruction or document type). Anything the
// reader does not take for certain well formed it leaves to the stream
// reader: Read gives false, whatever it has built.
class TQuickXmlReader {
public:
    // The reader keeps pointers and views into the bytes of xml, so xml must outlive it and stay
    // unchanged.
    TQuickXmlReader(const QByteArray& xml, TXmlArena& arena, TXmlNode* root)
        : m_p(xml.constData()), m_end(xml.constData() + xml.size()), m_tree(arena, root)
    {
    }

    bool Read()
    {
        if (!Declaration()) return false;
        bool root = false;
        while (m_p < m_end) {
            if (*m_p != '<') {
                // Text moves at least one byte on, since the current one is not '<', so the loop
                // makes progress. White space around the top element comes this way too.
                if (!Text()) return false;
                continue;
            }
            ++m_p;
            if (m_p == m_end) return false;
            if (*m_p == '/') {
                if (!EndTag()) return false;
            } else {
                // A second element at the top is not well formed.
                if (m_tree.open.size() == 1 && root) return false;
                if (!StartTag()) return false;
                root = true;
            }
        }
        // Needs an element to have been seen and each one to be closed again.
        return root && m_tree.open.size() == 1;
    }

private:
    struct TName {
        // Views into the document, so reading a name copies nothing.
        std::string_view Prefix, Local, Qualified;
    };
    struct TAttribute {
        TName Name;
        std::string_view Value;
    };

    const char* m_p;
    const char* m_end;
    TXmlTreeBuilder m_tree;
    // The qualified name and the declared prefixes before it, of each open element.
    struct TScope {
        std::string_view Qualified;
        size_t Prefixes;
    };
    // Pushed and popped together with m_tree.open, which holds one entry more, the root.
    std::vector<TScope> m_scopes;
    // One flat list for all open elements; an end tag cuts it back to the length noted in its
    // scope.
    std::vector<std::string_view> m_prefixes;
    std::vector<TAttribute> m_attributes;
    // One QString for each distinct name, so the repeated elements of a long answer share their
    // name's data.
    std::unordered_map<std::string_view, QString> m_names;
    std::string m_buffer;

    bool Starts(const char* text) const
    {
        const size_t n = std::strlen(text);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }
    bool SkipSpace()
    {
        const char* from = m_p;
        while (m_p < m_end && XmlSpace(*m_p)) ++m_p;
        return m_p != from;
    }
    bool NCName(std::string_view& out)
    {
        const char* from = m_p;
        if (m_p == m_end || !XmlNameStart(*m_p)) return false;
        while (m_p < m_end && XmlNameChar(*m_p)) ++m_p;
        out = std::string_view(from, size_t(m_p - from));
        // A name going on in other letters is left to the stream reader.
        return m_p == m_end || static_cast<unsigned char>(*m_p) < 0x80;
    }
    bool Name(TName& name)
    {
        const char* from = m_p;
        std::string_view first;
        if (!NCName(first)) return false;
        if (m_p < m_end && *m_p == ':') {
            ++m_p;
            // What was read so far turns out to be the prefix. A second colon, as in a:b:c, makes
            // Name fail.
            name.Prefix = first;
            if (!NCName(name.Local)) return false;
            if (m_p < m_end && *m_p == ':') return false;
        } else {
            name.Prefix = {};
            name.Local = first;
        }
        name.Qualified = std::string_view(from, size_t(m_p - from));
        return true;
    }
    bool Declared(std::string_view prefix) const
    {
        // It is enough that the prefix is declared; the namespace it stands for is not kept, as
        // the tree holds local names.
        for (auto it = m_prefixes.rbegin(); it != m_prefixes.rend(); ++it)
            if (*it == prefix) return true;
        return false;
    }
    // A quoted value of printable ASCII without '<' or a reference.
    bool Quoted(std::string_view& value)
    {
        if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) return false;
        // The value ends at the same kind of quote that opened it; the other kind may stand
        // inside.
        const char quote = *m_p++;
        const char* from = m_p;
        for (; m_p < m_end && *m_p != quote; ++m_p) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '<' || c == '&' || c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
        }
        if (m_p == m_end) return false;
        value = std::string_view(from, size_t(m_p - from));
        ++m_p;
        return true;
    }
    bool Equals()
    {
        SkipSpace();
        if (m_p == m_end || *m_p != '=') return false;
        ++m_p;
        SkipSpace();
        return true;
    }

    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>, or none.
    bool Declaration()
    {
        if (Starts("\xEF\xBB\xBF")) return false;
        if (!Starts("<?")) return true;
        // The space after "<?xml" tells the declaration from a processing instruction whose name
        // merely starts the same way, such as <?xml-stylesheet.
        if (!Starts("<?xml") || m_end - m_p < 6 || !XmlSpace(m_p[5])) return false;
        m_p += 5;
        // The last part accepted: 1 version, 2 encoding, 3 standalone. It can only grow, so order
        // and uniqueness follow: version then standalone goes 0, 1, 3, and an encoding after that
        // is refused.
        int step = 0;
        for (;;) {
            const bool space = SkipSpace();
            if (Starts("?>")) {
                m_p += 2;
                return step > 0;
            }
            // White space may be absent before "?>" but must precede each part.
            if (!space) return false;
            std::string_view name, value;
            if (!NCName(name) || !Equals() || !Quoted(value)) return false;
            if (step == 0 && name == "version" && value == "1.0") {
                step = 1;
            } else if (step == 1 && name == "encoding" && value.size() == 5 &&
                       QByteArrayView(value.data(), 5).compare("UTF-8", Qt::CaseInsensitive) == 0) {
                step = 2;
            } else if (step >= 1 && step < 3 && name == "standalone" && (value == "yes" || value == "no")) {
                step = 3;
            } else {
                return false;
            }
        }
    }

    const QString& Intern(std::string_view local)
    {
        // Names got here through NCName, so they are ASCII and Latin-1 conversion is exact. The
        // reference stays good when the map grows, as unordered_map does not move its elements.
        auto it = m_names.find(local);
        if (it == m_names.end())
            it = m_names.emplace(local, QString::fromLatin1(local.data(), qsizetype(local.size()))).first;
        return it->second;
    }

    bool StartTag()
    {
        TName name;
        if (!Name(name)) return false;
        // All attributes are gathered before any prefix is checked, because a tag may use a prefix
        // ahead of its declaration, as in <a:x a:y="1" xmlns:a="u">.
        m_attributes.clear();
        bool empty = false;
        for (;;) {
            const bool space = SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>') return false;
                m_p += 2;
                empty = true;
                break;
            }
            // Attributes must be set apart by white space: a="1"b="2" is refused.
            if (!space) return false;
            TAttribute a;
            if (!Name(a.Name) || !Equals() || !Quoted(a.Value)) return false;
            m_attributes.push_back(a);
        }
        // The length to return to when the element closes, which takes its own declarations out of
        // scope.
        const size_t before = m_prefixes.size();
        for (size_t i = 0; i < m_attributes.size(); ++i) {
            const TName& n = m_attributes[i].Name;
            for (size_t j = 0; j < i; ++j) {
                const TName& o = m_attributes[j].Name;
                // The same name twice, or perhaps the same namespace under two prefixes.
                if (o.Qualified == n.Qualified || (!o.Prefix.empty() && !n.Prefix.empty() && o.Local == n.Local)) return false;
            }
            // A plain xmlns="..." has no prefix, so it passes as an ordinary attribute and adds
            // nothing to the list.
            if (n.Prefix == "xmlns") {
                if (n.Local == "xml" || n.Local == "xmlns" || m_attributes[i].Value.empty()) return false;
                m_prefixes.push_back(n.Local);
            }
        }
        for (const TAttribute& a : m_attributes)
            if (!a.Name.Prefix.empty() && a.Name.Prefix != "xmlns" && a.Name.Prefix != "xml" && !Declared(a.Name.Prefix))
                return false;
        // Checked after the tag's own declarations were added, so an element may declare the
        // prefix it bears.
        if (!name.Prefix.empty() && (name.Prefix == "xml" || name.Prefix == "xmlns" || !Declared(name.Prefix))) return false;

        // Reached when the whole tag has passed its checks. The attributes end here: the tree does
        // not keep them.
        TXmlNode* node = m_tree.Append();
        node->Name = Intern(name.Local);
        if (empty) {
            // No end tag will come for <a/>, so its prefixes go at once and neither stack is
            // pushed.
            m_prefixes.resize(before);
        } else {
            m_tree.open.push_back({node, nullptr});
            m_scopes.push_back({name.Qualified, before});
        }
        return true;
    }

    bool EndTag()
    {
        ++m_p; // '/'
        TName name;
        if (!Name(name)) return false;
        SkipSpace();
        if (m_p == m_end || *m_p != '>') return false;
        ++m_p;
        // Tags match by qualified name, prefix included. The empty check also keeps a stray end
        // tag from popping the root off m_tree.open.
        if (m_scopes.empty() || m_scopes.back().Qualified != name.Qualified) return false;
        m_prefixes.resize(m_scopes.back().Prefixes);
        m_scopes.pop_back();
        m_tree.open.pop_back();
        return true;
    }

    // A reference after '&': its character appended to m_buffer.
    bool Reference(const char*& p, const char* end)
    {
        // Moves p only on a match, so the alternatives tried one after another start from the same
        // place.
        const auto named = [&](const char* text, char c) {
            const size_t n = std::strlen(text);
            if (size_t(end - p) < n || std::memcmp(p, text, n) != 0) return false;
            p += n;
            m_buffer += c;
            return true;
        };
        if (p < end && *p == '#') {
            ++p;
            const bool hex = p < end && *p == 'x';
            if (hex) ++p;
            char32_t value = 0;
            int digits = 0;
            for (; p < end && *p != ';'; ++p, ++digits) {
                const char c = *p;
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                // At most eight digits, leading zeros included: eight hexadecimal ones just fill
                // 32 bits and eight decimal ones stay below that, so value cannot overflow.
                if (d < 0 || digits >= 8) return false;
                // For "#x20AC;" value goes 2, 0x20, 0x20A, 0x20AC; for "#65;" it goes 6, 65.
                value = value * (hex ? 16 : 10) + char32_t(d);
            }
            // Refuses a missing ';', a reference without digits, and a character XML does not
            // allow, such as 0 or half a surrogate pair.
            if (p == end || digits == 0 || !XmlChar(value)) return false;
            ++p;
            AppendUtf8(m_buffer, value);
            return true;
        }
        return named("lt;", '<') || named("gt;", '>') || named("amp;", '&') || named("quot;", '"') || named("apos;", '\'');
    }

    // The text up to the next '<': joined to the open element's text
    // unless it is white space only (a reference is never white space).
    bool Text()
    {
        const void* lt = std::memchr(m_p, '<', size_t(m_end - m_p));
        const char* end = lt ? static_cast<const char*>(lt) : m_end;
        const char* from = m_p;
        // The first pass only classifies: space while nothing but white space was seen, plain
        // while the bytes can be taken as they stand. A reference, a byte from 0x80 up or a
        // carriage return ends plain.
        bool space = true, plain = true;
        for (const char* q = from; q < end; ++q) {
            const auto c = static_cast<unsigned char>(*q);
            if (c == ' ' || c == '\t' || c == '\n') continue;
            if (c == '\r') {
                plain = false;
                continue;
            }
            space = false;
            if (c >= 0x20 && c < 0x80 && c != '&' && c != '>') continue;
            if (c == '>') {
                // XML does not allow "]]>" in text; a lone '>' is accepted.
                if (q - from >= 2 && q[-1] == ']' && q[-2] == ']') return false;
                continue;
            }
            if (c < 0x20) return false;
            plain = false;
        }
        // Set before the returns below, so Read goes on at the '<' or at the end of the document.
        m_p = end;
        // Text outside the element is not well formed, nor a document ending inside it.
        if (m_tree.open.size() == 1) return space;
        if (!lt) return false;
        if (space) return true;
        QString text;
        if (plain) {
            // Plain text is pure ASCII, so it needs neither the buffer nor UTF-8 decoding.
            text = QString::fromLatin1(from, qsizetype(end - from));
        } else {
            m_buffer.clear();
            for (const char* q = from; q < end;) {
                const char c = *q++;
                if (c == '&') {
                    // Moves q past the ';'. The character goes straight to the buffer, so a
                    // carriage return written as &#13; is kept and not turned into a line feed.
                    if (!Reference(q, end)) return false;
                } else if (c == '\r') {
                    // A line break as the stream reader gives it: CR LF and CR alone are LF.
                    m_buffer += '\n';
                    if (q < end && *q == '\n') ++q;
                } else {
                    // Bytes of multi-byte characters pass one at a time and are decoded together
                    // below.
                    m_buffer += c;
                }
            }
            text = QString::fromUtf8(m_buffer.data(), qsizetype(m_buffer.size()));
            // Bytes that are not UTF-8 come out as replacement characters: those, and
            // the characters XML leaves out, are the stream reader's to judge.
            for (const QChar ch : std::as_const(text))
                if (ch.unicode() == 0xFFFD || ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF) return false;
        }
        TXmlNode* node = m_tree.open.back().node;
        // Text broken up by child elements is joined: in <a>x<b/>y</a> the text of a becomes "xy".
        if (node->Text.isEmpty()) node->Text = std::move(text);
        else node->Text += text;
        return true;
    }
};

} // namespace

namespace xmltree {

std::unique_ptr<TXmlNode> ReadQuick(const QByteArray& xml)
{
    auto arena = std::make_unique<TXmlArena>();
    TXmlNode* root = arena->New();
    TQuickXmlReader reader(xml, *arena, root);
    // A half-built tree is dropped here with its arena, and the caller starts afresh with the
    // other reader.
    if (!reader.Read()) return nullptr;
    return HeadOf(std::move(arena), root);
}

std::unique_ptr<TXmlNode> ReadStream(const QByteArray& xml)
{
    auto arena = std::make_unique<TXmlArena>();
    TXmlNode* root = arena->New();
    TXmlTreeBuilder tree(*arena, root);
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TXmlNode* node = tree.Append();
            node->Name = reader.name().toString();
            tree.open.push_back({node, nullptr});
        } else if (token == QXmlStreamReader::EndElement) {
            // The guard keeps the root at the bottom, so open.back() is valid throughout.
            if (tree.open.size() > 1) tree.open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            // Pieces of white space alone are dropped, as the quick reader drops them, to keep
            // both trees the same.
            tree.open.back().node->Text += reader.text();
        }
    }
    // atEnd is true after an error as well, so the end of the loop does not yet mean the document
    // was read whole.
    if (reader.hasError())
        throw EkxException(QStringLiteral("Respuesta no válida: ") + reader.errorString());
    return HeadOf(std::move(arena), root);
}

} // namespace xmltree

std::unique_ptr<TXmlNode> ReadXmlTree(const QByteArray& xml)
{
    // A malformed document gets nullptr here and is read again by the stream reader, which
    // supplies the reason for the exception.
    if (std::unique_ptr<TXmlNode> quick = xmltree::ReadQuick(xml)) return quick;
    return xmltree::ReadStream(xml);
}

} // namespace taxlib
