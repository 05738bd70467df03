/*
 * Shows one purchase invoice with its lines and carries out the actions on it. OpenData, Find,
 * GoTo and Navigate choose the invoice in dcFacturas, and DataChanged then reopens the lines for
 * its number. Handlers on the data set check edits and deletions, so the menu actions and direct
 * changes to the record pass the same tests. Estado steers most of this: 0 is reversed, 1 and 2
 * can be posted, 3 is posted. Actions that open another window or start a process save pending
 * changes first, so that the other side reads the stored invoice.
 */
#include "purchases/ui/qzPV402.h"

#include "accounting/qzAsiento.h"
#include "accounting/ui/zevDisenos_p.h"
#include "documents/ui/documentsVentana.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulEditText.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/puFacturarCompras.h"
#include "purchases/ui/qzPV402C.h"

#include <QMdiSubWindow>
#include <QMenu>

namespace purchases {

namespace {

namespace disenos = accounting::disenos;

TField* CampoPV402(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }

// A row of labelled edits of the design: each field with its edit's width.
QList<disenos::TCampoFila> FilaPV402(TDataSet* ds, std::initializer_list<std::pair<const char*, int>> campos)
{
    QList<disenos::TCampoFila> fila;
    // A field the data set does not have is left out of the row without an error, so a misspelt
    // name shows up only as a missing edit.
    for (const auto& [campo, ancho] : campos)
        if (const TField* f = ds->FindField(QString::fromLatin1(campo))) fila << disenos::TCampoFila{f->FieldName(), f->DisplayLabel(), ancho};
    return fila;
}

// Runs `f` with `flag` up, down again on every way out.
template <class F>
void ConBandera(bool& flag, F&& f)
{
    flag = true;
    // The destructor lowers the flag, so an exception from f() cannot leave it up; with
    // m_observaciones stuck, ComprobarEdicion would let later edits through unchecked.
    struct Fin {
        bool& flag;
        ~Fin() { flag = false; }
    } fin{flag};
    f();
}

} // namespace

QString ColumnasLineasPV402()
{
    return QStringLiteral("NumAlbaran;Linea;Producto;Descripcion;Cantidad;PrecioCompra;DtoLinea1;Importe;TipoIVA");
}

QString DisenoPV402(TDataSet* factura, TDataSet* lineas)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzPV402"), 1000, 560);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 88, factura,
                        {FilaPV402(factura, {{"Serie", 40}, {"Numero", 90}, {"FechaFra", 100}, {"FechaRegistro", 100}, {"Estado", 100},
                                             {"FraProveedor", 100}}),
                         FilaPV402(factura, {{"Proveedor", 60}, {"Nombre", 220}, {"NIF", 100}, {"FormaPago", 100}, {"RegimenIVA", 110}}),
                         FilaPV402(factura, {{"Direc1", 210}, {"CPostal", 64}, {"Poblacion", 150}, {"ProveedorEstado", 90}, {"Pais", 40}})},
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelPie"), QStringLiteral("alBottom"), 1000, 88, factura,
                        {FilaPV402(factura, {{"ImporteNeto", 100}, {"ImporteIVA", 100}, {"ImporteIRPF", 100}, {"TotalFactura", 110}}),
                         FilaPV402(factura, {{"ImporteFinan", 100}, {"ImporteSuplidos", 100}, {"AsientoEjercicio", 50}, {"AsientoNumero", 70}}),
                         FilaPV402(factura, {{"Observaciones", 420}})},
                        QString(), orden);
    // The grid fills what the two panels leave: of the height of 560, 88 go to the top and 88 to
    // the bottom, so it starts at 88 and is 384 high. A change to one of these heights needs the
    // others adjusted.
    disenos::PanelRejilla(t, 88, 1000, 384, orden++, ColumnasLineasPV402(), lineas);
    t.Fin();
    return t.Texto();
}

TqzPV402::TqzPV402(QObject* caller, bool embedded) : TkxMFData(caller, embedded)
{
    // Navigate calls this when the move fails. It can be replaced, or emptied to have no sound at
    // all.
    Aviso = [] { WarningBeep(); };
}

TqzPV402::~TqzPV402() = default;

