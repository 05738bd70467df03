// The Intrastat declaration of a flow and period, once per backend, on the
// lines a stand-in reader gives (the delivery notes' library registers the
// real one): consecutive lines of one key summed into one row with their
// notes listed (repeats kept), the same key apart making two rows, the
// rows to declare only with a commodity code, the province from the
// company's postcode (a warning without it), the notes not invoiced yet;
// and the file: only the rows to declare, 13 fields, CRLF, Windows-1252,
// numbers with a decimal comma, read back with iconv and awk.
#include "tax/qzIntrastat.h"
#include "taxDatabase.h"

#include "framework/data/kxFields.h"
#include "support/kxTestCertificate.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The parameters are the values the tests vary; the rest is fixed so that two lines differ in key
// by the code or the delivery terms alone. The one amount fills both the invoiced amount and the
// statistical value, and Puerto is left as constructed.
tax::TLineaIntrastat Linea(const char* albaran, int estado, int declarar, const char* nc, const char* masa,
                           const char* importe, const char* incoterms = "EXW")
{
    tax::TLineaIntrastat l;
    l.Numero = QString::fromLatin1(albaran);
    l.Estado = estado;
    l.Declarar = declarar;
    l.EstadoMiembro = QStringLiteral("FR");
    l.Incoterms = QString::fromLatin1(incoterms);
    l.Naturaleza = QStringLiteral("11");
    l.ModoTransporte = QStringLiteral("3");
    l.CodigoNC = QString::fromLatin1(nc);
    l.PaisOrigen = QStringLiteral("ES");
    l.RegimenEstadistico = 1;
    l.Descripcion = QStringLiteral("Tornillos");
    l.MasaNeta = M(masa);
    l.UnidadSuplementaria = M("2");
    l.ImporteFacturado = M(importe);
    l.ValorEstadistico = M(importe);
    return l;
}

// Readers are registered per flow outside the fixture, so the fixture swaps in its own for each
// test and puts the previous ones back afterwards. Tests fill lineas, call Calcular and then look
// at pedido and the resulting table.
class Intrastat : public TaxDatabase {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the postcode written below needs its connection.
        TaxDatabase::SetUp();
        for (const auto flujo : {tax::TFlujoIntrastat::Introduccion, tax::TFlujoIntrastat::Expedicion}) {
            // The enumerator's value is the index, so the flows must stay within 0 and 1 for the
            // two-element array.
            saved[static_cast<int>(flujo)] = tax::LectorIntrastat(flujo);
            // The reader captures the fixture and returns lineas as it stands when called, so a
            // test can assign its lines after SetUp. It notes the flow, period and per-note flag
            // it was asked for, as in "1|Mes pasado|1".
            tax::RegisterLectorIntrastat(flujo, [this, flujo](TkxConnection&, const QString& periodo, bool porAlbaran) {
                pedido = QStringLiteral("%1|%2|%3").arg(static_cast<int>(flujo)).arg(periodo).arg(porAlbaran ? 1 : 0);
                return lineas;
            });
        }
        // The first two digits of this postcode are the province 46 expected in the rows.
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("CPostal"), QStringLiteral("46001"));
    }
    void TearDown() override
    {
        // These readers hold a pointer to this fixture, so they must be replaced before it is
        // destroyed; a later call would otherwise reach a dead object.
        for (const auto flujo : {tax::TFlujoIntrastat::Introduccion, tax::TFlujoIntrastat::Expedicion})
            tax::RegisterLectorIntrastat(flujo, saved[static_cast<int>(flujo)]);
        TaxDatabase::TearDown();
    }
    // Gives one string per row, its columns joined by "|". Albaranes comes last because its own
    // list uses the same separator: a row of note 12 twice ends in "12|12". The walk leaves the
    // cursor past the last row.
    QStringList Filas(tax::TqzIntrastat& i)
    {
        QStringList out;
        TDataSet* t = i.Tabla()->DataSet();
        t->First();
        while (!t->Eof()) {
            QStringList c;
            for (const char* f : {"Declarar", "EstadoMiembro", "Provincia", "CondicionesdeEntrega", "CodigoNC", "MasaNeta",
                                  "ImporteFactura", "Albaranes"})
                c << t->FieldByName(QString::fromLatin1(f))->AsString();
            out << c.join(u'|');
            t->Next();
        }
        return out;
    }

    tax::TLectorIntrastat saved[2];
    QList<tax::TLineaIntrastat> lineas;
    // What the reader was last asked for, as flow, period and per-note flag.
    QString pedido;
};

