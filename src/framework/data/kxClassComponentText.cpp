/*
 * Turns trees of QObject components into an indented text of object blocks and back, using
 * registries of classes, child lists and property accessors that must be filled first. Writing
 * walks the component tree, collects each component's stored properties and leaves out those equal
 * to the ones of a fresh instance. Reading first parses the whole text into blocks, then creates
 * or reuses components, sets their properties and at the end runs the delayed writes, such as
 * references between components. References that find no target are kept by name until
 * ResolveComponentReferences runs over several roots. The last functions convert colours, fonts
 * and plain values for designs.
 */
#include "framework/data/kxClassComponentText.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxNameRegistry.h"

#include <QHash>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cmath>
#include <map>

// ---------------------------------------------------------------------------
// Values

TkxTextValue TkxTextValue::Integer(int64_t value)
{
    TkxTextValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

TkxTextValue TkxTextValue::Float(double value)
{
    TkxTextValue v;
    v.kind = Kind::Float;
    v.number = value;
    return v;
}

TkxTextValue TkxTextValue::String(const QString& value)
{
    TkxTextValue v;
    v.kind = Kind::String;
    v.text = value;
    return v;
}

TkxTextValue TkxTextValue::Identifier(const QString& value)
{
    TkxTextValue v;
    v.kind = Kind::Identifier;
    v.text = value;
    return v;
}

// Booleans have no kind of their own: they are the identifiers True and False, which is how they
// stand in the text.
TkxTextValue TkxTextValue::Boolean(bool value)
{
    return Identifier(value ? QStringLiteral("True") : QStringLiteral("False"));
}

TkxTextValue TkxTextValue::Set(const QStringList& value)
{
    TkxTextValue v;
    v.kind = Kind::Set;
    v.names = value;
    return v;
}

TkxTextValue TkxTextValue::Binary(const QByteArray& value)
{
    TkxTextValue v;
    v.kind = Kind::Binary;
    v.bytes = value;
    return v;
}

// Lets an Integer stand where a Float is wanted, so 3 can be given for a floating-point property.
// Nothing converts the other way.
std::optional<double> TkxTextValue::ToNumber() const
{
    if (kind == Kind::Integer) return static_cast<double>(integer);
    if (kind == Kind::Float) return number;
    return std::nullopt;
}

// Tells "not a boolean" (no value) apart from false. The case is ignored, so true and TRUE both
// count; the quoted text 'True' has kind String and does not.
std::optional<bool> TkxTextValue::ToBoolean() const
{
    if (kind != Kind::Identifier) return std::nullopt;
    if (text.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// The kind is part of the value: Integer 1 and Float 1.0 differ. Identifiers compare with their
// case, and a Float that holds NaN is not even equal to itself.
bool TkxTextValue::operator==(const TkxTextValue& other) const
{
    if (kind != other.kind) return false;
    switch (kind) {
    case Kind::Integer: return integer == other.integer;
    case Kind::Float: return number == other.number;
    case Kind::String:
    case Kind::Identifier: return text == other.text;
    case Kind::Set: return names == other.names;
    case Kind::Binary: return bytes == other.bytes;
    case Kind::List: return list == other.list;
    case Kind::Collection: return items == other.items;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Registry

namespace kxComponentTextDetail {

// One registered class: the meta-object that identifies it and the factory that makes an instance
// under a given parent.
struct TClassEntry {
    const QMetaObject* meta = nullptr;
    TkxComponentFactory factory;
};

// The children and properties tables are keyed by meta-object and searched up the chain of base
// classes, so a registration for a base class serves its descendants too. Class entries are not
// inherited.
struct TRegistry {
    QHash<QString, TClassEntry> classes; // by lower-case class name
    QHash<const QMetaObject*, TkxComponentChildren> children;
    QHash<const QMetaObject*, std::vector<TkxPropertyAccess>> properties;
};

TRegistry& Registry()
{
    // Built on the first call, so code that registers classes during static initialisation finds
    // it ready, whatever the order of the translation units.
    static TRegistry registry;
    return registry;
}

// Ignores case, because the keys are stored in lower case. The pointer leads into the hash, so use
// it at once and do not keep it across a registration.
const TClassEntry* FindClass(const QString& className)
{
    const auto& classes = Registry().classes;
    const auto it = classes.constFind(className.toLower());
    return it == classes.cend() ? nullptr : &it.value();
}

// The registered class of exactly this meta-object, if any.
const TClassEntry* ExactClass(const QMetaObject* meta)
{
    // The lookup goes by name without namespace, so the meta-object is compared as well. An
    // unregistered class that shares its bare name with a registered one in another namespace is
    // thus not taken for it.
    const TClassEntry* entry = FindClass(ComponentClassName(*meta));
    return entry && entry->meta == meta ? entry : nullptr;
}

// The registered property of the component's class or of its nearest base.
const TkxPropertyAccess* FindAccess(const QMetaObject* meta, const QString& name)
{
    const auto& properties = Registry().properties;
    // Goes from the component's own class towards QObject, so the first match is the most derived
    // one. The result points into the registry's vector and can dangle after another property is
    // registered.
    for (; meta; meta = meta->superClass()) {
        const auto it = properties.constFind(meta);
        if (it == properties.cend()) continue;
        for (const TkxPropertyAccess& access : it.value())
            if (access.Name.compare(name, Qt::CaseInsensitive) == 0) return &access;
    }
    return nullptr;
}

// Classes of Qt itself: their own properties are not stored.
bool IsQtClass(const QMetaObject* meta)
{
    // Only the first letter counts, and its case matters. A component class whose own Q_PROPERTYs
    // are to be stored must therefore not have a name that starts with a capital Q.
    return ComponentClassName(*meta).startsWith(u'Q');
}

// Chooses what is written below a component. The child function of the nearest class that has one
// decides alone; its result is not merged with that of a base class or with the default below.
QList<QObject*> StoredChildren(const QObject* component)
{
    const auto& registered = Registry().children;
    for (const QMetaObject* meta = component->metaObject(); meta; meta = meta->superClass()) {
        const auto it = registered.constFind(meta);
        if (it != registered.cend()) return it.value()(component);
    }
    // Without such a function, the direct QObject children of exactly registered classes are
    // stored. Helper objects and children of unregistered classes are left out, along with
    // whatever they hold.
    QList<QObject*> result;
    for (QObject* child : component->children())
        if (ExactClass(child->metaObject())) result << child;
    return result;
}

// The dynamic property that keeps the name of a component a reference names
// but that was not found while reading.
QByteArray PendingReferenceName(const char* property) { return QByteArray("_kxRef.") + property; }

// Gives the text value of one Q_PROPERTY, or nothing when it is not to be written. QtVariant and
// SetProperty do the reverse, so a type handled here needs its match there.
std::optional<TkxTextValue> QtPropertyValue(const QObject* component, const QMetaProperty& property)
{
    // A property without a setter is left out because the loader raises an error for it. STORED
    // false in the Q_PROPERTY also keeps it out of the text.
    if (!property.isReadable() || !property.isWritable() || !property.isStored()) return std::nullopt;
    const QVariant value = property.read(component);
    if (property.isEnumType()) {
        const QMetaEnum enumerator = property.enumerator();
        const int n = value.toInt();
        if (property.isFlagType() || enumerator.isFlag()) {
            QStringList names;
            // Qt joins the keys with a bar, so "A|B" becomes the set [A, B]. With no key at all
            // the split still gives one empty piece, which is dropped to leave the set empty.
            for (const QByteArray& key : enumerator.valueToKeys(n).split('|'))
                if (!key.isEmpty()) names << QString::fromLatin1(key);
            return TkxTextValue::Set(names);
        }
        // A value without a named key is written as its number, which QtVariant accepts for
        // enumerations.
        if (const char* key = enumerator.valueToKey(n)) return TkxTextValue::Identifier(QString::fromLatin1(key));
        return TkxTextValue::Integer(n);
    }
    const QMetaType type = property.metaType();
    if (type.flags() & QMetaType::PointerToQObject) {
        const QObject* reference = value.value<QObject*>();
        // The target was not found when this component was read. Its kept name is written again,
        // so reading and saving a design on its own does not lose a reference to a component of
        // another one.
        if (!reference) {
            const QVariant pending = component->property(PendingReferenceName(property.name()).constData());
            if (pending.isValid()) return TkxTextValue::Identifier(pending.toString());
        }
        // References are stored by name alone, so a target without a name cannot be written.
        if (!reference || reference->objectName().isEmpty()) return std::nullopt;
        return TkxTextValue::Identifier(reference->objectName());
    }
    switch (type.id()) {
    case QMetaType::Bool: return TkxTextValue::Boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return TkxTextValue::Integer(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return TkxTextValue::Float(value.toDouble());
    case QMetaType::QString: return TkxTextValue::String(value.toString());
    case QMetaType::QByteArray: return TkxTextValue::Binary(value.toByteArray());
    // Each string becomes its own String value in a List, the only form QtVariant takes for a
    // string list.
    case QMetaType::QStringList: {
        TkxTextValue list;
        list.kind = TkxTextValue::Kind::List;
        for (const QString& s : value.toStringList()) list.list.push_back(TkxTextValue::String(s));
        return list;
    }
    default:
        // Other types go through their QString conversion. The loader converts back from a string,
        // so a type used here needs both conversions to survive a round trip.
        if (value.canConvert<QString>()) return TkxTextValue::String(value.toString());
        return std::nullopt;
    }
}

// The stored properties of a component: for each class from the root class
// down, its registered properties and then its own Q_PROPERTYs.
std::vector<TkxTextProperty> StoredProperties(const QObject* component)
{
    // The meta-object chain runs from the derived class to the root, so it is collected first and
    // then walked backwards to put base properties ahead of those of descendants.
    std::vector<const QMetaObject*> chain;
    for (const QMetaObject* meta = component->metaObject(); meta; meta = meta->superClass()) chain.push_back(meta);
    std::vector<TkxTextProperty> result;
    const auto& registered = Registry().properties;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const QMetaObject* meta = *it;
        if (const auto found = registered.constFind(meta); found != registered.cend()) {
            for (const TkxPropertyAccess& access : found.value()) {
                // A descendant's registration of the same name takes its place.
                if (FindAccess(component->metaObject(), access.Name) != &access || !access.Read) continue;
                // A Read that gives no value leaves the property out of the text, which differs
                // from writing an empty value.
                if (auto value = access.Read(component)) result.push_back({access.Name, std::move(*value)});
            }
        }
        if (IsQtClass(meta)) continue;
        // Starting at propertyOffset takes just the properties this class declares. The inherited
        // ones come up at their own class in the chain, so none is listed twice.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QString::fromLatin1(property.name());
            // A registered property replaces the Q_PROPERTY of the same name, whatever its case
            // and whichever class in the chain registered it, so it is written once and through
            // its accessor.
            if (FindAccess(component->metaObject(), name)) continue;
            if (auto value = QtPropertyValue(component, property)) result.push_back({name, std::move(*value)});
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Writing

const QString kLineEnd = QStringLiteral("\r\n");
// Counts characters of the source text for strings, not the longer quoted form, and hex digits for
// binary data, where 64 digits are 32 bytes. It must stay even, or a byte would be split over two
// lines.
constexpr int kTextPieceLength = 64;

// Builds the text in m_out by recursion over components and values. It owns one prototype per
// class met, which serves as the source of default values and lives as long as the writer.
class TTextWriter {
public:
    ~TTextWriter()
    {
        // Prototypes are made without a parent, so nothing else would delete them. The entry of an
        // unregistered class is null, and deleting null does nothing.
        for (auto& [name, prototype] : m_prototypes) delete prototype;
    }

    // Appends one block: the header, the properties that differ from the defaults, the child
    // blocks and "end". The parser relies on neither the indentation nor this order, but the
    // loader sets properties before it fills children.
    void WriteObject(const QObject* component, int indent)
    {
        const QString pad(indent, u' ');
        m_out += pad + QStringLiteral("object ");
        // An unnamed component gets only its class, as in "object TThing"; a named one is written
        // as "object Thing1: TThing". The parser tells the two apart by the colon.
        if (!component->objectName().isEmpty()) m_out += component->objectName() + QStringLiteral(": ");
        m_out += ComponentClassName(*component->metaObject()) + kLineEnd;

        const std::vector<TkxTextProperty> defaults = DefaultProperties(component);
        for (const TkxTextProperty& property : StoredProperties(component)) {
            // Name and value are matched together. If a new instance has Width = 100, an object
            // with 100 writes nothing and one with 120 writes "Width = 120". Changing a default in
            // a constructor therefore changes what texts that omit the property mean.
            if (std::find(defaults.begin(), defaults.end(), property) != defaults.end()) continue;
            m_out += QString(indent + 2, u' ') + property.name + QStringLiteral(" = ");
            WriteValue(property.value, indent + 2);
            m_out += kLineEnd;
        }
        // Children are written even when they have no properties that differ, since their blocks
        // also say that they exist. The lines they own inside stay subject to the comparison with
        // defaults.
        for (const QObject* child : StoredChildren(component)) WriteObject(child, indent + 2);
        m_out += pad + QStringLiteral("end") + kLineEnd;
    }

    const QString& Text() const { return m_out; }

private:
    // The properties of a new instance of the component's class; none when
    // the class is not registered (every stored property is then written).
    std::vector<TkxTextProperty> DefaultProperties(const QObject* component)
    {
        const QMetaObject* meta = component->metaObject();
        auto it = m_prototypes.find(meta);
        if (it == m_prototypes.end()) {
            QObject* prototype = nullptr;
            // Only an exactly registered class gets a prototype. One of a base class would have
            // other defaults, and values the derived constructor changed could be lost.
            if (const TClassEntry* entry = ExactClass(meta)) prototype = entry->factory(nullptr);
            // A null result is stored as well, so the registry is searched once per class and not
            // once per object.
            it = m_prototypes.emplace(meta, prototype).first;
        }
        return it->second ? StoredProperties(it->second) : std::vector<TkxTextProperty>{};
    }

    // A text as lines of quoted pieces and #n character codes; a line ends
    // after a line feed or once it holds kTextPieceLength characters.
    static QStringList StringLines(const QString& text)
    {
        // Traced example: the text a, carriage return, line feed, b gives the two lines 'a'#13#10
        // and 'b', which WriteValue joins with " +". The text it's gives 'it''s'.
        QStringList lines;
        QString line;
        bool quoted = false;
        int length = 0;
        for (QChar c : text) {
            const char16_t code = c.unicode();
            // Only printable ASCII is quoted; the rest becomes codes, é for instance #233. The
            // output is thus plain ASCII for strings and does not depend on how the text is later
            // encoded.
            if (code >= 32 && code < 127) {
                if (!quoted) line += u'\'';
                quoted = true;
                line += c;
                // A quote inside a quoted piece is doubled, which the parser reads back as a
                // single one.
                if (c == u'\'') line += c;
            } else {
                if (quoted) line += u'\'';
                quoted = false;
                // The code is that of one UTF-16 unit, so a character outside the basic plane
                // becomes two codes, and the parser joins the pair again by appending both.
                line += u'#' + QString::number(code);
            }
            ++length;
            if (code == u'\n' || length >= kTextPieceLength) {
                // The quote is closed before the line ends, because the parser does not let a
                // quoted piece run over a line break.
                if (quoted) line += u'\'';
                quoted = false;
                lines << line;
                line.clear();
                length = 0;
            }
        }
        if (quoted) line += u'\'';
        // An empty text must still give a value after the equals sign, so it becomes a pair of
        // quotes. A text that ended exactly with a full line adds no empty piece.
        if (!line.isEmpty() || lines.isEmpty()) lines << (line.isEmpty() ? QStringLiteral("''") : line);
        return lines;
    }

    // Keeps a Float recognisable as one: NAN and INF are the words ParseValue knows, and the
    // shortest form that reads back to the same double is used for the rest.
    static QString FloatText(double value)
    {
        if (std::isnan(value)) return QStringLiteral("NAN");
        if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        QString s = QString::number(value, 'g', QLocale::FloatingPointShortest).toUpper();
        // Without a point or exponent the parser would read an Integer: 2 becomes "2.0", while
        // 1E+20 already counts as a Float and stays as it is.
        if (!s.contains(u'.') && !s.contains(u'E')) s += QStringLiteral(".0");
        return s;
    }

    // Writes the value after "Name = "; more lines are indented below the
    // property line at `indent`.
    void WriteValue(const TkxTextValue& value, int indent)
    {
        const QString inner(indent + 2, u' ');
        switch (value.kind) {
        case TkxTextValue::Kind::Integer: m_out += QString::number(value.integer); break;
        case TkxTextValue::Kind::Float: m_out += FloatText(value.number); break;
        case TkxTextValue::Kind::Identifier: m_out += value.text; break;
        case TkxTextValue::Kind::Set: m_out += u'[' + value.names.join(QStringLiteral(", ")) + u']'; break;
        case TkxTextValue::Kind::String: {
            const QStringList lines = StringLines(value.text);
            // A text of one line stays beside the property name. Longer ones start below it, so
            // that all their pieces line up.
            if (lines.size() == 1) {
                m_out += lines.front();
                break;
            }
            for (qsizetype i = 0; i < lines.size(); ++i) {
                m_out += kLineEnd + inner + lines[i];
                // The plus sign makes the parser go on with the next line. After the last piece
                // there must be none, since the parser demands a text behind it.
                if (i + 1 < lines.size()) m_out += QStringLiteral(" +");
            }
            break;
        }
        case TkxTextValue::Kind::Binary: {
            m_out += u'{';
            const QByteArray hex = value.bytes.toHex().toUpper();
            for (qsizetype i = 0; i < hex.size(); i += kTextPieceLength)
                m_out += kLineEnd + inner + QString::fromLatin1(hex.mid(i, kTextPieceLength));
            m_out += u'}';
            break;
        }
        case TkxTextValue::Kind::List:
            m_out += u'(';
            for (const TkxTextValue& item : value.list) {
                m_out += kLineEnd + inner;
                // The value has no name here, and a nested list or collection is indented one step
                // further by the same function.
                WriteValue(item, indent + 2);
            }
            m_out += u')';
            break;
        case TkxTextValue::Kind::Collection:
            m_out += u'<';
            for (size_t i = 0; i < value.items.size(); ++i) {
                m_out += kLineEnd + inner + QStringLiteral("item");
                // The properties of an item are written in full, without comparison to defaults,
                // since an item has no prototype. What to leave out is decided where the item is
                // built.
                for (const TkxTextProperty& property : value.items[i].properties) {
                    m_out += kLineEnd + QString(indent + 4, u' ') + property.name + QStringLiteral(" = ");
                    WriteValue(property.value, indent + 4);
                }
                m_out += kLineEnd + inner + QStringLiteral("end");
            }
            m_out += u'>';
            break;
        }
    }

    QString m_out;
    // Keyed by meta-object and owned by the writer. A null pointer marks a class that is not
    // registered.
    std::map<const QMetaObject*, QObject*> m_prototypes;
};

// ---------------------------------------------------------------------------
// Reading: the text into a tree of object blocks

struct TObjectBlock {
    // A block is plain data that refers to no component, so a text can be parsed to its end before
    // anything is created. The line is kept for error messages of the loader.
    QString name;
    QString className;
    int line = 0;
    std::vector<TkxTextProperty> properties;
    // Runs parallel to properties: entry i holds the line where property i begins. Both must be
    // appended together, because Fill reads them with the same index.
    std::vector<int> propertyLines;
    std::vector<TObjectBlock> children;
};

// A recursive descent parser that works directly on the characters. m_pos is the next one to read,
// and the Parse functions leave it just behind what they took; any error throws with the current
// line.
class TTextParser {
public:
    explicit TTextParser(const QString& text) : m_text(text) {}

    TObjectBlock ParseRoot()
    {
        SkipBlanks();
        TObjectBlock root = ParseObject();
        SkipBlanks();
        // One text holds one root object. Only blanks may follow its "end", so a second root block
        // is an error and not silently dropped.
        if (m_pos < m_text.size()) Fail(QStringLiteral("texto después del último \"end\""));
        return root;
    }

private:
    [[noreturn]] void Fail(const QString& what) const
    {
        throw EkxException(QStringLiteral("Error en la línea %1 del diseño: %2.").arg(m_line).arg(what));
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // Line breaks are counted where they are skipped, so code that moves over blanks
            // should come through here to keep the line numbers of messages right.
            if (c == u'\n') ++m_line;
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') break;
            ++m_pos;
        }
    }

    // Looks at the next character that is not blank without taking it. At the end of the text it
    // gives a null QChar, which callers test with isNull to report a missing end instead of
    // looping.
    QChar Peek()
    {
        SkipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }

    void Expect(QChar symbol)
    {
        if (Peek() != symbol) Fail(QStringLiteral("se esperaba \"%1\"").arg(symbol));
        ++m_pos;
    }

    static bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

    // A dot belongs to the name, so Font.Name is read as one property name and Root.Name as one
    // reference. Keywords are read with this function too.
    QString ReadIdent()
    {
        if (!IsIdentStart(Peek())) Fail(QStringLiteral("se esperaba un nombre"));
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos])) ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Compares the whole word and leaves the position before it, so a property called EndDate is
    // not taken for "end".
    bool PeekWord(QStringView word)
    {
        if (!IsIdentStart(Peek())) return false;
        qsizetype end = m_pos;
        while (end < m_text.size() && IsIdentChar(m_text[end])) ++end;
        return QStringView(m_text).mid(m_pos, end - m_pos).compare(word, Qt::CaseInsensitive) == 0;
    }

    bool PeekObjectStart() { return PeekWord(u"object") || PeekWord(u"inherited") || PeekWord(u"inline"); }

    TObjectBlock ParseObject()
    {
        TObjectBlock block;
        // The caller has already skipped the blanks, so this is the line of the opening word and
        // not that of a blank line before it.
        block.line = m_line;
        if (!PeekObjectStart()) Fail(QStringLiteral("se esperaba \"object\""));
        // Takes the opening word. object, inherited and inline lead to the same kind of block, and
        // which of them stood there is not kept.
        ReadIdent();
        // Whether this is a name or a class is known only after looking for a colon: in "object
        // A1: TThing" it is the name, in "object TThing" the class.
        const QString first = ReadIdent();
        if (Peek() == u':') {
            ++m_pos;
            block.name = first;
            block.className = ReadIdent();
        } else {
            block.className = first;
        }
        if (Peek() == u'[') { // position of an inherited component: not used
            while (m_pos < m_text.size() && m_text[m_pos] != u']') ++m_pos;
            Expect(u']');
        }
        for (;;) {
            // Must be tested before names are read, so that a text cut short names the class of
            // the unfinished block.
            if (Peek().isNull()) Fail(QStringLiteral("falta \"end\" de %1").arg(block.className));
            if (PeekWord(u"end")) {
                ReadIdent();
                break;
            }
            if (PeekObjectStart()) {
                // Keywords are tested before property names, so no property can be called end,
                // object, inherited or inline.
                block.children.push_back(ParseObject());
                continue;
            }
            // Taken before the value is read, since a long text or a collection moves the line
            // count on and an error should point to the property's first line.
            const int line = m_line;
            const QString name = ReadIdent();
            Expect(u'=');
            block.properties.push_back({name, ParseValue()});
            block.propertyLines.push_back(line);
        }
        return block;
    }

    // The first character alone decides the kind, so the forms need no lookahead. Lists and
    // collections come back here for their elements and can be nested.
    TkxTextValue ParseValue()
    {
        const QChar c = Peek();
        if (c == u'\'' || c == u'#') return ParseString();
        if (c.isDigit() || c == u'-' || c == u'+' || c == u'$') return ParseNumber();
        if (IsIdentStart(c)) {
            const QString ident = ReadIdent();
            // These words are compared with their case, as FloatText writes them; nan or inf in
            // small letters stays an identifier. The negative infinity starts with a sign and is
            // handled in ParseNumber.
            if (ident == u"NAN") return TkxTextValue::Float(std::nan(""));
            if (ident == u"INF") return TkxTextValue::Float(INFINITY);
            return TkxTextValue::Identifier(ident);
        }
        if (c == u'[') return ParseSet();
        if (c == u'(') {
            ++m_pos;
            TkxTextValue list;
            list.kind = TkxTextValue::Kind::List;
            // The elements of a list have blanks between them and no commas, unlike the names of a
            // set.
            while (Peek() != u')') {
                if (Peek().isNull()) Fail(QStringLiteral("falta \")\""));
                list.list.push_back(ParseValue());
            }
            ++m_pos;
            return list;
        }
        if (c == u'{') return ParseBinary();
        if (c == u'<') return ParseCollection();
        Fail(QStringLiteral("valor no válido"));
    }

    TkxTextValue ParseString()
    {
        QString text;
        for (;;) {
            ReadStringPieces(text);
            // Blanks and line breaks may stand before and after the plus sign, though not between
            // pieces that are written together without one.
            if (Peek() != u'+') break;
            ++m_pos;
            const QChar next = Peek();
            if (next != u'\'' && next != u'#') Fail(QStringLiteral("se esperaba un texto después de \"+\""));
        }
        return TkxTextValue::String(text);
    }

    // Quoted pieces and #n codes written together.
    void ReadStringPieces(QString& text)
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'\'') {
                ++m_pos;
                for (;;) {
                    // A line break inside quotes is an error, so a forgotten quote is reported on
                    // its own line and does not swallow the rest of the design.
                    if (m_pos >= m_text.size() || m_text[m_pos] == u'\n') Fail(QStringLiteral("texto sin cerrar"));
                    if (m_text[m_pos] == u'\'') {
                        // Two quotes in a row stand for one inside the text; a single one closes
                        // the piece. After closing, the outer loop goes on, so 'a'#9'b' gives a,
                        // tab, b.
                        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
                            text += u'\'';
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    text += m_text[m_pos++];
                }
            } else if (c == u'#') {
                ++m_pos;
                // Codes are decimal, or hexadecimal after a dollar sign: #65 and #$41 both give
                // the letter A.
                const int base = m_pos < m_text.size() && m_text[m_pos] == u'$' ? 16 : 10;
                if (base == 16) ++m_pos;
                const qsizetype start = m_pos;
                while (m_pos < m_text.size() && (base == 16 ? isxdigit(m_text[m_pos].toLatin1()) != 0
                                                            : m_text[m_pos].isDigit()))
                    ++m_pos;
                bool ok = false;
                const uint code = m_text.mid(start, m_pos - start).toUInt(&ok, base);
                // Also catches a # with no digits behind it, since converting an empty text fails.
                if (!ok || code > 0x10FFFF) Fail(QStringLiteral("código de carácter no válido"));
                // A code above 0xFFFF needs two UTF-16 units: #128512 becomes the pair D83D and
                // DE00. Surrogates written as separate codes are below that limit and are appended
                // one by one.
                if (QChar::requiresSurrogates(code)) {
                    text += QChar(QChar::highSurrogate(code));
                    text += QChar(QChar::lowSurrogate(code));
                } else {
                    text += QChar(static_cast<char16_t>(code));
                }
            } else {
                break;
            }
        }
    }

    TkxTextValue ParseNumber()
    {
        const qsizetype start = m_pos;
        if (m_text[m_pos] == u'-' || m_text[m_pos] == u'+') ++m_pos;
        // Reached with the sign already taken, so this covers -INF and +INF. The sign is read back
        // from the start of the number.
        if (QStringView(m_text).mid(m_pos).startsWith(u"INF")) {
            m_pos += 3;
            return TkxTextValue::Float(m_text[start] == u'-' ? -INFINITY : INFINITY);
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u'$') {
            ++m_pos;
            const qsizetype digits = m_pos;
            while (m_pos < m_text.size() && isxdigit(m_text[m_pos].toLatin1())) ++m_pos;
            bool ok = false;
            const qlonglong v = m_text.mid(digits, m_pos - digits).toLongLong(&ok, 16);
            if (!ok) Fail(QStringLiteral("número no válido"));
            // The sign stands before the dollar sign: $FF gives 255 and -$10 gives -16.
            return TkxTextValue::Integer(m_text[start] == u'-' ? -v : v);
        }
        bool isFloat = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c.isDigit()) {
                ++m_pos;
            } else if (c == u'.' || c == u'E' || c == u'e') {
                // A point or an exponent makes the value a Float even when it is whole: 2 is an
                // Integer, 2.0 and 2E3 are Floats.
                isFloat = true;
                ++m_pos;
                // A sign is taken only right behind the exponent letter, as in 1E-5. Elsewhere it
                // ends the number.
                if ((c == u'E' || c == u'e') && m_pos < m_text.size() &&
                    (m_text[m_pos] == u'+' || m_text[m_pos] == u'-'))
                    ++m_pos;
            } else {
                break;
            }
        }
        const QString number = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (isFloat) {
            const double d = number.toDouble(&ok);
            // The loop above accepts forms such as 1.2.3, and this conversion is what rejects
            // them. An integer that does not fit in 64 bits fails in the same way below.
            if (!ok) Fail(QStringLiteral("número no válido: %1").arg(number));
            return TkxTextValue::Float(d);
        }
        const qlonglong v = number.toLongLong(&ok);
        if (!ok) Fail(QStringLiteral("número no válido: %1").arg(number));
        return TkxTextValue::Integer(v);
    }

    TkxTextValue ParseSet()
    {
        ++m_pos;
        QStringList names;
        while (Peek() != u']') {
            // The comma is demanded before each name but the first, so [] and [a, b] are read
            // while [a b] and [a,] raise an error.
            if (!names.isEmpty()) Expect(u',');
            if (Peek().isDigit()) names << QString::number(ParseNumber().integer);
            else names << ReadIdent();
        }
        ++m_pos;
        return TkxTextValue::Set(names);
    }

    TkxTextValue ParseBinary()
    {
        ++m_pos;
        QByteArray hex;
        for (;;) {
            // Peek skips blanks, so the digits may be spread over lines in any way, and not just
            // as WriteValue breaks them.
            const QChar c = Peek();
            if (c == u'}') break;
            if (c.isNull() || !isxdigit(c.toLatin1())) Fail(QStringLiteral("datos binarios no válidos"));
            hex += c.toLatin1();
            ++m_pos;
        }
        ++m_pos;
        // Two digits make a byte, so an odd count means that a digit is missing.
        if (hex.size() % 2 != 0) Fail(QStringLiteral("datos binarios no válidos"));
        return TkxTextValue::Binary(QByteArray::fromHex(hex));
    }

    TkxTextValue ParseCollection()
    {
        ++m_pos;
        TkxTextValue collection;
        collection.kind = TkxTextValue::Kind::Collection;
        while (Peek() != u'>') {
            if (!PeekWord(u"item")) Fail(QStringLiteral("se esperaba \"item\""));
            // Takes the word "item". The properties up to "end" follow the same Name = value form
            // as those of an object, but an item has no name, class or children.
            ReadIdent();
            TkxTextItem item;
            while (!PeekWord(u"end")) {
                if (Peek().isNull()) Fail(QStringLiteral("falta \"end\" de un elemento"));
                const QString name = ReadIdent();
                Expect(u'=');
                item.properties.push_back({name, ParseValue()});
            }
            ReadIdent();
            collection.items.push_back(std::move(item));
        }
        ++m_pos;
        return collection;
    }

    // A reference, not a copy: the text given to the constructor must outlive the parser.
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// ---------------------------------------------------------------------------
// Reading: the blocks into components

QMetaProperty FindQtProperty(const QMetaObject* meta, const QString& name)
{
    // The exact name is tried first, through Qt's own lookup. The slower loop then ignores case,
    // as registered properties do.
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index >= 0) return meta->property(index);
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (name.compare(QLatin1StringView(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return {};
}

// The enumerator value of a key, compared without regard to case.
std::optional<int> EnumValue(const QMetaEnum& enumerator, const QString& key)
{
    for (int i = 0; i < enumerator.keyCount(); ++i)
        if (key.compare(QLatin1StringView(enumerator.key(i)), Qt::CaseInsensitive) == 0) return enumerator.value(i);
    return std::nullopt;
}

// Turns a tree of blocks into components and serves for one Load only, since the root, the list of
// created objects and the delayed writes are kept in the loader.
class TComponentLoader {
public:
    QObject* Load(const TObjectBlock& block, QObject* instance)
    {
        try {
            // A given instance is filled instead of creating a new root. The class named in the
            // root block is then not compared with it.
            QObject* root = instance;
            if (!root) root = Create(block, nullptr);
            // Has to be set before the fixups run, because FindComponent searches from it.
            m_root = root;
            Fill(root, block, block.name.isEmpty() ? block.className : block.name);
            // By now every block has its component and its name, so a reference can point forwards
            // as well as backwards. The fixups run in the order in which the properties stood in
            // the text.
            for (const auto& fixup : m_fixups) fixup();
            return root;
        } catch (...) {
            // Goes from the last created to the first, so children are deleted ahead of their
            // parents. An object that was already deleted with its parent has left a null
            // QPointer. A given instance is not in the list and stays alive with the properties
            // set so far.
            for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) delete it->data();
            throw;
        }
    }

private:
    [[noreturn]] static void Fail(const TObjectBlock& block, const QString& what)
    {
        throw EkxException(QStringLiteral("Error en la línea %1 del diseño: %2.").arg(block.line).arg(what));
    }

    // An unknown class stops the whole read, and the new object is noted for the clean-up in Load
    // before anything else can throw.
    QObject* Create(const TObjectBlock& block, QObject* parent)
    {
        const TClassEntry* entry = FindClass(block.className);
        if (!entry) Fail(block, QStringLiteral("no se encuentra la clase %1").arg(block.className));
        QObject* component = entry->factory(parent);
        if (!component) Fail(block, QStringLiteral("no se pudo crear %1").arg(block.className));
        m_created.emplace_back(component);
        return component;
    }

    void Fill(QObject* component, const TObjectBlock& block, const QString& path)
    {
        // The name is set first, so that property setters and child look-ups already see it.
        if (!block.name.isEmpty()) component->setObjectName(block.name);
        for (size_t i = 0; i < block.properties.size(); ++i) {
            try {
                SetProperty(component, block.properties[i]);
            } catch (const EkxBase& e) {
                // Adds the line and path to the short message of SetProperty, giving a path such
                // as Form1.Panel1.Width. Children are filled outside this try, so their errors are
                // not wrapped a second time by each parent.
                throw EkxException(QStringLiteral("Error en la línea %1 del diseño, %2.%3: %4")
                                       .arg(block.propertyLines[i])
                                       .arg(path, block.properties[i].name, e.Message()));
            }
        }
        for (const TObjectBlock& childBlock : block.children) {
            // Reusing a child prevents doubles when the constructor of the component already made
            // it, or when a text is read again into the same instance.
            QObject* child = ExistingChild(component, childBlock);
            if (!child) child = Create(childBlock, component);
            Fill(child, childBlock, path + u'.' + (childBlock.name.isEmpty() ? childBlock.className : childBlock.name));
        }
    }

    // A child of that name and class that the component already holds (made
    // by its own constructor, or by an earlier read).
    static QObject* ExistingChild(QObject* component, const TObjectBlock& block)
    {
        // Without a name there is nothing to match, so each read of an unnamed block creates a new
        // child.
        if (block.name.isEmpty()) return nullptr;
        const TClassEntry* entry = FindClass(block.className);
        // The children that the class declares as stored come first, as they need not be direct
        // QObject children; the direct ones follow. An object in both lists does no harm, because
        // the first match is returned.
        QList<QObject*> candidates = StoredChildren(component);
        candidates += component->children();
        for (QObject* child : candidates)
            if (child->objectName().compare(block.name, Qt::CaseInsensitive) == 0 &&
                (!entry || child->metaObject()->inherits(entry->meta)))
                return child;
        return nullptr;
    }

    QObject* FindComponent(const QString& reference) const
    {
        QString name = reference;
        // "Root.Name" names a component of the root.
        if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) {
            // With a root called Main, Main.Edit1 is searched as Edit1, while Other.Edit1 gives
            // null and remains a pending reference.
            if (name.left(dot).compare(m_root->objectName(), Qt::CaseInsensitive) != 0) return nullptr;
            name = name.mid(dot + 1);
        }
        if (m_root->objectName().compare(name, Qt::CaseInsensitive) == 0) return m_root;
        // Searches all levels below the root, so names should be unique in the whole design: of
        // two equal names, the first one found wins.
        const QList<QObject*> all = m_root->findChildren<QObject*>();
        for (QObject* o : all)
            if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) return o;
        return nullptr;
    }

    // Sets one property through its registered accessor or, failing that, through the Q_PROPERTY.
    // Some writes are only queued for Load, so a value need not be in place when this returns.
    void SetProperty(QObject* component, const TkxTextProperty& property)
    {
        const TkxTextValue& value = property.value;
        if (const TkxPropertyAccess* access = FindAccess(component->metaObject(), property.name)) {
            if (!access->Write) throw EkxException(QStringLiteral("la propiedad no se puede escribir"));
            if (access->AfterLoading) {
                // The component could be deleted before the fixups run, for example by the setter
                // of another property, and then the write is skipped.
                QPointer<QObject> guard(component);
                // Function and value are copied into the fixup, so it does not depend on the
                // registry entry or the block still being there.
                const auto write = access->Write;
                m_fixups.push_back([guard, write, value] {
                    if (guard) write(guard.data(), value);
                });
            } else {
                access->Write(component, value);
            }
            return;
        }
        const QMetaProperty qtProperty = FindQtProperty(component->metaObject(), property.name);
        if (!qtProperty.isValid()) throw EkxException(QStringLiteral("la propiedad no existe"));
        if (!qtProperty.isWritable()) throw EkxException(QStringLiteral("la propiedad no se puede escribir"));

        const QMetaType type = qtProperty.metaType();
        if (type.flags() & QMetaType::PointerToQObject) {
            // References are bare names. A quoted text is refused, so 'Edit1' is not accepted for
            // Edit1.
            if (value.kind != TkxTextValue::Kind::Identifier) InvalidValue();
            QPointer<QObject> guard(component);
            if (value.text.compare(u"nil", Qt::CaseInsensitive) == 0) {
                // nil clears the reference at once, since there is no target to wait for.
                qtProperty.write(component, QVariant::fromValue<QObject*>(nullptr));
                return;
            }
            // Resolved once every component of the text exists; a name that
            // is not among them leaves the property as it is.
            m_fixups.push_back([this, guard, qtProperty, name = value.text] {
                // Runs after all blocks are filled. The captured loader is still alive then,
                // because Load itself runs the queue.
                if (!guard) return;
                if (QObject* target = FindComponent(name)) {
                    QVariant v = QVariant::fromValue(target);
                    // The conversion to the property's own pointer type fails when the target is
                    // of another class, and the property then keeps its value.
                    if (v.convert(qtProperty.metaType())) qtProperty.write(guard.data(), v);
                } else {
                    // Kept for ResolveComponentReferences and written again.
                    guard->setProperty(PendingReferenceName(qtProperty.name()).constData(), name);
                }
            });
            return;
        }
        // The write also reports failure when Qt cannot bring the value to the property's type,
        // which is treated like any other wrong value.
        if (!qtProperty.write(component, QtVariant(qtProperty, value))) InvalidValue();
    }

    [[noreturn]] static void InvalidValue() { throw EkxException(QStringLiteral("valor no válido")); }

    // Checks the kind of the value against the property's type before converting, so a wrong kind
    // raises an error and is not turned into a zero or an empty text by QVariant.
    static QVariant QtVariant(const QMetaProperty& property, const TkxTextValue& value)
    {
        if (property.isEnumType()) {
            const QMetaEnum enumerator = property.enumerator();
            // Accepted for enumerations and flags alike, which also covers values that
            // QtPropertyValue wrote as numbers for want of a key.
            if (value.kind == TkxTextValue::Kind::Integer) return QVariant(static_cast<int>(value.integer));
            if (property.isFlagType() || enumerator.isFlag()) {
                if (value.kind != TkxTextValue::Kind::Set) InvalidValue();
                // The keys are combined with OR: names worth 1 and 4 give 5, a repeated name
                // changes nothing and the empty set gives 0.
                int flags = 0;
                for (const QString& name : value.names) {
                    const auto v = EnumValue(enumerator, name);
                    if (!v) InvalidValue();
                    flags |= *v;
                }
                return QVariant(flags);
            }
            if (value.kind != TkxTextValue::Kind::Identifier) InvalidValue();
            const auto v = EnumValue(enumerator, value.text);
            if (!v) InvalidValue();
            return QVariant(*v);
        }
        const QMetaType type = property.metaType();
        switch (type.id()) {
        case QMetaType::Bool: {
            const auto b = value.ToBoolean();
            if (!b) InvalidValue();
            return QVariant(*b);
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar: {
            // Only an Integer will do: 3.0 is refused for an integer property, so that no fraction
            // is dropped unseen.
            if (value.kind != TkxTextValue::Kind::Integer) InvalidValue();
            QVariant v(static_cast<qlonglong>(value.integer));
            if (!v.convert(type)) InvalidValue();
            return v;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            // An Integer is allowed here, so a hand-written 3 works where the writer would put
            // 3.0.
            const auto d = value.ToNumber();
            if (!d) InvalidValue();
            QVariant v(*d);
            if (!v.convert(type)) InvalidValue();
            return v;
        }
        case QMetaType::QString:
            if (value.kind != TkxTextValue::Kind::String) InvalidValue();
            return QVariant(value.text);
        case QMetaType::QByteArray:
            if (value.kind != TkxTextValue::Kind::Binary) InvalidValue();
            return QVariant(value.bytes);
        case QMetaType::QStringList: {
            if (value.kind != TkxTextValue::Kind::List) InvalidValue();
            QStringList list;
            for (const TkxTextValue& item : value.list) {
                if (item.kind != TkxTextValue::Kind::String) InvalidValue();
                list << item.text;
            }
            return QVariant(list);
        }
        default: {
            if (value.kind != TkxTextValue::Kind::String) InvalidValue();
            QVariant v(value.text);
            if (!v.convert(type)) InvalidValue();
            return v;
        }
        }
    }

    QObject* m_root = nullptr;
    // QPointer is used because deleting a parent also deletes its children, which may be in this
    // list too.
    std::vector<QPointer<QObject>> m_created;
    std::vector<std::function<void()>> m_fixups;
};

} // namespace kxComponentTextDetail


// ---------------------------------------------------------------------------
// Public functions

void RegisterComponentClass(const QMetaObject& meta, TkxComponentFactory factory)
{
    // The name is registered without its namespace, so two classes that differ only in namespace
    // clash here.
    const QString name = ComponentClassName(meta);
    auto& classes = kxComponentTextDetail::Registry().classes;
    const auto it = classes.find(name.toLower());
    if (it != classes.end()) {
        // Registering the same class again is harmless and keeps the first factory; a different
        // class with that name, in any case, goes to RaiseNameTaken.
        if (it->meta == &meta) return;
        RaiseNameTaken(QStringLiteral("componente"), name);
    }
    classes.insert(name.toLower(), kxComponentTextDetail::TClassEntry{&meta, std::move(factory)});
}

void RegisterComponentChildren(const QMetaObject& meta, TkxComponentChildren children)
{
    // A second call for the same class replaces the earlier function.
    kxComponentTextDetail::Registry().children.insert(&meta, std::move(children));
}

void RegisterComponentProperty(const QMetaObject& meta, TkxPropertyAccess access)
{
    std::vector<TkxPropertyAccess>& list = kxComponentTextDetail::Registry().properties[&meta];
    for (TkxPropertyAccess& existing : list) {
        if (existing.Name.compare(access.Name, Qt::CaseInsensitive) == 0) {
            // Replaced in its place and not appended, so the order in which the properties are
            // written does not change.
            existing = std::move(access);
            return;
        }
    }
    list.push_back(std::move(access));
}

QString ComponentClassName(const QMetaObject& meta)
{
    const QString name = QString::fromLatin1(meta.className());
    // Takes what follows the last colon: "app::TThing" gives TThing, and a name without colons is
    // returned whole.
    const qsizetype colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

const QMetaObject* RegisteredComponentClass(const QString& className)
{
    const kxComponentTextDetail::TClassEntry* entry = kxComponentTextDetail::FindClass(className);
    return entry ? entry->meta : nullptr;
}

// Returns null for an unknown class instead of throwing, so the caller has to test the result.
QObject* CreateComponent(const QString& className, QObject* parent)
{
    const kxComponentTextDetail::TClassEntry* entry = kxComponentTextDetail::FindClass(className);
    return entry ? entry->factory(parent) : nullptr;
}

// Call this once the designs that refer to each other are loaded. It goes through all the roots
// given and sets the references that TextToComponent could only keep by name.
void ResolveComponentReferences(const QList<QObject*>& roots)
{
    QList<QObject*> all;
    for (QObject* root : roots) {
        if (!root) continue;
        all << root;
        // Pools the objects of all roots, so a component can refer to one under another root. With
        // equal names, the root given first wins.
        all += root->findChildren<QObject*>();
    }
    auto find = [&all](const QString& name) -> QObject* {
        for (QObject* o : all)
            if (!o->objectName().isEmpty() && o->objectName().compare(name, Qt::CaseInsensitive) == 0) return o;
        return nullptr;
    };
    for (QObject* o : all) {
        // The names come as a copy, so removing a dynamic property inside the loop does not
        // disturb it.
        for (const QByteArray& dynamic : o->dynamicPropertyNames()) {
            if (!dynamic.startsWith("_kxRef.")) continue;
            // Cuts off the 7 characters of the prefix "_kxRef.", which leaves the property name
            // that PendingReferenceName was given. The two must change together.
            const QByteArray name = dynamic.mid(7);
            const int index = o->metaObject()->indexOfProperty(name.constData());
            QObject* target = find(o->property(dynamic.constData()).toString());
            // A name still without a target stays pending, so a later call with more roots can
            // find it and the writer goes on storing it.
            if (index < 0 || !target) continue;
            const QMetaProperty property = o->metaObject()->property(index);
            QVariant v = QVariant::fromValue(target);
            // Setting an invalid QVariant removes the dynamic property. This happens only after a
            // successful write, or the name would be lost along with the reference.
            if (v.convert(property.metaType()) && property.write(o, v)) o->setProperty(dynamic.constData(), QVariant());
        }
    }
}

QString ComponentToText(const QObject* component)
{
    kxComponentTextDetail::TTextWriter writer;
    writer.WriteObject(component, 0);
    return writer.Text();
}

QObject* TextToComponent(const QString& text, QObject* instance)
{
    kxComponentTextDetail::TTextParser parser(text);
    // The whole text is parsed before the loader starts, so a syntax error creates no component
    // and leaves the given instance untouched.
    const kxComponentTextDetail::TObjectBlock root = parser.ParseRoot();
    kxComponentTextDetail::TComponentLoader loader;
    return loader.Load(root, instance);
}

// ---------------------------------------------------------------------------
// Values that window and report designs share

void InvalidDesignValue() { throw EkxException(QStringLiteral("valor no válido")); }

// Takes quoted texts only; an identifier is refused although it also keeps its characters in text.
QString DesignText(const TkxTextValue& v)
{
    if (v.kind != TkxTextValue::Kind::String) InvalidDesignValue();
    return v.text;
}

// The full 64-bit value is returned, so a caller that needs a narrower range has to check it.
int64_t DesignInteger(const TkxTextValue& v)
{
    if (v.kind != TkxTextValue::Kind::Integer) InvalidDesignValue();
    return v.integer;
}

bool DesignBoolean(const TkxTextValue& v)
{
    const auto b = v.ToBoolean();
    if (!b) InvalidDesignValue();
    return *b;
}

namespace {

// The basic colours of the class library, as 0xRRGGBB.
struct TDesignColorName {
    const char* name;
    uint32_t color;
};
// Serves both directions, so a colour that is written by name is read back to the same value. The
// table holds red in the high byte, unlike the numbers in the text.
const TDesignColorName kDesignColorNames[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x800000},  {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080},   {"clPurple", 0x800080},  {"clTeal", 0x008080},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},     {"clLime", 0x00FF00},  {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},  {"clWhite", 0xFFFFFF},
};

// 0xRRGGBB <-> 0xBBGGRR
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

} // namespace