void TqzPV402::mfOnCreate()
{
    SetTitle(QStringLiteral("Factura Compras"));
    SetCaptionFields(QStringLiteral("Numero;FraProveedor;Nombre"));
    // The invoice and its lines share this connection, separate from the module's own, so both are
    // read and written through the same one.
    m_conexion = NewConnectionLike(*Connection(), this);
    dcFacturas = CreateDataComponent<TdcFacturasCompras>(this, m_conexion);
    qcLineas = new TqcFacturasComprasLineas(this, m_conexion);
    // The window's checks run first; the component's own (rights, references,
    // the audit row of a deletion) follow them.
    TDataSet* ds = dcFacturas->DataSet();
    ds->BeforeEdit = [this](TDataSet*) { ComprobarEdicion(); };
    ds->BeforeDelete = [this](TDataSet*) { ComprobarBorrado(); };
    // Invoices are made by invoicing delivery notes, never typed here.
    ds->BeforeInsert = [](TDataSet*) { throw EAbort(QString()); };

    DataSets().Add(dcFacturas->Query());
    DataSets().Add(qcLineas->GetQuery());
    SetDataSet(dcFacturas->Query());
    DockCaller = dcFacturas;
    RememberPosition = 1;

    CrearMenus();
    PrepararCampos();
}

void TqzPV402::CrearMenus()
{
    maFactura = AddMenu(QStringLiteral("&Factura"), QStringLiteral("maFactura"));
    actAlbaranes = AddAction(QStringLiteral("Albaranes"), maFactura, 0, QStringLiteral("actAlbaranes"), QString(), [this] { VerAlbaran(); });
    AddMenuSeparator(maFactura);
    actEfectos = AddAction(QStringLiteral("Efectos"), maFactura, 0, QStringLiteral("actEfectos"), QString(), [this] { VerEfectos(); });
    actIVA = AddAction(QStringLiteral("IVA"), maFactura, 0, QStringLiteral("actIVA"), QString(), [this] { VerIVA(); });
    AddMenuSeparator(maFactura);
    actAsiento = AddAction(QStringLiteral("Asiento"), maFactura, 0, QStringLiteral("actAsiento"), QString(), [this] { VerAsiento(); });

    maAcciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("maAcciones"));
    actContabilizar = AddAction(QStringLiteral("Contabilizar"), maAcciones, 0, QStringLiteral("actContabilizar"), QStringLiteral("Ctrl+F"),
                                [this] { Contabilizar(); });
    AddMenuSeparator(maAcciones);
    actRetroceder = AddAction(QStringLiteral("Retroceder Factura"), maAcciones, 0, QStringLiteral("actRetroceder"), QStringLiteral("Alt+F9"),
                              [this] { RetrocederFactura(); });
    actModificar = AddAction(QStringLiteral("Modificar Factura"), maAcciones, 0, QStringLiteral("actModificar"), QString(),
                             [this] { ModificarFactura(); });
    AddMenuSeparator(maAcciones);
    actBorrar = AddAction(QStringLiteral("Borrar... "), maAcciones, 0, QStringLiteral("actBorrar"), QString(), [this] { BorrarFactura(); });
    actBorrar->setEnabled(Session().UserRestrictedAreaAccess);
    AddMenuSeparator(maAcciones);
    actImprimir = AddAction(QStringLiteral("Imprimir"), maAcciones, 0, QStringLiteral("actImprimir"), QString(), [this] { ImprimirFactura(); });
}

void TqzPV402::PrepararCampos()
{
    const auto annex = [this](const char* campo) { return GetFieldAnnex(CampoPV402(dcFacturas, campo)); };
    TkxFieldAnnex* numero = annex("Numero");
    // Without a lookup module the field's button is left to the handler below, which moves this
    // window to the chosen invoice.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    annex("Observaciones")->OnEditButton = [this](TkxFieldAnnex*) { EditarObservaciones(); };
    annex("ImporteIVA")->OnEditButton = [this](TkxFieldAnnex*) { VerIVA(); };
    annex("FormaPago")->OnEditButton = [this](TkxFieldAnnex*) { VerEfectos(); };
    pmProveedor = new QMenu(this);
    QAction* ficha = pmProveedor->addAction(QStringLiteral("Ficha"));
    // The supplier is read when the entry is clicked, not when the menu is built, so it is the one
    // of the invoice then on screen.
    connect(ficha, &QAction::triggered, this, [this] { Abrir(QStringLiteral("TqzPV002"), CampoPV402(dcFacturas, "Proveedor")->Value()); });
    pmProveedor->setDefaultAction(ficha);
    annex("Proveedor")->PopupMenu = pmProveedor;
}