TEST_F(Intrastat, ConsecutiveLinesOfOneKeyMakeOneRow)
{
    // Note 12's two lines of one key; then 13 of another key, then 14 of
    // the first key again (apart: a row of its own); 15 not to declare; 16
    // to declare without a commodity code.
    lineas = {Linea("12", 2, 1, "73181535", "1.5", "100"), Linea("12", 2, 1, "73181535", "2.25", "50"),
              Linea("13", 2, 1, "73181535", "1", "10", "FCA"), Linea("14", 2, 1, "73181535", "3", "30"),
              Linea("15", 2, 0, "73181535", "4", "40"), Linea("16", 2, 1, "", "5", "50")};
    tax::TqzIntrastat intrastat(nullptr, conn.get());
    TkxScriptedQuestions questions;
    EXPECT_TRUE(intrastat.Calcular(1, QStringLiteral("Mes pasado"), true));
    EXPECT_EQ(pedido, QStringLiteral("1|Mes pasado|1"));
    EXPECT_TRUE(questions.Asked.isEmpty());
    // The first row sums note 12's lines: 1.5 + 2.25 = 3.75 of mass and 100 + 50 = 150 of amount.
    // Note 16 asked to be declared, but its empty commodity code turns Declarar to 0.
    EXPECT_EQ(Filas(intrastat), (QStringList{"1|FR|46|EXW|73181535|3.75|150|12|12", "1|FR|46|FCA|73181535|1|10|13",
                                             "1|FR|46|EXW|73181535|3|30|14", "0|FR|46|EXW|73181535|4|40|15",
                                             "0|FR|46|EXW||5|50|16"}));
    // These notes have state 2; the pending list takes those with state 0, as the postcode test
    // shows.
    EXPECT_TRUE(intrastat.Pendientes().isEmpty());
}

TEST_F(Intrastat, EachFlowReadsItsOwnNotesAndAFlowWithoutReaderIsRefused)
{
    // Flow 1 is the dispatches; any other value the arrivals.
    lineas = {Linea("12", 2, 1, "73181535", "1", "10")};
    tax::TqzIntrastat intrastat(nullptr, conn.get());
    TkxScriptedQuestions questions;
    for (const auto& [flujo, leido] : {std::pair{0, "0|Mes pasado|0"}, std::pair{2, "0|Mes pasado|0"},
                                       std::pair{1, "1|Mes pasado|0"}}) {
        // Cleared so that a Calcular that never reached the reader could not pass on the previous
        // round's text.
        pedido.clear();
        EXPECT_TRUE(intrastat.Calcular(flujo, QStringLiteral("Mes pasado"), false));
        EXPECT_EQ(pedido, QString::fromLatin1(leido)) << flujo;
    }
    // An empty function stands for a flow with no reader. TearDown restores the saved one, so the
    // gap does not outlast this test.
    tax::RegisterLectorIntrastat(tax::TFlujoIntrastat::Introduccion, {});
    try {
        intrastat.Calcular(0, QString(), false);
        // Reached when Calcular returns instead of throwing. The try block is used, not
        // EXPECT_THROW, so that the message can be checked too.
        ADD_FAILURE() << "no refusal";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La declaración de Introducción "))) << e.Message().toStdString();
    }
    EXPECT_EQ(Filas(intrastat).size(), 1); // the rows of the last declaration stay
}

