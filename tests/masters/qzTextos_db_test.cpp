// The translation table on a real database: built with a column per
// language, a row's save stores the cleaned texts and removes cleared
// translations, a row whose base text was deleted meanwhile fails with the
// key-not-found error, and a text to translate is found or offered.
#include "masters/dmTextos.h"
#include "masters/mastersSchema.h"
#include "masters/qzTextos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Each test starts with a new database holding the declared tables and two languages. The
// translation table is opened by the test itself, so that rows can be inserted before it is built.
class Textos : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        // IT goes in before EN, so the order EN, IT expected from Languages cannot come from the
        // order of insertion.
        Sql("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('IT', 'Italiano')");
        Sql("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('EN', 'Inglés')");
    }
    void TearDown() override
    {
        // TqzTextos was given a raw pointer to the connection, so it is released before the
        // connection is.
        textos.reset();
        conn.reset();
        Session() = saved;
    }
    void Sql(const char* text) { conn->ExecuteDirect(QString::fromUtf8(text)); }
    // Reads the database through a query of its own, so a test sees what was really stored and not
    // what the memory table holds.
    QStringList Rows(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (TField* f : q.Fields()) cells << f->AsString();
            out << cells.join(u'|');
        }
        return out;
    }
    // The memory table as "Texto|EN|IT" lines, in its order.
    QStringList Table()
    {
        // The walk uses the table's own cursor and leaves it past the last row; position it again
        // before editing.
        TkxMemoryDataSet* t = textos->GetTable();
        QStringList out;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList cells{t->FieldByName("Texto")->AsString()};
            for (const QString& code : textos->Languages()) cells << t->FieldByName(code)->AsString();
            out << cells.join(u'|');
        }
        return out;
    }
    // Call it once the rows wanted in the table are in the database. Languages added later need
    // another Build.
    void Open()
    {
        textos = std::make_unique<TqzTextos>(nullptr, conn.get());
        textos->AttachSaving();
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TqzTextos> textos;
};

