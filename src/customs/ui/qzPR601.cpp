/*
 * Runs the customs deposit window on the header, line and figure datasets of one
 * TpcEdicionDepositoAlmacen, created in mfOnCreate and used by nearly all the other methods, so
 * mfOnCreate has to come first. AbrirDeposito is where a deposit gets loaded: OpenData, ReloadData
 * and Find work out a number and end there. The line, print, invoice, close and step-back commands
 * save pending edits before they act. ActualizarAcciones then keeps the menu in step with whether
 * the deposit is closed. The free functions above the class build the window's design and decide
 * whether the stored one is replaced.
 */
#include "customs/ui/qzPR601.h"

#include "accounting/ui/zevDisenos_p.h"
#include "customs/pcEdicionDepositoAlmacen.h"
#include "documents/pcEdicionDocumentos.h"
#include "documents/ui/documentsVentana.h"
#include "customs/ui/qzPR601A.h"
#include "customs/ui/qzPR601E.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "stock/ui/qzDiariosMovProductos.h"
#include "stock/ui/qzStockDiseno.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace customs {

namespace {

// Each inner list is one row of the header. Both designs are built from these rows and from
// kColumnasLineas, so a change to either also changes the text that AsegurarDisenoDeposito
// compares with the stored design: a database still holding the former text would then count as
// changed by the user and keep it.
const stock::TFilasDiseno kCabeceraDeposito = {
    {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Estado", 80}, {"Centro", 70}, {"Almacen", 70}},
    {{"VenCliente", 60}, {"VenNombre", 220}, {"NIF", 90}, {"FraCliente", 60}, {"FormaPago", 90}},
    {{"RegimenIVA", 110}, {"Agente", 60}, {"Moneda", 50}, {"Cotizacion", 60}, {"SuReferencia", 110}, {"Comentario", 160}},
};

const QString kColumnasLineas = QStringLiteral(
    "TipoMov;Fecha;DUA;Producto;Descripcion;Almacen;Partida;Situacion;UnidadMedida;Cantidad;Unidades;CantidadDUA;Precio;Importe;"
    "Destinatario;Albaran");

namespace disenos = accounting::disenos;

// The lines' grid takes what the side panel leaves of the window: 1100 - 330 = 770.
constexpr int kAnchoVentana = 1100;
constexpr int kAnchoVariables = 330;

// The panel beside the lines: each figure of "Variables" on its row, the
// edits in one column.
const QList<disenos::TCampoAncho> kVariables = {{"SumaImportes", 110},   {"StockActual", 110},       {"Ubicacion", 150},
                                                {"ReferenciaProducto", 150}, {"CategoriaProducto", 150}, {"ComentarioProducto", 170}};

// The header's rows above, the lines' grid and "Variables" beside it.
QString DisenoDeposito(const QString& clase, TDataSet* cab, TDataSet* lin, TDataSet* variables)
{
    // The header rows are declared in the stock library's type, while the panels take the
    // accounting one, so they are copied field by field in the same order.
    QList<QList<disenos::TCampoAncho>> filas;
    for (const auto& fila : kCabeceraDeposito) {
        QList<disenos::TCampoAncho> campos;
        for (const stock::TCampoDiseno& c : fila) campos << disenos::TCampoAncho{c.Campo, c.Ancho};
        filas << campos;
    }
    // One row per figure, labelled with the field's display label. A figure that the dataset lacks
    // still gets its row, labelled with the field name.
    disenos::TFilas cifras;
    for (const disenos::TCampoAncho& c : kVariables) {
        const TField* f = variables->FindField(QString::fromLatin1(c.Campo));
        cifras << QList<disenos::TCampoFila>{{QString::fromLatin1(c.Campo), f ? f->DisplayLabel() : QString::fromLatin1(c.Campo), c.Ancho, 130}};
    }
    // The height follows the number of header rows: three rows give 8 + 26 * 3 + 6 = 92, which
    // leaves 520 - 92 = 428 for the side panel and the grid.
    const int altoCabecera = 8 + 26 * static_cast<int>(filas.size()) + 6;
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(clase, kAnchoVentana, 520);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), kAnchoVentana, altoCabecera, cab,
                        disenos::FilasDeCampos(cab, filas), QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelVariables"), QStringLiteral("alRight"), kAnchoVariables, 520 - altoCabecera, variables,
                        cifras, QStringLiteral("Var"), orden);
    disenos::PanelRejilla(t, altoCabecera, kAnchoVentana - kAnchoVariables, 520 - altoCabecera, orden++, kColumnasLineas, lin);
    t.Fin();
    return t.Texto();
}

