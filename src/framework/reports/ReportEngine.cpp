/*
 * Runs a column report over a data set or a pair of event handlers and sends its lines to a screen
 * table, a text file, a spreadsheet or a page writer. BeginGenerate resets the run's state, fixes
 * the visible columns and opens the output; each record then passes through CheckGroups, NewLine
 * and FlushLine, and EndGenerate prints the closing bands and releases the output. NewLine opens a
 * line and FlushLine writes it, so values must be set between the two. A screen run keeps its rows
 * in memory tables, which Replay later reads to print or export without querying the data again.
 * The flags for generating, viewing, replaying and cancelled decide which calls are allowed and
 * when the tables may go.
 */
#include "framework/reports/ReportEngine.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxClassFormat_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kBusy = QStringLiteral("Ya se esta generando este Informe");
const QString kIdle = QStringLiteral("No se esta generando ningun Informe");
const QString kViewing = QStringLiteral("No es posible generar de nuevo este informe mientras se esta visualizando");
const QString kNoColumns = QStringLiteral(
    "No hay columnas seleccionadas para ser mostradas en el informe. Debe ir a la Vista del Informe y escojer las "
    "columnas que desea visualizar  ");
const QString kDrillSize = QStringLiteral("El campo de detalle del informe no tiene tamaño de datos");
const QString kNoData =
    QStringLiteral("El informe no tiene datos: falta la consulta o los eventos que rellenan sus líneas");
const QString kDrillType = QStringLiteral("Aviso: el tipo del campo de detalle no es válido");
// Stands for "no previous group" in a band. An empty text could not serve, because an empty key is
// a real group when the grouping field is null.
const QChar kNoKey = QChar(255);
// Joins the parts of a drill-down key. FillColumnsFromFields and OutputBand write it and
// DrillDownAt splits on it, so all three must use the same character.
const QChar kDrillSeparator = QChar(8);
// Time between two yields to the event loop while a run goes on.
constexpr int kYieldIntervalMs = 40;

[[noreturn]] void Fail(const QString& text) { throw ELineReport(text); }

QChar& ExportSeparatorRef()
{
    // Starts as the null character, which TextColumnValue takes as "leave the decimal separator as
    // it is".
    static QChar separator;
    return separator;
}

TLineReportUiHooks& HooksRef()
{
    static TLineReportUiHooks hooks;
    return hooks;
}

// A number with a number format of the report: sections "positive;negative;
// zero", an empty section for the value giving the general form.
QString FormatNumber(const QString& format, double value)
{
    // A worked case is ";;#", used for blank-when-zero floats. The value 0 has three sections and
    // goes out with the format itself; 5 finds the first section empty and takes the general form;
    // -5 finds its own section empty, then the first one empty too, and also takes the general
    // form.
    if (format.isEmpty()) return kxClassFormat::FormatFloat(QString(), value);
    const QStringList sections = format.split(u';');
    if (value == 0 && sections.size() >= 3) return kxClassFormat::FormatFloat(format, value);
    const bool negativeOwn = value < 0 && sections.size() >= 2 && !sections[1].isEmpty();
    if (!negativeOwn && sections[0].isEmpty()) return kxClassFormat::FormatFloat(QString(), value);
    return kxClassFormat::FormatFloat(format, value);
}

QString FormatMoney(const QString& format, Money value)
{
    // Differs from FormatNumber for zero: an amount of zero is passed on with the whole format
    // however many sections there are, while there it needs at least three.
    if (format.isEmpty()) return kxClassFormat::FormatCurr(QString(), value);
    const QStringList sections = format.split(u';');
    const bool negativeOwn = value.Units() < 0 && sections.size() >= 2 && !sections[1].isEmpty();
    if (!value.IsZero() && !negativeOwn && sections[0].isEmpty()) return kxClassFormat::FormatCurr(QString(), value);
    return kxClassFormat::FormatCurr(format, value);
}

TLineContentsType ContentsTypeOfField(const TField* field)
{
    // A column without a field counts as text, and so do the field types not listed here, such as
    // memos. FillColumnsFromFields must store each type in the member that this choice makes the
    // output read.
    if (!field) return TLineContentsType::ctString;
    switch (field->DataType()) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
    case TFieldType::Largeint: return TLineContentsType::ctInteger;
    case TFieldType::Boolean: return TLineContentsType::ctBoolean;
    case TFieldType::Float: return TLineContentsType::ctFloat;
    case TFieldType::Currency: return TLineContentsType::ctCurrency;
    case TFieldType::BCD: return TLineContentsType::ctBCD;
    case TFieldType::Date: return TLineContentsType::ctDate;
    case TFieldType::DateTime: return TLineContentsType::ctDateTime;
    default: return TLineContentsType::ctString;
    }
}

// The effective format of a column type (blank-when-zero spelled "BWZ").
QString EffectiveFormatOf(TLineContentsType type, const QString& format)
{
    // The result is worked out once a run by ComputeFormats. An integer without a format gets
    // thousands grouping, whereas a float without one stays empty, which FormatNumber turns into
    // the general form.
    switch (type) {
    case TLineContentsType::ctInteger:
        if (format.isEmpty()) return QStringLiteral("#,##0");
        if (format == QLatin1String("BWZ")) return QStringLiteral("#,##0;#,##0;#");
        return format;
    case TLineContentsType::ctFloat:
        if (format == QLatin1String("BWZ")) return QStringLiteral(";;#");
        return format;
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD:
        // The third section is a single space, so amounts of zero are passed to the formatter with
        // a blank section of their own.
        if (format.isEmpty()) return QStringLiteral("#,##0.00##;; ");
        return format;
    default: return format;
    }
}

QString FieldText(const TField* field)
{
    return field->IsNull() ? QString() : field->DisplayText();
}

} // namespace

// ---------------------------------------------------------------------------
// Events and hooks

QEvent::Type TLineReportEvent::FirstScreen()
{
    // The number is registered on the first call and kept in the static, so every later call
    // compares and posts with the same type. The other two event types work the same way.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
QEvent::Type TLineReportEvent::ReportClosed()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
QEvent::Type TLineReportEvent::Progress()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Qt deletes a posted event after delivery, or when its receiver goes. Clearing the slot here is
// what keeps PostToControl from writing a newer value into a deleted event. The test against this
// protects a slot that already points to another event.
TLineReportEvent::~TLineReportEvent()
{
    if (Slot && *Slot == this) *Slot = nullptr;
}

const TLineReportUiHooks& LineReportUiHooks() { return HooksRef(); }
void SetLineReportUiHooks(const TLineReportUiHooks& hooks) { HooksRef() = hooks; }
QChar ExportDecimalSeparator() { return ExportSeparatorRef(); }
void SetExportDecimalSeparator(QChar separator) { ExportSeparatorRef() = separator; }

// A stored name wins. Otherwise the name is built from the temporary folder and the report's
// title, so it changes with the title: "Ventas" gives "Ventas.TXT" in that folder.
QString TLineReportExportFileSettings::FileName() const
{
    if (!m_fileName.isEmpty()) return m_fileName;
    const QString temp = QDir::tempPath();
    if (temp.isEmpty()) throw ELineReport(QStringLiteral("No se encuentra la carpeta temporal"));
    return IncludeTrailingBackslash(temp) + (m_report ? m_report->ReportTitle : QString()) + QStringLiteral(".TXT");
}

// ---------------------------------------------------------------------------
// Titles

TLineReportTitle::TLineReportTitle(TCustomLineReport* report, int number)
    : Caption(QStringLiteral("Title%1").arg(number)), m_report(report)
{
}

// The report's font is read at each call, so a title without a font of its own follows later
// changes to the report.
const TReportFont& TLineReportTitle::Font() const { return m_font ? *m_font : m_report->Font; }
void TLineReportTitle::SetFont(const TReportFont& font) { m_font = font; }

// ---------------------------------------------------------------------------
// Column titles

QString TLineReportColTitle::Caption() const { return m_caption ? *m_caption : DerivedCaption(); }

QString TLineReportColTitle::DerivedCaption() const
{
    if (m_column->Field()) return m_column->Field()->DisplayName();
    return m_column->FieldName();
}

// Setting the value that is already shown by default stores nothing, so the title goes on
// following the field. Once a caption is stored, any new one is stored too, even if it equals the
// default; only RestoreDefaults brings the link back. The setters of the column and its title that
// have a derived default keep the same rule.
void TLineReportColTitle::SetCaption(const QString& caption)
{
    if (!m_caption && caption == Caption()) return;
    m_caption = caption;
}

void TLineReportColTitle::SetAlignment(TReportAlignment a)
{
    if (!m_alignment && a == Alignment()) return;
    m_alignment = a;
}

TReportColor TLineReportColTitle::Color() const { return m_color.value_or(m_column->Report()->Color); }
void TLineReportColTitle::SetColor(TReportColor c)
{
    if (!m_color && c == Color()) return;
    m_color = c;
}
TReportFont TLineReportColTitle::Font() const { return m_font.value_or(m_column->Report()->FontTitleCols); }
void TLineReportColTitle::SetFont(const TReportFont& f)
{
    if (!m_font && f == Font()) return;
    m_font = f;
}

void TLineReportColTitle::RestoreDefaults()
{
    m_caption.reset();
    m_alignment.reset();
    m_color.reset();
    m_font.reset();
}

// Copies the optional values themselves, not what they resolve to: a property unset in the other
// title stays unset here and follows this column's own defaults.
void TLineReportColTitle::Assign(const TLineReportColTitle& other)
{
    m_caption = other.m_caption;
    m_alignment = other.m_alignment;
    m_color = other.m_color;
    m_font = other.m_font;
}

// ---------------------------------------------------------------------------
// Columns

TLineReportCol::TLineReportCol(TCustomLineReport* report)
    : m_report(report), m_title(std::make_unique<TLineReportColTitle>(this))
{
}

TLineReportCol::~TLineReportCol() = default;

// The lookup happens at once, so the field is null when the report has no data source yet or the
// name is unknown. SetDataSource repeats it for each column that has a name.
void TLineReportCol::SetFieldName(const QString& name)
{
    m_fieldName = name;
    m_field = nullptr;
    if (TDataSet* ds = m_report->DataSource()) m_field = ds->FindField(name);
}

// A null field leaves the name in place, which lets BindColumnFields find the field again at the
// next run.
void TLineReportCol::SetField(TField* field)
{
    m_field = field;
    if (field) m_fieldName = field->FieldName();
}

// Takes the column out, sorts the rest, inserts it at the wanted place and numbers them all again
// from 0 without gaps. With A, B, C, D and order 2 for A, the rest is B, C, D and the result B, C,
// A, D. An order outside the range goes to the nearest end. Hidden columns take part and hold
// their own numbers.
void TLineReportCol::SetOrder(TLineColOrder order)
{
    auto& cols = m_report->Columns();
    std::vector<TLineReportCol*> ordered;
    for (auto& c : cols)
        if (c.get() != this) ordered.push_back(c.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TLineReportCol* a, const TLineReportCol* b) { return a->m_order < b->m_order; });
    order = std::clamp(order, 0, static_cast<int>(ordered.size()));
    ordered.insert(ordered.begin() + order, this);
    for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->m_order = static_cast<int>(i);
}

