/*
 * Runs a report defined by lists of columns, filters and groups: it turns them into a query, opens
 * it, and sets up a line-report engine that prints, exports or shows the result. DoExecute leads
 * the run: CopyDefinition fills the query maker and notes where each column lands, FillEngine
 * builds the engine's columns, titles and bands from that, and EndOfRun closes the query and lets
 * the engine go. The engine calls back into the report for drill-down, preview, refresh and
 * changed widths. TkxQueryLineReportStore writes and reads the user's part of the definition as
 * component text.
 */
#include "framework/reports/kxQueryLineReport.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSession.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace qlreport {

// Table, field and column names are compared without regard to case throughout, so two names that
// differ in case alone mean the same column.
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool NumericType(TFieldType t)
{
    switch (t) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Largeint:
    case TFieldType::AutoInc:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD:
        return true;
    default:
        return false;
    }
}

bool DateType(TFieldType t) { return t == TFieldType::Date || t == TFieldType::DateTime; }

// The first character of the display format marks an option list and belongs to no option: after
// it, "No|Si" gives "No" and "Si". Callers check IsOptionField first, as another format would lose
// its first character here.
QStringList OptionList(const TField* f) { return f->DisplayFormat().mid(1).split(u'|'); }

constexpr TReportColor clNavy = 0x000080;
constexpr TReportColor clGray = 0x808080;

// Width of a text in a font, 1/96 inch: the window library measures; without
// it an average digit of the font is taken.
int TextWidth(const TReportFont& font, const QString& text)
{
    // The hook is tested on each call, so the report also runs without a window library.
    if (QueryLineReportHooks().TextWidth) return QueryLineReportHooks().TextWidth(font, text);
    // Points become 1/96 inch by 96/72, and a digit is taken as 0.64 of the height. One character
    // at 9 points gives 12 * 0.64 = 7.68, and adding 0.5 before the cut rounds it to 8.
    return static_cast<int>(text.size() * font.Size * 96 / 72 * 0.64 + 0.5);
}

// Shows the busy message for as long as the object lives. The destructor clears it with an empty
// text, so it also goes away when a run ends in an exception.
class TBusyScope {
public:
    TBusyScope()
    {
        if (QueryLineReportHooks().Busy) QueryLineReportHooks().Busy(QStringLiteral("Procesando SQL..."));
    }
    ~TBusyScope()
    {
        if (QueryLineReportHooks().Busy) QueryLineReportHooks().Busy(QString());
    }
};

// The text of a date filter for a title line: a named period becomes its
// dates, a single date is written long; ranges stay as typed.
QString DateFilterTitle(const QString& text)
{
    // The expanded text only serves to find a single date. When it holds a range, cannot be read
    // or gives no valid start, the text comes back as it was typed.
    const QString expanded = PeriodNameToDateRangeText(text);
    if (expanded.contains(QStringLiteral(".."))) return text;
    QDate from, to;
    try {
        TextToDateRange(expanded, from, to);
    } catch (const std::exception&) {
        return text;
    }
    if (!from.isValid()) return text;
    // The locale is fixed, so weekday and month names come out in Spanish whatever the system's
    // language is.
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(from, QStringLiteral("dddd, dd-MMMM-yyyy"));
}

} // namespace qlreport
using namespace qlreport;