// A colour of the table is written by its name, and others as a number with red and blue
// exchanged: 0xFF0000 gives clRed, while 0x123456 gives 0x563412.
TkxTextValue DesignColorValue(uint32_t rgb)
{
    for (const TDesignColorName& n : kDesignColorNames)
        if (n.color == rgb) return TkxTextValue::Identifier(QString::fromLatin1(n.name));
    // The mask drops the bits above the 24 colour bits, so the number stays in the range that
    // DesignColorOf accepts.
    return TkxTextValue::Integer(SwapRedBlue(rgb & 0xFFFFFF));
}

uint32_t DesignColorOf(const TkxTextValue& value)
{
    if (value.kind == TkxTextValue::Kind::Identifier) {
        for (const TDesignColorName& n : kDesignColorNames)
            if (value.text.compare(QLatin1StringView(n.name), Qt::CaseInsensitive) == 0) return n.color;
        InvalidDesignValue();
    }
    // The range is tested on the 64-bit value, before the cast could cut it down to something that
    // looks valid.
    if (value.kind != TkxTextValue::Kind::Integer || value.integer < 0 || value.integer > 0xFFFFFF)
        InvalidDesignValue();
    return SwapRedBlue(static_cast<uint32_t>(value.integer));
}

// Converts points at 72 per inch to pixels at 96 per inch, with a negative sign: 10 points are
// 13.33 pixels and give -13.
int DesignFontHeight(int points) { return -static_cast<int>(std::lround(points * 96.0 / 72.0)); }

