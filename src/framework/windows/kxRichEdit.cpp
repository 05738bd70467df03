/*
 * Builds a window for editing formatted text and keeps its toolbar, ruler and status line in step
 * with the text at the cursor. Toolbar clicks merge character or paragraph formats into the
 * document, and SelectionChange then reads the document back into the controls, so the document
 * decides what they show. The ruler works both ways: PlaceMarkers turns a paragraph's indents into
 * marker positions, and eventFilter drags the markers and has their release turned back into
 * indents. While m_updating is set, the format handlers return at once. CloseQuery asks about
 * unsaved edits and reports acceptance as mrOk.
 */
#include "framework/windows/kxRichEdit.h"

#include "framework/data/kxMessages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Points to pixels and back (96 / 72).
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Both directions round to the nearest whole number: 10 points are 13.33 pixels and give 13, and
// 13 pixels are 9.75 points and give 10 again.
int PointsToPixels(double points) { return int(std::lround(points * kPixelsPerPoint)); }
int PixelsToPoints(double pixels) { return int(std::lround(pixels / kPixelsPerPoint)); }

// The paragraph's indents in points: the first line's, the other lines'
// relative to it, and the right one.
struct TIndents {
    int first = 0, left = 0, right = 0;
};

// Qt keeps a left margin for the whole paragraph and a text indent relative to it for the first
// line, while TIndents measures the first line from the edge and the others from the first. A
// margin of 72 pixels with a text indent of -24 gives first 36 (48 pixels) and left 18.
TIndents IndentsOf(const QTextBlockFormat& f)
{
    TIndents i;
    i.first = PixelsToPoints(f.leftMargin() + f.textIndent());
    i.left = PixelsToPoints(-f.textIndent());
    i.right = PixelsToPoints(f.rightMargin());
    return i;
}

// Inverse of IndentsOf: first 36 and left 18 give a margin of 54 points (72 pixels) and a text
// indent of -24 pixels. The pixel values are not rounded here, so whole points survive the way
// there and back.
void SetIndents(QTextBlockFormat& f, const TIndents& i)
{
    f.setLeftMargin((i.first + i.left) * kPixelsPerPoint);
    f.setTextIndent(-i.left * kPixelsPerPoint);
    f.setRightMargin(i.right * kPixelsPerPoint);
}

// The fixed width of 10 matters beyond the looks: half of it becomes the drag offset that the
// release handlers add back to a marker's position.
QLabel* Marker(QWidget* ruler, const QString& name, const QString& glyph)
{
    auto* l = new QLabel(glyph, ruler);
    l->setObjectName(name);
    l->setFixedSize(10, 12);
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::SizeHorCursor);
    return l;
}

// The editor with its formatting rectangle 6 pixels in from the left and
// right edges, the full height.
class TkxRichTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // setViewportMargins is protected in Qt's scroll area, so this subclass exists to let the
    // window call it.
    void SetFormatRect() { setViewportMargins(6, 0, 6, 0); }
};

} // namespace