TReportFont TLineReportCol::Font() const { return m_font.value_or(m_report->Font); }
void TLineReportCol::SetFont(const TReportFont& f)
{
    if (!m_font && f == Font()) return;
    m_font = f;
}

TReportAlignment TLineReportCol::Alignment() const { return m_alignment ? *m_alignment : DerivedAlignment(); }

TReportAlignment TLineReportCol::DerivedAlignment() const
{
    // With an enumeration list the cell shows the list's text instead of the number, so the
    // field's own alignment does not apply.
    if (HasEnumList() || !m_field) return TReportAlignment::Left;
    const Qt::Alignment a = m_field->Alignment();
    if (a & Qt::AlignRight) return TReportAlignment::Right;
    if (a & Qt::AlignHCenter) return TReportAlignment::Center;
    return TReportAlignment::Left;
}
void TLineReportCol::SetAlignment(TReportAlignment a)
{
    if (!m_alignment && a == Alignment()) return;
    m_alignment = a;
}

TLineContentsType TLineReportCol::ContentsType() const
{
    return m_contentsType ? *m_contentsType : DerivedContentsType();
}
TLineContentsType TLineReportCol::DerivedContentsType() const { return ContentsTypeOfField(m_field); }
void TLineReportCol::SetContentsType(TLineContentsType t)
{
    if (!m_contentsType && t == ContentsType()) return;
    m_contentsType = t;
}

int TLineReportCol::DataSize() const { return m_dataSize ? *m_dataSize : DerivedDataSize(); }
int TLineReportCol::DerivedDataSize() const { return m_field ? m_field->Size() : 0; }
void TLineReportCol::SetDataSize(int size)
{
    if (!m_dataSize && size == DataSize()) return;
    m_dataSize = size;
}

QString TLineReportCol::DisplayFormat() const { return m_displayFormat ? *m_displayFormat : DerivedDisplayFormat(); }

QString TLineReportCol::DerivedDisplayFormat() const
{
    if (IsNumericField(m_field)) return m_field->DisplayFormat();
    return QString();
}
void TLineReportCol::SetDisplayFormat(const QString& format)
{
    if (!m_displayFormat && format == DisplayFormat()) return;
    m_displayFormat = format;
}

// Creates the list on first access, so even a caller that only wants to look allocates an empty
// one.
QStringList& TLineReportCol::EnumList()
{
    if (!m_enumList) m_enumList = std::make_unique<QStringList>();
    return *m_enumList;
}

TReportColor TLineReportCol::Color() const { return m_color.value_or(m_report->Color); }
void TLineReportCol::SetColor(TReportColor c)
{
    if (!m_color && c == Color()) return;
    m_color = c;
}

QString TLineReportCol::DisplayName() const
{
    const QString name = m_fieldName.isEmpty() ? m_title->Caption() : m_fieldName;
    // The name is appended and not passed through arg, so a "%1" inside it stays as it is. The
    // result looks like "[2] Importe".
    return QStringLiteral("[%1] ").arg(m_order) + name;
}

// Only properties with a derived default are reset. Width, order, visibility, the summary
// operation and the summary format stay as they were set.
void TLineReportCol::RestoreDefaults()
{
    m_font.reset();
    m_alignment.reset();
    m_contentsType.reset();
    m_dataSize.reset();
    m_displayFormat.reset();
    m_color.reset();
    m_title->RestoreDefaults();
}

// The field, its name, the enumeration list and the handlers are not copied. The order is copied
// without renumbering the neighbours, so two columns may share a number until the next SetOrder;
// the sorts by order are stable and then keep the list's sequence.
void TLineReportCol::Assign(const TLineReportCol& other)
{
    m_font = other.m_font;
    m_alignment = other.m_alignment;
    m_contentsType = other.m_contentsType;
    m_dataSize = other.m_dataSize;
    m_displayFormat = other.m_displayFormat;
    m_color = other.m_color;
    m_displayFormatSummary = other.m_displayFormatSummary;
    m_width = other.m_width;
    m_order = other.m_order;
    Summary = other.Summary;
    Visible = other.Visible;
    m_title->Assign(*other.m_title);
}

// The old value stays in its member, but the output treats the column as blank. This flag is what
// tells an empty cell from a zero.
void TLineReportCol::ClearValue() { m_assigned = false; }

// Adds the value to one total for each summary level in use. BeginGenerate sets m_levels from the
// highest level among the bands: with 2, totals 0 and 1 both grow, so that the inner one can be
// printed and cleared while the outer one goes on.
void TLineReportCol::Accumulate(double value)
{
    if (Summary != TLineSummaryOperation::soSum && Summary != TLineSummaryOperation::soAverage) return;
    for (int i = 0; i < m_levels; ++i) m_acc[i] += value;
}

// Money has its own totals, kept apart from the floating-point ones, so that adding many amounts
// does not gather binary rounding errors.
void TLineReportCol::AccumulateMoney(Money value)
{
    if (Summary != TLineSummaryOperation::soSum && Summary != TLineSummaryOperation::soAverage) return;
    for (int i = 0; i < m_levels; ++i) m_accMoney[i] += value;
}

void TLineReportCol::ResetAccumulators(int fromIndex)
{
    for (int i = fromIndex; i < 5; ++i) {
        m_acc[i] = 0;
        m_accMoney[i] = Money();
    }
}

// In a summed or averaged column each call also adds to the totals, so setting it twice on one
// line counts both values. LoadSummary and the replay of summary bands write the members directly
// for that reason.
void TLineReportCol::SetAsInteger(int value)
{
    m_int = value;
    m_assigned = true;
    Accumulate(value);
}

void TLineReportCol::SetAsCurrency(Money value)
{
    m_currency = value;
    m_assigned = true;
    AccumulateMoney(value);
}

void TLineReportCol::SetAsFloat(double value)
{
    m_float = value;
    m_assigned = true;
    Accumulate(value);
}

void TLineReportCol::SetAsString(const QString& value)
{
    m_string = value;
    m_assigned = true;
}

void TLineReportCol::SetAsDateTime(const QDateTime& value)
{
    m_dateTime = value;
    m_assigned = true;
}

void TLineReportCol::SetAsBoolean(bool value)
{
    m_bool = value;
    m_assigned = true;
}

// Replaces the column's current value by the total of one level and clears that level alone, so a
// second call for the same level gives zero while the other levels keep their sums. Level n is
// held at index n - 1; level 0 gives -1 and is ignored. Both the floating-point and the money
// total are combined, because a handler may have set the column either way.
void TLineReportCol::LoadSummary(TLineSummaryLevel level, int64_t count)
{
    const int i = static_cast<int>(level) - 1;
    if (i < 0 || i > 4) return;
    const double floatPart = m_acc[i];
    const Money moneyPart = m_accMoney[i];
    const double total = floatPart + moneyPart.ToDouble();
    if (Summary == TLineSummaryOperation::soSum) {
        m_currency = moneyPart + Money::FromDouble(floatPart);
        m_float = total;
        // Integers are rounded, not cut: a total of 7 over 2 lines gives 3.5 in the average below
        // and is stored as 4.
        m_int = static_cast<int>(std::llround(total));
    } else if (count <= 0) {
        // An average over no lines is zero; this branch keeps the divisions below away from a
        // count of 0.
        m_currency = Money();
        m_float = 0;
        m_int = 0;
    } else {
        // The average is taken in whole money units and rounded once at the end, so the result is
        // again an exact amount.
        const int64_t units = moneyPart.Units() + std::llround(floatPart * Money::Scale);
        m_currency = Money::FromUnits(std::llround(static_cast<double>(units) / static_cast<double>(count)));
        m_float = total / static_cast<double>(count);
        m_int = static_cast<int>(
            std::llround(static_cast<double>(std::llround(total)) / static_cast<double>(count)));
    }
    m_assigned = true;
    m_acc[i] = 0;
    m_accMoney[i] = Money();
}

// Called for the visible columns at the start of each run. The text methods read only the stored
// results, so a format changed afterwards has no effect until the next run. The summary format
// falls back to the line format when it is empty.
void TLineReportCol::ComputeFormats()
{
    const TLineContentsType type = ContentsType();
    m_effFormat = EffectiveFormatOf(type, DisplayFormat());
    m_effSummaryFormat =
        m_displayFormatSummary.isEmpty() ? m_effFormat : EffectiveFormatOf(type, m_displayFormatSummary);
}

QString TLineReportCol::LineText() const
{
    switch (ContentsType()) {
    case TLineContentsType::ctString: return m_string;
    case TLineContentsType::ctInteger:
        if (HasEnumList()) {
            // An index outside the list is shown as a question mark and the number, so that with
            // three entries the value 7 reads "?7" instead of reading past the end.
            if (m_int >= 0 && m_int < m_enumList->size()) return m_enumList->at(m_int);
            return u'?' + FormatNumber(m_effFormat, m_int);
        }
        return FormatNumber(m_effFormat, m_int);
    case TLineContentsType::ctFloat: return FormatNumber(m_effFormat, m_float);
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD: return FormatMoney(m_effFormat, m_currency);
    case TLineContentsType::ctDate:
    case TLineContentsType::ctDateTime:
        if (!m_dateTime.isValid()) return QString();
        return kxClassFormat::FormatDateTime(m_effFormat, m_dateTime);
    case TLineContentsType::ctBoolean:
    case TLineContentsType::ctLargeInt: return m_bool ? QStringLiteral("X") : QStringLiteral(" ");
    }
    return QString();
}

