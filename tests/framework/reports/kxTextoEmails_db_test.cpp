// The e-mail texts of documents: the default rows written the first time a
// kind is mailed, the subject and body of the language, the document number
// in the body, and the message that reaches a local SMTP server.
#include "framework/reports/kxTextoEmails.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestMail.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the functions that compose and send the mails of documents and reports against a test
// database. Each test starts from newly created tables with company 1 in the session, so the first
// message of a kind is the one that writes its default rows. Rows counts what is stored for a
// kind, and AddText stores a text beforehand so that nothing is seeded. Most tests compare the
// returned message field by field; the last one sends a mail and reads it back from an SMTP sink.
// The session is global state, which the fixture overwrites and puts back.
const QString kCompany = QStringLiteral("Talleres Pérez");

class EmailTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before any change, so that TearDown can put back the whole session and not just
        // the fields set below.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, FrameworkReportsTables());
        });
        // The number decides which rows are read and counted, and the name becomes the end of each
        // subject.
        Session().CurrentCompany = 1;
        Session().CurrentCompanyName = kCompany;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        // The connection goes first, while the database object it was opened from still exists.
        conn.reset();
        Session() = saved;
    }

    // Counts the rows of a kind for one company; the filter on Empresa matters because two
    // companies can hold the same kind.
    int Rows(const QString& kind, int company = 1)
    {
        TkxConnection::Prepared& p = conn->Prepare(
            QStringLiteral("SELECT COUNT(*) FROM TextoEmails WHERE Documento = :d AND Empresa = :e"));
        // Parameters are bound by position from 0, in the order the SQL names them: :d, then :e.
        p.Statement->Bind(0, Variant(kind));
        p.Statement->Bind(1, Variant(company));
        p.Statement->Execute();
        // COUNT(*) gives one row even when nothing matches, so there is a value to read without
        // testing the result of Next.
        p.Statement->Next();
        const int n = p.Statement->Value(0).ToInt();
        // The statement belongs to the connection and outlives this call, so it is reset, but only
        // after the value has been read.
        p.Statement->Reset();
        return n;
    }

    // Stores one text through the data component. Empresa is not set here; the PedidoV test finds
    // the row under company 1, the company of the session.
    void AddText(const QString& kind, const QString& language, const QString& subject, const QString& body)
    {
        TdcTextoEmails dc(nullptr, conn.get());
        dc.SelectWhere({QStringLiteral("Documento")}, 0, QString(), Variant(kind), Variant(QStringLiteral("=")));
        dc.Append();
        dc.FieldByName(QStringLiteral("Documento"))->SetAsString(kind);
        dc.FieldByName(QStringLiteral("Idioma"))->SetAsString(language);
        dc.FieldByName(QStringLiteral("Asunto"))->SetAsString(subject);
        dc.FieldByName(QStringLiteral("Cuerpo"))->SetAsString(body);
        dc.Post();
    }

    // Members are destroyed in reverse order, so db outlives conn even when TearDown does not run.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
};

} // namespace

