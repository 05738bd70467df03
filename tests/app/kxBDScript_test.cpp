/*
 * Checks how a database script is split, ordered, read, written and generated. Splitting and
 * ordering are tested on values in memory, while reading and writing go through real files in a
 * temporary directory that is removed when the test ends. The generation test builds scripts from
 * table declarations and cuts them with SplitScriptBatch, so a fault in the splitter also shows up
 * there. The tests share no state and can run in any order.
 */
#include "app/kxBDScript.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace app;

// A batch is cut at lines holding exactly "GO"; nothing else splits it.
TEST(DatabaseScript, BatchesAreCutAtLinesThatHoldOnlyGO)
{
    // Both CRLF and LF end a line, and a separator must match in case and without padding. A
    // leading GO yields an empty first statement, whereas a GO at the end adds nothing after it.
    // QString() compares equal to any empty string, so that row does not tell null from empty.
    struct Case {
        QString batch;
        QStringList statements;
    } cases[] = {
        {QStringLiteral("A\r\nGO\r\nB\r\nGO\r\n"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("A\nGO\nB"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("A\r\ngo\r\nB"), {QStringLiteral("A\r\ngo\r\nB")}},
        {QStringLiteral("A\r\n GO \r\nB"), {QStringLiteral("A\r\n GO \r\nB")}},
        {QStringLiteral("A\r\nGOTO\r\nB"), {QStringLiteral("A\r\nGOTO\r\nB")}},
        {QStringLiteral("\r\nGO\r\nA"), {QString(), QStringLiteral("A")}},
        {QStringLiteral("SELECT 'GO'\r\nGO\r\n"), {QStringLiteral("SELECT 'GO'")}},
        {QString(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitScriptBatch(c.batch), c.statements) << c.batch.toStdString();
}

// Revisions go by their numbers: 30.10 after 30.9, version 10 after 9.
TEST(DatabaseScript, RevisionsAreOrderedByTheirNumbers)
{
    // Version is compared before revision, so 29.12 precedes 30.1. Compared as text or as a
    // decimal, 30.10 would land before 30.9.
    const QList<TkxScriptRevision> sorted =
        SortedRevisions({{30, 10, {}}, {30, 9, {}}, {10, 0, {}}, {9, 0, {}}, {30, 1, {}}, {29, 12, {}}});
    QStringList order;
    for (const TkxScriptRevision& r : sorted) order << QStringLiteral("%1.%2").arg(r.Version).arg(r.Revision);
    EXPECT_EQ(order, (QStringList{"9.0", "10.0", "29.12", "30.1", "30.9", "30.10"}));
}

TEST(DatabaseScript, TheFileIsReadAsWrittenAndOtherElementsAreIgnored)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The root name is arbitrary, and the script inside Otro must not be picked up. Byte E1 is á
    // only under the declared ISO-8859-1; it would be malformed as UTF-8.
    f.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Cualquiera>\n<!-- nota -->\n<Otro><script>no</script></Otro>\n"
            "<DBRevision Version=\"30\" Revision=\"2\"><script>UPDATE b\nGO\n</script></DBRevision>\n"
            "<DB Version=\"30\" Revision=\"00\"><script><![CDATA[CREATE a <x>\nGO\n]]></script></DB>\n"
            "<DB Version=\"31\" Revision=\"0\"><script>segunda</script></DB>\n"
            "<DBRevision Version=\"30\" Revision=\"1\"><script>A&amp;B \xe1</script></DBRevision>\n"
            "</Cualquiera>\n");
    // Closing flushes the buffered bytes before the file is opened again by name.
    f.close();
    TkxDatabaseScript s;
    ASSERT_TRUE(ReadDatabaseScript(file, s));
    // With two DB elements, the first one wins: 30 is kept, not 31.
    EXPECT_EQ(s.VersionText, QStringLiteral("30"));
    // The creation's numbers stay as text, so the leading zero of "00" survives.
    EXPECT_EQ(s.RevisionText, QStringLiteral("00"));
    EXPECT_EQ(s.Creation, QStringLiteral("CREATE a <x>\nGO\n"));
    ASSERT_EQ(s.Revisions.size(), 2);
    // Reading keeps file order, 2 before 1; sorting is left to SortedRevisions.
    EXPECT_EQ(s.Revisions[0].Revision, 2);
    EXPECT_EQ(s.Revisions[0].Script, QStringLiteral("UPDATE b\nGO\n"));
    EXPECT_EQ(s.Revisions[1].Revision, 1);
    EXPECT_EQ(s.Revisions[1].Script, QStringLiteral("A&B á"));

    // A missing file reads as a file without elements.
    EXPECT_FALSE(ReadDatabaseScript(dir.filePath(QStringLiteral("no.xml")), s));
    // s still holds the two revisions of the earlier read, so this proves that a failed read
    // clears old contents.
    EXPECT_FALSE(s.HasCreation);
    EXPECT_TRUE(s.Revisions.isEmpty());
}

TEST(DatabaseScript, AWrittenScriptReadsBackTheSame)
{
    TkxDatabaseScript s;
    s.HasCreation = true;
    s.VersionText = QStringLiteral("30");
    s.RevisionText = QStringLiteral("0");
    // The text contains the sequence that closes a CDATA section, so wrapping it unchanged would
    // cut the script short.
    s.Creation = QStringLiteral("CREATE TABLE t (a TEXT DEFAULT ']]>')\nGO\n");
    s.Revisions = {{31, 0, QStringLiteral("SELECT 1 < 2 AND 'x' <> \"y\"\nGO\n")}};
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("s.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DatabaseScriptXml(s));
    f.close();
    TkxDatabaseScript back;
    ASSERT_TRUE(ReadDatabaseScript(f.fileName(), back));
    EXPECT_EQ(back.Creation, s.Creation);
    ASSERT_EQ(back.Revisions.size(), 1);
    EXPECT_EQ(back.Revisions[0].Script, s.Revisions[0].Script);
    EXPECT_EQ(back.Revisions[0].Version, 31);
}

// The generated script: every table in the creation batch; one revision
// per version in which tables or columns first appeared, and one that
// reaches the script's own numbers.
TEST(DatabaseScript, RevisionsComeFromTheVersionsOfTheDeclarations)
{
    TkxTableDecl a = DeclareTable("A", {SchemaColumn("Id", TFieldType::Integer), Since(2, SchemaColumn("Nuevo", TFieldType::String, 10))},
                                  {QStringLiteral("Id")}, false);
    TkxTableDecl b = DeclareTable("B", {Since(3, SchemaColumn("Id", TFieldType::Integer))}, {QStringLiteral("Id")}, false);
    // Table and column both date from version 3, so the column must come with CREATE TABLE and not
    // with an extra ALTER TABLE.
    b.Version = 3;
    for (const TkxDialect* d : {&SQLiteDialect(), &PostgreSQLDialect()}) {
        const TkxDatabaseScript s = GenerateDatabaseScript(*d, {a, b}, 3, 0);
        EXPECT_EQ(s.VersionText, QStringLiteral("3"));
        const QStringList creation = SplitScriptBatch(s.Creation);
        // The creation batch already includes Nuevo and sets no version in _Properties.
        EXPECT_EQ(creation, CreateTableStatements(*d, a) + CreateTableStatements(*d, b));
        ASSERT_EQ(s.Revisions.size(), 2) << d->Name().toStdString();
        EXPECT_EQ(s.Revisions[0].Version, 2);
        const QStringList two = SplitScriptBatch(s.Revisions[0].Script);
        ASSERT_EQ(two.size(), 2);
        // Only the start is compared, which leaves the column's type in each dialect unchecked.
        EXPECT_TRUE(two[0].startsWith(QStringLiteral("ALTER TABLE A ADD COLUMN Nuevo"))) << two[0].toStdString();
        EXPECT_EQ(two[1], QStringLiteral("UPDATE _Properties SET Version = 2, Rev = 0"));
        EXPECT_EQ(s.Revisions[1].Version, 3);
        EXPECT_EQ(SplitScriptBatch(s.Revisions[1].Script),
                  CreateTableStatements(*d, b) + QStringList{QStringLiteral("UPDATE _Properties SET Version = 3, Rev = 0")});
        // A later version in which nothing appeared still has a revision
        // that takes an older database to it.
        const TkxDatabaseScript later = GenerateDatabaseScript(*d, {a, b}, 5, 1);
        // Revisions are 2, 3 and 5: version 4 introduced nothing and is not the target, so it gets
        // none.
        ASSERT_EQ(later.Revisions.size(), 3) << d->Name().toStdString();
        EXPECT_EQ(later.Revisions[2].Version, 5);
        EXPECT_EQ(later.Revisions[2].Revision, 1);
        EXPECT_EQ(SplitScriptBatch(later.Revisions[2].Script), QStringList{QStringLiteral("UPDATE _Properties SET Version = 5, Rev = 1")});
    }
}

} // namespace
