/*
 * Shows and edits one customer at a time, with menus leading to the customer's other windows, new
 * sales documents, mail, web page and online shop. mfOnCreate builds the data components first,
 * because the field buttons, menus and pop-ups it then sets up all work on them. OpenData chooses
 * the customer and DataChanged refreshes what depends on the one shown. The layout is text
 * generated from the customer's fields and stored when none exists yet, before the base class
 * loads the settings. Moves to a given code go through ficha->MostrarCliente, whereas Navigate
 * moves dcClientes directly.
 */
#include "sales/ui/qzVE002.h"

#include "masters/ui/mastersVerificarNIF.h"
#include "masters/ui/qzGN039B.h"

#include "masters/pcTiendaOnline.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxRecordNavigation.h"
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

// The pages of the card's shipped design and the fields each shows, in
// order; a field of the customer that no page names goes to the last one.
struct TPaginaFicha {
    const char* caption;
    // The list does not own its names. They last because the table below lives at namespace scope;
    // a TPaginaFicha built inside a function must not outlive that function.
    std::initializer_list<const char*> fields;
};
// Order matters twice: pages become tabs in this order, and fields fill the left column from the
// top, then the right. The last entry also receives the fields no page names, so a new page
// belongs before it. A field listed on two pages would be drawn on both.
const TPaginaFicha kPaginasFicha[] = {
    {"General",
     {"Codigo", "Nombre", "NombreFiscal", "Alias", "Estatus", "Bloqueado", "TipoNIF", "NIF", "TipoFiscal", "TipoResidenciaFiscal",
      "DirFiscal1", "DirFiscal2", "CPostal", "Poblacion", "Estado", "Pais", "DireccionPostal", "Responsable", "Telefono1",
      "Telefono2", "Telefono3", "TTelefono3", "Fax", "EMail1", "EMail2", "PaginaWeb", "MensajeAviso", "Comentario"}},
    {"Comercial",
     {"FormaPago", "DiaPago1", "DiaPago2", "DiaPago3", "LimiteCredito", "FacturarA", "CuentaContable", "PartidaContable",
      "GrupoContable", "CtaPago", "Prorroga", "Vacaciones", "Categoria", "Actividad", "Vendedor", "Tarifa", "Dto",
      "RegimenIVA", "TipoIRPF", "RecargoEnergetico", "AplicarIPV", "Moneda", "Idioma", "CodigoCYC", "Serie", "TipoFra",
      "AgruparAlbaranes", "CopiasAlb", "CopiasFra", "FormatoDocumentos", "ValorarAlbaran", "PermiteDtoCant",
      "PermiteDtoCategoria", "PermiteComision", "TextoFijoEnDocumentos"}},
    {"Envío y EDI",
     {"DirEnvio", "Transportista", "Portes", "Ruta", "Zona", "OrdenReparto", "HorarioReparto", "IncotermsCodigo",
      "IncotermsPoblacion", "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto", "EDI_Pide", "EDI_Recibe",
      "EDI_Factura", "CentralCompras", "SuCodigo", "AlmacenTPV", "EnviarATPV", "eFacturaTipo", "eFacturaCAFiscal",
      "eFacturaCAReceptor", "eFacturaCAPagador", "eFacturaCAComprador"}},
    {"RGPD",
     {"RGPD_RD_AutorizaTratamiento", "RGPD_RD_AutorizaTratamientoFecha", "RGPD_RD_EnvioPublicidad",
      "RGPD_RD_EnvioPublicidadFecha", "RGPD_RD_CesionDatos", "RGPD_RD_CesionDatosFecha",
      "RGPD_RD_TransferenciasInternacionales", "RGPD_RD_TransferenciasInternacionalesFecha", "RGPD_RD_Comentario",
      "RGPD_RD_FechaSolicitud", "RGPD_RD_FechaRecepcionSolicitud", "RGPD_DS_Motivo", "RGPD_DS_FechaRecepcion",
      "RGPD_DS_FechaActivacion"}},
    {"Otros", {"PersonaFisicaNombre", "PersonaFisicaApellido1", "PersonaFisicaApellido2", "TipoCarnetManipulador",
               "NoCarnetManipulador", "eCommerceId", "FechaAlta", "Actualizado", "Operador"}},
};