TEST_F(EmailTexts, FirstInvoiceSeedsThreeRowsOnceAndUsesTheLanguage)
{
    // Proves the table starts without this kind, so the three rows counted later come from the
    // call in between.
    EXPECT_EQ(Rows(QStringLiteral("FacturaV")), 0);
    const TkxMailMessage m = ComposeDocumentEmail(conn.get(), QStringLiteral("FacturaV"), QStringLiteral("Factura"),
                                                  QStringLiteral("ana@cliente.es"), QStringLiteral("/tmp/F-12.pdf"),
                                                  QStringLiteral("Català"), QStringLiteral("F-12"));
    EXPECT_EQ(Rows(QStringLiteral("FacturaV")), 3);
    // The subject of the row, the number and the company are joined: "Factura", "F-12" and
    // "Talleres Pérez".
    EXPECT_EQ(m.Subject, QStringLiteral("Factura F-12 - Talleres Pérez"));
    EXPECT_EQ(m.Body, QStringLiteral("Estimat Client, \r\n\r\nAdjunta a aquest correu trobareu la nostra factura "
                                     "número: F-12. \r\n\r\nSalutacions."));
    EXPECT_EQ(m.To, QStringLiteral("ana@cliente.es"));
    EXPECT_EQ(m.Attachment, QStringLiteral("/tmp/F-12.pdf"));
    EXPECT_TRUE(m.Cc.isEmpty());

    // A second mail adds nothing; the language matches without letter case.
    const TkxMailMessage english = ComposeDocumentEmail(conn.get(), QStringLiteral("FacturaV"), QStringLiteral("Factura"),
                                                        QString(), QString(), QStringLiteral("INGLES"), QStringLiteral("7"));
    // Still 3 and not 6: the defaults are written only while the kind has no rows.
    EXPECT_EQ(Rows(QStringLiteral("FacturaV")), 3);
    // INGLES finds the row stored as Ingles, and its "Invoice" wins over the "Factura" passed by
    // the caller.
    EXPECT_EQ(english.Subject, QStringLiteral("Invoice 7 - Talleres Pérez"));
    // The Spanish row has an empty language.
    const TkxMailMessage spanish = ComposeDocumentEmail(conn.get(), QStringLiteral("PedidoC"), QStringLiteral("Pedido"),
                                                        QString(), QString(), QString(), QStringLiteral("P9"));
    // PedidoC is a new kind, so this call seeds its own rows before it picks the Spanish one.
    EXPECT_EQ(spanish.Subject, QStringLiteral("Pedido P9 - Talleres Pérez"));
    EXPECT_EQ(spanish.Body, QStringLiteral("Estimado Proveedor, \r\n\r\nAdjunto a este correo encontrará nuestro pedido "
                                           "número: P9. \r\n\r\nSaludos."));
}

TEST_F(EmailTexts, LanguageWithoutRowGivesDefaultSubjectAndEmptyBody)
{
    const TkxMailMessage m = ComposeDocumentEmail(conn.get(), QStringLiteral("AlbaranV"), QStringLiteral("Albaran"),
                                                  QString(), QString(), QStringLiteral("Deutsch"), QStringLiteral("A1"));
    // No seeded row is in Deutsch, so the subject comes from the caller. "Albaran" without accent
    // tells it apart from the "Albarán" of the Spanish row.
    EXPECT_EQ(m.Subject, QStringLiteral("Albaran A1 - Talleres Pérez"));
    // The body has no such fallback and stays empty.
    EXPECT_TRUE(m.Body.isEmpty());
}

TEST_F(EmailTexts, PlaceholderReplacedEveryTimeAndOnlyInUpperCase)
{
    // The subject is left empty on purpose, to see that the body of a row can be used without its
    // subject.
    AddText(QStringLiteral("PedidoV"), QString(), QString(), QStringLiteral("%DOCUMENTO% y %DOCUMENTO%, no %documento%"));
    const TkxMailMessage m = ComposeDocumentEmail(conn.get(), QStringLiteral("PedidoV"), QStringLiteral("Pedido"),
                                                  QString(), QString(), QString(), QStringLiteral("55"));
    EXPECT_EQ(Rows(QStringLiteral("PedidoV")), 1); // the kind had a row: nothing seeded
    // Both upper-case marks become 55, while the lower-case one is ordinary text.
    EXPECT_EQ(m.Body, QStringLiteral("55 y 55, no %documento%"));
    // An empty subject keeps the default one.
    EXPECT_EQ(m.Subject, QStringLiteral("Pedido 55 - Talleres Pérez"));
}

TEST_F(EmailTexts, ReportOfAnyWindowSeedsTheGenericRowsAndKeepsThePlaceholder)
{
    const TkxMailMessage m = ComposeReportEmail(conn.get(), QStringLiteral("TqzListadoClientes"), QString(), QString(),
                                                QString(), QStringLiteral("ingles"));
    // The window class serves as the kind; it is none of the known ones, so the generic texts are
    // stored under its name.
    EXPECT_EQ(Rows(QStringLiteral("TqzListadoClientes")), 3);
    // A report has no document number, so only the subject and the company are joined.
    EXPECT_EQ(m.Subject, QStringLiteral("Document - Talleres Pérez"));
    EXPECT_EQ(m.Body, QStringLiteral("Dears, \r\n\r\nAttached to this email you will find our Document \r\n\r\nRegards."));

    AddText(QStringLiteral("TqzOtro"), QString(), QStringLiteral("Listado"), QStringLiteral("Nº %DOCUMENTO%"));
    const TkxMailMessage r = ComposeReportEmail(conn.get(), QStringLiteral("TqzOtro"), QString(), QString(), QString(), QString());
    EXPECT_EQ(r.Subject, QStringLiteral("Listado - Talleres Pérez"));
    // With no number to put in, the mark stays in the body as it was written.
    EXPECT_EQ(r.Body, QStringLiteral("Nº %DOCUMENTO%"));
}

