/*
 * Draws line reports onto A4 pages for three outputs: a PDF file, a printer, or pictures collected
 * in a TkxPreparedPages. TReportEnginePrinterBase owns the device and the painter and keeps the
 * pen position, font and line height; TLineReportPagePrinter sits above it and lays out titles,
 * column headings, detail lines and bands. BeginDoc must come before drawing, because scaling and
 * line heights depend on the open device, and EndDoc completes the output. Whenever a page starts,
 * OnNewPage calls back into the report for its header, so a plain NewLine can end up drawing one.
 */
#include "framework/reports/ui/ReportEnginePrint.h"

#include "framework/data/kxSession.h"
#include "framework/reports/ui/ReportEngineQt_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include "framework/reports/ui/kxReportPreview.h"
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <array>
#include <vector>

namespace {

// Resolution of the PDF documents (dots per inch).
constexpr int kPdfResolution = 600;
// The keywords of every PDF document of a line report.
const QString kPdfKeywords = QStringLiteral("Listado");

// The document information the PDF writer has no setters for (author,
// keywords, producer), as the document's XMP metadata.
QByteArray PdfMetadata(const QString& title, const QString& author, const QString& creator)
{
    // Titles and names are free text, so &, < and > must be escaped or the metadata would not be
    // well-formed XML.
    const auto x = [](const QString& text) { return text.toHtmlEscaped(); };
    const QString xmp = QStringLiteral(
        "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "   <pdf:Keywords>%3</pdf:Keywords>\n"
        "   <pdf:Producer>%4</pdf:Producer>\n"
        "   <xmp:CreatorTool>%4</xmp:CreatorTool>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>");
    // One arg call fills the places in a single pass, so a "%2" inside a title stays as text. The
    // creator fills both places marked %4.
    return xmp.arg(x(title), x(author), x(kPdfKeywords), x(creator)).toUtf8();
}

std::function<void(const QString&)>& PdfOpenHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

using namespace kxReportsQt;

// The printer the printer setup dialog chose (empty: the default printer).
QString& SelectedPrinterName()
{
    // Kept for the life of the program and handed out by reference, so the choice applies to the
    // next BeginDoc of a printer job.
    static QString name;
    return name;
}

namespace {
TkxPreparedPages*& PageCapture()
{
    // Null means that no capture is active. The pages belong to whoever set them and must outlive
    // the printer that draws into them.
    static TkxPreparedPages* pages = nullptr;
    return pages;
}
} // namespace

// Read in the constructor of TLineReportPagePrinter, so it must be set before that object is
// created; setting it later does not redirect a report already under way.
void SetLineReportPageCapture(TkxPreparedPages* pages) { PageCapture() = pages; }
TkxPreparedPages* LineReportPageCapture() { return PageCapture(); }

// An empty function switches the opening off; EndDoc tests for that before calling.
void SetPdfOpenHandler(std::function<void(const QString&)> handler) { PdfOpenHandler() = std::move(handler); }

// ---------------------------------------------------------------------------

// Widths of texts, per font. Shaping a text is most of what drawing it
// costs, and a left-aligned text is cut with an ellipsis when it does not
// fit: measuring every text for that would shape it twice. A text of
// Latin-1 characters whose characters' advances, plus a margin for kerning
// and rounding, fit is not measured at all; the others are measured once
// per font and text (most texts that come back in a report are group
// captions and codes).
struct TReportEnginePrinterBase::TTextWidths {
    struct FontWidths {
        QFont Font;
        std::array<int, 256> Advance{};
        int Margin = 0; // per character
        QHash<QString, int> Measured;
    };
    std::vector<FontWidths> Fonts;

