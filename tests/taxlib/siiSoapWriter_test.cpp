// The request writer: the bytes QXmlStreamWriter writes for the same calls
// (its output is the reference), and the texts XML cannot carry refused.
#include "taxlib/siiSoap.h"

#include "framework/data/kxExceptions.h"

#include <QXmlStreamWriter>
#include <gtest/gtest.h>

#include <functional>

using namespace taxlib;

namespace {

// One sequence of calls made on both writers.
struct TPaso {
    // ConQt and ConSoap each carry a switch over these five kinds, so a new kind needs a case in
    // both; one handled on a single side shows up as a difference of bytes.
    enum { Start, End, Text, StartBare, TextBare } que;
    // Points at a namespace constant rather than holding a copy, so the string must outlive the
    // step. It is null for End and the two bare kinds, whose cases do not read it.
    const QString* ns;
    QString name;
    QString value;
};

// The reference side spells out the document's start, the envelope, its empty Header and the open
// Body, because TSoapWriter is given only the steps inside the body. The comparison therefore
// covers that fixed part too.
QByteArray ConQt(const std::vector<TPaso>& pasos)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"));
    // Declared before the root element, the namespaces are written on Envelope, in this order and
    // with these prefixes; changing the order changes the expected bytes.
    w.writeNamespace(kNsSoapEnv, QStringLiteral("soapenv"));
    w.writeNamespace(kNsSiiLR, QStringLiteral("siiLR"));
    w.writeNamespace(kNsSiiLRC, QStringLiteral("siiLRC"));
    w.writeNamespace(kNsSii, QStringLiteral("sii"));
    w.writeStartElement(kNsSoapEnv, QStringLiteral("Envelope"));
    w.writeEmptyElement(kNsSoapEnv, QStringLiteral("Header"));
    w.writeStartElement(kNsSoapEnv, QStringLiteral("Body"));
    for (const TPaso& p : pasos) {
        switch (p.que) {
        case TPaso::Start: w.writeStartElement(*p.ns, p.name); break;
        case TPaso::End: w.writeEndElement(); break;
        case TPaso::Text: w.writeTextElement(*p.ns, p.name, p.value); break;
        case TPaso::StartBare: w.writeStartElement(p.name); break;
        case TPaso::TextBare: w.writeTextElement(p.name, p.value); break;
        }
    }
    // Closes whatever is still open, so the case that leaves elements open ends here with Body and
    // Envelope closed as well.
    w.writeEndDocument();
    EXPECT_FALSE(w.hasError());
    return out;
}

QByteArray ConSoap(const std::vector<TPaso>& pasos)
{
    TSoapWriter w;
    for (const TPaso& p : pasos) {
        switch (p.que) {
        case TPaso::Start: w.Start(*p.ns, p.name); break;
        case TPaso::End: w.End(); break;
        case TPaso::Text: w.Text(*p.ns, p.name, p.value); break;
        case TPaso::StartBare: w.StartBare(p.name); break;
        case TPaso::TextBare: w.TextBare(p.name, p.value); break;
        }
    }
    return w.Finish();
}

// Keeps the address of ns: pass a named constant such as kNsSii, since a temporary would be gone
// before the step is played.
TPaso Abre(const QString& ns, const char* name) { return {TPaso::Start, &ns, QString::fromLatin1(name), {}}; }
TPaso Cierra() { return {TPaso::End, nullptr, {}, {}}; }
TPaso Texto(const QString& ns, const char* name, const QString& value) { return {TPaso::Text, &ns, QString::fromLatin1(name), value}; }

TEST(SoapWriter, WritesTheBytesOfQXmlStreamWriter)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The cases go from an empty body to nested elements, markup characters, a character outside
    // the basic plane, an empty text beside an element opened and closed with nothing in it, and
    // tabs and line breaks that must survive inside a text.
    const std::vector<std::vector<TPaso>> casos = {
        {},
        {Abre(kNsSiiLR, "SuministroLRFacturasRecibidas"), Cierra()},
        {Abre(kNsSiiLR, "SuministroLRFacturasRecibidas"), Abre(kNsSii, "Cabecera"),
         Texto(kNsSii, "IDVersionSii", QStringLiteral("1.1")), Abre(kNsSii, "Titular"),
         Texto(kNsSii, "NombreRazon", QStringLiteral("Peña & Hijos <S.L.> \"El Ñandú\" 'x' ]]> €") + emoji),
         Texto(kNsSii, "NIF", QString()), Cierra(), Cierra(),
         Abre(kNsSiiLR, "RegistroLRFacturasRecibidas"), Texto(kNsSii, "DescripcionOperacion", QStringLiteral(" a\tb\nc\r\nd ")),
         Texto(kNsSiiLRC, "Vacio", QString()), Abre(kNsSii, "Hueco"), Cierra(), Cierra()},
        {Abre(kNsSiiLR, "SuministroLRPagosRecibidas"), {TPaso::StartBare, nullptr, QStringLiteral("Pago"), {}},
         {TPaso::TextBare, nullptr, QStringLiteral("Fecha"), QStringLiteral("01-02-2026")},
         {TPaso::TextBare, nullptr, QStringLiteral("Importe"), QStringLiteral("1.5&")}, Cierra()},
        // Left open: Finish closes what is open.
        {Abre(kNsSiiLR, "BajaLRFacturasEmitidas"), Abre(kNsSii, "Cabecera"), Texto(kNsSii, "NIF", QStringLiteral("B1"))},
    };
    for (size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(ConSoap(casos[i]), ConQt(casos[i])) << "case " << i;
}

TEST(SoapWriter, RefusesTextsXmlCannotCarry)
{
    // Control characters, U+0000, the two noncharacters, and surrogates without their pair: a high
    // one before a letter, a low one with no high before it, a high one at the end.
    const QString bad[] = {QStringLiteral("a\x01z"), QStringLiteral("\x0b"), QStringLiteral("\x0c"), QString(QChar(0)),
                           QString(QChar(0xFFFE)), QString(QChar(0xFFFF)), QString(QChar(0xD800)) + QStringLiteral("x"),
                           QStringLiteral("x") + QChar(0xDC00), QString(QChar(0xD83D))};
    for (const QString& t : bad) {
        // A new writer for each text, so that no refusal can be the after-effect of an earlier
        // one.
        TSoapWriter w;
        EXPECT_THROW(w.Text(kNsSii, QStringLiteral("NIF"), t), EkxException) << t.toStdString();
    }
    TSoapWriter w;
    EXPECT_THROW(w.Start(QStringLiteral("urn:otro"), QStringLiteral("X")), EkxException);
}

} // namespace
