// The line report in stored designs: what the text holds of a column and its
// title, and what a report read back from it is.
#include "framework/data/kxClassComponentText.h"
#include "framework/reports/LineReportTestData.h"
#include "framework/reports/ReportEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace linereporttest;
using namespace Qt::StringLiterals;

namespace {

// The trimmed lines of a text.
QStringList Lines(const QString& text)
{
    // The split is on CR LF, the line end of the component text; a text with bare LF would come
    // back as a single line. Trimming drops the indentation, so the cases can name a property
    // without knowing how deep its item is nested.
    QStringList lines;
    for (const QString& line : text.split(u"\r\n"_s))
        lines << line.trimmed();
    return lines;
}

// Compares from the start of the trimmed line, so "Font." finds the column's own font but not
// "Title.Font.". A prefix also finds longer names: "DisplayFormat" matches DisplayFormatSummary
// too, and a trailing space is what keeps the two apart.
bool HasLineStarting(const QString& text, const QString& start)
{
    for (const QString& line : Lines(text))
        if (line.startsWith(start)) return true;
    return false;
}

// A report on the sales data set "Ventas", both owned by one owner.
struct TSalesReport {
    // The object names matter, not just the objects: the text opens with the report's name and
    // refers to the data set as "DataSource = Ventas". A second TSalesReport has a data set of the
    // same name, and that is what a report read from the text is linked to.
    TSalesReport()
    {
        RegisterLineReportClasses();
        sales = MakeSales(&owner, {});
        sales->setObjectName(u"Ventas"_s);
        // The label differs from the field name, so a caption that comes from the label can be
        // told from one that repeats "Cliente".
        sales->FieldByName(u"Cliente"_s)->SetDisplayLabel(u"Nombre del cliente"_s);
        report = new TLineReport(&owner);
        report->setObjectName(u"Informe"_s);
        report->SetDataSource(sales);
    }
    QObject owner;
    TkxMemoryDataSet* sales = nullptr;
    TLineReport* report = nullptr;
};

// In the text this font has Height -16: 12 points at 96 dots per inch are 12 * 96 / 72 = 16
// pixels, written as a negative number. The colour 0x000080 comes out as clNavy and the first of
// the four flags as fsBold.
const TReportFont kArial{u"Arial"_s, 12, 0x000080, true, false, false, false};

// One column "C" on field; set changes it; the text must hold the lines of
// present and none starting with the texts of absent; check looks at the
// column of the report read back (linked to the same data set).
struct TColumnCase {
    const char* name;
    const char* field;
    // Applied to the data set of the report written and of the one read.
    std::function<void(TDataSet&)> data;
    // Runs on the report to be written, after the column is linked to its field, so the setters
    // work against derived values that already exist. It may also change the report or the field
    // labels, but those label changes do not reach the copy's data set.
    std::function<void(TCustomLineReport&, TLineReportCol&)> set;
    // Whole lines without indentation, where absent holds line starts.
    QStringList present;
    QStringList absent;
    // Receives the report read back and is free to change it, since nothing is compared after it.
    std::function<void(TCustomLineReport&, TLineReportCol&)> check;
};

// GoogleTest finds this overload through the namespace of TColumnCase and prints the case name;
// without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const TColumnCase& c, std::ostream* os) { *os << c.name; }

class ColumnStreaming : public ::testing::TestWithParam<TColumnCase> {};

// Writes a report with one column, looks for the expected and the unwanted lines, reads the text
// into a second report over its own data set and writes that one again. The second text shows that
// no attribute was gained or lost on the way; the check of the case then shows whether a value is
// held by the column or still follows its source.
TEST_P(ColumnStreaming, WritesAttributesSetAwayFromTheirDerivedValueAndReadsThemBackSet)
{
    const TColumnCase& c = GetParam();
    TSalesReport original;
    // A case without field changes passes nullptr, and calling an empty std::function would throw.
    if (c.data) c.data(*original.sales);
    TLineReportCol* col = original.report->AddColumn();
    col->Name = u"C"_s;
    col->SetFieldName(QString::fromLatin1(c.field));
    c.set(*original.report, *col);

    const QString text = ComponentToText(original.report);
    for (const QString& line : c.present)
        EXPECT_TRUE(Lines(text).contains(line)) << line.toStdString() << "\n" << text.toStdString();
    for (const QString& start : c.absent)
        EXPECT_FALSE(HasLineStarting(text, start)) << start.toStdString() << "\n" << text.toStdString();

    TSalesReport copy;
    // The text holds nothing of the field's own settings, so the copy's field must be prepared in
    // the same way before reading; otherwise the derived values would differ and the second text
    // with them.
    if (c.data) c.data(*copy.sales);
    TextToComponent(text, copy.report);
    // A fatal check, because front() on an empty list is undefined.
    ASSERT_EQ(copy.report->Columns().size(), 1u);
    TLineReportCol& read = *copy.report->Columns().front();
    EXPECT_EQ(read.Name, u"C"_s);
    // Compares with the copy's own field: linking to the data set of the original would show here,
    // although both sets are called Ventas.
    EXPECT_EQ(read.Field(), copy.sales->FieldByName(QString::fromLatin1(c.field)));
    // Written again, the copy gives the same text.
    EXPECT_EQ(ComponentToText(copy.report), text);
    // Must stay after the text comparison, since many checks change the report colour, its fonts
    // or a field label.
    c.check(*copy.report, read);
}

// Line starts for the attributes that a column leaves out while they are derived. The space after
// DisplayFormat keeps that entry from matching the summary format, which has its own;
// "Title.Font." and "Font." cover the font properties by their common start.
const QStringList kAttributes = {u"Title.Caption"_s,  u"Title.Alignment"_s,     u"Title.Color"_s,  u"Title.Font."_s,
                                 u"Font."_s,          u"Alignment"_s,           u"ContentsType"_s, u"DataSize"_s,
                                 u"DisplayFormat "_s, u"DisplayFormatSummary"_s};

INSTANTIATE_TEST_SUITE_P(
    LineReport, ColumnStreaming,
    ::testing::Values(
        TColumnCase{"NothingSet",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol&) {},
                    {u"FieldName = 'Cliente'"_s, u"Order = 0"_s},
                    kAttributes,
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        EXPECT_EQ(c.Title().Caption(), u"Nombre del cliente"_s);
                        // No DataSize line was written, so the 20 comes from the linked field.
                        EXPECT_EQ(c.DataSize(), 20);
                        // Changing the report after reading tells a derived colour from a stored
                        // one: had the title kept a colour of its own, it would not move to
                        // 0x123456.
                        r.Color = 0x123456;
                        EXPECT_EQ(c.Title().Color(), 0x123456u);
                    }},
        TColumnCase{"TitleColorSetThenEqualToTheReportColor",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        // The colour differs from the report's when it is set and equals it only
                        // afterwards. The title keeps it in memory, yet the line is left out, so
                        // the comparison that decides is made when the text is written, not in
                        // SetColor.
                        c.Title().SetColor(0xFFFF00);
                        r.Color = 0xFFFF00;
                        EXPECT_EQ(c.Title().Color(), 0xFFFF00u);
                    },
                    {},
                    {u"Title.Color"_s},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        // Not stored: it follows the report colour again.
                        EXPECT_EQ(c.Title().Color(), clReportWhite);
                        r.Color = 0x123456;
                        EXPECT_EQ(c.Title().Color(), 0x123456u);
                    }},
        TColumnCase{"TitleColorSetApart",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.Title().SetColor(0xFFFF00); },
                    {u"Title.Color = clYellow"_s},
                    {},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        r.Color = 0x123456;
                        EXPECT_EQ(c.Title().Color(), 0xFFFF00u);
                    }},
        TColumnCase{"TitleColorWithoutAName",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.Title().SetColor(0x123456); },
                    {u"Title.Color = 5649426"_s},
                    {},
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.Title().Color(), 0x123456u); }},
        TColumnCase{"CaptionSetApart",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.Title().SetCaption(u"Cliente|final"_s); },
                    {u"Title.Caption = 'Cliente|final'"_s},
                    {},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        EXPECT_EQ(c.Title().Caption(), u"Cliente|final"_s);
                        // The new label must not show through, because a caption read from the
                        // text counts as set.
                        r.DataSource()->FieldByName(u"Cliente"_s)->SetDisplayLabel(u"Otro"_s);
                        EXPECT_EQ(c.Title().Caption(), u"Cliente|final"_s);
                    }},
        TColumnCase{"CaptionSetThenEqualToTheFieldLabel",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        // The label catches up with the caption before writing, so the caption is
                        // left out. The copy's field still has its first label, and the caption
                        // read back is therefore "Nombre del cliente" and not "Cliente final".
                        c.Title().SetCaption(u"Cliente final"_s);
                        r.DataSource()->FieldByName(u"Cliente"_s)->SetDisplayLabel(u"Cliente final"_s);
                    },
                    {},
                    {u"Title.Caption"_s},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        EXPECT_EQ(c.Title().Caption(), u"Nombre del cliente"_s);
                        r.DataSource()->FieldByName(u"Cliente"_s)->SetDisplayLabel(u"Otro"_s);
                        EXPECT_EQ(c.Title().Caption(), u"Otro"_s);
                    }},
        TColumnCase{
            "TitleAlignmentSetBackToLeft",
            "Cliente",
            nullptr,
            [](TCustomLineReport&, TLineReportCol& c) {
                // Left is what an untouched title has, so returning to it must leave no trace of
                // the Center set before.
                c.Title().SetAlignment(TReportAlignment::Center);
                c.Title().SetAlignment(TReportAlignment::Left);
            },
            {},
            {u"Title.Alignment"_s},
            [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.Title().Alignment(), TReportAlignment::Left); }},
        TColumnCase{
            "TitleAlignmentCentred",
            "Cliente",
            nullptr,
            [](TCustomLineReport&, TLineReportCol& c) { c.Title().SetAlignment(TReportAlignment::Center); },
            {u"Title.Alignment = taCenter"_s},
            {},
            [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.Title().Alignment(), TReportAlignment::Center); }},
        TColumnCase{"TitleFontSetIsWrittenEvenWhenEqualToItsSource",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        // Fonts differ from colours and captions here: once set, the title font is
                        // written even though FontTitleCols is made equal to it. All four
                        // properties go out together.
                        c.Title().SetFont(kArial);
                        r.FontTitleCols = kArial;
                    },
                    {u"Title.Font.Color = clNavy"_s, u"Title.Font.Height = -16"_s, u"Title.Font.Name = 'Arial'"_s,
                     u"Title.Font.Style = [fsBold]"_s},
                    {},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        EXPECT_EQ(c.Title().Font(), kArial);
                        // The source is set back to a plain font in the copy; the title must stay
                        // Arial because its font was read as set.
                        r.FontTitleCols = TReportFont();
                        EXPECT_EQ(c.Title().Font(), kArial);
                    }},
        TColumnCase{"ColumnFontSet",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) {
                        // Size, italic and strikeout are the fields changed here; the name Verdana
                        // and the black colour in the expected lines are the defaults of
                        // TReportFont. Size 10 gives 10 * 96 / 72 = 13.33, written as Height -13.
                        TReportFont f;
                        f.Size = 10;
                        f.Italic = f.StrikeOut = true;
                        c.SetFont(f);
                    },
                    {u"Font.Color = clBlack"_s, u"Font.Height = -13"_s, u"Font.Name = 'Verdana'"_s,
                     u"Font.Style = [fsItalic, fsStrikeOut]"_s},
                    {u"Title.Font."_s},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        r.Font.Name = u"Arial"_s;
                        EXPECT_EQ(c.Font().Name, u"Verdana"_s);
                        EXPECT_EQ(c.Font().Size, 10);
                        EXPECT_TRUE(c.Font().Italic && c.Font().StrikeOut && !c.Font().Bold);
                    }},
        TColumnCase{"UnsetFontsFollowTheirSource",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol&) {},
                    {},
                    {u"Font."_s, u"Title.Font."_s},
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        // Both sources are changed after reading: the column font has to follow
                        // Font and the title font FontTitleCols, which shows that the two do not
                        // share one source.
                        r.Font.Name = u"Arial"_s;
                        r.FontTitleCols.Size = 14;
                        EXPECT_EQ(c.Font().Name, u"Arial"_s);
                        EXPECT_EQ(c.Title().Font().Size, 14);
                    }},
        TColumnCase{"AlignmentSetApart",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.SetAlignment(TReportAlignment::Right); },
                    {u"Alignment = taRightJustify"_s},
                    {},
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.Alignment(), TReportAlignment::Right); }},
        TColumnCase{
            "ContentsTypeSetApart",
            "Importe",
            nullptr,
            [](TCustomLineReport&, TLineReportCol& c) { c.SetContentsType(TLineContentsType::ctCurrency); },
            {u"ContentsType = ctCurrency"_s},
            {},
            [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.ContentsType(), TLineContentsType::ctCurrency); }},
        TColumnCase{
            "ContentsTypeSetBackToTheFieldsType",
            "Importe",
            nullptr,
            [](TCustomLineReport&, TLineReportCol& c) {
                // The second call returns to ctBCD, the type derived from the Importe field, so
                // the earlier ctCurrency must leave nothing to write.
                c.SetContentsType(TLineContentsType::ctCurrency);
                c.SetContentsType(TLineContentsType::ctBCD);
            },
            {},
            {u"ContentsType"_s},
            [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.ContentsType(), TLineContentsType::ctBCD); }},
        TColumnCase{"DataSizeSetApart",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.SetDataSize(35); },
                    {u"DataSize = 35"_s},
                    {},
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.DataSize(), 35); }},
        TColumnCase{"DataSizeSetBeforeTheFieldGaveTheSameSize",
                    "Cliente",
                    nullptr,
                    [](TCustomLineReport& r, TLineReportCol& c) {
                        // Unlinking the data set takes the field away, so 20 is set while there is
                        // no field size to compare it with. After relinking, the field gives 20 as
                        // well, and the equal value is left out of the text.
                        TDataSet* ds = r.DataSource();
                        r.SetDataSource(nullptr);
                        c.SetDataSize(20);
                        r.SetDataSource(ds);
                    },
                    {},
                    {u"DataSize"_s},
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.DataSize(), 20); }},
        TColumnCase{"DisplayFormatSetApart",
                    "Importe",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.SetDisplayFormat(u"#,##0.00"_s); },
                    {u"DisplayFormat = '#,##0.00'"_s, u"DisplayFormatSummary = ''"_s},
                    {},
                    [](TCustomLineReport&, TLineReportCol& c) {
                        EXPECT_EQ(c.DisplayFormat(), u"#,##0.00"_s);
                        EXPECT_EQ(c.DisplayFormatSummary(), QString());
                    }},
        TColumnCase{"SummaryFormatWithoutLineFormat",
                    "Importe",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) { c.SetDisplayFormatSummary(u"#,##0"_s); },
                    {u"DisplayFormatSummary = '#,##0'"_s},
                    {u"DisplayFormat "_s},
                    [](TCustomLineReport&, TLineReportCol& c) {
                        EXPECT_EQ(c.DisplayFormatSummary(), u"#,##0"_s);
                        EXPECT_EQ(c.DisplayFormat(), QString());
                    }},
        TColumnCase{"NoFormatsNoSummaryFormat",
                    "Importe",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol&) {},
                    {},
                    {u"DisplayFormat"_s},
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.DisplayFormatSummary(), QString()); }},
        TColumnCase{"LineFormatFromTheFieldBringsTheSummaryFormat",
                    "Importe",
                    [](TDataSet& ds) { ds.FieldByName(u"Importe"_s)->SetDisplayFormat(u"0.0"_s); },
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.DisplayFormat(), u"0.0"_s); },
                    {u"DisplayFormatSummary = ''"_s},
                    {u"DisplayFormat "_s},
                    [](TCustomLineReport&, TLineReportCol& c) { EXPECT_EQ(c.DisplayFormatSummary(), QString()); }},
        TColumnCase{"RestoreDefaultsLeavesNothingToWrite",
                    "Importe",
                    nullptr,
                    [](TCustomLineReport&, TLineReportCol& c) {
                        // Gives ten attributes, less the summary format, a value that differs from
                        // the derived one, so RestoreDefaults has something to undo for each. An
                        // attribute it forgot would appear under one of the kAttributes line
                        // starts.
                        c.Title().SetCaption(u"X"_s);
                        c.Title().SetAlignment(TReportAlignment::Right);
                        c.Title().SetColor(0xFF0000);
                        c.Title().SetFont(kArial);
                        c.SetFont(kArial);
                        c.SetAlignment(TReportAlignment::Center);
                        c.SetContentsType(TLineContentsType::ctFloat);
                        c.SetDataSize(3);
                        c.SetDisplayFormat(u"0.0"_s);
                        c.RestoreDefaults();
                    },
                    {},
                    kAttributes,
                    [](TCustomLineReport&, TLineReportCol& c) {
                        // Importe has no label of its own, so the derived caption is the field
                        // name.
                        EXPECT_EQ(c.Title().Caption(), u"Importe"_s);
                        EXPECT_EQ(c.ContentsType(), TLineContentsType::ctBCD);
                    }}),
    [](const ::testing::TestParamInfo<TColumnCase>& info) { return std::string(info.param.name); });