TEST_F(Intrastat, NotesNotInvoicedAndAMissingPostcodeAreReported)
{
    // Replaces the postcode SetUp wrote, and must come before Calcular, which takes the province
    // from it.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("CPostal"), QString());
    lineas = {Linea("21", 0, 1, "73181535", "1", "10"), Linea("20", 0, 1, "73181535", "1", "10"),
              Linea("21", 0, 1, "73181535", "1", "10"), Linea("22", 2, 1, "73181535", "1", "10")};
    tax::TqzIntrastat intrastat(nullptr, conn.get());
    TkxScriptedQuestions questions;
    EXPECT_FALSE(intrastat.Calcular(1, QString(), false));
    // Note 21 has two lines and comes before 20, yet the list is sorted and names it once. Note 22
    // has state 2 and is left out.
    EXPECT_EQ(intrastat.Pendientes(), (QStringList{"20", "21"}));
    // An assertion that stops the test, since the next check indexes the first question.
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Debe rellenar el código postal en los datos de la empresa. "
                                                         "Vaya a: Sistema - Empresas - Modificar-Borrar"));
    // Section 2 is Provincia: the row is still built, with the province empty.
    EXPECT_EQ(Filas(intrastat).value(0).section(u'|', 2, 2), QString());
}

TEST_F(Intrastat, TheFileHoldsTheRowsToDeclareInThirteenFields)
{
    // The second line is not to be declared and has other delivery terms, so it forms a row that
    // the file must skip.
    lineas = {Linea("12", 2, 1, "73181535", "1234.5678", "1000"), Linea("13", 2, 0, "73181535", "1", "10", "FCA"),
              Linea("14", 2, 1, "84713000", "0.5", "99.999", "DAP")};
    lineas[2].Puerto = QString();
    // The description is not one of the thirteen fields, so this text does not appear in the
    // expected bytes.
    lineas[2].Descripcion = QStringLiteral("Ordenadores portátiles");
    tax::TqzIntrastat intrastat(nullptr, conn.get());
    TkxScriptedQuestions questions;
    intrastat.Calcular(1, QString(), true);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("intrastat.txt"));
    // Writes the rows the preceding Calcular left in the table, so the calculation has to come
    // first.
    intrastat.GenerarFichero(fichero);
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Mass is rounded to three decimals, 1234.5678 giving 1234,568, and the amount 99.999 comes
    // out as 100. There are no trailing zeros or thousands separators. The empty sixth field is
    // the port, kept so that the later fields hold their place.
    EXPECT_EQ(bytes, QByteArray("FR;46;EXW;11;3;;73181535;ES;1;1234,568;2;1000;1000\r\n"
                                "FR;46;DAP;11;3;;84713000;ES;1;0,5;2;100;100\r\n"));
    // Read back as the agency's program would: Windows-1252, ";" fields.
    const TkxToolRun awk = KxRunTool(QStringLiteral("bash"),
                                     {QStringLiteral("-c"), QStringLiteral("iconv -f WINDOWS-1252 -t UTF-8 '%1' | "
                                                                           "awk -F';' '{ sub(/\\r$/, \"\"); print NF \":\" $10 \":\" $13 }'")
                                                                .arg(fichero)});
    EXPECT_EQ(awk.Output, QStringLiteral("13:1234,568:1000\n13:0,5:100\n"));
}