QString TLineReportCol::SummaryText() const
{
    switch (ContentsType()) {
    case TLineContentsType::ctString: return m_string;
    // The enumeration list is left aside here, because a total of indexes is not an index.
    case TLineContentsType::ctInteger: return FormatNumber(m_effSummaryFormat, m_int);
    case TLineContentsType::ctFloat: return FormatNumber(m_effSummaryFormat, m_float);
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD: return FormatMoney(m_effSummaryFormat, m_currency);
    case TLineContentsType::ctDate:
    case TLineContentsType::ctDateTime: return kxClassFormat::FormatDateTime(m_effFormat, m_dateTime);
    case TLineContentsType::ctBoolean:
    case TLineContentsType::ctLargeInt: return m_bool ? QStringLiteral("X") : QStringLiteral(" ");
    }
    return QString();
}

// Looks at the last value held and does not ask whether the column was assigned on this line.
// Types other than integer, float and money are never negative.
bool TLineReportCol::IsNegative() const
{
    switch (ContentsType()) {
    case TLineContentsType::ctInteger: return m_int < 0;
    case TLineContentsType::ctFloat: return m_float < 0;
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD: return m_currency.Units() < 0;
    default: return false;
    }
}

bool TLineReportCol::IsZero() const
{
    switch (ContentsType()) {
    case TLineContentsType::ctInteger: return m_int == 0;
    case TLineContentsType::ctFloat: return m_float == 0;
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD: return m_currency.IsZero();
    default: return false;
    }
}

// Does for a value passed in what LineText and SummaryText do for the column's current one, so any
// stored row can be shown without touching the column. It relies on ComputeFormats having run. The
// enumeration list applies to line values only, not to summaries.
QString TLineReportCol::ValueText(const Variant& v, bool summary) const
{
    if (v.IsEmpty()) return QString();
    const QString& fmt = summary ? m_effSummaryFormat : m_effFormat;
    switch (ContentsType()) {
    case TLineContentsType::ctString: return v.ToString();
    case TLineContentsType::ctInteger: {
        const int i = static_cast<int>(v.ToInt64());
        if (!summary && HasEnumList()) {
            if (i >= 0 && i < m_enumList->size()) return m_enumList->at(i);
            return u'?' + FormatNumber(fmt, i);
        }
        return FormatNumber(fmt, i);
    }
    case TLineContentsType::ctFloat: return FormatNumber(fmt, v.ToDouble());
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD: return FormatMoney(fmt, v.ToMoney());
    case TLineContentsType::ctDate:
    case TLineContentsType::ctDateTime: return kxClassFormat::FormatDateTime(m_effFormat, v.ToDateTime());
    case TLineContentsType::ctBoolean:
    case TLineContentsType::ctLargeInt: return v.ToBool() ? QStringLiteral("X") : QStringLiteral(" ");
    }
    return QString();
}

bool TLineReportCol::IsRedValue(const Variant& v) const
{
    if (RedValues == 0 || v.IsEmpty()) return false;
    const TLineContentsType t = ContentsType();
    if (t != TLineContentsType::ctInteger && t != TLineContentsType::ctFloat && t != TLineContentsType::ctCurrency &&
        t != TLineContentsType::ctBCD)
        return false;
    const double d = v.ToDouble();
    // Mode 1 marks values below zero and the other non-zero modes mark everything except zero: -3
    // is red in both cases, 5 only in the second.
    return RedValues == 1 ? d < 0 : d != 0;
}

// ---------------------------------------------------------------------------
// Bands

QString TLineBandGroupByField::Text() const
{
    if (!Field || Field->IsNull()) return QString();
    if (!EnumList.isEmpty()) {
        const int v = Field->AsInteger();
        // An index outside the list gives the number followed by a question mark, "7?", the
        // reverse of what a column shows.
        if (v >= 0 && v < EnumList.size()) return EnumList.at(v);
        return QString::number(v) + u'?';
    }
    return Field->DisplayText();
}

TLineReportBand::TLineReportBand(TCustomLineReport* report, int number)
    : Name(QStringLiteral("Band%1").arg(number)), m_report(report), m_prevKey(kNoKey)
{
}

// Overwrites SummaryLevel for three of the styles, so set the style first and the level after it.
// A bsSummary band keeps the level it has, since only its user knows which group it closes.
void TLineReportBand::SetStyle(TLineBandStyle style)
{
    m_style = style;
    switch (style) {
    case TLineBandStyle::bsGroup: SummaryLevel = TLineSummaryLevel::slNone; break;
    case TLineBandStyle::bsSummaryEndReport: SummaryLevel = TLineSummaryLevel::slEndReport; break;
    case TLineBandStyle::bsLink:
        SummaryLevel = TLineSummaryLevel::slNone;
        AllowDrillDown = true;
        break;
    case TLineBandStyle::bsSummary: break;
    }
}

const TReportFont& TLineReportBand::Font() const { return m_font ? *m_font : m_report->Font; }

// ---------------------------------------------------------------------------
// Memory table

void TLineReportTable::AppendRow(std::vector<Variant>&& values)
{
    // The caller's row is moved in and must be filled again before its next use, as NewLine does
    // for each screen line. Seq records the position at which the row was added.
    TRecord rec;
    rec.Values = std::move(values);
    rec.Seq = static_cast<uint32_t>(m_records.size());
    m_records.push_back(std::move(rec));
}

// ---------------------------------------------------------------------------
// Text file

TReportEngineCustomTextFile::TReportEngineCustomTextFile(QObject* owner) : TkxCustomTextFile(owner)
{
    SetEncoding(TkxTextFileEncoding::Utf8);
}

// Only an explicit yes allows the replacement; no, cancel and a closed dialog all count as a
// refusal.
bool TReportEngineCustomTextFile::AskReplace(const QString& fileName)
{
    return ShowMessageDlgEx(fileName + QStringLiteral(" ya existe. ¿Desea reemplazarlo?"), QString(),
                            TMsgDlgType::mtConfirmation, mbYesNoCancel, 2, true, 0) == mrYes;
}

// ---------------------------------------------------------------------------
// The report

TCustomLineReport::TCustomLineReport(QObject* owner) : QObject(owner)
{
    // The settings need the report to build a default file name from its title.
    ExportFileSettings.m_report = this;
    FontTitleCols.Bold = true;
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    // The tick is delivered only when events are processed, which during a run means inside Yield.
    // The timer is started for screen runs; file outputs post their progress from NewLine.
    connect(timer, &QTimer::timeout, this, [this] { PostToControl(TLineReportEvent::Progress(), m_lineCount); });
    m_timer = timer;
    m_dataTable = new TLineReportTable(this);
    m_dataTable->SetName(QStringLiteral("LineReportData"));
    // The slot is shared with the posted events, so it outlives the report if one of them is still
    // queued when the report is destroyed.
    m_progressSlot = std::make_shared<TLineReportEvent*>(nullptr);
}

TCustomLineReport::~TCustomLineReport()
{
    // Makes DoneReport leave out AfterGenerate, whose receiver should not be handed a report that
    // is being destroyed.
    m_destroying = true;
    try {
        ResetDataTables();
    } catch (const std::exception&) {
    }
}

QString TCustomLineReport::ApplicationTitle() { return QCoreApplication::applicationName(); }

// The report owns the column. The pointer stays valid while more are added, because the list holds
// pointers and only these move when it grows.
TLineReportCol* TCustomLineReport::AddColumn()
{
    m_columns.push_back(std::make_unique<TLineReportCol>(this));
    TLineReportCol* c = m_columns.back().get();
    c->m_order = static_cast<int>(m_columns.size()) - 1;
    return c;
}

// Destroys the column and closes the gap in the numbering. The list of visible columns holds plain
// pointers from BeginGenerate until DoneReport, so columns are to be removed outside that span.
void TCustomLineReport::RemoveColumn(TLineReportCol* column)
{
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [column](auto& c) { return c.get() == column; });
    if (it == m_columns.end()) return;
    m_columns.erase(it);
    std::vector<TLineReportCol*> ordered;
    for (auto& c : m_columns) ordered.push_back(c.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TLineReportCol* a, const TLineReportCol* b) { return a->m_order < b->m_order; });
    for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->m_order = static_cast<int>(i);
}

// The sequence in which bands are added is their nesting: CheckGroups takes a change in an earlier
// band as a change in every later group band.
TLineReportBand* TCustomLineReport::AddBand()
{
    m_bands.push_back(std::make_unique<TLineReportBand>(this, static_cast<int>(m_bands.size()) + 1));
    return m_bands.back().get();
}

TLineReportTitle* TCustomLineReport::AddTitle()
{
    m_titles.push_back(std::make_unique<TLineReportTitle>(this, static_cast<int>(m_titles.size()) + 1));
    return m_titles.back().get();
}

// Binds the named columns again, so fields of the previous data set are not left behind in them.
// With a null data set their fields become null.
void TCustomLineReport::SetDataSource(TDataSet* dataSet)
{
    m_dataSource = dataSet;
    for (auto& c : m_columns)
        if (!c->m_fieldName.isEmpty()) c->SetFieldName(c->m_fieldName);
}

void TCustomLineReport::SetOutput(TLineReportOutput output)
{
    if (output == m_output) return;
    if (m_generating) Fail(kBusy);
    m_output = output;
}

void TCustomLineReport::SetViewing(bool viewing)
{
    if (m_viewing == viewing) return;
    m_viewing = viewing;
    // Closing the viewer during a run only asks the run to stop, because its loop is still using
    // the tables; EndGenerate then finds the viewer gone and calls DoneReport. Without a run the
    // tables are released at once. The control is cleared first so that no message goes to a
    // closing window.
    if (viewing) return;
    m_progressControl = nullptr;
    if (m_generating) m_cancelled = true;
    else DoneReport();
}

// The message follows the actual state: "busy" when a run is on and none was expected, "idle" the
// other way round.
void TCustomLineReport::CheckGenerating(bool expected) const
{
    if (m_generating != expected) Fail(m_generating ? kBusy : kIdle);
}

QString TCustomLineReport::OutputName() const
{
    switch (m_output) {
    case TLineReportOutput::roScreen: return QStringLiteral("Pantalla");
    case TLineReportOutput::roExport:
    case TLineReportOutput::roXLS: return ExportFileSettings.FileName();
    case TLineReportOutput::roPrinter:
    case TLineReportOutput::roPDF:
        if (m_pageWriter) return m_pageWriter->OutputName();
        return QStringLiteral("Impresora");
    }
    return QString();
}