// Builds a report with settings of many kinds, compares its whole text with a literal, reads it
// into a second report and checks the result value by value. The literal fixes the order of the
// properties and the rule that values equal to their default are left out, which a comparison of
// two written texts alone could not show.
TEST(LineReportStreaming, ASmallReportReadsBackWithItsColumnsBandsTitlesAndSettings)
{
    TSalesReport original;
    TCustomLineReport& r = *original.report;
    r.ReportTitle = u"Ventas por zona"_s;
    r.SetOutput(TLineReportOutput::roPrinter);
    // Appears as the single line Font.Height = -13: the report font writes just what differs from
    // its default, whereas a column font that is set writes its name, colour and style too.
    r.Font.Size = 10;
    r.PrinterSettings.Orientation = TReportOrientation::Landscape;
    r.PrinterSettings.MarginLeft = 30;
    r.ExportFileSettings.Delimiter = u';';
    r.ExportFileSettings.AskFileName = false;
    r.DrillDown.Enabled = true;
    r.DrillDown.Fields = u"Zona;Cliente"_s;
    TLineReportTitle* title = r.AddTitle();
    title->Caption = u"Listado de ventas"_s;
    title->Alignment = TReportAlignment::Center;
    TLineReportCol* zona = AddCol(r, "Zona", "Zona", 60);
    TLineReportCol* cliente = AddCol(r, "Cliente", "Cliente", 150);
    // Equal to the field name but not to the field's label, so the caption counts as set and gets
    // a line.
    cliente->Title().SetCaption(u"Cliente"_s);
    TLineReportCol* importe = AddCol(r, "Importe", "Importe", 90, TLineSummaryOperation::soSum);
    importe->SetDisplayFormat(u"#,##0.00"_s);
    importe->Visible = false;
    zona->EnumList() = QStringList{u"Norte"_s, u"Sur"_s};
    // Moves the third column to the front: Importe goes from 2 to 0, Zona from 0 to 1 and Cliente
    // from 1 to 2. The items in the text keep the order in which the columns were added, so the
    // Order lines read 1, 2, 0.
    importe->SetOrder(0);
    AddZonaBands(r);

    // The Totales band has no SummaryLevel line although its level is slEndReport, because the
    // level comes with the style. The strings of EnumList are indented one step deeper, and the
    // closing bracket or angle sign stands on the last line of its list.
    const QString expected = u"object Informe: TLineReport\r\n"
                             u"  Columns = <\r\n"
                             u"    item\r\n"
                             u"      Name = 'Zona'\r\n"
                             u"      FieldName = 'Zona'\r\n"
                             u"      Order = 1\r\n"
                             u"      Width = 60\r\n"
                             u"      EnumList.Strings = (\r\n"
                             u"        'Norte'\r\n"
                             u"        'Sur')\r\n"
                             u"    end\r\n"
                             u"    item\r\n"
                             u"      Name = 'Cliente'\r\n"
                             u"      FieldName = 'Cliente'\r\n"
                             u"      Title.Caption = 'Cliente'\r\n"
                             u"      Order = 2\r\n"
                             u"      Width = 150\r\n"
                             u"    end\r\n"
                             u"    item\r\n"
                             u"      Name = 'Importe'\r\n"
                             u"      FieldName = 'Importe'\r\n"
                             u"      Visible = False\r\n"
                             u"      Order = 0\r\n"
                             u"      Width = 90\r\n"
                             u"      DisplayFormat = '#,##0.00'\r\n"
                             u"      DisplayFormatSummary = ''\r\n"
                             u"      Summary = soSum\r\n"
                             u"    end>\r\n"
                             u"  Bands = <\r\n"
                             u"    item\r\n"
                             u"      Name = 'GZona'\r\n"
                             u"      GroupBy = 'Zona'\r\n"
                             u"      GroupByShow = 'Zona'\r\n"
                             u"      FooterBand = 'FZona'\r\n"
                             u"    end\r\n"
                             u"    item\r\n"
                             u"      Name = 'FZona'\r\n"
                             u"      Style = bsSummary\r\n"
                             u"      SummaryLevel = sl1\r\n"
                             u"    end\r\n"
                             u"    item\r\n"
                             u"      Name = 'Totales'\r\n"
                             u"      Caption = 'TOTALES'\r\n"
                             u"      Style = bsSummaryEndReport\r\n"
                             u"      UnderlineStyle = usTotal\r\n"
                             u"    end>\r\n"
                             u"  Titles = <\r\n"
                             u"    item\r\n"
                             u"      Caption = 'Listado de ventas'\r\n"
                             u"      Alignment = taCenter\r\n"
                             u"    end>\r\n"
                             u"  DataSource = Ventas\r\n"
                             u"  DrillDown.Enabled = True\r\n"
                             u"  DrillDown.Fields = 'Zona;Cliente'\r\n"
                             u"  ExportFileSettings.Delimiter = ';'\r\n"
                             u"  ExportFileSettings.AskFileName = False\r\n"
                             u"  PrinterSettings.Orientation = poLandscape\r\n"
                             u"  PrinterSettings.MarginLeft = 30\r\n"
                             u"  Font.Height = -13\r\n"
                             u"  Output = roPrinter\r\n"
                             u"  ReportTitle = 'Ventas por zona'\r\n"
                             u"end\r\n"_s;
    const QString text = ComponentToText(&r);
    EXPECT_EQ(text, expected);

    TSalesReport copy;
    TextToComponent(text, copy.report);
    TCustomLineReport& c = *copy.report;
    // Written again before the checks below, because one of them changes the report font.
    EXPECT_EQ(ComponentToText(&c), text);
    EXPECT_EQ(c.DataSource(), copy.sales);
    EXPECT_EQ(c.ReportTitle, u"Ventas por zona"_s);
    EXPECT_EQ(c.Output(), TLineReportOutput::roPrinter);
    EXPECT_EQ(c.Font.Size, 10);
    // Neither report touched this font, so the equality shows that reading the text leaves it at
    // its default.
    EXPECT_EQ(c.FontTitleCols, r.FontTitleCols);
    EXPECT_EQ(c.PrinterSettings.Orientation, TReportOrientation::Landscape);
    EXPECT_EQ(c.PrinterSettings.MarginLeft, 30);
    EXPECT_EQ(c.ExportFileSettings.Delimiter, u';');
    EXPECT_FALSE(c.ExportFileSettings.AskFileName);
    EXPECT_TRUE(c.DrillDown.Enabled);
    EXPECT_EQ(c.DrillDown.Fields, u"Zona;Cliente"_s);
    ASSERT_EQ(c.Titles().size(), 1u);
    EXPECT_EQ(c.Titles()[0]->Caption, u"Listado de ventas"_s);
    EXPECT_EQ(c.Titles()[0]->Alignment, TReportAlignment::Center);

    ASSERT_EQ(c.Columns().size(), 3u);
    const auto& cols = c.Columns();
    EXPECT_EQ(cols[0]->Name, u"Zona"_s);
    EXPECT_EQ(cols[0]->Order(), 1);
    EXPECT_EQ(cols[0]->Width(), 60);
    EXPECT_EQ(cols[0]->EnumList(), QStringList({u"Norte"_s, u"Sur"_s}));
    EXPECT_EQ(cols[1]->Order(), 2);
    EXPECT_EQ(cols[1]->Title().Caption(), u"Cliente"_s); // set: not the field's label
    EXPECT_EQ(cols[2]->Order(), 0);
    EXPECT_FALSE(cols[2]->Visible);
    EXPECT_EQ(cols[2]->Summary, TLineSummaryOperation::soSum);
    EXPECT_EQ(cols[2]->DisplayFormat(), u"#,##0.00"_s);
    for (const auto& col : cols) {
        EXPECT_NE(col->Field(), nullptr);
        // The lookup by column name works because the three columns here are named after their
        // fields.
        EXPECT_EQ(col->Field(), copy.sales->FieldByName(col->Name));
    }
    // Unset attributes follow what they derive from.
    EXPECT_EQ(cols[0]->Title().Caption(), u"Zona"_s);
    // Neither the display format nor the sum changes the type, which still comes from the field.
    EXPECT_EQ(cols[2]->ContentsType(), TLineContentsType::ctBCD);
    c.Font.Name = u"Arial"_s;
    EXPECT_EQ(cols[0]->Font().Name, u"Arial"_s);

    ASSERT_EQ(c.Bands().size(), 3u);
    EXPECT_EQ(c.Bands()[0]->Name, u"GZona"_s);
    EXPECT_EQ(c.Bands()[0]->FooterBand, u"FZona"_s);
    EXPECT_EQ(c.Bands()[1]->Style(), TLineBandStyle::bsSummary);
    EXPECT_EQ(c.Bands()[1]->SummaryLevel, TLineSummaryLevel::sl1);
    EXPECT_EQ(c.Bands()[2]->Style(), TLineBandStyle::bsSummaryEndReport);
    // Set by reading the style, as the text names no level for this band.
    EXPECT_EQ(c.Bands()[2]->SummaryLevel, TLineSummaryLevel::slEndReport);
    EXPECT_EQ(c.Bands()[2]->Caption, u"TOTALES"_s);
    EXPECT_EQ(c.Bands()[2]->UnderlineStyle, TReportEngineUnderlineStyle::usTotal);
}

