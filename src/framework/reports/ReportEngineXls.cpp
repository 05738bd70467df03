// The Excel output of the line-report engine: an .xlsx workbook written
// row by row (libxlsxwriter in constant-memory mode: each finished row goes
// to a temporary file, so a long report does not stay in memory).
#include "framework/reports/ReportEngine.h"

#include "framework/data/kxUtils.h"
#include "framework/reports/kxXlsxApi_p.h"

#include <QFile>
#include <QHash>

// Writes a line report into an Excel workbook: column titles, report titles, detail values and
// band texts, one worksheet row at a time from the top down. The struct holds the open workbook,
// the current sheet and row, and a cache of cell formats; the report's Excel methods share it
// through m_excel between ExcelOpen and ExcelClose. ExcelNextRow alone moves down, and when a
// sheet is full it adds another and repeats the titles there. A row that was left cannot be
// written again, so its cells must be written before the next ExcelNextRow.
struct TCustomLineReport::TExcel {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    int sheets = 0;
    int row = 0;
    QHash<QString, lxw_format*> formats;

    // One format per combination of the attributes the engine sets.
    struct Style {
        bool bold = false, italic = false, strike = false, underline = false;
        TReportColor color = clReportBlack;
        int align = 0; // 0 none, 1 left, 2 right, 3 centre
        bool wrap = false, bottomBorder = false, topBorder = false;
        QString numFormat;
    };
    lxw_format* Format(const Style& s)
    {
        // The key joins all the attributes, so equal styles share one workbook format; without the
        // cache each styled cell would add a format of its own. A bold, right-aligned, wrapped
        // title with a bottom border gives 1000, the colour, 2 and 110 between the bars. numFormat
        // is filled in last, so a percent sign in it is not taken for a place marker.
        const QString key = QStringLiteral("%1%2%3%4|%5|%6|%7%8%9|%10")
                                .arg(s.bold).arg(s.italic).arg(s.strike).arg(s.underline)
                                .arg(s.color).arg(s.align).arg(s.wrap).arg(s.bottomBorder).arg(s.topBorder)
                                .arg(s.numFormat);
        auto it = formats.constFind(key);
        if (it != formats.constEnd()) return it.value();
        lxw_format* f = Xlsx().workbook_add_format(workbook);
        if (s.bold) Xlsx().format_set_bold(f);
        if (s.italic) Xlsx().format_set_italic(f);
        if (s.strike) Xlsx().format_set_font_strikeout(f);
        if (s.underline) Xlsx().format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (s.color != clReportBlack) Xlsx().format_set_font_color(f, static_cast<lxw_color_t>(s.color));
        if (s.align == 1) Xlsx().format_set_align(f, LXW_ALIGN_LEFT);
        else if (s.align == 2) Xlsx().format_set_align(f, LXW_ALIGN_RIGHT);
        else if (s.align == 3) Xlsx().format_set_align(f, LXW_ALIGN_CENTER);
        if (s.wrap) Xlsx().format_set_text_wrap(f);
        if (s.bottomBorder) {
            Xlsx().format_set_bottom(f, LXW_BORDER_THIN);
            Xlsx().format_set_bottom_color(f, LXW_COLOR_BLACK);
        }
        if (s.topBorder) {
            Xlsx().format_set_top(f, LXW_BORDER_THIN);
            Xlsx().format_set_top_color(f, LXW_COLOR_BLACK);
        }
        if (!s.numFormat.isEmpty()) Xlsx().format_set_num_format(f, s.numFormat.toUtf8().constData());
        formats.insert(key, f);
        return f;
    }
    // The font's colour is not copied, so titles come out black; ExcelWriteBand sets the colour
    // itself.
    static Style FontStyle(const TReportFont& font)
    {
        Style s;
        s.bold = font.Bold;
        s.italic = font.Italic;
        s.strike = font.StrikeOut;
        s.underline = font.Underline;
        return s;
    }
};

namespace {

void WriteString(lxw_worksheet* sheet, int row, int col, const QString& text, lxw_format* format)
{
    // libxlsxwriter expects UTF-8, and the named array keeps the bytes alive during the call.
    const QByteArray utf8 = text.toUtf8();
    Xlsx().worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), utf8.constData(), format);
}

} // namespace

// Defined where TExcel is a complete type, as delete needs. It frees the struct alone; ending the
// workbook is the work of ExcelClose.
void TCustomLineReport::TExcelDeleter::operator()(TExcel* excel) const { delete excel; }