// Searches by the column's Name, not its field name, and gives the field of the memory table that
// holds the values already calculated. It is null unless that table is open.
TField* TCustomLineReport::FindColumnField(const QString& name) const
{
    if (!m_dataTable || !m_dataTable->Active()) return nullptr;
    for (auto& c : m_columns)
        if (c->Name.compare(name, Qt::CaseInsensitive) == 0 && !c->m_dataFieldName.isEmpty())
            return m_dataTable->FindField(c->m_dataFieldName);
    return nullptr;
}

// Lets waiting events run, and with them whatever the user does: cancel, close the viewer, ask for
// another run. State read before the call may have changed after it, which is why loops test
// m_cancelled again. The clock restarts first, so time spent in the events counts towards the next
// interval.
void TCustomLineReport::Yield()
{
    m_yieldClock.restart();
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void TCustomLineReport::PostToControl(QEvent::Type type, int64_t param)
{
    QObject* control = m_progressControl;
    if (!control) return;
    if (type == TLineReportEvent::Progress()) {
        // A progress message still waiting takes the newer value instead
        // of queueing another one.
        if (TLineReportEvent* pending = *m_progressSlot) {
            pending->Param = param;
            return;
        }
        // At most one progress message waits in the queue. Its destructor empties the slot, after
        // which the next call posts a new one. Other message types are posted each time.
        auto* ev = new TLineReportEvent(type, param);
        ev->Slot = m_progressSlot;
        *m_progressSlot = ev;
        QCoreApplication::postEvent(control, ev);
        return;
    }
    QCoreApplication::postEvent(control, new TLineReportEvent(type, param));
}

void TCustomLineReport::PostProgress(int64_t param) { PostToControl(TLineReportEvent::Progress(), param); }

// --- tables

void TCustomLineReport::CreateDataTables()
{
    // Creates the fields in the sequence that the rest of the code addresses by position: line
    // kind at 0, band text id at 1, drill-down key at 2 when drilling is active, and then the
    // visible columns. WriteLineToOutput and OutputBand depend on it, so a new field must not be
    // put in between without changing them.
    auto addField = [](TLineReportTable* table, const QString& name, TFieldType type, int size = 0) {
        TField* f = CreateDefaultField(table, type);
        f->SetFieldName(name);
        if (size) f->SetSize(size);
        f->SetDataSet(table);
        return f;
    };
    addField(m_dataTable, QStringLiteral("#LT"), TFieldType::Smallint);
    addField(m_dataTable, QStringLiteral("#BT"), TFieldType::Integer);
    if (m_drillActive) {
        if (DrillDown.DataSize <= 0) Fail(kDrillSize);
        addField(m_dataTable, QStringLiteral("#DD"), TFieldType::String, DrillDown.DataSize);
    }
    for (size_t n = 0; n < m_visible.size(); ++n) {
        TLineReportCol* c = m_visible[n];
        TFieldType type = TFieldType::String;
        int size = 0;
        switch (c->ContentsType()) {
        case TLineContentsType::ctString: {
            const TField* f = c->Field();
            // Memo and blob text gets a fixed width of 255. Other text columns take their data
            // size, but at least 1, so that a column without a field still gets a field width.
            const bool wide = f && (f->DataType() == TFieldType::Memo || f->DataType() == TFieldType::Blob);
            size = wide ? 255 : std::max(1, c->DataSize());
            break;
        }
        case TLineContentsType::ctInteger: type = TFieldType::Integer; break;
        case TLineContentsType::ctFloat: type = TFieldType::Float; break;
        case TLineContentsType::ctCurrency:
        case TLineContentsType::ctBCD: type = TFieldType::BCD; break;
        case TLineContentsType::ctDate: type = TFieldType::Date; break;
        case TLineContentsType::ctDateTime: type = TFieldType::DateTime; break;
        case TLineContentsType::ctBoolean: type = TFieldType::Boolean; break;
        case TLineContentsType::ctLargeInt: type = TFieldType::Largeint; break;
        }
        addField(m_dataTable, c->m_dataFieldName, type, size);
    }
    m_dataTable->Open();
    // Band texts live in a table of their own, and a data row refers to them by id. Without bands
    // the table does not exist, and the code that writes or replays band texts checks for that.
    if (!m_bands.empty()) {
        m_textTable = new TLineReportTable(this);
        m_textTable->SetName(QStringLiteral("LineReportText"));
        addField(m_textTable, QStringLiteral("#ID"), TFieldType::AutoInc);
        addField(m_textTable, QStringLiteral("#No"), TFieldType::Smallint);
        addField(m_textTable, QStringLiteral("#Style"), TFieldType::Smallint);
        addField(m_textTable, QStringLiteral("#Text"), TFieldType::String, TextWidth);
        m_textTable->Open();
    }
    // Ids start at 1 and rise with each row, so the text with id n is at row n - 1, which is how
    // Replay finds it.
    m_nextTextId = 1;
}

void TCustomLineReport::CloseDataTables()
{
    if (m_dataTable) m_dataTable->Close();
    if (m_textTable) m_textTable->Close();
}

void TCustomLineReport::ResetDataTables()
{
    CloseDataTables();
    if (m_dataTable) {
        // Walks a copy of the list, so deleting the fields cannot disturb the loop. The data table
        // itself is kept for the next run, while the text table is deleted whole.
        const QList<TField*> fields = m_dataTable->Fields();
        for (TField* f : fields) delete f;
        m_dataTable->ClearRows();
    }
    delete m_textTable;
    m_textTable = nullptr;
}

// --- generation

void TCustomLineReport::Generate()
{
    // Without a data set both handlers are needed: one ends the loop and the other advances it.
    if (!m_dataSource && (!OnDataQueryEnd || !OnDataGoNext)) Fail(kNoData);
    const TLineReportUiHooks& hooks = LineReportUiHooks();
    if (m_output == TLineReportOutput::roPrinter && AskPrinterSetup && hooks.PrinterSetup) {
        if (!hooks.PrinterSetup(*this)) return;
    }
    if (m_output == TLineReportOutput::roExport || m_output == TLineReportOutput::roPDF ||
        m_output == TLineReportOutput::roXLS) {
        // The user is asked when the settings say so or when no name is stored. The answer is
        // stored and becomes the name proposed next time. Refusing here or in the printer dialog
        // ends the call before anything has begun, so neither BeforeGenerate nor AfterGenerate is
        // called.
        if ((ExportFileSettings.AskFileName || ExportFileSettings.StoredFileName().isEmpty()) && hooks.AskFileName) {
            QString name = ExportFileSettings.FileName();
            if (!hooks.AskFileName(*this, name)) return;
            ExportFileSettings.SetFileName(name);
        }
    }
    if (m_dataSource) GenerateFromDataSource();
    else GenerateFromEvents();
}

void TCustomLineReport::ProcessRecord()
{
    bool accept = true;
    if (OnDataFilter) OnDataFilter(this, accept);
    if (!accept) {
        // A rejected record never reaches FlushLine and its regular yield, so a long row of
        // rejections would freeze the window without this one. Rejected records also open no group
        // and are not counted.
        Yield();
        return;
    }
    // Groups come before the line is opened: footers of the previous group and headers of the new
    // one have to stand above this record, and totals must be printed before its values are added.
    if (!m_bands.empty()) CheckGroups();
    NewLine(0);
    FlushLine();
}

void TCustomLineReport::GenerateFromDataSource()
{
    TDataSet* ds = m_dataSource;
    try {
        BeginGenerate();
        TDisableControlsScope noControls(ds);
        ds->First();
        while (!ds->Eof() && !m_cancelled) {
            ProcessRecord();
            ds->Next();
        }
        if (CloseDataSetAtEnd) ds->Close();
    } catch (...) {
        // The output is closed and the state cleared on failure too, and the first error then goes
        // on to the caller. The cancel flag checked in the loop is usually set by events handled
        // in Yield.
        EndGenerate();
        throw;
    }
    EndGenerate();
}

void TCustomLineReport::GenerateFromEvents()
{
    try {
        BeginGenerate();
        while (!m_cancelled) {
            bool endData = false;
            // The end is asked for before each record, including the first, so an empty source
            // gives no detail line.
            OnDataQueryEnd(this, endData);
            if (endData) break;
            ProcessRecord();
            OnDataGoNext(this);
        }
    } catch (...) {
        EndGenerate();
        throw;
    }
    EndGenerate();
}

void TCustomLineReport::BindColumnFields()
{
    // Clears the field of each column, hidden ones included, so that none keeps a pointer into an
    // earlier data set. A visible column without a field name ends up unbound and gets its value
    // from a handler.
    for (auto& c : m_columns) c->m_field = nullptr;
    TDataSet* ds = m_dataSource;
    for (TLineReportCol* c : m_visible)
        if (ds && !c->m_fieldName.isEmpty()) c->m_field = ds->FindField(c->m_fieldName);
}

void TCustomLineReport::BeginGenerate()
{
    if (m_generating || m_viewing) {
        // The failure below passes through a catch that calls EndGenerate. This flag tells that
        // call to leave the run already in progress, or the open view, untouched.
        m_reentry = true;
        Fail(m_generating ? kBusy : kViewing);
    }
    // Called before the run counts as started, so the handler can still change the output, which
    // SetOutput refuses afterwards.
    if (BeforeGenerate) BeforeGenerate(this);
    static_cast<QTimer*>(m_timer)->stop();
    m_generating = true;
    m_cancelled = false;
    m_summaryLevels = TLineSummaryLevel::slNone;
    m_drillActive = false;
    m_pendingDetail = m_pendingBand = m_lineOpen = false;
    m_firstScreenShown = false;
    m_replaying = false;
    m_groupChanges = 0;
    m_recordCount = 0;
    m_currentBand = nullptr;
    m_oblongCounter = 0;
    m_detailLinesOnPage = 0;
    m_yieldClock.start();

    TDataSet* ds = m_dataSource;
    const bool linkActive = ds && ds->Active();
    for (auto& bp : m_bands) {
        TLineReportBand& b = *bp;
        b.m_headerBand = nullptr;
        b.m_flushedLines = b.m_detailLines = 0;
        b.m_groupFields.clear();
        b.m_showFields.clear();
        b.m_hasGroup = b.m_printedBefore = false;
        b.Text.clear();
        b.m_prevKey = QString(kNoKey);
        b.m_prevHeaderText.clear();
        b.m_headerText.clear();
        b.m_drillKey.clear();
        // This comes before the test for Enabled, so a disabled band also counts for the number of
        // totals each column keeps.
        if (static_cast<int>(b.SummaryLevel) > static_cast<int>(m_summaryLevels)) m_summaryLevels = b.SummaryLevel;
        if (!b.Enabled) continue;
        if (!b.GroupBy.isEmpty() && linkActive) {
            // Names not found in the data set are skipped. If none is found the band has no group
            // and CheckGroups passes over it.
            for (const QString& name : b.GroupBy.split(u';', Qt::SkipEmptyParts))
                if (TField* f = ds->FindField(name.trimmed())) b.m_groupFields.push_back(f);
            for (const QString& name : b.GroupByShow.split(u';', Qt::SkipEmptyParts))
                if (TField* f = ds->FindField(name.trimmed())) b.m_showFields.push_back(f);
            for (TLineBandGroupByField& g : b.GroupByFields) g.Field = ds->FindField(g.FieldName);
            b.m_hasGroup = !b.m_groupFields.empty();
        } else {
            // Without field names, or without an open data set, the group key can only come from
            // the handler.
            b.m_hasGroup = static_cast<bool>(b.OnGetGroupByExpression);
            if (linkActive)
                for (TLineBandGroupByField& g : b.GroupByFields) g.Field = ds->FindField(g.FieldName);
        }
    }
    // A second pass is needed because the first one clears m_headerBand in each band; a link made
    // there could be wiped when the loop reached the footer.
    for (auto& bp : m_bands) {
        if (!bp->Enabled || bp->FooterBand.isEmpty()) continue;
        const int i = BandIndex(bp->FooterBand);
        if (i >= 0) m_bands[i]->m_headerBand = bp.get();
    }

    // Visible columns in run order.
    m_visible.clear();
    std::vector<TLineReportCol*> ordered;
    for (auto& c : m_columns) ordered.push_back(c.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TLineReportCol* a, const TLineReportCol* b) { return a->m_order < b->m_order; });
    for (TLineReportCol* c : ordered)
        if (c->Visible) m_visible.push_back(c);
    BindColumnFields();
    if (m_visible.empty()) Fail(kNoColumns);

    m_firstSummary = -1;
    m_totalWidth = m_leadingWidth = 0;
    // The leading width is that of the columns before the first one with a summary, the room a
    // band text has. With widths 10, 20, 15 and 5 and a sum in the third, the first summary is 2,
    // the leading width 30 and the total 50.
    for (size_t n = 0; n < m_visible.size(); ++n) {
        TLineReportCol* c = m_visible[n];
        c->ComputeFormats();
        c->m_dataFieldName = QStringLiteral("#COL%1").arg(n);
        c->m_levels = 0;
        if (c->Summary != TLineSummaryOperation::soNone) {
            c->m_levels = static_cast<int>(m_summaryLevels);
            if (m_firstSummary < 0) m_firstSummary = static_cast<int>(n);
        }
        m_totalWidth += c->Width();
        if (m_firstSummary < 0) m_leadingWidth += c->Width();
    }

    // Has to follow the column setup, because the outputs write titles and create fields from the
    // visible columns and their names at once.
    OpenOutput();

    m_lineCount = 0;
    m_flushedSinceYield = 0;
    for (TLineReportCol* c : m_visible)
        if (c->Summary != TLineSummaryOperation::soNone) c->ResetAccumulators(1);
    if (OnResetTotals)
        for (int l = 0; l <= static_cast<int>(TLineSummaryLevel::sl4); ++l)
            OnResetTotals(this, static_cast<TLineSummaryLevel>(l));
}