TEST(LineReportStreaming, ANewReportWritesNoProperty)
{
    RegisterLineReportClasses();
    TLineReport report;
    // A component without a name is written with its class alone, without the name and the colon;
    // nothing else follows because no property was changed.
    EXPECT_EQ(ComponentToText(&report), u"object TLineReport\r\nend\r\n"_s);
    // Read into a new component of the text's class.
    std::unique_ptr<QObject> read(TextToComponent(u"object R: TLineReport\r\n  Output = roXLS\r\nend\r\n"_s));
    auto* r = qobject_cast<TLineReport*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Output(), TLineReportOutput::roXLS);
}

TEST(LineReportStreaming, AnUnknownItemPropertyOrValueCannotBeRead)
{
    RegisterLineReportClasses();
    // Four ways to fail: a property that a column does not have, a name that is not in the
    // enumeration, a number where an enumeration name is needed, and a colour name that is not
    // known.
    for (const QString& body :
         {u"  Columns = <\r\n    item\r\n      Colour = 3\r\n    end>\r\n"_s,
          u"  Columns = <\r\n    item\r\n      ContentsType = ctText\r\n    end>\r\n"_s,
          u"  Bands = <\r\n    item\r\n      Style = 2\r\n    end>\r\n"_s, u"  Font.Color = clPink\r\n"_s}) {
        // A new report for each text, so that whatever a failed read has already set cannot
        // influence the next one.
        TLineReport report;
        EXPECT_THROW(TextToComponent(u"object R: TLineReport\r\n"_s + body + u"end\r\n"_s, &report), EkxException)
            << body.toStdString();
    }
}

} // namespace
