/*
 * Runs small line reports over an in-memory sales table and compares what they produce: lines of a
 * text file, the tables behind the screen view, cells of a workbook, and error messages. The
 * fixture sets up a formatted text export into a temporary folder, and a test changes the output,
 * data, columns, bands or events before it calls Generate. Most checks of grouping and summing are
 * table-driven, so a case is a data set, a setup function and the lines it must write. A screen
 * run holds its tables while it is being viewed and refuses to run again until the viewing ends.
 * Message, format and separator settings are shared by the whole process and are put back after
 * each fixture test.
 */
#include "framework/reports/ReportEngine.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/LineReportTestData.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace linereporttest;

namespace {

// Two records of zone A and one of zone B, already in zone order. The amounts give the numbers
// found in many cases below: 10 + 20 = 30.00 for A, 5.50 for B and 35.50 in total.
const std::vector<TSale> kSales = {
    {"A", "Ana", M("10"), 1, 1.5, QDate(2024, 1, 5)},
    {"A", "Luis", M("20"), 2, 2.5, QDate(2024, 1, 6)},
    {"B", "Eva", M("5.5"), 4, 0.25, QDate(2024, 2, 1)},
};

class LineReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        report.ExportFileSettings.AskFileName = false;
        // Formatted values with a visible delimiter give lines such as "Ana|10,00|", in which an
        // empty cell can be seen.
        report.ExportFileSettings.Formated = true;
        report.ExportFileSettings.Delimiter = u'|';
        report.ExportFileSettings.SetFileName(dir.filePath(QStringLiteral("out.txt")));
        report.SetOutput(TLineReportOutput::roExport);
        // The data set stays open after the run, so a test can generate twice or read field texts
        // afterwards.
        report.CloseDataSetAtEnd = false;
    }
    void TearDown() override
    {
        // These three are global and would otherwise reach the tests that follow. The presenter
        // must go in particular, because one test installs a lambda that refers to its own local
        // variable.
        SetMessagePresenter(nullptr);
        SetExportDecimalSeparator(QChar());
        SetFormatSettings(TkxFormatSettings());
    }
    // The lines the text export wrote after the empty line under the
    // titles and the column titles line.
    QStringList Body()
    {
        QStringList lines = TextLines(report.ExportFileSettings.FileName());
        // Looks for the first empty line alone, so the blank lines that a totals report writes
        // later stay in the result. With the empty line at index 0, the column titles are at 1 and
        // the body starts at 2. A file without an empty line is returned whole.
        const qsizetype empty = lines.indexOf(QString());
        return empty < 0 ? lines : lines.mid(empty + 2);
    }

    QTemporaryDir dir;
    QObject owner;
    // Declared after owner so that it is destroyed first and takes itself out of the owner's
    // children. In the opposite order the owner would delete an object that is a member and not on
    // the heap.
    TLineReport report{&owner};
};

// --- the run: groups, summaries, averages, only totals, drill-down keys,
// owner-calculated columns, as small reports and the lines they write.

struct TRunCase {
    const char* name;
    std::vector<TSale> data;
    // Called once the data set is linked, so it may use the fields or, as the event-driven case
    // does, take the data set away again.
    std::function<void(TCustomLineReport&)> setup;
    QStringList expected;
};

class LineReportRun : public LineReport, public ::testing::WithParamInterface<TRunCase> {};

TEST_P(LineReportRun, WritesTheExpectedLines)
{
    const TRunCase& c = GetParam();
    report.SetDataSource(MakeSales(&owner, c.data));
    c.setup(report);
    report.Generate();
    EXPECT_EQ(Body(), c.expected);
    // The run must also be closed after a cancelled one, which returns normally.
    EXPECT_FALSE(report.Generating());
}