// A refusal is a cancel and not an error: the flag stops the run before its first record, and the
// missing output tells EndGenerate that there is nothing to finish.
bool TCustomLineReport::MaybeAskReplace(const QString& fileName)
{
    if (!ExportFileSettings.WarmRewrite || !QFileInfo::exists(fileName)) return true;
    if (TReportEngineCustomTextFile::AskReplace(fileName)) return true;
    m_cancelled = true;
    return false;
}

void TCustomLineReport::OpenOutput()
{
    switch (m_output) {
    case TLineReportOutput::roScreen: {
        static_cast<QTimer*>(m_timer)->start();
        if (OnShowViewer) OnShowViewer(this);
        Yield();
        // The viewer may have been closed while events were handled; then no tables are created.
        if (m_cancelled) return;
        if (DrillDown.Enabled) {
            m_drillActive = true;
            m_drillFields.clear();
            TDataSet* ds = m_dataSource;
            if (ds && ds->Active()) {
                // Adds up the longest text of each key field plus one for the separator. A text
                // field of 10 and an integer give 11 + 12 = 23, and the sum is capped at 255.
                // Without an open data set this is not calculated, and DataSize must already be
                // set or CreateDataTables raises.
                int size = 0;
                for (const QString& name : DrillDown.Fields.split(u';', Qt::SkipEmptyParts)) {
                    TField* f = ds->FindField(name.trimmed());
                    if (!f) continue;
                    m_drillFields.push_back(f);
                    int len = 1;
                    switch (f->DataType()) {
                    case TFieldType::String:
                    case TFieldType::Memo: len = f->Size(); break;
                    case TFieldType::Smallint: len = 5; break;
                    case TFieldType::Integer:
                    case TFieldType::AutoInc: len = 11; break;
                    case TFieldType::DateTime: len = 10; break;
                    case TFieldType::Largeint: len = 22; break;
                    default:
                        ShowPlainMessage(kDrillType);
                        len = 1;
                        break;
                    }
                    size += len + 1;
                }
                DrillDown.DataSize = std::min(size, 255);
            }
        }
        // Fields of the previous run have to go first, or the new ones would be added after them
        // and the fixed positions would no longer hold.
        ResetDataTables();
        CreateDataTables();
        break;
    }
    case TLineReportOutput::roExport: {
        m_delimiter = ExportFileSettings.Delimiter;
        auto file = std::make_unique<TReportEngineCustomTextFile>();
        file->SetMode(TkxTextFileMode::Rewrite);
        // The question is asked by MaybeAskReplace, so the file must not ask again.
        file->SetAskOverwrite(false);
        file->SetEncoding(ExportFileSettings.Encoding);
        file->SetFileName(ExportFileSettings.FileName());
        if (!MaybeAskReplace(file->FileName())) return;
        file->Open();
        // Stored only once it is open, so a non-null m_textFile means a file that can be written.
        m_textFile = std::move(file);
        ShowProgress();
        TextWriteTitles();
        break;
    }
    case TLineReportOutput::roXLS:
        if (!MaybeAskReplace(ExportFileSettings.FileName())) return;
        ExcelOpen();
        ShowProgress();
        ExcelWriteTitles();
        ExcelWriteColumnTitles();
        break;
    case TLineReportOutput::roPrinter:
    case TLineReportOutput::roPDF: {
        const TLineReportUiHooks& hooks = LineReportUiHooks();
        if (!hooks.CreatePageWriter)
            throw ELineReport(QStringLiteral("No hay salida de impresión instalada"));
        m_detailLinesOnPage = 0;
        // Stored before the document begins, because PrintPageHeader does nothing without it and a
        // writer may print its first header from BeginDoc. If BeginDoc raises, the clean-up also
        // finds it here.
        m_pageWriter = hooks.CreatePageWriter(*this);
        m_pageWriter->BeginDoc();
        ShowProgress();
        break;
    }
    }
}

void TCustomLineReport::CloseOutput()
{
    switch (m_output) {
    case TLineReportOutput::roScreen: break;
    case TLineReportOutput::roExport:
        if (m_textFile) {
            // The member is emptied before anything else. CloseProgress handles events, and
            // whatever these call then finds no file to write to or close a second time. The page
            // writer below is treated the same way.
            std::unique_ptr<TkxCustomTextFile> file = std::move(m_textFile);
            CloseProgress();
            file->Close();
        }
        break;
    case TLineReportOutput::roXLS:
        if (m_excel) {
            CloseProgress();
            ExcelClose();
        }
        break;
    case TLineReportOutput::roPrinter:
    case TLineReportOutput::roPDF:
        if (m_pageWriter) {
            std::unique_ptr<TLineReportPageWriter> writer = std::move(m_pageWriter);
            CloseProgress();
            writer->EndDoc();
        }
        break;
    }
}

void TCustomLineReport::ShowProgress()
{
    const TLineReportUiHooks& hooks = LineReportUiHooks();
    if (!hooks.ShowProgress) return;
    QObject* w = hooks.ShowProgress(*this);
    m_progressWindow = w;
    // From here on progress goes to this window instead of the viewer. Replay saves the viewer
    // beforehand and puts it back at the end.
    if (w) m_progressControl = w;
}

void TCustomLineReport::CloseProgress()
{
    QObject* w = m_progressWindow;
    m_progressWindow = nullptr;
    if (!w) return;
    // Cleared before the window is closed, so nothing more is posted to it.
    if (m_progressControl == w) m_progressControl = nullptr;
    const TLineReportUiHooks& hooks = LineReportUiHooks();
    if (hooks.CloseProgress) hooks.CloseProgress(w);
    Yield();
}

// Opens a line of kind 0 for a detail, 1 for a blank line or 2 for a band. Blank lines are written
// here at once, while the other two wait for FlushLine so that values and texts can still be set.
void TCustomLineReport::NewLine(int kind, TLineBandStyle style)
{
    for (TLineReportCol* c : m_visible) c->m_assigned = false;
    DrillDown.Key.clear();
    ++m_lineCount;
    m_lineKind = kind;
    const bool summaryBand = style == TLineBandStyle::bsSummary || style == TLineBandStyle::bsSummaryEndReport;
    // With OnlyTotals, detail lines and group headers are processed but not written: their values
    // still reach the totals. Summary bands and blank lines stay open.
    m_lineOpen = !(OnlyTotals && (kind == 0 || (kind == 2 && !summaryBand)));
    if (m_lineOpen) {
        switch (m_output) {
        case TLineReportOutput::roScreen:
            // Starts with all cells null and one for each table field. A column that is never
            // assigned stays null, which Replay takes as blank.
            m_row.assign(m_dataTable->Fields().size(), Variant::Null());
            m_row[0] = Variant(kind);
            break;
        case TLineReportOutput::roExport:
            if (m_textFile) static_cast<TReportEngineCustomTextFile*>(m_textFile.get())->AppendLine();
            break;
        case TLineReportOutput::roXLS: ExcelNextRow(); break;
        case TLineReportOutput::roPrinter:
        case TLineReportOutput::roPDF:
            if (m_pageWriter) m_pageWriter->NewLine();
            break;
        }
    }
    if (m_output == TLineReportOutput::roExport || m_output == TLineReportOutput::roXLS) PostProgress(m_lineCount);
    if (kind == 1) {
        if (m_output == TLineReportOutput::roScreen) m_dataTable->AppendRow(std::move(m_row));
        else if (m_output == TLineReportOutput::roExport && m_textFile) m_textFile->WriteLine();
        return;
    }
    if (kind == 2) {
        m_pendingBand = true;
        // On screen a band needs both writes: its text goes to the text table and its summary
        // values go to the data table as an ordinary row.
        if (m_output == TLineReportOutput::roScreen) m_pendingDetail = true;
        return;
    }
    m_pendingDetail = true;
    // In a replay the data set may have moved on or closed, so handlers and fields are not asked;
    // Replay sets the stored values after this call.
    if (!m_replaying) {
        if (OnAccumulateTotals) OnAccumulateTotals(this);
        FillColumnsFromFields();
        if (OnFillColumns) OnFillColumns(this);
    }
    ++m_detailLinesOnPage;
    ++m_recordCount;
    // Each band counts the detail lines since it was last output. The count divides averages and
    // is shown beside footer texts.
    for (auto& b : m_bands) ++b->m_detailLines;
}

