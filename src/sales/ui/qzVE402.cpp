/*
 * Shows one sales invoice with its lines and runs the actions on it. The invoice is chosen by key
 * in OpenData, Find, GoTo or Navigate, and DataChanged reopens the lines for its number. The
 * window is read-only to the user: handlers on the dataset refuse edits and deletions unless
 * m_edicionInterna is set, which the window's own writes of remarks and tax data depend on. Menu
 * actions and the buttons of the fields share the same methods, which begin by checking that there
 * is an invoice and mostly save pending data before opening another window.
 */
#include "sales/ui/qzVE402.h"

#include "accounting/qzAsiento.h"
#include "accounting/ui/zevDisenos_p.h"
#include "app/kxDlgAvancedUser.h"
#include "app/qzStartup.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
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
#include "sales/dmFacturasVentas.h"
#include "sales/pcAlbaranDesdeFactura.h"
#include "sales/pcDatosFiscalesFactura.h"
#include "sales/puRetrocesoFacturacion.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE402C.h"
#include "sales/ui/qzVE402DF.h"
#include "sales/ui/qzVE402S.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include <QMenu>

namespace sales {

namespace {

namespace disenos = accounting::disenos;

TField* CampoVE402(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }

// A row of labelled edits of the design: each field with its edit's width.
QList<disenos::TCampoFila> FilaVE402(TDataSet* ds, std::initializer_list<std::pair<const char*, int>> campos)
{
    QList<disenos::TCampoFila> fila;
    // A field the dataset does not have is left out of the row instead of raising an error.
    for (const auto& [campo, ancho] : campos)
        if (const TField* f = ds->FindField(QString::fromLatin1(campo))) fila << disenos::TCampoFila{f->FieldName(), f->DisplayLabel(), ancho};
    return fila;
}

// A menu on a field's edits whose one default entry "Ficha" runs `abrir`.
QMenu* MenuFichaVE402(QWidget* owner, std::function<void()> abrir)
{
    auto* menu = new QMenu(owner);
    QAction* ficha = menu->addAction(QStringLiteral("Ficha"));
    QObject::connect(ficha, &QAction::triggered, owner, std::move(abrir));
    menu->setDefaultAction(ficha);
    return menu;
}

} // namespace

QString ColumnasLineasVE402()
{
    return QStringLiteral("NumAlbaran;Linea;Producto;Descripcion;Cantidad;PrecioVenta;DtoLinea1;Importe;TipoIVA");
}

QString DisenoVE402(TDataSet* factura, TDataSet* lineas)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzVE402"), 1000, 540);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 88, factura,
                        {FilaVE402(factura, {{"Serie", 40}, {"Numero", 90}, {"Fecha", 100}, {"Estado", 100}, {"FormaPago", 70},
                                             {"Proyecto", 90}}),
                         FilaVE402(factura, {{"Cliente", 60}, {"Nombre", 260}, {"NIF", 100}, {"NombreFiscal", 190}}),
                         FilaVE402(factura, {{"Direc1", 210}, {"CPostal", 64}, {"Poblacion", 150}, {"ClienteEstado", 90}, {"Pais", 40}})},
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelPie"), QStringLiteral("alBottom"), 1000, 62, factura,
                        {FilaVE402(factura, {{"ImporteNeto", 90}, {"ImporteIVA", 90}, {"TotalFactura", 100}, {"Comision", 80}}),
                         FilaVE402(factura, {{"Observaciones", 250}, {"CertificacionTexto", 150}, {"AsientoEjercicio", 45},
                                             {"AsientoNumero", 60}})},
                        QString(), orden);
    // The grid takes what the two panels leave of the design's height: 540 - 88 - 62 = 390,
    // starting at 88. A change to one of these heights has to be carried over to the others.
    disenos::PanelRejilla(t, 88, 1000, 390, orden++, ColumnasLineasVE402(), lineas);
    t.Fin();
    return t.Texto();
}

TqzVE402::TqzVE402(QObject* caller, bool embedded) : TkxMFData(caller, embedded)
{
    // A replaceable signal, which Navigate gives when there is no record to move to.
    Aviso = [] { WarningBeep(); };
}

TqzVE402::~TqzVE402() = default;

