// Customising a data grid: which columns it shows and in which order, their
// formats and fonts (TfrmDlgCustomGrid), and the settings of each column
// (TDlgCustomGridCols). The dialogs reach the grid through
// TkxCustomizableGrid, which the data grids implement.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataSet;
class TField;

// The settings of one grid column.
struct TkxGridColumnSettings {
    TField* Field = nullptr;
    QString FieldName;
    int Width = 64;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
    QColor FontColor = Qt::black;
    QColor Color = Qt::white;
    QString DisplayFormat;
    QString EditMask;
    QString TitleCaption;
    Qt::Alignment TitleAlignment = Qt::AlignLeft;
    QFont TitleFont;
    QColor TitleFontColor = Qt::black;
    QColor TitleColor = Qt::lightGray;
    bool operator==(const TkxGridColumnSettings&) const = default;
};

// What the column dialogs need of a data grid.
class TkxCustomizableGrid {
public:
    virtual ~TkxCustomizableGrid() = default;
    // The dataset of the grid's data source; nullptr without a data source.
    virtual TDataSet* GridDataSet() const = 0;
    virtual QList<TkxGridColumnSettings> Columns() const = 0;
    virtual void SetColumn(int index, const TkxGridColumnSettings& column) = 0;
    // Replaces every column at once (inside the grid's update bracket).
    virtual void SetColumns(const QList<TkxGridColumnSettings>& columns) = 0;
    // Every column goes back to its default settings.
    virtual void RestoreDefaultColumns() = 0;
    // The width a new column of the field takes before the framework's rules.
    virtual int DefaultColumnWidth(TField* field) const = 0;
    virtual QFont GridFont() const = 0;
    virtual void SetGridFont(const QFont& font) = 0;
    virtual QFont TitleFont() const = 0;
    virtual void SetTitleFont(const QFont& font) = 0;
};

// The choice of the column dialog: the chosen fields (in order) and the
// available ones, from the grid's columns and the dataset's visible fields.
struct TkxColumnChoice {
    QList<TField*> Chosen;
    QList<TField*> Available;
};
TkxColumnChoice kxColumnChoiceOf(const QList<TkxGridColumnSettings>& columns, const QList<TField*>& fields);
// The grid's new columns for the chosen fields: a field that had a column
// (by name, in `saved`) keeps all its settings; a new one gets the
// framework's column width for the field and a title aligned like it.
QList<TkxGridColumnSettings> kxColumnsForChoice(const QList<TField*>& chosen,
                                                const QList<TkxGridColumnSettings>& saved,
                                                const std::function<int(TField*)>& defaultWidth);
// The width typed in the column dialog: 10 when it is not a number.
int kxColumnWidthOfText(const QString& text);

class TfrmDlgCustomGrid : public QDialog {
    Q_OBJECT
public:
    TfrmDlgCustomGrid(TkxCustomizableGrid* grid, QWidget* parent = nullptr);

    QString DefaultColumns;
    bool Changed = false;
    // Runs the column choice; `prepare` (tests) sees the dual list before it is shown.
    void ChooseColumns();
    void FormatColumns();
    void ChooseTitleFont();
    void ChooseRowFont();

    QPushButton* btnColumns;
    QPushButton* btnFormat;
    QPushButton* btnTitleFont;
    QPushButton* btnRowFont;
    QPushButton* btnClose;

    // Hooks for the modal dialogs (tests answer them here); empty: shown.
    std::function<bool(class TDlgDualList&)> RunDualList;
    std::function<bool(QFont&)> RunFontDialog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TkxCustomizableGrid* m_grid;
    QList<TkxGridColumnSettings> m_saved;
};

class TDlgCustomGridCols : public QDialog {
    Q_OBJECT
public:
    TDlgCustomGridCols(TkxCustomizableGrid* grid, QWidget* parent = nullptr);
    ~TDlgCustomGridCols() override;

    // Shows modally; always true.
    bool Execute();
    // Writes the edits of the current column into the grid.
    void StoreColumn();
    // Shows the column of the list row (storing the previous one first).
    void ShowColumn(int row);
    void RestoreValues();

    QListWidget* lbColumnas;
    QGroupBox* gbxAncho;
    QSpinBox* udAncho;
    QLineEdit* edtAncho;
    QTabWidget* pgcColumn;
    QComboBox* cmbAlineacion;
    QComboBox* cmbFormato;
    QComboBox* cmbMask;
    QLineEdit* edtEtiquetaTitulo;
    QComboBox* cmbAlineacionTitulo;
    QPushButton* btnRestore;
    QPushButton* btnClose;
    QLabel* lblValueFont;
    QLabel* lblTitleFont;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();
    TkxCustomizableGrid* m_grid;
    int m_column = -1;  // index of the grid column being edited
    QList<int> m_rows;  // grid column of each list row
    QColor m_valueColor, m_titleColor;
};