void TCustomLineReport::ExcelOpen()
{
    // The book stays in a local pointer until the file and its first sheet exist, so the exception
    // below leaves m_excel as it was.
    std::unique_ptr<TExcel, TExcelDeleter> excel(new TExcel);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // ZIP64 lets the package and the parts inside it grow past 4 GB.
    options.use_zip64 = LXW_TRUE;
    const QByteArray path = QFile::encodeName(ExportFileSettings.FileName());
    excel->workbook = Xlsx().workbook_new_opt(path.constData(), &options);
    if (!excel->workbook) throw ELineReport(QStringLiteral("No se puede crear el libro Excel \"%1\"").arg(ExportFileSettings.FileName()));
    excel->sheet = Xlsx().workbook_add_worksheet(excel->workbook, nullptr);
    excel->sheets = 1;
    excel->row = 0;
    m_excel = std::move(excel);
}

void TCustomLineReport::ExcelClose()
{
    // Taking m_excel out first leaves the report without an open workbook even when the close
    // fails, and makes a second call return at once. workbook_close writes the file and frees the
    // workbook with its sheets and formats, so none of them may be used later.
    std::unique_ptr<TExcel, TExcelDeleter> excel = std::move(m_excel);
    if (!excel) return;
    const lxw_error err = Xlsx().workbook_close(excel->workbook);
    if (err != LXW_NO_ERROR)
        throw ELineReport(QStringLiteral("No se puede escribir el libro Excel \"%1\": %2")
                              .arg(ExportFileSettings.FileName(), QString::fromUtf8(Xlsx().lxw_strerror(err))));
}

void TCustomLineReport::ExcelNextRow()
{
    TExcel& x = *m_excel;
    // The row counts from zero and is raised before use, so the top row of a sheet stays blank.
    // With a limit of 100, index 99 would still be used and the next call would open a new sheet.
    ++x.row;
    if (x.row < kLineReportExcelRowLimit) return;
    // The sheet is full: a new one starts with the column titles and the titles.
    x.sheet = Xlsx().workbook_add_worksheet(x.workbook, nullptr);
    ++x.sheets;
    // The reset must come before the titles: they call ExcelNextRow themselves, which would
    // otherwise find the sheet still full and open another one without end.
    x.row = 0;
    ExcelWriteColumnTitles();
    ExcelWriteTitles();
    // ExcelWriteTitles ends on a blank row, and this step goes on to the row the caller asked for.
    // With two visible titles the column titles take index 1, the titles 2 and 3, the blank row is
    // 4 and the caller gets 5.
    ++x.row;
}

void TCustomLineReport::ExcelWriteTitles()
{
    TExcel& x = *m_excel;
    for (auto& t : m_titles) {
        if (!t->Visible) continue;
        ExcelNextRow();
        // x.sheet is read after ExcelNextRow, which may have moved on to a new sheet.
        WriteString(x.sheet, x.row, 0, t->Caption, x.Format(TExcel::FontStyle(t->Font())));
    }
    ExcelNextRow();
}

void TCustomLineReport::ExcelWriteColumnTitles()
{
    TExcel& x = *m_excel;
    ExcelNextRow();
    Xlsx().worksheet_set_row_pixels(x.sheet, static_cast<lxw_row_t>(x.row), 40, nullptr);
    // n counts the visible columns, so a hidden one leaves no gap. Widths belong to a sheet and
    // are therefore set again on each new one.
    for (size_t n = 0; n < m_visible.size(); ++n) {
        const TLineReportCol& c = *m_visible[n];
        // A negative width is cut to zero first, as the unsigned cast would turn it into a huge
        // number.
        Xlsx().worksheet_set_column_pixels(x.sheet, static_cast<lxw_col_t>(n), static_cast<lxw_col_t>(n),
                                    static_cast<uint32_t>(std::max(0, c.Width())), nullptr);
        TExcel::Style s = TExcel::FontStyle(c.Title().Font());
        s.align = c.Title().Alignment() == TReportAlignment::Right    ? 2
                  : c.Title().Alignment() == TReportAlignment::Center ? 3
                                                                       : 1;
        s.wrap = true;
        s.bottomBorder = true;
        WriteString(x.sheet, x.row, static_cast<int>(n),
                    StrReplaceAll(c.Title().Caption(), QStringLiteral("\r\n"), QStringLiteral(" ")), x.Format(s));
    }
}