// The two columns shared by many cases. It captures nothing and has the signature of a setup
// function, so a case without bands can use it directly as its setup.
const auto kCliImp = [](TCustomLineReport& r) {
    AddCol(r, "Cliente", "Cliente", 100);
    AddCol(r, "Importe", "Importe", 80, TLineSummaryOperation::soSum);
};

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReportRun,
    ::testing::Values(
        TRunCase{"TwoGroupsWithFootersAndEndTotal", kSales,
                 [](TCustomLineReport& r) {
                     // A zone header prints its value in the first column, and the footer prints
                     // its caption there and the sum in the second. The end total counts 3 records
                     // and adds 30.00 and 5.50.
                     kCliImp(r);
                     AddZonaBands(r);
                 },
                 {"A||", "Ana|10,00|", "Luis|20,00|", Footer1("A", 2) + "|30,00|", "B||", "Eva|5,50|",
                  Footer1("B", 1) + "|5,50|", "TOTALES (3)|35,50|"}},
        TRunCase{"OneGroupHasNoEndTotal",
                 {{"A", "Ana", M("1"), 0, 0, {}}, {"A", "Luis", M("2"), 0, 0, {}}},
                 [](TCustomLineReport& r) {
                     // With a single zone the end total would repeat the group footer, 1 + 2 =
                     // 3.00, so the report leaves it out although the band exists.
                     kCliImp(r);
                     AddZonaBands(r);
                 },
                 {"A||", "Ana|1,00|", "Luis|2,00|", Footer1("A", 2) + "|3,00|"}},
        TRunCase{"KeysDifferingInCaseStayOneGroup",
                 {{"a", "Ana", M("1"), 0, 0, {}}, {"A", "Luis", M("2"), 0, 0, {}}, {"b", "Eva", M("4"), 0, 0, {}}},
                 [](TCustomLineReport& r) {
                     // "a" and "A" are the same key, so Luis joins the group and its sum is 3.00;
                     // header and footer keep the spelling of the first record. The change to "b"
                     // then closes the group.
                     kCliImp(r);
                     AddZonaBands(r);
                 },
                 {"a||", "Ana|1,00|", "Luis|2,00|", Footer1("a", 2) + "|3,00|", "b||", "Eva|4,00|",
                  Footer1("b", 1) + "|4,00|", "TOTALES (3)|7,00|"}},
        TRunCase{"NoBandsNoGroups", kSales, kCliImp, {"Ana|10,00|", "Luis|20,00|", "Eva|5,50|"}},
        TRunCase{"AverageOfOneTwoFour",
                 {{"A", "x", M("1"), 1, 1, {}}, {"A", "y", M("2"), 2, 2, {}}, {"A", "z", M("4"), 4, 4, {}}},
                 [](TCustomLineReport& r) {
                     // The same three values are averaged in three types: 7 / 3 prints as 2,3333
                     // for the amount with its four decimals, as 2 for the integer column and with
                     // 14 decimals for the float.
                     AddCol(r, "Cliente", "Cliente", 60);
                     AddCol(r, "Importe", "Importe", 60, TLineSummaryOperation::soAverage);
                     AddCol(r, "Unidades", "Unidades", 60, TLineSummaryOperation::soAverage);
                     AddCol(r, "Peso", "Peso", 60, TLineSummaryOperation::soAverage);
                     AddZonaBands(r, false);
                 },
                 {"A||||", "x|1,00|1|1|", "y|2,00|2|2|", "z|4,00|4|4|",
                  Footer1("A", 3) + "|2,3333|2|2,33333333333333|"}},
        TRunCase{"OnlyTotalsTwoLevels",
                 {{"A", "Ana", M("1"), 0, 0, {}},
                  {"A", "Ana", M("2"), 0, 0, {}},
                  {"A", "Luis", M("4"), 0, 0, {}},
                  {"B", "Eva", M("8"), 0, 0, {}}},
                 [](TCustomLineReport& r) {
                     // Headers and detail lines disappear but are still added up: Ana 1 + 2 = 3,
                     // Luis 4, zone A 7, Eva and zone B 8, end total 15.
                     r.OnlyTotals = true;
                     kCliImp(r);
                     AddZonaBands(r);
                     TLineReportBand* h = r.AddBand();
                     h->Name = QStringLiteral("GCli");
                     h->GroupBy = QStringLiteral("Cliente");
                     h->GroupByShow = QStringLiteral("Cliente");
                     // Header and footer are joined by this name, which must match the name of the
                     // band added next; the footer in turn says through its level which group it
                     // sums.
                     h->FooterBand = QStringLiteral("FCli");
                     TLineReportBand* f = r.AddBand();
                     f->Name = QStringLiteral("FCli");
                     f->SetStyle(TLineBandStyle::bsSummary);
                     f->SummaryLevel = TLineSummaryLevel::sl2;
                 },
                 // The inner footer comes first, then the outer one and a
                 // blank line after it (its level is not the deepest).
                 {Footer2("Ana", 2) + "|3,00|", Footer2("Luis", 1) + "|4,00|", Footer1("A", 3) + "|7,00|", "",
                  Footer2("Eva", 1) + "|8,00|", Footer1("B", 1) + "|8,00|", "", "TOTALES (4)|15,00|", ""}},
        TRunCase{"OuterChangeClosesInnerFirst",
                 {{"A", "Ana", M("1"), 0, 0, {}}, {"B", "Ana", M("2"), 0, 0, {}}},
                 [](TCustomLineReport& r) {
                     kCliImp(r);
                     // With false no end total band is added, so the expected lines stop at the
                     // footer of B although there are two zones.
                     AddZonaBands(r, false);
                     // The customer is Ana in both records, so the inner key never changes. The
                     // change of zone must still close her group, inner footer first, and open it
                     // anew: the sums are 1.00 and 2.00 and not 3.00.
                     TLineReportBand* h = r.AddBand();
                     h->Name = QStringLiteral("GCli");
                     h->GroupBy = QStringLiteral("Cliente");
                     h->GroupByShow = QStringLiteral("Cliente");
                     h->FooterBand = QStringLiteral("FCli");
                     TLineReportBand* f = r.AddBand();
                     f->Name = QStringLiteral("FCli");
                     f->SetStyle(TLineBandStyle::bsSummary);
                     f->SummaryLevel = TLineSummaryLevel::sl2;
                 },
                 {"A||", "Ana||", "Ana|1,00|", Footer2("Ana", 1) + "|1,00|", Footer1("A", 1) + "|1,00|", "B||",
                  "Ana||", "Ana|2,00|", Footer2("Ana", 1) + "|2,00|", Footer1("B", 1) + "|2,00|"}},
        TRunCase{"FilteredRecordsCountNowhere", kSales,
                 [](TCustomLineReport& r) {
                     kCliImp(r);
                     AddZonaBands(r);
                     // Luis leaves not just the lines but also the counts and sums: zone A shows 1
                     // record and 10.00, and the total falls from 35.50 to 15.50.
                     r.OnDataFilter = [](TCustomLineReport* rep, bool& accept) {
                         accept = rep->DataSource()->FieldByName(QStringLiteral("Cliente"))->AsString() != "Luis";
                     };
                 },
                 {"A||", "Ana|10,00|", Footer1("A", 1) + "|10,00|", "B||", "Eva|5,50|", Footer1("B", 1) + "|5,50|",
                  "TOTALES (2)|15,50|"}},
        TRunCase{"OwnerCalculatedColumns", kSales,
                 [](TCustomLineReport& r) {
                     kCliImp(r);
                     // Twice the amount, set by the owner on detail lines (and
                     // summed like any value set); on summary lines the owner
                     // writes the level it was called with.
                     TLineReportCol* c = AddCol(r, "Doble", "", 80, TLineSummaryOperation::soSum);
                     c->SetContentsType(TLineContentsType::ctCurrency);
                     TLineReportCol* lvl = AddCol(r, "Nivel", "", 40, TLineSummaryOperation::soOwnerCalc);
                     // Called for detail lines too, where the level is slNone and the cell is left
                     // blank. The numbers expected are those of the enumeration: 2 on the zone
                     // footers and 1 on the end total.
                     lvl->OnCalcValue = [](TLineReportCol* col, TLineSummaryLevel level) {
                         if (level != TLineSummaryLevel::slNone) col->SetAsString(QString::number(int(level)));
                     };
                     // Captures the column by value as a pointer: the setup function has returned
                     // by the time the event runs, while the column lives on in the report.
                     r.OnFillColumns = [c](TCustomLineReport* rep) {
                         c->SetAsCurrency(rep->DataSource()->FieldByName(QStringLiteral("Importe"))->AsCurrency() * 2);
                     };
                     AddZonaBands(r);
                 },
                 {"A||||", "Ana|10,00|20,00||", "Luis|20,00|40,00||", Footer1("A", 2) + "|30,00|60,00|2|", "B||||",
                  "Eva|5,50|11,00||", Footer1("B", 1) + "|5,50|11,00|2|", "TOTALES (3)|35,50|71,00|1|"}},
        TRunCase{"CancelSkipsTheEndBands", kSales,
                 [](TCustomLineReport& r) {
                     kCliImp(r);
                     AddZonaBands(r);
                     r.OnFillColumns = [](TCustomLineReport* rep) {
                         // The count is 0 while Ana is filled and 1 while Luis is. His line is
                         // still written, but after it come neither the footer of A nor Eva nor
                         // the total.
                         if (rep->RecordCount() == 1) rep->Cancel();
                     };
                 },
                 {"A||", "Ana|10,00|", "Luis|20,00|"}},
        TRunCase{"EventDrivenRun", {},
                 [](TCustomLineReport& r) {
                     // Without a data set the three events below drive the run: one says whether
                     // the lines have ended, one moves on and one fills the columns.
                     r.SetDataSource(nullptr);
                     TLineReportCol* n = AddCol(r, "N", "", 40, TLineSummaryOperation::soSum);
                     n->SetContentsType(TLineContentsType::ctInteger);
                     // Shared by the three lambdas and kept alive by them; a plain local variable
                     // would be gone when Generate calls the events.
                     auto count = std::make_shared<int>(0);
                     r.OnDataQueryEnd = [count](TCustomLineReport*, bool& end) { end = *count >= 3; };
                     r.OnDataGoNext = [count](TCustomLineReport*) { ++*count; };
                     r.OnFillColumns = [n, count](TCustomLineReport*) { n->SetAsInteger(*count + 1); };
                     TLineReportBand* t = r.AddBand();
                     t->Caption = QStringLiteral("TOTALES");
                     // The column sums to 6, but as the first column it shows the caption with the
                     // record count instead.
                     t->SetStyle(TLineBandStyle::bsSummaryEndReport);
                 },
                 {"1|", "2|", "3|", "TOTALES (3)|"}}),
    [](const ::testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.name); });

