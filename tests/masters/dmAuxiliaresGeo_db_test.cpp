// Countries, postcodes and languages on a real database: the predefined
// files load through the text file component (Windows-1252), a bad line is
// reported by its number and leaves nothing of the file stored, loading the
// countries twice renames instead of doubling, and the postcode search binds
// what the user typed.
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// Writes small tab-separated files into a temporary folder, runs the import functions on them and
// compares the tables afterwards; the search and the lists then work on rows loaded or inserted
// the same way. File produces the input, ErrorOf turns a failed import into its message, and Rows
// and Count read the result through a query of their own. Postcode tests that expect stored rows
// add the countries first. The session is saved and restored around the test, and the connection
// is closed before that.
class GeoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // The countries the postcodes of the tests name.
    void AddCountriesOfThePostcodes()
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo) VALUES ('ES'), ('FR')"));
    }
    // Writes the lines as Windows-1252 bytes, ended by CR LF.
    QString File(const QString& name, const QStringList& lines)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // toLatin1 gives the same bytes as Windows-1252 for the accented letters used here. The
        // two differ from 0x80 to 0x9F, so a euro sign in a test line would be written as a
        // question mark.
        for (const QString& line : lines) f.write(line.toLatin1() + "\r\n");
        // The file is closed and flushed as f goes out of scope. Reusing a name overwrites the
        // earlier content, which the loops over "bad.txt" rely on.
        return path;
    }
    QStringList Rows(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            // Null gets a marker of its own so that it does not look like an empty text.
            for (TField* f : q.Fields()) cells << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
            out << cells.join(u'|');
        }
        return out;
    }
    int Count(const QString& table) { return Rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt(); }
    // The message of the error the call raises (empty when none).
    template <class F>
    static QString ErrorOf(F&& call)
    {
        // Catches the framework's errors alone; a different exception leaves the helper and fails
        // the test.
        try {
            call();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    TkxSession saved;
    // Deleted with its files when the fixture is destroyed.
    QTemporaryDir dir;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(GeoFiles, CountriesLoadedTwiceKeepOneRowPerCodeWithTheLastNames)
{
    const QString first = File("p1.txt", {"ES\tEspaña", "FR\tFrancia", "\tsin código", "", "PT\tPortugal"});
    // Five lines give 3: the one without a code and the blank one are skipped without an error.
    EXPECT_EQ(ImportPaises(*conn, first), 3);
    const QString second = File("p2.txt", {"FR\tFrance ", "  DE \tAlemania"});
    // The count covers renamed rows as well as new ones: FR is renamed and DE added. The spaces
    // around "DE" and after "France" are trimmed, otherwise the check below would find different
    // texts.
    EXPECT_EQ(ImportPaises(*conn, second), 2);
    EXPECT_EQ(Rows("SELECT Codigo, Descripcion FROM Paises ORDER BY Codigo"),
              (QStringList{"DE|Alemania", "ES|España", "FR|France", "PT|Portugal"}));
}

TEST_F(GeoFiles, ABadCountryLineIsReportedByNumberAndNothingIsStored)
{
    struct Case {
        QStringList lines;
        QString message;
    };
    const Case cases[] = {
        {{"ES\tEspaña", "FR\tFrancia", "X%\tMal"}, "Línea 3: el código \"X%\" contiene caracteres no válidos"},
        {{"ES\tEspaña", "ESPAÑA_LARGO\tEspaña"}, "Línea 2: el código \"ESPAÑA_LARGO\" tiene más de 10 caracteres"},
        {{"ES\tEspaña", "", "FR\tFrancia\tde más"}, "Línea 3: se esperaban de 1 a 2 campos separados por tabuladores y hay 3"},
    };
    for (const Case& c : cases) {
        const QString file = File("bad.txt", c.lines);
        EXPECT_EQ(ErrorOf([&] { ImportPaises(*conn, file); }), c.message);
        // The good lines ahead of the bad one must not remain either; a leftover would also spoil
        // the next case, which shares the table.
        EXPECT_EQ(Count("Paises"), 0) << c.message.toStdString();
    }
}

TEST_F(GeoFiles, PostcodesLoadInChunksWithTownsInWindows1252)
{
    AddCountriesOfThePostcodes();
    QStringList lines;
    // The number is padded to five digits. The last round, i = 449, gives 10449 and "Lugar 449",
    // the row read back below.
    for (int i = 0; i < 450; ++i) lines << QStringLiteral("ES\t%1\tLugar %2\tProvincia").arg(10000 + i, 5, 10, QChar(u'0')).arg(i);
    lines << "ES\t\tsin código\tNada"; // no postcode: skipped
    // 28001 appears for ES and for FR, which is no duplicate because the country is part of the
    // key. The tab after "Château" keeps the line at four fields, and the empty one is stored as
    // null.
    lines << "" << "ES\t28001\tMadrid\tMadrid" << "ES\t15001\tA Coruña\tA Coruña" << "FR\t28001\tChâteau\t";
    QList<int> started;
    int steps = 0;
    TGeoProgress progress;
    progress.Start = [&](int total, const QString& task) {
        started << total;
        EXPECT_EQ(task, QStringLiteral("Cargando Tabla de Codigos Postales"));
    };
    progress.Step = [&] { ++steps; };
    // 450 generated lines plus these 3 make 453; the line without a postcode and the blank one are
    // left out.
    EXPECT_EQ(ImportCodigosPostales(*conn, File("cp.txt", lines), progress), 453);
    // A list with one element, so Start ran once, and its total was the number of rows to load,
    // not of lines in the file.
    EXPECT_EQ(started, QList<int>{453});
    EXPECT_EQ(steps, 453);
    EXPECT_EQ(Count("CodigosPostales"), 453);
    EXPECT_EQ(Rows("SELECT Pais, Codigo, Poblacion, Estado FROM CodigosPostales WHERE Codigo IN ('15001', '28001', '10449') "
                   "ORDER BY Codigo, Pais"),
              (QStringList{"ES|10449|Lugar 449|Provincia", "ES|15001|A Coruña|A Coruña", "ES|28001|Madrid|Madrid",
                           "FR|28001|Château|<null>"}));
}

TEST_F(GeoFiles, ABadPostcodeLineIsReportedByNumberAndNothingIsStored)
{
    struct Case {
        QStringList lines;
        QString message;
    };
    // A duplicate is judged by country and postcode, so a different town does not help in the
    // second case. A missing country is an error, whereas a missing postcode just skips the line.
    // "28001999999" has 11 characters, one too many.
    const Case cases[] = {
        {{"ES\t28001\tMadrid\tMadrid", "ES\t28002\tMadrid"}, "Línea 2: se esperaban 4 campos separados por tabuladores y hay 3"},
        {{"ES\t28001\tMadrid\tMadrid", "", "ES\t28001\tOtra\tMadrid"},
         "Línea 3: el código postal \"28001\" del país \"ES\" está repetido"},
        {{"\t28001\tMadrid\tMadrid"}, "Línea 1: falta el país del código postal \"28001\""},
        {{"ES\t28001\tMadrid\tMadrid", "ES\t28001999999\tMadrid\tMadrid"},
         "Línea 2: el código postal \"28001999999\" tiene más de 10 caracteres"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ImportCodigosPostales(*conn, File("bad.txt", c.lines)); }), c.message);
        EXPECT_EQ(Count("CodigosPostales"), 0) << c.message.toStdString();
    }
}

