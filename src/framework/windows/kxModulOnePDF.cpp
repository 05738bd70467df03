/*
 * Shows and manages the single PDF linked to a record. OpenPDF sets the folder and file path that
 * the menu actions and mouse clicks then work on. While no path is set, those actions return
 * without doing anything. Whether a PDF is attached is not stored: each method asks the disk, and
 * RefreshDisplay turns the answer into icon, name and enabled state, so it has to run after a
 * change to the path or the file. Clicks on the panel and its labels arrive through eventFilter,
 * which opens or attaches.
 */
#include "framework/windows/kxModulOnePDF.h"

#include "framework/data/kxExecut.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The PDF icon: a page with a folded corner and "PDF" on a band, in red or
// in grey.
QPixmap PdfIcon(bool coloured)
{
    // The page outline cuts its top right corner from (28,1) to (37,10). The band starts at x 0,
    // two pixels left of the page edge, and ends before the right edge, so it looks stuck onto the
    // page.
    QPixmap pixmap(40, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor band = coloured ? QColor(0xD0, 0x20, 0x20) : QColor(0xA0, 0xA0, 0xA0);
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.setBrush(Qt::white);
    QPolygon page;
    page << QPoint(2, 1) << QPoint(28, 1) << QPoint(37, 10) << QPoint(37, 46) << QPoint(2, 46);
    p.drawPolygon(page);
    p.fillRect(QRect(0, 26, 34, 13), band);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 26, 34, 13), Qt::AlignCenter, QStringLiteral("PDF"));
    return pixmap;
}

}  // namespace

const QString& TkxFormOnePDF::OriginKey()
{
    // A function-local static is built on the first call, so the returned reference stays valid
    // for later callers.
    static const QString key = QStringLiteral("\\Software\\VAVAZ\\PDF");
    return key;
}