// Doubles each inner quote so that the text cannot end the quoted value early: D'Or becomes
// 'D''Or'.
QString QuotedDesignText(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

} // namespace

// Builds the design as nested "object ... end" text: form, panel, page control, then per page a
// tab sheet and a frame holding label and edit pairs. The indentation and the closing "end" lines
// are written by hand, so an object added here needs its own "end" at the same indent.
QString DisenoFichaCliente(const TdcClientes& clientes)
{
    QStringList l;
    // Runs on across all pages and is shared by labels and edits, so no two controls get the same
    // number: kxLabel1, kxDBEdit2, kxLabel3, kxDBEdit4.
    int n = 0;
    const auto line = [&l](int indent, const QString& text) { l << QString(indent, u' ') + text; };
    QStringList shown;
    for (const TPaginaFicha& p : kPaginasFicha)
        for (const char* f : p.fields) shown << QString::fromLatin1(f);
    QStringList rest;
    // Collects what the table does not name, so a field newly added to the customer still appears
    // without touching the table. Empresa and Contrasenya are left out even when visible, and so
    // are fields marked as not visible.
    for (const TField* f : clientes.DataSet()->Fields()) {
        const QString name = f->FieldName();
        if (!shown.contains(name) && name != QStringLiteral("Empresa") && name != QStringLiteral("Contrasenya") && f->Visible())
            rest << name;
    }
    line(0, QStringLiteral("object TqzVE002_Form: TkxDesignDBForm"));
    for (const char* p : {"Left = 16", "Top = 99", "Width = 990", "Height = 520", "PixelsPerInch = 96", "TextHeight = 13"})
        line(2, QString::fromLatin1(p));
    line(2, QStringLiteral("object DesignerArea: TPanel"));
    for (const char* p : {"Align = alClient", "BevelOuter = bvNone", "Color = 15921906", "TabOrder = 0"}) line(4, QString::fromLatin1(p));
    line(4, QStringLiteral("object PageControl: TkxPageControl"));
    for (const char* p : {"ActivePage = TabSheet1", "Align = alClient", "HotTrack = True", "TabOrder = 0"}) line(6, QString::fromLatin1(p));
    int page = 0;
    for (const TPaginaFicha& p : kPaginasFicha) {
        ++page;
        QStringList fields;
        // A name the dataset lacks is dropped here, because the loop below reads type, width and
        // label from the field itself.
        for (const char* f : p.fields)
            if (clientes.FindField(QString::fromLatin1(f))) fields << QString::fromLatin1(f);
        // page counts from 1, so it equals the table's size on the last page only; the leftover
        // fields follow that page's own.
        if (page == int(std::size(kPaginasFicha))) fields << rest;
        line(6, QStringLiteral("object TabSheet%1: TTabSheet").arg(page));
        // Captions hold accented letters ("Envío y EDI") and are decoded as UTF-8; the field names
        // are plain ASCII, for which Latin-1 is enough.
        line(8, QStringLiteral("Caption = ") + QuotedDesignText(QString::fromUtf8(p.caption)));
        line(8, QStringLiteral("object kxFrame%1: TkxFrame").arg(page));
        for (const char* q : {"Align = alClient", "Color = 15921906", "InnerEdges = []", "OuterEdges = []", "TabOrder = 0"})
            line(10, QString::fromLatin1(q));
        // Two columns of up to 20 rows each.
        const int perColumn = std::max<int>(15, (int(fields.size()) + 1) / 2);
        for (int i = 0; i < fields.size(); ++i) {
            const TField* f = clientes.FieldByName(fields[i]);
            // perColumn is half the fields rounded up, and at least 15, so column comes out as 0
            // or 1. With all 35 commercial fields it is 18: index 17 ends the left column and
            // index 18 opens the right one at x = 740, y = 12. The 28 general fields split into 15
            // and 13.
            const int column = i / perColumn;
            const int x = 290 + column * 450, y = 12 + (i % perColumn) * 21;
            const bool text = f->DataType() == TFieldType::String || f->DataType() == TFieldType::Memo;
            // Text fields get about 7 pixels a character plus 12, held between 60 and 230: a
            // display width of 10 gives 82, one of 5 is raised from 47 to 60, one of 40 is cut
            // from 292 to 230. Other types take a fixed 110.
            const int width = text ? std::clamp(7 * f->DisplayWidth() + 12, 60, 230) : 110;
            line(10, QStringLiteral("object kxLabel%1: TkxLabel").arg(++n));
            line(12, QStringLiteral("Left = %1").arg(x - 6));
            line(12, QStringLiteral("Top = %1").arg(y + 2));
            line(12, QStringLiteral("Alignment = taRightJustify"));
            line(12, QStringLiteral("Caption = ") + QuotedDesignText(f->DisplayLabel() + u':'));
            for (const char* q : {"Font.Color = clNavy", "Font.Height = -11", "Font.Name = 'Verdana'", "Font.Style = []"})
                line(12, QString::fromLatin1(q));
            line(10, QStringLiteral("end"));
            line(10, QStringLiteral("object kxDBEdit%1: TkxDBEdit").arg(++n));
            line(12, QStringLiteral("Left = %1").arg(x));
            line(12, QStringLiteral("Top = %1").arg(y));
            line(12, QStringLiteral("Width = %1").arg(width));
            line(12, QStringLiteral("Height = 17"));
            line(12, QStringLiteral("DataSource = DSdcClientes"));
            line(12, QStringLiteral("DataField = ") + QuotedDesignText(f->FieldName()));
            // Restarts at 0 on each page, since the edits of a page sit in that page's own frame;
            // the tab key thus runs down the left column before the right.
            line(12, QStringLiteral("TabOrder = %1").arg(i));
            line(10, QStringLiteral("end"));
        }
        line(8, QStringLiteral("end"));
        line(6, QStringLiteral("end"));
    }
    // Closes the page control, the panel and the form, in that order; each page has already closed
    // its frame and its tab sheet.
    line(4, QStringLiteral("end"));
    line(2, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TqzVE002::TqzVE002(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzVE002::~TqzVE002() = default;

// Gives 0 when the component is not created yet, is closed or has no row, so menu handlers can
// call it at any moment. A customer whose code really is 0 looks the same; LinkedFilesFolder tells
// the two apart.
int TqzVE002::Codigo() const
{
    if (!dcClientes || !dcClientes->GetActive() || dcClientes->IsEmpty()) return 0;
    return dcClientes->FieldByName(kVE002Codigo)->AsInteger();
}

// The order counts: dcClientes has to exist before ficha, which is built on it, and before the
// field annexes and menus, whose handlers read its fields.
void TqzVE002::mfOnCreate()
{
    RememberPosition = 1;
    dcClientes = CreateDataComponent<TdcClientes>(this, Connection());
    dcClientes->SyncVumo = true;
    dcFormasPago = CreateDataComponent<portfolio::TdcFormasPago>(this, Connection());
    // The payment method is shown, never written from the card.
    const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
    // The handlers run before the operation begins, so throwing from them stops an edit, insert or
    // delete before the payment method's row is touched.
    dcFormasPago->DataSet()->BeforeEdit = refuse;
    dcFormasPago->DataSet()->BeforeInsert = refuse;
    dcFormasPago->DataSet()->BeforeDelete = refuse;
    ficha = new TpcFichaCliente(this, Connection(), dcClientes);
    ficha->Seguir();
    // When no place is chosen it returns false and leaves the output arguments as they were; they
    // are filled only together with a true result.
    ficha->ElegirCodigoPostal = [](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(cp);
        if (!lugar) return false;
        elegido = lugar->Codigo;
        poblacion = lugar->Poblacion;
        provincia = lugar->Provincia;
        pais = lugar->Pais;
        return true;
    };
    DataSets().Add(dcClientes->Query());
    // The payment method is registered apart from the customer, whose query is the one the window
    // edits and takes its caption fields from.
    ExtraDataSets().Add(dcFormasPago->Query());
    SetDataSet(dcClientes->Query());
    SetTitle(QStringLiteral("Cliente"));
    SetCaptionFields(QStringLiteral("Nombre;Codigo"));
    if (ClientesSoloLectura()) SetReadOnly(1);

    // Keeps the payment method shown in step with the field while the customer is still being
    // edited, without waiting for the post.
    dcClientes->FieldByName(QStringLiteral("FormaPago"))->OnChange = [this](TField*) { LoadFormaPago(); };
    TkxFieldAnnex* codigo = GetFieldAnnex(dcClientes->FieldByName(kVE002Codigo));
    // The button of the code runs Find, which moves the card to the customer picked instead of
    // writing another code into the current one; the field's own lookup module is therefore
    // cleared.
    codigo->LookupModule.clear();
    codigo->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    // Opened without posting, so an edit in progress stays pending while the window is looked at.
    // The statistics menu item opens the same class but posts first.
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("LimiteCredito")))->OnEditButton = [this](TkxFieldAnnex*) {
        OpenForCliente(QStringLiteral("TqzVE002E"), false);
    };
    // Applies only to a logged-in user who lacks access to the restricted areas. With nobody
    // logged in, the field keeps the input kind it had.
    if (!Session().UserRestrictedAreaAccess && Session().UserLoggedIn)
        GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("LimiteCredito")))->InputKind = 1;
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("DireccionPostal")))->OnEditButton = [this](TkxFieldAnnex*) {
        ShowTextFormOf(dcClientes->DataSet(), QStringLiteral("DireccionPostal"), true);
    };
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("PaginaWeb")))->OnEditButton = [this](TkxFieldAnnex*) {
        ExplorarPaginaWeb();
    };
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("NIF")))->OnEditButton = [this](TkxFieldAnnex*) { VerificarNIF(); };
    // The caption contains the code and the name, so it is refreshed after a typed code whatever
    // its outcome; the argument is ignored.
    ficha->OnCodigoTecleado = [this](TpcFichaCliente::TCodigoTecleado) { UpdateCaption(); };

    mnuHistorico = AddMenu(QStringLiteral("&Histórico"), QStringLiteral("mnuHistorico"));
    // Consumption and sales history open without posting the card's pending changes, unlike the
    // statistics item below, which uses the default and posts.
    AddAction(QStringLiteral("Consumo"), mnuHistorico, 0, QStringLiteral("actHistoricoConsumo"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE002C"), false); });
    AddAction(QStringLiteral("Ventas"), mnuHistorico, 0, QStringLiteral("actHistoricoVentas"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE002H"), false); });
    mnuHistorico->addSeparator();
    AddAction(QStringLiteral("Estadísticas"), mnuHistorico, 0, QStringLiteral("actEstadisticas"), QString(),
              [this] { OpenForCliente(QStringLiteral("TqzVE002E")); });

    mnuCliente = AddMenu(QStringLiteral("&Cliente"), QStringLiteral("mnuCliente"));
    // The class name is captured by value, because the action fires long after this lambda's
    // arguments are gone. Items made this way post pending changes and open their window
    // non-modally.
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
    // Passes the ledger account as link value and not the customer's code. Nothing opens when
    // there is no customer, the code is 0 or the account is blank. The account is read from the
    // card as it stands, posted or not.
    AddAction(QStringLiteral("Extracto Contable"), mnuCliente, 0, QStringLiteral("actExtractoContable"), QStringLiteral("Alt+F3"), [this] {
        const QString cuenta = Codigo() ? dcClientes->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed() : QString();
        if (cuenta.isEmpty()) return;
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531D"));
        w->Link().InputValue = Variant(cuenta);
        w->ShowModule();
    });
    mnuCliente->addSeparator();
    // "eCommerce": the customer in the online shop's back office, only where
    // the installation has a shop.
    actECommerce = AddAction(QStringLiteral("eCommerce"), mnuCliente, 0, QStringLiteral("actECommerce"), QStringLiteral("Ctrl+Y"),
                             [this] { ECommerce(); });
    // Visibility is settled once here from the installation's shop; whether the action is enabled
    // depends on the customer and is worked out again in DataChanged.
    actECommerce->setVisible(masters::TiendaOnline() != masters::TTiendaOnline::Ninguna);
    mnuCliente->addSeparator();
    item(QStringLiteral("Descuentos por Categorías"), QStringLiteral("actDescuentosCategorias"), QString(), QStringLiteral("TqzVE009"));
    item(QStringLiteral("Precios/Dtos. por Producto"), QStringLiteral("actPreciosProducto"), QString(), QStringLiteral("TqzVE007"));
    mnuCliente->addSeparator();
    // The workshop's object: vehicles when the company's work orders are about vehicles.
    const QString objeto = masters::RegistroEmpresaActiva().OTTipo == 1 ? QStringLiteral("Vehículo") : QStringLiteral("Máquina");
    // Opens modally after posting, so the card waits until that window is closed and freed.
    AddAction(objeto + QStringLiteral("(s)"), mnuCliente, 0, QStringLiteral("actTaller"), QString(), [this] {
        OpenForCliente(QStringLiteral("TqzOT023"), true, true);
    });
    item(QStringLiteral("Precios por Operación"), QStringLiteral("actPreciosOperacion"), QString(), QStringLiteral("TqzVE013"));
    mnuCliente->addSeparator();
    item(QStringLiteral("CRM - Actividades"), QStringLiteral("actCRMActividades"), QString(), QStringLiteral("TqzCRM002"));

    QMenu* explorar = AddMenu(QStringLiteral("Explorar"), QStringLiteral("mnuExplorar"));
    actExplorar = explorar->menuAction();
    // A menu without items is a plain button of the window's bar: its
    // click triggers the menu's action.
    connect(actExplorar, &QAction::triggered, this, [this] { OpenForCliente(QStringLiteral("TqzVE015")); });

    mnuAcciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), mnuAcciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { NewRecord(); });
    // Enabled only while a customer is being inserted; UpdateEditActions and StateChanged both
    // keep it so, and likewise for "Copiar Modelo".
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
    // Attaches the pop-ups to the annexes of dcClientes' fields, so it has to come after that
    // component is created.
    PrepararMenusCampos();
}

void TqzVE002::LoadUserSettings()
{
    // The shipped design, until one is stored for the window.
    TkxDCFormStore store(Connection());
    TkxDCFormStore::Design design;
    // A stored design whose object text is blank counts as missing and is written again. One with
    // content is left alone, so later changes to DisenoFichaCliente or its page table do not reach
    // a window that already has its design stored.
    if (!store.ReadDesign(ClassName(), QStringLiteral("Form"), 1, design) || design.Object.trimmed().isEmpty())
        store.WriteDesign(ClassName(), QStringLiteral("Form"), DisenoFichaCliente(*dcClientes), 1);
    // Comes after the write, so that the base class already finds a design in the store on the
    // very first opening.
    TkxMFData::LoadUserSettings();
}

// The base class goes first and its result is then narrowed; in the reverse order it could enable
// these actions again. actFind stays disabled at all times, and the search is reached through the
// edit button of the code, which calls Find directly.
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

// Repeats the two insert-only tests here so that these actions switch as soon as an insert begins
// or ends, without waiting for UpdateEditActions.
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
    // A link value that is empty or blank text counts as not given: with a blank link and a stored
    // position of 1250, customer 1250 is shown. A link value that is present but cannot be shown
    // does not fall back to the stored position.
    const Variant key = !given.IsEmpty() && !given.ToString().isEmpty() ? given : StoredPosition;
    bool shown = false;
    if (!key.IsEmpty() && !key.ToString().isEmpty()) {
        try {
            shown = ficha->MostrarCliente(static_cast<int>(key.ToInt()));
        } catch (const EkxBase&) {
            shown = false; // not his to see
        }
    }
    // Opens the dataset on the lowest 32-bit number, used as a key that stands for no customer;
    // GoTo's range starts one above it. The card then shows an empty dataset instead of a closed
    // one.
    if (!shown) dcClientes->SelectByPK(Variant(QStringLiteral("-2147483648")));
    LoadFormaPago();
}

