/*
 * Shows three buttons, each opening a selector that works directly on one part of the query maker:
 * its filters, its columns or its order. A part's flag goes up only when its selector reports
 * success, and Execute clears the three flags first, so afterwards they tell what changed during
 * that showing. QueryMaker has to be set before a button is pressed, since the click handlers
 * dereference it.
 */
#include "framework/windows/kxModulQryDsg.h"

#include "framework/data/kxQuery.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModuls_p.h"

#include <QPushButton>
#include <QVBoxLayout>

TkxModuleQueryDesign::TkxModuleQueryDesign(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Diseñar Consulta"));
    auto* layout = new QVBoxLayout(this);
    auto button = [this, layout](const QString& caption, const QString& name, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFixedSize(140, 25);
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    btnFiltros = button(QStringLiteral("Filtros"), QStringLiteral("btnFiltros"),
                        QStringLiteral("Permite Seleccionar que campos deseamos filtrar."));
    btnColumnas = button(QStringLiteral("Columnas"), QStringLiteral("btnColumnas"),
                         QStringLiteral("Permite Seleccionar los Campos que aparecen en la vista."));
    btnOrden = button(QStringLiteral("Orden"), QStringLiteral("btnOrden"),
                      QStringLiteral("Permite Seleccionar el orden en que aparecen los datos."));
    connect(btnFiltros, &QPushButton::clicked, this, [this] { btnFitrosClick(); });
    connect(btnColumnas, &QPushButton::clicked, this, [this] { btnColumnasClick(); });
    connect(btnOrden, &QPushButton::clicked, this, [this] { btnOrdenClick(); });
}

bool TkxModuleQueryDesign::Execute()
{
    ColumnsChanged = FiltersChanged = OrderChanged = false;
    // The dialog's result is dropped: however it is closed, callers learn what changed from the
    // flags.
    exec();
    return true;
}

namespace {
template <typename Selector>
void Prepare(Selector& selector, TkxCustomQueryMaker* maker)
{
    selector.Sources = &maker->Sources;
    selector.CalculatedColumns = &maker->CalculatedColumns;
}
} // namespace

void TkxModuleQueryDesign::btnFitrosClick()
{
    kxModuls::THourglass wait;
    TkxFiltersSelectorEx selector;
    Prepare(selector, QueryMaker);
    // The flag is raised here but not lowered, so cancelling a second visit keeps the change noted
    // by the first.
    if (selector.Execute(QueryMaker->Filters)) FiltersChanged = true;
}

void TkxModuleQueryDesign::btnColumnasClick()
{
    kxModuls::THourglass wait;
    TkxColumnsSelectorEx selector;
    Prepare(selector, QueryMaker);
    if (selector.Execute(QueryMaker->Columns)) ColumnsChanged = true;
}

void TkxModuleQueryDesign::btnOrdenClick()
{
    kxModuls::THourglass wait;
    TkxOrderSelectorEx selector;
    Prepare(selector, QueryMaker);
    if (selector.Execute(QueryMaker->Order)) OrderChanged = true;
}
