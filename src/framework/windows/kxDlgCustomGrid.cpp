/*
 * Lets the user choose a grid's columns, their formats and the grid's fonts, working on the grid
 * through its interface. The main dialog applies each choice as soon as its sub-dialog is
 * accepted. The format dialog holds one column at a time in its controls: ShowColumn first stores
 * the column being left, then loads the new one, and closing stores the last. The index m_column
 * ties the controls to a grid column, and -1 means that they hold nothing to store. Both dialogs
 * keep a plain pointer to the grid, which must outlive them.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxDlgCustomGrid.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDualList.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

bool GridOpen(const TkxCustomizableGrid* grid)
{
    return grid && grid->GridDataSet() && grid->GridDataSet()->Active();
}

// The results are positions in kAlignments: 0 left, 1 right, 2 centre. Flags without a right or
// horizontal centre bit, such as justify, count as left.
int AlignmentIndex(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight) return 1;
    if (alignment & Qt::AlignHCenter) return 2;
    return 0;
}

Qt::Alignment AlignmentOfIndex(int index)
{
    return index == 1 ? Qt::AlignRight : index == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Going through the index and back drops the vertical flags: AlignRight | AlignVCenter becomes
// plain AlignRight, which can be compared with what a combo box yields.
Qt::Alignment HorizontalOf(Qt::Alignment alignment)
{
    return AlignmentOfIndex(AlignmentIndex(alignment));
}

// The font as edited replaces the column's when its name or colour differ,
// else when its size differs, else when its style differs.
bool FontDiffers(const QFont& a, const QColor& aColor, const QFont& b, const QColor& bColor)
{
    if (a.family() != b.family() || aColor != bColor) return true;
    if (a.pointSizeF() != b.pointSizeF()) return true;
    return a.bold() != b.bold() || a.italic() != b.italic() || a.underline() != b.underline() ||
           a.strikeOut() != b.strikeOut();
}

// The order must match AlignmentIndex and AlignmentOfIndex, since the combo boxes are read and set
// by position.
const QStringList kAlignments{QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Centro")};

}  // namespace

// A field that already has a column counts as chosen even when it is not visible; visibility
// filters only the available ones. With columns A and B and the fields A, B, C and a hidden D,
// Chosen is A, B and Available is C.
TkxColumnChoice kxColumnChoiceOf(const QList<TkxGridColumnSettings>& columns, const QList<TField*>& fields)
{
    TkxColumnChoice choice;
    for (const TkxGridColumnSettings& column : columns)
        if (column.Field) choice.Chosen.append(column.Field);
    for (TField* field : fields)
        if (field->Visible() && !choice.Chosen.contains(field)) choice.Available.append(field);
    return choice;
}

// The result follows the order of chosen, and saved columns whose field is not in it drop out.
// With B, C chosen and A, B saved, B comes first with its old settings and C follows with
// defaults.
QList<TkxGridColumnSettings> kxColumnsForChoice(const QList<TField*>& chosen,
                                                const QList<TkxGridColumnSettings>& saved,
                                                const std::function<int(TField*)>& defaultWidth)
{
    QList<TkxGridColumnSettings> columns;
    for (TField* field : chosen) {
        TkxGridColumnSettings column;
        bool kept = false;
        for (const TkxGridColumnSettings& old : saved)
            if (old.FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
                column = old;
                kept = true;
                break;
            }
        // Set after the copy from saved, so a kept column points to the field passed in and takes
        // its spelling of the name, not the saved one.
        column.Field = field;
        column.FieldName = field->FieldName();
        if (!kept) {
            column.TitleCaption = field->DisplayLabel();
            column.TitleAlignment = HorizontalOf(field->Alignment());
            column.Alignment = HorizontalOf(field->Alignment());
            // 64 is the starting width when the caller gives no width function;
            // GetFieldColumnWidth has the last word either way.
            column.Width = GetFieldColumnWidth(field, defaultWidth ? defaultWidth(field) : 64);
        }
        columns.append(column);
    }
    return columns;
}

// Blanks around the number are accepted, so " 80 " gives 80, while an empty text or "8x" gives 10.
// No range is applied here.
int kxColumnWidthOfText(const QString& text)
{
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    return ok ? width : 10;
}

// --- TfrmDlgCustomGrid

TfrmDlgCustomGrid::TfrmDlgCustomGrid(TkxCustomizableGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Personalizar Lista"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setFixedSize(166, 142);
    auto button = [this](const QString& text, int y) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(8, y, 150, 23);
        return b;
    };
    btnColumns = button(QStringLiteral("Columnas"), 8);
    btnFormat = button(QStringLiteral("Formato Columnas"), 34);
    btnTitleFont = button(QStringLiteral("Fuente Titulos"), 60);
    btnRowFont = button(QStringLiteral("Fuente Filas"), 86);
    btnClose = button(QStringLiteral("Cerrar"), 112);
    // Each of these actions writes to the grid by itself, so closing the dialog has nothing left
    // to apply.
    connect(btnColumns, &QPushButton::clicked, this, &TfrmDlgCustomGrid::ChooseColumns);
    connect(btnFormat, &QPushButton::clicked, this, &TfrmDlgCustomGrid::FormatColumns);
    connect(btnTitleFont, &QPushButton::clicked, this, &TfrmDlgCustomGrid::ChooseTitleFont);
    connect(btnRowFont, &QPushButton::clicked, this, &TfrmDlgCustomGrid::ChooseRowFont);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmDlgCustomGrid::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Checked on every show, as the dataset may have been opened or closed since the last one. The
    // close button stays enabled in any case.
    const bool open = GridOpen(m_grid);
    btnColumns->setEnabled(open);
    btnFormat->setEnabled(open);
    btnTitleFont->setEnabled(open);
    btnRowFont->setEnabled(open);
}

void TfrmDlgCustomGrid::ChooseColumns()
{
    if (!m_grid || !m_grid->GridDataSet()) return;
    TkxHourglass hourglass;
    // This snapshot is the source of the settings that kept columns get back below, so it is taken
    // before the grid is changed.
    m_saved = m_grid->Columns();
    TDlgDualList dialog(this);
    dialog.setWindowTitle(QStringLiteral("Seleccionar Columnas"));
    dialog.SrcLabel->setText(QStringLiteral("&Columnas Disponibles"));
    dialog.DstLabel->setText(QStringLiteral("Columnas &Visibles"));
    dialog.btnRestore->show();
    dialog.DefaultFields = DefaultColumns;
    const TkxColumnChoice choice = kxColumnChoiceOf(m_saved, m_grid->GridDataSet()->Fields());
    for (TField* field : choice.Chosen) dialog.AddChosen(field->DisplayLabel(), field);
    for (TField* field : choice.Available) dialog.AddSource(field->DisplayLabel(), field);
    const bool ok = RunDualList ? RunDualList(dialog) : dialog.Execute();
    // An accepted dialog in which nothing was moved leaves the grid alone and does not set
    // Changed.
    if (!ok || !dialog.Changed) return;
    Changed = true;
    QList<TField*> chosen;
    // The order of the chosen list becomes the column order; entries that carry no field cannot
    // become columns and are skipped.
    for (const TkxDualItem& item : dialog.ChosenItems())
        if (item.Field) chosen.append(item.Field);
    m_grid->SetColumns(
        kxColumnsForChoice(chosen, m_saved, [this](TField* field) { return m_grid->DefaultColumnWidth(field); }));
}

void TfrmDlgCustomGrid::FormatColumns()
{
    TDlgCustomGridCols dialog(m_grid, this);
    // The result is not needed: the dialog writes its edits into the grid itself.
    dialog.Execute();
}

void TfrmDlgCustomGrid::ChooseTitleFont()
{
    QFont font = m_grid->TitleFont();
    bool ok = false;
    // The hook edits the font in place and answers whether to apply it, just as the font dialog
    // reports through ok. On a cancel the grid keeps its font.
    if (RunFontDialog)
        ok = RunFontDialog(font);
    else
        font = QFontDialog::getFont(&ok, font, this);
    if (ok) m_grid->SetTitleFont(font);
}

void TfrmDlgCustomGrid::ChooseRowFont()
{
    QFont font = m_grid->GridFont();
    bool ok = false;
    if (RunFontDialog)
        ok = RunFontDialog(font);
    else
        font = QFontDialog::getFont(&ok, font, this);
    if (ok) m_grid->SetGridFont(font);
}

// --- TDlgCustomGridCols

TDlgCustomGridCols::TDlgCustomGridCols(TkxCustomizableGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Formato Columnas"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setFixedSize(451, 286);
    auto* label = new QLabel(QStringLiteral("Columnas Disponibles:"), this);
    label->setGeometry(8, 6, 180, 16);
    lbColumnas = new QListWidget(this);
    lbColumnas->setGeometry(8, 24, 180, 254);
    gbxAncho = new QGroupBox(QStringLiteral("Ancho:"), this);
    gbxAncho->setGeometry(196, 8, 120, 50);
    edtAncho = new QLineEdit(gbxAncho);
    edtAncho->setGeometry(8, 20, 70, 21);
    udAncho = new QSpinBox(gbxAncho);
    udAncho->setRange(0, 5000);
    udAncho->setGeometry(80, 20, 18, 21);
    udAncho->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // StoreColumn reads the width from the edit and not from the spin box, so a step of the arrows
    // counts only because it is copied there.
    connect(udAncho, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { edtAncho->setText(QString::number(value)); });

    pgcColumn = new QTabWidget(this);
    pgcColumn->setGeometry(196, 64, 247, 180);
    auto* value = new QWidget;
    auto* valueAlignLabel = new QLabel(QStringLiteral("Alineación:"), value);
    valueAlignLabel->setGeometry(8, 8, 80, 16);
    cmbAlineacion = new QComboBox(value);
    cmbAlineacion->addItems(kAlignments);
    cmbAlineacion->setGeometry(90, 6, 140, 21);
    auto* formatLabel = new QLabel(QStringLiteral("Formato:"), value);
    formatLabel->setGeometry(8, 36, 80, 16);
    cmbFormato = new QComboBox(value);
    cmbFormato->setEditable(true);
    cmbFormato->addItems({QStringLiteral("#,###"), QStringLiteral("#,##0"), QStringLiteral("#,###.##"),
                          QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00;;"),
                          QStringLiteral("#,##0.00;(#,##0.00);")});
    cmbFormato->setCurrentIndex(0);
    cmbFormato->setGeometry(90, 34, 140, 21);
    auto* maskLabel = new QLabel(QStringLiteral("Máscara:"), value);
    maskLabel->setGeometry(8, 64, 80, 16);
    cmbMask = new QComboBox(value);
    cmbMask->setEditable(true);
    cmbMask->addItems({QStringLiteral("### ### ###"), QStringLiteral("000 000 000"), QStringLiteral("####,##"),
                       QStringLiteral("0000,00")});
    cmbMask->setGeometry(90, 62, 140, 21);
    auto* valueFont = new QPushButton(QStringLiteral("Fuente..."), value);
    valueFont->setGeometry(8, 96, 80, 23);
    auto* valueColor = new QPushButton(QStringLiteral("Color..."), value);
    valueColor->setGeometry(96, 96, 80, 23);
    // Never shown: this label carries the column's font, and its text colour in the palette,
    // between ShowColumn, the font button and StoreColumn. lblTitleFont does the same for the
    // title.
    lblValueFont = new QLabel(value);
    lblValueFont->hide();
    pgcColumn->addTab(value, QStringLiteral("   Valor  "));

    auto* title = new QWidget;
    auto* captionLabel = new QLabel(QStringLiteral("&Etiqueta:"), title);
    captionLabel->setGeometry(8, 8, 80, 16);
    edtEtiquetaTitulo = new QLineEdit(title);
    edtEtiquetaTitulo->setGeometry(8, 26, 222, 21);
    captionLabel->setBuddy(edtEtiquetaTitulo);
    cmbAlineacionTitulo = new QComboBox(title);
    cmbAlineacionTitulo->addItems(kAlignments);
    cmbAlineacionTitulo->setGeometry(8, 56, 140, 21);
    auto* titleFont = new QPushButton(QStringLiteral("Fuente..."), title);
    titleFont->setGeometry(8, 96, 80, 23);
    auto* titleColor = new QPushButton(QStringLiteral("Color..."), title);
    titleColor->setGeometry(96, 96, 80, 23);
    lblTitleFont = new QLabel(title);
    lblTitleFont->hide();
    pgcColumn->addTab(title, QStringLiteral("  Título  "));

    btnRestore = new QPushButton(QStringLiteral("Restaurar Valores"), this);
    btnRestore->setGeometry(196, 254, 140, 25);
    btnClose = new QPushButton(QStringLiteral("Cerrar"), this);
    btnClose->setGeometry(344, 254, 99, 25);
    btnClose->setDefault(true);

    // Changes only the hidden label; the grid gets the font when StoreColumn runs. The label's
    // colour is left as it was.
    auto editFont = [this](QLabel* holder) {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, holder->font(), this);
        if (ok) holder->setFont(font);
    };
    auto editColor = [this](QColor& color) {
        QColorDialog dialog(color, this);
        // The custom colours of the dialog (A to D; E is empty).
        const char* custom[] = {"#C0DCC0", "#F0CAA6", "#F0FBFF", "#A4A0A0"};
        // Custom colours are static in QColorDialog, so these four slots are shared by every
        // colour dialog of the program.
        for (int i = 0; i < 4; ++i) QColorDialog::setCustomColor(i, QColor(QString::fromLatin1(custom[i])));
        if (dialog.exec() == QDialog::Accepted) color = dialog.selectedColor();
    };
    // The handlers run long after the constructor has returned, so they hold copies of the local
    // lambdas; a capture by reference would dangle.
    connect(valueFont, &QPushButton::clicked, this, [=, this] { editFont(lblValueFont); });
    connect(titleFont, &QPushButton::clicked, this, [=, this] { editFont(lblTitleFont); });
    connect(valueColor, &QPushButton::clicked, this, [=, this] { editColor(m_valueColor); });
    connect(titleColor, &QPushButton::clicked, this, [=, this] { editColor(m_titleColor); });
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        if (ConfirmYesNo(QStringLiteral("¿Confirma la Restautación de los valores por defecto?"))) RestoreValues();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbColumnas, &QListWidget::currentRowChanged, this, &TDlgCustomGridCols::ShowColumn);
    // Comes last because it fills the list, which must exist by then. The controls of the first
    // column are filled by showEvent.
    Load();
}

TDlgCustomGridCols::~TDlgCustomGridCols()
{
    // An exception leaving a destructor would end the program, so a failed store is dropped here.
    // The child controls still exist at this point, as QWidget deletes them later.
    try {
        StoreColumn();
    } catch (...) {
    }
}

void TDlgCustomGridCols::Load()
{
    // Without the block, clear and setCurrentRow would trigger ShowColumn while m_rows does not
    // yet match the list.
    const QSignalBlocker block(lbColumnas);
    lbColumnas->clear();
    m_rows.clear();
    if (!GridOpen(m_grid)) return;
    const QList<TkxGridColumnSettings> columns = m_grid->Columns();
    // Columns without a field are not listed, so list rows and grid columns can differ. If the
    // second of three columns has no field, m_rows is {0, 2} and list row 1 edits grid column 2.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Field) {
            lbColumnas->addItem(columns[i].Field->DisplayLabel());
            m_rows.append(i);
        }
    if (lbColumnas->count() > 0) lbColumnas->setCurrentRow(0);
}

void TDlgCustomGridCols::ShowColumn(int row)
{
    // Must run before m_column changes, or the edits of the old column would be written to the new
    // one.
    StoreColumn();
    m_column = row >= 0 && row < m_rows.size() ? m_rows[row] : -1;
    // Read after the store, so that the values shown include what was just written.
    const QList<TkxGridColumnSettings> columns = m_grid ? m_grid->Columns() : QList<TkxGridColumnSettings>();
    const bool any = m_column >= 0 && m_column < columns.size();
    pgcColumn->setEnabled(any);
    gbxAncho->setEnabled(any);
    if (!any) {
        // Keeps a later StoreColumn from writing the disabled controls, which still show old
        // values, into a column.
        m_column = -1;
        return;
    }
    const TkxGridColumnSettings& c = columns[m_column];
    edtAncho->setText(QString::number(c.Width));
    cmbAlineacion->setCurrentIndex(AlignmentIndex(c.Alignment));
    lblValueFont->setFont(c.Font);
    QPalette valuePalette = lblValueFont->palette();
    valuePalette.setColor(QPalette::WindowText, c.FontColor);
    lblValueFont->setPalette(valuePalette);
    m_valueColor = c.Color;
    // Sets the text of the editable combo box directly, so a format that is not among the offered
    // ones is shown and kept too.
    cmbFormato->setEditText(c.DisplayFormat);
    cmbMask->setEditText(c.EditMask);
    edtEtiquetaTitulo->setText(c.TitleCaption);
    cmbAlineacionTitulo->setCurrentIndex(AlignmentIndex(c.TitleAlignment));
    lblTitleFont->setFont(c.TitleFont);
    QPalette titlePalette = lblTitleFont->palette();
    titlePalette.setColor(QPalette::WindowText, c.TitleFontColor);
    lblTitleFont->setPalette(titlePalette);
    m_titleColor = c.TitleColor;
}

void TDlgCustomGridCols::StoreColumn()
{
    // Nothing is loaded in the controls, as before the first show or after an invalid row.
    if (!m_grid || m_column < 0) return;
    const QList<TkxGridColumnSettings> columns = m_grid->Columns();
    if (m_column >= columns.size()) return;
    // Works on a copy that starts from the grid's current settings, so whatever the controls don't
    // cover is kept.
    TkxGridColumnSettings c = columns[m_column];
    const int width = kxColumnWidthOfText(edtAncho->text());
    if (width != c.Width) c.Width = width;
    const Qt::Alignment alignment = AlignmentOfIndex(cmbAlineacion->currentIndex());
    // Compared without vertical flags: a column with AlignRight | AlignVCenter whose combo box
    // still says right keeps both flags, and only a real change replaces them.
    if (alignment != HorizontalOf(c.Alignment)) c.Alignment = alignment;
    const QColor valueFontColor = lblValueFont->palette().color(QPalette::WindowText);
    if (FontDiffers(lblValueFont->font(), valueFontColor, c.Font, c.FontColor)) {
        c.Font = lblValueFont->font();
        c.FontColor = valueFontColor;
    }
    if (m_valueColor != c.Color) c.Color = m_valueColor;
    c.DisplayFormat = cmbFormato->currentText();
    c.EditMask = cmbMask->currentText();
    const Qt::Alignment titleAlignment = AlignmentOfIndex(cmbAlineacionTitulo->currentIndex());
    if (titleAlignment != HorizontalOf(c.TitleAlignment)) c.TitleAlignment = titleAlignment;
    if (edtEtiquetaTitulo->text() != c.TitleCaption) c.TitleCaption = edtEtiquetaTitulo->text();
    const QColor titleFontColor = lblTitleFont->palette().color(QPalette::WindowText);
    if (FontDiffers(lblTitleFont->font(), titleFontColor, c.TitleFont, c.TitleFontColor)) {
        c.TitleFont = lblTitleFont->font();
        c.TitleFontColor = titleFontColor;
    }
    if (m_titleColor != c.TitleColor) c.TitleColor = m_titleColor;
    // Writes only when something differs, so repeated calls, such as the one in Execute and then
    // the one in the destructor, don't set the column again.
    if (!(c == columns[m_column])) m_grid->SetColumn(m_column, c);
}

void TDlgCustomGridCols::RestoreValues()
{
    // Makes ShowColumn skip its store; otherwise the old edits still in the controls would
    // overwrite the defaults just restored.
    m_column = -1;
    if (m_grid) m_grid->RestoreDefaultColumns();
    ShowColumn(lbColumnas->currentRow());
}

void TDlgCustomGridCols::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lbColumnas->setFocus();
    pgcColumn->setCurrentIndex(0);
    // Exceptions must not pass through Qt's event handling, so they end here.
    try {
        if (lbColumnas->count() > 0) {
            // Forces a plain reload from the grid: the controls are not stored first, since at the
            // first show they hold no column yet.
            m_column = -1;
            ShowColumn(lbColumnas->currentRow());
        }
    } catch (...) {
    }
}

bool TDlgCustomGridCols::Execute()
{
    exec();
    // Runs however the dialog was closed, Escape included, so there is no way to discard edits.
    // Unlike in the destructor, an exception from the store reaches the caller.
    StoreColumn();
    return true;
}