// One set of hooks serves the whole program and is created on first use. Each hook may be empty,
// and its callers test it before the call.
TkxQueryLineReportHooks& QueryLineReportHooks()
{
    static TkxQueryLineReportHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- columns

QString TkxQueryReportColTitle::DefaultCaption() const
{
    // A bound field gives its own label. The steps after it serve columns that are not bound yet
    // or have no table, and the bare field name is the last resort, so there is text even when the
    // table is unknown.
    if (m_column->SourceField) return m_column->SourceField->DisplayLabel();
    // A column of the report's own expressions: the caption they give.
    if (m_column->SourceTable.isEmpty() && m_column->Collection())
        if (const TkxQueryCol* e = m_column->Collection()->FindExpressionColumn(QString(), m_column->FieldName);
            e && !e->DisplayLabel.isEmpty())
            return e->DisplayLabel;
    // Looks the field up through the report's sources, so the label is right even before
    // BindSourceFields has run.
    if (!m_column->SourceTable.isEmpty()) {
        if (TkxQueryLineReport* r = m_column->Collection() ? m_column->Collection()->Report() : nullptr)
            if (TkxQuerySource* s = r->GetSources().Find(m_column->SourceTable))
                if (TkxDataComponent* dc = s->DataComponent())
                    if (TField* f = dc->FindField(m_column->FieldName)) return f->DisplayLabel();
    }
    return m_column->FieldName;
}

QString TkxQueryReportColTitle::Caption() const { return m_caption.isEmpty() ? DefaultCaption() : m_caption; }

void TkxQueryReportColTitle::SetCaption(const QString& caption)
{
    // A table column given its own default stores nothing, so its caption goes on following the
    // field's label. A column without a table keeps the text even when it equals the default.
    if (!m_column->SourceTable.isEmpty() && caption == DefaultCaption()) m_caption.clear();
    else m_caption = caption;
}

TkxQueryReportCol::TkxQueryReportCol(TkxQueryReportColumns* collection) : m_collection(collection), m_title(this) {}

QString TkxQueryReportCol::DisplayName() const
{
    // The title set on this column itself plays no part here: the catalogue's caption comes first,
    // then the field's label, the expression's label and the field name.
    if (CatalogueColumn && CatalogueColumn->Title().CaptionStored()) return CatalogueColumn->Title().Caption();
    if (SourceField) return SourceField->DisplayLabel();
    if (ExpressionColumn) return ExpressionColumn->GetDisplayLabel();
    return FieldName;
}

bool TkxQueryReportCol::IsNumeric() const
{
    // A column without a table counts as numeric whatever it yields. A table column needs a bound
    // field to be tested by type, so BindSourceFields has to run first.
    if (SourceTable.isEmpty()) return true;
    if (SourceField) return NumericType(SourceField->DataType());
    if (ExpressionColumn) return NumericType(ExpressionColumn->DataType);
    return false;
}

QString TkxQueryReportCol::EngineName() const
{
    // Table "Clientes" and field "Nombre" give "Clientes_Nombre", which keeps equal field names of
    // two tables apart. ColumnWidthsChanged finds the column again by this name.
    return SourceTable.isEmpty() ? FieldName : SourceTable + u'_' + FieldName;
}

TkxQueryReportCol* TkxQueryReportColumns::Add(const QString& fieldName, const QString& sourceTable)
{
    auto c = std::make_unique<TkxQueryReportCol>(this);
    c->FieldName = fieldName;
    c->SourceTable = sourceTable;
    // The list holds pointers to the columns, so the returned pointer stays valid while the list
    // grows. It ends with Delete or Clear.
    m_items.push_back(std::move(c));
    return m_items.back().get();
}

// The index must lie between 0 and Count() - 1. The column is destroyed, so pointers to it must
// not be kept.
void TkxQueryReportColumns::Delete(int index) { m_items.erase(m_items.begin() + index); }

// Searches the report's catalogue, ReportColumns, and not the list it is called on; DesignColumns
// uses it to find the catalogue entry behind a name. The first match wins, and null means there is
// none.
TkxQueryReportCol* TkxQueryReportColumns::FindReportColumn(const QString& name) const
{
    const TkxQueryReportColumns& catalogue = m_report->ReportColumns;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (SameName(catalogue.GetItem(i)->FieldName, name)) return catalogue.GetItem(i);
    return nullptr;
}

// Also searches the report's list and not its own. An empty table name matches expressions without
// a table.
TkxQueryCol* TkxQueryReportColumns::FindExpressionColumn(const QString& table, const QString& name) const
{
    const TkxQueryCols& cols = m_report->ExpressionCols;
    for (int i = 0; i < cols.Count(); ++i)
        if (SameName(cols.Items(i)->TableName, table) && SameName(cols.Items(i)->FieldName, name)) return cols.Items(i);
    return nullptr;
}

// Links each column to where its label, type and format come from. The old links are cleared
// first, so it can be repeated after the definition changes. A table column gets a field of its
// data component; one without a table gets the catalogue entry, and an expression just when the
// catalogue has no such name.
void TkxQueryReportColumns::BindSourceFields()
{
    for (auto& c : m_items) {
        c->SourceField = nullptr;
        c->CatalogueColumn = nullptr;
        c->ExpressionColumn = nullptr;
        if (!c->SourceTable.isEmpty()) {
            if (TkxQuerySource* s = m_report->GetSources().Find(c->SourceTable))
                if (TkxDataComponent* dc = s->DataComponent()) c->SourceField = dc->FindField(c->FieldName);
        } else {
            c->CatalogueColumn = FindReportColumn(c->FieldName);
            if (!c->CatalogueColumn) c->ExpressionColumn = FindExpressionColumn(QString(), c->FieldName);
        }
    }
}

// Links each column to its field in the open query by the index that CopyDefinition noted, so it
// must run after the query is opened. An index below zero means that the query does not supply the
// column. An index outside the select list, or one without a field, raises an error instead of
// printing the wrong data.
void TkxQueryReportColumns::BindResultFields()
{
    TkxQueryCols& select = m_report->QueryMaker()->Columns;
    for (auto& c : m_items) {
        c->ResultField = nullptr;
        if (c->ResultIndex < 0) continue;
        if (c->ResultIndex >= select.Count() || !select.Items(c->ResultIndex)->Field)
            throw EkxBase(QStringLiteral("TkxQueryReportColumns: Error Maping Query Fields"));
        c->ResultField = select.Items(c->ResultIndex)->Field;
    }
}

void TkxQueryReportColumns::ResetResultIndexes()
{
    for (auto& c : m_items) c->ResultIndex = -1;
}

// ---------------------------------------------------------------- the report

TkxQueryLineReport::TkxQueryLineReport(QObject* owner)
    : QObject(owner),
      ReportColumns(this),
      DesignColumns(this),
      ExtraColumns(this),
      m_maker(new TkxQueryMaker(this))
{
    // The result is read once from first row to last, and nothing is written back through it.
    m_maker->SetForwardOnly(true);
    m_maker->SetReadOnly(true);
    DesignFont.Name = QStringLiteral("Verdana");
    DesignFont.Size = 8;
    // The copy is taken after name and size are set, so the titles differ from the body in weight
    // alone.
    DesignFontTitleCols = DesignFont;
    DesignFontTitleCols.Bold = true;
    // These lists are built again with the query maker, which does not exist until the initialiser
    // list has run.
    ExpressionCols = TkxQueryCols(m_maker);
    FixedCols = TkxQueryCols(m_maker);
    Filters = TkxQueryFilters(m_maker);
}

TkxQueryLineReport::~TkxQueryLineReport()
{
    // FillEngine creates the engine without a parent, so it has to be deleted here. After EndOfRun
    // the pointer is null and this does nothing.
    delete m_engine.data();
}

bool TkxQueryLineReport::IsViewing() const { return m_engine && m_engine->Viewing(); }

void TkxQueryLineReport::SetOnlyTotals(bool onlyTotals)
{
    // Without an engine the call has no effect, and the value is not kept for the next run.
    if (m_engine) m_engine->OnlyTotals = onlyTotals;
}

void TkxQueryLineReport::Execute()
{
    TBusyScope busy;
    DoExecute();
}

void TkxQueryLineReport::AssignDataSet() { m_dataSource = m_maker->GetQuery(); }

// Builds the query maker's definition afresh from the report's own lists, which stay as the user
// left them. The fixed columns come first, then what the design columns, groups and drill-down
// need and is not there yet. Each design column keeps the position of its query column in
// ResultIndex for BindResultFields.
void TkxQueryLineReport::CopyDefinition()
{
    TkxQueryMaker& m = *m_maker;
    m.GroupBy.Clear();
    m.Joins.Clear();
    m.Filters.Clear();
    for (int i = 0; i < Filters.Count(); ++i) {
        const TkxQueryFilter* f = Filters.Items(i);
        m.Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    m.Columns.Clear();
    for (int i = 0; i < FixedCols.Count(); ++i) {
        const TkxQueryCol* c = FixedCols.Items(i);
        if (c->ColType() == TkxQueryColType::qcExpression) {
            TkxQueryCol* e = m.Columns.AddExpression(c->FieldName, c->Expression(), c->DisplayLabel, c->DataType,
                                                     c->DisplayFormat);
            // AddExpression does not take the aggregate, so it is set afterwards.
            e->Aggregate = c->Aggregate;
        } else {
            m.Columns.Add(c->TableName, c->FieldName);
        }
    }
    // A name without a table: a catalogue column backed by a query column of
    // its name, else an expression column of the catalogue; -1 when neither.
    auto resolve = [&](const QString& name) -> int {
        if (TkxQueryReportCol* rc = DesignColumns.FindReportColumn(name)) {
            // A catalogue column that is not backed by the query gets -1 and no result field.
            if (!rc->BackedByQuery) return -1;
            // A backed column is looked for among the columns already selected, such as the fixed
            // ones, and is not added here.
            for (int k = 0; k < m.Columns.Count(); ++k)
                if (m.Columns.Items(k)->TableName.isEmpty() && SameName(m.Columns.Items(k)->FieldName, name)) return k;
            return -1;
        }
        if (TkxQueryCol* e = DesignColumns.FindExpressionColumn(QString(), name)) {
            // An expression already selected is used again, so two uses of one name share a single
            // query column.
            for (int k = 0; k < m.Columns.Count(); ++k)
                if (m.Columns.Items(k)->ColType() == TkxQueryColType::qcExpression &&
                    SameName(m.Columns.Items(k)->FieldName, e->FieldName))
                    return k;
            TkxQueryCol* added =
                m.Columns.AddExpression(e->FieldName, e->Expression(), e->DisplayLabel, e->DataType, e->DisplayFormat);
            added->Aggregate = e->Aggregate;
            return m.Columns.Count() - 1;
        }
        return -1;
    };
    // Finds the column or appends it, so a field used both in the design and in a group is
    // selected once. With three columns present, a new field becomes the fourth and the result is
    // index 3.
    auto fieldIndex = [&](const QString& table, const QString& field) -> int {
        for (int k = 0; k < m.Columns.Count(); ++k)
            if (SameName(m.Columns.Items(k)->TableName, table) && SameName(m.Columns.Items(k)->FieldName, field))
                return k;
        m.Columns.Add(table, field);
        return m.Columns.Count() - 1;
    };
    // Indexes of an earlier run point into a select list that has just been rebuilt, so they are
    // dropped. Later additions go to the end and leave the indexes noted below valid.
    DesignColumns.ResetResultIndexes();
    for (int i = 0; i < DesignColumns.Count(); ++i) {
        TkxQueryReportCol* c = DesignColumns.GetItem(i);
        c->ResultIndex = c->SourceTable.isEmpty() ? resolve(c->FieldName) : fieldIndex(c->SourceTable, c->FieldName);
    }
    // Groups and drill-down need their columns in the result even when the report does not print
    // them. The indexes are not kept, because DoExecute binds these lists by table and field name.
    for (TkxQueryCols* list : {&GroupBy, &GroupBy2, &GroupByShow, &GroupByShow2, &DrillDownFields})
        for (int i = 0; i < list->Count(); ++i) {
            const TkxQueryCol* c = list->Items(i);
            if (c->TableName.isEmpty()) resolve(c->FieldName);
            else fieldIndex(c->TableName, c->FieldName);
        }
}

// Runs the report once. The old query is closed before its definition is replaced, DefineQuery can
// still change the copied definition before Prepare, and the fields are bound after Open, when
// they exist. With DataFromEvents the whole query part is left out and the engine gets its rows
// through callbacks.
void TkxQueryLineReport::DoExecute()
{
    m_preview = nullptr;
    m_maker->Close();
    if (!DataFromEvents) {
        BeforeDefineQuery();
        CopyDefinition();
        DefineQuery(m_maker);
        m_maker->Prepare();
        m_maker->Open();
        AfterOpenQuery(m_maker);
        // Bind the lists to the result fields of the same table and field.
        for (TkxQueryCols* list : {&FixedCols, &DrillDownFields, &GroupBy, &GroupByShow, &GroupBy2, &GroupByShow2}) {
            list->ResetResultFieldList();
            for (int i = 0; i < list->Count(); ++i) {
                TkxQueryCol* c = list->Items(i);
                // A name the query does not have leaves a null field, which the group bands later
                // skip.
                const TkxQueryCol* s = m_maker->Columns.Find(c->TableName, c->FieldName);
                c->Field = s ? s->Field : nullptr;
            }
        }
        QueryReady();
    }
    // With this output the run ends at the open query: no engine is built and the query is not
    // closed here.
    if (Output == TkxLineReportOutput::lroOwner) return;
    BeforeFillReport();
    FillEngine();
    AfterFillReport();
    // This must stay the last step: the engine calls EndOfRun during the run, which clears
    // m_engine and marks the engine for deletion.
    m_engine->Generate();
}

// Joins the filters that have text into one line, such as "Cliente: 10; Zona: 3". The label comes
// from the field of the data component, or is the bare field name when no such field is found.
// Date fields pass through DateFilterTitle.
QString TkxQueryLineReport::FiltersTitle()
{
    QStringList parts;
    for (int i = 0; i < Filters.Count(); ++i) {
        const TkxQueryFilter* f = Filters.Items(i);
        if (f->Expression.trimmed().isEmpty()) continue;
        const TField* field = nullptr;
        if (TkxQuerySource* s = GetSources().Find(f->TableName))
            if (TkxDataComponent* dc = s->DataComponent()) field = dc->FindField(f->FieldName);
        const QString label = field ? field->DisplayLabel() : f->FieldName;
        if (field && DateType(field->DataType())) parts << label + QStringLiteral(": ") + DateFilterTitle(f->Expression);
        else parts << label + QStringLiteral(": ") + f->Expression;
    }
    return parts.join(QStringLiteral("; "));
}

QString TkxQueryLineReport::OptionsTitle() const
{
    // Options that are hidden or empty are left out; of the others, those that say nothing, such
    // as a boolean that is off or a number that is zero, are dropped below.
    QStringList parts;
    for (int i = 0; i < Options.Count(); ++i) {
        TkxInputField* o = Options.GetItem(i);
        const QString value = o->GetAsString();
        if (!o->Visible || value.isEmpty()) continue;
        if (o->FilterKind == ifkDate) {
            parts << o->Caption + QStringLiteral(": ") + DateFilterTitle(value);
            continue;
        }
        switch (o->Kind) {
        case ifBoolean: {
            const Variant v = o->GetValue();
            if (value == QStringLiteral("0") || value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) break;
            // A boolean that is on shows its caption alone.
            parts << o->Caption;
            break;
        }
        case ifList: {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The value is the position of the chosen item, so "1" prints the second one. Text
            // that is not a number, or a position outside the list, prints nothing.
            if (ok && o->HasItems() && index >= 0 && index < o->GetItems().size())
                parts << o->Caption + QStringLiteral(": ") + o->GetItems().at(index);
            break;
        }
        case ifInteger:
        case ifFloat:
        case ifCurrency: {
            bool ok = false;
            // The decimal comma is turned into a point just for the test: "0,00" reads as zero and
            // is left out, while "1,5" is printed as typed. Text that cannot be read as a number
            // is also printed.
            const double d = QString(value).replace(u',', u'.').toDouble(&ok);
            if (ok && d == 0) break;
            parts << o->Caption + QStringLiteral(": ") + value;
            break;
        }
        default:
            parts << o->Caption + QStringLiteral(": ") + value;
        }
    }
    return parts.join(QStringLiteral("; "));
}

// Builds a new engine for this run from the design. The order matters: callbacks and data source
// first, then titles, then the columns, which need the source fields and result fields bound, and
// last the bands, which depend on whether a column is totalled.
void TkxQueryLineReport::FillEngine()
{
    // An engine left from an earlier run is removed first; deleting null does nothing. The new one
    // has no parent and belongs to this report until EndOfRun.
    delete m_engine.data();
    TLineReport* e = new TLineReport(nullptr);
    m_engine = e;
    // The key of the line the user picked (the engine's own DrillDown.Key
    // is that of the last line it generated), its parts joined again.
    e->OnDrillDown = [this](TCustomLineReport*, TLineReportCol*, TLineReportBand*, const Variant& value) {
        QStringList parts;
        // An empty part of the key stays as an empty string, so the other parts keep their places.
        // The parts are joined with character 8: a key of 5 and "A" becomes "5", that character
        // and "A".
        for (const Variant& v : value.IsArray() ? value.Elements() : VariantList{value}) parts << (v.IsEmpty() ? QString() : v.ToString());
        DrillDown(value.IsEmpty() ? QString() : parts.join(QChar(8)));
    };
    e->OnSaveDesign = [this](TCustomLineReport*) { ColumnWidthsChanged(); };
    e->BeforeGenerate = [this, e](TCustomLineReport*) { BeforeGenerate(e); };
    e->AfterGenerate = [this](TCustomLineReport*) { EndOfRun(); };
    e->OnShowViewer = [this](TCustomLineReport*) { ShowPreview(); };
    e->OnAccumulateTotals = [this](TCustomLineReport*) { AccumulateTotals(); };
    e->OnResetTotals = [this](TCustomLineReport*, TLineSummaryLevel level) { ResetTotals(level); };
    e->OnRefresh = [this](TCustomLineReport*, int) { Rerun(); };
    // Puts the viewer back on the row and offset that EndOfRun or Rerun kept.
    e->ViewRecNo = ViewerRow;
    e->ViewRowOffset = ViewerTopOffset;

    if (DataFromEvents) {
        e->OnDataQueryEnd = [this](TCustomLineReport*, bool& end) { DataQueryEnd(end); };
        e->OnDataGoNext = [this](TCustomLineReport*) { DataGoNext(); };
    } else {
        // The engine gets its data set before the columns are added, and measure looks up fields
        // in the same one.
        AssignDataSet();
        e->SetDataSource(m_dataSource);
    }
    e->AskPrinterSetup = false;
    if (UseRowFilter) {
        e->OnDataFilter = [this](TCustomLineReport*, bool& accept) {
            // FilterRecord tells whether to reject the row and the engine asks whether to accept
            // it, so the answer is turned round.
            bool reject = false;
            FilterRecord(m_maker->ResultFields.GetValues(), reject);
            accept = !reject;
        };
    }
    switch (Output) {
    case TkxLineReportOutput::lroScreen: e->SetOutput(TLineReportOutput::roScreen); break;
    case TkxLineReportOutput::lroPrinter: e->SetOutput(TLineReportOutput::roPrinter); break;
    case TkxLineReportOutput::lroPDF: e->SetOutput(TLineReportOutput::roPDF); break;
    // The text file is a text export with the name the user chose.
    case TkxLineReportOutput::lroTextFile: e->SetOutput(TLineReportOutput::roExport); break;
    case TkxLineReportOutput::lroExcel:
    case TkxLineReportOutput::lroOwner: e->SetOutput(TLineReportOutput::roXLS); break;
    }
    e->ExportFileSettings.AskFileName = false;
    e->ExportFileSettings.SetFileName(ExportFileName);
    e->Font = DesignFont;
    e->FontTitleCols = DesignFontTitleCols;
    // The default orientation sets nothing and leaves the engine's own.
    if (Orientation == TkxPrinterOrientation::lpoLandscape) e->PrinterSettings.Orientation = TReportOrientation::Landscape;
    else if (Orientation == TkxPrinterOrientation::lpoPortrait)
        e->PrinterSettings.Orientation = TReportOrientation::Portrait;
    e->Oblong = Oblong;
    e->OblongColor = OblongColor;
    e->PrinterSettings.MarginLeft = MarginLeft;

    // The heading with company, date, page and user, and the lines with filters and options, are
    // added just for the printer and PDF outputs.
    const bool paged = Output == TkxLineReportOutput::lroPrinter || Output == TkxLineReportOutput::lroPDF;
    if (paged) {
        TLineReportTitle* t1 = e->AddTitle();
        t1->Caption = QString::number(Session().CurrentCompany) + QStringLiteral(" - ") + Session().CurrentCompanyName;
        t1->ShowDate = true;
        t1->ShowPageNumber = true;
        TLineReportTitle* t2 = e->AddTitle();
        t2->Alignment = TReportAlignment::Right;
        // The second title line is added even when the user is not shown, and then has no caption.
        if (ShowUser) t2->Caption = Session().CurrentUserLogin + QStringLiteral("   ");
    }
    e->ReportTitle = QStringLiteral("VAVAZ");
    for (int i = 0; i < DesignTitle.size(); ++i) {
        TLineReportTitle* t = e->AddTitle();
        t->Caption = DesignTitle[i];
        TReportFont f = DesignFontTitleCols;
        // The first line is bold and also goes into ReportTitle; the others are plain whatever the
        // title font says.
        f.Bold = i == 0;
        t->SetFont(f);
        if (i == 0) e->ReportTitle += QStringLiteral(" - ") + DesignTitle[i];
    }
    if (ShowFilters && paged) {
        DesignColumns.BindSourceFields();
        const QString filters = FiltersTitle();
        if (!filters.isEmpty()) e->AddTitle()->Caption = filters;
        const QString options = OptionsTitle();
        if (!options.isEmpty()) e->AddTitle()->Caption = options;
    }
    e->DrillDown.Fields = DrillDownFields.GetFieldNames();
    // Drill-down without key fields could not tell which line was picked, so it is on just when
    // there are some.
    e->DrillDown.Enabled = !e->DrillDown.Fields.isEmpty();

    // Both bindings must be done before the loop below, which takes captions, formats, option
    // lists and types from the bound fields.
    DesignColumns.BindSourceFields();
    DesignColumns.BindResultFields();
    // Counts the columns with a total; at zero, no summary band and no final totals band are made.
    int totalled = 0;
    // Estimates a width from the field's display width in digits of the column's font, plus 4.
    // With a digit 8 wide, 20 characters give 164; a BCD field is held to 12 characters and gives
    // 100. Without a field the width is 76. The column's field name and font must be set before it
    // is called.
    auto measure = [&](TLineReportCol* lc) {
        TField* f = lc->Field();
        if (!f && m_dataSource && !lc->FieldName().isEmpty()) f = m_dataSource->FindField(lc->FieldName());
        if (!f) return 76;
        int chars = f->DisplayWidth();
        if (f->DataType() == TFieldType::BCD) chars = std::min(chars, 12);
        return chars * TextWidth(lc->Font(), QStringLiteral("0")) + 4;
    };
    for (int i = 0; i < DesignColumns.Count(); ++i) {
        TkxQueryReportCol* c = DesignColumns.GetItem(i);
        TLineReportCol* lc = e->AddColumn();
        if (c->Total) {
            lc->Summary = c->TotalOperation == TkxQueryReportTotalOperation::lptAverage ? TLineSummaryOperation::soAverage
                                                                                          : TLineSummaryOperation::soSum;
            ++totalled;
        }
        lc->Name = c->EngineName();
        // The column's own calculation goes in first; the catalogue's is used further down only
        // when there is none.
        if (c->OnGetValue) lc->OnCalcValue = c->OnGetValue;
        lc->SetColor(c->Color);
        lc->Tag = c->Tag;
        lc->SetAlignment(c->Alignment);
        lc->Title().SetAlignment(c->Title().Alignment);
        lc->Title().SetCaption(c->Title().Caption());
        if (c->ResultField) lc->SetFieldName(c->ResultField->FieldName());
        // The column's own format wins. After it come the expression's, and for a table column the
        // source field's, or the catalogue's for a catalogue column.
        if (!c->Format.isEmpty()) lc->SetDisplayFormat(c->Format);
        else if (c->ExpressionColumn && !c->ExpressionColumn->DisplayFormat.isEmpty())
            lc->SetDisplayFormat(c->ExpressionColumn->DisplayFormat);
        if (!c->SourceTable.isEmpty()) {
            // An option field gets the list of its texts in place of a display format.
            if (c->SourceField && IsOptionField(c->SourceField)) lc->EnumList() = OptionList(c->SourceField);
            else if (c->Format.isEmpty() && c->SourceField &&
                     (NumericType(c->SourceField->DataType()) || DateType(c->SourceField->DataType())) &&
                     !c->SourceField->DisplayFormat().isEmpty())
                lc->SetDisplayFormat(c->SourceField->DisplayFormat());
        } else if (TkxQueryReportCol* rc = DesignColumns.FindReportColumn(c->FieldName)) {
            TReportFont f = lc->Font();
            f.Color = rc->FontColor;
            lc->SetFont(f);
            // The title's text takes the column's colour; its background
            // stays the report's.
            TReportFont tf = lc->Title().Font();
            tf.Color = rc->FontColor;
            lc->Title().SetFont(tf);
            lc->RedValues = rc->RedValues;
            if (!lc->OnCalcValue && rc->OnGetValue) lc->OnCalcValue = rc->OnGetValue;
            // Without a result field there is nothing to take the type from, so the catalogue's is
            // set by hand, and a string also needs its size.
            if (!c->ResultField) {
                lc->SetContentsType(rc->ContentsType);
                if (rc->ContentsType == TLineContentsType::ctString) lc->SetDataSize(rc->DataSize);
            }
            if (c->Format.isEmpty() && !rc->Format.isEmpty()) lc->SetDisplayFormat(rc->Format);
        }
        // A width the user has set is kept, and anything below 1 is measured. This stays at the
        // end, once field name and font are known.
        lc->SetWidth(c->Width >= 1 ? c->Width : measure(lc));
    }
    // Extra columns follow those of the design and describe themselves: type, format, colours and
    // calculation come from the column and not from a bound field or the catalogue. They are not
    // part of the stored design. A width of zero keeps the engine's own.
    for (int i = 0; i < ExtraColumns.Count(); ++i) {
        TkxQueryReportCol* c = ExtraColumns.GetItem(i);
        TLineReportCol* lc = e->AddColumn();
        if (c->Total) {
            lc->Summary = c->TotalOperation == TkxQueryReportTotalOperation::lptAverage ? TLineSummaryOperation::soAverage
                                                                                          : TLineSummaryOperation::soSum;
            ++totalled;
        }
        lc->Tag = c->Tag;
        lc->Name = c->EngineName();
        lc->OnCalcValue = c->OnGetValue;
        lc->SetAlignment(c->Alignment);
        lc->Title().SetCaption(c->Title().Caption());
        lc->Title().SetColor(c->FontColor);
        TReportFont f = lc->Font();
        f.Color = c->FontColor;
        lc->SetFont(f);
        lc->SetFieldName(c->FieldName);
        lc->RedValues = c->RedValues;
        lc->SetColor(c->Color);
        lc->SetContentsType(c->ContentsType);
        if (!c->Format.isEmpty()) lc->SetDisplayFormat(c->Format);
        if (c->Width > 0) lc->SetWidth(c->Width);
    }

    // Adds the band that opens a group. GroupBy holds the fields whose change starts a new group,
    // and the show list holds the fields printed in it. Option fields carry their texts, so the
    // band can show a name in place of the stored number.
    auto groupBand = [&](TkxQueryCols& groupBy, TkxQueryCols& show, bool forceNewPage) {
        TLineReportBand* b = e->AddBand();
        b->GroupBy = groupBy.GetFieldNames();
        b->ForceNewPage = forceNewPage;
        for (int i = 0; i < show.Count(); ++i) {
            TkxQueryCol* s = show.Items(i);
            // A field that is not in the query's result cannot be shown and is skipped.
            if (!s->Field) continue;
            TLineBandGroupByField g;
            g.FieldName = s->Field->FieldName();
            TField* source = nullptr;
            if (TkxQuerySource* src = GetSources().Find(s->TableName))
                if (TkxDataComponent* dc = src->DataComponent()) source = dc->FindField(s->FieldName);
            if (source && IsOptionField(source)) g.EnumList = OptionList(source);
            b->GroupByFields.push_back(std::move(g));
        }
        b->Enabled = true;
        b->MarginLinesTop = 1;
        TReportFont f = e->Font;
        f.Underline = true;
        f.Color = clNavy;
        b->SetFont(f);
        b->AllowDrillDown = true;
        return b;
    };
    // Adds the totals band of a group and links the two by name in both directions: the group
    // finds its footer, and a drill-down on the totals leads to the group. The callers set its
    // font.
    auto summaryBand = [&](TLineReportBand* group, TLineSummaryLevel level) {
        TLineReportBand* s = e->AddBand();
        s->SetStyle(TLineBandStyle::bsSummary);
        s->UnderlineStyle = TReportEngineUnderlineStyle::usTotal;
        s->SummaryLevel = level;
        s->AllowDrillDown = true;
        s->ShowCount = ShowRecordCount;
        s->DrillDownBand = group->Name;
        group->FooterBand = s->Name;
        TReportFont f = e->Font;
        f.Color = clGray;
        return s;
    };
    // Both are kept because the second group level, built afterwards, changes the look of the
    // first.
    TLineReportBand* group1 = nullptr;
    TLineReportBand* summary1 = nullptr;
    if (GroupBy.Count() > 0) {
        group1 = groupBand(GroupBy, GroupByShow, GroupByForceNewPage);
        group1->OnFillBand = [this](TLineReportBand* b, QString& text) { FillBand(b, text); };
        if (totalled > 0) {
            summary1 = summaryBand(group1, TLineSummaryLevel::sl1);
            TReportFont f = e->Font;
            f.Color = clGray;
            f.Italic = true;
            summary1->SetFont(f);
            summary1->OnFillBand = [this](TLineReportBand* b, QString& text) { FillBand(b, text); };
        }
    }
    if (GroupBy2.Count() > 0) {
        TLineReportBand* group2 = groupBand(GroupBy2, GroupByShow2, GroupByForceNewPage2);
        if (group1) group1->MarginLinesBottom = 1;
        if (totalled > 0) {
            TLineReportBand* summary2 = summaryBand(group2, TLineSummaryLevel::sl2);
            summary2->MarginLinesBottom = 1;
            TReportFont f = e->Font;
            f.Color = clGray;
            summary2->SetFont(f);
            // With totals on two levels the outer one has to stand out: the first group turns bold
            // and italic, and its totals turn bold and navy. This undoes the grey italic set above
            // for the case of a single level.
            if (summary1) {
                TReportFont g = group1->Font();
                g.Bold = g.Italic = true;
                group1->SetFont(g);
                TReportFont s = summary1->Font();
                s.Bold = true;
                s.Italic = s.Underline = s.StrikeOut = false;
                s.Color = clNavy;
                summary1->SetFont(s);
            }
        }
    }
    if (totalled > 0) {
        TLineReportBand* end = e->AddBand();
        end->Caption = QStringLiteral("TOTALES");
        end->SetStyle(TLineBandStyle::bsSummaryEndReport);
        end->ShowCount = ShowRecordCount;
        end->MarginLinesTop = 1;
        end->UnderlinePos = TReportEngineUnderlinePos::upBottom;
        end->UnderlineStyle = TReportEngineUnderlineStyle::usTotal;
        TReportFont f = DesignFontTitleCols;
        f.Bold = false;
        end->SetFont(f);
    }
    if (!DataFromEvents) AssignDataSet();
}

// Called by the engine when it has finished. The query is closed, AfterGenerate runs while
// m_engine is still set, and the viewer's place is kept for the next run.
void TkxQueryLineReport::EndOfRun()
{
    m_maker->Close();
    AfterGenerate();
    if (m_engine) {
        // A negative row or offset means no place in the viewer and is kept as 0.
        ViewerRow = m_engine->ViewRecNo < 0 ? 0 : m_engine->ViewRecNo;
        ViewerTopOffset = m_engine->ViewRowOffset < 0 ? 0 : m_engine->ViewRowOffset;
        // The engine is inside its own call: it goes once that call returns.
        m_engine->deleteLater();
        m_engine = nullptr;
    } else {
        ViewerRow = ViewerTopOffset = 0;
    }
}

void TkxQueryLineReport::ShowPreview()
{
    // Without a preview hook nothing is shown and m_preview stays null, so Rerun does nothing
    // either.
    if (!m_engine || !QueryLineReportHooks().ShowPreview) return;
    m_preview = QueryLineReportHooks().ShowPreview(*this, *m_engine);
}

void TkxQueryLineReport::Rerun()
{
    // A refresh makes sense just while a preview is open. The place is copied now, because the
    // engine may be gone by the time the queued call runs.
    if (!m_preview || !m_engine) return;
    const int row = m_engine->ViewRecNo;
    const int offset = m_engine->ViewRowOffset;
    // The request comes from inside the preview: the preview is closed and
    // the report run again once that call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, row, offset] {
            // The preview is read again here, as it may have been closed since the request. The
            // member is cleared before the closing, so calls made during it find no preview.
            if (QObject* preview = m_preview) {
                m_preview = nullptr;
                if (QueryLineReportHooks().ClosePreview) QueryLineReportHooks().ClosePreview(preview);
                else delete preview;
            }
            // Lets events still waiting after the close be handled before the new run starts.
            QCoreApplication::processEvents();
            if (row > 0) {
                // The end of the old view may have stored another place, so the one taken at the
                // request is put back before the run.
                ViewerRow = row;
                ViewerTopOffset = offset;
                TBusyScope busy;
                DoExecute();
            }
        },
        Qt::QueuedConnection);
}