// The design first shipped, of the header and lines given.
QString DisenoInicial(const QString& clase, TDataSet* cab, TDataSet* lin)
{
    return stock::DisenoCabeceraLineas(clase, kAnchoVentana, cab, kCabeceraDeposito, lin, kColumnasLineas);
}

// Stores the window's design when the database has none, or when the one
// it has is the design first shipped, which the user never changed.
void AsegurarDisenoDeposito(TkxConnection* connection, const QString& clase, TDataSet* cab, TDataSet* lin, TDataSet* variables)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design guardado;
    const QString form = QStringLiteral("Form");
    // The stored design is kept when it can be read, is not empty and differs from the first
    // shipped one. A design written here on an earlier run also differs from it, so it is kept
    // too, and a later change to DisenoDeposito does not reach a database that already has one.
    if (store.ReadDesign(clase, form, 1, guardado) && !guardado.Object.isEmpty() &&
        guardado.Object != DisenoInicial(clase, cab, lin))
        return;
    store.WriteDesign(clase, form, DisenoDeposito(clase, cab, lin, variables), 1);
}

} // namespace

QString DisenoDepositoInicial(TkxConnection* connection)
{
    // The components are created without an owner and serve just to supply the fields, so the
    // unique_ptrs delete them once the text has been built.
    const std::unique_ptr<TdcDepositoAlmacenCab> cab(CreateDataComponent<TdcDepositoAlmacenCab>(nullptr, connection));
    const std::unique_ptr<TdcDepositoAlmacenLin> lin(CreateDataComponent<TdcDepositoAlmacenLin>(nullptr, connection));
    return DisenoInicial(QStringLiteral("TqzPR601"), cab->Query(), lin->Query());
}