void TCustomLineReport::FillColumnsFromFields()
{
    for (TLineReportCol* c : m_visible) {
        // The handler replaces the field altogether; a column with one does not read its field.
        if (c->OnCalcValue) {
            c->OnCalcValue(c, TLineSummaryLevel::slNone);
            continue;
        }
        TField* f = c->m_field;
        if (!f) continue;
        switch (f->DataType()) {
        case TFieldType::Smallint:
        case TFieldType::Integer:
        case TFieldType::AutoInc:
        case TFieldType::Largeint: c->SetAsInteger(f->AsInteger()); break;
        case TFieldType::Boolean: c->SetAsBoolean(f->AsBoolean()); break;
        case TFieldType::Float: c->SetAsFloat(f->AsFloat()); break;
        case TFieldType::Currency: c->SetAsCurrency(Money::FromDouble(f->AsFloat())); break;
        case TFieldType::BCD:
            // A calculated field is read back from its displayed text, others directly from their
            // amount.
            if (f->Calculated()) c->SetAsCurrency(TextToCurr(f->DisplayText()));
            else c->SetAsCurrency(f->AsCurrency());
            break;
        case TFieldType::Date:
        case TFieldType::DateTime: c->SetAsDateTime(f->IsNull() ? QDateTime() : f->AsDateTime()); break;
        // A blob leaves the column unassigned, so it comes out blank unless OnFillColumns sets it.
        case TFieldType::Blob: break;
        default:
            // Strings, memos, and the types shown as text (word, time).
            c->SetAsString(f->IsNull() ? QString() : f->Text());
            break;
        }
    }
    // The key is taken from the fields while the data set still stands on this record. The handler
    // is asked only when no key field was found.
    if (!m_drillFields.empty()) {
        QStringList parts;
        for (TField* f : m_drillFields) parts << FieldText(f);
        DrillDown.Key = parts.join(kDrillSeparator);
    } else if (DrillDown.Enabled && DrillDown.OnGetKey) {
        QString key;
        DrillDown.OnGetKey(this, key);
        DrillDown.Key = key;
    }
}

void TCustomLineReport::FlushLine()
{
    const bool printing = m_output == TLineReportOutput::roPrinter || m_output == TLineReportOutput::roPDF;
    // The band text is decided here and not in OutputBand, so that the summary values and counts
    // it may show are already in place. A caption goes first, then the group's header text, then a
    // text built for a footer.
    if (m_pendingBand && m_currentBand) {
        TLineReportBand& b = *m_currentBand;
        QString text;
        if (m_replaying) {
            text = m_replayText;
            if ((b.Style() == TLineBandStyle::bsSummary || b.Style() == TLineBandStyle::bsSummaryEndReport) &&
                m_replayRow >= 0) {
                // Stored summary values are copied straight into the members, replacing what
                // LoadSummary has just worked out. The setters would add them to the totals again.
                const TRowValues& values = m_dataTable->RecordValues(m_replayRow);
                for (TLineReportCol* c : m_visible) {
                    TField* f = m_dataTable->FindField(c->m_dataFieldName);
                    if (!f) continue;
                    const Variant& v = values.at(f->Index());
                    c->m_assigned = !v.IsEmpty();
                    if (v.IsEmpty()) continue;
                    c->m_int = static_cast<int>(v.ToInt64());
                    c->m_float = v.ToDouble();
                    c->m_currency = v.ToMoney();
                    if (auto s = v.AsStringPtr()) c->m_string = *s;
                    if (const QDateTime* d = v.AsDateTimePtr()) c->m_dateTime = *d;
                    if (const bool* bb = v.AsBoolPtr()) c->m_bool = *bb;
                }
            }
        } else if (!b.Caption.isEmpty()) {
            text = b.Caption;
            if (b.ShowCount && b.Style() == TLineBandStyle::bsSummaryEndReport)
                text += QStringLiteral(" (%1)").arg(m_recordCount);
        } else if (!b.GroupBy.isEmpty()) {
            text = b.m_headerText;
        } else if (TLineReportBand* h = b.m_headerBand) {
            // A footer prints when the next group has already been found, so it needs the header's
            // previous text. For "Madrid" with 12 lines and ShowCount it reads "  Madrid (12)  "
            // and then filler: 8 spaces and 50 dots at level 1, 14 spaces and 20 dots at the
            // others.
            text = QStringLiteral("  ") + h->m_prevHeaderText;
            if (b.ShowCount) text += QStringLiteral(" (%1)").arg(h->m_detailLines);
            text += QStringLiteral("  ");
            if (b.SummaryLevel == TLineSummaryLevel::sl1) text += Spaces(8) + RepeatChar(u'.', 50);
            else text += Spaces(14) + RepeatChar(u'.', 20);
        }
        // The handler comes last and may change any text chosen above, including a replayed one.
        if (b.OnFillBand) b.OnFillBand(&b, text);
        b.Text = text;
        if (m_lineOpen) WriteBandToOutput(b);
        b.m_printedBefore = true;
        m_pendingBand = false;
        if (printing && m_pageWriter && m_pageWriter->Aborted()) m_cancelled = true;
    }
    // The band's own line makes this 1, so a value other than 0 means the band has been printed
    // and its footer is due. Later detail lines count for the band printed last.
    if (m_currentBand) ++m_currentBand->m_flushedLines;
    if (m_pendingDetail) {
        if (m_lineOpen) WriteLineToOutput();
        m_pendingDetail = false;
        if (printing && m_pageWriter && m_pageWriter->Aborted()) m_cancelled = true;
    }
    // The viewer is told once that there is enough to show, after more than 30 lines. Shorter
    // reports get the message from EndGenerate.
    if (m_output == TLineReportOutput::roScreen && !m_firstScreenShown && m_lineCount > 30 &&
        m_dataTable->RecordCount() > 0) {
        m_firstScreenShown = true;
        PostToControl(TLineReportEvent::FirstScreen(), 0);
        Yield();
    }
    // The clock is read only after a number of lines, and events are handled only if 40 ms have
    // also passed, so short lines do not spend their time in the event loop.
    if (++m_flushedSinceYield > ProcessMessagesEvery) {
        m_flushedSinceYield = 0;
        if (m_yieldClock.elapsed() >= kYieldIntervalMs) Yield();
    }
}

void TCustomLineReport::WriteBandToOutput(TLineReportBand& band)
{
    switch (m_output) {
    case TLineReportOutput::roScreen:
        // The text row was prepared by OutputBand and waits until the final text is known. Its id
        // already stands in the data row that WriteLineToOutput adds next.
        if (m_textTable && m_textRowPending) {
            m_textRow[3] = Variant(band.Text);
            m_textTable->AppendRow(std::move(m_textRow));
            m_textRowPending = false;
        }
        break;
    case TLineReportOutput::roExport:
        if (m_textFile) {
            QString line = band.Text + m_delimiter;
            // The band text takes the place of the first column, so values start at the second:
            // three columns give text, value, value, each followed by the delimiter.
            for (size_t n = 1; n < m_visible.size(); ++n)
                line += TextColumnValue(*m_visible[n], true) + m_delimiter;
            m_textFile->Line = line;
            m_textFile->WriteLine();
        }
        break;
    case TLineReportOutput::roXLS: ExcelWriteBand(band); break;
    case TLineReportOutput::roPrinter:
    case TLineReportOutput::roPDF:
        if (m_pageWriter) m_pageWriter->PrintBandLine(band);
        break;
    }
}

void TCustomLineReport::WriteLineToOutput()
{
    switch (m_output) {
    case TLineReportOutput::roScreen: {
        // Must agree with the sequence of fields in CreateDataTables.
        const int first = m_drillActive ? 3 : 2;
        if (m_drillActive && !DrillDown.Key.isEmpty()) m_row[2] = Variant(DrillDown.Key);
        for (size_t n = 0; n < m_visible.size(); ++n) {
            const TLineReportCol* c = m_visible[n];
            if (!c->m_assigned) continue;
            Variant v;
            switch (c->ContentsType()) {
            case TLineContentsType::ctString: v = Variant(c->m_string); break;
            case TLineContentsType::ctInteger: v = Variant(c->m_int); break;
            case TLineContentsType::ctFloat: v = Variant(c->m_float); break;
            case TLineContentsType::ctCurrency:
            case TLineContentsType::ctBCD: v = Variant(c->m_currency); break;
            case TLineContentsType::ctDate:
            case TLineContentsType::ctDateTime:
                v = c->m_dateTime.isValid() ? Variant(c->m_dateTime) : Variant::Null();
                break;
            case TLineContentsType::ctBoolean:
            case TLineContentsType::ctLargeInt: v = Variant(c->m_bool); break;
            }
            m_row[first + n] = std::move(v);
        }
        m_dataTable->AppendRow(std::move(m_row));
        break;
    }
    case TLineReportOutput::roExport:
        if (m_textFile) {
            QString line;
            for (TLineReportCol* c : m_visible) line += TextColumnValue(*c, false) + m_delimiter;
            m_textFile->Line = line;
            m_textFile->WriteLine();
        }
        break;
    case TLineReportOutput::roXLS: ExcelWriteDetail(); break;
    case TLineReportOutput::roPrinter:
    case TLineReportOutput::roPDF:
        if (m_pageWriter) m_pageWriter->PrintDetailLine();
        break;
    }
}