// Copies the widths changed in the viewer into the design columns, from where the design can be
// stored and the next run takes them. The engine's columns are matched by name, as their list also
// holds the extra columns.
void TkxQueryLineReport::ColumnWidthsChanged()
{
    if (!IsViewing()) return;
    for (auto& lc : m_engine->Columns()) {
        for (int i = 0; i < DesignColumns.Count(); ++i) {
            TkxQueryReportCol* c = DesignColumns.GetItem(i);
            QString name;
            if (!c->SourceTable.isEmpty()) name = c->SourceTable + u'_' + c->FieldName;
            else name = c->FieldName.startsWith(u'_') ? c->FieldName : u'_' + c->FieldName;
            if (SameName(name, lc->Name) || SameName(c->EngineName(), lc->Name)) c->Width = lc->Width();
        }
    }
    // Called whether or not a width differs from before.
    if (OnViewChanged) OnViewChanged();
}

// ---------------------------------------------------------------- the stored design

namespace qlreportstore {

using V = TkxTextValue;

// In each of these lists the position is the value of the enum, so their order must follow the
// enums: "taCenter" stands for 2. The names are part of stored designs and must not change.
const QStringList kStoreAlignments = {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"),
                                      QStringLiteral("taCenter")};
const QStringList kStoreTotals = {QStringLiteral("lptSum"), QStringLiteral("lptAverage")};
const QStringList kStoreOrientations = {QStringLiteral("lpoDefault"), QStringLiteral("lpoPortrait"),
                                        QStringLiteral("lpoLandscape")};

V StoreEnum(int value, const QStringList& names) { return V::Identifier(names.value(value)); }

// The reverse of StoreEnum, and strict: a value that is no identifier, or a name that is not in
// the list in exactly that case, goes to InvalidDesignValue instead of falling back to a default.
int StoreEnumOf(const V& v, const QStringList& names)
{
    if (v.kind != V::Kind::Identifier) InvalidDesignValue();
    const int i = names.indexOf(v.text);
    if (i < 0) InvalidDesignValue();
    return i;
}

// Gives the first property of that name, without regard to case, or null when the item lacks it,
// so that callers can keep the default. The pointer leads into the item and is valid no longer
// than the item.
const V* StoreFind(const TkxTextItem& item, const char* name)
{
    for (const TkxTextProperty& p : item.properties)
        if (p.name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return &p.value;
    return nullptr;
}

QString StoreText(const TkxTextItem& item, const char* name)
{
    const V* v = StoreFind(item, name);
    // A missing property reads as an empty text, the same as one stored empty.
    return v ? DesignText(*v) : QString();
}

const std::vector<TkxTextItem>& StoreItems(const V& v)
{
    // The result refers to the items inside v, so v must outlive it.
    if (v.kind != V::Kind::Collection) InvalidDesignValue();
    return v.items;
}

V StoreCollection(std::vector<TkxTextItem> items)
{
    V v;
    v.kind = V::Kind::Collection;
    v.items = std::move(items);
    return v;
}

// A list of (table, field) columns: TableName, FieldName.
V StoreCols(const TkxQueryCols& cols)
{
    std::vector<TkxTextItem> items;
    for (int i = 0; i < cols.Count(); ++i) {
        TkxTextItem item;
        // An empty table name is left out of the text, and StoreReadCols reads it back as empty.
        if (!cols.Items(i)->TableName.isEmpty())
            item.properties.push_back({QStringLiteral("TableName"), V::String(cols.Items(i)->TableName)});
        item.properties.push_back({QStringLiteral("FieldName"), V::String(cols.Items(i)->FieldName)});
        items.push_back(std::move(item));
    }
    return StoreCollection(std::move(items));
}

void StoreReadCols(TkxQueryCols& cols, const V& v)
{
    // The stored list replaces the current one and is not added to it.
    cols.Clear();
    for (const TkxTextItem& item : StoreItems(v)) cols.Add(StoreText(item, "TableName"), StoreText(item, "FieldName"));
}

// Registers the colour, height, name and style of one font. The font is given as a pointer to a
// member, because the properties belong to the class and find the report of each store object when
// they are read or written. Without a bound report they give nothing and ignore what is written.
void StoreFont(TkxQueryLineReport* r, const QString& prefix, TReportFont TkxQueryLineReport::*font)
{
    const QMetaObject& meta = TkxQueryLineReportStore::staticMetaObject;
    auto report = [](const QObject* o) { return static_cast<const TkxQueryLineReportStore*>(o)->Report(); };
    RegisterComponentProperty(meta, {prefix + QStringLiteral(".Color"),
                                     [=](const QObject* o) -> std::optional<V> {
                                         if (!report(o)) return std::nullopt;
                                         return DesignColorValue((report(o)->*font).Color);
                                     },
                                     [=](QObject* o, const V& v) {
                                         if (report(o)) (report(o)->*font).Color = DesignColorOf(v);
                                     }});
    RegisterComponentProperty(meta, {prefix + QStringLiteral(".Height"),
                                     [=](const QObject* o) -> std::optional<V> {
                                         if (!report(o)) return std::nullopt;
                                         // The design holds the font's height and the report its
                                         // size in points, so each direction converts.
                                         return V::Integer(DesignFontHeight((report(o)->*font).Size));
                                     },
                                     [=](QObject* o, const V& v) {
                                         if (report(o)) (report(o)->*font).Size = DesignFontPoints(DesignInteger(v));
                                     }});
    RegisterComponentProperty(meta, {prefix + QStringLiteral(".Name"),
                                     [=](const QObject* o) -> std::optional<V> {
                                         if (!report(o)) return std::nullopt;
                                         return V::String((report(o)->*font).Name);
                                     },
                                     [=](QObject* o, const V& v) {
                                         if (report(o)) (report(o)->*font).Name = DesignText(v);
                                     }});
    RegisterComponentProperty(meta, {prefix + QStringLiteral(".Style"),
                                     [=](const QObject* o) -> std::optional<V> {
                                         if (!report(o)) return std::nullopt;
                                         const TReportFont& f = report(o)->*font;
                                         return DesignFontStyleValue({f.Bold, f.Italic, f.Underline, f.StrikeOut});
                                     },
                                     [=](QObject* o, const V& v) {
                                         if (!report(o)) return;
                                         const TkxDesignFontStyle s = DesignFontStyleOf(v);
                                         TReportFont& f = report(o)->*font;
                                         f.Bold = s.Bold;
                                         f.Italic = s.Italic;
                                         f.Underline = s.Underline;
                                         f.StrikeOut = s.StrikeOut;
                                     }});
    (void)r;
}

} // namespace qlreportstore

TkxQueryLineReportStore::TkxQueryLineReportStore(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Design"));
}

// Ties the store to the report it writes or reads, without owning it; null unties it. With clear,
// filters, order and groups are emptied, so those a design does not mention do not linger from
// before. Columns, fonts and titles are left alone.
void TkxQueryLineReportStore::Bind(TkxQueryLineReport* report, bool clear)
{
    m_report = report;
    if (!report || !clear) return;
    report->Filters.Clear();
    report->GetOrder().Clear();
    for (TkxQueryCols* cols : {&report->GroupBy, &report->GroupByShow, &report->GroupBy2, &report->GroupByShow2})
        cols->Clear();
}

QString TkxQueryLineReportStore::DesignText() const
{
    // The class and its properties must be registered before the text functions can handle this
    // object. Repeating the call costs nothing.
    RegisterQueryLineReportStore();
    return ComponentToText(this);
}

void TkxQueryLineReportStore::ReadDesign(const QString& text)
{
    RegisterQueryLineReportStore();
    TextToComponent(text, this);
}

// Describes the stored design once per program: each property gets a function that gives its
// value, or nothing when it should be left out, and one that takes a value read from text.
void RegisterQueryLineReportStore()
{
    using namespace qlreportstore;
    static bool done = false;
    if (done) return;
    done = true;
    const QMetaObject& meta = TkxQueryLineReportStore::staticMetaObject;
    RegisterComponentClass(meta, [](QObject* parent) -> QObject* { return new TkxQueryLineReportStore(parent); });
    // R and W fetch the bound report for reading and for writing. It may be null, so each handler
    // tests it.
    auto R = [](const QObject* o) { return static_cast<const TkxQueryLineReportStore*>(o)->Report(); };
    auto W = [](QObject* o) { return static_cast<TkxQueryLineReportStore*>(o)->Report(); };

    // DesignColumns
    RegisterComponentProperty(
        meta, {QStringLiteral("DesignColumns"),
               [R](const QObject* o) -> std::optional<V> {
                   TkxQueryLineReport* r = R(o);
                   if (!r) return std::nullopt;
                   std::vector<TkxTextItem> items;
                   for (int i = 0; i < r->DesignColumns.Count(); ++i) {
                       const TkxQueryReportCol* c = r->DesignColumns.GetItem(i);
                       TkxTextItem item;
                       // Values equal to a new column's default are left out below: left
                       // alignment, a sum as total, width 0, a white background. Reading starts
                       // from a new column, which supplies them again.
                       auto add = [&](const char* name, V v) { item.properties.push_back({QString::fromLatin1(name), v}); };
                       if (c->Alignment != TReportAlignment::Left)
                           add("Alignment", StoreEnum(static_cast<int>(c->Alignment), kStoreAlignments));
                       if (!c->Format.isEmpty()) add("Format", V::String(c->Format));
                       add("FieldName", V::String(c->FieldName));
                       if (!c->SourceTable.isEmpty()) add("SourceTable", V::String(c->SourceTable));
                       if (c->Title().Alignment != TReportAlignment::Left)
                           add("Title.Alignment", StoreEnum(static_cast<int>(c->Title().Alignment), kStoreAlignments));
                       // Just a caption set by the user is stored; otherwise the title goes on
                       // following the field's label.
                       if (c->Title().CaptionStored()) add("Title.Caption", V::String(c->Title().Caption()));
                       if (c->Total) add("Total", V::Boolean(true));
                       if (c->TotalOperation != TkxQueryReportTotalOperation::lptSum)
                           add("TotalOperation", StoreEnum(static_cast<int>(c->TotalOperation), kStoreTotals));
                       if (c->Width != 0) add("Width", V::Integer(c->Width));
                       if (c->Color != clReportWhite) add("Color", DesignColorValue(c->Color));
                       items.push_back(std::move(item));
                   }
                   return StoreCollection(std::move(items));
               },
               [W](QObject* o, const V& v) {
                   TkxQueryLineReport* r = W(o);
                   if (!r) return;
                   // The kind of the value is checked before the current columns are cleared.
                   const std::vector<TkxTextItem>& items = StoreItems(v);
                   r->DesignColumns.Clear();
                   for (const TkxTextItem& item : items) {
                       // Field name and table go in first, because SetCaption below compares the
                       // caption with the default that depends on them.
                       TkxQueryReportCol* c = r->DesignColumns.Add(StoreText(item, "FieldName"), StoreText(item, "SourceTable"));
                       if (const V* a = StoreFind(item, "Alignment"))
                           c->Alignment = static_cast<TReportAlignment>(StoreEnumOf(*a, kStoreAlignments));
                       c->Format = StoreText(item, "Format");
                       if (const V* a = StoreFind(item, "Title.Alignment"))
                           c->Title().Alignment = static_cast<TReportAlignment>(StoreEnumOf(*a, kStoreAlignments));
                       if (const V* t = StoreFind(item, "Title.Caption")) c->Title().SetCaption(::DesignText(*t));
                       if (const V* t = StoreFind(item, "Total")) c->Total = DesignBoolean(*t);
                       if (const V* t = StoreFind(item, "TotalOperation"))
                           c->TotalOperation = static_cast<TkxQueryReportTotalOperation>(StoreEnumOf(*t, kStoreTotals));
                       if (const V* w = StoreFind(item, "Width")) c->Width = static_cast<int>(DesignInteger(*w));
                       if (const V* k = StoreFind(item, "Color")) c->Color = DesignColorOf(*k);
                   }
               }});
    StoreFont(nullptr, QStringLiteral("DesignFont"), &TkxQueryLineReport::DesignFont);
    StoreFont(nullptr, QStringLiteral("DesignFontTitleCols"), &TkxQueryLineReport::DesignFontTitleCols);
    RegisterComponentProperty(meta, {QStringLiteral("DesignTitle.Strings"),
                                     [R](const QObject* o) -> std::optional<V> {
                                         // Without title lines the property is left out of the
                                         // text.
                                         if (!R(o) || R(o)->DesignTitle.isEmpty()) return std::nullopt;
                                         V v;
                                         v.kind = V::Kind::List;
                                         for (const QString& line : R(o)->DesignTitle) v.list.push_back(V::String(line));
                                         return v;
                                     },
                                     [W](QObject* o, const V& v) {
                                         if (!W(o)) return;
                                         if (v.kind != V::Kind::List) InvalidDesignValue();
                                         W(o)->DesignTitle.clear();
                                         for (const V& line : v.list) W(o)->DesignTitle << ::DesignText(line);
                                     }});
    RegisterComponentProperty(
        meta, {QStringLiteral("Filters"),
               [R](const QObject* o) -> std::optional<V> {
                   if (!R(o)) return std::nullopt;
                   std::vector<TkxTextItem> items;
                   for (int i = 0; i < R(o)->Filters.Count(); ++i) {
                       const TkxQueryFilter* f = R(o)->Filters.Items(i);
                       TkxTextItem item;
                       item.properties.push_back({QStringLiteral("TableName"), V::String(f->TableName)});
                       item.properties.push_back({QStringLiteral("FieldName"), V::String(f->FieldName)});
                       item.properties.push_back({QStringLiteral("Expression"), V::String(f->Expression)});
                       items.push_back(std::move(item));
                   }
                   return StoreCollection(std::move(items));
               },
               [W](QObject* o, const V& v) {
                   if (!W(o)) return;
                   // The stored filters replace those of the report.
                   W(o)->Filters.Clear();
                   // A filter read from a design is always a user's filter text, never SQL.
                   for (const TkxTextItem& item : StoreItems(v))
                       W(o)->Filters.Add(StoreText(item, "TableName"), StoreText(item, "FieldName"))->Expression =
                           StoreText(item, "Expression");
               }});
    // Registers one of the report's column lists. The handlers outlive this function, so they copy
    // R, W and the member pointer instead of referring to them.
    const auto cols = [&](const char* name, TkxQueryCols TkxQueryLineReport::*member) {
        RegisterComponentProperty(meta, {QString::fromLatin1(name),
                                         [R, member](const QObject* o) -> std::optional<V> {
                                             if (!R(o)) return std::nullopt;
                                             return StoreCols(R(o)->*member);
                                         },
                                         [W, member](QObject* o, const V& v) {
                                             if (W(o)) StoreReadCols(W(o)->*member, v);
                                         }});
    };
    // Registers a yes/no setting that is stored only when it differs from def. A flag left out of
    // the text cannot set anything, so def must be the value the report starts with.
    const auto flag = [&](const char* name, bool TkxQueryLineReport::*member, bool def) {
        RegisterComponentProperty(meta, {QString::fromLatin1(name),
                                         [R, member, def](const QObject* o) -> std::optional<V> {
                                             if (!R(o) || R(o)->*member == def) return std::nullopt;
                                             return V::Boolean(R(o)->*member);
                                         },
                                         [W, member](QObject* o, const V& v) {
                                             if (W(o)) W(o)->*member = DesignBoolean(v);
                                         }});
    };
    cols("GroupBy", &TkxQueryLineReport::GroupBy);
    cols("GroupByShow", &TkxQueryLineReport::GroupByShow);
    flag("GroupByForceNewPage", &TkxQueryLineReport::GroupByForceNewPage, false);
    cols("GroupBy2", &TkxQueryLineReport::GroupBy2);
    cols("GroupByShow2", &TkxQueryLineReport::GroupByShow2);
    flag("GroupByForceNewPage2", &TkxQueryLineReport::GroupByForceNewPage2, false);
    RegisterComponentProperty(
        meta, {QStringLiteral("Order"),
               [R](const QObject* o) -> std::optional<V> {
                   if (!R(o)) return std::nullopt;
                   std::vector<TkxTextItem> items;
                   TkxQueryOrder& order = R(o)->GetOrder();
                   for (int i = 0; i < order.Count(); ++i) {
                       TkxTextItem item;
                       item.properties.push_back({QStringLiteral("TableName"), V::String(order.Items(i)->TableName)});
                       item.properties.push_back({QStringLiteral("FieldName"), V::String(order.Items(i)->FieldName)});
                       if (order.Items(i)->Descendent) item.properties.push_back({QStringLiteral("Descendent"), V::Boolean(true)});
                       items.push_back(std::move(item));
                   }
                   return StoreCollection(std::move(items));
               },
               [W](QObject* o, const V& v) {
                   if (!W(o)) return;
                   TkxQueryOrder& order = W(o)->GetOrder();
                   order.Clear();
                   for (const TkxTextItem& item : StoreItems(v)) {
                       // A missing Descendent means ascending, which is why the getter writes it
                       // just for descending fields.
                       const V* d = StoreFind(item, "Descendent");
                       order.Add(StoreText(item, "TableName"), StoreText(item, "FieldName"), d && DesignBoolean(*d));
                   }
               }});
    RegisterComponentProperty(meta, {QStringLiteral("Orientation"),
                                     [R](const QObject* o) -> std::optional<V> {
                                         // The default orientation is left out, so lpoDefault does
                                         // not appear in a text written here, though it can be
                                         // read.
                                         if (!R(o) || R(o)->Orientation == TkxPrinterOrientation::lpoDefault)
                                             return std::nullopt;
                                         return StoreEnum(static_cast<int>(R(o)->Orientation), kStoreOrientations);
                                     },
                                     [W](QObject* o, const V& v) {
                                         if (W(o))
                                             W(o)->Orientation =
                                                 static_cast<TkxPrinterOrientation>(StoreEnumOf(v, kStoreOrientations));
                                     }});
    flag("Oblong", &TkxQueryLineReport::Oblong, false);
    RegisterComponentProperty(meta, {QStringLiteral("OblongColor"),
                                     [R](const QObject* o) -> std::optional<V> {
                                         // The colour compared here counts as the default and is
                                         // not stored.
                                         if (!R(o) || R(o)->OblongColor == 0xEEEEEE) return std::nullopt;
                                         return DesignColorValue(R(o)->OblongColor);
                                     },
                                     [W](QObject* o, const V& v) {
                                         if (W(o)) W(o)->OblongColor = DesignColorOf(v);
                                     }});
    RegisterComponentProperty(meta, {QStringLiteral("MarginLeft"),
                                     [R](const QObject* o) -> std::optional<V> {
                                         // A margin of -1 is the value for no margin chosen, and
                                         // is not stored.
                                         if (!R(o) || R(o)->MarginLeft == -1) return std::nullopt;
                                         return V::Integer(R(o)->MarginLeft);
                                     },
                                     [W](QObject* o, const V& v) {
                                         if (W(o)) W(o)->MarginLeft = static_cast<int>(DesignInteger(v));
                                     }});
    // On by default, so a design mentions it just when the filters are not to be shown.
    flag("ShowFilters", &TkxQueryLineReport::ShowFilters, true);
}
