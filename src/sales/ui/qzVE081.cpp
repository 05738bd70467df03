#include "sales/ui/qzVE081.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxRecordNavigation.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmPromociones.h"

#include <QInputDialog>
#include <QMenu>
#include <QTimer>

namespace sales {

namespace {
const QString kVE081Codigo = QStringLiteral("Codigo");
} // namespace

TqzVE081::TqzVE081(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzVE081::~TqzVE081() = default;

void TqzVE081::mfOnCreate()
{
    RememberPosition = 1;
    dcPromociones = CreateDataComponent<TdcPromociones>(this, Connection());
    dcPromocionesCheck = CreateDataComponent<TdcPromociones>(this, Connection());
    dcClientes = CreateDataComponent<TdcPromocionesClientes>(this, Connection());
    dcClientes->DisableControls();
    m_numeracion = std::make_unique<TNumeracionPromociones>(this, Connection());
    m_numeracion->Seguir(*dcPromociones);
    DataSets().Add(dcPromociones->Query());
    SetDataSet(dcPromociones->Query());
    SetTitle(QStringLiteral("Promociones Ventas"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));

    auto* codigo = dcPromociones->DeclaredField<TkxStringField>(kVE081Codigo);
    codigo->GetAnnex()->LookupModule.clear();
    codigo->GetAnnex()->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    codigo->OnChange = [this](TField* f) {
        if (m_checking) return;
        const QString code = f->AsString();
        // The record is left after the field has taken the value.
        QTimer::singleShot(0, this, [this, code] { CodeTyped(code); });
    };
    dcPromociones->FieldByName(QStringLiteral("TipoPromocion"))->OnChange = [this](TField* f) { KindChanged(f); };
    GetFieldAnnex(dcPromociones->FieldByName(QStringLiteral("Clientes")))->OnEditButton = [this](TkxFieldAnnex*) {
        SeleccionarClientes();
    };

    QMenu* menu = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("mnuAcciones"));
    actNueva = AddAction(QStringLiteral("Nueva"), menu, 0, QStringLiteral("actNueva"), QStringLiteral("F6"),
                         [this] { dcPromociones->Append(); });
    menu->addSeparator();
    actSeleccionarClientes = AddAction(QStringLiteral("Seleccionar Clientes"), menu, 0,
                                       QStringLiteral("actSeleccionarClientes"), QString(), [this] { SeleccionarClientes(); });
}

void TqzVE081::BeforeShowModule()
{
    TkxMFData::BeforeShowModule();
    const QString aviso = AvisoPromocionesInactivas();
    if (!aviso.isEmpty()) ShowWarning(aviso);
}

void TqzVE081::OpenData()
{
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue
                                                                                               : StoredPosition;
    dcPromociones->SelectByPK(key);
}

void TqzVE081::DataChanged()
{
    TkxMFData::DataChanged();
    if (!dcPromociones->GetActive()) return;
    FollowKind();
    const bool finalizada = !dcPromociones->IsEmpty() && dcPromociones->FieldByName(QStringLiteral("Estado"))->AsInteger() == 1;
    ShowInfoBar(finalizada ? QStringLiteral("Finalizada").toUpper() : QString());
}

void TqzVE081::DataReloaded() { dcPromociones->Refresh(); }

void TqzVE081::Navigate(int kind)
{
    if (!dcPromociones->Navigate(kind)) WarningBeep();
}

void TqzVE081::KindChanged(TField* field)
{
    const int tipo = field->AsInteger();
    QStringList cleared;
    if (tipo == kPromocionPrecio) cleared = {QStringLiteral("UnidadesCalculoSinCargo"), QStringLiteral("UnidadesSinCargo")};
    else if (tipo == kPromocionUnidades) cleared = {QStringLiteral("Precio"), QStringLiteral("Dto1"), QStringLiteral("Dto2")};
    for (const QString& name : cleared) dcPromociones->FieldByName(name)->SetAsInteger(0);
    FollowKind();
}

void TqzVE081::FollowKind()
{
    // Read-only in the window's controls; the component still writes them.
    const int tipo = dcPromociones->FieldByName(QStringLiteral("TipoPromocion"))->AsInteger();
    const auto follow = [this](std::initializer_list<const char*> names, bool readOnly) {
        for (const char* name : names)
            GetFieldAnnex(dcPromociones->FieldByName(QString::fromLatin1(name)))->InputKind = readOnly ? 1 : 0;
    };
    follow({"UnidadesCalculoSinCargo", "UnidadesSinCargo"}, tipo == kPromocionPrecio);
    follow({"Precio", "Dto1", "Dto2"}, tipo == kPromocionUnidades);
}

void TqzVE081::ShowPromocion(const QString& code)
{
    const TDataSetState state = dcPromociones->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcPromociones->Cancel();
    dcPromociones->SelectByPK(code);
}

void TqzVE081::CodeTyped(const QString& code)
{
    GoToTypedCode(*dcPromociones, *dcPromocionesCheck, kVE081Codigo, code, QStringLiteral("Numero Inexistente: "), m_checking);
}

void TqzVE081::Find()
{
    PostPendingChanges();
    const QString key = PickRecordKey(QStringLiteral("TqzVE080"));
    if (!key.isEmpty()) ShowPromocion(key);
}

void TqzVE081::GoTo()
{
    const QString current = dcPromociones->GetActive() ? dcPromociones->FieldByName(kVE081Codigo)->AsString() : QString();
    bool ok = false;
    const QString code = QInputDialog::getText(this, QStringLiteral("Ir al Registro"), QStringLiteral("Cód. Promoción"),
                                               QLineEdit::Normal, current, &ok);
    if (ok && !code.trimmed().isEmpty()) ShowPromocion(code.trimmed());
}

void TqzVE081::SeleccionarClientes()
{
    PostPendingChanges();
    if (!dcPromociones->GetActive() || dcPromociones->IsEmpty()) return;
    const QString code = dcPromociones->FieldByName(kVE081Codigo)->AsString();
    if (code.isEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE082"));
    if (!window) return;
    {
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        window->Link().InputValue = Variant(code);
        window->Link().SetInputKind(QStringLiteral("PK"));
        window->ShowModuleModal();
    }
    dcPromociones->SelectByPK(code);
    dcPromociones->SincronizarClientes();
}

} // namespace sales