void TqzPV402::LoadUserSettings()
{
    // The window's own design, when the database has none.
    disenos::AsegurarDiseno(Connection(), QStringLiteral("TqzPV402"),
                            [this] { return DisenoPV402(dcFacturas->Query(), qcLineas->GetQuery()); });
    // Comes after the design has been ensured, so that the base class finds one to load on the
    // first opening too.
    TkxMFData::LoadUserSettings();
}

void TqzPV402::UpdateEditActions()
{
    // The base class sets the actions by its general rules first; the lines below correct them for
    // invoices and would be overwritten if they ran earlier. The null tests cover calls made
    // before the actions exist.
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
    // Matches the BeforeInsert handler, which refuses new records anyway.
    if (actNew) actNew->setEnabled(false);
    // An invoice is deleted through "Borrar... " only.
    if (actDelete) actDelete->setEnabled(false);
    if (actContabilizar) actContabilizar->setEnabled(HayFactura() && (Estado() == 1 || Estado() == 2));
}

// ------------------------------------------------------------ the checks

void TqzPV402::ComprobarEdicion()
{
    // Set only while EditarObservaciones writes, which lets the remarks of a posted invoice be
    // changed without the refusal or the question below.
    if (m_observaciones) return;
    // A posted invoice is refused even after its editing was confirmed
    // before it was posted.
    if (Estado() == 3) RaiseStop(QStringLiteral("No es psoible modificar facturas contabilizadas."));
    // One number is remembered, not a list: after confirming invoice A and then B, going back to A
    // asks again.
    if (Numero() == m_confirmada) return;
    if (!ConfirmYesNo(QStringLiteral("¿Esta seguro que desea modificar esta Factura?"), DisplayTitle(), 2)) throw EAbort(QString());
    m_confirmada = Numero();
}

void TqzPV402::ComprobarBorrado()
{
    // Every way of deleting (the menu's "Borrar... ", the record's delete)
    // needs the restricted-area permission.
    if (!RestrictedAreaOpen()) RaiseStop(RestrictedAreaRefusal(Session().CurrentUserLogin));
    if (Estado() != 0) {
        ShowWarning(QStringLiteral("Solo es posible borrar facturas que estan retrocedidas."));
        // The warning alone would let the deletion go on; the exception is what stops it.
        throw EAbort(QString());
    }
    if (!ConfirmYesNo(QStringLiteral("¿Seguro que desea borrar la factura?"), DisplayTitle(), 1)) throw EAbort(QString());
}

// ------------------------------------------------------------ the invoice shown

bool TqzPV402::HayFactura() const { return dcFacturas && dcFacturas->GetActive() && !dcFacturas->IsEmpty(); }

QString TqzPV402::Numero() const { return HayFactura() ? CampoPV402(dcFacturas, "Numero")->AsString() : QString(); }

// Without an invoice this gives 0, the same as for a reversed one. Where 0 has a meaning, as in
// RetrocederFactura, HayFactura() must be tested first.
int TqzPV402::Estado() const { return HayFactura() ? CampoPV402(dcFacturas, "Estado")->AsInteger() : 0; }

void TqzPV402::OpenData()
{
    TkxMFData::OpenData();
    // A key given by the caller wins over the remembered position, of which the last element is
    // taken as the invoice number. With neither, the key stays empty.
    const Variant dado = Link().InputValue;
    Variant clave;
    if (!dado.IsEmpty()) clave = Variant(documents::TextoClaveDocumento(dado));
    else if (const VariantList guardada = StoredPosition.Elements(); !guardada.isEmpty()) clave = guardada.last();
    dcFacturas->SelectByPK(clave);
}

void TqzPV402::DataChanged()
{
    TkxMFData::DataChanged();
    // Runs without an invoice too, then with an empty number, so the lines are asked for again
    // whenever the header changes.
    qcLineas->Open(Numero());
    // The same condition as in UpdateEditActions, repeated because moving to another invoice can
    // change Estado. Both places must be changed together.
    if (actContabilizar) actContabilizar->setEnabled(HayFactura() && (Estado() == 1 || Estado() == 2));
}

void TqzPV402::Navigate(int kind)
{
    // Pending changes are stored before the move, while the record they belong to is still the
    // current one.
    SaveData();
    if (!dcFacturas->Navigate(kind) && Aviso) Aviso();
}