TEST_F(GeoFiles, APostcodeAlreadyStoredRollsTheWholeFileBack)
{
    AddCountriesOfThePostcodes();
    // This row collides with the last line of the file.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion) VALUES ('ES', '08001', 'Barcelona')"));
    QStringList lines;
    // Codes 1000 to 1299, none of them stored already, so 300 good rows come before the one that
    // fails.
    for (int i = 0; i < 300; ++i) lines << QStringLiteral("ES\t%1\tLugar\tProvincia").arg(1000 + i);
    lines << "ES\t08001\tBarcelona\tBarcelona";
    // Checks that an error is raised, not what it says.
    EXPECT_FALSE(ErrorOf([&] { ImportCodigosPostales(*conn, File("dup.txt", lines)); }).isEmpty());
    // The row left is the one inserted by hand; even one of the 300 surviving would raise the
    // count.
    EXPECT_EQ(Count("CodigosPostales"), 1);
    // A transaction left open would hold up later work on this connection.
    EXPECT_FALSE(conn->InTransaction());
}

TEST_F(GeoFiles, AMissingFileIsReportedAndNothingIsStored)
{
    EXPECT_FALSE(ErrorOf([&] { ImportCodigosPostales(*conn, dir.filePath("no.txt")); }).isEmpty());
    EXPECT_EQ(Count("CodigosPostales"), 0);
}

