// The page writer of the line-report engine: printed output on a printer
// (QPrinter) or a PDF document (QPdfWriter), and the page layout of a line
// report drawn with it: page header with the title lines and the column
// titles, detail lines, band lines with their summary values and
// underlines, page breaks and margins. Lengths given to the writer are in
// 1/96 inch; ScaleX / ScaleY turn them into device pixels.
#pragma once

#include "framework/reports/ReportEngine.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QPdfWriter;

// Pages: drawn into prepared pages (pictures) for a preview.
enum class TReportEnginePrinterKind { Printer, PDF, Pages };
class TkxPreparedPages;
class QPicture;

class TReportEnginePrinterBase {
public:
    TReportEnginePrinterBase(TReportEnginePrinterKind kind, const QString& pdfFileName = QString());
    virtual ~TReportEnginePrinterBase();

    TReportEnginePrinterKind Kind() const { return m_kind; }
    TReportEnginePrinterSettings Settings;
    // Raised at the start of every page.
    std::function<void()> OnNewPage;

    virtual void BeginDoc();
    virtual void EndDoc();
    virtual void NewPage();
    virtual void NewLine();
    void StartPage();
    void SetFont(const TReportFont& font);
    const TReportFont& CurrentFont() const { return m_font; }
    QRect LineRect() const;
    // Draws a text in a rectangle; see the unit's notes for the rules.
    void DrawText(QRect rect, int indent, bool multiLine, TReportAlignment alignment, const QString& text,
                  int topOffset);
    void DrawUnderline(const QRect& rect, bool atBottom, int penWidth, TReportEngineUnderlineStyle style);
    int ScaleX(int units) const;
    int ScaleY(int units) const;
    QPainter* Canvas() const { return m_painter.get(); }
    bool Aborted() const;
    int PageNumber() const { return m_pageNumber; }
    bool Printing() const { return m_printing; }
    void SetTitle(const QString& title);
    QString OutputName() const;
    // Why BeginDoc could not open the output: the PDF file or the printer
    // named, or that no printer is installed.
    QString OpenFailureText() const;
    void SetFileName(const QString& fileName);
    int LineHeight() const { return m_lineHeight; }
    // The width of a text in the current font (measured once per font and
    // text), and whether it fits in a width (measured only when its
    // characters' widths do not tell).
    int TextWidth(const QString& text);
    bool TextFits(const QString& text, int width);
    int X = 0, Y = 0;
    int PageWidth() const;
    int PageHeight() const;
    // The PDF document information: the application title and user as
    // author, the program as creator.
    QString Author, Creator;
    // The pages a Pages writer draws into (not owned).
    TkxPreparedPages* Pages = nullptr;

private:
    struct TTextWidths;
    void EndPicture();
    void ComputeLineHeight();
    QFont QtFont(const TReportFont& font) const;

    TReportEnginePrinterKind m_kind;
    QString m_fileName, m_title;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPdfWriter> m_pdf;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPicture> m_picture;
    QSize m_pagePixels;
    TReportFont m_font;
    int m_lineHeight = 0;
    bool m_firstLine = true;
    bool m_printing = false;
    int m_resX = 96, m_resY = 96;
    int m_pageNumber = 0;
    std::unique_ptr<TTextWidths> m_widths;
};

class TReportEnginePrinter : public TReportEnginePrinterBase {
public:
    TReportEnginePrinter() : TReportEnginePrinterBase(TReportEnginePrinterKind::Printer) {}
};

class TReportEnginePDFPrinter : public TReportEnginePrinterBase {
public:
    explicit TReportEnginePDFPrinter(const QString& fileName)
        : TReportEnginePrinterBase(TReportEnginePrinterKind::PDF, fileName)
    {
    }
};

// The engine's page writer over a TReportEnginePrinterBase: what a line
// report prints on each page.
class TLineReportPagePrinter : public TLineReportPageWriter {
public:
    explicit TLineReportPagePrinter(TCustomLineReport& report);
    ~TLineReportPagePrinter() override;
    void BeginDoc() override;
    void EndDoc() override;
    void NewLine() override { m_writer->NewLine(); }
    void NewPage() override { m_writer->NewPage(); }
    void PrintTitles() override;
    void PrintColumnTitles() override;
    void PrintDetailLine() override;
    void PrintBandLine(TLineReportBand& band) override;
    bool Aborted() const override { return m_writer->Aborted(); }
    bool Printing() const override { return m_writer->Printing(); }
    int PageNumber() const override { return m_writer->PageNumber(); }
    QString OutputName() const override { return m_writer->OutputName(); }
    TReportEnginePrinterBase& Writer() { return *m_writer; }

private:
    void PrintCell(TLineReportCol& column, const QString& text, bool fill, bool shaded);

    TCustomLineReport& m_report;
    std::unique_ptr<TReportEnginePrinterBase> m_writer;
};

// While pages are set, the printed output of line reports is drawn into
// them instead of going to the printer (PDF output is not affected).
void SetLineReportPageCapture(TkxPreparedPages* pages);
TkxPreparedPages* LineReportPageCapture();

// Opens a finished PDF document for the user (installed by the program;
// nothing happens while none is set).
void SetPdfOpenHandler(std::function<void(const QString& fileName)> handler);

// "No hay ninguna impresora instalada. Puede ver el informe en pantalla o
// guardarlo en PDF."
QString NoPrinterInstalledText();

// The printer the last print dialog chose; printed output goes to it (empty:
// the system's default printer).
QString& SelectedPrinterName();