int DesignFontPoints(int64_t height)
{
    // The sign is ignored and the result is at least 1, so a height of 0 gives 1 point. The
    // rounding undoes that of DesignFontHeight: -13 gives 9.75 and so 10 points again.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(std::llabs(height)) * 72.0 / 96.0)));
}

// The names are added in a fixed order, so equal styles give equal sets. This matters because sets
// are compared as lists, order included.
TkxTextValue DesignFontStyleValue(const TkxDesignFontStyle& style)
{
    QStringList names;
    if (style.Bold) names << QStringLiteral("fsBold");
    if (style.Italic) names << QStringLiteral("fsItalic");
    if (style.Underline) names << QStringLiteral("fsUnderline");
    if (style.StrikeOut) names << QStringLiteral("fsStrikeOut");
    return TkxTextValue::Set(names);
}

// Order, case and repeated names do not matter here, but an unknown name raises an error and is
// not skipped, so a misspelt style does not go unnoticed.
TkxDesignFontStyle DesignFontStyleOf(const TkxTextValue& value)
{
    if (value.kind != TkxTextValue::Kind::Set) InvalidDesignValue();
    TkxDesignFontStyle style;
    for (const QString& name : value.names) {
        if (name.compare(u"fsBold", Qt::CaseInsensitive) == 0)
            style.Bold = true;
        else if (name.compare(u"fsItalic", Qt::CaseInsensitive) == 0)
            style.Italic = true;
        else if (name.compare(u"fsUnderline", Qt::CaseInsensitive) == 0)
            style.Underline = true;
        else if (name.compare(u"fsStrikeOut", Qt::CaseInsensitive) == 0)
            style.StrikeOut = true;
        else
            InvalidDesignValue();
    }
    return style;
}
