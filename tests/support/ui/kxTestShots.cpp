#include "support/ui/kxTestShots.h"

#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

QString Named(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString Quoted(const QString& text) { return QStringLiteral(" \"") + text + u'"'; }

// The width of the widest line of text.
int Advance(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString Cut(const QString& what, const QString& text, int room, int needed)
{
    return what + Quoted(text) + QStringLiteral(" cut (%1 of %2 px); ").arg(room).arg(needed);
}

// Where a widget lies in the window read: the part of the window that the
// widgets holding it leave visible, and whether it lies in a scrolled area,
// in a list, grid or sheet (a cell editor) or in a workspace (a window of
// its own).
struct TPlacement {
    QRect Visible;
    bool Scrolled = false;
    bool InView = false;
    bool InWorkspace = false;
};

TPlacement PlacementOf(const QWidget* w, const QWidget* window)
{
    TPlacement p;
    p.Visible = window->rect();
    for (const QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(a); area && area->viewport()->isAncestorOf(w)) {
            p.Scrolled = true;
            if (qobject_cast<const QAbstractItemView*>(a) || qobject_cast<const TkxCustomDataSheet*>(a)) p.InView = true;
            if (qobject_cast<const QMdiArea*>(a)) p.InWorkspace = true;
        }
        p.Visible &= KxRectIn(a, window);
    }
    return p;
}

// Whether the widget shows in the window read (not hidden, not inside a
// list, a grid or another window of a workspace).
bool Readable(const QWidget* w, const QWidget* window)
{
    if (!w->isVisibleTo(window) || w->window() != window->window()) return false;
    const TPlacement p = PlacementOf(w, window);
    return !p.InView && !p.InWorkspace;
}

bool PlainLabel(const QLabel* label)
{
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// The text of a label, button or edit that does not fit its room.
QString TextProblems(const QWidget* w)
{
    const QString name = Named(w);
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        QString text = label->text();
        if (text.isEmpty()) return {};
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                return name + Quoted(text) + QStringLiteral(" cut (%1 of %2 px high); ").arg(label->height()).arg(needed);
            return {};
        }
        if (!PlainLabel(label)) return {};
        if (label->buddy()) text.remove(u'&');
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        const int needed = Advance(label->fontMetrics(), text);
        if (needed > room) return Cut(name, text, room, needed);
        const int lines = int(text.count(u'\n')) + 1;
        if (lines > 1 && lines * label->fontMetrics().lineSpacing() > label->contentsRect().height() + 2)
            return name + Quoted(text) + QStringLiteral(" cut (%1 lines in %2 px); ").arg(lines).arg(label->contentsRect().height());
        return {};
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        QString text = button->text();
        text.remove(u'&');
        if (text.isEmpty()) return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement element;
        if (qobject_cast<const QPushButton*>(w)) element = QStyle::SE_PushButtonContents;
        else if (qobject_cast<const QCheckBox*>(w)) element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(w)) element = QStyle::SE_RadioButtonContents;
        else return {};
        int room = button->style()->subElementRect(element, &option, button).width();
        if (element == QStyle::SE_PushButtonContents) {
            if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
            if (static_cast<const QPushButton*>(button)->menu())
                room -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
        }
        const int needed = Advance(button->fontMetrics(), text);
        return needed > room ? Cut(name, text, room, needed) : QString();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->echoMode() == QLineEdit::Normal) {
        const QString text = edit->text();
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const int room = edit->width() - 2 * frame - 4 - edit->textMargins().left() - edit->textMargins().right();
        const int needed = edit->fontMetrics().horizontalAdvance(text);
        return !text.isEmpty() && needed > room ? Cut(name, text, room, needed) : QString();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(w); combo && !combo->isEditable()) {
        const QString text = combo->currentText();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        const int needed = combo->fontMetrics().horizontalAdvance(text);
        return !text.isEmpty() && needed > room ? Cut(name, text, room, needed) : QString();
    }
    return {};
}