void TqzVE402::mfOnCreate()
{
    SetTitle(QStringLiteral("Factura Ventas"));
    SetCaptionFields(QStringLiteral("Numero;Nombre"));
    dcFacturas = CreateDataComponent<TdcFacturasVentas>(this, Connection());
    qcLineas = new TqcFacturasVentasLineas(this, Connection());
    // Nobody but the window itself edits, deletes or adds an invoice here.
    TDataSet* ds = dcFacturas->DataSet();
    // Edit and delete depend on m_edicionInterna at the moment of the call; insert below is
    // refused whatever the flag says. The EAbort carries no text.
    ds->BeforeEdit = [this](TDataSet*) { ComprobarEdicionInterna(); };
    ds->BeforeDelete = [this](TDataSet*) { ComprobarEdicionInterna(); };
    ds->BeforeInsert = [](TDataSet*) { throw EAbort(QString()); };

    DataSets().Add(dcFacturas->Query());
    DataSets().Add(qcLineas->GetQuery());
    SetDataSet(dcFacturas->Query());
    DockCaller = dcFacturas;
    RememberPosition = 1;

    // The window's actions are those of a read-only window; the invoice's
    // row is kept by the refusals above, so that the window's own writes go
    // through.
    SetReadOnly(1);
    ds->SetReadOnly(false);

    CrearMenus();
    PrepararCampos();
}

void TqzVE402::CrearMenus()
{
    maFactura = AddMenu(QStringLiteral("&Factura"), QStringLiteral("maFactura"));
    actAsiento = AddAction(QStringLiteral("Asiento"), maFactura, 0, QStringLiteral("actAsiento"), QString(), [this] { VerAsiento(); });
    AddMenuSeparator(maFactura);
    actAlbaran = AddAction(QStringLiteral("Albaran"), maFactura, 0, QStringLiteral("actAlbaran"), QString(), [this] { VerAlbaran(); });
    AddMenuSeparator(maFactura);
    actEfectos = AddAction(QStringLiteral("Efectos"), maFactura, 0, QStringLiteral("actEfectos"), QString(), [this] { VerEfectos(); });
    actIVA = AddAction(QStringLiteral("IVA"), maFactura, 0, QStringLiteral("actIVA"), QString(), [this] { VerIVA(); });
    actComisiones =
        AddAction(QStringLiteral("Comisiones"), maFactura, 0, QStringLiteral("actComisiones"), QString(), [this] { VerComisiones(); });

    maAcciones = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("maAcciones"));
    actImprimirFactura = AddAction(QStringLiteral("Imprimir Factura..."), maAcciones, 0, QStringLiteral("actImprimirFactura"),
                                   QStringLiteral("F8"), [this] { ImprimirFactura(); });
    AddMenuSeparator(maAcciones);
    actCrearRectificativa = AddAction(QStringLiteral("Crear Factura Rectificativa o Abono... "), maAcciones, 0,
                                      QStringLiteral("actCrearRectificativa"), QString(), [this] { CrearRectificativa(); });
    actDuplicarFactura = AddAction(QStringLiteral("Duplicar Factura... "), maAcciones, 0, QStringLiteral("actDuplicarFactura"), QString(),
                                   [this] { DuplicarFactura(); });
    actModificarDatosFiscales = AddAction(QStringLiteral("Modificar Datos Fiscales... "), maAcciones, 0,
                                          QStringLiteral("actModificarDatosFiscales"), QString(), [this] { ModificarDatosFiscales(); });
    AddMenuSeparator(maAcciones);
    actRetroceder = AddAction(QStringLiteral("Retroceder... "), maAcciones, 0, QStringLiteral("actRetroceder"), QString(),
                              [this] { RetrocederFactura(); });
    // Decided once, as the user's rights stand now.
    actRetroceder->setEnabled(Session().UserRestrictedAreaAccess &&
                              app::IsModuleEnabled(ModulesCollection(), QStringLiteral("VE412")));
}

void TqzVE402::PrepararCampos()
{
    const auto annex = [this](const char* campo) { return GetFieldAnnex(CampoVE402(dcFacturas, campo)); };
    TkxFieldAnnex* numero = annex("Numero");
    // The lookup module is cleared because the button of this field runs the window's own Find().
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    annex("Observaciones")->OnEditButton = [this](TkxFieldAnnex*) { EditarObservaciones(); };
    // These buttons call the same methods as the menu entries, so the checks for an invoice and
    // the saving of pending data hold for them too.
    annex("ImporteIVA")->OnEditButton = [this](TkxFieldAnnex*) { VerIVA(); };
    annex("Comision")->OnEditButton = [this](TkxFieldAnnex*) { VerComisiones(); };
    annex("FormaPago")->OnEditButton = [this](TkxFieldAnnex*) { VerEfectos(); };
    annex("CertificacionTexto")->OnEditButton = [this](TkxFieldAnnex*) {
        ShowTextForm(dcFacturas->DataSet(), QStringLiteral("CertificacionTexto"), true);
    };
    // The customer is read when the entry is clicked, not when the menu is made, so one menu
    // serves whichever invoice is shown. The project's menu works the same way.
    pmCliente = MenuFichaVE402(this, [this] { Abrir(QStringLiteral("TqzVE002"), CampoVE402(dcFacturas, "Cliente")->Value()); });
    annex("Cliente")->PopupMenu = pmCliente;
    pmProyecto = MenuFichaVE402(this, [this] { Abrir(QStringLiteral("TqzPY002"), CampoVE402(dcFacturas, "Proyecto")->Value()); });
    annex("Proyecto")->PopupMenu = pmProyecto;
}