void TqzPV402::DataReloaded()
{
    TkxMFData::DataReloaded();
    dcFacturas->Refresh();
}

void TqzPV402::Find()
{
    SaveData();
    const QString clave = PickRecordKey(QStringLiteral("TqzPV401"));
    // An empty key means nothing was chosen, and the invoice shown stays.
    if (!clave.isEmpty()) dcFacturas->SelectByPK(Variant(documents::TextoClaveDocumento(Variant(clave))));
    SelectActiveControlText(this);
}

void TqzPV402::GoTo()
{
    SaveData();
    // A typed number may not exist, so this variant raises an error, while Find takes a key picked
    // from a list and uses the plain one.
    if (QString codigo; documents::PedirCodigoIrADocumento(this, Numero(), codigo)) dcFacturas->SelectByPKOrRaise(Variant(codigo));
    SelectActiveControlText(this);
}

bool TqzPV402::CloseQuery()
{
    if (!TkxMFData::CloseQuery()) return false;
    // The offer to post is made only to a window opened by the invoicing wizard, and not while
    // RetrocederFactura is closing it.
    if (m_cerrandoRetroceso || Link().Mode().compare(QLatin1String("Facturando"), Qt::CaseInsensitive) != 0) return true;
    if (Estado() != 1 && Estado() != 2) return true;
    if (!ConfirmYesNo(QStringLiteral("¿Desea Contabilizar esta Factura?"), DisplayTitle(), 1)) return true;
    Contabilizar();
    // The window stays open after the attempt, so the user sees the result. The next close asks
    // again only if Estado is still 1 or 2, for example because the options were cancelled.
    return false;
}

// ------------------------------------------------------------ "&Factura"

void TqzPV402::Abrir(const QString& clase, const Variant& valor)
{
    SaveData();
    documents::AbrirModuloDocumento(nullptr, clase, valor, false);
}

void TqzPV402::VerAlbaran()
{
    TDataSet* lineas = qcLineas->GetQuery();
    if (!lineas->Active() || lineas->IsEmpty()) return;
    // An invoice may gather several notes, so the line selected in the grid decides which one
    // opens.
    Abrir(QStringLiteral("TqzPV302"), lineas->FieldByName(QStringLiteral("NumAlbaran"))->Value());
}

void TqzPV402::VerEfectos()
{
    if (!HayFactura()) return;
    SaveData();
    documents::AbrirModuloDocumento(dcFacturas, QStringLiteral("TqzPV405"), Variant(Numero()), true);
    // The invoice is read again afterwards to pick up changes made to it from the other window.
    RefreshData();
}

void TqzPV402::VerIVA()
{
    if (!HayFactura()) return;
    SaveData();
    documents::AbrirModuloDocumento(dcFacturas, QStringLiteral("TqzPV403"), Variant(Numero()), true);
}

void TqzPV402::VerAsiento()
{
    if (!HayFactura()) return;
    // An entry number of 0 means the invoice has no accounting entry, so there is nothing to open.
    if (CampoPV402(dcFacturas, "AsientoNumero")->AsInteger() == 0) RaiseStop(QStringLiteral("Esta factura no esta vinculada con ningún asiento"));
    // The company is worked out from the invoice's Serie and must be the current one, because the
    // key passed below holds just the year and the entry number and does not name a company.
    if (accounting::GetEmpresaContable(CampoPV402(dcFacturas, "Serie")->AsInteger()) != CurrentCompany())
        RaiseStop(QStringLiteral("Este Asiento pertenece a otra Empresa. Para Visualizarlo debe cambiar de Empresa"));
    // The entry is identified by year and number together, in this order.
    Abrir(QStringLiteral("TqzZEV521"),
          Variant(VariantList{CampoPV402(dcFacturas, "AsientoEjercicio")->Value(), CampoPV402(dcFacturas, "AsientoNumero")->Value()}));
}

// ------------------------------------------------------------ "Acci&ones"

void TqzPV402::Contabilizar()
{
    if (!HayFactura()) return;
    SaveData();
    if (Estado() == 3) RaiseStop(QStringLiteral("Esta factura ya ha sido contabilizada."));
    TqzPV402C* opciones = nullptr;
    {
        // The inner scope ends the wait cursor before the dialog opens and waits for the user.
        TkxHourglass reloj;
        opciones = dynamic_cast<TqzPV402C*>(CreateModule(QStringLiteral("TqzPV402C"), this));
    }
    if (!opciones) return;
    // Keeps the dialog until this method ends, on every way out. It is still needed after it
    // closes, because the posting itself is run on it below.
    documents::TLiberarModuloDocumento liberar{opciones};
    opciones->SetFactura(Numero(), CampoPV402(dcFacturas, "FechaFra")->AsDateTime().date());
    if (opciones->ShowModuleModal() != mrOk) return;
    opciones->Contabilizar();
    // Posting changes the stored invoice, so it is read again to bring Estado and the actions up
    // to date.
    RefreshData();
}