// The titles of a grid's columns that do not fit their sections.
QString TitleProblems(const QHeaderView* header)
{
    if (header->orientation() != Qt::Horizontal || !header->model()) return {};
    auto* table = qobject_cast<const QAbstractItemView*>(header->parentWidget());
    const auto* kxGrid = dynamic_cast<const TkxCustomDBGrid*>(header->parentWidget());
    const bool scrolls = table && table->horizontalScrollBar()->isVisibleTo(table);
    const int width = header->viewport()->width();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QString problems;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
        const int x = header->sectionViewportPosition(logical), size = header->sectionSize(logical);
        const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString name = Named(header->parentWidget()) + QStringLiteral(" title");
        if (x >= width || x + size <= 0) {
            if (!scrolls && !text.isEmpty()) problems += name + Quoted(text) + QStringLiteral(" out of sight; ");
            continue;
        }
        if (x < 0 || x + size > width) {
            if (!scrolls && !text.isEmpty()) problems += name + Quoted(text) + QStringLiteral(" not whole inside; ");
            continue;
        }
        if (text.isEmpty()) continue;
        const QVariant fontData = header->model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
        const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : header->font());
        if (kxGrid) {
            // The grid's own titles: 3 px off the side they lean on, words
            // wrapped onto lines when the title has more than one.
            const Qt::Alignment h =
                Qt::Alignment(header->model()->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                Qt::AlignHorizontal_Mask;
            const int room = size - ((h & Qt::AlignHCenter) ? 0 : 3);
            if (!text.contains(u' ')) {
                const int needed = metrics.horizontalAdvance(text);
                if (needed > room) problems += Cut(name, text, room, needed);
                continue;
            }
            // The lines go at the bottom of the title, 2 pixels under its top
            // and, without both grid lines, 6 above its foot; the first line
            // may lose the blank above its tallest glyphs (2 pixels).
            const int high = header->height() - (const_cast<TkxCustomDBGrid*>(kxGrid)->ShowsColAndRowLines() ? 0 : 8) + 2;
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 100000), int(Qt::TextWordWrap | Qt::AlignLeft), text);
            if (wrapped.width() > room) problems += Cut(name, text, room, wrapped.width());
            else if (wrapped.height() > high)
                problems += name + Quoted(text) + QStringLiteral(" cut (%1 of %2 px high); ").arg(high).arg(wrapped.height());
            continue;
        }
        if (header->parentWidget()->inherits("TLineReportGrid")) {
            // A line report's titles: 3 px off the side they lean on, in the
            // title row less 2 px above and 6 below (the underline), the
            // first line maybe losing the blank above its tallest glyphs (2
            // px); a title of one word a line is cut short, one of more
            // words wraps onto the lines when wider than its room.
            const Qt::Alignment h =
                Qt::Alignment(header->model()->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                Qt::AlignHorizontal_Mask;
            const int room = size - ((h & Qt::AlignHCenter) ? 0 : 3);
            const int high = header->height() - 8 + 2;
            int flags = 0;
            if (!text.contains(u' ')) {
                if (const int needed = Advance(metrics, text); needed > room) {
                    problems += Cut(name, text, room, needed);
                    continue;
                }
            } else if (metrics.boundingRect(QRect(0, 0, 100000, 1000), 0, text).width() > room) {
                flags = Qt::TextWordWrap;
            }
            const QRect lines = metrics.boundingRect(QRect(0, 0, room, 100000), flags, text);
            if (flags && lines.width() > room) problems += Cut(name, text, room, lines.width());
            else if (lines.height() > high)
                problems += name + Quoted(text) + QStringLiteral(" cut (%1 of %2 px high); ").arg(high).arg(lines.height());
            continue;
        }
        int room = size - 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            room -= header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
        const int needed = Advance(metrics, text);
        if (needed > room) problems += Cut(name, text, room, needed);
    }
    return problems;
}

// The rows of a table in sight: the first and the last one partly shown.
std::pair<int, int> RowsInSight(const QTableView* table)
{
    const int first = table->rowAt(0);
    if (first < 0) return {-1, -2};
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0) last = table->model()->rowCount(table->rootIndex()) - 1;
    return {first, last};
}