TkxRichEdit::TkxRichEdit(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    setFont(f);
    resize(600, 420);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new QToolBar(ClientArea());
    m_toolbar->setObjectName(QStringLiteral("StandardToolBar"));
    layout->addWidget(m_toolbar);
    // Created before the toolbar is filled, because the edit actions connect straight to its
    // slots. It joins the layout further down, after the ruler, which puts it below the ruler on
    // screen.
    m_editor = new TkxRichTextEdit(ClientArea());

    EditUndoAction = m_toolbar->addAction(QStringLiteral("&Undo"), m_editor, &QTextEdit::undo);
    EditCutAction = m_toolbar->addAction(QStringLiteral("Cu&t"), m_editor, &QTextEdit::cut);
    EditCopyAction = m_toolbar->addAction(QStringLiteral("&Copy"), m_editor, &QTextEdit::copy);
    EditPasteAction = m_toolbar->addAction(QStringLiteral("&Paste"), m_editor, &QTextEdit::paste);
    m_toolbar->addSeparator();
    m_fontName = new QComboBox(m_toolbar);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_fontName->addItems(families);
    m_fontName->setEditable(true);
    m_toolbar->addWidget(m_fontName);
    m_fontSize = new QLineEdit(m_toolbar);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setFixedWidth(36);
    m_toolbar->addWidget(m_fontSize);
    m_toolbar->addSeparator();
    // Connected to triggered, which setChecked does not emit, so refreshing the buttons from the
    // text does not run their handlers.
    auto toggle = [this](const QString& text, void (TkxRichEdit::*slot)()) {
        QAction* a = m_toolbar->addAction(text);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    BoldButton = toggle(QStringLiteral("N"), &TkxRichEdit::BoldButtonClick);
    ItalicButton = toggle(QStringLiteral("K"), &TkxRichEdit::ItalicButtonClick);
    UnderlineButton = toggle(QStringLiteral("S"), &TkxRichEdit::UnderlineButtonClick);
    m_toolbar->addSeparator();
    // The three alignment actions share no exclusive group. Clicking the checked one unchecks it
    // for a moment, until SelectionChange sets all three again from the paragraph.
    auto align = [this](const QString& text, int tag) {
        QAction* a = m_toolbar->addAction(text);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, tag] { AlignButtonClick(tag); });
        return a;
    };
    LeftAlign = align(QStringLiteral("Izquierda"), 0);
    CenterAlign = align(QStringLiteral("Centro"), 2);
    RightAlign = align(QStringLiteral("Derecha"), 1);
    m_toolbar->addSeparator();
    BulletsButton = toggle(QStringLiteral("Viñetas"), &TkxRichEdit::BulletsButtonClick);
    FontAction = new QAction(QStringLiteral("&Font..."), this);
    connect(FontAction, &QAction::triggered, this, [this] { SelectFont(); });
    // Attached to the window and not to the toolbar, so it has no button there.
    addAction(FontAction);

    m_ruler = new QWidget(ClientArea());
    m_ruler->setObjectName(QStringLiteral("Ruler"));
    m_ruler->setFixedHeight(26);
    m_ruler->setFont(QFont(QStringLiteral("Arial"), 8));
    m_rulerCaption = new QLabel(m_ruler);
    QString ticks;
    for (int i = 0; i < 100; ++i) ticks += QStringLiteral("\t|");
    m_rulerCaption->setText(ticks);
    // Much wider than the window's initial 600 pixels, so that the tick marks still fill the ruler
    // when the window is enlarged; the ruler clips the rest.
    m_rulerCaption->setGeometry(0, 0, 4000, 12);
    m_rulerLine = new QWidget(m_ruler);
    m_rulerLine->setObjectName(QStringLiteral("RulerLine"));
    m_rulerLine->setAutoFillBackground(true);
    QPalette linePalette = m_rulerLine->palette();
    linePalette.setColor(QPalette::Window, Qt::black);
    m_rulerLine->setPalette(linePalette);
    m_firstInd = Marker(m_ruler, QStringLiteral("FirstInd"), QStringLiteral("▼"));
    m_leftInd = Marker(m_ruler, QStringLiteral("LeftInd"), QStringLiteral("▲"));
    m_rightInd = Marker(m_ruler, QStringLiteral("RightInd"), QStringLiteral("▲"));
    for (QLabel* m : {m_firstInd, m_leftInd, m_rightInd}) m->installEventFilter(this);
    // The right marker and the base line depend on the ruler's width, so its resize events are
    // watched to place them again.
    m_ruler->installEventFilter(this);
    layout->addWidget(m_ruler);

    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setFont(f);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The formatting rectangle: 6 pixels in from the left and right edges.
    static_cast<TkxRichTextEdit*>(m_editor)->SetFormatRect();
    m_editor->installEventFilter(this);
    layout->addWidget(m_editor, 1);
    m_statusBar = new QStatusBar(ClientArea());
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusPanel = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusPanel);
    layout->addWidget(m_statusBar);

    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(m_editor, &QTextEdit::selectionChanged, this, [this] { SelectionChange(); });
    connect(m_editor, &QTextEdit::textChanged, this, [this] { ActionList2Update(); });
    connect(m_fontName, &QComboBox::textActivated, this, [this] { FontNameChange(); });
    // editingFinished comes with Enter and also when the field loses the focus.
    connect(m_fontSize, &QLineEdit::editingFinished, this, [this] { FontSizeChange(); });

    // FormCreate: the toolbar in line, the default attributes.
    QTextCharFormat initial;
    initial.setFontFamilies({QStringLiteral("Trebuchet MS")});
    initial.setFontPointSize(10);
    m_editor->setCurrentCharFormat(initial);
    SelectionChange();
    ActionList2Update();
}