    // The reference points into the Fonts vector, so a later call with another font, which may add
    // or erase an entry, can invalidate it. Callers use it while one font is current.
    FontWidths& For(const QFont& font, const QFontMetrics& fm)
    {
        for (FontWidths& f : Fonts)
            if (f.Font == font) return f;
        // A report draws with a few fonts.
        if (Fonts.size() >= 16) Fonts.erase(Fonts.begin());
        FontWidths& f = Fonts.emplace_back();
        f.Font = font;
        for (int c = 0; c < 256; ++c) f.Advance[static_cast<size_t>(c)] = fm.horizontalAdvance(QChar(c));
        // A twentieth of the font height, rounded up and at least 1: height 20 gives 1, height 21
        // gives 2, height 50 gives 3.
        f.Margin = std::max(1, (fm.height() + 19) / 20);
        return f;
    }
};

namespace {
// Texts measured per font before the remembered widths are forgotten.
constexpr qsizetype kMaxMeasuredTexts = 4096;
} // namespace

TReportEnginePrinterBase::TReportEnginePrinterBase(TReportEnginePrinterKind kind, const QString& pdfFileName)
    : m_kind(kind), m_fileName(pdfFileName), m_widths(std::make_unique<TTextWidths>())
{
    m_font.Name = QStringLiteral("Arial");
}

TReportEnginePrinterBase::~TReportEnginePrinterBase()
{
    // The painter must be ended while its device still exists, and the device members are
    // destroyed after this body. When EndDoc was not called, the pending picture is not added and
    // the PDF is not opened.
    if (m_painter && m_painter->isActive()) m_painter->end();
}

QFont TReportEnginePrinterBase::QtFont(const TReportFont& f) const { return ToQFont(f); }

int TReportEnginePrinterBase::ScaleX(int units) const
{
    // Report units are 1/96 inch, and adding 48 rounds to the nearest pixel: at 600 dpi, 1 unit
    // gives (600 + 48) / 96 = 6 and 2 units give (1200 + 48) / 96 = 13. The 64-bit product cannot
    // overflow.
    return static_cast<int>((static_cast<int64_t>(units) * m_resX + 48) / 96);
}

int TReportEnginePrinterBase::ScaleY(int units) const
{
    return static_cast<int>((static_cast<int64_t>(units) * m_resY + 48) / 96);
}

void TReportEnginePrinterBase::BeginDoc()
{
    const QPageLayout::Orientation orientation = Settings.Orientation == TReportOrientation::Landscape
                                                     ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait;
    QPaintDevice* device = nullptr;
    if (m_kind == TReportEnginePrinterKind::Pages) {
        if (!Pages) throw ELineReport(QStringLiteral("No se puede preparar la vista preliminar del informe."));
        m_picture = std::make_unique<QPicture>();
        const int dpi = m_picture->logicalDpiX();
        Pages->Clear();
        Pages->SetResolution(dpi);
        Pages->Title = m_title;
        QSizeF points = QPageSize(QPageSize::A4).size(QPageSize::Point);
        if (orientation == QPageLayout::Landscape) points.transpose();
        // Points are 1/72 inch. A4 is 595 x 842 points, so at 96 dpi the page becomes 793 x 1123
        // pixels; landscape swaps the two sides beforehand.
        m_pagePixels = QSize(qRound(points.width() * dpi / 72.0), qRound(points.height() * dpi / 72.0));
        device = m_picture.get();
    } else if (m_kind == TReportEnginePrinterKind::PDF) {
        m_pdf = std::make_unique<QPdfWriter>(m_fileName);
        m_pdf->setResolution(kPdfResolution);
        // The device margins are zero because the margins in Settings are added by StartPage and
        // LineRect; a margin here would be counted twice.
        m_pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
        m_pdf->setTitle(m_title);
        m_pdf->setCreator(Creator);
        m_pdf->setDocumentXmpMetadata(PdfMetadata(m_title, Author, Creator));
        device = m_pdf.get();
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!SelectedPrinterName().isEmpty()) m_printer->setPrinterName(SelectedPrinterName());
        m_printer->setPageOrientation(orientation);
        // Puts the origin at the corner of the paper instead of the printable area, so the margins
        // in Settings mean the same as in the PDF.
        m_printer->setFullPage(true);
        m_printer->setDocName(m_title);
        m_printer->setCopyCount(std::max(1, Settings.Copies));
        device = m_printer.get();
    }
    m_painter = std::make_unique<QPainter>();
    // m_printing is still unset when this throws, so an EndDoc that follows returns at once and
    // does not open a file that was not written.
    if (!m_painter->begin(device)) throw ELineReport(OpenFailureText());
    m_printing = true;
    // Must precede StartPage: the margins are scaled with these values, and the page header is
    // drawn from inside that call. m_printing is set above for the same reason, as
    // ComputeLineHeight gives 0 without it.
    m_resX = device->logicalDpiX();
    m_resY = device->logicalDpiY();
    X = Y = 0;
    m_lineHeight = 0;
    m_pageNumber = 0;
    StartPage();
}