// The cells of the rows in sight whose text is wider than their cell.
QString CellProblems(const QTableView* table)
{
    if (!table->model() || table->wordWrap()) return {};
    const bool kxGrid = dynamic_cast<const TkxCustomDBGrid*>(table) != nullptr;
    const int hmargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int width = table->viewport()->width();
    const auto [first, last] = RowsInSight(table);
    QString problems;
    for (int row = first; row <= last; ++row) {
        if (table->isRowHidden(row)) continue;
        for (int column = 0; column < table->model()->columnCount(table->rootIndex()); ++column) {
            if (table->isColumnHidden(column)) continue;
            const int x = table->columnViewportPosition(column), size = table->columnWidth(column);
            if (size <= 0 || x < 0 || x + size > width) continue;
            const QModelIndex index = table->model()->index(row, column, table->rootIndex());
            if (table->indexWidget(index) || index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid())
                continue;
            if (!qobject_cast<QStyledItemDelegate*>(table->itemDelegateForIndex(index))) continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || text.contains(u'\n')) continue;
            const QVariant fontData = index.data(Qt::FontRole);
            const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : table->font());
            const int room = size - (kxGrid ? 5 : 2 * hmargin);
            // A leader (a run of one sign, as "::::" after a row's text)
            // runs to the cell's edge: what stands before it must fit.
            static const QRegularExpression leader(QStringLiteral("([^\\w\\s])\\1{9,}$"));
            const QRegularExpressionMatch run = leader.match(text);
            const int needed = metrics.horizontalAdvance(run.hasMatch() ? text.left(run.capturedStart()) : text);
            if (needed > room)
                problems += Cut(Named(table) + QStringLiteral(" cell %1,%2").arg(row).arg(column), text, room, needed);
        }
    }
    return problems;
}

// The rows of a sheet of fields out of its sight and the captions cut.
QString SheetProblems(const TkxCustomDataSheet* sheet)
{
    QString problems;
    const int rows = sheet->RowCount();
    const int high = sheet->viewport()->height();
    const int first = sheet->verticalScrollBar()->value();
    int hidden = 0;
    QString firstHidden;
    for (int row = 0; row < rows; ++row) {
        TkxDataSheetNode* node = sheet->VisibleNode(row);
        const QRect caption = sheet->CaptionRect(row);
        if (row < first || caption.bottom() >= high) {
            if (hidden++ == 0) firstHidden = node->GetCaption();
            continue;
        }
        const int options = sheet->DisplayOptions();
        int indent = 0;
        if (!(node->Level() == 1 && !node->HasChildren() && !(options & 64)))
            indent = (options & 64) ? sheet->RowHeight() * node->Level() : sheet->RowHeight() * (node->Level() - 1);
        QFont font = node->ParentFont() ? sheet->FixedFont() : node->Font();
        if (row == sheet->CurrentRow() && (options & 8) && sheet->SheetFocused()) font.setBold(true);
        QString text = node->GetCaption();
        if (options & 8) text.prepend(u' ');
        const int room = caption.width() - 1 - indent - 2;
        const int needed = QFontMetrics(font).horizontalAdvance(text);
        if (!text.trimmed().isEmpty() && needed > room) problems += Cut(Named(sheet) + QStringLiteral(" caption"), text, room, needed);
    }
    // A sheet of settings a screen long scrolls; one squeezed to a few rows
    // (a filter panel) hides what it is for.
    if (hidden > 0 && rows - hidden < 8)
        problems += Named(sheet) + QStringLiteral(" row") + Quoted(firstHidden) +
                    QStringLiteral(" out of sight (%1 of %2 rows shown); ").arg(rows - hidden).arg(rows);
    return problems;
}

// The windows of the workspaces of window, bottom first.
// Cuts the check has found in windows whose layout is still to be mended:
// each is written to the test's output and fails no test until its window
// is mended and its line here goes. Any cut not listed fails its test.
struct TKnownCut {
    const char* Window;  // pattern of the window's title
    const char* Problem; // pattern of the problem
};
const std::vector<TKnownCut> kKnownCuts = {
};

QString WithoutKnownCuts(const QString& title, const QString& problems)
{
    QString kept;
    for (const QString& problem : problems.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const bool known = std::any_of(kKnownCuts.begin(), kKnownCuts.end(), [&](const TKnownCut& cut) {
            return QRegularExpression(QString::fromUtf8(cut.Window)).match(title).hasMatch() &&
                   QRegularExpression(QString::fromUtf8(cut.Problem)).match(problem).hasMatch();
        });
        if (known) std::cerr << "Known cut, its window's layout still to mend: " << title.toStdString() << ": " << problem.toStdString() << '\n';
        else kept += problem + QStringLiteral("; ");
    }
    return kept;
}