// Reselects the payment method from the customer's current field value. It runs on opening, on a
// change of customer and on a change of the field, and tolerates a closed customer dataset by
// passing an empty key.
void TqzVE002::LoadFormaPago()
{
    const QString forma = dcClientes->GetActive() ? dcClientes->FieldByName(QStringLiteral("FormaPago"))->AsString() : QString();
    dcFormasPago->SelectByPK(Variant(forma));
}

void TqzVE002::DataChanged()
{
    TkxMFData::DataChanged();
    // The lines below read fields of the customer, which needs an open dataset.
    if (!dcClientes->GetActive()) return;
    LoadFormaPago();
    if (actECommerce) actECommerce->setEnabled(ECommerceActivo());
    ShowInfoBar(TextoBarraCliente(*dcClientes));
}

void TqzVE002::DataReloaded() { dcClientes->Refresh(); }

// Moves dcClientes itself and not through ficha->MostrarCliente, so a user limited to his sales
// agent's customers is turned away first, without a message. The beep tells that the move did not
// succeed, for instance at either end.
void TqzVE002::Navigate(int kind)
{
    if (ClientesDeSuVendedor()) return;
    if (!dcClientes->Navigate(kind)) WarningBeep();
}

QString TqzVE002::LinkedFilesFolder() const
{
    const int codigo = Codigo();
    // Codigo() returns 0 both for no customer and for a customer coded 0, so the dataset is tested
    // as well: code 0 with a row on screen still gets its folder, and only the lack of a row gives
    // an empty path.
    return codigo == 0 && (!dcClientes || !dcClientes->GetActive() || dcClientes->IsEmpty()) ? QString() : CarpetaVinculosCliente(codigo);
}

