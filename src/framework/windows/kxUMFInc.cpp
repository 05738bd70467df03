/*
 * Shows incidences, or plain lines of text, in a read-only rich text view with print and accept
 * commands on the bottom bar. A caller fills the window with SetIncidences or SetLinesText, sets
 * the caption prefix and then shows it modally; the prefix enters the title in PrepareShow, so it
 * has to be set before that. Both fillers clear the view first, so the later call decides the
 * text. InstallIncidenceHooks registers the window class and sets the hooks through which other
 * code reaches this window, the status bar text and the wait cursor.
 */
#include "framework/windows/kxUMFInc.h"

#include "framework/data/kxIncidences.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

namespace {

const QString kIncidencesCaption = QStringLiteral("Incidencias");
// The window's colour ($EAFFFF: blue EA, green and red FF).
const QColor kIncidencesColour(0xFF, 0xFF, 0xEA);

QWidget* IncidencesPanel(QWidget* parent, const QString& name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

} // namespace

// The list is borrowed: the window keeps the pointer after copying the text, so Incidences() is
// valid just as long as the caller's collection lives. The two fillers each set their own source
// field and leave the other as it was.
struct TkxIncidencesForm::Private {
    const TkxIncidenceCollection* list = nullptr;
    QString captionPrefix;
    QString linesText;
    QTextEdit* memo = nullptr;
    QLabel* image = nullptr;
    bool errorIcon = false;
};

TkxIncidencesForm::TkxIncidencesForm(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(new Private)
{
    setWindowTitle(kIncidencesCaption);
    resize(483, 343);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(12);
    setFont(font);
    // A child widget does not paint its Window colour by itself, so without this an embedded
    // window would show its parent's colour. The Base colour below is the one the text view paints
    // with.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kIncidencesColour);
    pal.setColor(QPalette::Base, kIncidencesColour);
    setPalette(pal);

    // Panel1 (lowered bevel) holding the picture strip, the text and the
    // bottom bevel.
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    auto* panel1 = new QFrame(ClientArea());
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Sunken);
    client->addWidget(panel1);
    auto* outer = new QVBoxLayout(panel1);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row, 1);

    QWidget* panel4 = IncidencesPanel(panel1, QStringLiteral("Panel4"));
    panel4->setFixedWidth(16);
    d->image = new QLabel(panel4);
    d->image->setObjectName(QStringLiteral("Image"));
    // SetIcon still gives the hidden label a pixmap, which Picture() hands out.
    d->image->hide();
    row->addWidget(panel4);

    QWidget* panel3 = IncidencesPanel(panel1, QStringLiteral("Panel3"));
    auto* inner = new QVBoxLayout(panel3);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    QWidget* panel2 = IncidencesPanel(panel3, QStringLiteral("Panel2"));
    panel2->setFixedHeight(10);
    inner->addWidget(panel2);
    d->memo = new QTextEdit(panel3);
    d->memo->setObjectName(QStringLiteral("Memo1"));
    d->memo->setReadOnly(true);
    d->memo->setFrameShape(QFrame::NoFrame);
    d->memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->memo->setAcceptRichText(true);
    QFont memoFont(QStringLiteral("Arial"));
    memoFont.setPixelSize(13);
    d->memo->setFont(memoFont);
    d->memo->document()->setDefaultFont(memoFont);
    d->memo->setPalette(pal);
    d->memo->viewport()->setAutoFillBackground(true);
    // Key presses go to the text view while it has the focus, so eventFilter must see them first
    // to catch Escape.
    d->memo->installEventFilter(this);
    inner->addWidget(d->memo, 1);
    row->addWidget(panel3, 1);

    auto* bevel1 = new QFrame(panel1);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameShape(QFrame::HLine);
    bevel1->setFrameShadow(QFrame::Sunken);
    bevel1->setFixedHeight(2);
    outer->addWidget(bevel1);

    BottomBar()->setVisible(true);
    EscapeCloses = true;
    QMenu* print = AddMenu(QStringLiteral("Imprimir"), QStringLiteral("mnuImprimir"));
    // The command hangs on the menu's own action, not on an entry inside the menu.
    connect(print->menuAction(), &QAction::triggered, this, [this] { PrintText(); });
    QMenu* ok = AddMenu(QStringLiteral("Conforme"), QStringLiteral("mnuConforme"));
    connect(ok->menuAction(), &QAction::triggered, this, [this] { close(); });
}

TkxIncidencesForm::~TkxIncidencesForm() = default;

QTextEdit* TkxIncidencesForm::Memo() const { return d->memo; }
QLabel* TkxIncidencesForm::Picture() const { return d->image; }
bool TkxIncidencesForm::ShowsErrorIcon() const { return d->errorIcon; }
const QString& TkxIncidencesForm::CaptionPrefix() const { return d->captionPrefix; }
const TkxIncidenceCollection* TkxIncidencesForm::Incidences() const { return d->list; }
const QString& TkxIncidencesForm::LinesText() const { return d->linesText; }

void TkxIncidencesForm::SetCaptionPrefix(const QString& text)
{
    d->captionPrefix = text;
}

// The flag is stored because a pixmap cannot be asked which icon it came from. No layout manages
// the label, so adjustSize has to fit it to the picture.
void TkxIncidencesForm::SetIcon(bool error)
{
    d->errorIcon = error;
    const QIcon icon = style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
    d->image->setPixmap(icon.pixmap(16, 16));
    d->image->adjustSize();
}

