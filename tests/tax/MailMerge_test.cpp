// The mail merge's own component: its columns and records, its refusals
// with their texts, values put in place of the fields as they are (a
// quote or a semicolon shifts nothing; markup is escaped), one letter per
// record named by a column, and the status texts of a run.
#include "tax/MailMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tax;

namespace {

// Runs work and hands back the text of the EMailMergeError it throws. An empty result means
// nothing was thrown, so a refusal that does not come fails the comparison with its message. Other
// exception types pass through.
QString Refusal(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EMailMergeError& e) {
        return e.Message();
    }
    return QString();
}

// Takes the place of the PDF writer while it lives: it stores the merged HTML itself under the
// PDF's name, so the test can read the letter back, and notes the bare file names in the order
// written. The registered function holds this object's address, so the object must outlive each
// Execute and must not be copied.
struct TEscritorPrueba {
    TEscritorPrueba()
    {
        RegisterMailMergeWriter([this](const QString& html, const QString& pdf) {
            QFile f(pdf);
            if (!f.open(QIODevice::WriteOnly)) throw EMailMergeError(QStringLiteral("cannot write ") + pdf);
            f.write(html.toUtf8());
            Escritas << QFileInfo(pdf).fileName();
        });
    }
    // An empty writer replaces the one holding this, so no later merge calls into a destroyed
    // object.
    ~TEscritorPrueba() { RegisterMailMergeWriter({}); }
    QStringList Escritas;
};

TEST(MailMerge, KeepsColumnsAndRecordsAndRefusesWhatItCannotDo)
{
    TMailMerge m;
    EXPECT_EQ(m.Status(), QStringLiteral("Idle"));
    // Blanks around a name are trimmed and the closing semicolon adds no fourth column.
    m.SetColumns(QStringLiteral(" Nombre ;NIF;Importe;"));
    EXPECT_EQ(m.Columns(), QStringLiteral("Nombre;NIF;Importe"));
    EXPECT_EQ(m.IndexOfColumn(QStringLiteral("nif")), 1);
    EXPECT_EQ(m.IndexOfColumn(QStringLiteral("Email")), -1);
    // Has to run before AddRecord: the column exists, so only the absent record can cause the
    // refusal.
    EXPECT_EQ(Refusal([&] { m.SetField(QStringLiteral("NIF"), QStringLiteral("1")); }), QStringLiteral("No current record"));
    m.AddRecord();
    EXPECT_EQ(Refusal([&] { m.SetField(QStringLiteral("Email"), QStringLiteral("x")); }),
              QStringLiteral("Column name does not exist: Email"));
    m.SetField(QStringLiteral("importe"), QStringLiteral("1.234,50"));
    // A record holds one value per column in column order, empty where nothing was set; "importe"
    // reached Importe whatever its case.
    EXPECT_EQ(m.Record(0), (QStringList{QString(), QString(), QStringLiteral("1.234,50")}));
    EXPECT_EQ(Refusal([&] { m.Execute(); }), QStringLiteral("Document filename not set."));
    EXPECT_EQ(Refusal([&] { m.SetDocument(QStringLiteral("ZEV/CARTA347.html")); }),
              QStringLiteral("document file \"ZEV/CARTA347.html\" must be a full path and file name"));
    EXPECT_EQ(Refusal([&] { m.SetDocument(QStringLiteral("/no/such/CARTA347.html")); }),
              QStringLiteral("Document file not found: /no/such/CARTA347.html"));
    m.Clear();
    EXPECT_EQ(m.Columns(), QString());
    EXPECT_EQ(m.RecordCount(), 0);
}

TEST(MailMerge, WritesOneLetterPerRecordWithTheValuesAsTheyAre)
{
    TEscritorPrueba escritor;
    QTemporaryDir dir;
    const QString plantilla = dir.filePath(QStringLiteral("carta.html"));
    {
        // The block closes the file, so the template is wholly on disk before the merge reads it.
        QFile f(plantilla);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<p>«Nombre» (« NIF »): «Importe» «Otro»</p>").toUtf8());
    }
    TMailMerge m;
    QStringList estados;
    m.OnStatusMessage = [&](TMailMerge* s) { estados << s->Status(); };
    m.SetDocument(plantilla);
    m.SetColumns(QStringLiteral("Nombre;NIF;Importe"));
    const QStringList nombres = {QStringLiteral("Hierros \"El Yunque\"; S.L."), QStringLiteral("<b>Otro</b> & Cía")};
    // The same value twice makes the first two letters compete for one file name.
    const QStringList nifs = {QStringLiteral("B12345674"), QStringLiteral("B12345674")};
    for (int i = 0; i < 2; ++i) {
        m.AddRecord();
        m.SetField(QStringLiteral("Nombre"), nombres[i]);
        m.SetField(QStringLiteral("NIF"), nifs[i]);
        m.SetField(QStringLiteral("Importe"), QStringLiteral("3.005,06"));
    }
    m.AddRecord(); // nothing set: named by its number
    // The test never creates these nested folders, and QFile does not either, so Execute must do
    // so before the writer opens its file.
    m.OutputFolder = dir.filePath(QStringLiteral("cartas/2026"));
    m.FilePrefix = QStringLiteral("Carta347_");
    m.FileNameColumn = QStringLiteral("NIF");
    m.Execute();
    EXPECT_EQ(estados, (QStringList{QStringLiteral("Opening template"), QStringLiteral("Opening datasource"), QStringLiteral("Merging"),
                                    QStringLiteral("Closing template"), QStringLiteral("Done!")}));
    // The repeated NIF gets "_2"; the third record has no NIF and takes its number, 3.
    EXPECT_EQ(escritor.Escritas, (QStringList{QStringLiteral("Carta347_B12345674.pdf"), QStringLiteral("Carta347_B12345674_2.pdf"),
                                              QStringLiteral("Carta347_3.pdf")}));
    ASSERT_EQ(m.MergedDocuments().size(), 3);
    QFile primera(m.MergedDocuments()[0]);
    ASSERT_TRUE(primera.open(QIODevice::ReadOnly));
    // The blanks inside « NIF » do not matter, and «Otro», which is no column, stays as written.
    EXPECT_EQ(QString::fromUtf8(primera.readAll()),
              QStringLiteral("<p>Hierros &quot;El Yunque&quot;; S.L. (B12345674): 3.005,06 «Otro»</p>"));
    EXPECT_EQ(m.Merge(QStringLiteral("«Nombre»"), 1), QStringLiteral("&lt;b&gt;Otro&lt;/b&gt; &amp; Cía"));
}

} // namespace