void TCustomLineReport::ExcelWriteValue(int col, const TLineReportCol& c)
{
    TExcel& x = *m_excel;
    const auto row = static_cast<lxw_row_t>(x.row);
    const auto column = static_cast<lxw_col_t>(col);
    // A null format keeps the default look. Dates need a format, because a worksheet stores them
    // as day counts.
    switch (c.ContentsType()) {
    case TLineContentsType::ctString: WriteString(x.sheet, x.row, col, c.AsString(), nullptr); break;
    case TLineContentsType::ctInteger: Xlsx().worksheet_write_number(x.sheet, row, column, c.AsInteger(), nullptr); break;
    case TLineContentsType::ctFloat: Xlsx().worksheet_write_number(x.sheet, row, column, c.AsFloat(), nullptr); break;
    case TLineContentsType::ctCurrency:
    case TLineContentsType::ctBCD:
        Xlsx().worksheet_write_number(x.sheet, row, column, c.AsCurrency().ToDouble(), nullptr);
        break;
    case TLineContentsType::ctDate:
    case TLineContentsType::ctDateTime: {
        const QDateTime& dt = c.AsDateTime();
        if (!dt.isValid()) break;
        // The date tested here is day zero of OLE Automation dates, so a value on it is a time
        // alone and gets the long time format. Another date gets the short date format, followed
        // by the time format unless it falls on midnight.
        const bool hasDate = dt.date() != QDate(1899, 12, 30);
        const bool hasTime = dt.time() != QTime(0, 0);
        TExcel::Style s;
        const TkxFormatSettings& fs = FormatSettings();
        if (hasDate && hasTime) s.numFormat = fs.ShortDateFormat + u' ' + fs.LongTimeFormat;
        else if (hasTime) s.numFormat = fs.LongTimeFormat;
        else s.numFormat = fs.ShortDateFormat;
        // Milliseconds become a fraction of the second: 30 seconds and 250 milliseconds give
        // 30.25.
        lxw_datetime value{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                           dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
        // Year zero tells libxlsxwriter that there is no date, so the cell holds just the fraction
        // of a day.
        if (!hasDate) value.year = 0, value.month = 0, value.day = 0;
        Xlsx().worksheet_write_datetime(x.sheet, row, column, &value, x.Format(s));
        break;
    }
    // Worksheet numbers are doubles, exact for whole numbers up to 2 to the power 53, so a large
    // integer goes out as the column's text.
    case TLineContentsType::ctBoolean:
    case TLineContentsType::ctLargeInt: WriteString(x.sheet, x.row, col, c.LineText(), nullptr); break;
    }
}

// Writes on the current row without moving, so the row must have been taken with ExcelNextRow
// before. Columns without a value leave their cell empty.
void TCustomLineReport::ExcelWriteDetail()
{
    if (!m_excel) return;
    for (size_t n = 0; n < m_visible.size(); ++n)
        if (m_visible[n]->Assigned()) ExcelWriteValue(static_cast<int>(n), *m_visible[n]);
}

void TCustomLineReport::ExcelWriteBand(TLineReportBand& band)
{
    if (!m_excel) return;
    TExcel& x = *m_excel;
    ExcelNextRow();
    TExcel::Style s = TExcel::FontStyle(band.Font());
    s.color = band.Font().Color;
    WriteString(x.sheet, x.row, 0, band.Text, x.Format(s));
    const bool totals = band.UnderlineStyle == TReportEngineUnderlineStyle::usTotal && !OnlyTotals;
    TExcel::Style border;
    border.topBorder = true;
    // The band's text holds the first cell, so the values start at the second column.
    for (size_t n = 1; n < m_visible.size(); ++n) {
        const TLineReportCol& c = *m_visible[n];
        const bool summarised = c.Summary != TLineSummaryOperation::soNone;
        if (c.Assigned()) ExcelWriteValue(static_cast<int>(n), c);
        if (totals && summarised) {
            // The border goes on the cell that holds the value (or on a blank).
            lxw_format* f = x.Format(border);
            // A value written just above is written again with the border, and the later write
            // replaces the earlier one because the row is still in memory. An empty cell needs a
            // blank with a format, or there would be nothing to carry the border.
            if (!c.Assigned()) {
                Xlsx().worksheet_write_blank(x.sheet, static_cast<lxw_row_t>(x.row), static_cast<lxw_col_t>(n), f);
            } else if (c.ContentsType() == TLineContentsType::ctString || c.ContentsType() == TLineContentsType::ctBoolean ||
                       c.ContentsType() == TLineContentsType::ctLargeInt) {
                WriteString(x.sheet, x.row, static_cast<int>(n),
                            c.ContentsType() == TLineContentsType::ctString ? c.AsString() : c.LineText(), f);
            } else if (c.ContentsType() == TLineContentsType::ctInteger) {
                Xlsx().worksheet_write_number(x.sheet, static_cast<lxw_row_t>(x.row), static_cast<lxw_col_t>(n), c.AsInteger(), f);
            } else if (c.ContentsType() == TLineContentsType::ctFloat) {
                Xlsx().worksheet_write_number(x.sheet, static_cast<lxw_row_t>(x.row), static_cast<lxw_col_t>(n), c.AsFloat(), f);
            } else if (c.ContentsType() == TLineContentsType::ctCurrency || c.ContentsType() == TLineContentsType::ctBCD) {
                Xlsx().worksheet_write_number(x.sheet, static_cast<lxw_row_t>(x.row), static_cast<lxw_col_t>(n),
                                       c.AsCurrency().ToDouble(), f);
            }
        }
    }
}
