// Unit kxPasteFromExcel: the "Pegar desde Excel" dialog that any grid can
// use. The rows a spreadsheet copies to the clipboard (cells separated by
// tabs, rows by line ends, a cell holding a tab, a line end or a quote
// comes in double quotes with its quotes doubled) are shown in a preview,
// and the user chooses over each column the field that receives it (or
// none). The caller gets the rows and the field of each column and writes
// them itself, one appended record per row, so every rule of its data runs.
// The columns as chosen are kept by the caller between uses; the text form
// of that choice is ColumnsToText / ColumnsFromText.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QTableWidget;
class TDataSet;

// The rows of a spreadsheet's copy; rows with no text at all are left out.
QList<QStringList> ParseSpreadsheetRows(const QString& text);
// The chosen columns as one text: field names joined by ";" (an empty
// name: a column left out).
QString ColumnsToText(const QStringList& columns);
// The columns of a remembered text, a name not among the available fields
// read as none.
QStringList ColumnsFromText(const QString& text, const QStringList& available);

class TkxFormPasteFromExcel : public QDialog {
    Q_OBJECT
public:
    explicit TkxFormPasteFromExcel(QWidget* parent = nullptr);

    // The rows of the text, shown with a field choice over each column; the
    // dataset gives the fields' labels. Columns preselects the choices.
    void Load(const QString& text, TDataSet* target, const QStringList& available, const QStringList& columns);
    // The field chosen over each column (empty: none).
    QStringList Columns() const;
    void SetColumn(int column, const QString& field);
    const QList<QStringList>& Rows() const { return m_rows; }

    // The clipboard's text loaded, the dialog shown modally: true when
    // accepted with rows and at least one column with a field; columns
    // then holds the choice.
    bool Execute(TDataSet* target, const QStringList& available, QStringList& columns);

    QTableWidget* Grid() const { return m_grid; }
    QComboBox* ColumnCombo(int column) const { return m_combos.value(column); }

private:
    QList<QStringList> m_rows;
    QStringList m_available;
    QTableWidget* m_grid = nullptr;
    QLabel* m_count = nullptr;
    QList<QComboBox*> m_combos;
};

// Tests answer the dialog here (empty: it is shown).
std::function<bool(TkxFormPasteFromExcel&)>& PasteFromExcelHook();
