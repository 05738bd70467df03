/*
 * Turns spreadsheet text from the clipboard into rows of cells and lets the user pair its columns
 * with fields. Execute drives it: Load parses the text and fills the preview, with a combo per
 * column in grid row 0, then the dialog or the hook gives the answer and Columns reads the combos.
 * A column is known by its position throughout, so the lists of names keep an empty entry for a
 * column without a field.
 */
#include "framework/windows/kxPasteFromExcel.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Reads the text one character at a time, with quoted and cellStart as its state. The cell "b
// ""x""" is read as b "x": the first quote opens it, each doubled quote adds one, and the last
// closes it. Tabs and line ends inside quotes are ordinary text. Rows may differ in length.
QList<QStringList> ParseSpreadsheetRows(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;    // inside a quoted cell
    bool cellStart = true;  // nothing of the cell read yet
    const auto endCell = [&] {
        row << cell;
        cell.clear();
        cellStart = true;
    };
    const auto endRow = [&] {
        // No tab follows the last cell of a row, so it is closed here.
        endCell();
        bool blank = true;
        for (const QString& c : row)
            if (!c.trimmed().isEmpty()) blank = false;
        // A row of blank cells is dropped, also one made only of tabs.
        if (!blank) rows << row;
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens quoting only as the first character of a cell; further on it is plain
        // text, so the cell 5" keeps its quote.
        if (c == u'"' && cellStart) {
            quoted = true;
            cellStart = false;
        } else if (c == u'\t') {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            // A carriage return with its line feed counts as one line end; either alone also ends
            // a row.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endRow();
        } else {
            cell += c;
            cellStart = false;
        }
    }
    // Takes in a last row without a line end, and what an unclosed quote has gathered. Text that
    // ended with a line end leaves nothing here.
    if (!cell.isEmpty() || !row.isEmpty()) endRow();
    return rows;
}

QString ColumnsToText(const QStringList& columns) { return columns.join(u';'); }

QStringList ColumnsFromText(const QString& text, const QStringList& available)
{
    QStringList columns;
    // Splitting an empty text would give one empty name instead of no columns.
    if (text.isEmpty()) return columns;
    for (const QString& name : text.split(u';')) {
        QString found;
        for (const QString& a : available)
            if (a.compare(name.trimmed(), Qt::CaseInsensitive) == 0) found = a;
        // An unknown name is added as empty, not skipped, so the later columns keep their places:
        // with Code and Name available, "code;Old;name" gives Code, empty, Name, in the spelling
        // of the available list.
        columns << found;
    }
    return columns;
}

TkxFormPasteFromExcel::TkxFormPasteFromExcel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kxFormPasteFromExcel"));
    setWindowTitle(QStringLiteral("Pegar desde Excel"));
    auto* root = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Elija el campo de cada columna:"), this);
    root->addWidget(hint);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("gridFilas"));
    // The preview cells are read-only; the combos set as cell widgets still work.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setMinimumSize(560, 240);
    root->addWidget(m_grid, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblFilas"));
    root->addWidget(m_count);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnAceptar"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}

void TkxFormPasteFromExcel::Load(const QString& text, TDataSet* target, const QStringList& available, const QStringList& columns)
{
    m_rows = ParseSpreadsheetRows(text);
    m_available = available;
    qsizetype width = 0;
    // The widest row sets the number of columns; shorter rows leave their last cells without an
    // item.
    for (const QStringList& r : m_rows) width = std::max(width, r.size());
    m_grid->clear();
    // The list must hold just the combos of this load, since Columns and SetColumn go by its
    // positions.
    m_combos.clear();
    // Row 0 holds the field choices, the rows of the text follow.
    m_grid->setColumnCount(static_cast<int>(width));
    m_grid->setRowCount(static_cast<int>(m_rows.size()) + 1);
    QStringList captions;
    for (int c = 0; c < width; ++c) captions << QString::number(c + 1);
    m_grid->setHorizontalHeaderLabels(captions);
    for (int c = 0; c < width; ++c) {
        auto* combo = new QComboBox(m_grid);
        combo->setObjectName(QStringLiteral("cbColumna%1").arg(c + 1));
        // Entry 0 means no field, and it is the fallback wherever a name is not found.
        combo->addItem(QString(), QString());
        for (const QString& f : available) {
            const TField* field = target ? target->FindField(f) : nullptr;
            // The user sees the label, while the data holds the field name that Columns returns.
            // Without a dataset or a matching field the name serves as label.
            combo->addItem(field ? field->DisplayLabel() : f, f);
        }
        // Past the end of columns, value gives an empty string, so a column without a remembered
        // choice starts at no field.
        const int at = combo->findData(columns.value(c));
        combo->setCurrentIndex(at < 0 ? 0 : at);
        m_grid->setCellWidget(0, c, combo);
        m_combos << combo;
    }
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < m_rows[r].size(); ++c) m_grid->setItem(r + 1, c, new QTableWidgetItem(m_rows[r][c]));
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < width; ++c) m_grid->setColumnWidth(c, std::max(m_grid->columnWidth(c), 110));
    m_count->setText(QStringLiteral("Filas: %1").arg(m_rows.size()));
}

QStringList TkxFormPasteFromExcel::Columns() const
{
    QStringList columns;
    for (const QComboBox* combo : m_combos) columns << combo->currentData().toString();
    return columns;
}

void TkxFormPasteFromExcel::SetColumn(int column, const QString& field)
{
    // A position out of range gives null here and the call does nothing.
    if (QComboBox* combo = m_combos.value(column)) {
        const int at = combo->findData(field);
        combo->setCurrentIndex(at < 0 ? 0 : at);
    }
}

// On entry columns holds the choices to preselect; it is overwritten only when the result is true,
// so a cancelled dialog keeps the caller's earlier choice.
bool TkxFormPasteFromExcel::Execute(TDataSet* target, const QStringList& available, QStringList& columns)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    Load(clipboard ? clipboard->text() : QString(), target, available, columns);
    if (m_rows.isEmpty()) {
        ShowPlainMessage(QStringLiteral("No hay datos en el portapapeles"));
        return false;
    }
    // A hook that is set replaces the modal dialog, and its result counts as the user's answer.
    const bool accepted = PasteFromExcelHook() ? PasteFromExcelHook()(*this) : exec() == QDialog::Accepted;
    if (!accepted) return false;
    const QStringList chosen = Columns();
    bool any = false;
    for (const QString& c : chosen)
        if (!c.isEmpty()) any = true;
    // Accepting with no field chosen counts as not accepted, since no column could be written.
    if (!any) return false;
    columns = chosen;
    return true;
}

std::function<bool(TkxFormPasteFromExcel&)>& PasteFromExcelHook()
{
    // One shared object returned by reference, so assigning to the result of the call installs the
    // hook.
    static std::function<bool(TkxFormPasteFromExcel&)> hook;
    return hook;
}