void TqzPR601::mfOnCreate()
{
    // Comes first because the datasets, hooks and menus set up below are all taken from it.
    Edicion = new TpcEdicionDepositoAlmacen(this, Connection());
    TDataSet* cab = Edicion->Cab()->Query();
    TDataSet* lin = Edicion->Lin()->Query();
    for (const auto& [campo, ancho] : {std::pair{"Descripcion", 20}, std::pair{"TipoMov", 7}, std::pair{"Situacion", 10},
                                       std::pair{"Almacen", 7}, std::pair{"Partida", 9}, std::pair{"DUA", 9},
                                       std::pair{"UnidadMedida", 6}, std::pair{"Destinatario", 6}, std::pair{"Albaran", 8}})
        lin->FieldByName(QString::fromLatin1(campo))->SetDisplayWidth(ancho);
    SetDataSet(cab);
    DataSets().Add(cab);
    DataSets().Add(lin);
    // The figures are there to be read, not typed, so their entry is marked read-only.
    ExtraDataSets().Add(Edicion->Variables())->ReadOnly = true;
    DockCaller = Edicion;
    RememberPosition = 1;
    SetTitle(QStringLiteral("Depositos Aduana"));
    SetCaptionFields(QStringLiteral("VenNombre;Numero"));
    TkxFieldAnnex* numero = GetFieldAnnex(cab->FieldByName(QStringLiteral("Numero")));
    // The button on the number runs this window's search, which opens the chosen deposit, so the
    // field's own lookup module is cleared.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };

    TpcEdicionDepositoAlmacen& e = *Edicion;
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.Pitido = [] { WarningBeep(); };
    e.MostrarError = [](const QString& texto) { ShowError(texto); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) {
        stock::diarios::AbrirVentana(this, clase, valor, modal);
    };
    // The proposal is overwritten only after OK. With any other result the callback returns false
    // and leaves it as it came, so the caller can tell a cancelled dialog from an accepted one.
    // Datos() reads the dialog's sheet, so it has to run before the dialog is released.
    e.PedirFacturacion = [this](TFacturacionDeposito& datos) {
        auto* w = stock::CrearVentana<TqzPR601A>(this);
        stock::diarios::TVentanaModal liberar{w};
        w->Proponer(datos);
        if (w->ShowModuleModal() != mrOk) return false;
        datos = w->Datos();
        return true;
    };

    // The customer's and the product's menus repeat the items of their
    // fields' pop-up menus.
    QMenu* cliente = AddMenu(QStringLiteral("&Cliente"), QStringLiteral("maCliente"));
    documents::CopiarItemsDocumento(this, cliente, Edicion->MenuCliente(), QStringLiteral("actCliente"));
    QMenu* producto = AddMenu(QStringLiteral("&Producto"), QStringLiteral("maProducto"));
    documents::CopiarItemsDocumento(this, producto, Edicion->MenuProducto(), QStringLiteral("actProducto"));
    QMenu* menuNumero = documents::MenuEmergenteDocumento(this, Edicion->MenuNumero());
    // QMenu::defaultAction returns null when the menu has no default action, which is why
    // ActualizarAcciones tests this pointer separately.
    m_asignarAutomatico = menuNumero->defaultAction();
    numero->PopupMenu = menuNumero;
    GetFieldAnnex(cab->FieldByName(QStringLiteral("VenCliente")))->PopupMenu = documents::MenuEmergenteDocumento(this, Edicion->MenuCliente());
    GetFieldAnnex(lin->FieldByName(QStringLiteral("Producto")))->PopupMenu = documents::MenuEmergenteDocumento(this, Edicion->MenuProducto());

    QMenu* acciones = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("maAcciones"));
    AddAction(QStringLiteral("Nuevo"), acciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { Nuevo(); });
    AddMenuSeparator(acciones);
    // The actions kept in members are those that ActualizarAcciones switches on and off. New,
    // labels and letters are not among them.
    m_insertar = AddAction(QString::fromUtf8("Insertar Línea..."), acciones, 0, QStringLiteral("actInsertarLinea"),
                           QStringLiteral("Ctrl+Ins"), [this] { InsertarLinea(); });
    AddMenuSeparator(acciones);
    AddAction(QStringLiteral("Imprimir Etiquetas..."), acciones, 0, QStringLiteral("actEtiquetas"), QStringLiteral("Ctrl+I"),
              [this] { ImprimirEtiquetas(); });
    AddAction(QStringLiteral("Imprimir Cartas..."), acciones, 0, QStringLiteral("actCartas"), QStringLiteral("Ctrl+T"),
              [this] { ImprimirCartas(); });
    AddMenuSeparator(acciones);
    m_facturar = AddAction(QStringLiteral("Facturar..."), acciones, 0, QStringLiteral("actFacturar"), QStringLiteral("Ctrl+F"),
                           [this] { Facturar(); });
    AddMenuSeparator(acciones);
    m_cerrar = AddAction(QStringLiteral("Cerrar..."), acciones, 0, QStringLiteral("actCerrar"), QString(), [this] { Cerrar(); });
    // Has to remain the last of the switched actions to be assigned: ActualizarAcciones takes a
    // non-null m_retroceder as the sign that the others exist, and does nothing if an event
    // arrives before that.
    m_retroceder = AddAction(QStringLiteral("Retroceder..."), acciones, 0, QStringLiteral("actRetroceder"),
                             QStringLiteral("Alt+F9"), [this] { Retroceder(); });
}

void TqzPR601::LoadUserSettings()
{
    // The design is stored before the base step, so that whatever that step reads from the
    // database already finds it.
    AsegurarDisenoDeposito(Connection(), ClassName(), Edicion->Cab()->Query(), Edicion->Lin()->Query(), Edicion->Variables());
    TkxMFData::LoadUserSettings();
}

// Edicion is null until mfOnCreate has run; the helper is then given a null dataset instead of the
// call going through a null pointer.
QString TqzPR601::Numero() const { return stock::diarios::NumeroMostrado(Edicion ? Edicion->Cab()->Query() : nullptr); }

// Loads a deposit and drops edits still open, the line's before its header's. A caller that wants
// them kept must call SaveData first, as Find does.
void TqzPR601::AbrirDeposito(const QString& numero)
{
    if (stock::diarios::EnEdicion(Edicion->Lin()->Query())) Edicion->Lin()->Cancel();
    if (stock::diarios::EnEdicion(Edicion->Cab()->Query())) Edicion->Cab()->Cancel();
    Edicion->OpenDeposito(numero);
    ActualizarAcciones();
}

void TqzPR601::OpenData()
{
    // The key passed by the caller wins; without one, the last element of the stored position is
    // used. Either may be an array, and then its first element is the number: the key {7, 3} opens
    // deposit 7. With neither, the number is the text of an empty Variant.
    Variant clave = Link().InputValue;
    if (clave.IsEmpty()) {
        const VariantList guardada = StoredPosition.Elements();
        if (!guardada.isEmpty()) clave = guardada.last();
    }
    AbrirDeposito(clave.IsArray() ? clave.Elements().value(0).ToString() : clave.ToString());
}