// --- errors of the run

TEST_F(LineReport, RunErrorsCarryTheirTexts)
{
    report.SetDataSource(MakeSales(&owner, kSales));
    try {
        report.Generate();
        // FAIL returns from the test rather than throwing, so the catch below cannot take it for
        // the expected error.
        FAIL() << "a run without columns";
    } catch (const ELineReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No hay columnas seleccionadas para ser mostradas en el "
                                              "informe. Debe ir a la Vista del Informe y escojer las columnas que "
                                              "desea visualizar  "));
    }
    EXPECT_FALSE(report.Generating());

    // The opposite of the first error: this report has a column but neither a data set nor events
    // to supply its lines.
    TLineReport noData(&owner);
    AddCol(noData, "X", "X", 10);
    try {
        noData.Generate();
        FAIL();
    } catch (const ELineReport& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("El informe no tiene datos: falta la consulta o los eventos que rellenan sus líneas"));
    }
    try {
        // Cancelling is allowed during a run and is an error outside one.
        noData.Cancel();
        FAIL();
    } catch (const ELineReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se esta generando ningun Informe"));
    }
    kCliImp(report);
    // The error rises inside an event in the middle of a run, so the report has to close the run
    // while the exception passes through.
    report.OnFillColumns = [](TCustomLineReport* r) { r->PrintBand(QStringLiteral("Nada")); };
    try {
        report.Generate();
        FAIL();
    } catch (const ELineReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encuentra la banda 'Nada' del informe"));
    }
    EXPECT_FALSE(report.Generating()) << "the run is closed when an error leaves it";
    // The inner call is refused with its own message, and that exception then leaves the outer run
    // as well. The check after it makes sure that the refusal did not leave the outer run marked
    // as active.
    report.OnFillColumns = [](TCustomLineReport* r) { r->Generate(); };
    try {
        report.Generate();
        FAIL();
    } catch (const ELineReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ya se esta generando este Informe"));
    }
    EXPECT_FALSE(report.Generating());
    // The output cannot be changed while the lines are being produced.
    report.OnFillColumns = [](TCustomLineReport* r) { r->SetOutput(TLineReportOutput::roScreen); };
    EXPECT_THROW(report.Generate(), ELineReport);
}

