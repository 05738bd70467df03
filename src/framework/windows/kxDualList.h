// Dual-list dialogs: choose and order items by moving them between a list
// of available items and a list of chosen ones (TDlgDualList), or from a
// tree of available items (TkxFormDualList).
#pragma once

#include <QDialog>
#include <QList>
#include <QListWidget>
#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QButtonGroup;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TField;

// One item of a dual list: its text and the object attached (as a rule a
// data field).
struct TkxDualItem {
    QString Text;
    TField* Field = nullptr;
    bool operator==(const TkxDualItem& other) const { return Text == other.Text && Field == other.Field; }
};

// Moves the items at the given rows of `source` to the end of `target`,
// from the last row to the first (each appended), and returns the row to
// make current in `source` afterwards: the first moved row clamped to the
// list (0 when none was moved; -1 for an empty list).
int kxDualMoveItems(QList<TkxDualItem>& source, QList<TkxDualItem>& target, QList<int> rows);
// Moves the item at `row` one place by delta (-1 up, +1 down), not beyond
// the ends; returns its new row.
int kxDualMoveUpDown(QList<TkxDualItem>& list, int row, int delta);
// Moves the item at `from` to the place `to` of the same list (to < 0 or
// past the end: the end); returns its new row.
int kxDualReorder(QList<TkxDualItem>& list, int from, int to);
// The row of the first item whose field has that name (case ignored); -1.
int kxDualFindField(const QList<TkxDualItem>& list, const QString& fieldName);
// The field names of the items, each followed by ";".
QString kxDualFieldNamesText(const QList<TkxDualItem>& list);

class TDlgDualList;

// A list of the dual-list dialog: reports double clicks, space and drops.
class TkxDualListWidget : public QListWidget {
    Q_OBJECT
public:
    TkxDualListWidget(TDlgDualList* dialog, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TDlgDualList* m_dialog;
};

class TDlgDualList : public QDialog {
    Q_OBJECT
public:
    explicit TDlgDualList(QWidget* parent = nullptr);

    // Updates the buttons, shows modally; true on OK.
    bool Execute();
    // Moves, for each ";"-separated name in order, the first available item
    // with that field name (case ignored) to the end of the chosen list;
    // then Execute.
    bool ExecuteWithFields(const QString& fieldNames);

    bool Changed = false;
    QString DefaultFields;

    // The items of the lists (callers fill them with AddSource / AddChosen).
    QList<TkxDualItem> SourceItems() const { return ItemsOf(SrcList); }
    QList<TkxDualItem> ChosenItems() const { return ItemsOf(DstList); }
    void AddSource(const QString& text, TField* field);
    void AddChosen(const QString& text, TField* field);

    QLabel* SrcLabel;
    TkxDualListWidget* SrcList;
    QLabel* DstLabel;
    TkxDualListWidget* DstList;
    QToolButton* IncludeBtn;
    QToolButton* IncAllBtn;
    QToolButton* ExcludeBtn;
    QToolButton* ExAllBtn;
    QToolButton* sbtUp;
    QToolButton* sbtDown;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* btnRestore;

    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void sbtUpClick();
    void sbtDownClick();
    void btnRestoreClick();
    // Asks and copies the chosen items' field names to the clipboard.
    void DstLabelClick();
    void SetButtons();
    // A drop of `row` of `from` onto `onto` at the row `at` (-1: past the end).
    void Dropped(QListWidget* from, int row, QListWidget* onto, int at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TkxDualListWidget;
    static QList<TkxDualItem> ItemsOf(const QListWidget* list);
    static void Fill(QListWidget* list, const QList<TkxDualItem>& items);
    // Moves rows of one list to the other, then focus, Changed, selection.
    void MoveRows(QListWidget* source, QListWidget* target, const QList<int>& rows);
    void MoveOne(QListWidget* source);
    void UpDown(int delta);
};

class TkxFormDualList;

// The chosen list of TkxFormDualList: takes leaves dropped from the tree and
// reorders its own items.
class TkxFormDualChosenList : public QListWidget {
    Q_OBJECT
public:
    TkxFormDualChosenList(TkxFormDualList* form, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TkxFormDualList* m_form;
};

// The dual list over a tree of available items (for instance data
// components and their fields), each chosen item with an optional option
// (such as ascending or descending order) kept in its tree node.
class TkxFormDualList : public QDialog {
    Q_OBJECT
public:
    explicit TkxFormDualList(QWidget* parent = nullptr);

    // Expands the tree when exactly one node has children, selects the node
    // (or the top node), shows modally; true on OK.
    bool Execute(QTreeWidgetItem* node = nullptr);
    // Empties the tree and the chosen list.
    void Clear();
    // Shows or hides the options under the chosen list.
    void ShowOptions(bool show);
    // The caption and choices of the options.
    void SetOptions(const QString& caption, const QStringList& items);

    // The chosen items' nodes in order, and the option a node holds
    // (-1 when none was set).
    QList<QTreeWidgetItem*> ChosenNodes() const;
    static int OptionOf(const QTreeWidgetItem* node);
    static void SetOptionOf(QTreeWidgetItem* node, int option);
    // Adds a node to the end of the chosen list with option 0.
    void AddChosen(QTreeWidgetItem* node);

    bool Changed = false;

    QLabel* SrcLabel;
    QTreeWidget* SourceList;
    QLabel* DstLabel;
    TkxFormDualChosenList* DstList;
    QToolButton* IncludeBtn;
    QToolButton* ExcludeBtn;
    QToolButton* ExAllBtn;
    QToolButton* sbtUp;
    QToolButton* sbtDown;
    QToolButton* sbtBorrar;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QGroupBox* RadioGroup;

    void IncludeBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void UpDown(int delta);
    // A chosen item was clicked: the options show its option.
    void DstListClick();
    void OptionClick(int option);
    // A tree node dropped at the chosen row `at` (-1: the end), or a chosen
    // item moved from `from` to `at`.
    void DropNode(QTreeWidgetItem* node, int at);
    void ReorderChosen(int from, int at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddNodeAt(QTreeWidgetItem* node, int at);
    QButtonGroup* m_options;
    bool m_optionsShown = false;
};