// Does nothing visible when ficha reports that the customer was not shown; GoTo turns the same
// answer into an error for the user.
void TqzVE002::ShowCliente(int codigo)
{
    if (ficha->MostrarCliente(codigo)) UpdateCaption();
}

void TqzVE002::Find()
{
    // Posts before the search window opens, so a post that fails with an exception keeps the user
    // on the customer being edited.
    PostPendingChanges();
    const QString key = PickRecordKey(QStringLiteral("TqzVE010"));
    if (!key.isEmpty()) ShowCliente(key.toInt());
}

void TqzVE002::GoTo()
{
    if (ClientesDeSuVendedor()) return;
    bool ok = false;
    const int code = QInputDialog::getInt(this, QStringLiteral("Ir al Registro"), QStringLiteral("Código Cliente"), Codigo(),
                                          -2147483647, 2147483647, 1, &ok);
    if (!ok) return;
    // The number was typed by hand, so a failure is reported with it instead of being ignored as
    // in ShowCliente.
    if (!ficha->MostrarCliente(code)) throw EkxException(QStringLiteral("Registro no encontrado: ") + QString::number(code));
    UpdateCaption();
}

// The link must be filled before the window is shown, as that is where it finds its customer.
// Posting first means the other window works with saved data. A null result means either that the
// window could not be created or that it was modal and is already closed and freed.
TkxModuleForm* TqzVE002::OpenForCliente(const QString& className, bool save, bool modal)
{
    if (save) PostPendingChanges();
    TkxModuleForm* window = CreateModule(className, dcClientes);
    if (!window) return nullptr;
    window->Link().InputValue = Variant(static_cast<long long>(Codigo()));
    window->Link().SetInputKind(QStringLiteral("PK"));
    // A modal window is over when the call returns, so it is freed here and its pointer is not
    // handed out.
    if (modal) {
        window->ShowModuleModal();
        FreeModule(window);
        return nullptr;
    }
    window->ShowModule();
    return window;
}

