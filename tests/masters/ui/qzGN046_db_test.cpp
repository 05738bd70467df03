// The e-mail texts window of one document kind: opened with a kind that
// has no texts it writes the kind's default texts once; it shows only that
// kind's texts by language, on the program's connection; a text added gets
// the kind, and texts are edited and deleted through the main window's
// commands.
#include "masters/ui/qzGN046.h"
#include "bankWindowsFixture.h"

#include "framework/reports/kxTextoEmails.h"

using namespace masters;

namespace {

// Opens the texts window with a document kind as its link value and compares what it shows and
// stores with the TextoEmails table. The first test starts from an empty table and opens the
// window twice, so the rows written by the first opening must be found by the second. The other
// starts from rows of two kinds and two companies, then adds, edits and deletes one text while
// counting that the rest stay.
TEST_F(BankWindows, EmailTextsWindowWritesTheDefaultTextsOfAKindOnce)
{
    auto* w = OpenWithLink<TqzGN046>(QStringLiteral("TqzGN046"), Variant(QStringLiteral("FacturaV")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Texto Emails"));
    EXPECT_EQ(w->TextoEmails()->Connection(), conn.get());
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Idioma", "Asunto", "Cuerpo"}));
    // The expected list is built from the same default texts the program supplies, as language and
    // subject joined by a bar.
    QStringList expected;
    for (const TkxEmailText& t : DefaultEmailTexts(QStringLiteral("FacturaV"))) expected << t.Idioma + u'|' + t.Asunto;
    std::sort(expected.begin(), expected.end());
    // COALESCE turns a NULL language into empty text, so it compares equal to a default text whose
    // language is empty.
    const QString stored = QStringLiteral("SELECT Empresa, Documento, COALESCE(Idioma, ''), Asunto FROM TextoEmails ORDER BY Idioma");
    QStringList rows = Rows(stored);
    ASSERT_EQ(rows.size(), 3);
    for (QString& r : rows) {
        EXPECT_TRUE(r.startsWith(QStringLiteral("1|FacturaV|"))) << r.toStdString();
        // Drops company and kind once they are checked: "1|FacturaV|x|y" becomes "x|y", the form
        // of the expected list.
        r = r.section(u'|', 2);
    }
    // Both lists are sorted by the same QString comparison, because the database may order accents
    // and blanks differently.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(w->TextoEmails()->DataSet()->RecordCount(), 3);
    // The first window has to be gone before the second opens, so that the second one reads the
    // table afresh.
    w->close();
    FlushDeletes();

    auto* again = OpenWithLink<TqzGN046>(QStringLiteral("TqzGN046"), Variant(QStringLiteral("FacturaV")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->TextoEmails()->DataSet()->RecordCount(), 3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TextoEmails")), QStringList{"3"});
}

TEST_F(BankWindows, EmailTextsWindowShowsAndEditsTheTextsOfItsKind)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TextoEmails (Empresa, Documento, Idioma, Asunto) VALUES "
                                       "(1, 'PedidoV', 'Ingles', 'Order'), (1, 'PedidoV', 'Català', 'Comanda'), "
                                       "(1, 'AlbaranV', 'Ingles', 'Delivery'), (2, 'PedidoV', 'Frances', 'Commande')"));
    auto* w = OpenWithLink<TqzGN046>(QStringLiteral("TqzGN046"), Variant(QStringLiteral("PedidoV")));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->TextoEmails()->DataSet();
    // Català sorts before Ingles, hence Comanda first. Delivery belongs to another kind and
    // Commande to company 2, so neither shows.
    EXPECT_EQ(Column(ds, "Asunto"), (QStringList{"Comanda", "Order"}));

    Command("actDataSetInsert");
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName(QStringLiteral("Idioma"))->SetText(QStringLiteral("Frances"));
    ds->FieldByName(QStringLiteral("Asunto"))->SetText(QStringLiteral("Commande"));
    Command("actDataSetPost");
    // The new row was given no company or kind by hand. This query finds it only if the window
    // filled in both.
    const QString ours = QStringLiteral("SELECT Idioma, Asunto FROM TextoEmails WHERE Empresa = 1 AND Documento = 'PedidoV' "
                                        "ORDER BY Idioma");
    EXPECT_EQ(Rows(ours), (QStringList{"Català|Comanda", "Frances|Commande", "Ingles|Order"}));

    ds->Edit();
    ds->FieldByName(QStringLiteral("Cuerpo"))->SetText(QStringLiteral("Veuillez trouver ci-joint %DOCUMENTO%"));
    Command("actDataSetPost");
    // Company 2 has a Frances text as well, so the query must name the company.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuerpo FROM TextoEmails WHERE Empresa = 1 AND Idioma = 'Frances'")),
              QStringList{"Veuillez trouver ci-joint %DOCUMENTO%"});

    answers = {mrYes};
    Command("actDataSetDelete");
    EXPECT_EQ(Rows(ours), (QStringList{"Català|Comanda", "Ingles|Order"}));
    // The other kind's and the other company's texts are untouched.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TextoEmails")), QStringList{"4"});
}

} // namespace
