// Unit kxFrmHelpFilters: the window that tells the user what can be typed in
// a filter box: the symbols of the filter syntax (kxFilters.h), each with
// its meaning, an example and the records the example shows. Opened modally
// from the help buttons of the find and report option windows; it frees
// itself when closed.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QFrame;
class QLabel;
class QTableWidget;

// The rows of the window's grid, the heading first: symbol, meaning,
// example, records shown (empty cells empty).
QList<QStringList> HelpFiltersRows();

class TfrmHelpFilters : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelpFilters(QWidget* owner = nullptr);
    ~TfrmHelpFilters() override;

    QFrame* Panel2;
    QLabel* Label1;
    QFrame* Panel1;
    // The heading row is the grid's fixed row (its header).
    QTableWidget* Grid;
    // The text of a cell as the grid shows it, row 0 the heading.
    QString Cell(int column, int row) const;
    // Rows of the grid, the heading counted.
    int RowCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormResize();
    bool m_placed = false;
};