TkxFormOnePDF::TkxFormOnePDF(QObject* caller, bool embedded) : TkxModuleDBForm(caller, embedded)
{
    SetTitle(QStringLiteral("PDF Vinculado"));
    BottomBar()->show();
    SetReadOnly(1);
    // Qt paints a child widget's own Window colour only with autoFillBackground on; without it the
    // grey here and the white of the panel below would not show.
    ClientArea()->setAutoFillBackground(true);
    QPalette pal = ClientArea()->palette();
    pal.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    ClientArea()->setPalette(pal);

    auto* outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(8, 8, 8, 8);
    m_panel = new QWidget(ClientArea());
    m_panel->setObjectName(QStringLiteral("panPDF"));
    m_panel->setAutoFillBackground(true);
    QPalette white = m_panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(white);
    m_panel->setCursor(Qt::PointingHandCursor);
    m_panel->installEventFilter(this);
    outer->addWidget(m_panel);
    auto* layout = new QHBoxLayout(m_panel);
    m_imgPDF = new QLabel(m_panel);
    m_imgPDF->setObjectName(QStringLiteral("imgPDF"));
    m_imgPDF->setPixmap(PdfIcon(true));
    m_imgPDF->installEventFilter(this);
    m_imgPDFBW = new QLabel(m_panel);
    m_imgPDFBW->setObjectName(QStringLiteral("imgPDFBW"));
    m_imgPDFBW->setPixmap(PdfIcon(false));
    m_imgPDFBW->installEventFilter(this);
    m_lblPDFDoc = new QLabel(m_panel);
    m_lblPDFDoc->setObjectName(QStringLiteral("lblPDFDoc"));
    // Plain text keeps a file name containing markup, such as "<b>", from being rendered as rich
    // text.
    m_lblPDFDoc->setTextFormat(Qt::PlainText);
    m_lblPDFDoc->setAttribute(Qt::WA_Hover);
    m_lblPDFDoc->installEventFilter(this);
    layout->addWidget(m_imgPDF);
    layout->addWidget(m_imgPDFBW);
    layout->addWidget(m_lblPDFDoc, 1);

    QMenu* menu = AddMenu(QStringLiteral("PDF"), QStringLiteral("mnuPDF"));
    // The only action kept in a member, because RefreshDisplay switches it on and off with the
    // presence of the file.
    actAbrir = AddAction(QStringLiteral("Abrir"), menu, 0, QStringLiteral("actAbrir"), QString(), [this] { OpenFile(); });
    AddAction(QStringLiteral("Adjuntar..."), menu, 0, QStringLiteral("actAdjuntar"), QString(), [this] { Attach(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Eliminar..."), menu, 0, QStringLiteral("actEliminarPDF"), QString(), [this] { DeleteFile(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Abrir Carpeta"), menu, 0, QStringLiteral("actAbrirCarpeta"), QString(), [this] { OpenFolder(); });
    // Comes last because it uses the three labels and actAbrir created above. With no path set yet
    // it shows the grey icon.
    RefreshDisplay();
}

TkxFormOnePDF::~TkxFormOnePDF() = default;

void TkxFormOnePDF::OpenPDF(const QString& relativeFolder, const QString& fileName)
{
    m_folder = LinkedFolderPath(relativeFolder);
    // The caller passes the name without extension: "F100" becomes "F100.pdf".
    m_file = LinkedFilePath(relativeFolder, fileName + QStringLiteral(".pdf"));
    RefreshDisplay();
    if (QFileInfo::exists(m_file))
        OpenFile();
    else
        Attach();
}

void TkxFormOnePDF::RefreshDisplay()
{
    // Sets the state for no file first and reverses it only if the file is found, so nothing of
    // the previous record remains on display.
    m_lblPDFDoc->clear();
    m_lblPDFDoc->setToolTip(QString());
    actAbrir->setEnabled(false);
    m_imgPDF->hide();
    m_imgPDFBW->show();
    if (!m_file.isEmpty() && QFileInfo::exists(m_file)) {
        m_lblPDFDoc->setText(QFileInfo(m_file).fileName());
        m_lblPDFDoc->setToolTip(m_file);
        actAbrir->setEnabled(true);
        m_imgPDFBW->hide();
        m_imgPDF->show();
    }
}

void TkxFormOnePDF::OpenFile()
{
    // The disk is asked again because the file may have gone since the last refresh.
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExecuteLink(int(TkxLinkKind::lkDocument), m_file);
    QApplication::restoreOverrideCursor();
}

void TkxFormOnePDF::Attach()
{
    if (m_file.isEmpty()) return;
    TkxApplicationRegistry registry(OriginKey());
    const QString start = registry.ReadString(QStringLiteral("CarpetaOrigen"));
    QString chosen;
    if (RunOpenDialog)
        chosen = RunOpenDialog(start);
    else
        chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Adjuntar Archivo PDF"), start,
                                              QStringLiteral("pdf (*.pdf)"));
    if (chosen.isEmpty()) return;
    // Created only after a file was chosen, so cancelling leaves no empty folder behind.
    // QFile::copy does not create missing directories.
    QDir().mkpath(m_folder);
    // An existing file is replaced without a question.
    if (QFileInfo::exists(m_file) && QFileInfo(chosen).canonicalFilePath() != QFileInfo(m_file).canonicalFilePath())
        QFile::remove(m_file);
    // QFile::copy refuses to overwrite, hence the removal before it. If the user picks the
    // attached file itself, both canonical paths are equal: it is not removed, the copy is skipped
    // and the file is simply opened.
    if (!QFile::exists(m_file) && !QFile::copy(chosen, m_file)) {
        ShowError(QStringLiteral("No se pudo copiar el archivo ") + chosen + QStringLiteral(" a ") + m_file);
        RefreshDisplay();
        return;
    }
    RefreshDisplay();
    // Reached only when the copy did not fail, so a cancelled or failed attach keeps the
    // remembered folder. For "C:/a/b.pdf" the value stored is "C:/a".
    registry.WriteString(QStringLiteral("CarpetaOrigen"), QFileInfo(chosen).absolutePath());
    OpenFile();
}

void TkxFormOnePDF::DeleteFile()
{
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) return;
    if (!ConfirmYesNo(QStringLiteral("¿Borrar Archivo ") + m_file + QStringLiteral("?"))) return;
    QFile::remove(m_file);
    // Reads the disk again, so a file that could not be removed keeps its name and red icon.
    RefreshDisplay();
}

void TkxFormOnePDF::OpenFolder()
{
    if (m_folder.isEmpty()) return;
    // Makes sure there is a folder to show even before the first PDF is attached.
    QDir().mkpath(m_folder);
    ShellExecuteChecked(QStringLiteral("explore"), m_folder, QString(), true, 1);
}

bool TkxFormOnePDF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lblPDFDoc) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont f = m_lblPDFDoc->font();
            f.setUnderline(event->type() == QEvent::Enter);
            m_lblPDFDoc->setFont(f);
        }
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool shown = !m_file.isEmpty() && QFileInfo::exists(m_file);
        if (watched == m_lblPDFDoc || watched == m_imgPDF) {
            OpenFile();
            // Returning true ends the event here. Otherwise Qt would offer a release the label
            // ignores to its parent, and the m_panel branch would act on the same click a second
            // time.
            return true;
        }
        if (watched == m_imgPDFBW) {
            Attach();
            return true;
        }
        if (watched == m_panel) {
            // A click beside the labels does whichever action fits: open with a file present,
            // attach without one.
            shown ? OpenFile() : Attach();
            return true;
        }
    }
    return TkxModuleDBForm::eventFilter(watched, event);
}