// An error or a warning becomes two paragraphs, heading and message; another kind gets the message
// alone. One error followed by one item of another kind therefore gives three paragraphs. A null
// list leaves the view empty with the warning icon.
void TkxIncidencesForm::SetIncidences(const TkxIncidenceCollection* list)
{
    d->list = list;
    d->memo->clear();
    QTextDocument* doc = d->memo->document();
    // Read-only binds the user, not the document: a cursor on the document can still write.
    QTextCursor cursor(doc);
    bool first = true;
    // Each paragraph: a new block (the first one reuses the empty block of
    // the cleared document) with its format and its text.
    const auto paragraph = [&](const QString& text, const QColor& colour, bool bold, bool bullet, int firstIndent) {
        // The format is built afresh for each paragraph and carries no list, so the message after
        // a bulleted heading does not become a list item too.
        QTextBlockFormat block;
        block.setTextIndent(firstIndent);
        block.setIndent(0);
        QTextCharFormat chars;
        chars.setForeground(colour);
        chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(block, chars);
        }
        if (bullet) {
            QTextListFormat listFormat;
            listFormat.setStyle(QTextListFormat::ListDisc);
            // createList works on the cursor's current block, so the block must already be in
            // place.
            cursor.createList(listFormat);
        }
        cursor.insertText(text, chars);
    };
    if (list) {
        for (int i = 0; i < list->Count(); ++i) {
            const TkxIncidenceItem& item = list->GetItem(i);
            // Tested before the heading is written, so a blank item leaves no bare heading behind.
            if (item.Text.trimmed().isEmpty()) continue;
            QString heading;
            QColor colour = Qt::black;
            if (item.Kind == kxIncidenceError) {
                heading = QStringLiteral("Error ");
                colour = Qt::red;
            } else if (item.Kind == kxIncidenceWarning) {
                heading = QStringLiteral("Aviso ");
                colour = Qt::blue;
            }
            if (!heading.isEmpty()) paragraph(heading, colour, true, true, 0);
            paragraph(item.Text, Qt::black, false, false, 10);
        }
    }
    SetIcon(list && list->ErrorCount() > 0);
}

// Each non-blank line becomes a bulleted paragraph. "a\r\n\r\nb" splits into three pieces, the
// empty middle one is dropped and two bullets remain. Only the pair of carriage return and line
// feed separates lines here. An empty text just clears the view.
void TkxIncidencesForm::SetLinesText(const QString& text)
{
    d->linesText = text;
    d->memo->clear();
    if (!text.isEmpty()) {
        QTextCursor cursor(d->memo->document());
        QTextListFormat listFormat;
        listFormat.setStyle(QTextListFormat::ListDisc);
        bool first = true;
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            if (line.trimmed().isEmpty()) continue;
            if (first) {
                cursor.setBlockFormat(QTextBlockFormat());
                first = false;
            } else {
                cursor.insertBlock(QTextBlockFormat());
            }
            cursor.createList(listFormat);
            cursor.insertText(line);
        }
    }
    SetIcon(false);
}

// The base class prepares first, so the title set here is the one that stays. A prefix "Ventas"
// gives "Ventas - Incidencias"; an empty one gives "Incidencias" without the dash.
void TkxIncidencesForm::PrepareShow()
{
    TkxModuleStoreForm::PrepareShow();
    SetTitle(d->captionPrefix.isEmpty() ? kIncidencesCaption : d->captionPrefix + QStringLiteral(" - ") + kIncidencesCaption);
}

// Either RunPrintDialog or the standard dialog sets up the same printer object that the document
// is then printed on. A refusal prints nothing.
void TkxIncidencesForm::PrintText()
{
    QPrinter printer;
    printer.setDocName(windowTitle());
    bool ok = false;
    if (RunPrintDialog) {
        ok = RunPrintDialog(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (ok) d->memo->document()->print(&printer);
}

bool TkxIncidencesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->memo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // The close is queued so that it runs after this key event has been delivered, not
            // while the text view is still being served. Returning true keeps the key from the
            // view.
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

// The window is built directly here, not through CreateModule, so the class name and
// AfterConstruction are handled by hand before it is filled. The form is freed on both paths, and
// an exception goes on to the caller.
void ShowIncidencesText(const QString& captionPrefix, const QString& text)
{
    auto* form = new TkxIncidencesForm;
    form->SetClassName(QStringLiteral("TkxIncidencesForm"));
    try {
        form->AfterConstruction();
        form->SetCaptionPrefix(captionPrefix);
        form->SetLinesText(text);
        form->ShowModuleModal();
    } catch (...) {
        FreeModule(form);
        throw;
    }
    FreeModule(form);
}

void InstallIncidenceHooks()
{
    // The presenter below creates the window by this class name, so the class has to be registered
    // before the presenter runs. The static_cast relies on the name and the type agreeing.
    RegisterModuleClass<TkxIncidencesForm>();
    IncidencesPresenter() = [](const TkxIncidenceCollection& list, const QString& captionPrefix) {
        auto* form = static_cast<TkxIncidencesForm*>(CreateModule(QStringLiteral("TkxIncidencesForm")));
        try {
            // Keeping the address is enough: the modal call ends before the presenter returns,
            // while the caller's list still exists.
            form->SetIncidences(&list);
            form->SetCaptionPrefix(captionPrefix);
            form->ShowModuleModal();
        } catch (...) {
            FreeModule(form);
            throw;
        }
        FreeModule(form);
    };
    StatusTextHook() = [] { return ModuleStatusBar().GetText(); };
    // Qt keeps override cursors on a stack, so calls must come in pairs: after two calls with busy
    // set, it takes two without it to bring the normal cursor back.
    BusyStatusHook() = [](const QString& text, bool busy) {
        ModuleStatusBar().SetText(text);
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
}