void TReportEnginePrinterBase::EndDoc()
{
    if (!m_printing) return;
    // Cleared first, so a second EndDoc does nothing.
    m_printing = false;
    // The order matters: the painter ends before its device goes away, and the last picture is
    // complete only once its painter has ended.
    if (m_painter) m_painter->end();
    m_painter.reset();
    EndPicture();
    m_pdf.reset();
    m_printer.reset();
    // Comes after m_pdf.reset(), which closes the writer, so the handler gets a finished file.
    if (m_kind == TReportEnginePrinterKind::PDF && PdfOpenHandler()) PdfOpenHandler()(m_fileName);
}

void TReportEnginePrinterBase::NewPage()
{
    if (m_pdf) m_pdf->newPage();
    else if (m_printer) m_printer->newPage();
    else if (m_picture) {
        // A picture holds one page, so the painter is ended, the page is stored and a fresh
        // picture begun. begin() resets the painter's state, hence the font is carried over by
        // hand.
        const QFont font = m_painter->font();
        m_painter->end();
        EndPicture();
        m_picture = std::make_unique<QPicture>();
        m_painter->begin(m_picture.get());
        m_painter->setFont(font);
    }
    StartPage();
}

void TReportEnginePrinterBase::StartPage()
{
    // Tells NewLine that the pen already stands on the first line of the page, so the first call
    // does not skip a line.
    m_firstLine = true;
    ++m_pageNumber;
    Y = ScaleY(Settings.EffectiveMarginTop());
    X = ScaleX(Settings.EffectiveMarginLeft());
    if (m_painter) {
        m_painter->setFont(QtFont(m_font));
        ComputeLineHeight();
    }
    // Comes last because the callback draws the header and needs the position, font and line
    // height of the new page. It may move the pen and change the font.
    if (OnNewPage) OnNewPage();
}

void TReportEnginePrinterBase::ComputeLineHeight()
{
    if (!m_painter || !m_printing) {
        // Zero means not known yet; SetFont and NewLine take it as the sign to work the height out
        // again.
        m_lineHeight = 0;
        return;
    }
    const QFontMetrics fm(m_painter->font(), m_painter->device());
    // Measured for the painter's device, so the height is in its pixels, plus one report unit of
    // space between lines.
    m_lineHeight = fm.height() + ScaleY(1);
}

void TReportEnginePrinterBase::SetFont(const TReportFont& font)
{
    // The same font is skipped only while its line height is known, so a font set before BeginDoc
    // still gets its height later.
    if (font == m_font && m_lineHeight != 0) return;
    m_font = font;
    if (m_printing && m_painter) {
        m_painter->setFont(QtFont(font));
        ComputeLineHeight();
    } else {
        // Without an open document there is nothing to measure with; StartPage applies m_font to
        // the painter once there is.
        m_lineHeight = 0;
    }
}

void TReportEnginePrinterBase::NewLine()
{
    X = ScaleX(Settings.EffectiveMarginLeft());
    if (m_lineHeight == 0) ComputeLineHeight();
    if (m_firstLine) {
        m_firstLine = false;
        return;
    }
    // Moves down by the height of the current font, so callers set the font of the coming line
    // before they call this.
    Y += m_lineHeight;
    if (Y > PageHeight() - ScaleY(Settings.EffectiveMarginBottom())) {
        // The page header may leave another font set, so the caller's is restored. The repeated
        // NewLine then steps below the header, or, when no header was drawn, just clears
        // m_firstLine and stays on the first line.
        const TReportFont saved = m_font;
        NewPage();
        SetFont(saved);
        NewLine();
    }
}

void TReportEnginePrinterBase::EndPicture()
{
    if (!m_picture || !Pages) return;
    // Converts the page back to points: 793 pixels at 96 dpi are 594.75 points. For a PDF or a
    // printer there is no picture, and the test above makes the call harmless.
    Pages->AddPage(*m_picture, QSizeF(m_pagePixels) * 72.0 / Pages->Resolution());
    m_picture.reset();
}

