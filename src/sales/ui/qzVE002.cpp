#include "sales/ui/qzVE002.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmFormasPago.h"
#include "sales/dmClientes.h"
#include "sales/pcFichaClientes.h"
#include "sales/ui/qzVE002M.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>

namespace sales {

namespace {

const QString kVE002Codigo = QStringLiteral("Codigo");

} // namespace

TqzVE002::TqzVE002(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzVE002::~TqzVE002() = default;

int TqzVE002::Codigo() const
{
    if (!dcClientes || !dcClientes->GetActive() || dcClientes->IsEmpty()) return 0;
    return dcClientes->FieldByName(kVE002Codigo)->AsInteger();
}

void TqzVE002::mfOnCreate()
{
    RememberPosition = 1;
    dcClientes = CreateDataComponent<TdcClientes>(this, Connection());
    dcClientes->SyncVumo = true;
    dcFormasPago = CreateDataComponent<portfolio::TdcFormasPago>(this, Connection());
    // The payment method is shown, never written from the card.
    const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
    dcFormasPago->DataSet()->BeforeEdit = refuse;
    dcFormasPago->DataSet()->BeforeInsert = refuse;
    dcFormasPago->DataSet()->BeforeDelete = refuse;
    ficha = new TpcFichaCliente(this, Connection(), dcClientes);
    ficha->Seguir();
    ficha->ElegirCodigoPostal = [this](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        TkxModuleForm* picker = CreateModule(QStringLiteral("TqzGN039B"));
        if (!picker) return false;
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{picker};
        picker->Link().InputValue = Variant(cp);
        picker->Link().SetInputKind(QStringLiteral("PK"));
        if (picker->ShowModuleModal() != mrOk) return false;
        const VariantList v = picker->Link().InputValue.ToArray();
        if (v.size() < 4) return false;
        elegido = v[0].ToString();
        poblacion = v[1].ToString();
        provincia = v[2].ToString();
        pais = v[3].ToString();
        return true;
    };
    DataSets().Add(dcClientes->Query());
    ExtraDataSets().Add(dcFormasPago->Query());
    SetDataSet(dcClientes->Query());
    SetTitle(QStringLiteral("Cliente"));
    SetCaptionFields(QStringLiteral("Nombre;Codigo"));
    if (ClientesSoloLectura()) SetReadOnly(1);

    dcClientes->FieldByName(QStringLiteral("FormaPago"))->OnChange = [this](TField*) { LoadFormaPago(); };
    TkxFieldAnnex* codigo = GetFieldAnnex(dcClientes->FieldByName(kVE002Codigo));
    codigo->LookupModule.clear();
    codigo->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("LimiteCredito")))->OnEditButton = [this](TkxFieldAnnex*) {
        OpenForCliente(QStringLiteral("TqzVE002E"), false);
    };
    if (!Session().UserRestrictedAreaAccess && Session().UserLoggedIn)
        GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("LimiteCredito")))->InputKind = 1;
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("DireccionPostal")))->OnEditButton = [this](TkxFieldAnnex*) {
        ShowTextFormOf(dcClientes->DataSet(), QStringLiteral("DireccionPostal"), true);
    };
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("PaginaWeb")))->OnEditButton = [this](TkxFieldAnnex*) {
        ExplorarPaginaWeb();
    };
    ficha->OnCodigoTecleado = [this](TpcFichaCliente::TCodigoTecleado) { UpdateCaption(); };

    mnuHistorico = AddMenu(QStringLiteral("&Histórico"), QStringLiteral("mnuHistorico"));
    AddAction(QStringLiteral("Consumo"), mnuHistorico, 0, QStringLiteral("actHistoricoConsumo"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE002C"), false); });
    AddAction(QStringLiteral("Ventas"), mnuHistorico, 0, QStringLiteral("actHistoricoVentas"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE002H"), false); });
    mnuHistorico->addSeparator();
    AddAction(QStringLiteral("Estadísticas"), mnuHistorico, 0, QStringLiteral("actEstadisticas"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE002E")); });

    mnuCliente = AddMenu(QStringLiteral("&Cliente"), QStringLiteral("mnuCliente"));
    const auto item = [this](const QString& caption, const QString& name, const QString& shortcut, const QString& window) {
        return AddAction(caption, mnuCliente, 0, name, shortcut, [this, window] { OpenForCliente(window); });
    };
    item(QStringLiteral("Contactos"), QStringLiteral("actContactos"), QString(), QStringLiteral("TqzVE011"));
    item(QStringLiteral("Notas"), QStringLiteral("actEditarNotas"), QString(), QStringLiteral("TqzVE003"));
    mnuCliente->addSeparator();
    AddAction(QStringLiteral("Archivos Vinculados "), mnuCliente, 0, QStringLiteral("actArchivosVinculados"), QStringLiteral("Alt+F6"),
              [this] { ExploreLinkedFiles(); });
    item(QStringLiteral("Vínculos"), QStringLiteral("actVinculos"), QString(), QStringLiteral("TqzVE008"));
    mnuCliente->addSeparator();
    item(QStringLiteral("Direcciones Envió"), QStringLiteral("actEditarDirEnvio"), QString(), QStringLiteral("TqzVE004"));
    item(QStringLiteral("Domiciliaciones"), QStringLiteral("actEditarCtasPago"), QString(), QStringLiteral("TqzVE005"));
    AddAction(QStringLiteral("Direccion Postal"), mnuCliente, 0, QStringLiteral("actDireccionPostal"), QString(), [this] {
        ShowTextFormOf(dcClientes->DataSet(), QStringLiteral("DireccionPostal"), true);
    });
    mnuCliente->addSeparator();
    AddAction(QStringLiteral("Extracto Contable"), mnuCliente, 0, QStringLiteral("actExtractoContable"), QStringLiteral("Alt+F3"), [this] {
        const QString cuenta = Codigo() ? dcClientes->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed() : QString();
        if (cuenta.isEmpty()) return;
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531D"));
        w->Link().InputValue = Variant(cuenta);
        w->ShowModule();
    });
    mnuCliente->addSeparator();
    item(QStringLiteral("Descuentos por Categorías"), QStringLiteral("actDescuentosCategorias"), QString(), QStringLiteral("TqzVE009"));
    item(QStringLiteral("Precios/Dtos. por Producto"), QStringLiteral("actPreciosProducto"), QString(), QStringLiteral("TqzVE007"));
    mnuCliente->addSeparator();
    AddAction(QStringLiteral("Máquina(s)"), mnuCliente, 0, QStringLiteral("actTaller"), QString(), [this] {
        OpenForCliente(QStringLiteral("TqzOT023"), true, true);
    });
    item(QStringLiteral("Precios por Operación"), QStringLiteral("actPreciosOperacion"), QString(), QStringLiteral("TqzVE013"));
    mnuCliente->addSeparator();
    item(QStringLiteral("CRM - Actividades"), QStringLiteral("actCRMActividades"), QString(), QStringLiteral("TqzCRM002"));

    QMenu* explorar = AddMenu(QStringLiteral("Explorar"), QStringLiteral("mnuExplorar"));
    actExplorar = explorar->menuAction();
    connect(explorar, &QMenu::aboutToShow, this, [this, explorar] {
        explorar->hide();
        OpenForCliente(QStringLiteral("TqzVE015"));
    });

    mnuAcciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), mnuAcciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { NewRecord(); });
    actCodigoAutomatico = AddAction(QStringLiteral("Asignar Código Automático"), mnuAcciones, 0, QStringLiteral("actCodigoAutomatico"),
                                    QString(), [this] { ficha->AsignarCodigoAutomatico(); });
    mnuAcciones->addSeparator();
    actCopiarModelo = AddAction(QStringLiteral("Copiar Modelo"), mnuAcciones, 0, QStringLiteral("actCopiarModelo"), QStringLiteral("Ctrl+F7"),
                                [this] { CopiarModelo(); });
    mnuAcciones->addSeparator();
    AddAction(QStringLiteral("Presupuesto Nuevo"), mnuAcciones, 0, QStringLiteral("actPresupuestoNuevo"), QString(),
              [this] { NuevoDocumento(QStringLiteral("TqzVE102")); });
    AddAction(QStringLiteral("Pedido Nuevo"), mnuAcciones, 0, QStringLiteral("actPedidoNuevo"), QString(),
              [this] { NuevoDocumento(QStringLiteral("TqzVE202")); });
    AddAction(QStringLiteral("Albarán Nuevo"), mnuAcciones, 0, QStringLiteral("actAlbaranNuevo"), QString(),
              [this] { NuevoDocumento(QStringLiteral("TqzVE302")); });
    mnuAcciones->addSeparator();
    AddAction(QStringLiteral("Enviar EMail..."), mnuAcciones, 0, QStringLiteral("actEnviarEMail"), QString(), [this] { EnviarEMail(); });
    AddAction(QStringLiteral("Imprimir Etiqueta..."), mnuAcciones, 0, QStringLiteral("actImprimirEtiqueta"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE021E"), true, true); });
    mnuAcciones->addSeparator();
    AddAction(QStringLiteral("Imprimir Consentimiento RGPD..."), mnuAcciones, 0, QStringLiteral("actImprimirRGPD"), QString(),
              [this] { ImprimirConsentimiento(); });

    // A user limited to his sales agent's customers does not wander.
    if (ClientesDeSuVendedor() && actGoTo) actGoTo->setVisible(false);
}

void TqzVE002::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    const bool inserting = dcClientes && dcClientes->GetState() == TDataSetState::Insert;
    if (actCodigoAutomatico) actCodigoAutomatico->setEnabled(inserting);
    if (actCopiarModelo) actCopiarModelo->setEnabled(inserting);
    if (actFind) actFind->setEnabled(false);
    if (ClientesDeSuVendedor() && actGoTo) actGoTo->setEnabled(false);
    if (ClientesSoloLectura() && actNuevo) actNuevo->setEnabled(false);
}

void TqzVE002::StateChanged()
{
    TkxMFData::StateChanged();
    const bool inserting = dcClientes && dcClientes->GetState() == TDataSetState::Insert;
    if (actCodigoAutomatico) actCodigoAutomatico->setEnabled(inserting);
    if (actCopiarModelo) actCopiarModelo->setEnabled(inserting);
}

void TqzVE002::OpenData()
{
    const Variant given = Link().InputValue;
    const Variant key = !given.IsEmpty() && !given.ToString().isEmpty() ? given : StoredPosition;
    bool shown = false;
    if (!key.IsEmpty() && !key.ToString().isEmpty()) {
        try {
            shown = ficha->MostrarCliente(static_cast<int>(key.ToInt()));
        } catch (const EkxBase&) {
            shown = false; // not his to see
        }
    }
    if (!shown) dcClientes->SelectByPK(Variant(QStringLiteral("-2147483648")));
    LoadFormaPago();
}

void TqzVE002::LoadFormaPago()
{
    const QString forma = dcClientes->GetActive() ? dcClientes->FieldByName(QStringLiteral("FormaPago"))->AsString() : QString();
    dcFormasPago->SelectByPK(Variant(forma));
}

void TqzVE002::DataChanged()
{
    TkxMFData::DataChanged();
    if (!dcClientes->GetActive()) return;
    LoadFormaPago();
    ShowInfoBar(TextoBarraCliente(*dcClientes));
}

void TqzVE002::DataReloaded() { dcClientes->Refresh(); }

void TqzVE002::Navigate(int kind)
{
    if (ClientesDeSuVendedor()) return;
    if (!dcClientes->Navigate(kind)) WarningBeep();
}

QString TqzVE002::LinkedFilesFolder() const
{
    const int codigo = Codigo();
    return codigo == 0 && (!dcClientes || !dcClientes->GetActive() || dcClientes->IsEmpty()) ? QString() : CarpetaVinculosCliente(codigo);
}

void TqzVE002::ShowCliente(int codigo)
{
    if (ficha->MostrarCliente(codigo)) UpdateCaption();
}

void TqzVE002::Find()
{
    PostPendingChanges();
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE010"));
    if (!window) return;
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->Link().SetMode(QStringLiteral("LOOKUP"));
    if (window->ShowModuleModal() == mrOk) {
        const QString key = window->Link().ResultValue.ToString();
        if (!key.isEmpty()) ShowCliente(key.toInt());
    }
}

void TqzVE002::GoTo()
{
    if (ClientesDeSuVendedor()) return;
    bool ok = false;
    const int code = QInputDialog::getInt(this, QStringLiteral("Ir al Registro"), QStringLiteral("Código Cliente"), Codigo(),
                                          -2147483647, 2147483647, 1, &ok);
    if (!ok) return;
    if (!ficha->MostrarCliente(code)) throw EkxException(QStringLiteral("Registro no encontrado: ") + QString::number(code));
    UpdateCaption();
}

TkxModuleForm* TqzVE002::OpenForCliente(const QString& className, bool save, bool modal)
{
    if (save) PostPendingChanges();
    TkxModuleForm* window = CreateModule(className, dcClientes);
    if (!window) return nullptr;
    window->Link().InputValue = Variant(static_cast<long long>(Codigo()));
    window->Link().SetInputKind(QStringLiteral("PK"));
    if (modal) {
        window->ShowModuleModal();
        FreeModule(window);
        return nullptr;
    }
    window->ShowModule();
    return window;
}

void TqzVE002::NuevoDocumento(const QString& className)
{
    PostPendingChanges();
    const int codigo = Codigo();
    TkxModuleForm* window = CreateModule(className);
    if (!window) return;
    window->Link().Command = QStringLiteral("NuevoDocumentoCliente");
    window->Link().InputValue = Variant(static_cast<long long>(codigo));
    window->ShowModule();
}

void TqzVE002::CopiarModelo()
{
    if (dcClientes->GetState() != TDataSetState::Insert) return;
    auto* dialog = dynamic_cast<TqzVE002M*>(CreateModule(QStringLiteral("TqzVE002M")));
    if (!dialog) return;
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{dialog};
    if (dialog->ShowModuleModal() != mrOk) return;
    const int modelo = dialog->GetClienteModelo();
    if (modelo != 0) ficha->CopiarModelo(modelo);
}

void TqzVE002::ExplorarPaginaWeb()
{
    const QString address = DireccionWebCliente(dcClientes->FieldByName(QStringLiteral("PaginaWeb"))->AsString());
    if (address.isEmpty()) return;
    OpenWebAddress(address);
}

void TqzVE002::ImprimirConsentimiento()
{
    PostPendingChanges();
    const int codigo = Codigo();
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002RGPD"), dcClientes);
    if (!window) return;
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    if (auto* views = dynamic_cast<TkxModuleReportViewsForm*>(window))
        views->GetFieldFilters().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QString::number(codigo));
    window->ShowModuleModal();
}

void TqzVE002::EnviarEMail()
{
    const QString to = DireccionesEMailCliente(*dcClientes);
    if (!to.isEmpty()) MailTo(to);
}

} // namespace sales
