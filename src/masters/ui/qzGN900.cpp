/*
 * Lets the user pick a company from a searchable grid and hands its number back through the
 * caller's link. A search queries the main connection, rebuilds the grid from m_query and marks a
 * row; accepting reads the number back from the marked row's text, so the grid, not the query's
 * position, decides the choice. mfOnCreate has to run before the other methods, as it makes the
 * widgets they use without testing them.
 */
#include "masters/ui/qzGN900.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/pcSeleccionEmpresa.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace masters {

TqzGN900::TqzGN900(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded), m_query(new TkxQuery) {}

TqzGN900::~TqzGN900() = default;

void TqzGN900::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Empresa"));
    auto* layout = new QVBoxLayout(ClientArea());
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("Número o nombre de la empresa"));
    m_maxRows = new QSpinBox;
    m_maxRows->setRange(0, 100000);
    m_maxRows->setValue(500);
    auto* options = new QFormLayout;
    options->addRow(QStringLiteral("Buscar:"), m_search);
    options->addRow(QStringLiteral("Nº Máx.de Filas en Resultado"), m_maxRows);
    layout->addLayout(options);
    m_grid = new QTableWidget(0, 2);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Nombre")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 60);
    layout->addWidget(m_grid);
    // textEdited fires for the user's typing only, not for setText, so code that fills the box
    // itself must call RunSearch.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { RunSearch(text); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { AcceptRecord(); });

    QMenu* optionsMenu = AddMenu(QStringLiteral("Opciones"), QStringLiteral("mnuOpciones"));
    AddAction(QStringLiteral("Establecer empresa inicial"), optionsMenu, 0, QStringLiteral("actEmpresaInicial"), QString(),
              [this] { SetInitialCompany(); });
    QMenu* ok = AddMenu(QStringLiteral("   OK   "), QStringLiteral("mnuOK"));
    AddAction(QStringLiteral("   OK   "), ok, 0, QStringLiteral("actOK"), QStringLiteral("F4"), [this] { AcceptRecord(); });
    m_firstSearch = true;
    Link().InputValue = QString();
    resize(420, 360);
}

void TqzGN900::BeforeShowModule()
{
    // Placed on the main window's client area, 60 px above its centre.
    if (QMdiArea* area = ModuleMdiArea()) {
        const QWidget* client = area->viewport();
        move(client->mapToGlobal(QPoint(client->width() / 2 - width() / 2, client->height() / 2 - height() / 2 - 60)));
    }
    // The link's input is set (empty): the first search runs at once.
    RunSearch(Link().InputValue.ToString());
}

void TqzGN900::RunSearch(const QString& text)
{
    TkxConnection* connection = MainConnection();
    // Without a main connection the grid stays as it was and m_firstSearch stays set for the next
    // search.
    if (!connection) return;
    SearchCompanies(*connection, *m_query, text, CurrentUserGroup(), m_maxRows->value());
    Fill();
    // Fill has just marked the top row. The first search then moves the mark to the company in
    // use, if it is listed; later ones leave it on top, so typing and pressing F4 takes the first
    // result.
    if (m_firstSearch) {
        m_firstSearch = false;
        Highlight(CurrentCompany());
    }
}

void TqzGN900::Fill()
{
    // Drops the old rows with their items, which the table owns. A search without matches leaves
    // the grid empty and nothing marked.
    m_grid->setRowCount(0);
    int row = 0;
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        m_grid->insertRow(row);
        auto* id = new QTableWidgetItem(QString::number(m_query->FieldByName(QStringLiteral("ID"))->AsInteger()));
        id->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, 0, id);
        m_grid->setItem(row, 1, new QTableWidgetItem(m_query->FieldByName(QStringLiteral("Nombre"))->AsString()));
        ++row;
    }
    if (row > 0) m_grid->selectRow(0);
}

QList<int> TqzGN900::Listed() const
{
    QList<int> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) out << m_grid->item(r, 0)->text().toInt();
    return out;
}

int TqzGN900::Highlighted() const
{
    const int row = m_grid->currentRow();
    // -1 means no choice; callers test for a number below 0 before using it.
    return row < 0 || row >= m_grid->rowCount() ? -1 : m_grid->item(row, 0)->text().toInt();
}

void TqzGN900::Highlight(int company)
{
    // Positions in Listed equal grid rows, because it walks the grid from the top. A company that
    // is not listed leaves the mark where it was.
    const int row = Listed().indexOf(company);
    if (row >= 0) m_grid->selectRow(row);
}

void TqzGN900::AcceptRecord()
{
    const int company = Highlighted();
    // F4 on an empty grid ends here, with no result set.
    if (!m_query->Active() || company < 0) return;
    Link().ResultValue = company;
    Link().SetResultKind(QStringLiteral("PK"));
    SetModalResult(mrOk);
}

void TqzGN900::SetInitialCompany()
{
    const int company = Highlighted();
    if (company < 0) return;
    if (!ConfirmYesNo(QStringLiteral("¿Desea que la empresa: ") + QString::number(company) +
                      QStringLiteral(" se abra automaticamente al iniciar la aplicación?")))
        return;
    // Reached only after a yes; a no neither saves nor accepts.
    SaveActiveCompany(company);
    AcceptRecord();
}

} // namespace masters