// Unlike OpenForCliente it passes no customer component and sends a command, so the document
// window acts on the code alone. The code is read after the post, so a customer just inserted is
// passed under the code he was saved with.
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
    // Checked again although the action is disabled outside an insert, because the method is
    // public and copying a model would otherwise overwrite an existing customer's data.
    if (dcClientes->GetState() != TDataSetState::Insert) return;
    auto* dialog = dynamic_cast<TqzVE002M*>(CreateModule(QStringLiteral("TqzVE002M")));
    if (!dialog) return;
    // Frees the dialog on each way out from here on: cancelled, no model chosen, copied, or an
    // exception thrown while copying.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{dialog};
    if (dialog->ShowModuleModal() != mrOk) return;
    const int modelo = dialog->GetClienteModelo();
    // 0 means that no model was chosen, and the new customer stays as it is.
    if (modelo != 0) ficha->CopiarModelo(modelo);
}

void TqzVE002::ExplorarPaginaWeb()
{
    const QString address = DireccionWebCliente(dcClientes->FieldByName(QStringLiteral("PaginaWeb"))->AsString());
    // Nothing opens when the field yields no usable address.
    if (address.isEmpty()) return;
    OpenWebAddress(address);
}

void TqzVE002::ImprimirConsentimiento()
{
    PostPendingChanges();
    const int codigo = Codigo();
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002RGPD"), dcClientes);
    if (!window) return;
    // Frees the window when the method ends, also when the filter or the print throws.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    // The filter restricts the report to this customer's code and has to be in place before the
    // window is shown.
    if (auto* views = dynamic_cast<TkxModuleReportViewsForm*>(window))
        views->GetFieldFilters().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QString::number(codigo));
    window->ShowModuleModal();
}