void TqzVE402::LoadUserSettings()
{
    // The window's own design, when the database has none.
    disenos::AsegurarDiseno(Connection(), QStringLiteral("TqzVE402"),
                            [this] { return DisenoVE402(dcFacturas->Query(), qcLineas->GetQuery()); });
    // Runs after the design has been ensured, so that the base class has one to load on a database
    // where the window was never opened.
    TkxMFData::LoadUserSettings();
}

void TqzVE402::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Set after the base class has decided on its actions, so that finding and going to another
    // invoice stay possible in this read-only window.
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
}

void TqzVE402::ComprobarEdicionInterna()
{
    // EditarObservaciones and the saving in ModificarDatosFiscales write to the invoice's dataset;
    // without the flag their edits would end here as well.
    if (!m_edicionInterna) throw EAbort(QString());
}

// ------------------------------------------------------------ the invoice shown

bool TqzVE402::HayFactura() const { return dcFacturas && dcFacturas->GetActive() && !dcFacturas->IsEmpty(); }

// Empty when there is no invoice, which DataChanged passes on to the lines as their key.
QString TqzVE402::Numero() const { return HayFactura() ? CampoVE402(dcFacturas, "Numero")->AsString() : QString(); }

// Zero has two meanings: no invoice shown, or an invoice that was reversed. Callers that test for
// zero therefore check HayFactura() first.
int TqzVE402::Estado() const { return HayFactura() ? CampoVE402(dcFacturas, "Estado")->AsInteger() : 0; }

void TqzVE402::OpenData()
{
    TkxMFData::OpenData();
    // The key handed over by the opener wins over the remembered position. With neither, an empty
    // key goes to SelectByPK.
    const Variant dado = Link().InputValue;
    Variant clave;
    if (!dado.IsEmpty()) clave = Variant(TextoClaveVentas(dado));
    else if (const VariantList guardada = StoredPosition.Elements(); !guardada.isEmpty()) clave = guardada.last();
    dcFacturas->SelectByPK(clave);
}

void TqzVE402::DataChanged()
{
    TkxMFData::DataChanged();
    // Keeps the lines in step with the invoice: each change of record opens them again under the
    // new number.
    qcLineas->Open(Numero());
}

void TqzVE402::Navigate(int kind)
{
    // A move that did not succeed gives the signal, if one is set.
    if (!dcFacturas->Navigate(kind) && Aviso) Aviso();
}

void TqzVE402::DataReloaded()
{
    TkxMFData::DataReloaded();
    dcFacturas->Refresh();
}

void TqzVE402::Find()
{
    const QString clave = PickRecordKey(QStringLiteral("TqzVE401"));
    // A cancelled search returns an empty key and leaves the invoice on screen as it was.
    if (!clave.isEmpty()) dcFacturas->SelectByPK(Variant(clave));
    SelectActiveControlText(this);
}

void TqzVE402::GoTo()
{
    // Unlike Find(), where the key comes from a list, the code is typed here, so the variant that
    // raises an error for an unknown invoice is used.
    if (QString codigo; PedirCodigoIrAVentas(this, Numero(), codigo)) dcFacturas->SelectByPKOrRaise(Variant(codigo));
    SelectActiveControlText(this);
}

// ------------------------------------------------------------ "&Factura"

void TqzVE402::Abrir(const QString& clase, const Variant& valor)
{
    // Pending changes are saved before the other window opens.
    SaveData();
    AbrirModuloVentas(nullptr, clase, valor, false);
}