TEST_F(EmailTexts, CompaniesKeepTheirOwnTexts)
{
    // The message is ignored; the call is made for the rows it seeds.
    ComposeDocumentEmail(conn.get(), QStringLiteral("FacturaV"), QStringLiteral("Factura"), QString(), QString(), QString(),
                         QStringLiteral("1"));
    // Changing the session is enough to switch company, since the composing call takes no company
    // argument.
    Session().CurrentCompany = 2;
    ComposeDocumentEmail(conn.get(), QStringLiteral("FacturaV"), QStringLiteral("Factura"), QString(), QString(), QString(),
                         QStringLiteral("1"));
    EXPECT_EQ(Rows(QStringLiteral("FacturaV"), 1), 3);
    // If the check for existing rows looked at the kind alone, company 2 would have 0 here.
    EXPECT_EQ(Rows(QStringLiteral("FacturaV"), 2), 3);
}

// Needs no fixture, because the default texts come from a table in the code. Their order is fixed:
// Spanish with an empty language, then Català, then Ingles.
TEST(DefaultEmailTextsTable, KindsAreComparedExactly)
{
    // The six document kinds have their own Spanish subjects; another kind,
    // or one in other letter case, gets the generic rows.
    const std::pair<const char*, const char*> cases[] = {
        {"FacturaV", "Factura"}, {"PresupuestoV", "Presupuesto"}, {"PedidoV", "Pedido"},
        {"AlbaranV", "Albarán"}, {"PresupuestoC", "Petición Presupuesto"}, {"PedidoC", "Pedido"},
        {"facturav", "Documento"}, {"TqzVE302", "Documento"},
    };
    for (const auto& [kind, subject] : cases) {
        const QList<TkxEmailText> t = DefaultEmailTexts(QString::fromUtf8(kind));
        // Fatal, because the lines below index the list up to 2.
        ASSERT_EQ(t.size(), 3);
        EXPECT_EQ(t[0].Asunto, QString::fromUtf8(subject)) << kind;
        EXPECT_TRUE(t[0].Idioma.isEmpty());
        EXPECT_EQ(t[1].Idioma, QStringLiteral("Català"));
        EXPECT_EQ(t[2].Idioma, QStringLiteral("Ingles"));
    }
}

// ------------------------------------------------------------ by SMTP

TEST_F(EmailTexts, DocumentMailReachesTheServerWithItsPdf)
{
    TkxSmtpSink sink;
    ASSERT_GT(sink.Port(), 0);
    // Held until the test ends, since the next statement overwrites the global mail settings.
    const TkxMailSettingsScope mail;
    SmtpSettings() = sink.Settings(QStringLiteral("facturas@empresa.es"));
    // Even with this set, the message is expected at the SMTP sink.
    Session().UserUsesOutlook = 1;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Factura F-3.pdf"));
    const QByteArray bytes = "%PDF-1.4\n% a document\n%%EOF\n";
    {
        // The inner block closes the file, which flushes it to disk before the mail reads it.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    SendDocumentEmail(conn.get(), QStringLiteral("FacturaV"), QStringLiteral("Factura"), QStringLiteral("ana@cliente.es"),
                      pdf, QString(), QStringLiteral("F-3"));

    const QList<QJsonObject> received = sink.Messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][QStringLiteral("to")].toString(), QStringLiteral("ana@cliente.es"));
    EXPECT_EQ(received[0][QStringLiteral("subject")].toString(), QStringLiteral("Factura F-3 - Talleres Pérez"));
    EXPECT_TRUE(received[0][QStringLiteral("body")].toString().contains(QStringLiteral("nuestra factura número: F-3.")));
    const QJsonArray attachments = received[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // The attachment carries the bare file name, space included, and not the path of the temporary
    // folder.
    EXPECT_EQ(attachments[0][QStringLiteral("filename")].toString(), QStringLiteral("Factura F-3.pdf"));
    // The sink reports the content in base64; decoded, it must equal the file byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][QStringLiteral("content")].toString().toLatin1()), bytes);
}