TkxRichEdit::~TkxRichEdit() = default;

QString TkxRichEdit::StatusText(int line, int column)
{
    return QStringLiteral("Línea: %1   Columna: %2").arg(line, 3).arg(column, 3);
}

QTextCharFormat TkxRichEdit::CurrentAttributes() const
{
    const QTextCursor c = m_editor->textCursor();
    // With a selection the format is read at the cursor's position, so text of mixed formats
    // reports one of them and not a blend.
    return c.hasSelection() ? c.charFormat() : m_editor->currentCharFormat();
}

// Merging changes just the properties set in the given format. That is why the click handlers fill
// in a single property: making a mixed selection bold leaves the face and size of its parts alone.
void TkxRichEdit::MergeFormat(const QTextCharFormat& format)
{
    QTextCursor c = m_editor->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(format);
    m_editor->mergeCurrentCharFormat(format);
}

void TkxRichEdit::SetCurrentAttributes(const QTextCharFormat& format)
{
    MergeFormat(format);
}

void TkxRichEdit::PlaceMarkers()
{
    const TIndents i = IndentsOf(m_editor->textCursor().blockFormat());
    const int y = 13;
    // With first 36 and left 18 the upper marker goes to 48 + 2 = 50 and the lower left one to 72
    // + 2 = 74. The left indent is relative to the first line, hence the sum.
    m_firstInd->move(PointsToPixels(i.first) + 2, 0);
    m_leftInd->move(PointsToPixels(i.left + i.first) + 2, y);
    // Measured back from the right edge: in a ruler 600 wide, a right indent of 0 gives 600 - 8 -
    // 6 = 586.
    m_rightInd->move(m_ruler->contentsRect().width() - PointsToPixels(i.right + 6) - 6, y);
    // On the first call the line still stands at 0 and gets the default margin of 6; later calls
    // find that 6 and keep it. A ruler 600 wide gets a line of 588, and a very narrow one a width
    // of 0 instead of a negative one.
    const int offset = m_rulerLine->x() > 0 ? m_rulerLine->x() : 6;
    m_rulerLine->setGeometry(offset, 12, std::max(0, m_ruler->width() - 2 * offset), 1);
}

