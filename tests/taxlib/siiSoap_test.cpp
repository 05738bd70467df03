// The tree of an answer: the quick reader of the plain form gives the very
// tree QXmlStreamReader gives (local names, the text pieces that are not
// white space only, joined), leaves every other document to it, and never
// takes one QXmlStreamReader refuses; the SOAP body as the clients read it.
#include "taxlib/siiSoap.h"

#include "taxlibTest.h"

#include <gtest/gtest.h>

#include <random>

using namespace taxlib;
using namespace taxlib_test;

namespace {

// name[text]{children}, texts with their breaks shown.
QString Dump(const TXmlNode& node)
{
    QString text = node.Text;
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    QString out = node.Name + u'[' + text + u']';
    if (node.FirstChild) {
        out += u'{';
        for (const TXmlNode* c = node.FirstChild; c; c = c->NextSibling) out += Dump(*c);
        out += u'}';
    }
    return out;
}

// The stream reader's tree, or its error.
QString StreamTree(const QByteArray& xml)
{
    try {
        return Dump(*xmltree::ReadStream(xml));
    } catch (const EkxBase& e) {
        return QStringLiteral("<error> ") + e.Message();
    }
}

// The quick reader's tree; "<left>" when it leaves the document to the other.
QString QuickTree(const QByteArray& xml)
{
    const std::unique_ptr<TXmlNode> tree = xmltree::ReadQuick(xml);
    return tree ? Dump(*tree) : QStringLiteral("<left>");
}

const QByteArray kNs = "xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:sii=\"urn:sii\"";

// An answer in the agency's form: declaration, prefixes, attributes,
// accented letters, entities and breaks between elements.
QByteArray Answer()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<env:Envelope " + kNs +
           ">\r\n <env:Header/>\r\n <env:Body>\r\n  <sii:Respuesta Id=\"r1\">\r\n"
           "   <sii:Cabecera><sii:NIF>12345678Z</sii:NIF><sii:NombreRazon>PE\xC3\x91" "A &amp; C\xC3\x8D" "A, S.L.</sii:NombreRazon></sii:Cabecera>\r\n"
           "   <sii:Registro><sii:Num>F-1</sii:Num><sii:Importe>1210.00</sii:Importe><sii:Desc>  a &lt;b&gt; &quot;c&quot; &apos;d&apos;  </sii:Desc></sii:Registro>\r\n"
           "   <sii:Registro><sii:Num>F-2</sii:Num><sii:Vacio/><sii:Vacio></sii:Vacio><sii:Texto>x<sii:Dentro>y</sii:Dentro> z </sii:Texto></sii:Registro>\r\n"
           "  </sii:Respuesta>\r\n </env:Body>\r\n</env:Envelope>\r\n";
}

} // namespace

