/*
 * Edits one variant template at a time with two components over the same table: dcPlantillas holds
 * the record on screen, and dcPlantillasCheck looks codes up without moving it. Typed codes, the
 * finder and the opening position all end in a new selection on dcPlantillas. The docked value
 * grids take that component as their master, so they follow each such move.
 */
#include "products/ui/qzPR035.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "products/dmProductosVariantes.h"
#include "products/ui/kxDisenosVariantes.h"

#include <QMenu>
#include <QTimer>

namespace products {

namespace {
const QString kCodigoPlantilla = QStringLiteral("Codigo");
} // namespace

void TqzPR035::mfOnCreate()
{
    RememberPosition = 1;
    SetTitle(QStringLiteral("Plantillas Variantes"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));
    dcPlantillas = CreateDataComponent<TdcProductosVariantesPlantillas>(this, Connection());
    dcPlantillasCheck = CreateDataComponent<TdcProductosVariantesPlantillas>(this, Connection());
    // Used for lookups only, so no control needs to follow it.
    dcPlantillasCheck->DisableControls();
    DataSets().Add(dcPlantillas->Query());
    SetDataSet(dcPlantillas->Query());
    // The docked value grids share the template.
    DockCaller = dcPlantillas;

    TField* codigo = dcPlantillas->FieldByName(kCodigoPlantilla);
    TkxFieldAnnex* annex = GetFieldAnnex(codigo);
    // With no lookup module set, the button runs this window's Find, which moves to the picked
    // template instead of writing its code into the current record.
    annex->LookupModule.clear();
    annex->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    // The flag is passed on to GoToTypedCode; a change of the code that arrives while it is set is
    // ignored, so a move doesn't start another one.
    codigo->OnChange = [this](TField* f) {
        if (m_checking) return;
        const QString code = f->AsString();
        // The record is left after the field has taken the value.
        QTimer::singleShot(0, this, [this, code] {
            GoToTypedCode(*dcPlantillas, *dcPlantillasCheck, kCodigoPlantilla, code, QStringLiteral("Codigo Inexistente: "),
                          m_checking);
        });
    };

    // A right of 0 allows changes and any other value makes the window read only. Without a
    // logged-in user the restriction doesn't apply.
    const bool soloLectura = Session().UserLoggedIn && Session().UserProductsRight != 0;
    if (soloLectura) SetReadOnly(1);
    QMenu* menu = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    QAction* nuevo = AddAction(QStringLiteral("Nuevo"), menu, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"),
                               [this] { dcPlantillas->Append(); });
    // Disabled separately because the action appends straight to the component.
    nuevo->setEnabled(!soloLectura);

    AsegurarDiseno(Connection(), QStringLiteral("TqzPR035"),
                   DisenoConPaneles(QStringLiteral("TqzPR035"), QStringLiteral("DS") + DataSetDesignName(dcPlantillas->Query()),
                                    {{kCodigoPlantilla, QStringLiteral("Código")},
                                     {QStringLiteral("Descripcion"), QStringLiteral("Descripción")},
                                     {QStringLiteral("Variante1Definicion"), QStringLiteral("Definición Variante 1")},
                                     {QStringLiteral("Variante2Definicion"), QStringLiteral("Definición Variante 2")},
                                     {QStringLiteral("Variante3Definicion"), QStringLiteral("Definición Variante 3")},
                                     {QStringLiteral("Comentario"), QStringLiteral("Comentario")}},
                                    {QStringLiteral("TqzPR035D1"), QStringLiteral("TqzPR035D2"), QStringLiteral("TqzPR035D3")}));
}

// A blank link key gives way to the stored position. A key whose template no longer exists falls
// through to the first template by code.
void TqzPR035::OpenData()
{
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().trimmed().isEmpty() ? Link().InputValue
                                                                                                          : StoredPosition;
    if (!key.IsEmpty() && dcPlantillas->SelectByPK(key)) return;
    // The first template; an empty table gets the predefined ones.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dcPlantillasCheck->SelectAll(kCodigoPlantilla);
        if (!dcPlantillasCheck->IsEmpty()) {
            dcPlantillas->SelectByPK(dcPlantillasCheck->FieldByName(kCodigoPlantilla)->AsString());
            return;
        }
        // Runs only after the first pass found the table empty; the second pass then reads what
        // was created.
        if (attempt == 0) CrearPlantillasPredefinidas(Connection());
    }
    dcPlantillas->SelectByPK(QString());
}

// Pending changes are cancelled, not saved. A caller that wants to keep them must post first, as
// Find does.
void TqzPR035::MostrarPlantilla(const QString& codigo)
{
    const TDataSetState state = dcPlantillas->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcPlantillas->Cancel();
    dcPlantillas->SelectByPK(codigo);
}

// Changes are posted before the finder opens, so they are kept even when nothing is picked; in
// that case the template shown stays.
void TqzPR035::Find()
{
    PostPendingChanges();
    const QString key = PickRecordKey(QStringLiteral("TqzPR035B"));
    if (!key.isEmpty()) MostrarPlantilla(key);
    SelectActiveControlText(this);
}

void TqzPR035::DataReloaded() { dcPlantillas->Refresh(); }

void TqzPR035::Navigate(int kind)
{
    if (!dcPlantillas->Navigate(kind)) WarningBeep();
}

} // namespace products