// --- the screen tables, drill-down keys and the viewing state

TEST_F(LineReport, ScreenRunFillsTheDataAndTextTables)
{
    report.SetOutput(TLineReportOutput::roScreen);
    report.SetDataSource(MakeSales(&owner, kSales));
    kCliImp(report);
    AddZonaBands(report);
    report.DrillDown.Enabled = true;
    report.DrillDown.Fields = QStringLiteral("Zona;Cliente");
    std::vector<std::tuple<int, QString, QString, QString>> rows; // #LT, #COL0, #DD, band text
    // A guard that must not fire: as long as the report is viewed its tables are still in use. It
    // is replaced before the viewing ends.
    report.AfterGenerate = [&](TCustomLineReport*) { ADD_FAILURE() << "released while viewed"; };
    // Takes the place of a window. Marking the report as viewed here is what makes Generate return
    // with the tables still filled.
    report.OnShowViewer = [](TCustomLineReport* r) { r->SetViewing(true); };
    report.Generate();
    TLineReportTable* data = report.DataTable();
    TLineReportTable* text = report.TextTable();
    ASSERT_TRUE(data->Active());
    ASSERT_NE(text, nullptr);
    // One term for each drill-down field; a customer name of 20 characters counts 21.
    EXPECT_EQ(report.DrillDown.DataSize, 11 + 21);
    // Record values are read by position, so the field indexes are looked up once before the loop.
    const int lt = data->FieldByName("#LT")->Index(), bt = data->FieldByName("#BT")->Index(),
              dd = data->FieldByName("#DD")->Index(), c0 = data->FieldByName("#COL0")->Index();
    for (int i = 0; i < data->RecordCount(); ++i) {
        const auto& v = data->RecordValues(i);
        QString band;
        // Lines of type 2 are band lines: their text is in the second table, and #BT holds its row
        // counted from 1, hence the - 1.
        if (v[lt].ToInt() == 2) band = text->RecordValues(v[bt].ToInt() - 1).at(3).ToString();
        rows.emplace_back(v[lt].ToInt(), v[c0].ToString(), v[dd].ToString(), band);
    }
    const QString sep(QChar(8));
    // Detail lines carry the zone and the customer, joined by the character with code 8, and band
    // lines carry no key. The last row, of type 1, is a closing line without text and brings the
    // count to nine.
    const std::vector<std::tuple<int, QString, QString, QString>> expected = {
        {2, "", "", "A"},
        {0, "Ana", "A" + sep + "Ana", ""},
        {0, "Luis", "A" + sep + "Luis", ""},
        {2, "", "", Footer1("A", 2)},
        {2, "", "", "B"},
        {0, "Eva", "B" + sep + "Eva", ""},
        {2, "", "", Footer1("B", 1)},
        {2, "", "", "TOTALES (3)"},
        {1, "", "", ""},
    };
    EXPECT_EQ(rows, expected);
    // Column names are found without regard to case; Importe is the second column and so belongs
    // to #COL1, counted from 0.
    EXPECT_EQ(report.FindColumnField(QStringLiteral("IMPORTE")), data->FindField("#COL1"));
    EXPECT_EQ(report.FindColumnField(QStringLiteral("Nada")), nullptr);

    // A drill-down key of two values arrives as two strings, of one as one.
    Variant got;
    report.OnDrillDown = [&](TCustomLineReport*, TLineReportCol*, TLineReportBand*, const Variant& v) { got = v; };
    // The blank after Ana must be gone from the value the event receives.
    report.DrillDownAt(nullptr, nullptr, "A" + sep + "Ana ");
    // A fatal check, because the lines below index into the array.
    ASSERT_TRUE(got.IsArray());
    ASSERT_EQ(got.ToArray().size(), 2u);
    EXPECT_EQ(got.ToArray()[0].ToString(), QStringLiteral("A"));
    EXPECT_EQ(got.ToArray()[1].ToString(), QStringLiteral("Ana"));
    report.DrillDownAt(nullptr, nullptr, QStringLiteral("Eva"));
    EXPECT_EQ(got.ToString(), QStringLiteral("Eva"));

    // While shown, a new run is refused and the shown report stays.
    try {
        report.Generate();
        FAIL();
    } catch (const ELineReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No es posible generar de nuevo este informe mientras se "
                                              "esta visualizando"));
    }
    // The refusal has to come before the tables are cleared, so the nine rows are still there.
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(data->RecordCount(), 9);

    // The shown report replays to the text export: the same lines.
    report.ExportFileSettings.SetFileName(dir.filePath(QStringLiteral("replay.txt")));
    // Works from the tables and not from the data set, while the report is still on view. The new
    // file name keeps this result apart from the name given in SetUp.
    EXPECT_FALSE(report.Export());
    EXPECT_EQ(report.Output(), TLineReportOutput::roScreen);
    // Eight lines from nine rows: the closing line of type 1 does not reach the file.
    EXPECT_EQ(Body(), (QStringList{"A||", "Ana|10,00|", "Luis|20,00|", Footer1("A", 2) + "|30,00|", "B||",
                                   "Eva|5,50|", Footer1("B", 1) + "|5,50|", "TOTALES (3)|35,50|"}));

    bool released = false;
    report.AfterGenerate = [&](TCustomLineReport*) { released = true; };
    // Ending the view does what the end of an unviewed run would do: it calls AfterGenerate and
    // closes the tables.
    report.SetViewing(false);
    EXPECT_TRUE(released);
    EXPECT_FALSE(data->Active());
}