// Documents of the plain form: read by the quick reader, to the same tree,
// which is the one the XML rules give.
TEST(SIIXmlTree, ThePlainFormIsReadQuicklyToTheSameTree)
{
    struct Case {
        QByteArray xml;
        const char* tree; // null: only the same as the stream reader's
    } const cases[] = {
        {"<a>x</a>", "[]{a[x]}"},
        {"<a> x <b/> y </a>", "[]{a[ x  y ]{b[]}}"},
        {"<a>\n <b>1</b>\n</a>", "[]{a[]{b[1]}}"},
        {"<a>&lt;&gt;&amp;&quot;&apos;</a>", "[]{a[<>&\"']}"},
        // A reference is never white space; breaks in text are line feeds.
        {"<a>&#32;</a>", "[]{a[ ]}"},
        {"<a> &#x41;&#66; </a>", "[]{a[ AB ]}"},
        {"<a>1\r\n2\r3\n</a>", "[]{a[1\\n2\\n3\\n]}"},
        {"<a>&#13;</a>", "[]{a[\\r]}"},
        {"<a>\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80</a>", nullptr},
        {"<a>&#x1F600;&#241;</a>", nullptr},
        {"<a>x]]y&gt;</a>", "[]{a[x]]y>]}"},
        {"<?xml version='1.0'?><a/>", "[]{a[]}"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<a/>\n", "[]{a[]}"},
        {"<p:a xmlns:p=\"u\" p:x='1' y = \"2\"><p:b xmlns=\"v\"/></p:a >", "[]{a[]{b[]}}"},
        {"<a xml:lang=\"es\"><b xmlns:q=\"w\"><q:c/></b></a>", "[]{a[]{b[]{c[]}}}"},
        {Answer(), nullptr},
        {"<a>" + QByteArray(20000, 'x') + "</a>", nullptr},
    };
    for (const Case& c : cases) {
        const QString quick = QuickTree(c.xml);
        EXPECT_NE(quick, u"<left>") << c.xml.toStdString();
        EXPECT_EQ(quick, StreamTree(c.xml)) << c.xml.toStdString();
        if (c.tree) {
            EXPECT_EQ(quick, QString::fromUtf8(c.tree)) << c.xml.toStdString();
        }
    }
}

// Documents outside the plain form or not well formed: left to the stream
// reader, which keeps its reading and its messages.
TEST(SIIXmlTree, OtherDocumentsAreLeftToTheStreamReader)
{
    const QByteArray cases[] = {
        // Not well formed.
        "", "   ", "<a>", "<a></b>", "<a/><b/>", "<a/>x", "x<a/>", "<a>x]]>y</a>", "<a x='1' x='2'/>",
        "<p:a/>", "<a><p:b/></a>", "<a p:x='1'/>", "<a x='1'y='2'/>", "<a x=1/>", "<a x='<'/>", "< a/>", "</a>",
        "<a>&nope;</a>", "<a>&#0;</a>", "<a>&#xD800;</a>", "<a>&#xFFFE;</a>", "<a>&#99999999999;</a>", "<a>&amp</a>",
        "<a>\x01</a>", "<a>\xC3</a>", "<a>\xC0\xAF</a>", "<a>\xED\xA0\x80</a>", "<a>\xEF\xBF\xBE</a>",
        "<a xmlns:p=''/>", "<a xmlns:xmlns='u'/>", "<xmlns:a/>", "<a:b:c/>", " <?xml version='1.0'?><a/>",
        // Well formed, but not of the plain form.
        "\xEF\xBB\xBF<a/>", "<?xml version='1.1'?><a/>", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xF1</a>",
        "<!DOCTYPE a><a/>", "<a><!-- c -->x</a>", "<a><![CDATA[ <x> ]]></a>", "<a><?pi x?></a>", "<a/><!-- c -->",
        "<\xC3\xB1/>", "<a x='&amp;'/>", "<a x='\xC3\xB1'/>", "<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>",
        "<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", "<a>\xEF\xBF\xBD</a>",
    };
    for (const QByteArray& xml : cases) {
        EXPECT_EQ(QuickTree(xml), u"<left>") << xml.toStdString();
        // ReadXmlTree reads them as the stream reader does.
        QString tree;
        try {
            tree = Dump(*ReadXmlTree(xml));
        } catch (const EkxBase& e) {
            tree = QStringLiteral("<error> ") + e.Message();
        }
        EXPECT_EQ(tree, StreamTree(xml)) << xml.toStdString();
    }
    EXPECT_EQ(StreamTree("<a></b>").left(29), u"<error> Respuesta no válida: ");
}

// An answer spoilt at random, a byte or a few at a time: whatever the
// quick reader takes, the stream reader takes to the same tree.
TEST(SIIXmlTree, SpoiltAnswersNeverReadDifferently)
{
    const QByteArray answer = Answer();
    const QByteArray pieces[] = {"<", ">", "&", ";", ":", "/", "\"", "'", "=", " ", "\r", "\n", "]]>", "&#", "&amp;",
                                 "\xC3", "\xB1", "<!--", "x", "sii:", "xmlns:z='u' ", "</sii:Num>", "<b/>", QByteArray("\0", 1)};
    std::mt19937 random(20261221);
    int quick = 0;
    for (int n = 0; n < 4000; ++n) {
        QByteArray xml = answer;
        const int changes = 1 + int(random() % 3);
        for (int k = 0; k < changes && !xml.isEmpty(); ++k) {
            const qsizetype at = qsizetype(random() % uint32_t(xml.size()));
            switch (random() % 4) {
            case 0: xml.remove(at, 1 + qsizetype(random() % 4)); break;
            case 1: xml.insert(at, pieces[random() % std::size(pieces)]); break;
            case 2: xml[at] = pieces[random() % std::size(pieces)][0]; break;
            default: xml.insert(at, xml.mid(qsizetype(random() % uint32_t(xml.size())), 1 + qsizetype(random() % 12))); break;
            }
        }
        const QString tree = QuickTree(xml);
        if (tree == u"<left>") continue;
        ++quick;
        ASSERT_EQ(tree, StreamTree(xml)) << xml.toStdString();
    }
    // Many of them stay well formed and plain (a changed letter of a text).
    EXPECT_GT(quick, 100);
}

// The SOAP body's first child heads its own tree, whose nodes outlive the
// rest of the document's; a fault raises its text; no body raises.
TEST(SIIXmlTree, TheBodyOfAnAnswer)
{
    const std::unique_ptr<TXmlNode> body = ReadSoapBody(Answer());
    EXPECT_EQ(body->Name, u"Respuesta");
    EXPECT_EQ(body->PathText(u"Cabecera/NombreRazon"), QString::fromUtf8("PEÑA & CÍA, S.L."));
    EXPECT_EQ(body->Child(u"Registro")->ChildText(u"Importe"), u"1210.00");
    const std::vector<const TXmlNode*> registros = body->All(u"Registro");
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[1]->ChildText(u"Num"), u"F-2");
    EXPECT_EQ(registros[1]->PathText(u"Texto/Dentro"), u"y");
    EXPECT_EQ(registros[1]->PathText(u"Texto"), u"x z ");
    EXPECT_EQ(body->Path(u"Registro/Nada"), nullptr);
    EXPECT_EQ(body->Path(u""), nullptr);

    const auto envelope = [](const QByteArray& inside) {
        return "<env:Envelope " + kNs + "><env:Body>" + inside + "</env:Body></env:Envelope>";
    };
    EXPECT_EQ(ErrorOf([&] { ReadSoapBody(envelope("<env:Fault><faultcode>env:Client</faultcode><faultstring>No &amp; "
                                                  "valido</faultstring></env:Fault>")); }),
              u"No & valido");
    EXPECT_EQ(ErrorOf([&] { ReadSoapBody(envelope("<env:Fault><faultcode>env:Server</faultcode></env:Fault>")); }),
              u"env:Server");
    EXPECT_EQ(ErrorOf([&] { ReadSoapBody(envelope("")); }), u"Respuesta no válida: sin cuerpo SOAP");
    EXPECT_EQ(ErrorOf([&] { ReadSoapBody("<a/>"); }), u"Respuesta no válida: sin cuerpo SOAP");
    EXPECT_EQ(ErrorOf([&] { ReadSoapBody(envelope("<x>")); }).left(21), u"Respuesta no válida: ");
}