void TqzPR601::ReloadData()
{
    TkxMFData::ReloadData();
    // The line is noted before AbrirDeposito reloads the lines and moves the cursor. Zero stands
    // for no line, as when the lines are closed or empty.
    const int linea = Edicion->Lin()->GetActive() && !Edicion->Lin()->IsEmpty()
                          ? Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger()
                          : 0;
    AbrirDeposito(Numero());
    if (linea != 0 && !Edicion->Lin()->LocatePK(VarArrayOf({Variant(Numero()), Variant(linea)})) && !Edicion->Lin()->IsEmpty())
        Edicion->Lin()->Last();
}

void TqzPR601::Find()
{
    // Pending edits are saved before the search, because choosing a deposit leads to
    // AbrirDeposito, which would cancel them. Leaving the search without OK, or with an empty
    // result, keeps the current deposit open.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR610"), this);
    stock::diarios::TVentanaModal liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    w->Link().InputValue = Variant(Numero());
    if (w->ShowModuleModal() != mrOk) return;
    const Variant clave = w->Link().ResultValue;
    if (clave.IsEmpty()) return;
    AbrirDeposito(clave.IsArray() ? clave.Elements().value(0).ToString() : clave.ToString());
}

void TqzPR601::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

void TqzPR601::Navigate(int kind)
{
    Edicion->Navigate(kind);
    ActualizarAcciones();
}

void TqzPR601::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Must follow the base call, so that the search stays enabled whatever the base has decided
    // for the current state.
    if (actFind) actFind->setEnabled(true);
    ActualizarAcciones();
}

// The closed state belongs to the current record, so the actions are worked out again whenever the
// data changes, just as after navigation and changes of state.
void TqzPR601::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzPR601::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

void TqzPR601::ActualizarAcciones()
{
    // The other switched actions need no test of their own, since mfOnCreate assigns them before
    // m_retroceder.
    if (!Edicion || !m_retroceder) return;
    if (m_asignarAutomatico) m_asignarAutomatico->setEnabled(Edicion->AsignarAutomaticoActivo());
    const bool cerrado = Edicion->Cerrado();
    // An open deposit allows inserting, invoicing and closing but not stepping back; a closed one
    // allows just the reverse.
    for (QAction* a : {m_insertar, m_facturar, m_cerrar}) a->setEnabled(!cerrado);
    m_retroceder->setEnabled(cerrado);
}

void TqzPR601::Nuevo()
{
    // Any mode other than 0 counts as read-only, and no deposit is started then.
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
}

void TqzPR601::InsertarLinea()
{
    SaveData();
    Edicion->InsertarLinea();
}

void TqzPR601::ImprimirEtiquetas()
{
    SaveData();
    // Without a number there is nothing to filter by. The filter names the deposit alone, so the
    // labels cover its lines, not just the current one.
    if (Numero().isEmpty()) return;
    {
        auto* w = stock::CrearVentana<TqzPR601E>(this);
        stock::diarios::TVentanaModal liberar{w};
        w->GetFieldFilters().Add(QStringLiteral("DepositoAlmacenLin"), QStringLiteral("Numero"), Numero());
        w->ShowModuleModal();
    }
    // Runs after the inner block, so the label window's guard has already ended when the deposit
    // is read again.
    ReloadData();
}

void TqzPR601::ImprimirCartas()
{
    SaveData();
    if (Numero().isEmpty() || !Edicion->Lin()->GetActive() || Edicion->Lin()->IsEmpty()) return;
    const int linea = Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (linea == 0) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR601C"), this);
    stock::diarios::TVentanaModal liberar{w};
    // CreateModule returns the general form type, while the filters belong to the report form,
    // hence the cast.
    if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w)) {
        informe->GetFieldFilters().Add(QStringLiteral("DepositoAlmacenLin"), QStringLiteral("Numero"), Numero());
        informe->GetFieldFilters().Add(QStringLiteral("DepositoAlmacenLin"), QStringLiteral("Linea"), QString::number(linea));
    }
    w->Link().CallerClassName = ClassName();
    w->ShowModuleModal();
}

void TqzPR601::Facturar()
{
    SaveData();
    Edicion->Facturar();
    ActualizarAcciones();
}

void TqzPR601::Cerrar()
{
    SaveData();
    Edicion->Cerrar();
    ActualizarAcciones();
}

void TqzPR601::Retroceder()
{
    SaveData();
    // Stepping back or closing can change the deposit's closed state, so the actions are refreshed
    // straight after.
    Edicion->Retroceder();
    ActualizarAcciones();
}

} // namespace customs