// The reversal runs on a connection of its own and tells its own problems;
// the window closes, and the invoice is read again.
void TqzPV402::RetrocederFactura()
{
    if (!HayFactura()) return;
    if (Estado() == 0) {
        ShowWarning(QStringLiteral("Esta factura ya esta retrocedida"));
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("¿Seguro que desea retroceder la factura?"), DisplayTitle(), 1)) return;
    SaveData();
    const QString numero = Numero();
    bool hecho = false;
    {
        TkxHourglass reloj;
        TkxStatusText estado(QStringLiteral("Retrocediendo Factura: ") + numero);
        TpuRetrocederFactura retroceso(nullptr, Connection());
        hecho = retroceso.Retroceder(numero);
    }
    // Must be set before closing. The record in memory may still show Estado 1 or 2, and in the
    // "Facturando" mode CloseQuery would then offer to post the invoice just reversed and keep the
    // window open.
    m_cerrandoRetroceso = true;
    // Inside the main window the surrounding sub-window has to be closed; a window standing alone
    // closes itself. This happens after a failed reversal too.
    if (SubWindow()) SubWindow()->close();
    else close();
    // Runs after the window was closed, so it relies on the local hecho and must not read members
    // of the window.
    if (hecho) ShowMessageKind(QStringLiteral("Retroceso Finalizado Correctamente"), QString(), TMsgDlgType::mtInformation);
}

void TqzPV402::ModificarFactura()
{
    if (!HayFactura()) return;
    // Edit() sets off ComprobarEdicion, which refuses or asks. If the record is already being
    // edited there is nothing to start.
    if (dcFacturas->GetState() == TDataSetState::Browse) dcFacturas->Edit();
}

void TqzPV402::BorrarFactura()
{
    if (!HayFactura()) return;
    // The permission is asked on every way in, not only when the menu was made.
    if (!RestrictedAreaOpen()) RaiseStop(RestrictedAreaRefusal(Session().CurrentUserLogin));
    CheckDataAction(TkxDataAction::Delete, dcFacturas->DataSet(), CurrentCompany());
    // Unsaved changes are dropped, not stored, since the record is about to go. The test of Estado
    // and the question to the user follow inside Delete(), through the BeforeDelete handler.
    if (dcFacturas->GetState() != TDataSetState::Browse) dcFacturas->Cancel();
    dcFacturas->Delete();
}

void TqzPV402::ImprimirFactura()
{
    if (!HayFactura()) return;
    SaveData();
    TkxModuleForm* w = nullptr;
    {
        TkxHourglass reloj;
        w = CreateModule(QStringLiteral("TqzPV410"), this);
    }
    documents::TLiberarModuloDocumento liberar{w};
    // The print module is told its invoice through the link, so this must be set before it is
    // shown.
    w->Link().InputValue = Variant(Numero());
    w->ShowModuleModal();
}

void TqzPV402::EditarObservaciones()
{
    if (!HayFactura()) return;
    // Ends an edit already under way, with its normal checks, so that only the remarks are written
    // while the flag is up.
    SaveData();
    TField* observaciones = CampoPV402(dcFacturas, "Observaciones");
    const QString antes = observaciones->AsString();
    QString texto;
    // A cancelled dialog or an unchanged text leaves the record alone, without an empty edit.
    if (!EditTextDialog(observaciones->DisplayLabel(), antes, texto, true) || texto == antes) return;
    ConBandera(m_observaciones, [&] {
        try {
            dcFacturas->Edit();
            observaciones->SetAsString(texto);
            dcFacturas->Post();
        } catch (...) {
            // If Post() fails the record would stay in edit with the new text, so it is cancelled
            // before the error goes on to the caller. If Edit() itself was refused the state is
            // still Browse and there is nothing to cancel.
            if (dcFacturas->GetState() != TDataSetState::Browse) dcFacturas->Cancel();
            throw;
        }
    });
}

} // namespace purchases