QList<const QMdiSubWindow*> WorkspaceWindows(const QWidget* window)
{
    QList<const QMdiSubWindow*> windows;
    for (const QMdiArea* area : window->findChildren<QMdiArea*>())
        if (Readable(area, window))
            for (const QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
                if (sub->isVisibleTo(window) && !sub->isMinimized()) windows << sub;
    return windows;
}

QString CutProblemsIn(const QWidget* window)
{
    QString problems;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // A window of its own (a drop-down list) is shot and read apart.
        if (!w->isVisibleTo(window) || w->window() != window->window()) continue;
        const TPlacement p = PlacementOf(w, window);
        if (p.InView || p.InWorkspace) continue;
        // A size grip is a corner's handle, no content.
        if (!p.Scrolled && !p.Visible.contains(KxRectIn(w, window)) && !qobject_cast<const QMdiSubWindow*>(w) &&
            !qobject_cast<const QSizeGrip*>(w)) {
            QString text;
            if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
            else if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
            problems += Named(w) + (text.isEmpty() ? QString() : Quoted(text)) + QStringLiteral(" not whole inside; ");
            continue;
        }
        problems += TextProblems(w);
        if (auto* header = qobject_cast<const QHeaderView*>(w)) problems += TitleProblems(header);
        if (auto* table = qobject_cast<const QTableView*>(w)) problems += CellProblems(table);
        if (auto* sheet = qobject_cast<const TkxCustomDataSheet*>(w)) problems += SheetProblems(sheet);
    }
    return problems;
}

// Every string a control in sight of window shows.
QStringList ShownTexts(const QWidget* window)
{
    QStringList shown;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!Readable(w, window)) continue;
        if (auto* label = qobject_cast<const QLabel*>(w)) shown << label->text();
        else if (auto* edit = qobject_cast<const QLineEdit*>(w)) shown << edit->text();
        else if (auto* combo = qobject_cast<const QComboBox*>(w)) shown << combo->currentText();
        else if (auto* text = qobject_cast<const QTextEdit*>(w)) shown << text->toPlainText();
        else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) shown << plain->toPlainText();
        else if (auto* sheet = qobject_cast<const TkxCustomDataSheet*>(w)) {
            for (int row = sheet->verticalScrollBar()->value(); row < sheet->RowCount(); ++row)
                if (sheet->CaptionRect(row).top() < sheet->viewport()->height())
                    shown << sheet->VisibleNode(row)->GetCaption() << sheet->VisibleNode(row)->GetDisplayText();
        } else if (auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model() && !qobject_cast<const QHeaderView*>(w)) {
            const QRect sight = view->viewport()->rect();
            QList<QModelIndex> pending{view->rootIndex()};
            while (!pending.isEmpty()) {
                const QModelIndex parent = pending.takeFirst();
                for (int row = 0; row < view->model()->rowCount(parent); ++row)
                    for (int column = 0; column < view->model()->columnCount(parent); ++column) {
                        const QModelIndex index = view->model()->index(row, column, parent);
                        if (!view->visualRect(index).intersects(sight)) continue;
                        shown << index.data(Qt::DisplayRole).toString();
                        if (column == 0 && view->model()->hasChildren(index)) pending << index;
                    }
            }
        }
    }
    return shown;
}

