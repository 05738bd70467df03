/*
 * Searches postcodes while the user types and hands the chosen place back through the link. Typed
 * text and the initial link value both reach RunSearch, which runs the query; Fill copies the rows
 * into the table and AcceptRecord reads the chosen one from there. ElegirLugarCodigoPostal runs
 * the window modally and ApplyCodigoPostal writes such a result into an address. Both rely on the
 * same list order: code, town, province, country.
 */
#include "masters/ui/qzGN039B.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxMessages.h"
#include "masters/dmAuxiliaresGeo.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace masters {

namespace {

// The grid's columns: field and caption, in the default order.
const char* const kColumns[][2] = {{"Codigo", "Código"}, {"Poblacion", "Población"}, {"Pais", "País"}, {"Estado", "Provincia"}};

} // namespace

TqzGN039B::TqzGN039B(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded), m_query(new TkxQuery) {}

TqzGN039B::~TqzGN039B() = default;

void TqzGN039B::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Codigo Postal"));
    auto* layout = new QVBoxLayout(ClientArea());
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_maxRows = new QSpinBox;
    m_maxRows->setObjectName(QStringLiteral("edtMaxRows"));
    m_maxRows->setRange(0, 1000000);
    m_maxRows->setValue(500);
    auto* options = new QFormLayout;
    options->addRow(QStringLiteral("Buscar:"), m_search);
    options->addRow(QStringLiteral("Nº Máx.de Filas en Resultado"), m_maxRows);
    layout->addLayout(options);
    m_grid = new QTableWidget(0, 4);
    m_grid->setObjectName(QStringLiteral("grid"));
    QStringList titles;
    for (const auto& c : kColumns) titles << QString::fromUtf8(c[1]);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(1, 200);
    layout->addWidget(m_grid);
    // textEdited fires for the user's typing but not for setText, so filling the box from code
    // starts no search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            RunSearch(text);
        } catch (const std::exception& e) {
            // The wait cursor is removed before the error is shown, and on the normal path below
            // as well, because override cursors stack up.
            QApplication::restoreOverrideCursor();
            HandleApplicationException(this, e);
            return;
        }
        QApplication::restoreOverrideCursor();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { AcceptRecord(); });
    QMenu* ok = AddMenu(QStringLiteral("   OK   "), QStringLiteral("mnuOK"));
    AddAction(QStringLiteral("   OK   "), ok, 0, QStringLiteral("actOK"), QStringLiteral("F4"), [this] { AcceptRecord(); });
    resize(560, 400);
}

void TqzGN039B::BeforeShowModule()
{
    if (!Link().InputValue.IsEmpty()) {
        const QString text = Link().InputValue.ToString();
        m_search->setText(text);
        // Called directly because setText does not emit textEdited. An exception here goes on to
        // the caller.
        RunSearch(text);
    }
}

void TqzGN039B::RunSearch(const QString& text)
{
    TkxConnection* connection = MainConnection();
    // Closed first, so that without a connection the query stays inactive and Fill just empties
    // the grid.
    m_query->Close();
    if (connection) SearchCodigosPostales(*connection, *m_query, text, m_maxRows->value());
    Fill();
}

void TqzGN039B::Fill()
{
    m_grid->setRowCount(0);
    if (!m_query->Active()) return;
    int row = 0;
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        m_grid->insertRow(row);
        for (int c = 0; c < 4; ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(m_query->FieldByName(QString::fromLatin1(kColumns[c][0]))->AsString()));
        ++row;
    }
    // Selecting the first match lets OK accept it at once.
    if (row > 0) m_grid->selectRow(0);
}

void TqzGN039B::AcceptRecord()
{
    // mrOk is set even when no row is chosen. The link values then stay as they were, so a caller
    // must check that it got a list of four.
    SetModalResult(mrOk);
    const int row = m_grid->currentRow();
    if (m_query->Active() && row >= 0 && row < m_grid->rowCount()) {
        auto cell = [&](int c) { return m_grid->item(row, c)->text(); };
        Link().ResultValue = Variant(cell(0));
        Link().SetResultKind(QStringLiteral("PK"));
        // Cells 3 and 2 swap places because the grid shows country before province. A row "28801,
        // Alcalá de Henares, ES, Madrid" becomes the list 28801, Alcalá de Henares, Madrid, ES.
        Link().InputValue = Variant(VariantList{Variant(cell(0)), Variant(cell(1)), Variant(cell(3)), Variant(cell(2))});
    }
}

// A list of fewer than four values leaves the address untouched. Code, town and province are
// overwritten, but the country is set only when blank: "ES" stays, while "  " takes the list's
// value.
void ApplyCodigoPostal(const Variant& values, TDireccionPostal& address)
{
    const VariantList list = values.ToArray();
    if (list.size() < 4) return;
    address.CodigoPostal = list[0].ToString();
    address.Poblacion = list[1].ToString();
    address.Provincia = list[2].ToString();
    if (address.Pais.trimmed().isEmpty()) address.Pais = list[3].ToString();
}

// The link's InputValue works both ways: it goes in as the code to search for and comes back as
// the list of four. The result is empty when the window cannot be created, is not closed with
// mrOk, or returns no such list.
std::optional<TLugarCodigoPostal> ElegirLugarCodigoPostal(const QString& codigo)
{
    TkxModuleForm* picker = CreateModule(QStringLiteral("TqzGN039B"));
    if (!picker) return std::nullopt;
    // Frees the window on every return below; the returned strings are built before the destructor
    // runs.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{picker};
    picker->Link().InputValue = Variant(codigo);
    picker->Link().SetInputKind(QStringLiteral("PK"));
    if (picker->ShowModuleModal() != mrOk) return std::nullopt;
    const VariantList v = picker->Link().InputValue.ToArray();
    if (v.size() < 4) return std::nullopt;
    return TLugarCodigoPostal{v[0].ToString(), v[1].ToString(), v[2].ToString(), v[3].ToString()};
}

} // namespace masters