int TReportEnginePrinterBase::PageWidth() const
{
    // A QPicture reports the bounds of what has been drawn so far, not a paper size, so the size
    // worked out in BeginDoc is used.
    if (m_kind == TReportEnginePrinterKind::Pages) return m_pagePixels.width();
    return m_painter && m_painter->device() ? m_painter->device()->width() : 0;
}

int TReportEnginePrinterBase::PageHeight() const
{
    if (m_kind == TReportEnginePrinterKind::Pages) return m_pagePixels.height();
    return m_painter && m_painter->device() ? m_painter->device()->height() : 0;
}

QRect TReportEnginePrinterBase::LineRect() const
{
    const int left = ScaleX(Settings.EffectiveMarginLeft());
    const int right = PageWidth() - ScaleX(Settings.EffectiveMarginRight());
    // QRect corners are inclusive, hence the -1: left 10 and right 110 give a rectangle 100 pixels
    // wide.
    return QRect(QPoint(left, Y), QPoint(right - 1, Y + m_lineHeight - 1));
}

int TReportEnginePrinterBase::TextWidth(const QString& text)
{
    if (!m_painter || text.isEmpty()) return 0;
    const QFontMetrics fm(m_painter->font(), m_painter->device());
    TTextWidths::FontWidths& f = m_widths->For(m_painter->font(), fm);
    const auto found = f.Measured.constFind(text);
    if (found != f.Measured.constEnd()) return found.value();
    // The whole table is dropped when full; texts still in use are measured once more and come
    // back.
    if (f.Measured.size() >= kMaxMeasuredTexts) f.Measured.clear();
    const int width = fm.horizontalAdvance(text);
    f.Measured.insert(text, width);
    return width;
}

bool TReportEnginePrinterBase::TextFits(const QString& text, int width)
{
    if (!m_painter) return true;
    const QFontMetrics fm(m_painter->font(), m_painter->device());
    const TTextWidths::FontWidths& f = m_widths->For(m_painter->font(), fm);
    int64_t most = 0;
    for (const QChar c : text) {
        // Characters above U+00FF have no entry in the advance table, so the text is measured
        // exactly.
        if (c.unicode() > 0xFF) return TextWidth(text) <= width;
        most += f.Advance[c.unicode()] + f.Margin;
    }
    // The sum is a generous estimate, so staying within the width settles it; a larger sum proves
    // nothing and is followed by a real measurement. With ten characters of advance 50 and margin
    // 3, the sum is 530 and a width of 540 needs no measuring.
    return most <= width || TextWidth(text) <= width;
}

void TReportEnginePrinterBase::DrawText(QRect rect, int indent, bool multiLine, TReportAlignment alignment,
                                        const QString& text, int topOffset)
{
    if (text.isEmpty() || !m_painter) return;
    QPainter& p = *m_painter;
    p.setPen(ToQColor(m_font.Color));
    const QFontMetrics fm(p.font(), p.device());
    const Qt::Alignment h = HAlign(alignment);
    // The indent moves the edge the text leans on; centred text ignores it.
    if (alignment == TReportAlignment::Left) rect.setLeft(rect.left() + indent);
    else if (alignment == TReportAlignment::Right) rect.setRight(rect.right() - indent);
    rect.setTop(rect.top() + topOffset);
    if (!multiLine) {
        QString shown = text;
        // Left-aligned text is the kind that gets an ellipsis; right-aligned and centred text is
        // drawn whole and may pass the edges, since clipping is off.
        if (alignment == TReportAlignment::Left && !TextFits(text, rect.width()))
            shown = fm.elidedText(text, Qt::ElideRight, rect.width());
        p.drawText(rect, static_cast<int>(h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), shown);
        return;
    }
    // Multi-line text is aligned to the bottom, so raising the edge keeps it off a rule drawn
    // along the bottom of the box.
    rect.setBottom(rect.bottom() - (m_kind == TReportEnginePrinterKind::Printer ? 6 : 2));
    QString shown = text;
    int flags = static_cast<int>(h | Qt::AlignBottom | Qt::TextDontClip);
    // A text without blanks offers no place to wrap, so each of its lines is shortened separately.
    // One with blanks is first measured unwrapped in a very large box and wraps only when its
    // widest line exceeds the width.
    if (!text.contains(u' ')) {
        if (alignment == TReportAlignment::Left) {
            QStringList lines = text.split(u'\n');
            for (QString& line : lines)
                if (fm.horizontalAdvance(line) > rect.width()) line = fm.elidedText(line, Qt::ElideRight, rect.width());
            shown = lines.join(u'\n');
        }
    } else {
        const QRect needed = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
        if (needed.width() > rect.width()) flags |= Qt::TextWordWrap;
    }
    p.drawText(rect, flags, shown);
}