// The lists and grids of window with rows that show none, or whose first
// row in sight holds text and draws none in the shot (taken of root).
QString DataProblemsIn(const QImage& shot, const QWidget* root, const QWidget* window, bool covered)
{
    QString problems;
    for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!Readable(view, window) || !view->model() || qobject_cast<const QHeaderView*>(view)) continue;
        const int rows = view->model()->rowCount(view->rootIndex());
        if (rows == 0 || view->model()->columnCount(view->rootIndex()) == 0) continue;
        const QWidget* port = view->viewport();
        QModelIndex first;
        if (auto* table = qobject_cast<const QTableView*>(view)) {
            int row = table->rowAt(0);
            const int column = table->columnAt(0);
            if (row >= 0 && table->rowViewportPosition(row) < 0) ++row;
            if (row >= 0 && row < rows && column >= 0) first = table->model()->index(row, column, table->rootIndex());
        } else {
            first = view->indexAt(QPoint(1, 1));
            if (first.isValid() && view->visualRect(first).top() < 0)
                if (auto* tree = qobject_cast<const QTreeView*>(view)) first = tree->indexBelow(first);
        }
        const QString name = Named(view);
        if (!first.isValid()) {
            problems += name + QStringLiteral(" shows none of its %1 rows; ").arg(rows);
            continue;
        }
        const QRect cell = view->visualRect(first);
        if (cell.top() < 0 || cell.bottom() >= port->height()) {
            problems += name + QStringLiteral(" shows no whole row of its %1 (%2 px high); ").arg(rows).arg(port->height());
            continue;
        }
        if (covered) continue;
        QString text;
        for (int column = 0; column < view->model()->columnCount(first.parent()) && text.isEmpty(); ++column) {
            const QModelIndex index = first.siblingAtColumn(column);
            if (view->visualRect(index).intersects(port->rect())) text = index.data(Qt::DisplayRole).toString().trimmed();
        }
        const QRect row = QRect(0, cell.top(), port->width(), cell.height()).translated(KxRectIn(port, root).topLeft());
        if (!text.isEmpty() && KxInkPixels(shot, row, 1) <= 5)
            problems += name + QStringLiteral(" row") + Quoted(text) + QStringLiteral(" not drawn; ");
    }
    return problems;
}

} // namespace

QString KxCutControlsProblems(const QWidget* window)
{
    QString problems = WithoutKnownCuts(window->windowTitle(), CutProblemsIn(window));
    for (const QMdiSubWindow* sub : WorkspaceWindows(window)) {
        const QMdiArea* area = sub->mdiArea();
        QRect visible = KxRectIn(area->viewport(), window);
        for (const QWidget* a = area; a && a != window; a = a->parentWidget()) visible &= KxRectIn(a, window);
        const QString title = sub->windowTitle() + QStringLiteral(": ");
        if (!visible.contains(KxRectIn(sub, window))) problems += title + QStringLiteral("window not whole inside the workspace; ");
        const QString inside = WithoutKnownCuts(sub->windowTitle(), CutProblemsIn(sub));
        if (!inside.isEmpty()) problems += title + inside;
    }
    return problems;
}

QString KxDataShownProblems(const QImage& shot, const QWidget* window, const QStringList& texts)
{
    QString problems = WithoutKnownCuts(window->windowTitle(), DataProblemsIn(shot, window, window, false));
    QStringList shown = ShownTexts(window);
    const QList<const QMdiSubWindow*> windows = WorkspaceWindows(window);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // A window partly under another one is not read in the shot.
        bool covered = false;
        for (qsizetype j = i + 1; j < windows.size(); ++j) covered |= windows[j]->geometry().intersects(windows[i]->geometry());
        const QString inside = WithoutKnownCuts(windows[i]->windowTitle(), DataProblemsIn(shot, window, windows[i], covered));
        if (!inside.isEmpty()) problems += windows[i]->windowTitle() + QStringLiteral(": ") + inside;
        shown += ShownTexts(windows[i]);
    }
    for (const QString& text : texts)
        if (std::none_of(shown.cbegin(), shown.cend(), [&](const QString& s) { return s.contains(text); }))
            problems += Quoted(text).mid(1) + QStringLiteral(" not shown; ");
    return problems;
}

QString KxWindowShownProblems(const QImage& shot, const QWidget* window, const QStringList& texts)
{
    return KxCutControlsProblems(window) + KxDataShownProblems(shot, window, texts);
}

QImage KxCheckedShot(const QWidget* window, const QStringList& texts)
{
    // What the window has still to lay out (a grid's scroll bars follow its
    // columns a turn later; on a busy machine that turn had not come yet)
    // is done before it is looked at.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QImage shot = const_cast<QWidget*>(window)->grab().toImage();
    const QString problems = KxWindowShownProblems(shot, window, texts);
    if (!problems.isEmpty())
        ADD_FAILURE() << "The window " << Named(window).toStdString() << Quoted(window->windowTitle()).toStdString()
                      << " does not show whole: " << problems.toStdString();
    return shot;
}

bool KxSaveCheckedShot(const QWidget* window, const QString& file, const QStringList& texts)
{
    return KxCheckedShot(window, texts).save(file, "PNG");
}
