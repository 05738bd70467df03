/*
 * Keeps a sales document window in step with the editing component behind it. A derived class
 * supplies the header, the loading and the recalculation; RegistrarDatos ties them to the window.
 * Framework events run the base handler first and then ActualizarAcciones, so actions are judged
 * on the state the framework has just left. Reads of the document go through HayCabecera, which
 * makes a window without a document answer with empty values. Two flags, set in FirstActivate and
 * PreguntarRecalculo, limit the price question to once per window.
 */
#include "sales/ui/qzVentasDocumento.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include <QAction>

namespace sales {

void TqzVentasDocumento::RegistrarDatos(QObject* edicion, TkxDataComponent* cabecera, TkxDataComponent* lineas,
                                        TkxMemoryDataSet* variables, TDataSet* productos, TDataSet* stocks, const QString& titulo)
{
    // The header's query is both the main data set and the first of the window's data sets,
    // followed by the lines.
    SetDataSet(cabecera->Query());
    DataSets().Add(cabecera->Query());
    DataSets().Add(lineas->Query());
    // A totals record that already has a name keeps it.
    if (variables->objectName().isEmpty()) variables->setObjectName(QStringLiteral("Variables"));
    ExtraDataSets().Add(variables);
    ExtraDataSets().Add(productos);
    ExtraDataSets().Add(stocks);
    DockCaller = edicion;
    RememberPosition = 1;
    SetTitle(titulo);
    SetCaptionFields(QStringLiteral("Numero;VenNombre"));
    TkxFieldAnnex* numero = GetFieldAnnex(cabecera->FieldByName(QStringLiteral("Numero")));
    // With the lookup module cleared, the button of the number is left to the handler below, which
    // captures this window.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
}

// An empty header still counts while in Edit or Insert, so a new document being typed is seen
// before its first save.
bool TqzVentasDocumento::HayCabecera() const
{
    const TkxDataComponent* cab = CabeceraDocumento();
    return cab && cab->GetActive() &&
           (!cab->IsEmpty() || cab->GetState() == TDataSetState::Edit || cab->GetState() == TDataSetState::Insert);
}

// A field the header lacks reads as empty, just like a null one.
QString TqzVentasDocumento::CampoCab(const char* campo) const
{
    if (!HayCabecera()) return {};
    const TField* f = CabeceraDocumento()->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

QString TqzVentasDocumento::Numero() const { return CampoCab("Numero"); }

// Without a header this is 0, which callers cannot tell from a stored Estado of 0.
int TqzVentasDocumento::EstadoActual() const
{
    return HayCabecera() ? CabeceraDocumento()->FieldByName(QStringLiteral("Estado"))->AsInteger() : 0;
}

void TqzVentasDocumento::ActividadesCliente()
{
    // Saving comes first, so the customer is read from the header as it stands after the save.
    SaveData();
    const int cliente = HayCabecera() ? CabeceraDocumento()->FieldByName(QStringLiteral("VenCliente"))->AsInteger() : 0;
    if (cliente == 0) return;
    AbrirModuloVentas(this, QStringLiteral("TqzCRM002"), Variant(cliente), false);
}

void TqzVentasDocumento::ActividadesProyecto()
{
    SaveData();
    const QString proyecto = CampoCab("Proyecto");
    if (proyecto.isEmpty()) return;
    AbrirModuloVentas(this, QStringLiteral("TqzCRM006"), Variant(proyecto), false);
}

TkxDBGrid* TqzVentasDocumento::Rejilla() const
{
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

// Find and go-to are switched on after the base has set its actions, and ActualizarAcciones runs
// last, so it has the final say.
void TqzVentasDocumento::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
    ActualizarAcciones();
}

void TqzVentasDocumento::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzVentasDocumento::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

void TqzVentasDocumento::DataReloaded()
{
    TkxMFData::DataReloaded();
    // The document is reloaded before the actions are updated; the other order would judge them by
    // the old data.
    RefrescarDocumento();
    ActualizarAcciones();
}

void TqzVentasDocumento::Navigate(int kind)
{
    // Moving the header does not bring its lines and totals; they are loaded only when the move
    // succeeds.
    if (CabeceraDocumento()->Navigate(kind)) CargarDocumentoActual();
    else WarningBeep();
    ActualizarAcciones();
}

void TqzVentasDocumento::FirstActivate()
{
    TkxMFData::FirstActivate();
    // Set before the question, which returns at once while this is false.
    m_activado = true;
    PreguntarRecalculo();
}

// An MDI window is activated as it shows, before its document is read: the
// question then waits for the document.
void TqzVentasDocumento::PreguntarRecalculo()
{
    if (!m_activado || m_recalculoPreguntado || Link().InputValue.IsEmpty() || Link().CallerField != QLatin1String("RecalcularTarifas") ||
        Numero().isEmpty())
        return;
    // Set before the dialog opens, so an event arriving meanwhile cannot ask again. The lines are
    // recalculated after either answer, which only decides conPrecios.
    m_recalculoPreguntado = true;
    RecalcularLineas(ConfirmYesNo(QStringLiteral("¿Desea actualizar los precios en las líneas?"), DisplayTitle(), 1));
}

void TqzVentasDocumento::AfterShowModule()
{
    TkxMFData::AfterShowModule();
    ActualizarAcciones();
    PreguntarRecalculo();
}

} // namespace sales
