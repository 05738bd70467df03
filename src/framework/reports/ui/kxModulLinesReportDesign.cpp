/*
 * Lets the user change the design of a line report in a tabbed dialog, directly on the report it
 * is given. Load copies the report's simple settings into the controls and Store copies them back
 * when the dialog ends, while fonts, colour, columns, filters, order and groups are changed on the
 * report as soon as their own dialog ends. Columns, filters, order and groups are kept as table
 * and field names, and a source tree inside the dual list turns these names into the captions
 * shown. That tree must therefore be built before the lists are refreshed. A second dialog edits
 * the format of one column at a time and writes it back when another row is selected or the dialog
 * closes.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulLinesReportDesign.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxModInputUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Proposals for the "Formato" row of the column dialog, which is a text row.
const QStringList kxModulLinesReportDesign::FormatSuggestions = {
    QStringLiteral("#,##0"),          QStringLiteral("#,##0.00;; "),         QStringLiteral("#,##0.00"),
    QStringLiteral("#,##0.00;(#,##0.00);"), QStringLiteral("#,##0.00 €"), QStringLiteral("#,##0.00 €;; "),
    QStringLiteral("dd-mm-yyyy"),     QStringLiteral("dd-mm-yyyy hh:mm"),    QStringLiteral("dddd-mm-yyyy"),
    QStringLiteral("dd-mm-yy"),       QStringLiteral("dd-mm-yy ddd"),        QStringLiteral("dd-mm-yy hh:mm"),
    QStringLiteral("(#,##0.00);#,##0.00; ")};

namespace {

// What a node of the source tree stands for.
enum TDesignNodeKind { dnRoot = 0, dnField = 1, dnExpression = 2, dnReportColumn = 3 };
// Data roles of a source tree node: its kind, the address of the object it stands for, and its
// table. The table is set on field nodes only.
constexpr int kKindRole = Qt::UserRole + 11;
constexpr int kPtrRole = Qt::UserRole + 12;
constexpr int kTableRole = Qt::UserRole + 13;

// A missing node, or one whose kind was never set, reads as 0. The headings of the two calculated
// groups rely on this to count as roots, so dnRoot must stay 0.
int KindOf(const QTreeWidgetItem* n) { return n ? n->data(0, kKindRole).toInt() : dnRoot; }
// Nothing checks that T matches the node: look at KindOf first. The node holds a bare address, so
// it is of use only while the field or column it was built from exists.
template <class T> T* PtrOf(const QTreeWidgetItem* n) { return reinterpret_cast<T*>(n->data(0, kPtrRole).value<quintptr>()); }

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The types whose columns are totalled by default when they are first chosen.
bool IsMoneyOrFloat(TFieldType t) { return t == TFieldType::Float || t == TFieldType::Currency || t == TFieldType::BCD; }
bool IsIntegral(TFieldType t)
{
    return t == TFieldType::Smallint || t == TFieldType::Integer || t == TFieldType::Word || t == TFieldType::Largeint;
}

// Only the horizontal flags count; an alignment that is neither right nor centred, justified text
// included, becomes left.
TReportAlignment FromQt(Qt::Alignment a)
{
    if (a & Qt::AlignRight) return TReportAlignment::Right;
    if (a & Qt::AlignHCenter) return TReportAlignment::Center;
    return TReportAlignment::Left;
}

} // namespace

// Gives the position in the "Totalizar" list: 0 "No", 1 "Sumar", 2 "Promedio". A column that is
// not numeric gives 0 even if its Total is set, and an operation other than the average shows as a
// sum.
int kxModulLinesReportDesign::TotalizeIndex(const TkxQueryReportCol& column)
{
    if (!column.IsNumeric() || !column.Total) return 0;
    return column.TotalOperation == TkxQueryReportTotalOperation::lptAverage ? 2 : 1;
}

// Inverse of TotalizeIndex. Turning the total off leaves TotalOperation as it was. On a numeric
// column 2 gives the average and another positive index gives the sum.
void kxModulLinesReportDesign::SetTotalize(TkxQueryReportCol& column, int index)
{
    if (!column.IsNumeric() || index <= 0) {
        column.Total = false;
        return;
    }
    column.Total = true;
    column.TotalOperation = index == 2 ? TkxQueryReportTotalOperation::lptAverage : TkxQueryReportTotalOperation::lptSum;
}

// ------------------------------------------------------------ design window

TkxModuleLinesReportDesign::TkxModuleLinesReportDesign(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TkxModuleLinesReportDesign"));
    setWindowTitle(QStringLiteral("Personalizar Informe"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages, 1);
    auto* close = new QPushButton(QStringLiteral("Cerrar"), this);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(close);
    layout->addLayout(foot);
    // The result is of no consequence here, since Run stores the controls whichever way the window
    // was closed.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Builds a page with a label, a list and a "Modificar..." button, and sets the caller's list
    // pointer through the reference. With an empty title the page is not added as a tab, and the
    // caller must place it itself, as the grouping pages do.
    auto listPage = [this](const QString& title, const QString& label, QListWidget*& list,
                           std::function<void()> modify) -> QWidget* {
        auto* page = new QWidget(Pages);
        auto* l = new QVBoxLayout(page);
        l->addWidget(new QLabel(label, page));
        list = new QListWidget(page);
        l->addWidget(list, 1);
        auto* b = new QPushButton(QStringLiteral("Modificar..."), page);
        // modify is copied into the handler, because the parameter is gone by the time the button
        // is pressed.
        connect(b, &QPushButton::clicked, this, [modify] { modify(); });
        auto* row = new QHBoxLayout;
        row->addWidget(b);
        row->addStretch(1);
        l->addLayout(row);
        if (!title.isEmpty()) Pages->addTab(page, title);
        return page;
    };

    {   // Title
        auto* page = new QWidget(Pages);
        auto* l = new QVBoxLayout(page);
        l->addWidget(new QLabel(QStringLiteral("Titulo en cabecera de la página"), page));
        TitleMemo = new QPlainTextEdit(page);
        TitleMemo->installEventFilter(this);
        l->addWidget(TitleMemo, 1);
        auto* b = new QPushButton(QStringLiteral("Fuente Título..."), page);
        connect(b, &QPushButton::clicked, this, [this] {
            bool ok = false;
            QFont f(Report->DesignFontTitleCols.Name, Report->DesignFontTitleCols.Size);
            f = QFontDialog::getFont(&ok, f, this);
            if (!ok) return;
            // Starts from the present font so that its settings other than name, size, bold and
            // italic are kept.
            TReportFont rf = Report->DesignFontTitleCols;
            rf.Name = f.family();
            rf.Size = f.pointSize();
            rf.Bold = f.bold();
            rf.Italic = f.italic();
            Report->SetFontTitleCols(rf);
        });
        l->addWidget(b, 0, Qt::AlignLeft);
        Pages->addTab(page, QStringLiteral("   Titulo   "));
    }
    {   // Columns
        QWidget* page = listPage(QStringLiteral("  Columnas  "), QStringLiteral("Columnas Actuales:"), ColumnsListBox,
                                 [this] { ModifyColumns(); });
        ColumnsListBox->setObjectName(QStringLiteral("ColumnsListBox"));
        // The button row is item 2 of the page's layout, after the label and the list. Both casts
        // and this index depend on the order in which listPage adds them.
        auto* row = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(page->layout())->itemAt(2)->layout());
        auto* font = new QPushButton(QStringLiteral("Fuente..."), page);
        auto* widths = new QPushButton(QStringLiteral("Anchura, Totales ..."), page);
        // Positions 1 and 2 put the two buttons after "Modificar..." and before the stretch.
        row->insertWidget(1, font);
        row->insertWidget(2, widths);
        connect(font, &QPushButton::clicked, this, [this] {
            bool ok = false;
            QFont f = QFontDialog::getFont(&ok, QFont(Report->DesignFont.Name, Report->DesignFont.Size), this);
            if (!ok) return;
            TReportFont rf = Report->DesignFont;
            rf.Name = f.family();
            rf.Size = f.pointSize();
            rf.Bold = f.bold();
            rf.Italic = f.italic();
            Report->SetFont(rf);
            // Shows the list in the font just chosen, as Load does when the window opens.
            ColumnsListBox->setFont(f);
        });
        connect(widths, &QPushButton::clicked, this, [this] {
            TDlgCustomReportCols dialog(this);
            dialog.Report = Report;
            dialog.Run();
            // The column dialog writes straight to the report's columns, so the lists are filled
            // again when it returns.
            RefreshLists();
        });
    }
    listPage(QStringLiteral("   Filtros   "), QStringLiteral("Filtros Actuales:"), FiltersListBox, [this] { ModifyFilters(); });
    listPage(QStringLiteral("   Orden   "), QStringLiteral("Orden Actual:"), OrderListBox, [this] { ModifyOrder(); });
    {   // Grouping
        auto* groups = new QTabWidget(Pages);
        for (int level = 0; level < 2; ++level) {
            auto* page = new QWidget(groups);
            auto* l = new QVBoxLayout(page);
            auto* lists = new QHBoxLayout;
            // level is captured by value in these handlers: the loop variable no longer exists
            // when a button is pressed.
            QWidget* fields = listPage(QString(), level == 0 ? QStringLiteral("Campos Grupo 1:") : QStringLiteral("Campos Grupo 2:"),
                                       GroupListBox[level], [this, level] { ModifyGroup(level); });
            QWidget* show = listPage(QString(), QStringLiteral("Campos a Mostrar:"), GroupShowListBox[level],
                                     [this, level] { ModifyGroupShow(level); });
            // listPage created both pages as children of Pages; here they move under the page of
            // their group.
            fields->setParent(page);
            show->setParent(page);
            lists->addWidget(fields);
            lists->addWidget(show);
            l->addLayout(lists, 1);
            NewPageCheck[level] = new QCheckBox(QStringLiteral("Nueva página al cambiar de grupo"), page);
            l->addWidget(NewPageCheck[level]);
            groups->addTab(page, level == 0 ? QStringLiteral(" 1er Grupo   ") : QStringLiteral("  2do Grupo   "));
        }
        Pages->addTab(groups, QStringLiteral("  Agrupar  "));
    }
    {   // Printer
        auto* page = new QWidget(Pages);
        auto* l = new QVBoxLayout(page);
        auto* orient = new QHBoxLayout;
        orient->addWidget(new QLabel(QStringLiteral("Orientación"), page));
        OrientationCombo = new QComboBox(page);
        // The positions are used as numbers in Load and Store: 0, the empty text, for the default
        // orientation, 1 portrait and 2 landscape.
        OrientationCombo->addItems({QString(), QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
        orient->addWidget(OrientationCombo);
        orient->addStretch(1);
        l->addLayout(orient);
        Sample = new QWidget(page);
        Sample->setObjectName(QStringLiteral("Sample"));
        auto* sl = new QVBoxLayout(Sample);
        // UpdateSample takes every label directly under Sample for a sample line, so another label
        // placed there would be coloured too.
        for (int i = 0; i < 4; ++i) {
            auto* line = new QLabel(QStringLiteral("xxxxxx   xxxxxxxx   xxxx"), Sample);
            // A label paints no background of its own by default, and the palette colour set by
            // UpdateSample would not be seen.
            line->setAutoFillBackground(true);
            sl->addWidget(line);
        }
        OblongCheck = new QCheckBox(QStringLiteral("Apaisado"), Sample);
        ColorButton = new QPushButton(QStringLiteral("Color"), Sample);
        sl->addWidget(OblongCheck);
        sl->addWidget(ColorButton);
        l->addWidget(Sample);
        auto* margin = new QHBoxLayout;
        margin->addWidget(new QLabel(QStringLiteral("Margen Izquierdo:"), page));
        MarginEdit = new QSpinBox(page);
        // The report's -1 for "default margin" lies outside this range, so Load and Store
        // translate it.
        MarginEdit->setRange(0, 500);
        margin->addWidget(MarginEdit);
        margin->addStretch(1);
        l->addLayout(margin);
        ShowFiltersCheck = new QCheckBox(QStringLiteral("Mostrar Filtros en la 1ª Pàgina"), page);
        l->addWidget(ShowFiltersCheck);
        l->addStretch(1);
        Pages->addTab(page, QStringLiteral("  Impresora  "));
        connect(OblongCheck, &QCheckBox::toggled, this, [this] { UpdateSample(); });
        connect(ColorButton, &QPushButton::clicked, this, [this] {
            QColor color = QColor::fromRgb(Report->OblongColor);
            // Either way the colour is changed in place, and false leaves the report's colour as
            // it was.
            const bool ok = RunColorDialog ? RunColorDialog(color) : [&] {
                const QColor c = QColorDialog::getColor(color, this);
                if (c.isValid()) color = c;
                return c.isValid();
            }();
            if (!ok) return;
            // Drops the alpha byte, so 0xFFE0E0E0 is stored as 0xE0E0E0.
            Report->OblongColor = color.rgb() & 0xFFFFFF;
            UpdateSample();
        });
    }
    // The one dual list serves the whole life of the window. Its source tree also supplies the
    // captions for RefreshLists, even when the dual list is not shown.
    DualList = new TkxFormDualList(this);
}

TkxModuleLinesReportDesign::~TkxModuleLinesReportDesign() = default;

// Repaints the sample lines from the check box and the report's colour. Without shading, all lines
// are white and the colour button is disabled.
void TkxModuleLinesReportDesign::UpdateSample()
{
    ColorButton->setEnabled(OblongCheck->isChecked());
    // The check box can change before a report is set, hence the test of Report.
    const QColor shade = OblongCheck->isChecked() && Report ? QColor::fromRgb(Report->OblongColor) : QColor(Qt::white);
    const QList<QLabel*> lines = Sample->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < lines.size(); ++i) {
        QPalette p = lines[i]->palette();
        // The first two lines and the last take the shade.
        p.setColor(QPalette::Window, (i < 2 || i == lines.size() - 1) ? shade : QColor(Qt::white));
        lines[i]->setPalette(p);
    }
}

// Fills the tree with one root per data source and two more for the report's expressions and its
// own calculated columns. Clearing comes first, so node pointers taken before this call must not
// be used afterwards.
void TkxModuleLinesReportDesign::BuildSourceTree()
{
    DualList->Clear();
    QTreeWidget* tree = DualList->SourceList;
    TkxQuerySources& sources = Report->GetSources();
    for (int i = 0; i < sources.Count(); ++i) {
        TkxDataComponent* dc = sources.Items(i)->DataComponent();
        // A source without a data set has no fields to offer and gets no root.
        if (!dc || !dc->DataSet()) continue;
        const QString caption = sources.Items(i)->GetCaption();
        auto* root = new QTreeWidgetItem(tree, QStringList{caption});
        root->setData(0, kKindRole, dnRoot);
        for (TField* f : dc->DataSet()->Fields()) {
            // Hidden and calculated fields get no node, so FindNode does not find a column bound
            // to one of them.
            if (!f->Visible() || f->Calculated()) continue;
            auto* child = new QTreeWidgetItem(root, QStringList{caption + u'.' + f->DisplayName()});
            child->setData(0, kKindRole, dnField);
            child->setData(0, kPtrRole, QVariant::fromValue(reinterpret_cast<quintptr>(f)));
            // The table name is kept apart from the caption because FindNode and SetChosenColumns
            // identify a field by table and field name, while the text shown is made from display
            // names.
            child->setData(0, kTableRole, dc->TableName());
            TkxFormDualList::SetOptionOf(child, -1);
        }
    }
    // No kind is set on this heading or on the next one, so KindOf takes them for roots and
    // SetChosenColumns passes over them.
    auto* bd = new QTreeWidgetItem(tree, QStringList{kxModInputUtils::CalculatedRoot});
    for (int i = 0; i < Report->ExpressionCols.Count(); ++i) {
        TkxQueryCol* c = Report->ExpressionCols.Items(i);
        auto* child = new QTreeWidgetItem(bd, QStringList{c->GetDisplayLabel()});
        child->setData(0, kKindRole, dnExpression);
        child->setData(0, kPtrRole, QVariant::fromValue(reinterpret_cast<quintptr>(c)));
    }
    auto* inf = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Calculados Informe")});
    for (int i = 0; i < Report->ReportColumns.Count(); ++i) {
        TkxQueryReportCol* c = Report->ReportColumns.GetItem(i);
        auto* child = new QTreeWidgetItem(inf, QStringList{c->Title().Caption()});
        child->setData(0, kKindRole, dnReportColumn);
        child->setData(0, kPtrRole, QVariant::fromValue(reinterpret_cast<quintptr>(c)));
    }
}

// Finds the node for a table and field name, or null. Groups are searched in tree order: with an
// empty table, an expression is found before a report column of the same name. A node without a
// table can never match a field, because fields need a table name.
QTreeWidgetItem* TkxModuleLinesReportDesign::FindNode(const QString& table, const QString& field) const
{
    QTreeWidget* tree = DualList->SourceList;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree->topLevelItem(r);
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* n = root->child(i);
            switch (KindOf(n)) {
            case dnField:
                // The table must match exactly, upper and lower case included, while the field
                // name is compared without regard to case.
                if (!table.isEmpty() && n->data(0, kTableRole).toString() == table &&
                    SameText(PtrOf<TField>(n)->FieldName(), field))
                    return n;
                break;
            case dnExpression: {
                const TkxQueryCol* c = PtrOf<TkxQueryCol>(n);
                // An expression without a table matches only a search without a table; otherwise
                // both names are compared ignoring case.
                if (SameText(c->FieldName, field) && (table.isEmpty() ? c->TableName.isEmpty() : SameText(c->TableName, table)))
                    return n;
                break;
            }
            case dnReportColumn:
                if (table.isEmpty() && SameText(PtrOf<TkxQueryReportCol>(n)->FieldName, field)) return n;
                break;
            default: break;
            }
        }
    }
    return nullptr;
}

// Fills every list from the report, using the captions of the source tree as last built. It does
// not build the tree itself, so BuildSourceTree must have run before.
void TkxModuleLinesReportDesign::RefreshLists()
{
    auto fill = [this](QListWidget* list, const std::function<void(QStringList&)>& texts) {
        QStringList t;
        texts(t);
        list->clear();
        list->addItems(t);
    };
    // A name with no node is still shown: table "Clientes" and field "Zona" give "Clientes.Zona",
    // and without a table just "Zona".
    auto nodeText = [this](const QString& table, const QString& field) {
        QTreeWidgetItem* n = FindNode(table, field);
        return n ? n->text(0) : (table.isEmpty() ? field : table + u'.' + field);
    };
    fill(ColumnsListBox, [&](QStringList& t) {
        for (int i = 0; i < Report->DesignColumns.Count(); ++i) {
            const TkxQueryReportCol* c = Report->DesignColumns.GetItem(i);
            // Unlike the other lists, a column with no node is left out, so a row number here need
            // not be the column's index in DesignColumns.
            if (QTreeWidgetItem* n = FindNode(c->SourceTable, c->FieldName)) t << n->text(0);
        }
    });
    fill(FiltersListBox, [&](QStringList& t) {
        for (int i = 0; i < Report->Filters.Count(); ++i)
            t << nodeText(Report->Filters.Items(i)->TableName, Report->Filters.Items(i)->FieldName);
    });
    fill(OrderListBox, [&](QStringList& t) {
        for (int i = 0; i < Report->GetOrder().Count(); ++i)
            t << nodeText(Report->GetOrder().Items(i)->TableName, Report->GetOrder().Items(i)->FieldName);
    });
    // First index: the group level. Second index: 0 for the grouping fields, 1 for the fields
    // shown.
    TkxQueryCols* groups[2][2] = {{&Report->GroupBy, &Report->GroupByShow}, {&Report->GroupBy2, &Report->GroupByShow2}};
    for (int level = 0; level < 2; ++level) {
        fill(GroupListBox[level], [&](QStringList& t) {
            for (int i = 0; i < groups[level][0]->Count(); ++i)
                t << nodeText(groups[level][0]->Items(i)->TableName, groups[level][0]->Items(i)->FieldName);
        });
        fill(GroupShowListBox[level], [&](QStringList& t) {
            for (int i = 0; i < groups[level][1]->Count(); ++i)
                t << nodeText(groups[level][1]->Items(i)->TableName, groups[level][1]->Items(i)->FieldName);
        });
    }
}

void TkxModuleLinesReportDesign::Load()
{
    // Everything below reads the report, so a window run without one stops here before its
    // controls are touched.
    if (!Report) throw EkxException(QStringLiteral("QueryReport is nil"));
    TitleMemo->setPlainText(Report->DesignTitle.join(u'\n'));
    // Must precede RefreshLists, which looks up its captions in this tree.
    BuildSourceTree();
    ColumnsListBox->setFont(QFont(Report->DesignFont.Name, Report->DesignFont.Size));
    RefreshLists();
    OrientationCombo->setCurrentIndex(Report->Orientation == TkxPrinterOrientation::lpoPortrait    ? 1
                                      : Report->Orientation == TkxPrinterOrientation::lpoLandscape ? 2
                                                                                                   : 0);
    OblongCheck->setChecked(Report->Oblong);
    // Called directly because setChecked signals only when the state changes, and the sample has
    // to take this report's colour even if it does not.
    UpdateSample();
    // -1 stands for the default margin and is shown as its actual value; Store turns it back.
    MarginEdit->setValue(Report->MarginLeft == -1 ? kxModulLinesReportDesign::DefaultMargin : Report->MarginLeft);
    ShowFiltersCheck->setChecked(Report->ShowFilters);
    NewPageCheck[0]->setChecked(Report->GroupByForceNewPage);
    NewPageCheck[1]->setChecked(Report->GroupByForceNewPage2);
}

// Writes back the settings that live only in the controls. What the other dialogs change is
// already on the report.
void TkxModuleLinesReportDesign::Store()
{
    const int o = OrientationCombo->currentIndex();
    Report->Orientation = o == 1 ? TkxPrinterOrientation::lpoPortrait
                                 : (o == 2 ? TkxPrinterOrientation::lpoLandscape : TkxPrinterOrientation::lpoDefault);
    Report->Oblong = OblongCheck->isChecked();
    Report->GroupByForceNewPage = NewPageCheck[0]->isChecked();
    Report->GroupByForceNewPage2 = NewPageCheck[1]->isChecked();
    // Empty lines at the end are dropped: "Ventas" followed by two line breaks is stored as the
    // single line "Ventas", and an empty memo gives an empty list.
    QStringList title = TitleMemo->toPlainText().split(u'\n');
    while (!title.isEmpty() && title.last().isEmpty()) title.removeLast();
    Report->DesignTitle = title;
    // A margin equal to the default is stored as -1, so typing that number is the same as leaving
    // the default.
    Report->MarginLeft = MarginEdit->value() == kxModulLinesReportDesign::DefaultMargin ? -1 : MarginEdit->value();
    Report->ShowFilters = ShowFiltersCheck->isChecked();
}

// Loads, shows the window modally and stores. The result of exec is not looked at, so Esc keeps
// the changes just as "Cerrar" does, and the answer is always true.
bool TkxModuleLinesReportDesign::Run()
{
    Load();
    Pages->setCurrentIndex(0);
    TitleMemo->setFocus();
    exec();
    Store();
    return true;
}

// Rebuilds the design columns in the order of the nodes. Each node first gets the defaults of its
// kind, and a column that was there before then gets its earlier settings back.
void TkxModuleLinesReportDesign::SetChosenColumns(const QList<QTreeWidgetItem*>& nodes)
{
    // The working copy: the columns as they were, to keep what a re-chosen column had.
    struct TCopy {
        QString Table, Field;
        TReportAlignment Alignment, TitleAlignment;
        QString Format, Caption;
        bool CaptionStored, Total;
        TkxQueryReportTotalOperation Op;
        int Width;
        TReportColor Color;
    };
    // Values are copied, not pointers, because Clear below removes the columns they come from. The
    // nodes stay usable, as they point to fields, expressions and ReportColumns and not to
    // DesignColumns.
    QList<TCopy> copy;
    for (int i = 0; i < Report->DesignColumns.Count(); ++i) {
        const TkxQueryReportCol* c = Report->DesignColumns.GetItem(i);
        copy.push_back({c->SourceTable, c->FieldName, c->Alignment, c->Title().Alignment, c->Format, c->Title().Caption(),
                        c->Title().CaptionStored(), c->Total, c->TotalOperation, c->Width, c->Color});
    }
    Report->DesignColumns.Clear();
    for (QTreeWidgetItem* n : nodes) {
        TkxQueryReportCol* col = nullptr;
        switch (KindOf(n)) {
        case dnField: {
            TField* f = PtrOf<TField>(n);
            col = Report->DesignColumns.Add(f->FieldName(), n->data(0, kTableRole).toString());
            col->Alignment = FromQt(f->Alignment());
            col->Title().Alignment = col->Alignment;
            // At least 64: a display width of 5 would give 40 and becomes 64, while 20 gives 160.
            col->Width = std::max(64, f->DisplayWidth() * 8);
            // Amounts are totalled from the start; whole numbers are not, since they are often
            // codes or counts for which the user must ask for a total.
            col->Total = IsMoneyOrFloat(f->DataType());
            break;
        }
        case dnReportColumn: {
            const TkxQueryReportCol* c = PtrOf<TkxQueryReportCol>(n);
            // A calculated column of the report is added by field name alone, which matches the
            // search without a table in FindNode.
            col = Report->DesignColumns.Add(c->FieldName);
            col->Title().SetCaption(c->Title().Caption());
            col->Title().Alignment = c->Title().Alignment;
            col->Width = c->Width;
            col->Alignment = c->Alignment;
            // The kind of contents decides here, as there is no data field to ask for its type.
            col->Total = c->ContentsType == TLineContentsType::ctFloat || c->ContentsType == TLineContentsType::ctCurrency;
            break;
        }
        case dnExpression: {
            const TkxQueryCol* c = PtrOf<TkxQueryCol>(n);
            col = Report->DesignColumns.Add(c->FieldName, QString());
            col->Title().SetCaption(c->GetDisplayLabel());
            // Only numeric expressions get an alignment, width and format here; others keep what
            // Add gives a new column.
            if (IsMoneyOrFloat(c->DataType)) {
                col->Alignment = TReportAlignment::Right;
                col->Title().Alignment = TReportAlignment::Right;
                col->Total = true;
                col->Width = 64;
                // The expression's own format has priority over this one.
                col->Format = c->DisplayFormat.isEmpty() ? QStringLiteral("#,##0.#######;; ") : c->DisplayFormat;
            } else if (IsIntegral(c->DataType)) {
                // Like the amounts but without a total, so Total stays as Add left it.
                col->Alignment = TReportAlignment::Right;
                col->Width = 64;
                col->Format = c->DisplayFormat.isEmpty() ? QStringLiteral("#,##0;; ") : c->DisplayFormat;
            }
            break;
        }
        // Goes on with the next node: a heading adds no column.
        default: continue;
        }
        // Runs after the defaults so that the user's settings win over them. If "Importe" had
        // width 120 and no total, choosing it again keeps both, although a new column of that type
        // would start with a total. Table and field must match exactly, and the first match ends
        // the search.
        for (const TCopy& old : copy)
            if (old.Table == col->SourceTable && old.Field == col->FieldName) {
                col->Alignment = old.Alignment;
                col->Title().Alignment = old.TitleAlignment;
                col->Format = old.Format;
                // Only a caption set explicitly is carried over; otherwise the column keeps the
                // one it has just been given.
                if (old.CaptionStored) col->Title().SetCaption(old.Caption);
                col->Total = old.Total;
                col->TotalOperation = old.Op;
                col->Width = old.Width;
                col->Color = old.Color;
                break;
            }
    }
}

// Lets the user choose the columns in the dual list and rebuilds them if something changed.
void TkxModuleLinesReportDesign::ModifyColumns()
{
    TkxHourglass wait;
    // Starts from a fresh tree, so the choice of a previous call is not still in the dual list
    // when the present columns are added to it.
    BuildSourceTree();
    for (int i = 0; i < Report->DesignColumns.Count(); ++i) {
        const TkxQueryReportCol* c = Report->DesignColumns.GetItem(i);
        // Added in design order, which is also the order in which the nodes come back.
        if (QTreeWidgetItem* n = FindNode(c->SourceTable, c->FieldName)) DualList->AddChosen(n);
    }
    DualList->setWindowTitle(QStringLiteral("Seleccionar Columnas"));
    QList<QTreeWidgetItem*> chosen;
    bool accepted;
    if (RunColumnsDialog) {
        chosen = DualList->ChosenNodes();
        accepted = RunColumnsDialog(chosen);
    } else {
        // The wait cursor is taken off while the user chooses and set again afterwards, so the
        // hourglass of this method still has one to remove when it ends.
        QApplication::restoreOverrideCursor();
        // Accepting without a change counts as a cancel, and the existing columns are left
        // untouched.
        accepted = DualList->Execute() && DualList->Changed;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        chosen = DualList->ChosenNodes();
    }
    if (accepted) SetChosenColumns(chosen);
    RefreshLists();
}

// The selector changes the report's Filters in place, so its result is not needed; the lists are
// refreshed in either case.
void TkxModuleLinesReportDesign::ModifyFilters()
{
    TkxHourglass wait;
    if (RunFiltersSelector) RunFiltersSelector();
    else {
        TkxFiltersSelectorEx selector;
        selector.Sources = &Report->GetSources();
        selector.CalculatedColumns = &Report->ExpressionCols;
        selector.Execute(Report->Filters);
    }
    RefreshLists();
}

// Works as ModifyFilters does, on the order list that the report hands out by reference.
void TkxModuleLinesReportDesign::ModifyOrder()
{
    if (RunOrderSelector) RunOrderSelector();
    else {
        TkxOrderSelectorEx selector;
        selector.Sources = &Report->GetSources();
        selector.CalculatedColumns = &Report->ExpressionCols;
        selector.Execute(Report->GetOrder());
    }
    RefreshLists();
}

// Shows the column selector on one of the report's column lists and changes that list directly. It
// serves both the grouping fields and the fields shown.
static bool RunColumnsSelectorOn(TkxQueryLineReport* report, TkxQueryCols& cols)
{
    TkxColumnsSelectorEx selector;
    selector.Sources = &report->GetSources();
    selector.CalculatedColumns = &report->ExpressionCols;
    return selector.Execute(cols);
}

void TkxModuleLinesReportDesign::ModifyGroup(int level)
{
    // References into the report: the selector and the copy below act on the report's own lists.
    TkxQueryCols& fields = level == 0 ? Report->GroupBy : Report->GroupBy2;
    TkxQueryCols& show = level == 0 ? Report->GroupByShow : Report->GroupByShow2;
    if (RunGroupSelector) RunGroupSelector(level, false);
    else RunColumnsSelectorOn(Report, fields);
    // The shown fields always become the grouping fields.
    show.Clear();
    // A different choice made with ModifyGroupShow therefore lasts until the grouping fields of
    // that level are next opened.
    for (int i = 0; i < fields.Count(); ++i) show.Add(fields.Items(i)->TableName, fields.Items(i)->FieldName);
    RefreshLists();
}

// Changes only the fields shown for the level and leaves the grouping itself alone.
void TkxModuleLinesReportDesign::ModifyGroupShow(int level)
{
    TkxQueryCols& show = level == 0 ? Report->GroupByShow : Report->GroupByShow2;
    if (RunGroupSelector) RunGroupSelector(level, true);
    else RunColumnsSelectorOn(Report, show);
    RefreshLists();
}

// ------------------------------------------------------------ column format dialog

TDlgCustomReportCols::TDlgCustomReportCols(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDlgCustomReportCols"));
    setWindowTitle(QStringLiteral("Formato Columnas"));
    resize(520, 320);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Columnas Visibles:"), this));
    ColumnsList = new QListWidget(this);
    left->addWidget(ColumnsList, 1);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    Sheet = new TkxDataSheet(this);
    right->addWidget(Sheet, 1);
    auto* close = new QPushButton(QStringLiteral("Cerrar"), this);
    right->addWidget(close, 0, Qt::AlignRight);
    layout->addLayout(right, 2);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The first text is the caption and the second the name that FindNode looks for; the names are
    // written without accents.
    Sheet->Add(QStringLiteral("Anchura"), QStringLiteral("Anchura"), ntInteger);
    TkxDataSheetNode* total = Sheet->Add(QStringLiteral("Totalizar"), QStringLiteral("Totalizar"), ntList);
    // The order must agree with TotalizeIndex and SetTotalize, which use the position as a number.
    total->Items() = {QStringLiteral("No"), QStringLiteral("Sumar"), QStringLiteral("Promedio")};
    TkxDataSheetNode* align = Sheet->Add(QStringLiteral("Alineación Texto"), QStringLiteral("Alineacion"), ntList);
    // The position is cast straight to TReportAlignment and back, so this order has to follow the
    // numbering of that type. The title's alignment uses the same list.
    align->Items() = {QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Centro")};
    TkxDataSheetNode* format = Sheet->Add(QStringLiteral("Formato"), QStringLiteral("Formato"), ntString);
    format->Items() = kxModulLinesReportDesign::FormatSuggestions;
    format->EditStyle = 2;
    TkxDataSheetNode* color = Sheet->Add(QStringLiteral("Color"), QStringLiteral("Color"), ntString);
    color->EditStyle = 1;
    color->OnButtonClick = [this](TkxDataSheetNode* n) {
        QColorDialog dialog(QColor(n->GetText()), this);
        const QRgb custom[] = {0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
        for (int i = 0; i < 4; ++i) QColorDialog::setCustomColor(i, QColor::fromRgb(custom[i]));
        // Puts the colour in the row as "#rrggbb", the form in which ShowColumn writes it and
        // WriteBack reads it. A cancel leaves the row unchanged.
        if (dialog.exec() == QDialog::Accepted) n->SetValue(Variant(dialog.selectedColor().name()));
    };
    // TitleChild reaches the two rows under this group by position: 0 the alignment, 1 the
    // caption. A row inserted before them would shift both.
    TkxDataSheetNode* title = Sheet->Add(QStringLiteral("Título"), QStringLiteral("Titulo"), ntGroup);
    TkxDataSheetNode* talign = Sheet->AddChild(title, QStringLiteral("Alineación"), ntList);
    talign->Items() = align->Items();
    Sheet->AddChild(title, QStringLiteral("Etiqueta"), ntString);
    // Connected once all rows exist, because ShowColumn looks each of them up.
    connect(ColumnsList, &QListWidget::currentRowChanged, this, [this](int row) { ShowColumn(row); });
}

TDlgCustomReportCols::~TDlgCustomReportCols() = default;

namespace {
TkxDataSheetNode* TitleChild(TkxDataSheet* sheet, int i) { return sheet->FindNode(QStringLiteral("Titulo"))->Child(i); }
QString ColorText(TReportColor c) { return QColor::fromRgb(c).name(); }
} // namespace

// Lists the report's columns and shows the first one. Report must be set before.
void TDlgCustomReportCols::Load()
{
    Report->DesignColumns.ResetResultIndexes();
    Report->DesignColumns.BindSourceFields();
    ColumnsList->clear();
    for (int i = 0; i < Report->DesignColumns.Count(); ++i) ColumnsList->addItem(Report->DesignColumns.GetItem(i)->DisplayName());
    Sheet->SetCaptionWidth(Sheet->width() / 2);
    Sheet->Root()->FullExpand();
    // Tells WriteBack that no column is on the sheet yet. Otherwise selecting the first row would
    // write the sheet's initial values over a column.
    m_shown = -1;
    // Selecting the row raises the list's signal, and ShowColumn fills the sheet. With no columns
    // the sheet stays as it is.
    if (ColumnsList->count() > 0) ColumnsList->setCurrentRow(0);
}

void TDlgCustomReportCols::ShowColumn(int index)
{
    // Must come before m_shown changes: the sheet still holds the values of the previous column,
    // and m_shown says which one that is.
    WriteBack();
    m_shown = index;
    // The list reports -1 when no row is current. m_shown has already taken that value, so the
    // next WriteBack does nothing.
    if (index < 0 || index >= Report->DesignColumns.Count()) return;
    const TkxQueryReportCol* c = Report->DesignColumns.GetItem(index);
    Sheet->FindNode(QStringLiteral("Anchura"))->SetValue(Variant(c->Width));
    TkxDataSheetNode* total = Sheet->FindNode(QStringLiteral("Totalizar"));
    // A total makes sense only for numbers; for other columns the row is disabled and
    // TotalizeIndex shows "No".
    total->Enabled = c->IsNumeric();
    total->SetValue(Variant(kxModulLinesReportDesign::TotalizeIndex(*c)));
    Sheet->FindNode(QStringLiteral("Alineacion"))->SetValue(Variant(static_cast<int>(c->Alignment)));
    Sheet->FindNode(QStringLiteral("Formato"))->SetValue(Variant(c->Format));
    Sheet->FindNode(QStringLiteral("Color"))->SetValue(Variant(ColorText(c->Color)));
    TitleChild(Sheet, 0)->SetValue(Variant(static_cast<int>(c->Title().Alignment)));
    TitleChild(Sheet, 1)->SetValue(Variant(c->Title().Caption()));
}

// Copies the sheet into the column last shown, and does nothing when there is none. ShowColumn
// calls it on a change of row and done when the dialog closes.
void TDlgCustomReportCols::WriteBack()
{
    if (m_shown < 0 || m_shown >= Report->DesignColumns.Count()) return;
    TkxQueryReportCol* c = Report->DesignColumns.GetItem(m_shown);
    c->Width = Sheet->FindNode(QStringLiteral("Anchura"))->GetAsInteger();
    // Keeps the number within the three alignments, so that -1 becomes 0 and 7 becomes 2 before
    // the cast.
    c->Alignment = static_cast<TReportAlignment>(std::clamp(Sheet->FindNode(QStringLiteral("Alineacion"))->GetAsInteger(), 0, 2));
    c->Title().SetCaption(TitleChild(Sheet, 1)->GetValue().ToString());
    c->Title().Alignment = static_cast<TReportAlignment>(std::clamp(TitleChild(Sheet, 0)->GetAsInteger(), 0, 2));
    const QString colorText = Sheet->FindNode(QStringLiteral("Color"))->GetValue().ToString().trimmed();
    const QColor color(colorText.startsWith(u'#') || colorText.isEmpty() ? colorText : colorText);
    // An empty text keeps the column's present colour.
    if (!colorText.isEmpty()) {
        // Raised after width, alignment and title have been written, and before colour, format and
        // total are.
        if (!color.isValid()) throw EConvertError(QStringLiteral("'") + colorText + QStringLiteral("' no es un color válido"));
        // Only the colour's 24 bits are stored, without alpha: "#ff8000" gives 0xFF8000.
        c->Color = color.rgb() & 0xFFFFFF;
    }
    c->Format = Sheet->FindNode(QStringLiteral("Formato"))->GetValue().ToString();
    // SetTotalize tests again whether the column is numeric, so a column of text ends without a
    // total whatever the row holds.
    kxModulLinesReportDesign::SetTotalize(*c, Sheet->FindNode(QStringLiteral("Totalizar"))->GetAsInteger());
}

// Changes go to the report while the dialog is open, so there is no result to pass on and the
// answer is always true.
bool TDlgCustomReportCols::Run()
{
    Load();
    ColumnsList->setFocus();
    exec();
    return true;
}

// QDialog brings accept and reject through here, so the last column is written back whether the
// user presses "Cerrar", Esc or closes the window.
void TDlgCustomReportCols::done(int result)
{
    // Takes over a value still being typed in a cell; without it WriteBack would read the row's
    // old value.
    Sheet->PostEditValue();
    WriteBack();
    // Reached only if WriteBack succeeds: an invalid colour raises its error first, and the dialog
    // stays open.
    QDialog::done(result);
}