void TCustomLineReport::CheckGroups()
{
    bool anyChanged = false;
    for (auto& bp : m_bands) {
        TLineReportBand& b = *bp;
        b.m_changed = false;
        b.m_newKey.clear();
        if (!b.m_hasGroup || !b.Enabled) continue;
        QString key;
        for (TField* f : b.m_groupFields) key += FieldText(f);
        // The handler receives the key built from the fields and may extend or replace it.
        if (b.OnGetGroupByExpression) b.OnGetGroupByExpression(this, key);
        b.m_newKey = key;
        // A change in an outer band reopens each inner group, even if the inner key is equal. With
        // country and city bands, going from one country to another prints the city header again
        // although the city has the same name. Keys that differ only in upper and lower case stay
        // in one group.
        const bool same = !anyChanged && b.m_prevKey != QString(kNoKey) &&
                          key.compare(b.m_prevKey, Qt::CaseInsensitive) == 0;
        if (same) continue;
        b.m_changed = true;
        anyChanged = true;
        QStringList parts;
        if (!b.m_showFields.empty()) {
            for (TField* f : b.m_showFields) parts << FieldText(f);
        } else {
            for (const TLineBandGroupByField& g : b.GroupByFields) parts << g.Text();
        }
        b.m_headerText = parts.join(QStringLiteral(" - "));
        // Counts group openings, one for each band. PrintEndBands uses it to see whether the whole
        // report was a single group.
        ++m_groupChanges;
    }
    if (!anyChanged) return;
    if (m_pendingDetail && m_detailLinesOnPage > 1) FlushLine();
    // Footers go from the innermost band to the outermost, headers in the opposite direction, so
    // that groups close and open properly nested.
    for (auto it = m_bands.rbegin(); it != m_bands.rend(); ++it) {
        TLineReportBand& b = **it;
        if (b.m_changed && !b.FooterBand.isEmpty() && b.m_flushedLines != 0) OutputBandByName(b.FooterBand);
    }
    for (auto& bp : m_bands) {
        TLineReportBand& b = *bp;
        if (!b.m_changed) continue;
        OutputBandByName(b.Name);
        // Key and text become "previous" only after all footers are out, because these still show
        // the text of the group they close.
        b.m_prevKey = b.m_newKey;
        b.m_prevHeaderText = b.m_headerText;
    }
}

int TCustomLineReport::BandIndex(const QString& name) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i]->Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

void TCustomLineReport::OutputBandByName(const QString& name)
{
    const int i = BandIndex(name);
    // An unknown name is an error in the design and raises; a disabled band is passed over in
    // silence.
    if (i < 0) Fail(QStringLiteral("No se encuentra la banda '") + name + QStringLiteral("' del informe"));
    if (m_bands[i]->Enabled) OutputBand(i);
}

void TCustomLineReport::PrintBand(const QString& bandName)
{
    const int i = BandIndex(bandName);
    if (i < 0) Fail(QStringLiteral("No se encuentra la banda '") + bandName + QStringLiteral("' del informe"));
    TLineReportBand& b = *m_bands[i];
    // A band printed by hand first closes its earlier group. In a replay the footer has a stored
    // row of its own and would otherwise come out twice.
    if (!m_replaying && !b.FooterBand.isEmpty() && b.m_flushedLines != 0) OutputBandByName(b.FooterBand);
    OutputBandByName(bandName);
}

void TCustomLineReport::OutputBand(int index)
{
    if (m_bands.empty() || index < 0 || index >= static_cast<int>(m_bands.size())) return;
    TLineReportBand& b = *m_bands[index];
    m_currentBand = &b;
    b.m_flushedLines = 0;
    const bool printing = m_output == TLineReportOutput::roPrinter || m_output == TLineReportOutput::roPDF;
    if (!OnlyTotals) {
        // A group asks for a new page only from its second printing on, so the first one does not
        // leave an empty page. The end-of-report band does so each time.
        if (printing && b.ForceNewPage && (b.Style() == TLineBandStyle::bsSummaryEndReport || b.m_printedBefore))
            NewPage();
        for (int i = 0; i < b.MarginLinesTop; ++i) {
            // At the top of a page one margin line is dropped: with 3 lines of margin only 2 are
            // printed.
            if (i == 0 && printing && m_detailLinesOnPage == 0) continue;
            NewLine(1);
        }
    }
    NewLine(2, b.Style());
    // Sums and averages are loaded first, then the column's handler may replace them. The divisor
    // is this band's own line count, so a footer averages over the lines since it was last
    // printed.
    if (b.SummaryLevel != TLineSummaryLevel::slNone) {
        for (TLineReportCol* c : m_visible) {
            if (c->Summary == TLineSummaryOperation::soSum || c->Summary == TLineSummaryOperation::soAverage)
                c->LoadSummary(b.SummaryLevel, b.m_detailLines);
            if (c->Summary != TLineSummaryOperation::soNone && c->OnCalcValue) c->OnCalcValue(c, b.SummaryLevel);
        }
    }
    // The handler clears its own totals here, after OnCalcValue has read them. OnFillBand runs
    // later, in FlushLine, and finds them already cleared.
    if (OnResetTotals) OnResetTotals(this, b.SummaryLevel);
    b.Text = b.Caption;
    if (m_output == TLineReportOutput::roScreen && m_lineOpen) {
        if (b.AllowDrillDown && m_drillActive) {
            QString key;
            // A summary band prints when the data set already stands on the next group's record,
            // so it cannot read the key itself. It takes the one saved when the band named in
            // DrillDownBand was printed.
            if (b.Style() == TLineBandStyle::bsSummary || b.Style() == TLineBandStyle::bsSummaryEndReport) {
                const int di = BandIndex(b.DrillDownBand);
                if (di >= 0) key = m_bands[di]->m_drillKey;
            } else if (!b.m_groupFields.empty()) {
                QStringList parts;
                for (TField* f : m_drillFields) parts << FieldText(f);
                key = parts.join(kDrillSeparator);
                b.m_drillKey = key;
            }
            DrillDown.Key = key;
            if (!key.isEmpty()) m_row[2] = Variant(key);
        }
        if (m_textTable) {
            const int id = m_nextTextId++;
            m_textRow = {Variant(id), Variant(index), Variant(static_cast<int>(b.Style())), Variant(QString())};
            m_textRowPending = true;
            m_row[1] = Variant(id);
        }
    }
    FlushLine();
    // Cleared only after the line is out, because the averages above need it. For a header this
    // starts the count that its footer will show.
    b.m_detailLines = 0;
    if (OnlyTotals) {
        // In a totals-only report a blank line separates the levels, except after the highest one.
        if (b.SummaryLevel != TLineSummaryLevel::slNone && b.SummaryLevel != m_summaryLevels) NewLine(1);
    } else {
        for (int i = 0; i < b.MarginLinesBottom; ++i) NewLine(1);
    }
}

void TCustomLineReport::PrintEndBands()
{
    for (auto it = m_bands.rbegin(); it != m_bands.rend(); ++it) {
        TLineReportBand& b = **it;
        if (b.Enabled && !b.FooterBand.isEmpty() && b.m_flushedLines != 0) OutputBandByName(b.FooterBand);
    }
    // When exactly one group was opened its footer already holds the totals of the whole report,
    // so the end band is left out. With no groups the count is 0 and the band is printed.
    if (m_groupChanges != 1) {
        for (size_t i = 0; i < m_bands.size(); ++i)
            if (m_bands[i]->Enabled && m_bands[i]->Style() == TLineBandStyle::bsSummaryEndReport)
                OutputBand(static_cast<int>(i));
    }
    // Link bands make sense only where they can be followed, so other outputs and Replay leave
    // them out.
    if (m_output == TLineReportOutput::roScreen) {
        for (size_t i = 0; i < m_bands.size(); ++i)
            if (m_bands[i]->Enabled && m_bands[i]->Style() == TLineBandStyle::bsLink) OutputBand(static_cast<int>(i));
    }
}

void TCustomLineReport::EndGenerate()
{
    if (m_reentry) {
        m_reentry = false;
        return;
    }
    if (m_generating) {
        try {
            // After a refused overwrite or a failed opening there is no output, and printing the
            // end bands would have nowhere to go.
            bool outputReady = true;
            if (m_output == TLineReportOutput::roExport) outputReady = m_textFile != nullptr;
            else if (m_output == TLineReportOutput::roXLS) outputReady = m_excel != nullptr;
            else if (m_output == TLineReportOutput::roPrinter || m_output == TLineReportOutput::roPDF)
                outputReady = m_pageWriter && m_pageWriter->Printing();
            else outputReady = m_dataTable->Active();
            if (!m_cancelled && outputReady) {
                PrintEndBands();
                if (m_output == TLineReportOutput::roScreen) {
                    NewLine(1);
                    if (m_viewing && !m_firstScreenShown) {
                        m_firstScreenShown = true;
                        PostToControl(TLineReportEvent::FirstScreen(), 0);
                        Yield();
                    }
                }
            }
            CloseOutput();
        } catch (...) {
            // The state is reset before the error goes on, so the report can be run again. The
            // value -1 tells the control that the run is over.
            m_generating = false;
            static_cast<QTimer*>(m_timer)->stop();
            PostProgress(-1);
            m_pageWriter.reset();
            m_textFile.reset();
            if (!m_viewing) DoneReport();
            throw;
        }
        m_generating = false;
        static_cast<QTimer*>(m_timer)->stop();
        PostProgress(-1);
    }
    // While the report is being viewed the tables must stay for scrolling, drilling and Replay.
    // SetViewing(false) then makes this call.
    if (!m_viewing) DoneReport();
}

void TCustomLineReport::DoneReport()
{
    if (m_output == TLineReportOutput::roScreen) {
        try {
            CloseDataTables();
            PostProgress(-1);
            if (QObject* control = m_progressControl) {
                // Sent and not posted: the control handles it before the call returns, and so can
                // let go of the fields before ResetDataTables deletes them.
                TLineReportEvent ev(TLineReportEvent::ReportClosed(), 0);
                QCoreApplication::sendEvent(control, &ev);
            }
            ResetDataTables();
        } catch (const std::exception&) {
        }
    }
    if (m_pageWriter) {
        try {
            if (m_pageWriter->Printing()) m_pageWriter->EndDoc();
        } catch (const std::exception&) {
        }
        m_pageWriter.reset();
    }
    m_textFile.reset();
    m_visible.clear();
    m_drillFields.clear();
    if (AfterGenerate && !m_destroying) AfterGenerate(this);
}