// --- the model: columns, formats, defaults

TEST(LineReportModel, ColumnOrderAndDefaults)
{
    TLineReport r;
    TLineReportCol* a = r.AddColumn();
    TLineReportCol* b = r.AddColumn();
    TLineReportCol* c = r.AddColumn();
    EXPECT_EQ(c->Order(), 2);
    EXPECT_TRUE(c->Visible);
    // Orders stay without gaps: when the column at 1 goes, the one at 2 moves to 1. Moving it to 0
    // then pushes the first column to 1.
    r.RemoveColumn(b);
    EXPECT_EQ(a->Order(), 0);
    EXPECT_EQ(c->Order(), 1);
    c->SetOrder(0);
    EXPECT_EQ(c->Order(), 0);
    EXPECT_EQ(a->Order(), 1);

    TLineReportBand* band = r.AddBand();
    EXPECT_EQ(band->Name, QStringLiteral("Band1"));
    // Set on purpose to a level that the style must overrule: a link band falls back to slNone and
    // allows drill-down, and an end band takes slEndReport. A level meant to last has to be set
    // after the style.
    band->SummaryLevel = TLineSummaryLevel::sl2;
    band->SetStyle(TLineBandStyle::bsLink);
    EXPECT_TRUE(band->AllowDrillDown);
    EXPECT_EQ(band->SummaryLevel, TLineSummaryLevel::slNone);
    band->SetStyle(TLineBandStyle::bsSummaryEndReport);
    EXPECT_EQ(band->SummaryLevel, TLineSummaryLevel::slEndReport);

    // Defaults follow the linked field until set.
    QObject owner;
    TkxMemoryDataSet* ds = MakeSales(&owner, {});
    r.SetDataSource(ds);
    TLineReportCol* imp = AddCol(r, "Imp", "Importe", 50);
    EXPECT_EQ(imp->ContentsType(), TLineContentsType::ctBCD);
    // The label changes after the column was added, so the caption is looked up when asked for and
    // not copied.
    ds->FieldByName("Importe")->SetDisplayLabel(QStringLiteral("Importe €"));
    EXPECT_EQ(imp->Title().Caption(), QStringLiteral("Importe €"));
    imp->SetContentsType(TLineContentsType::ctBCD); // the derived value: not flagged
    imp->RestoreDefaults();
    auto* other = new TkxMemoryDataSet(&owner);
    // Field types without a counterpart of their own among the contents types: both are expected
    // as ctString.
    for (auto [name, type] : {std::pair{"Palabra", TFieldType::Word}, std::pair{"Hora", TFieldType::Time}}) {
        TField* f = CreateDefaultField(other, type);
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(other);
    }
    TLineReport r2;
    r2.SetDataSource(other);
    EXPECT_EQ(AddCol(r2, "W", "Palabra", 50)->ContentsType(), TLineContentsType::ctString);
    EXPECT_EQ(AddCol(r2, "H", "Hora", 50)->ContentsType(), TLineContentsType::ctString);
    EXPECT_EQ(AddCol(r, "F", "Fecha", 50)->ContentsType(), TLineContentsType::ctDate);
    // Without a field there is nothing to derive from, and the type is ctString as well.
    EXPECT_EQ(AddCol(r, "N", "", 50)->ContentsType(), TLineContentsType::ctString);
    TLineReportCol* font = AddCol(r, "Font", "", 50);
    r.Font.Size = 10;
    EXPECT_EQ(font->Font().Size, 10) << "an unset font follows the report font";
}

TEST_F(LineReport, WordAndTimeFieldsPrintTheirText)
{
    auto* ds = new TkxMemoryDataSet(&owner);
    for (auto [name, type] : {std::pair{"Palabra", TFieldType::Word}, std::pair{"Hora", TFieldType::Time}}) {
        TField* f = CreateDefaultField(ds, type);
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(ds);
    }
    ds->Open();
    ds->Append();
    ds->FieldByName("Palabra")->SetValue(7);
    // 30 December 1899 is day zero of Delphi dates, so this value is a pure time of day.
    ds->FieldByName("Hora")->SetValue(QDateTime(QDate(1899, 12, 30), QTime(9, 30)));
    ds->Post();
    report.SetDataSource(ds);
    AddCol(report, "W", "Palabra", 40);
    AddCol(report, "H", "Hora", 40);
    report.Generate();
    // Takes the expected time from the field itself and does not fix its format. An empty text on
    // both sides would also match, which the next check rules out.
    EXPECT_EQ(Body(), QStringList{QStringLiteral("7|") + ds->FieldByName("Hora")->Text() + u'|'});
    EXPECT_FALSE(ds->FieldByName("Hora")->Text().isEmpty());
}