void TqzVE402::VerAsiento()
{
    if (!HayFactura()) return;
    // An AsientoNumero of zero marks an invoice without an accounting entry.
    if (CampoVE402(dcFacturas, "AsientoNumero")->AsInteger() == 0) RaiseStop(QStringLiteral("Esta factura no esta vinculada con ningún asiento"));
    // The company that keeps the books is looked up from the invoice's series, so it can differ
    // from the current one; the entry's key below carries only year and number and would not tell
    // them apart.
    if (accounting::GetEmpresaContable(CampoVE402(dcFacturas, "Serie")->AsInteger()) != CurrentCompany())
        RaiseStop(QStringLiteral("Este Asiento pertenece a otra Empresa. Para Visualizarlo debe cambiar de Empresa"));
    Abrir(QStringLiteral("TqzZEV521"),
          Variant(VariantList{CampoVE402(dcFacturas, "AsientoEjercicio")->Value(), CampoVE402(dcFacturas, "AsientoNumero")->Value()}));
}

void TqzVE402::VerAlbaran()
{
    TDataSet* lineas = qcLineas->GetQuery();
    if (!lineas->Active() || lineas->IsEmpty()) return;
    // Opens the note of the line the cursor is on, as the lines carry their own NumAlbaran and may
    // come from different notes.
    Abrir(QStringLiteral("TqzVE302"), lineas->FieldByName(QStringLiteral("NumAlbaran"))->Value());
}

void TqzVE402::VerEfectos()
{
    if (!HayFactura()) return;
    SaveData();
    AbrirModuloVentas(dcFacturas, QStringLiteral("TqzVE405"), Variant(Numero()), true);
    // The invoice is read again afterwards, which VerIVA and VerComisiones do not do.
    RefreshData();
}

void TqzVE402::VerIVA()
{
    if (!HayFactura()) return;
    SaveData();
    AbrirModuloVentas(dcFacturas, QStringLiteral("TqzVE403"), Variant(Numero()), false);
}

void TqzVE402::VerComisiones()
{
    if (!HayFactura()) return;
    SaveData();
    AbrirModuloVentas(dcFacturas, QStringLiteral("TqzVE404"), Variant(Numero()), false);
}

// ------------------------------------------------------------ "&Acciones"

void TqzVE402::ImprimirFactura()
{
    if (!HayFactura()) return;
    if (Estado() == 0) {
        ShowMessageKind(QStringLiteral("No es posible imprimir una factura retrocedida, primero se debe volver a facturar el "
                                       "albaran origen de la factura."),
                        QString(), TMsgDlgType::mtInformation);
        return;
    }
    SaveData();
    TkxModuleForm* w = nullptr;
    {
        TkxHourglass reloj;
        w = CreateModule(QStringLiteral("TqzVE402C"), this);
    }
    TLiberarModuloVentas liberar{w};
    // The presets need the concrete class. If the window created is of another class, it is still
    // shown, just without series, customer and number.
    if (auto* opciones = dynamic_cast<TqzVE402C*>(w))
        opciones->Inicializar(CampoVE402(dcFacturas, "Serie")->AsInteger(), CampoVE402(dcFacturas, "Cliente")->AsInteger(), Numero());
    w->ShowModuleModal();
}

// Returns the chosen series, or -1 when the dialog is cancelled or is not of the expected class.
// Series 0 counts as a valid choice, which is why the callers test for >= 0.
int TqzVE402::PedirSerie(const QString& titulo, int serie)
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE402S"), this);
    TLiberarModuloVentas liberar{w};
    auto* series = dynamic_cast<TqzVE402S*>(w);
    if (!series) return -1;
    series->SetTitle(titulo);
    series->SetSerie(serie);
    if (series->ShowModuleModal() != mrOk) return -1;
    return series->Serie();
}

void TqzVE402::CrearRectificativa()
{
    if (!HayFactura()) return;
    // Proposes the series for credit notes from the sales options, while DuplicarFactura starts
    // from the invoice's own series.
    const int serie = PedirSerie(QStringLiteral("Seleccione la Serie de la Factura Rectificativa"), SalesOptions().SerieAbonos);
    if (serie >= 0) CrearAlbaranDesdeFactura(serie, true);
}

void TqzVE402::DuplicarFactura()
{
    if (!HayFactura()) return;
    const int serie = PedirSerie(QStringLiteral("Seleccione la Serie de la Nueva Factura"), CampoVE402(dcFacturas, "Serie")->AsInteger());
    if (serie >= 0) CrearAlbaranDesdeFactura(serie, false);
}