void TqzVE002::VerificarNIF()
{
    // Posts first, so that the values checked are the saved ones and the rereading below finds no
    // pending edit to lose.
    PostPendingChanges();
    const int codigo = Codigo();
    if (codigo == 0) return;
    const auto campo = [this](const char* nombre) { return dcClientes->FieldByName(QString::fromLatin1(nombre)); };
    if (masters::VerificarNIFFicha(this, campo("TipoNIF")->Value(), campo("NIF")->AsString(), campo("NombreFiscal")->AsString(),
                                   campo("Nombre")->AsString()))
        ShowCliente(codigo);
}

void TqzVE002::EnviarEMail()
{
    // One recipient per address: a "mailto:" link separates them by ",".
    const QString to = MailAddressList(DireccionesEMailCliente(*dcClientes)).join(u',');
    // A customer without any address opens no mail.
    if (!to.isEmpty()) MailTo(to);
}

// ------------------------------------------------------------ the fields' pop-ups

void TqzVE002::PrepararMenusCampos()
{
    // The code: the automatic code (as the action, only while inserting) and the counters.
    pmCodigo = new QMenu(this);
    QAction* automatico = pmCodigo->addAction(QStringLiteral("Asignar Automático"));
    // Goes through the action instead of calling ficha, so the insert-only rule is kept in one
    // place; outside an insert the item does nothing.
    connect(automatico, &QAction::triggered, this, [this] {
        if (actCodigoAutomatico && actCodigoAutomatico->isEnabled()) actCodigoAutomatico->trigger();
    });
    pmCodigo->setDefaultAction(automatico);
    pmCodigo->addSeparator();
    connect(pmCodigo->addAction(QStringLiteral("Contadores...")), &QAction::triggered, this, [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN031"), this)) w->ShowModule();
    });
    GetFieldAnnex(dcClientes->FieldByName(kVE002Codigo))->PopupMenu = pmCodigo;

    // The third phone's kind, checked on each pop-up.
    pmTelefono3 = new QMenu(this);
    connect(pmTelefono3, &QMenu::aboutToShow, this, [this] { PrepararTelefono3(); });
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("Telefono3")))->PopupMenu = pmTelefono3;

    pmEMail = new QMenu(this);
    QAction* correo = pmEMail->addAction(QStringLiteral("Enviar EMail..."));
    connect(correo, &QAction::triggered, this, [this] { EnviarEMail(); });
    pmEMail->setDefaultAction(correo);
    // Both fields share one menu. Its item writes to the customer's collected addresses and not
    // just to the one in the field clicked.
    for (const char* name : {"EMail1", "EMail2"})
        GetFieldAnnex(dcClientes->FieldByName(QString::fromLatin1(name)))->PopupMenu = pmEMail;

    pmPaginaWeb = new QMenu(this);
    QAction* web = pmPaginaWeb->addAction(QStringLiteral("Explorar Página WEB..."));
    connect(web, &QAction::triggered, this, [this] { ExplorarPaginaWeb(); });
    pmPaginaWeb->setDefaultAction(web);
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("PaginaWeb")))->PopupMenu = pmPaginaWeb;
}