TEST(LineReportModel, TitleDateAndPageNumber)
{
    TLineReport r;
    TLineReportTitle* t = r.AddTitle();
    EXPECT_EQ(t->Caption, QStringLiteral("Title1"));
    t->ShowDate = true;
    t->ShowPageNumber = true;
    // Added to the page number: page 2 prints as 12.
    r.PageNumberOffset = 10;
    r.PrintDate = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
    // At midnight the time is left out, but the blank before it stays: three blanks before the
    // page here and two after "09:05" below.
    EXPECT_EQ(r.TitleRightText(*t, 2), QStringLiteral("07-03-2024   Pág: 12"));
    r.PrintDate = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    EXPECT_EQ(r.TitleRightText(*t, 2), QStringLiteral("07-03-2024 09:05  Pág: 12"));
    // A print date that is not set means the current moment. Just the ten characters of the date
    // are compared, because the minute may change between the two calls.
    r.PrintDate = QDateTime();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    EXPECT_TRUE(r.TitleRightText(*t, 1).startsWith(now.left(10))) << r.TitleRightText(*t, 1).toStdString();
    t->ShowDate = false;
    // Without the date the two blanks before the page number remain, and page 1 prints as 10 + 1 =
    // 11.
    EXPECT_EQ(r.TitleRightText(*t, 1), QStringLiteral("  Pág: 11"));
}

struct TTextCase {
    const char* name;
    TLineContentsType type;
    const char* format;
    std::function<void(TLineReportCol&)> set;
    QString line, summary;
};

class LineReportText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(LineReportText, LineAndSummaryTexts)
{
    const TTextCase& c = GetParam();
    QObject owner;
    TLineReport r(&owner);
    // One record is enough: OnFillColumns then runs once, and the captured texts belong to that
    // line.
    r.SetDataSource(MakeSales(&owner, {{"A", "x", M("1"), 0, 0, {}}}));
    r.SetOutput(TLineReportOutput::roScreen);
    TLineReportCol* col = AddCol(r, "C", "", 50);
    // The column has no field, so its type comes from the case and must be in place before the
    // value is set.
    col->SetContentsType(c.type);
    col->SetDisplayFormat(QString::fromLatin1(c.format));
    QString line, summary;
    r.OnFillColumns = [&](TCustomLineReport*) {
        c.set(*col);
        // Both texts are taken during the run, straight after the value is set, so they are those
        // of the current line.
        line = col->LineText();
        summary = col->SummaryText();
    };
    r.Generate();
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(summary, c.summary);
}

// BWZ turns a zero into an empty text, while a zero amount without a format is a single blank.
// Amounts show two decimals unless they hold more: 12.5 gives 12,50 and -1234.5678 keeps its four.
// In a date format the slash stands for the date separator, so dd/mm/yy prints 07-03-24.
INSTANTIATE_TEST_SUITE_P(
    Formats, LineReportText,
    ::testing::Values(
        TTextCase{"IntegerBWZZero", TLineContentsType::ctInteger, "BWZ", [](auto& c) { c.SetAsInteger(0); }, "", ""},
        TTextCase{"IntegerBWZ", TLineContentsType::ctInteger, "BWZ", [](auto& c) { c.SetAsInteger(1234); }, "1.234",
                  "1.234"},
        TTextCase{"CurrencyZeroIsBlank", TLineContentsType::ctCurrency, "", [](auto& c) { c.SetAsCurrency(Money()); },
                  " ", " "},
        TTextCase{"CurrencyTwoDecimals", TLineContentsType::ctCurrency, "",
                  [](auto& c) { c.SetAsCurrency(M("12.5")); }, "12,50", "12,50"},
        TTextCase{"CurrencyFourDecimals", TLineContentsType::ctBCD, "",
                  [](auto& c) { c.SetAsCurrency(M("-1234.5678")); }, "-1.234,5678", "-1.234,5678"},
        TTextCase{"FloatBWZ", TLineContentsType::ctFloat, "BWZ", [](auto& c) { c.SetAsFloat(0); }, "", ""},
        TTextCase{"FloatBWZValue", TLineContentsType::ctFloat, "BWZ", [](auto& c) { c.SetAsFloat(2.5); }, "2,5",
                  "2,5"},
        TTextCase{"EnumEntry", TLineContentsType::ctInteger, "",
                  [](auto& c) {
                      c.EnumList() = QStringList{"Cero", "Uno"};
                      // The value is the position in the list, counted from 0, so 1 is "Uno"; the
                      // summary text stays a number, because a sum is no list entry.
                      c.SetAsInteger(1);
                  },
                  "Uno", "1"},
        TTextCase{"EnumOutside", TLineContentsType::ctInteger, "",
                  [](auto& c) {
                      c.EnumList() = QStringList{"Cero", "Uno"};
                      // Past the end of a list of two, the line shows the number after a question
                      // mark instead of failing; the summary is again the plain number.
                      c.SetAsInteger(5);
                  },
                  "?5", "5"},
        TTextCase{"DateZeroIsEmpty", TLineContentsType::ctDate, "", [](auto& c) { c.SetAsDateTime(QDateTime()); }, "",
                  ""},
        TTextCase{"DateWithFormat", TLineContentsType::ctDate, "dd/mm/yy",
                  [](auto& c) { c.SetAsDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0))); }, "07-03-24", "07-03-24"},
        TTextCase{"Boolean", TLineContentsType::ctBoolean, "", [](auto& c) { c.SetAsBoolean(true); }, "X", "X"}),
    [](const ::testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.name); });