void TkxRichEdit::SelectionChange()
{
    // Raised while the controls are written and lowered on both ways out. If an exception left it
    // set, the format handlers would ignore every later click.
    m_updating = true;
    try {
        PlaceMarkers();
        const QTextCharFormat f = CurrentAttributes();
        BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
        ItalicButton->setChecked(f.fontItalic());
        UnderlineButton->setChecked(f.fontUnderline());
        const QTextCursor c = m_editor->textCursor();
        BulletsButton->setChecked(c.currentList() != nullptr);
        // Text that carries no size or family of its own shows the editor widget's font instead.
        const double size = f.fontPointSize() > 0 ? f.fontPointSize() : m_editor->font().pointSizeF();
        m_fontSize->setText(QString::number(int(std::lround(size))));
        const QStringList families = f.fontFamilies().toStringList();
        m_fontName->setCurrentText(families.isEmpty() ? m_editor->font().family() : families.first());
        const Qt::Alignment a = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Left stands for whatever is neither right nor centred, so justified paragraphs and those
        // without a stored alignment show it too.
        LeftAlign->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
        RightAlign->setChecked(a & Qt::AlignRight);
        CenterAlign->setChecked(a & Qt::AlignHCenter);
        // The status line.
        const QTextCursor start(m_editor->document()->findBlock(c.selectionStart()));
        // Counts paragraphs, not the rows that wrapping makes, and a selection reports its start
        // wherever the caret is.
        const int line = m_editor->document()->findBlock(c.selectionStart()).blockNumber() + 1;
        // Document positions run through the whole text, so the paragraph's start is taken off:
        // position 131 in a paragraph that begins at 120 is column 12.
        const int column = c.selectionStart() - start.block().position() + 1;
        m_statusPanel->setText(StatusText(line, column));
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TkxRichEdit::BoldButtonClick()
{
    if (m_updating) return;
    QTextCharFormat f;
    // The new state comes from the text and not from the button, which Qt has already flipped by
    // the time this runs. The threshold is the one SelectionChange uses, so a weight shown as bold
    // is also the one that gets switched off.
    f.setFontWeight(CurrentAttributes().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    MergeFormat(f);
    SelectionChange();
}

void TkxRichEdit::ItalicButtonClick()
{
    if (m_updating) return;
    QTextCharFormat f;
    f.setFontItalic(!CurrentAttributes().fontItalic());
    MergeFormat(f);
    SelectionChange();
}

void TkxRichEdit::UnderlineButtonClick()
{
    if (m_updating) return;
    QTextCharFormat f;
    f.setFontUnderline(!CurrentAttributes().fontUnderline());
    MergeFormat(f);
    SelectionChange();
}

void TkxRichEdit::BulletsButtonClick()
{
    if (m_updating) return;
    QTextCursor c = m_editor->textCursor();
    if (QTextList* list = c.currentList()) {
        QTextBlockFormat bf = c.blockFormat();
        list->remove(c.block());
        // The format was copied while the paragraph was still in the list and holds the list's
        // index. Without clearing it, writing the format back would put the paragraph into the
        // list again.
        bf.setObjectIndex(-1);
        c.setBlockFormat(bf);
    } else {
        c.createList(QTextListFormat::ListDisc);
    }
    SelectionChange();
}

void TkxRichEdit::AlignButtonClick(int tag)
{
    if (m_updating) return;
    // A tag other than 1 or 2 counts as left. AlignAbsolute keeps left and right literal in
    // right-to-left paragraphs, where Qt would otherwise mirror them.
    const Qt::Alignment a = tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    m_editor->setAlignment(a | Qt::AlignAbsolute);
    SelectionChange();
}

void TkxRichEdit::FontNameChange()
{
    if (m_updating) return;
    QTextCharFormat f;
    f.setFontFamilies({m_fontName->currentText()});
    MergeFormat(f);
}

void TkxRichEdit::FontSizeChange()
{
    if (m_updating) return;
    bool ok = false;
    // Surrounding blanks are accepted but the rest must be a whole number: " 12 " sets 12, while
    // "12.5" is refused and the field goes back to the size of the text.
    const int size = m_fontSize->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("\"%1\" no es un valor entero válido").arg(m_fontSize->text()));
        SelectionChange();  // the size stays as it was
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(size);
    MergeFormat(f);
}

void TkxRichEdit::SelectFont()
{
    QTextCharFormat f = CurrentAttributes();
    bool accepted = false;
    // When set, the hook takes the place of Qt's dialog. It gets the current attributes and
    // changes them in place.
    if (RunFontDialog) {
        accepted = RunFontDialog(f);
    } else {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f.font(), this);
        if (ok) {
            // Starts from an empty format so that the merge carries the chosen font alone and
            // leaves other attributes, such as colours, as they are in the text.
            f = QTextCharFormat();
            f.setFont(chosen);
            accepted = true;
        }
    }
    if (accepted) SetCurrentAttributes(f);
    SelectionChange();
    m_editor->setFocus();
}

void TkxRichEdit::ActionList2Update()
{
    const bool selected = m_editor->textCursor().hasSelection();
    EditCutAction->setEnabled(selected);
    EditCopyAction->setEnabled(selected);
    EditUndoAction->setEnabled(m_editor->document()->isUndoAvailable());
    EditPasteAction->setEnabled(m_editor->canPaste());
}

// Also recomputes the left indent, from the left marker that was not moved: it is stored relative
// to the first line, so keeping the old number would shift the other lines along with the first.
void TkxRichEdit::FirstIndMouseUp()
{
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    TIndents i = IndentsOf(bf);
    // The marker's middle less 6 gives the pixels: a left edge at 49 with an offset of 5 gives 48,
    // which is 36 points.
    i.first = int(std::lround((m_firstInd->x() + m_dragOffset - 6) / kPixelsPerPoint));
    i.left = int(std::lround((m_leftInd->x() + m_dragOffset - 6) / kPixelsPerPoint)) - i.first;
    SetIndents(bf, i);
    // setBlockFormat replaces the whole paragraph format, so the indents are written into a copy
    // of the present one; a fresh format would lose the alignment and the list.
    c.setBlockFormat(bf);
    SelectionChange();
}

void TkxRichEdit::LeftIndMouseUp()
{
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    TIndents i = IndentsOf(bf);
    i.left = int(std::lround((m_leftInd->x() + m_dragOffset - 6) / kPixelsPerPoint)) - i.first;
    SetIndents(bf, i);
    c.setBlockFormat(bf);
    SelectionChange();
}

void TkxRichEdit::RightIndMouseUp()
{
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    TIndents i = IndentsOf(bf);
    // For a ruler 600 wide and the marker at 560, 600 + 5 - 560 - 2 = 43 pixels are 32 points, and
    // less 12 the indent is 20.
    i.right = int(std::lround((m_ruler->contentsRect().width() + m_dragOffset - m_rightInd->x() - 2) / kPixelsPerPoint)) - 12;
    SetIndents(bf, i);
    c.setBlockFormat(bf);
    SelectionChange();
}

// The base form may refuse first. Unmodified text, or a result that is already mrOk, closes
// without a question. Yes sets mrOk, No closes and leaves the modal result alone, and any other
// answer keeps the window open.
bool TkxRichEdit::CloseQuery()
{
    if (!TkxModuleStoreForm::CloseQuery()) return false;
    if (!m_editor->document()->isModified() || ModalResult() == mrOk) return true;
    const int answer = ShowMessageDlgEx(QStringLiteral("¿Guardar los cambios?"), DisplayTitle(), TMsgDlgType::mtConfirmation,
                                        mbYesNoCancel, 1, false, 0);
    if (answer == mrYes) {
        SetModalResult(mrOk);  // the caller stores the text
        return true;
    }
    return answer == mrNo;
}

bool TkxRichEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        // F4 in the editor closes the window and is consumed, so the editor does not receive it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
            close();
            return true;
        }
    }
    if (watched == m_editor && event->type() == QEvent::Resize)
        static_cast<TkxRichTextEdit*>(m_editor)->SetFormatRect();
    if (watched == m_ruler && event->type() == QEvent::Resize) PlaceMarkers();
    auto* marker = qobject_cast<QLabel*>(watched);
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                            event->type() == QEvent::MouseButtonRelease;
    if (mouseEvent && marker && (marker == m_firstInd || marker == m_leftInd || marker == m_rightInd)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The position arrives relative to the marker, which itself moves during the drag, so it
        // is converted to ruler coordinates. With the marker at 50, a press at 7 inside it is 57
        // on the ruler, and the marker moves to 52 to centre on the pointer.
        const int x = marker->mapToParent(mouse->position().toPoint()).x();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            m_dragOffset = marker->width() / 2;
            marker->move(x - m_dragOffset, marker->y());
            return true;
        case QEvent::MouseMove:
            if (m_dragging) marker->move(x - m_dragOffset, marker->y());
            return true;
        case QEvent::MouseButtonRelease:
            // m_dragOffset keeps its value here because the release handlers still need it. They
            // store the indents and call SelectionChange, which puts the markers where the rounded
            // indents belong.
            m_dragging = false;
            if (marker == m_firstInd) FirstIndMouseUp();
            else if (marker == m_leftInd) LeftIndMouseUp();
            else RightIndMouseUp();
            return true;
        default: break;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
