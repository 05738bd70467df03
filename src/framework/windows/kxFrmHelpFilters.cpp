/*
 * Builds the window that explains the filter symbols in a four-column table. HelpFiltersRows holds
 * all texts, and the constructor turns its first row into the grid's header and the rest into
 * read-only items. Cell and RowCount hide that split by counting the heading as row 0. The last
 * column takes the width the other three leave, so FormResize runs again whenever the window or
 * the grid changes size.
 */
#include "framework/windows/kxFrmHelpFilters.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

// Row 0 is the heading. Each row must have exactly four texts, because the constructor reads
// columns 0 to 3 of every row without checking. An empty symbol and meaning carry on the symbol
// above, as the examples "..1000" and "430.." do under "..".
QList<QStringList> HelpFiltersRows()
{
    // Holds the quotation mark that is joined around the sample words in the texts below.
    const QString q = QStringLiteral("\"");
    return {
        {QStringLiteral("Simbolo"), QStringLiteral("Significado"), QStringLiteral("Ejemplo"),
         QStringLiteral("Registros Mostrados")},
        {QString(), QStringLiteral("Igual a"), QStringLiteral("100"),
         QStringLiteral("Número 100, por ejemplo aquellos con código 100")},
        {QString(), QString(), QStringLiteral("CENTRAL"),
         QStringLiteral("Aquellos con código CENTRAL, por ejemplo, el código de almacén CENTRAL.")},
        {QString(), QString(), QStringLiteral("23-04-2012"), QStringLiteral("Aquellos con la fecha 23-04-2012")},
        {QStringLiteral(".."), QStringLiteral("Intervalo"), QStringLiteral("1..100"),
         QStringLiteral("Número del 1 al 100, por ejemplo clientes del código 1 al 100")},
        {QString(), QString(), QStringLiteral("..1000"),
         QStringLiteral("Hasta el número 1000 inclusive, por ejemplo clientes hasta el código 1000")},
        {QString(), QString(), QStringLiteral("430.."),
         QStringLiteral("Desde el número 430 inclusive, por ejemplo cuentas desde el número 430")},
        {QString(), QString(), QStringLiteral("430..43999999"), QStringLiteral("Desde el número 430 al 43999999 ")},
        {QString(), QString(), QStringLiteral("01-04-2012..07-04-2012"),
         QStringLiteral("Desde la fecha 01-04-2012 a la fecha 07-04-2012")},
        {QStringLiteral("|"), QStringLiteral("O/o"), QStringLiteral("100|200"),
         QStringLiteral("Los que tengan el número 100 o 200")},
        {QString(), QString(), QStringLiteral("100|200..300"),
         QStringLiteral("Incluye todos los registros cuyo número sea 100 o un número entre 200 y 300")},
        {QStringLiteral("&"), QStringLiteral("Y"), QStringLiteral("<1000&>5000"),
         QStringLiteral("Números mayores que 1000 y Superiores a 5000.")},
        {QStringLiteral("<>"), QStringLiteral("Distinto"), QStringLiteral("<>0"),
         QStringLiteral("Todos los números, excepto el 0")},
        {QStringLiteral(">"), QStringLiteral("Mayor que"), QStringLiteral(">200"),
         QStringLiteral("Números mayores que 200")},
        {QStringLiteral(">="), QStringLiteral("Mayor que o igual a"), QStringLiteral(">=200"),
         QStringLiteral("Números mayores o igual que 200")},
        {QStringLiteral("<"), QStringLiteral("Menor que"), QStringLiteral("<200"),
         QStringLiteral("Números menores que 200")},
        {QStringLiteral("<="), QStringLiteral("Menor o igual que"), QStringLiteral("<=200"),
         QStringLiteral("Números menores o iguales que 200")},
        {QStringLiteral("*"), QStringLiteral("Un número indefinido de caracteres desconocidos (quizás ninguno)"),
         QStringLiteral("*casa*"), QStringLiteral("Textos que contengan ") + q + QStringLiteral("Casa") + q},
        {QString(), QString(), QStringLiteral("*Casa"),
         QStringLiteral("Textos que comiencen por ") + q + QStringLiteral("Casa") + q},
        {QString(), QString(), QStringLiteral("*cas*&*Jos*"),
         QStringLiteral("Textos que contengan las lestras ") + q + QStringLiteral("Cas") + q + QStringLiteral(" y ") + q +
             QStringLiteral("Jos") + q},
        {QStringLiteral("Nulo"), QStringLiteral("Vacio"), QStringLiteral("Nulo"),
         QStringLiteral("Campos que su contenido sea vacio")},
        {QString(), QString(), QStringLiteral("<>NULO"), QStringLiteral("Campos cuyo contenido no sea vacio")},
    };
}

