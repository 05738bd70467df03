/*
 * Lists pending bills for ticking and settles the ticked ones into an accounting entry. One bill
 * component is registered in two query makers: the design one receives the default columns,
 * filters and order, and the other runs the search. Each search copies the design and hands the
 * query with its conditions to AbrirBuscarEfectos. The F4 action gathers the ticked numbers and
 * passes them to the virtual Conforme, which TqzCA642 implements here.
 */
#include "accounting/ui/qzCA642.h"

#include "accounting/qzCancelarEfectosAsiento.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "portfolio/dmBancos.h"
#include "portfolio/qzBuscarEfectos.h"

#include <QAction>
#include <QLineEdit>

namespace accounting {

namespace {
const QString kEfectos = QStringLiteral("Efectos");
}

void TqzSeleccionEfectos::mfOnCreate()
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, MainConnection());
    // Only a value of 0 or more reaches the cast; with -1 the component keeps the type it was
    // created with.
    if (Cartera() >= 0) dcEfectos->SetTipoCartera(static_cast<portfolio::TCartera>(Cartera()));
    DesignQueryMaker()->Sources.Add(dcEfectos);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcEfectos);
    SetTitle(Titulo());
    SearchOnShow = true;
    SetMultiSelect(true);
    SetBottomBarVisible(true);
    QMenu* menu = AddMenu(QStringLiteral("Conforme"));
    actConforme = AddAction(QStringLiteral("Conforme"), menu, 0, QStringLiteral("actConforme"), QStringLiteral("F4"), [this] {
        const QList<int> efectos = EfectosElegidos();
        if (!efectos.isEmpty()) Conforme(efectos);
    });
}

void TqzSeleccionEfectos::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Documento", "Cuenta", "Nombre", "ImportePdte", "TipoEfecto", "FechaFra", "FechaVto"})
        design.Columns.Add(kEfectos, QString::fromLatin1(f));
    for (const char* f : {"ImportePdte", "Cuenta", "FechaVto", "Documento", "Nombre", "TipoEfecto"})
        design.Filters.Add(kEfectos, QString::fromLatin1(f));
    design.Order.Add(kEfectos, QStringLiteral("FechaVto"));
    design.Order.Add(kEfectos, QStringLiteral("Documento"));
}

void TqzSeleccionEfectos::BuildQuery()
{
    CopyDesign();
    portfolio::TBuscarEfectos busqueda;
    busqueda.Cartera = Cartera();
    busqueda.Seleccion = true;
    busqueda.CampoVinculo = QStringLiteral("Cuenta");
    // The link wins over the typed text, so a window opened for one account ignores edtTexto. In
    // advanced mode without a link neither condition is set.
    if (HasLinkValue()) {
        busqueda.ConVinculo = true;
        busqueda.Vinculo = Link().InputValue.ToString();
    } else if (SimpleMode()) {
        busqueda.Texto = edtTexto->text();
    }
    portfolio::AbrirBuscarEfectos(*QueryMaker(), busqueda, !SimpleMode());
}

QList<int> TqzSeleccionEfectos::EfectosElegidos()
{
    QList<int> numeros;
    TDataSet* ds = gridQuery->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return numeros;
    TBookmarkList& elegidos = gridQuery->SelectedRows();
    // Reading the numbers moves the dataset's cursor from one ticked row to the next. A bookmark
    // that can no longer be reached is skipped, so the result may be shorter than the selection.
    for (int i = 0; i < elegidos.Count(); ++i)
        if (elegidos.GotoBookmark(elegidos.Item(i))) numeros << ds->FieldByName(QStringLiteral("Numero"))->AsInteger();
    return numeros;
}

void TqzCA642::Conforme(const QList<int>& efectos)
{
    {
        // The block ends the hourglass before the window closes. An exception from Ejecutar skips
        // the modal result, so the caller does not receive OK.
        TkxHourglass hourglass;
        TpuCancelarEfectosAsiento(nullptr, MainConnection()).Ejecutar(AsientoEjercicio, AsientoNumero, efectos, Modelo);
    }
    SetModalResult(mrOk);
}

} // namespace accounting