// --- the text export

TEST_F(LineReport, RawTextExport)
{
    TkxFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    SetFormatSettings(fs);
    // Unformatted export writes 1234.5 without a thousands separator and without filling up the
    // decimals, although the settings above define both separators.
    report.ExportFileSettings.Formated = false;
    report.ExportFileSettings.Delimiter = u'\t';
    report.SetDataSource(MakeSales(&owner, {{"A", "Ana", M("1234.5"), 7, 1234.5, QDate(2024, 3, 7)}}));
    TLineReportTitle* t = report.AddTitle();
    t->Caption = QStringLiteral("Ventas por zona");
    TLineReportCol* cli = AddCol(report, "Cliente", "Cliente", 60);
    // A line break in the caption would split the title line of the file, so it is expected there
    // as a backslash.
    cli->Title().SetCaption(QStringLiteral("Nombre del\r\ncliente"));
    AddCol(report, "Importe", "Importe", 60);
    AddCol(report, "Peso", "Peso", 60);
    AddCol(report, "Fecha", "Fecha", 60);
    report.Generate();
    EXPECT_EQ(TextLines(report.ExportFileSettings.FileName()),
              (QStringList{"Ventas por zona", "", "Nombre del\\cliente\tImporte\tPeso\tFecha\t",
                           "Ana\t1234.5\t1234.5\t07-03-2024\t"}));
    // This separator applies to the export alone and takes precedence over the decimal point set
    // above; the date is not affected.
    SetExportDecimalSeparator(u',');
    report.Generate();
    EXPECT_EQ(TextLines(report.ExportFileSettings.FileName()).last(), QStringLiteral("Ana\t1234,5\t1234,5\t07-03-2024\t"));
}

TEST_F(LineReport, TextExportEncodings)
{
    report.SetDataSource(MakeSales(&owner, {{"A", "Peña", M("1"), 0, 0, {}}}));
    AddCol(report, "Cliente", "Cliente", 60);
    report.Generate();
    // UTF-8 is used when no encoding is chosen, with two bytes for the letter. The literal is cut
    // in two because the "a" that follows is a hexadecimal digit and would be read as part of the
    // escape.
    EXPECT_TRUE(ReadAll(report.ExportFileSettings.FileName()).contains("Pe\xc3\xb1" "a|"));
    report.ExportFileSettings.Encoding = TkxTextFileEncoding::Windows1252;
    report.Generate();
    EXPECT_TRUE(ReadAll(report.ExportFileSettings.FileName()).contains("Pe\xf1" "a|"));
}

TEST_F(LineReport, WarmRewriteRefusedLeavesTheFileAlone)
{
    const QString path = report.ExportFileSettings.FileName();
    {
        // The inner block closes the file, so its content is on disk before the report looks at
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("viejo");
    }
    report.ExportFileSettings.WarmRewrite = true;
    report.SetDataSource(MakeSales(&owner, kSales));
    kCliImp(report);
    QString asked;
    // Answers No in place of a dialog and keeps the question. The report must end quietly:
    // Generate throws nothing and the old content stays.
    SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked = r.message;
        return mrNo;
    });
    report.Generate();
    EXPECT_EQ(asked, path + QStringLiteral(" ya existe. ¿Desea reemplazarlo?"));
    EXPECT_EQ(ReadAll(path), QByteArray("viejo"));
    // The same for the workbook.
    report.SetOutput(TLineReportOutput::roXLS);
    // The question is asked for the same existing path, so the answer No protects the file from
    // the workbook export too.
    report.Generate();
    EXPECT_EQ(ReadAll(path), QByteArray("viejo"));
}

TEST_F(LineReport, TextFileErrors)
{
    TReportEngineTextFile blank;
    // A name made of blanks counts as no name and is refused with its own message before a file is
    // opened.
    blank.SetFileName(QStringLiteral("   "));
    blank.SetMode(TkxTextFileMode::Rewrite);
    try {
        blank.Open();
        FAIL();
    } catch (const EReportEngineTextFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se ha especificado ningún nombre de fichero para abrir."));
    }
    // A folder cannot be written as a file, not even by root.
    const QString path = dir.path();
    report.ExportFileSettings.SetFileName(path);
    report.SetDataSource(MakeSales(&owner, kSales));
    kCliImp(report);
    try {
        report.Generate();
        FAIL();
    } catch (const EReportEngineTextFileError& e) {
        // Compares the start of the message alone, up to the path, since more text may follow it.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Acceso denegado.\nArchivo: ") + path)) << e.what();
    }
}

// --- the Excel export, read back by an independent reader