void TReportEnginePrinterBase::DrawUnderline(const QRect& rect, bool atBottom, int penWidth,
                                             TReportEngineUnderlineStyle style)
{
    if (!m_painter || style == TReportEngineUnderlineStyle::usNone) return;
    QPainter& p = *m_painter;
    p.setPen(QPen(ToQColor(m_font.Color), penWidth));
    const int y = atBottom ? rect.bottom() : rect.top();
    switch (style) {
    case TReportEngineUnderlineStyle::usSingle: p.drawLine(rect.left(), y, rect.right(), y); break;
    case TReportEngineUnderlineStyle::usDouble: {
        p.drawLine(rect.left(), y, rect.right(), y);
        // The second rule goes towards the inside of the rectangle: above the first at the bottom,
        // below it at the top.
        const int y2 = atBottom ? y - ScaleY(2) : y + ScaleY(2);
        p.drawLine(rect.left(), y2, rect.right(), y2);
        break;
    }
    // Starts a little to the right of the cell's edge, so the rules of neighbouring columns do not
    // join into one line.
    case TReportEngineUnderlineStyle::usTotal: p.drawLine(rect.left() + ScaleY(5), y, rect.right(), y); break;
    case TReportEngineUnderlineStyle::usNone: break;
    }
}

bool TReportEnginePrinterBase::Aborted() const
{
    if (m_printer) return m_printer->printerState() == QPrinter::Aborted;
    // Without a printer to ask, a painter that is no longer active during printing counts as
    // aborted. After EndDoc m_printing is false, and so is the result.
    return m_printing && (!m_painter || !m_painter->isActive());
}

void TReportEnginePrinterBase::SetTitle(const QString& title)
{
    m_title = title;
    if (m_pdf) m_pdf->setTitle(title);
    if (m_printer) m_printer->setDocName(title);
}

QString TReportEnginePrinterBase::OpenFailureText() const
{
    if (m_kind == TReportEnginePrinterKind::PDF)
        return QStringLiteral("No se puede crear el archivo PDF \"%1\". Compruebe que la carpeta existe y que puede "
                              "escribir en ella.")
            .arg(QDir::toNativeSeparators(m_fileName));
    const QString printer = OutputName();
    // An empty name means that none was chosen and the system has no default, which calls for a
    // different message than a printer that fails.
    if (printer.isEmpty()) return NoPrinterInstalledText();
    return QStringLiteral("No se puede imprimir en la impresora \"%1\".").arg(printer);
}

QString NoPrinterInstalledText()
{
    return QStringLiteral("No hay ninguna impresora instalada. Puede ver el informe en pantalla o guardarlo en PDF.");
}

QString TReportEnginePrinterBase::OutputName() const
{
    if (m_kind == TReportEnginePrinterKind::PDF) return m_fileName;
    if (m_kind == TReportEnginePrinterKind::Pages) return QStringLiteral("Vista Preliminar");
    if (!SelectedPrinterName().isEmpty()) return SelectedPrinterName();
    return QPrinterInfo::defaultPrinterName();
}

void TReportEnginePrinterBase::SetFileName(const QString& fileName)
{
    // The name is read when BeginDoc creates the writer, so a change made after that does not move
    // the file being written.
    if (m_kind == TReportEnginePrinterKind::PDF) m_fileName = fileName;
}

// ---------------------------------------------------------------------------

