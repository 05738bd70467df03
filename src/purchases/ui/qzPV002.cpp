/*
 * Drives the supplier card: it shows one supplier record and opens the windows that work on it.
 * mfOnCreate builds the supplier component first, then the card logic in `ficha` on top of it,
 * then the menus and field buttons, whose handlers all read the current supplier through that
 * component. OpenData picks the first supplier, and ShowProveedor, GoTo and Navigate move to
 * others. Most commands that leave the card post pending edits first, so that the code and fields
 * they pass on are the saved ones.
 */
#include "purchases/ui/qzPV002.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "masters/ui/mastersVerificarNIF.h"
#include "masters/ui/qzGN039B.h"
#include "products/ui/qzPR002Diseno.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/pcFichaProveedores.h"
#include "purchases/ui/qzPV002M.h"

#include <QInputDialog>
#include <QMenu>

namespace purchases {

namespace {

const QString kPV002Campo = QStringLiteral("Codigo");

// The pages of the card's design and the fields of each column, in order.
struct TPaginaPV002 {
    // The title is converted as UTF-8 and the field names as Latin-1, so a field name here has to
    // stay plain ASCII.
    const char* titulo;
    std::initializer_list<std::initializer_list<const char*>> columnas;
};
// Each inner list becomes one column of its page, and its order is the order of the fields on the
// card. Moving a name between lists moves the field; a new page needs only a new entry.
const TPaginaPV002 kPaginasPV002[] = {
    {"General",
     {{"Codigo", "Nombre", "NombreFiscal", "Alias", "Responsable", "TipoNIF", "NIF", "Estatus", "Bloqueado", "Categoria", "Actividad",
       "MensajeAviso"},
      {"DirFiscal1", "DirFiscal2", "CPostal", "Poblacion", "Estado", "Pais", "DireccionPostal", "Telefono1", "Telefono2", "Telefono3",
       "Fax", "Email1", "Email2", "PaginaWeb"}}},
    {"Comercial",
     {{"FormaPago", "Banco", "CtaPago", "DiaPago1", "DiaPago2", "DiaPago3", "Vacaciones", "CuentaContable", "GrupoContable",
       "RegimenIVA", "TipoIRPF", "TipoFra"},
      {"Dto", "Comprador", "PlazoEntrega", "Transportista", "Portes", "Moneda", "Idioma", "FormatoDocumentos", "Serie", "FacturarA",
       "AplicarIPV", "NuestroCodigo"}}},
    {"Otros",
     {{"IncotermsCodigo", "IncotermsPoblacion", "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto", "Comentario",
       "TTelefono3", "Aniversario"},
      {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1", "LibreNumerico1", "FechaAlta",
       "Actualizado", "Operador"}}},
};

} // namespace

void InstalarDisenoPV002(TkxMFData& window, TdcProveedores& proveedores)
{
    QList<products::TPaginaDiseno> paginas;
    // The nesting of the table is kept: page, then column, then field. Every field is tied to the
    // supplier query, so the component must already exist when this runs.
    for (const TPaginaPV002& p : kPaginasPV002) {
        products::TPaginaDiseno pagina{QString::fromUtf8(p.titulo), {}};
        for (const auto& columna : p.columnas) {
            products::TColumnaDiseno c;
            for (const char* f : columna) c << products::TCampoDiseno{proveedores.Query(), QString::fromLatin1(f)};
            pagina.Columnas << c;
        }
        paginas << pagina;
    }
    products::InstalarDiseno(window, paginas);
}

TqzPV002::TqzPV002(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzPV002::~TqzPV002() = default;

int TqzPV002::Codigo() const
{
    // One answer covers three cases: no component yet, a closed one, and one without rows. Callers
    // can therefore test for 0 instead of checking the data set before they read a field.
    if (!dcProveedores || !dcProveedores->GetActive() || dcProveedores->IsEmpty()) return 0;
    return dcProveedores->FieldByName(kPV002Campo)->AsInteger();
}

void TqzPV002::mfOnCreate()
{
    RememberPosition = 1;
    // Everything below depends on this component: `ficha` takes it in its constructor, and the
    // menus, buttons and data set registration use its query and fields.
    dcProveedores = CreateDataComponent<TdcProveedores>(this, Connection());
    ficha = new TpcFichaProveedor(this, Connection(), dcProveedores);
    ficha->Seguir();
    // Returning false when no place was chosen leaves the four output texts as they came in; on
    // true all four are filled together.
    ficha->ElegirCodigoPostal = [](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(cp);
        if (!lugar) return false;
        elegido = lugar->Codigo;
        poblacion = lugar->Poblacion;
        provincia = lugar->Provincia;
        pais = lugar->Pais;
        return true;
    };
    // One card per other supplier of the same tax identifier.
    ficha->VerProveedores = [this](const QList<int>& codigos) {
        for (int codigo : codigos) {
            // Each code gets a card of its own, with this window as caller. Because the caller is
            // not the supplier component, the new card is not tied to the record shown here. If
            // one window cannot be created, the remaining codes are dropped too.
            TkxModuleForm* w = CreateModule(QStringLiteral("TqzPV002"), this);
            if (!w) return;
            w->Link().InputValue = Variant(static_cast<long long>(codigo));
            w->Link().SetInputKind(QStringLiteral("PK"));
            w->ShowModule();
        }
    };
    // The caption is made of Codigo and Nombre, so it has to be rebuilt once a typed code has been
    // dealt with.
    ficha->OnCodigoTecleado = [this](TpcFichaProveedor::TCodigoTecleado) { UpdateCaption(); };
    DataSets().Add(dcProveedores->Query());
    SetDataSet(dcProveedores->Query());
    SetTitle(QStringLiteral("Proveedor"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    if (ProveedoresSoloLectura()) SetReadOnly(1);

    mnuHistorico = AddMenu(QStringLiteral("&Histórico"), QStringLiteral("mnuHistorico"));
    AddAction(QStringLiteral("Compras"), mnuHistorico, 0, QStringLiteral("actHistoricoCompras"), QString(),
              [this] { OpenForProveedor(QStringLiteral("TqzPV002H"), false); });
    mnuHistorico->addSeparator();
    AddAction(QStringLiteral("Estadísticas"), mnuHistorico, 0, QStringLiteral("actEstadisticas"), QString(),
              [this] { OpenForProveedor(QStringLiteral("TqzPV002E"), false); });

    mnuProveedor = AddMenu(QStringLiteral("&Proveedor"), QStringLiteral("mnuProveedor"));
    // Entries made through this helper use OpenForProveedor's default and save the supplier before
    // opening. The history, statistics and explorer entries pass false instead and open without
    // posting. `window` is captured by value because the action outlives this call.
    const auto item = [this](const QString& caption, const QString& name, const QString& window) {
        return AddAction(caption, mnuProveedor, 0, name, QString(), [this, window] { OpenForProveedor(window); });
    };
    item(QStringLiteral("Contactos"), QStringLiteral("actContactos"), QStringLiteral("TqzPV009"));
    item(QStringLiteral("Notas"), QStringLiteral("actNotas"), QStringLiteral("TqzPV003"));
    mnuProveedor->addSeparator();
    AddAction(QStringLiteral("Archivos Vinculados"), mnuProveedor, 0, QStringLiteral("actArchivosVinculados"), QStringLiteral("Alt+F6"),
              [this] { ExploreLinkedFiles(); });
    item(QStringLiteral("Vínculos"), QStringLiteral("actVinculos"), QStringLiteral("TqzPV008"));
    mnuProveedor->addSeparator();
    item(QStringLiteral("Tarifas..."), QStringLiteral("actTarifas"), QStringLiteral("TqzPV007"));
    mnuProveedor->addSeparator();
    AddAction(QStringLiteral("Transferencias"), mnuProveedor, 0, QStringLiteral("actTransferencias"), QString(),
              [this] { Transferencias(); });
    AddAction(QStringLiteral("Direccion Postal"), mnuProveedor, 0, QStringLiteral("actDireccionPostal"), QString(), [this] {
        ShowTextFormOf(dcProveedores->DataSet(), QStringLiteral("DireccionPostal"), true);
    });
    mnuProveedor->addSeparator();
    AddAction(QStringLiteral("Extracto Contable"), mnuProveedor, 0, QStringLiteral("actExtractoContable"), QStringLiteral("Alt+F3"),
              [this] {
                  // Codigo() is tested first so that the account is read only when a supplier is
                  // present. A blank account, or one made of spaces, opens nothing.
                  const QString cuenta =
                      Codigo() ? dcProveedores->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed() : QString();
                  if (cuenta.isEmpty()) return;
                  // No caller is given here: the ledger window receives just the account text as
                  // its link value, not the supplier component.
                  if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531D"))) {
                      w->Link().InputValue = Variant(cuenta);
                      w->ShowModule();
                  }
              });
    // The supplier's pending bills to pay.
    mnuProveedor->addSeparator();
    item(QStringLiteral("Efectos Proveedor"), QStringLiteral("actEfectosProveedor"), QStringLiteral("TqzPV002T"));

    QMenu* explorar = AddMenu(QStringLiteral("Explorar"), QStringLiteral("mnuExplorar"));
    actExplorar = explorar->menuAction();
    // A menu without items is a plain button of the window's bar: its
    // click triggers the menu's action.
    connect(actExplorar, &QAction::triggered, this, [this] { OpenForProveedor(QStringLiteral("TqzPV015"), false); });

    mnuAcciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("mnuAcciones"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), mnuAcciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { NewRecord(); });
    actCodigoAutomatico = AddAction(QStringLiteral("Asignar Codigo Automático"), mnuAcciones, 0, QStringLiteral("actCodigoAutomatico"),
                                    QString(), [this] { ficha->AsignarCodigoAutomatico(); });
    mnuAcciones->addSeparator();
    actCopiarModelo = AddAction(QStringLiteral("Copiar Modelo"), mnuAcciones, 0, QStringLiteral("actCopiarModelo"),
                                QStringLiteral("Ctrl+F7"), [this] { CopiarModelo(); });
    mnuAcciones->addSeparator();
    AddAction(QStringLiteral("Pedido Nuevo"), mnuAcciones, 0, QStringLiteral("actPedidoNuevo"), QString(),
              [this] { NuevoDocumento(QStringLiteral("TqzPV202")); });
    AddAction(QStringLiteral("Albaran Nuevo"), mnuAcciones, 0, QStringLiteral("actAlbaranNuevo"), QString(),
              [this] { NuevoDocumento(QStringLiteral("TqzPV302")); });
    mnuAcciones->addSeparator();
    AddAction(QStringLiteral("Enviar EMail..."), mnuAcciones, 0, QStringLiteral("actEnviarEMail"), QString(), [this] { EnviarEMail(); });
    // The two flags mean no save and modal, so the label window is closed and freed before the
    // action returns.
    AddAction(QStringLiteral("Imprimir Etiqueta..."), mnuAcciones, 0, QStringLiteral("actImprimirEtiqueta"), QString(),
              [this] { OpenForProveedor(QStringLiteral("TqzPV022"), false, true); });
    // Comes after the supplier component exists, because it attaches buttons and pop-up menus to
    // that component's fields.
    PrepararCampos();
}

void TqzPV002::PrepararCampos()
{
    // The code's button finds (its list of the component is not used here).
    TkxFieldAnnex* codigo = GetFieldAnnex(dcProveedores->FieldByName(kPV002Campo));
    codigo->LookupModule.clear();
    codigo->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    // `accion` is copied into the handler, which is called long after this method has returned; a
    // reference would dangle. `campo` is used only now, to find the field.
    const auto boton = [this](const char* campo, std::function<void()> accion) {
        GetFieldAnnex(dcProveedores->FieldByName(QString::fromLatin1(campo)))->OnEditButton = [accion](TkxFieldAnnex*) { accion(); };
    };
    boton("DireccionPostal", [this] { ShowTextFormOf(dcProveedores->DataSet(), QStringLiteral("DireccionPostal"), true); });
    boton("Responsable", [this] { OpenForProveedor(QStringLiteral("TqzPV009")); });
    boton("CtaPago", [this] { Transferencias(); });
    // The text already in the field is the starting point of the search. When no place is chosen,
    // none of the address fields is touched; otherwise `ficha` receives the four values at once.
    boton("CPostal", [this] {
        const QString cp = dcProveedores->FieldByName(QStringLiteral("CPostal"))->AsString().trimmed();
        if (const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(cp))
            ficha->RellenarCodigoPostal(lugar->Codigo, lugar->Poblacion, lugar->Provincia, lugar->Pais);
    });
    // The identifier's check at the tax agency is the tax windows' own.
    boton("NIF", [this] { VerificarNIF(); });

    pmCodigo = new QMenu(this);
    QAction* automatico = pmCodigo->addAction(QStringLiteral("Asignar Automático"));
    connect(automatico, &QAction::triggered, this, [this] {
        // Going through the menu action rather than calling `ficha` directly makes this entry obey
        // the same condition: it does nothing unless a new supplier is being inserted.
        if (actCodigoAutomatico && actCodigoAutomatico->isEnabled()) actCodigoAutomatico->trigger();
    });
    pmCodigo->setDefaultAction(automatico);
    pmCodigo->addSeparator();
    connect(pmCodigo->addAction(QStringLiteral("Contadores...")), &QAction::triggered, this, [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN031"), this)) w->ShowModule();
    });
    GetFieldAnnex(dcProveedores->FieldByName(kPV002Campo))->PopupMenu = pmCodigo;

    pmEMail = new QMenu(this);
    QAction* correo = pmEMail->addAction(QStringLiteral("Enviar EMail..."));
    connect(correo, &QAction::triggered, this, [this] { EnviarEMail(); });
    pmEMail->setDefaultAction(correo);
    // Both address fields share one menu, and EnviarEMail works on the supplier's whole address
    // list, not on the field that was clicked.
    for (const char* name : {"EMail1", "EMail2"}) GetFieldAnnex(dcProveedores->FieldByName(QString::fromLatin1(name)))->PopupMenu = pmEMail;

    pmPaginaWeb = new QMenu(this);
    QAction* web = pmPaginaWeb->addAction(QStringLiteral("Explorar Página WEB..."));
    connect(web, &QAction::triggered, this, [this] {
        const QString address = dcProveedores->FieldByName(QStringLiteral("PaginaWeb"))->AsString().trimmed();
        // The address is read at the moment of the click, so it is that of the supplier then
        // shown; a blank one is ignored.
        if (!address.isEmpty()) OpenWebAddress(address);
    });
    pmPaginaWeb->setDefaultAction(web);
    GetFieldAnnex(dcProveedores->FieldByName(QStringLiteral("PaginaWeb")))->PopupMenu = pmPaginaWeb;
}

void TqzPV002::LoadUserSettings()
{
    // The shipped design, until one is stored for the window.
    InstalarDisenoPV002(*this, *dcProveedores);
    // Runs after the shipped design is offered, so that the settings are loaded with a design
    // already in place.
    TkxMFData::LoadUserSettings();
}

void TqzPV002::ActualizarAccionesInsercion()
{
    // Both commands fill in a record that is still being created, so they are enabled only in the
    // Insert state. The null checks let the method run while the component or the actions do not
    // exist yet.
    const bool inserting = dcProveedores && dcProveedores->GetState() == TDataSetState::Insert;
    if (actCodigoAutomatico) actCodigoAutomatico->setEnabled(inserting);
    if (actCopiarModelo) actCopiarModelo->setEnabled(inserting);
}

void TqzPV002::UpdateEditActions()
{
    // The base class goes first because the lines after it adjust the result. In the other order
    // its own pass could undo them.
    TkxMFData::UpdateEditActions();
    ActualizarAccionesInsercion();
    // A read-only user is refused new suppliers here again after each update, whatever the base
    // class decided.
    if (ProveedoresSoloLectura() && actNuevo) actNuevo->setEnabled(false);
}

void TqzPV002::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAccionesInsercion();
}

void TqzPV002::OpenData()
{
    const Variant given = Link().InputValue;
    // The link value wins if it has any text; otherwise the remembered position is used. A link of
    // 25 with 10 remembered tries 25, and a blank link tries 10. A link value that is not found
    // does not fall back to the remembered one.
    const Variant key = !given.IsEmpty() && !given.ToString().isEmpty() ? given : StoredPosition;
    bool shown = false;
    if (!key.IsEmpty() && !key.ToString().isEmpty()) shown = ficha->MostrarProveedor(static_cast<int>(key.ToInt()));
    // Reached both without a key and when the supplier was not found. The key -1 stands for no
    // supplier: GoTo accepts nothing below 0.
    if (!shown) dcProveedores->SelectByPK(Variant(-1));
}

void TqzPV002::DataChanged()
{
    TkxMFData::DataChanged();
    // Moving to another record can end or begin an insertion, so the two insert-only actions are
    // checked again here as well as in StateChanged.
    ActualizarAccionesInsercion();
    // The text is built from the current record, so a closed component must be skipped.
    if (dcProveedores->GetActive()) ShowInfoBar(TextoBarraProveedor(*dcProveedores));
}

void TqzPV002::DataReloaded() { dcProveedores->Refresh(); }

void TqzPV002::Navigate(int kind)
{
    // A move that fails only beeps; no error is raised.
    if (!dcProveedores->Navigate(kind)) WarningBeep();
}

QString TqzPV002::LinkedFilesFolder() const
{
    const int codigo = Codigo();
    // Code 0 gives an empty path instead of a folder made for a supplier that does not exist.
    return codigo == 0 ? QString() : CarpetaVinculosProveedor(codigo);
}

void TqzPV002::VerificarNIF()
{
    // Posting first means the check works on stored values. It also settles the code, which is
    // read just afterwards and kept for showing the same supplier again.
    PostPendingChanges();
    const int codigo = Codigo();
    if (codigo == 0) return;
    const auto campo = [this](const char* nombre) { return dcProveedores->FieldByName(QString::fromLatin1(nombre)); };
    // ShowProveedor runs only on a true result, to read the record again; otherwise the card stays
    // as it is.
    if (masters::VerificarNIFFicha(this, campo("TipoNIF")->Value(), campo("NIF")->AsString(), campo("NombreFiscal")->AsString(),
                                   campo("Nombre")->AsString()))
        ShowProveedor(codigo);
}

void TqzPV002::ShowProveedor(int codigo)
{
    // A code that is not found is passed over silently and the caption stays. GoTo does not use
    // this method, because there the user typed the code and is told.
    if (ficha->MostrarProveedor(codigo)) UpdateCaption();
}

void TqzPV002::Find()
{
    // Pending edits are posted before the picker opens, as choosing a supplier replaces the record
    // on the card.
    PostPendingChanges();
    const QString key = PickRecordKey(QStringLiteral("TqzPV010"));
    // An empty key means that nothing was picked, and the present supplier stays.
    if (!key.isEmpty()) ShowProveedor(key.toInt());
}

void TqzPV002::GoTo()
{
    bool ok = false;
    // The box starts on the current code and accepts 0 up to 2147483647, the largest 32-bit signed
    // integer, so the result always fits `code`. Cancelling is told apart by `ok`, not by the
    // number returned.
    const int code = QInputDialog::getInt(this, QStringLiteral("Ir al Registro"), QStringLiteral("Código Proveedor"), Codigo(), 0,
                                          2147483647, 1, &ok);
    if (!ok) return;
    if (!ficha->MostrarProveedor(code)) throw EkxException(QStringLiteral("Registro no encontrado: ") + QString::number(code));
    UpdateCaption();
}

TkxModuleForm* TqzPV002::OpenForProveedor(const QString& className, bool save, bool modal, const Variant& valor)
{
    if (save) PostPendingChanges();
    // The caller is the supplier component, not this window. An opened window can recognise it by
    // its type and work on the same record, as TqzPV002E does in its mfOnCreate.
    TkxModuleForm* window = CreateModule(className, dcProveedores);
    if (!window) return nullptr;
    // The code is read after the optional post, so a supplier just saved is passed with its final
    // code. An empty `valor` means the current supplier; Transferencias passes a pair of its own
    // instead.
    window->Link().InputValue = valor.IsEmpty() ? Variant(static_cast<long long>(Codigo())) : valor;
    window->Link().SetInputKind(QStringLiteral("PK"));
    // A modal window is finished when ShowModuleModal returns, so it is freed here and nullptr is
    // returned. A null result therefore means either a failed creation or a modal run, and only a
    // modeless window can be used by the caller.
    if (modal) {
        window->ShowModuleModal();
        FreeModule(window);
        return nullptr;
    }
    window->ShowModule();
    return window;
}

void TqzPV002::Transferencias()
{
    // The look-up key of the payment account: the supplier and its code.
    PostPendingChanges();
    // Without a supplier the account is not read, and the pair becomes 0 and an empty text.
    const QString cuenta = Codigo() ? dcProveedores->FieldByName(QStringLiteral("CtaPago"))->AsString() : QString();
    // Saving is turned off because the post has already been done above; it had to come before the
    // account was read. Supplier 25 with account "1" is passed as the list {25, "1"}.
    OpenForProveedor(QStringLiteral("TqzPV005"), false, false,
                     Variant(VariantList{Variant(static_cast<long long>(Codigo())), Variant(cuenta)}));
}

void TqzPV002::NuevoDocumento(const QString& className)
{
    PostPendingChanges();
    // Read after the post, so that a newly inserted supplier has its saved code.
    const int codigo = Codigo();
    // Unlike OpenForProveedor, no caller is passed: the document window gets just the command and
    // the code through its link. Both must be set before ShowModule.
    TkxModuleForm* window = CreateModule(className);
    if (!window) return;
    window->Link().Command = QStringLiteral("NuevoDocumentoProveedor");
    window->Link().InputValue = Variant(static_cast<long long>(codigo));
    window->ShowModule();
}

void TqzPV002::CopiarModelo()
{
    // Checked here as well as on the action, because this method is public and can be called
    // without going through the menu.
    if (dcProveedores->GetState() != TDataSetState::Insert) return;
    auto* dialog = dynamic_cast<TqzPV002M*>(CreateModule(QStringLiteral("TqzPV002M"), dcProveedores));
    if (!dialog) return;
    // Frees the dialog on every way out: cancelled, accepted or through an exception. It also
    // keeps the dialog alive until GetModelCode has been read below.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{dialog};
    if (dialog->ShowModuleModal() != mrOk) return;
    ficha->CopiarModelo(dialog->GetModelCode());
}

void TqzPV002::EnviarEMail()
{
    // One recipient per address: a "mailto:" link separates them by ",".
    const QString to = MailAddressList(DireccionesEMailProveedor(*dcProveedores)).join(u',');
    // A supplier without addresses gives an empty text, and no message is started.
    if (!to.isEmpty()) MailTo(to);
}

} // namespace purchases