// The note is made on the shared connection; it opens where the user came
// from: the point-of-sale screen when that screen opened this window.
void TqzVE402::CrearAlbaranDesdeFactura(int serie, bool rectificativa)
{
    // Made on first use and kept for later calls, with the window as its owner.
    if (!m_albaranDesdeFactura) m_albaranDesdeFactura = new TpcAlbaranDesdeFactura(this, Connection());
    QString albaran;
    {
        TkxHourglass reloj;
        albaran = m_albaranDesdeFactura->Crear(Numero(), serie, rectificativa);
    }
    // An empty number means no note was made, so no window opens. The hourglass has already ended
    // with the block above.
    if (albaran.isEmpty()) return;
    const auto* origen = qobject_cast<const TkxModuleForm*>(CallingWindow());
    // The caller may be missing or not be a module window; origen is then null and the
    // delivery-note window is used.
    const bool tpv = origen && origen->ClassName().compare(QLatin1String("TqzTP303"), Qt::CaseInsensitive) == 0;
    AbrirModuloVentas(nullptr, tpv ? QStringLiteral("TqzTP303") : QStringLiteral("TqzVE302"), Variant(albaran), false);
}

void TqzVE402::ModificarDatosFiscales()
{
    if (!HayFactura()) return;
    // Asked again on every call, unlike the right behind actRetroceder, which is fixed when the
    // menus are made.
    app::CheckRestrictedAreaAccess();
    if (!m_datosFiscales) m_datosFiscales = new TpcDatosFiscalesFactura(this, Connection());
    {
        TkxHourglass reloj;
        // Checked before the dialog opens, so the user does not fill in data for an invoice that
        // cannot take it.
        if (!m_datosFiscales->Comprobar(*dcFacturas)) return;
    }
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE402DF"), this);
    TLiberarModuloVentas liberar{w};
    auto* dialogo = dynamic_cast<TqzVE402DF*>(w);
    if (!dialogo) return;
    dialogo->SetDatos(DatosFiscalesDe(*dcFacturas));
    if (dialogo->ShowModuleModal() != mrOk) return;
    TkxHourglass reloj;
    // Guardar receives a function to switch m_edicionInterna on and off. Its writes go through the
    // window's dataset, where ComprobarEdicionInterna would otherwise stop them.
    m_datosFiscales->Guardar(*dcFacturas, dialogo->Datos(), [this](bool enEdicion) { m_edicionInterna = enEdicion; });
}

// The reversal runs on a connection of its own and tells its own problems;
// whatever it did, the window reads the invoice again (gone when the
// reversal deleted it).
void TqzVE402::RetrocederFactura()
{
    if (!HayFactura()) return;
    // A reversed invoice is turned away before the question is put.
    if (Estado() == 0) {
        ShowWarning(QStringLiteral("Esta factura ya esta retrocedida"));
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("¿Seguro que desea retroceder la factura?"), DisplayTitle(), 1)) return;
    const QString numero = Numero();
    try {
        TkxHourglass reloj;
        TkxStatusText estado(QStringLiteral("Retrocediendo Factura: ") + numero);
        TpuRetrocederFactura retroceso(this);
        retroceso.Ejecutar(numero);
    } catch (...) {
        // The reload comes before the exception is passed on unchanged, so the window is up to
        // date however the reversal ended.
        ReloadData();
        throw;
    }
    ReloadData();
}

void TqzVE402::EditarObservaciones()
{
    if (!HayFactura()) return;
    // Lives until the method returns, so that Edit() and Post() below fall within the window's own
    // editing and are not refused.
    TEdicionInterna edicion(*this);
    // An unfinished edit is dropped first, so the text offered and compared is the stored one.
    if (dcFacturas->GetState() != TDataSetState::Browse) dcFacturas->Cancel();
    TField* observaciones = CampoVE402(dcFacturas, "Observaciones");
    const QString antes = observaciones->AsString();
    // Cancelling the dialog leaves without a write, and so does turning "pagado" into "PAGADO";
    // "pagado." is saved.
    QString texto;
    // A change of letter case alone is no change here.
    if (!EditTextDialog(observaciones->DisplayLabel(), antes, texto, true) || texto.compare(antes, Qt::CaseInsensitive) == 0) return;
    try {
        // The row enters edit state only after the text was accepted, not while the dialog is
        // open.
        dcFacturas->Edit();
        observaciones->SetAsString(texto);
        dcFacturas->Post();
    } catch (...) {
        // If Edit() or Post() fails, the row may still be in edit state. Cancelling returns it to
        // browsing before the error goes on to the caller.
        if (dcFacturas->GetState() != TDataSetState::Browse) dcFacturas->Cancel();
        throw;
    }
}

} // namespace sales