// Only sets the flag, and raises if no run is on. The loop stops at its next record, and
// EndGenerate then closes the output without printing the end bands.
void TCustomLineReport::Cancel()
{
    CheckGenerating(true);
    Yield();
    m_cancelled = true;
}

void TCustomLineReport::NewPage()
{
    if ((m_output == TLineReportOutput::roPrinter || m_output == TLineReportOutput::roPDF) && m_pageWriter)
        m_pageWriter->NewPage();
}

void TCustomLineReport::PrintPageHeader()
{
    if (!m_pageWriter) return;
    m_pageWriter->PrintTitles();
    m_pageWriter->PrintColumnTitles();
    // OutputBand reads this count to drop the first margin line at the top of a page. For paged
    // outputs the progress value is the page number, not the line count.
    m_detailLinesOnPage = 0;
    PostProgress(m_pageWriter->PageNumber());
}

QString TCustomLineReport::TitleRightText(const TLineReportTitle& title, int pageNumber) const
{
    QString right;
    if (title.ShowDate) {
        // Without a print date the current time is used. A print date at exactly midnight is taken
        // as a date alone and shown without the time.
        if (!PrintDate.isValid()) {
            right = kxClassFormat::FormatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), QDateTime::currentDateTime());
        } else if (PrintDate.time() != QTime(0, 0)) {
            right = kxClassFormat::FormatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), PrintDate);
        } else {
            right = kxClassFormat::FormatDateTime(QStringLiteral("dd-mm-yyyy "), PrintDate);
        }
    }
    // The offset lets a report continue the numbering of another: page 1 with an offset of 4
    // prints 5.
    if (title.ShowPageNumber) right += QStringLiteral("  Pág: ") + QString::number(pageNumber + PageNumberOffset);
    return right;
}

void TCustomLineReport::DrillDownAt(TLineReportCol* column, TLineReportBand* band, const QString& key)
{
    if (!OnDrillDown) return;
    // The handler gets an empty value when there is no key, a plain text for a key of one part,
    // and a list of texts, in the sequence of the key fields, for more. Parts are trimmed and keep
    // no type, so the handler converts them.
    Variant value;
    if (!key.isEmpty()) {
        const QStringList parts = key.split(kDrillSeparator);
        if (parts.size() == 1) {
            value = Variant(parts.first().trimmed());
        } else {
            VariantList list;
            for (const QString& p : parts) list.push_back(Variant(p.trimmed()));
            value = Variant(std::move(list));
        }
    }
    OnDrillDown(this, column, band, value);
}

void TCustomLineReport::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0) return;
    std::vector<TLineReportCol*> visible;
    std::vector<TLineReportCol*> ordered;
    for (auto& c : m_columns) ordered.push_back(c.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TLineReportCol* a, const TLineReportCol* b) { return a->m_order < b->m_order; });
    for (TLineReportCol* c : ordered)
        if (c->Visible) visible.push_back(c);
    if (fromIndex >= static_cast<int>(visible.size()) || toIndex >= static_cast<int>(visible.size())) return;
    // The indexes count visible columns, while orders count hidden ones too, so the target's order
    // is used. With A, hidden H, B and C, moving 0 to 1 gives A order 2 and the result H, B, A, C,
    // which shows as B, A, C.
    visible[fromIndex]->SetOrder(visible[toIndex]->Order());
    // The list of the view on screen is changed in the same way. The table needs no rebuilding,
    // since each column keeps the field name it got at the start of the run.
    if (!m_visible.empty() && fromIndex < static_cast<int>(m_visible.size()) &&
        toIndex < static_cast<int>(m_visible.size())) {
        TLineReportCol* moved = m_visible[fromIndex];
        m_visible.erase(m_visible.begin() + fromIndex);
        m_visible.insert(m_visible.begin() + toIndex, moved);
        m_firstSummary = -1;
        for (size_t n = 0; n < m_visible.size(); ++n)
            if (m_visible[n]->Summary != TLineSummaryOperation::soNone) {
                m_firstSummary = static_cast<int>(n);
                break;
            }
    }
}

void TCustomLineReport::RefreshView(int recNo, int rowOffset)
{
    if (m_generating || !m_viewing || !OnRefresh) return;
    ViewRecNo = recNo;
    ViewRowOffset = rowOffset;
    OnRefresh(this, rowOffset);
}

void TCustomLineReport::SaveDesign()
{
    if (OnSaveDesign) OnSaveDesign(this);
}

bool TCustomLineReport::Print()
{
    // The result is false in all cases and says nothing about success; a failure arrives as an
    // exception. Export does the same.
    Replay(TLineReportOutput::roPrinter);
    return false;
}

bool TCustomLineReport::Export()
{
    Replay(TLineReportOutput::roExport);
    return false;
}

// Sends the rows of the viewed report to another output through the same NewLine, FlushLine and
// band code as a run. The output and the progress control are borrowed for the time and put back
// by finish, on failure as well. It raises during a run and does nothing when no report is being
// viewed.
void TCustomLineReport::Replay(TLineReportOutput output)
{
    CheckGenerating(false);
    if (!m_viewing || !m_dataTable->Active()) return;
    const TLineReportOutput saved = m_output;
    QObject* viewer = m_progressControl;
    m_output = output;
    m_generating = true;
    m_cancelled = false;
    m_replaying = true;
    m_pendingBand = m_pendingDetail = false;
    m_recordCount = 0;
    m_lineCount = 0;
    m_currentBand = nullptr;
    m_oblongCounter = 0;
    m_yieldClock.start();
    // Here the totals start from zero because the stored detail values are added to them again by
    // the setters.
    for (TLineReportCol* c : m_visible) c->ResetAccumulators(0);
    auto finish = [&] {
        m_replaying = false;
        m_replayRow = -1;
        m_generating = false;
        m_output = saved;
        m_progressControl = viewer;
    };
    try {
        OpenOutput();
        TField* lt = m_dataTable->FindField(QStringLiteral("#LT"));
        TField* bt = m_dataTable->FindField(QStringLiteral("#BT"));
        const int rows = m_dataTable->RecordCount();
        for (int r = 0; r < rows && !m_cancelled; ++r) {
            const TRowValues& values = m_dataTable->RecordValues(r);
            const int kind = static_cast<int>(values.at(lt->Index()).ToInt64());
            m_replayRow = r;
            // Rows of kind 1 match neither branch: OutputBand makes the blank lines anew from the
            // band's margins, so copying them would double them.
            if (kind == 0) {
                NewLine(0);
                for (TLineReportCol* c : m_visible) {
                    TField* f = m_dataTable->FindField(c->m_dataFieldName);
                    const Variant& v = values.at(f->Index());
                    // A null cell is left unassigned and comes out blank, as it did on screen.
                    if (v.IsEmpty()) continue;
                    switch (c->ContentsType()) {
                    case TLineContentsType::ctString: c->SetAsString(v.ToString()); break;
                    case TLineContentsType::ctInteger: c->SetAsInteger(v.ToInt()); break;
                    case TLineContentsType::ctFloat: c->SetAsFloat(v.ToDouble()); break;
                    case TLineContentsType::ctCurrency:
                    case TLineContentsType::ctBCD: c->SetAsCurrency(v.ToMoney()); break;
                    case TLineContentsType::ctDate:
                    case TLineContentsType::ctDateTime: c->SetAsDateTime(v.ToDateTime()); break;
                    case TLineContentsType::ctBoolean:
                    case TLineContentsType::ctLargeInt: c->SetAsBoolean(v.ToBool()); break;
                    }
                }
                FlushLine();
            } else if (kind == 2 && m_textTable) {
                const int id = static_cast<int>(values.at(bt->Index()).ToInt64());
                if (id < 1 || id > m_textTable->RecordCount()) continue;
                const TRowValues& text = m_textTable->RecordValues(id - 1);
                // The text row holds the band's index, so bands must keep their positions while
                // the report is viewed.
                const int no = static_cast<int>(text.at(1).ToInt64());
                if (no < 0 || no >= static_cast<int>(m_bands.size())) continue;
                TLineReportBand& b = *m_bands[no];
                // FlushLine takes this text instead of building one, since the group fields no
                // longer stand on the record it came from.
                m_replayText = text.at(3).ToString();
                b.Text = m_replayText;
                if (b.Style() != TLineBandStyle::bsLink) PrintBand(b.Name);
            }
        }
        m_replayRow = -1;
        CloseOutput();
    } catch (...) {
        // A second failure while closing is dropped, so that the caller gets the error that caused
        // it.
        try {
            CloseOutput();
        } catch (...) {
        }
        m_pageWriter.reset();
        m_textFile.reset();
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------------------
// Text export

void TCustomLineReport::TextWriteTitles()
{
    // The file starts with the visible titles, one to a line, then an empty line and the column
    // headings.
    for (auto& t : m_titles) {
        if (!t->Visible) continue;
        m_textFile->Line = t->Caption;
        m_textFile->WriteLine();
    }
    m_textFile->Line.clear();
    m_textFile->WriteLine();
    QString line;
    // A heading of several lines must stay on one row, so its line breaks become backslashes.
    for (TLineReportCol* c : m_visible)
        line += StrReplaceAll(c->Title().Caption(), QStringLiteral("\r\n"), QStringLiteral("\\")) + m_delimiter;
    m_textFile->Line = line;
    m_textFile->WriteLine();
}

QString TCustomLineReport::TextColumnValue(const TLineReportCol& c, bool summary) const
{
    if (!c.m_assigned) return QString();
    // Formatted export writes what the screen shows. Otherwise numbers go out in their general
    // form, where only the decimal separator is exchanged: with "," set and "." in the program,
    // "12.5" becomes "12,5". Dates then keep only the day, and types not listed below use their
    // line text.
    if (ExportFileSettings.Formated) return summary ? c.SummaryText() : c.LineText();
    const QChar sep = ExportDecimalSeparator();
    const auto withSeparator = [sep](QString text) {
        if (!sep.isNull() && sep != DecimalSeparator()) text.replace(DecimalSeparator(), sep);
        return text;
    };
    switch (c.ContentsType()) {
    case TLineContentsType::ctString: return c.m_string;
    case TLineContentsType::ctFloat: return withSeparator(kxClassFormat::FormatFloat(QString(), c.m_float));
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD: return withSeparator(kxClassFormat::FormatCurr(QString(), c.m_currency));
    case TLineContentsType::ctDate:
    case TLineContentsType::ctDateTime:
        return c.m_dateTime.isValid() ? c.m_dateTime.date().toString(QStringLiteral("dd-MM-yyyy")) : QString();
    default: return c.LineText();
    }
}