TLineReportPagePrinter::TLineReportPagePrinter(TCustomLineReport& report) : m_report(report)
{
    // PDF output goes first: a capture that is set does not divert a report meant for a file.
    if (report.Output() == TLineReportOutput::roPDF)
        m_writer = std::make_unique<TReportEnginePDFPrinter>(report.ExportFileSettings.FileName());
    else if (LineReportPageCapture()) {
        m_writer = std::make_unique<TReportEnginePrinterBase>(TReportEnginePrinterKind::Pages);
        m_writer->Pages = LineReportPageCapture();
    } else
        m_writer = std::make_unique<TReportEnginePrinter>();
    // The callback captures this; m_writer belongs to this object, so the callback does not
    // outlive it.
    m_writer->OnNewPage = [this] { m_report.PrintPageHeader(); };
    m_writer->SetTitle(report.ReportTitle + QStringLiteral(" - ") + TCustomLineReport::ApplicationTitle());
    m_writer->SetFont(report.Font);
    // BeginDoc reads these values when it creates the device, so they have to be in place before
    // it. Of the margins, just the left one comes from the report; the others keep the writer's
    // own settings.
    m_writer->Settings.Orientation = report.PrinterSettings.Orientation;
    m_writer->Settings.MarginLeft = report.PrinterSettings.MarginLeft;
    m_writer->Settings.Copies = report.PrinterSettings.Copies;
    m_writer->Author = TCustomLineReport::ApplicationTitle() + QStringLiteral(" - ") + Session().CurrentUserName;
    m_writer->Creator = QCoreApplication::applicationName();
}

TLineReportPagePrinter::~TLineReportPagePrinter() = default;

void TLineReportPagePrinter::BeginDoc() { m_writer->BeginDoc(); }
void TLineReportPagePrinter::EndDoc() { m_writer->EndDoc(); }

void TLineReportPagePrinter::PrintTitles()
{
    TReportEnginePrinterBase& w = *m_writer;
    for (auto& t : m_report.Titles()) {
        if (!t->Visible) continue;
        w.SetFont(t->Font());
        w.NewLine();
        w.DrawText(w.LineRect(), 0, false, t->Alignment, t->Caption, 0);
        const QString right = m_report.TitleRightText(*t, w.PageNumber());
        // Drawn on the same line as the caption; the three blanks keep it clear of the right
        // margin.
        if (!right.isEmpty()) w.DrawText(w.LineRect(), 0, false, TReportAlignment::Right, right + QStringLiteral("   "), 0);
    }
    w.SetFont(m_report.Font);
    w.NewLine();
}

void TLineReportPagePrinter::PrintColumnTitles()
{
    TReportEnginePrinterBase& w = *m_writer;
    w.SetFont(m_report.FontTitleCols);
    w.NewLine();
    for (TLineReportCol* c : m_report.VisibleColumns()) {
        w.SetFont(c->Title().Font());
        // Two lines high and 2 units narrower than the column on both sides, which leaves a gap
        // between the rules under neighbouring headings.
        const QRect box(QPoint(w.X + w.ScaleX(2), w.Y), QPoint(w.X + w.ScaleX(c->Width() - 2), w.Y + 2 * w.LineHeight()));
        QString caption = c->Title().Caption();
        // A "|" in the caption marks the line break: "Precio|Unidad" takes two lines.
        caption.replace(u'|', u'\n');
        w.DrawText(box, 0, true, c->Title().Alignment(), caption, 0);
        w.DrawUnderline(box, true, w.ScaleY(1), TReportEngineUnderlineStyle::usSingle);
        w.X += w.ScaleX(c->Width());
    }
    // Two steps pass the two-line box, the first by the height of the last heading's font, the
    // second by that of the report's font. They also return X to the left margin.
    w.NewLine();
    w.SetFont(m_report.Font);
    w.NewLine();
}