TEST_F(Intrastat, ARowToDeclareWithoutItsDataStopsTheFile)
{
    struct Case {
        const char* what;
        // Spoils one field of a line that is otherwise complete, so a refusal can be put down to
        // that field.
        std::function<void(tax::TLineaIntrastat&)> cambio;
        const char* campo; // the field refused; "" none
        // The count of rows not to declare that the check returns; it is not read for the cases
        // that are refused.
        int sinDeclarar;
    };
    const Case cases[] = {
        {"complete", [](tax::TLineaIntrastat&) {}, "", 1},
        {"no member state", [](tax::TLineaIntrastat& l) { l.EstadoMiembro.clear(); }, "EstadoMiembro", 0},
        {"no nature", [](tax::TLineaIntrastat& l) { l.Naturaleza.clear(); }, "NaturalezaTransaccion", 0},
        {"no transport mode", [](tax::TLineaIntrastat& l) { l.ModoTransporte.clear(); }, "ModoDeTransporte", 0},
        {"no origin", [](tax::TLineaIntrastat& l) { l.PaisOrigen.clear(); }, "PaisOrigen", 0},
        {"no regime", [](tax::TLineaIntrastat& l) { l.RegimenEstadistico = 0; }, "RegimenEstadistico", 0},
        {"no port: not needed", [](tax::TLineaIntrastat& l) { l.Puerto.clear(); }, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tax::TLineaIntrastat declarada = Linea("12", 2, 1, "73181535", "1", "10");
        // Filled in here so that the case without a port has something to clear.
        declarada.Puerto = QStringLiteral("0801");
        c.cambio(declarada);
        // The line not to declare goes first, with other delivery terms to keep it a separate row.
        // It makes the count 1 in the accepted cases, and puts the refused row second, so the
        // cursor check below cannot pass by staying on the first row.
        lineas = {Linea("11", 2, 0, "73181535", "1", "10", "FCA"), declarada};
        tax::TqzIntrastat intrastat(nullptr, conn.get());
        intrastat.Calcular(1, QString(), true);
        QString refused;
        // No real count is -1, so the value shows that the check did not return.
        int sinDeclarar = -1;
        try {
            sinDeclarar = tax::ComprobarDeclaracionIntrastat(*intrastat.Tabla());
        } catch (const EkxBase& e) {
            refused = e.Message();
        }
        if (*c.campo) {
            EXPECT_TRUE(refused.contains(QStringLiteral("No puede quedarse sin rellenar."))) << refused.toStdString();
            // Left on the row refused.
            EXPECT_EQ(intrastat.Tabla()->DataSet()->FieldByName(QStringLiteral("Albaranes"))->AsString(), QStringLiteral("12"));
            // The message names the field by its display label, not by its column name.
            const TField* f = intrastat.Tabla()->DataSet()->FieldByName(QString::fromLatin1(c.campo));
            EXPECT_TRUE(refused.contains(f->DisplayLabel())) << refused.toStdString();
        } else {
            EXPECT_EQ(refused, QString());
            EXPECT_EQ(sinDeclarar, c.sinDeclarar);
        }
    }
}

TEST_F(Intrastat, TheProposedFileNameKeepsToFileNameCharacters)
{
    struct Case {
        int flujo;
        const char* periodo;
        const char* nombre;
    };
    // A run of two dots shrinks to one, and characters such as slash, backslash, colon and "*"
    // each become a hyphen. So "../../etc/passwd" turns into ".-.-etc-passwd", and the six signs
    // after "c" into six hyphens.
    const Case cases[] = {
        {1, "01-04-2026..30-04-2026", "Intrastat Expedición - 01-04-2026.30-04-2026"},
        {0, "../../etc/passwd", "Intrastat Introducción - .-.-etc-passwd"},
        {1, "a\\b:c*?\"<>|", "Intrastat Expedición - a-b-c------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodo);
        const QString nombre = tax::NombreFicheroIntrastat(c.flujo, QString::fromUtf8(c.periodo));
        EXPECT_EQ(nombre, QString::fromUtf8(c.nombre));
        // Stated apart from the table, so that a wrong expected name could not let a path
        // separator or a double dot through.
        EXPECT_FALSE(nombre.contains(u'/'));
        EXPECT_FALSE(nombre.contains(QStringLiteral("..")));
    }
    // The decimals are a maximum, not a padding: 1000 at three stays "1000". Halves round away
    // from zero, so -2.005 at two gives "-2,01".
    EXPECT_EQ(tax::NumeroFicheroIntrastat(M("1234.5678"), 3), QStringLiteral("1234,568"));
    EXPECT_EQ(tax::NumeroFicheroIntrastat(M("1000"), 3), QStringLiteral("1000"));
    EXPECT_EQ(tax::NumeroFicheroIntrastat(M("-2.005"), 2), QStringLiteral("-2,01"));
}

} // namespace