TfrmHelpFilters::TfrmHelpFilters(QWidget* owner) : QDialog(owner)
{
    // Qt deletes the window when it closes, so it must be created with new, and a caller must not
    // use or delete its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Criterios en Filtros"));
    // With CustomizeWindowHint the title bar gets just the parts listed here, so there is no
    // minimize button. The flags are set before the window is shown because changing them hides a
    // visible window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Verdana"));
    // A size in pixels keeps the text in proportion to the pixel sizes used for the window, the
    // top panel and the columns.
    font.setPixelSize(11);
    setFont(font);
    // A hidden widget receives its resize event when it is shown, so resizeEvent does not run
    // here, where Grid has no value yet.
    resize(736, 641);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(56);
    Panel2->setFrameShape(QFrame::NoFrame);
    auto* top = new QVBoxLayout(Panel2);
    top->setContentsMargins(8, 8, 8, 0);
    Label1 = new QLabel(QStringLiteral("Rellene las casillas de filtro con los datos que desea buscar. Puede usar "
                                       "algunos símbolos especiales o expresiones.  A continuación se detallan los "
                                       "distintos formatos que se suelen utilizar:"),
                        Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(font);
    top->addWidget(Label1);
    layout->addWidget(Panel2);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(10, 10, 10, 10);
    // The stretch of 1 gives this panel all the height left under the top panel, which is fixed at
    // 56.
    layout->addWidget(Panel1, 1);

    Grid = new QTableWidget(Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setFrameShape(QFrame::NoFrame);
    // The columns must exist before their widths and heading texts are set further down.
    Grid->setColumnCount(4);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    // A long meaning or example wraps onto more lines of its row: every
    // text shows whole.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The user may drag the column borders. FormResize reads the current widths of the first three
    // columns, so the next resize respects what was dragged.
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->setShowGrid(true);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setWordWrap(true);
    client->addWidget(Grid);

    Grid->setColumnWidth(0, 50);
    Grid->setColumnWidth(1, 140);
    Grid->setColumnWidth(2, 150);
    const QList<QStringList> rows = HelpFiltersRows();
    Grid->setHorizontalHeaderLabels(rows.first());
    // The heading sits in the header, so the grid has one row fewer than the list: 22 entries give
    // 21 grid rows.
    Grid->setRowCount(static_cast<int>(rows.size()) - 1);
    // Entry r of the list goes to grid row r - 1. The table takes ownership of each item.
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c) Grid->setItem(r - 1, c, new QTableWidgetItem(rows[r][c]));
    // The grid takes its width from the layouts, after the window's resize.
    Grid->installEventFilter(this);
    // Gives the last column a first width; the grid's real size comes with the layout, and the
    // event filter then corrects it.
    FormResize();
}

TfrmHelpFilters::~TfrmHelpFilters() = default;

// Row 0 reads the header and row n reads grid row n - 1, so Cell(2, 1) gives "100", the first
// example. A place without an item gives an empty text.
QString TfrmHelpFilters::Cell(int column, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* heading = Grid->horizontalHeaderItem(column);
        return heading ? heading->text() : QString();
    }
    const QTableWidgetItem* item = Grid->item(row - 1, column);
    return item ? item->text() : QString();
}

int TfrmHelpFilters::RowCount() const
{
    return Grid->rowCount() + 1;
}

void TfrmHelpFilters::FormResize()
{
    // The fixed 4 pixels are left free beside the columns. With the starting widths of 50, 140 and
    // 150, a grid 700 wide gives the last column 700 - 340 - 4 = 356.
    Grid->setColumnWidth(3, Grid->width() - Grid->columnWidth(0) - Grid->columnWidth(1) - Grid->columnWidth(2) - 4);
}

void TfrmHelpFilters::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is centred the first time it is shown; when it is hidden and shown again it stays
    // where the user moved it.
    if (m_placed) return;
    m_placed = true;
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Taking the window's own centre from the screen's centre gives the top left corner that
        // makes the two centres meet.
        move(area.center() - rect().center());
    }
}

bool TfrmHelpFilters::eventFilter(QObject* watched, QEvent* event)
{
    // The grid already has its new size when this event arrives. The event is passed on below, so
    // the grid still handles it itself.
    if (watched == Grid && event->type() == QEvent::Resize) FormResize();
    return QDialog::eventFilter(watched, event);
}

void TfrmHelpFilters::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}