TEST_F(GeoFiles, PostcodeSearchMatchesCodeTownAndProvinceWithTheTextBound)
{
    AddCountriesOfThePostcodes();
    ImportCodigosPostales(*conn, File("cp.txt", {"ES\t28001\tMadrid\tMadrid", "FR\t28001\tChartres\tEure-et-Loir",
                                                 "ES\t28280\tEl Escorial\tMadrid", "ES\t08001\tBarcelona\tBarcelona",
                                                 "ES\t45280\tOlías del Rey\tToledo", "ES\t19280\tO'Donnell\tGuadalajara"}));
    struct Case {
        const char* text;
        int maxRows;
        QStringList rows;
    };
    // "28*" matches codes that begin with 28. "*280" matches the digits anywhere in the code, so
    // 28001 is found along with 19280. "mad" ignores case and finds El Escorial through its
    // province. A maxRows of 0 sets no limit. Rows come by code and then by country, which puts
    // Madrid (ES) before Chartres (FR). The last two texts would return all six rows if they
    // became part of the SQL; bound as values they match nothing.
    const Case cases[] = {
        {"28*", 0, {"28001|Madrid|Madrid|ES", "28001|Chartres|Eure-et-Loir|FR", "28280|El Escorial|Madrid|ES"}},
        {"*280", 0,
         {"19280|O'Donnell|Guadalajara|ES", "28001|Madrid|Madrid|ES", "28001|Chartres|Eure-et-Loir|FR",
          "28280|El Escorial|Madrid|ES", "45280|Olías del Rey|Toledo|ES"}},
        {"mad", 0, {"28001|Madrid|Madrid|ES", "28280|El Escorial|Madrid|ES"}},
        {"28*", 2, {"28001|Madrid|Madrid|ES", "28001|Chartres|Eure-et-Loir|FR"}},
        {"O'D", 0, {"19280|O'Donnell|Guadalajara|ES"}},
        {"x' OR '1'='1", 0, {}},
        {"') OR 1=1 --", 0, {}},
    };
    // One query serves all the searches, so a call has to replace the text and values of the one
    // before.
    TkxQuery q;
    for (const Case& c : cases) {
        SearchCodigosPostales(*conn, q, QString::fromUtf8(c.text), c.maxRows);
        ASSERT_TRUE(q.Active()) << c.text;
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << QStringList{q.FieldByName("Codigo")->AsString(), q.FieldByName("Poblacion")->AsString(),
                                q.FieldByName("Estado")->AsString(), q.FieldByName("Pais")->AsString()}
                        .join(u'|');
        EXPECT_EQ(rows, c.rows) << c.text;
    }
    // Only blanks: no query runs.
    SearchCodigosPostales(*conn, q, QStringLiteral("   "), 0);
    // The query was still open from the last case, so the blank search has to close it rather than
    // leave old rows showing.
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(Count("CodigosPostales"), 6);
}

TEST_F(GeoFiles, ComponentsReadTheirTablesWithTheirCaptions)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('EN', 'Inglés')"));
    std::unique_ptr<TdcIdiomas> idiomas(CreateDataComponent<TdcIdiomas>(nullptr, conn.get()));
    EXPECT_TRUE(idiomas->SelectAll(QStringLiteral("Codigo")));
    EXPECT_EQ(idiomas->FieldByName("Descripcion")->DisplayLabel(), QStringLiteral("Descripción"));
    EXPECT_EQ(idiomas->GetCaption(), QStringLiteral("Idiomas"));
    std::unique_ptr<TdcPaises> paises(CreateDataComponent<TdcPaises>(nullptr, conn.get()));
    // The column is called Descripcion in both tables, but countries label it "Nombre" and
    // languages "Descripción".
    EXPECT_EQ(paises->FieldByName("Descripcion")->DisplayLabel(), QStringLiteral("Nombre"));
    EXPECT_EQ(paises->FieldByName("Descripcion")->DisplayWidth(), 30);
    std::unique_ptr<TdcCodigosPostales> postales(CreateDataComponent<TdcCodigosPostales>(nullptr, conn.get()));
    EXPECT_EQ(postales->GetPrimaryKeyFields(), QStringLiteral("Pais;Codigo"));
    EXPECT_EQ(postales->GetCaption(), QStringLiteral("Codigos Postales"));
    // Postcodes are shared by the companies, unlike the commercial masters.
    EXPECT_FALSE(postales->PerCompany());
}

TEST_F(GeoFiles, CountryAndLanguageListsReadTheirTablesByCode)
{
    // PT goes in before AD, so the expected order AD, PT comes from the list and not from the
    // insertion.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('PT', 'Portugal')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('AD', 'Principado de Andorra')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Idiomas (Codigo, Descripcion) VALUES ('EN', 'Inglés')"));
    struct Case {
        // A factory, because the lists are of different classes; the loop takes ownership of the
        // object it returns.
        std::function<TkxDataComponentLookUpList*()> make;
        const char* module;
        QStringList codes;
    };
    const Case cases[] = {
        {[] { return new TluPaises; }, "TqzGN001", {"AD", "PT"}},
        {[] { return new TluIdiomas; }, "TqzGN028", {"EN"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TkxDataComponentLookUpList> list(c.make());
        list->SetConnection(conn.get());
        list->PrepareDropDown();
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.module));
        // Reads the rows from the component behind the list, which PrepareDropDown has filled.
        TkxDataComponent* dc = list->DataComponent();
        ASSERT_NE(dc, nullptr);
        QStringList codes;
        for (dc->First(); !dc->Eof(); dc->Next()) codes << dc->FieldByName("Codigo")->AsString();
        EXPECT_EQ(codes, c.codes) << c.module;
    }
}

} // namespace
