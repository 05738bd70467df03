/*
 * Edits a product's variant template and its three dimension names, on the caller's product
 * component when there is one. While the window is in use it replaces the template field's events
 * and takes the lookups off the name fields, and Restaurar puts both back. Choosing a template
 * goes through PlantillaValidate, which may refuse it, and then PlantillaChange, which applies it
 * in a later turn of the event loop. Closing passes through CloseQuery, which brings DimVariantes
 * in line with the names.
 */
#include "products/ui/qzPR002VD.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmVariantes.h"
#include "products/ui/kxDisenosVariantes.h"

#include <QMenu>
#include <QTimer>

namespace products {

namespace {
const QString kPlantilla = QStringLiteral("PlantillaVariantes");
const QString kSustituirPlantilla = QStringLiteral("¿Confirma que desea sustituir la Plantilla?");
} // namespace

// Covers a window destroyed without DoneModule; after DoneModule the call does nothing.
TqzPR002VD::~TqzPR002VD() { Restaurar(); }

void TqzPR002VD::mfOnCreate()
{
    SetTitle(QStringLiteral("Variantes"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_ownProduct = dcProductos == nullptr;
    if (m_ownProduct) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    DataSets().Add(dcProductos->Query());
    SetDataSet(dcProductos->Query());
    if (!m_ownProduct) SetSharedDataSet(true);
    // The docked value grids share the product.
    DockCaller = dcProductos;

    // The dimension names are free texts here.
    for (int n = 1; n <= 3; ++n) {
        // The product may be the caller's, so each lookup is saved before it is cleared. They are
        // kept by position: Atributo1 in m_lookups[0], Atributo3 in m_lookups[2].
        TkxFieldAnnex* annex = GetFieldAnnex(dcProductos->FieldByName(QStringLiteral("Atributo%1").arg(n)));
        m_lookups[static_cast<size_t>(n - 1)] = {annex->LookupList, annex->LookupListClass};
        annex->LookupList = nullptr;
        annex->LookupListClass = nullptr;
    }
    TField* plantilla = dcProductos->FieldByName(kPlantilla);
    // The new handlers capture this window and do not call the old ones. The old ones must be put
    // back before the window goes, or a shared product would call into a destroyed object.
    m_oldValidate = plantilla->OnValidate;
    m_oldChange = plantilla->OnChange;
    plantilla->OnValidate = [this](TField* f) { PlantillaValidate(f); };
    plantilla->OnChange = [this](TField* f) { PlantillaChange(f); };

    // Read only mode also keeps CloseQuery from writing DimVariantes, which it does only when
    // ReadOnlyMode() is 0.
    if (Session().UserLoggedIn && Session().UserProductsRight != 0) SetReadOnly(1);

    QMenu* plantillas = AddMenu(QStringLiteral("Plantillas"), QStringLiteral("mnuPlantillas"));
    AddAction(QStringLiteral("Crear/Modificar"), plantillas, 0, QStringLiteral("actPlantillas"), QString(), [this] {
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR035"));
        if (!window) return;
        // Frees the window when the action ends, also when showing it throws.
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        window->Link().InputValue = dcProductos->FieldByName(kPlantilla)->AsString();
        window->Link().SetInputKind(QStringLiteral("PK"));
        window->ShowModuleModal();
    });
    QMenu* variantes = AddMenu(QStringLiteral("Variantes"), QStringLiteral("mnuVariantes"));
    AddAction(QStringLiteral("Tarifas y más..."), variantes, 0, QStringLiteral("actTarifas"), QStringLiteral("Alt+T"),
              [this] { AbrirVentana(QStringLiteral("TqzPR002VT")); });
    AddAction(QStringLiteral("Stocks"), variantes, 0, QStringLiteral("actStocks"), QStringLiteral("Ctrl+S"),
              [this] { AbrirVentana(QStringLiteral("TqzPR002VS")); });

    // The panel modules are listed in dimension order, to match the rows "Definición Variante 1"
    // to 3.
    AsegurarDiseno(Connection(), QStringLiteral("TqzPR002VD"),
                   DisenoConPaneles(QStringLiteral("TqzPR002VD"), QStringLiteral("DS") + DataSetDesignName(dcProductos->Query()),
                                    {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                     {QStringLiteral("Nombre"), QStringLiteral("Nombre")},
                                     {kPlantilla, QStringLiteral("Plantilla Variantes")},
                                     {QStringLiteral("Atributo1"), QStringLiteral("Definición Variante 1")},
                                     {QStringLiteral("Atributo2"), QStringLiteral("Definición Variante 2")},
                                     {QStringLiteral("Atributo3"), QStringLiteral("Definición Variante 3")}},
                                    {QStringLiteral("TqzPR002VA1"), QStringLiteral("TqzPR002VA2"), QStringLiteral("TqzPR002VA3")}));
}

void TqzPR002VD::Restaurar()
{
    // The product is null when mfOnCreate has not got as far as setting it. The flag makes the
    // restore happen once, so a later call cannot overwrite handlers set on the fields since then.
    if (m_restored || !dcProductos) return;
    m_restored = true;
    // A field that is not found is skipped and the others are still restored; this also runs from
    // the destructor.
    TField* plantilla = dcProductos->FindField(kPlantilla);
    if (plantilla) {
        plantilla->OnValidate = m_oldValidate;
        plantilla->OnChange = m_oldChange;
    }
    for (int n = 1; n <= 3; ++n) {
        if (TField* f = dcProductos->FindField(QStringLiteral("Atributo%1").arg(n))) {
            TkxFieldAnnex* annex = GetFieldAnnex(f);
            annex->LookupList = m_lookups[static_cast<size_t>(n - 1)].List;
            annex->LookupListClass = m_lookups[static_cast<size_t>(n - 1)].Class;
        }
    }
}

void TqzPR002VD::DoneModule()
{
    // The fields are put back before the base class ends the module.
    Restaurar();
    TkxMFData::DoneModule();
}

void TqzPR002VD::OpenData()
{
    if (m_ownProduct) dcProductos->SelectByPK(Link().InputValue);
}

void TqzPR002VD::PlantillaValidate(TField* field)
{
    // Clearing the template asks nothing. When the product already has values and the user says
    // no, EAbort refuses the new template, so the field keeps its old one and PlantillaChange does
    // not run.
    if (field->AsString().trimmed().isEmpty()) return;
    const QString codigo = dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
    if (TieneValoresVariantes(dcProductos->Connection(), codigo) && !ConfirmYesNo(kSustituirPlantilla, QString(), 1))
        throw EAbort(QString());
}

void TqzPR002VD::PlantillaChange(TField* field)
{
    // The text is copied into the delayed call, since the field may hold something else by then.
    // Giving the window as the timer's context drops the call if the window is destroyed first.
    const QString plantilla = field->AsString().trimmed();
    if (plantilla.isEmpty()) return;
    // Applied once the field has taken the value (it posts and reloads the
    // product).
    QTimer::singleShot(0, this, [this, plantilla] {
        AplicarPlantillaVariantes(dcProductos, plantilla);
        dcProductos->SelectByPKOrRaise(dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString());
    });
}

void TqzPR002VD::ActualizarDimensiones()
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return;
    const auto nombre = [this](int n) { return dcProductos->FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString(); };
    const int dimensiones = DimensionesVariantes(nombre(1), nombre(2), nombre(3));
    TField* dim = dcProductos->FieldByName(QStringLiteral("DimVariantes"));
    // When the count already matches, closing the window neither puts the product in edit nor
    // posts it.
    if (dim->AsInteger() == dimensiones) return;
    // An edit or insert already under way is continued, and the Post below then writes its other
    // pending changes too.
    const TDataSetState state = dcProductos->GetState();
    if (state != TDataSetState::Edit && state != TDataSetState::Insert) dcProductos->Edit();
    dim->SetAsInteger(dimensiones);
    dcProductos->Post();
}

bool TqzPR002VD::CloseQuery()
{
    // The base class decides first: if it refuses to close, the count is left alone.
    if (!TkxMFData::CloseQuery()) return false;
    if (ReadOnlyMode() == 0) ActualizarDimensiones();
    return true;
}

void TqzPR002VD::GetDeleteQuestion(TDataSet*, QString&)
{
    // The product is not deleted from here.
    throw EAbort(QString());
}

void TqzPR002VD::Navigate(int kind)
{
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

void TqzPR002VD::AbrirVentana(const QString& className)
{
    // The window opened next gets this same product component as its caller, so pending changes
    // are saved before it starts.
    SaveData();
    TkxModuleForm* window = CreateModule(className, dcProductos);
    if (!window) return;
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->ShowModuleModal();
}

} // namespace products