TEST(CleanTextoBase, TrimsAndDropsTrailingPunctuation)
{
    // Blanks are trimmed before the punctuation is dropped, and not again afterwards: "  Importe,
    // " loses its comma, but "Fecha :" keeps the blank that stood before the colon. Punctuation
    // inside a text, as in a.b, stays.
    const std::pair<const char*, const char*> cases[] = {
        {"Total:", "Total"}, {"Total...", "Total"}, {"  Importe, ", "Importe"}, {"Base;.:,", "Base"},
        {"a.b", "a.b"},      {"", ""},               {" ; ", ""},                 {"Fecha :", "Fecha "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanTextoBase(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(Textos, BuildGivesOneRowPerTextAndAColumnPerLanguage)
{
    Sql("INSERT INTO Textos (TextoBase) VALUES ('Total')");
    Sql("INSERT INTO Textos (TextoBase) VALUES ('albarán')");
    Sql("INSERT INTO Textos (TextoBase) VALUES ('Importe')");
    // The database sorts capitals before small letters here, so albarán comes last and the two
    // indexes below hold. The memory table sorts differently.
    const QStringList ids = Rows("SELECT Id FROM Textos ORDER BY TextoBase");
    // Ids in the order Importe, Total, albarán.
    const QString importe = ids[0], total = ids[1];
    Sql(QStringLiteral("INSERT INTO TextosIdiomas (MasterId, Idioma, Texto) VALUES (%1, 'EN', 'Amount')").arg(importe).toUtf8());
    Sql(QStringLiteral("INSERT INTO TextosIdiomas (MasterId, Idioma, Texto) VALUES (%1, 'IT', 'Importo')").arg(importe).toUtf8());
    Sql(QStringLiteral("INSERT INTO TextosIdiomas (MasterId, Idioma, Texto) VALUES (%1, 'EN', '   ')").arg(total).toUtf8());
    Sql(QStringLiteral("INSERT INTO TextosIdiomas (MasterId, Idioma, Texto) VALUES (%1, 'DE', 'Summe')").arg(total).toUtf8());
    Open();
    TkxMemoryDataSet* t = textos->GetTable();
    EXPECT_EQ(t->objectName(), QStringLiteral("TablaTextos"));
    EXPECT_EQ(textos->Languages(), (QStringList{"EN", "IT"}));
    EXPECT_EQ(t->FieldByName("Texto")->DisplayLabel(), QStringLiteral("Texto Base"));
    EXPECT_EQ(t->FieldByName("Texto")->DisplayWidth(), 40);
    EXPECT_EQ(t->FieldByName("EN")->DisplayWidth(), 25);
    // Ordered ignoring case; blank and unknown-language translations left out.
    EXPECT_EQ(Table(), (QStringList{"albarán||", "Importe|Amount|Importo", "Total||"}));
    // A language added shows up at the next build.
    Sql("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('DE', 'Alemán')");
    // DE now has a column, so Summe, stored before the language was declared, appears. The blank
    // EN text of Total still gives an empty cell.
    textos->Build();
    EXPECT_EQ(textos->Languages(), (QStringList{"DE", "EN", "IT"}));
    EXPECT_EQ(Table(), (QStringList{"albarán|||", "Importe||Amount|Importo", "Total|Summe||"}));
}

TEST_F(Textos, SavingARowStoresCleanedTextsAndClearedCellsDeleteTranslations)
{
    Open();
    TkxMemoryDataSet* t = textos->GetTable();
    t->Append();
    t->FieldByName("Texto")->SetAsString("Total:");
    t->FieldByName("EN")->SetAsString(" Total amount. ");
    t->Post();
    // Post brings the number given by the database back into the memory row, and later saves of
    // the row keep that Id.
    EXPECT_FALSE(t->FieldByName("Id")->IsNull());
    const QString id = t->FieldByName("Id")->AsString();
    EXPECT_EQ(Rows("SELECT Id, TextoBase FROM Textos"), QStringList{id + "|Total"});
    EXPECT_EQ(Rows("SELECT MasterId, Idioma, Texto FROM TextosIdiomas"), QStringList{id + "|EN|Total amount"});

    // One Post does three things here: it cleans the base text to the same Total under the same
    // Id, deletes the EN translation and inserts the IT one.
    t->Edit();
    t->FieldByName("Texto")->SetAsString("Total...");
    t->FieldByName("EN")->SetAsString("");
    t->FieldByName("IT")->SetAsString("Totale");
    t->Post();
    EXPECT_EQ(Rows("SELECT Id, TextoBase FROM Textos"), QStringList{id + "|Total"});
    EXPECT_EQ(Rows("SELECT Idioma, Texto FROM TextosIdiomas"), QStringList{"IT|Totale"});

    t->Edit();
    // A cell with only blanks counts as cleared. Losing its last translation does not remove the
    // base text.
    t->FieldByName("IT")->SetAsString("  ");
    t->Post();
    EXPECT_TRUE(Rows("SELECT Idioma FROM TextosIdiomas").isEmpty());
    EXPECT_EQ(Rows("SELECT TextoBase FROM Textos"), QStringList{"Total"});

    // Deleting the row deletes the base text (and its translations go with it).
    t->Edit();
    // A translation is stored again first, so that the deletion below has one to take with it.
    t->FieldByName("IT")->SetAsString("Totale");
    t->Post();
    t->Delete();
    EXPECT_TRUE(Rows("SELECT Id FROM Textos").isEmpty());
    EXPECT_TRUE(Rows("SELECT MasterId FROM TextosIdiomas").isEmpty());
}

TEST_F(Textos, ARowWhoseBaseTextWasDeletedFailsAndStaysInEdit)
{
    Sql("INSERT INTO Textos (TextoBase) VALUES ('Fecha')");
    Open();
    // Deleted behind the memory table, which still shows the row and can edit it.
    Sql("DELETE FROM Textos");
    TkxMemoryDataSet* t = textos->GetTable();
    t->Edit();
    t->FieldByName("EN")->SetAsString("Date");
    EXPECT_THROW(t->Post(), EkxDCRecordNotFound);
    // The row stays in edit with its typed text, and no translation is left pointing to a missing
    // base text.
    EXPECT_EQ(t->State(), TDataSetState::Edit);
    EXPECT_TRUE(Rows("SELECT Idioma FROM TextosIdiomas").isEmpty());
}

TEST_F(Textos, AFailedSaveOfANewRowStoresNothingAndKeepsTheRowNew)
{
    Open();
    TkxMemoryDataSet* t = textos->GetTable();
    t->Append();
    t->FieldByName("Texto")->SetAsString("Nuevo");
    t->FieldByName("EN")->SetAsString("New");
    // The translation cannot be written: the save fails as a whole.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE TextosIdiomas"));
    EXPECT_ANY_THROW(t->Post());
    // The row must still count as new, with no Id, so that another Post would insert it and not
    // look for a base text that was never kept.
    EXPECT_EQ(t->State(), TDataSetState::Insert);
    EXPECT_TRUE(t->FieldByName("Id")->IsNull());
    // The base text itself could have been written, so its absence shows that it does not outlive
    // the failed translation.
    EXPECT_TRUE(Rows("SELECT Id FROM Textos").isEmpty());
}

TEST_F(Textos, ATextToTranslateIsFoundOrOffered)
{
    Sql("INSERT INTO Textos (TextoBase) VALUES ('Importe')");
    Sql("INSERT INTO Textos (TextoBase) VALUES ('Total')");
    Sql("INSERT INTO Textos (TextoBase) VALUES ('Base')");
    Open();
    TkxMemoryDataSet* t = textos->GetTable();
    // A null current means that the row the cursor stands on is not checked for that case.
    struct Case {
        const char* link;
        bool handled, missing;
        const char* text;
        const char* current;
    };
    // The rows are Base, Importe, Total. A missing text puts the cursor on the first row that
    // sorts after it, so Descuento lands on Importe; Zeta sorts after them all and lands on the
    // last, Total. A match ignores case, but the returned text keeps the caller's spelling. Digits
    // alone and blanks are not handled.
    const Case cases[] = {
        {"Importe,", true, false, "Importe", "Importe"},
        {" importe ", true, false, "importe", "Importe"},
        {"Impor", true, true, "Impor", "Importe"},
        {"Descuento:", true, true, "Descuento", "Importe"},
        {"Zeta", true, true, "Zeta", "Total"},
        {"12345", false, false, "12345", nullptr},
        {"   ", false, false, "", nullptr},
    };
    for (const Case& c : cases) {
        // Back to Base before each case, so the expected row cannot be left over from the case
        // before.
        t->First();
        QString text;
        // Starts as true, so the cases expecting false show that LocateText sets it, even when it
        // does not handle the text.
        bool missing = true;
        EXPECT_EQ(textos->LocateText(QString::fromUtf8(c.link), text, missing), c.handled) << c.link;
        EXPECT_EQ(missing, c.missing) << c.link;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.link;
        if (c.current) {
            EXPECT_EQ(t->FieldByName("Texto")->AsString(), QString::fromUtf8(c.current)) << c.link;
        }
    }
}

} // namespace