void TqzVE002::PrepararTelefono3()
{
    // The 13 items are made on the first pop-up and kept; later pop-ups only renew the check
    // marks.
    if (actTiposTelefono.isEmpty()) {
        auto* group = new QActionGroup(pmTelefono3);
        for (int i = 0; i < 13; ++i) {
            QAction* a = pmTelefono3->addAction(TdcClientes::GetTipoTelefonoText(i));
            a->setObjectName(QStringLiteral("T%1").arg(i));
            a->setCheckable(true);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] {
                if (!dcClientes->GetActive() || dcClientes->IsEmpty()) return;
                const TDataSetState st = dcClientes->GetState();
                // Starts an edit only when neither an edit nor an insert is in progress. The kind
                // is left pending and is posted with the customer's other changes.
                if (st != TDataSetState::Edit && st != TDataSetState::Insert) dcClientes->Edit();
                dcClientes->FieldByName(QStringLiteral("TTelefono3"))->SetAsInteger(i);
            });
            actTiposTelefono << a;
        }
    }
    const bool hay = dcClientes->GetActive() && !dcClientes->IsEmpty();
    const int tipo = hay ? dcClientes->FieldByName(QStringLiteral("TTelefono3"))->AsInteger() : -1;
    // With no customer tipo is -1, which matches no item, so all are unchecked; a stored kind
    // outside 0 to 12 does the same. setChecked does not emit triggered, so marking an item here
    // does not write to the field.
    for (int i = 0; i < actTiposTelefono.size(); ++i) actTiposTelefono[i]->setChecked(i == tipo);
}

bool TqzVE002::ECommerceActivo() const
{
    if (!dcClientes || !dcClientes->GetActive() || dcClientes->IsEmpty()) return false;
    return masters::ECommerceDisponible(masters::TiendaOnline(), dcClientes->FieldByName(QStringLiteral("eCommerceId"))->AsString());
}

void TqzVE002::ECommerce()
{
    PostPendingChanges();
    // Tested after the post, so it judges the customer as saved, including an eCommerceId changed
    // in the edit just posted.
    if (!ECommerceActivo()) return;
    masters::AbrirClienteTienda(Codigo(), dcClientes->FieldByName(QStringLiteral("eCommerceId"))->AsString());
}

} // namespace sales