TEST_F(LineReport, ExcelLayoutReadBack)
{
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    report.ExportFileSettings.SetFileName(path);
    report.SetOutput(TLineReportOutput::roXLS);
    report.SetDataSource(MakeSales(&owner, kSales));
    report.AddTitle()->Caption = QStringLiteral("Ventas");
    TLineReportCol* cli = AddCol(report, "Cliente", "Cliente", 100);
    // In the workbook the line break becomes a blank, "Nombre cliente", where the text export
    // writes a backslash.
    cli->Title().SetCaption(QStringLiteral("Nombre\r\ncliente"));
    AddCol(report, "Importe", "Importe", 80, TLineSummaryOperation::soSum);
    // Has no summary, so its cells on the footer and total rows are empty, like those of Fecha.
    AddCol(report, "Unidades", "Unidades", 50);
    AddCol(report, "Fecha", "Fecha", 80);
    AddZonaBands(report);
    report.Generate();
    const QStringList rows = XlsxRows(path);
    const QString f1 = Footer1("A", 2), f2 = Footer1("B", 1);
    // Each entry is the sheet, the row and its cells. Numbers and dates must arrive as typed
    // values, 5.5 and not "5,50", so that they can be calculated with. Empty rows set off the
    // groups and their footers, which text export does not do.
    const QStringList expected = {
        "Sheet1|1|None|None|None|None",
        "Sheet1|2|'Ventas'|None|None|None",
        "Sheet1|3|None|None|None|None",
        "Sheet1|4|'Nombre cliente'|'Importe'|'Unidades'|'Fecha'",
        "Sheet1|5|None|None|None|None",
        "Sheet1|6|'A'|None|None|None",
        "Sheet1|7|'Ana'|10|1|datetime.datetime(2024, 1, 5, 0, 0)",
        "Sheet1|8|'Luis'|20|2|datetime.datetime(2024, 1, 6, 0, 0)",
        "Sheet1|9|None|None|None|None",
        "Sheet1|10|'" + f1 + "'|30|None|None",
        "Sheet1|11|None|None|None|None",
        "Sheet1|12|'B'|None|None|None",
        "Sheet1|13|'Eva'|5.5|4|datetime.datetime(2024, 2, 1, 0, 0)",
        "Sheet1|14|None|None|None|None",
        "Sheet1|15|'" + f2 + "'|5.5|None|None",
        "Sheet1|16|None|None|None|None",
        "Sheet1|17|'TOTALES (3)'|35.5|None|None",
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(LineReport, ExcelOnlyTotalsKeepsTheFooterCaptions)
{
    const QString path = dir.filePath(QStringLiteral("totals.xlsx"));
    report.ExportFileSettings.SetFileName(path);
    report.SetOutput(TLineReportOutput::roXLS);
    report.SetDataSource(MakeSales(&owner, kSales));
    report.OnlyTotals = true;
    kCliImp(report);
    AddZonaBands(report);
    report.Generate();
    const QStringList rows = XlsxRows(path);
    // With the detail rows gone the footers come close together, in rows 5 and 7; the caption must
    // still be in the first cell beside the sum 30.
    EXPECT_TRUE(rows.contains("Sheet1|5|'" + Footer1("A", 2) + "'|30")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("Sheet1|7|'" + Footer1("B", 1) + "'|5.5")) << rows.join('\n').toStdString();
}

TEST_F(LineReport, ExcelSheetOverflowStartsANewSheetWithColumnTitles)
{
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    report.ExportFileSettings.SetFileName(path);
    report.SetOutput(TLineReportOutput::roXLS);
    report.AddTitle()->Caption = QStringLiteral("Grande");
    TLineReportCol* n = AddCol(report, "N", "", 40);
    n->SetContentsType(TLineContentsType::ctInteger);
    n->Title().SetCaption(QStringLiteral("Numero"));
    // Rows 1..4 hold an empty row, the title, an empty row and the column
    // titles; the lines run from row 5 up to the sheet's row limit.
    const int linesOnFirstSheet = kLineReportExcelRowLimit - 4;
    int i = 0;
    // Two lines more than fit, so that the second sheet holds real lines. The counter starts at 0
    // and the printed number is one higher.
    report.OnDataQueryEnd = [&](TCustomLineReport*, bool& end) { end = i >= linesOnFirstSheet + 2; };
    report.OnDataGoNext = [&](TCustomLineReport*) { ++i; };
    report.OnFillColumns = [&](TCustomLineReport*) { n->SetAsInteger(i + 1); };
    report.Generate();
    // Limits the reading to the first five rows of a sheet, which spares going through the full
    // first one and is why the second line on Sheet2 is not in the expected list.
    const QStringList rows = XlsxRows(path, 5);
    EXPECT_TRUE(rows.contains("Sheet1|5|1")) << rows.join('\n').toStdString();
    const QStringList second = rows.filter(QStringLiteral("Sheet2|"));
    // The second sheet repeats the headings, and its first line carries on with the next number,
    // so none is lost or printed twice at the break.
    EXPECT_EQ(second, (QStringList{"Sheet2|1|None", "Sheet2|2|'Numero'", "Sheet2|3|'Grande'", "Sheet2|4|None",
                                   "Sheet2|5|" + QString::number(linesOnFirstSheet + 1)}));
}

} // namespace