void TLineReportPagePrinter::PrintCell(TLineReportCol& c, const QString& text, bool fill, bool shaded)
{
    TReportEnginePrinterBase& w = *m_writer;
    const QRect cell(w.X, w.Y, w.ScaleX(c.Width()), w.LineHeight());
    TReportFont font = c.Font();
    // RedValues 1 turns negative values red, 2 turns any value other than zero red: with -5 both
    // apply, with 5 only the second, with 0 neither.
    if ((c.RedValues == 1 && c.IsNegative()) || (c.RedValues == 2 && !c.IsZero())) font.Color = clReportRed;
    w.SetFont(font);
    if (fill && !shaded && c.Color() != clReportWhite) w.Canvas()->fillRect(cell, ToQColor(c.Color()));
    if (c.Assigned()) {
        w.DrawText(cell, w.ScaleX(3), false, c.Alignment(), text, w.ScaleX(1));
        w.SetFont(m_report.Font);
    }
    // Advances even when nothing was drawn, so the next cell stays under its own heading. Y is not
    // touched; the line break is up to the caller.
    w.X += w.ScaleX(c.Width());
}

void TLineReportPagePrinter::PrintDetailLine()
{
    if (m_report.OnlyTotals) return;
    TReportEnginePrinterBase& w = *m_writer;
    bool shaded = false;
    if (m_report.Oblong) {
        shaded = m_report.NextOblongShaded();
        if (shaded) {
            // The shading is painted before the cells and across their total width.
            // PrintDetailLine then passes fill as false in Oblong mode, so column colours do not
            // cover it.
            const QRect line(w.X, w.Y, w.ScaleX(m_report.TotalWidth()), w.LineHeight());
            w.Canvas()->fillRect(line, ToQColor(m_report.OblongColor));
        }
    }
    for (TLineReportCol* c : m_report.VisibleColumns()) PrintCell(*c, c->LineText(), !m_report.Oblong, shaded);
}

void TLineReportPagePrinter::PrintBandLine(TLineReportBand& band)
{
    TReportEnginePrinterBase& w = *m_writer;
    const bool summary =
        band.Style() == TLineBandStyle::bsSummary || band.Style() == TLineBandStyle::bsSummaryEndReport;
    if (m_report.OnlyTotals && !summary) return;
    // A double rule at the bottom places its second line inside the box, so the text moves up by
    // the usual offset to make room.
    const int topOffset = band.UnderlineStyle == TReportEngineUnderlineStyle::usDouble &&
                                  band.UnderlinePos == TReportEngineUnderlinePos::upBottom
                              ? 0
                              : w.ScaleX(1);
    w.SetFont(band.Font());
    // Taken after the band's font is set, because the height of the rectangle is that font's line
    // height.
    const QRect line = w.LineRect();
    int width = 0;
    if (summary) {
        width = w.ScaleX(m_report.LeadingWidth());
    } else {
        width = w.ScaleX(m_report.TotalWidth());
        // The box grows to the measured text, so a long band is not cut with an ellipsis: for a
        // total width of 800 and a text of 950 it becomes 950. The cheaper TextFits goes first to
        // avoid most measurements.
        if (!w.TextFits(band.Text, width)) width = std::max(width, w.TextWidth(band.Text));
    }
    const QRect box(line.left(), line.top(), width, line.height());
    w.DrawText(box, 0, false, band.Alignment, band.Text, topOffset);
    const bool atBottom = band.UnderlinePos == TReportEngineUnderlinePos::upBottom;
    w.SetFont(m_report.Font);
    if (summary) {
        for (TLineReportCol* c : m_report.VisibleColumns()) {
            // PrintCell moves X on, so the left edge is kept for the rule drawn after it.
            const int x = w.X;
            PrintCell(*c, c->SummaryText(), false, false);
            if (band.UnderlineStyle == TReportEngineUnderlineStyle::usTotal && !m_report.OnlyTotals &&
                c->Summary != TLineSummaryOperation::soNone) {
                const QRect cell(x, w.Y, w.ScaleX(c->Width()), w.LineHeight());
                w.DrawUnderline(cell, atBottom, w.ScaleY(1), TReportEngineUnderlineStyle::usTotal);
            }
        }
    }
    if (band.UnderlineStyle == TReportEngineUnderlineStyle::usSingle ||
        band.UnderlineStyle == TReportEngineUnderlineStyle::usDouble) {
        // DrawUnderline takes its colour from the current font, so the band's font is set again
        // for the rule and the report's font restored afterwards.
        w.SetFont(band.Font());
        w.DrawUnderline(box, atBottom, w.ScaleY(1), band.UnderlineStyle);
        w.SetFont(m_report.Font);
    }
}
