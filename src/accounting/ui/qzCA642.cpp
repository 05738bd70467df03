#include "accounting/ui/qzCA642.h"

#include "accounting/pcFichaCuentas.h"
#include "accounting/qzCancelarEfectosAsiento.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "portfolio/dmBancos.h"

namespace accounting {

void TqzCA642::mfOnCreate()
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    if (Cartera() >= 0) dcEfectos->SetTipoCartera(static_cast<portfolio::TCartera>(Cartera()));
    DataSets().Add(dcEfectos->Query());
    SetDataSet(dcEfectos->Query());
    SetGridDataSet(dcEfectos->Query());
    SetDefaultColumns(QStringLiteral("Documento;Nombre;FechaVto;ImportePdte;TipoEfecto;Cartera;"));
    SetGridMode(1);
    SetReadOnly(1);
    SetTitle(Titulo());
    Grid()->ClickTogglesSelection = true;
    AddOkMenu();
}

void TqzCA642::OpenData()
{
    TkxHourglass hourglass;
    SeleccionarEfectosCuenta(*dcEfectos, Link().InputValue.ToString(), TFiltroEfectos::Pendientes, Cartera());
}

void TqzCA642::GridDblClick() { Grid()->SetCurrentRowSelected(!Grid()->CurrentRowSelected()); }

QList<int> TqzCA642::EfectosElegidos()
{
    QList<int> numeros;
    TDataSet* q = dcEfectos->Query();
    if (!q->Active() || q->IsEmpty()) return numeros;
    TBookmarkList& elegidos = Grid()->SelectedRows();
    if (elegidos.Count() == 0) return {q->FieldByName(QStringLiteral("Numero"))->AsInteger()};
    for (int i = 0; i < elegidos.Count(); ++i)
        if (elegidos.GotoBookmark(elegidos.Item(i))) numeros << q->FieldByName(QStringLiteral("Numero"))->AsInteger();
    return numeros;
}

void TqzCA642::OpenRecord()
{
    const QList<int> efectos = EfectosElegidos();
    if (efectos.isEmpty()) return;
    {
        TkxHourglass hourglass;
        TpuCancelarEfectosAsiento(nullptr, Connection()).Ejecutar(AsientoEjercicio, AsientoNumero, efectos);
    }
    SetModalResult(mrOk);
}

} // namespace accounting
