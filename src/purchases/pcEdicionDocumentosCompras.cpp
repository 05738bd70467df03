// Construction of the purchase quote and order editing component, loading,
// the menus the windows copy, the header rules (defaults, numbering,
// series, centre, supplier, currency, regime, delivery date, comment, tax
// number), the states and the conversions and prints.
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/puServirDocumentosCompras.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductosVariantes.h"
#include "products/productsOptions.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcCompradorCompras.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"

namespace purchases {

namespace {

// Shown when an edit or a delete is refused; the EAbort thrown right after carries an empty text,
// so this is the explanation the user gets.
const QString kHistorico = QStringLiteral("HISTÓRICO.       (Para poder realizar cambios, es necesario retrocederlo)");
constexpr int kPorDefectoNo = 2;


// True for a changed record and for a new one alike; ActualizarLineas asks it after a failure to
// know whether a line is still open and has to be cancelled.
bool editando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

} // namespace


// ------------------------------------------------------------ construction

TpcEdicionDocumentosCompras::TpcEdicionDocumentosCompras(QObject* owner, TkxConnection* connection)
    : TpcEdicionCompras(owner, connection, true)
{
    // Both components must exist before EnlazarCompras binds them, and the binding comes before
    // the rules are installed, because those reach the header through m_cab and its fields.
    m_cab = CreateDataComponent<TdcDocumentosComprasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDocumentosComprasLin>(this, m_connection);
    EnlazarCompras(m_cab, m_lin, QStringLiteral("TipoDoc;Numero"));
    m_pendientes = new stock::TqzTienePedidosPendientes(this, m_connection);
    InstalarEventosCabecera();
    InstalarReglasCabecera();
    InstalarEventosLineas();
    InstalarReglasLineas();
}

TpcEdicionDocumentosCompras::~TpcEdicionDocumentosCompras() = default;

int TpcEdicionDocumentosCompras::TipoDoc() const { return m_cab->TipoDoc(); }

// ------------------------------------------------------------ loading

void TpcEdicionDocumentosCompras::IrADocumento(const Variant& clave)
{
    IrAClaveDocumento(clave, [this] { AbrirLineasActuales(); });
}

// Every change of document ends here, so what belongs to the previous one is reset in one place:
// the remembered product, the totals and the printed-document question. A null key is accepted and
// is what BeforeInsert passes.
void TpcEdicionDocumentosCompras::AbrirLineas(const Variant& clave)
{
    SeleccionarLineasClave(clave);
    m_productoAnterior.clear();
    CalcularSumaImportes();
    // Arms the question BeforeEdit asks about a printed document. Reopening the lines of the same
    // document, as Refrescar or a cancel does, arms it again.
    m_recienAbierto = true;
}

// The values follow the order of the master fields given to EnlazarCompras, TipoDoc and then
// Numero.
void TpcEdicionDocumentosCompras::AbrirLineasActuales()
{
    AbrirLineas(VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()});
}

void TpcEdicionDocumentosCompras::SeleccionarLineas() { AbrirLineasActuales(); }

void TpcEdicionDocumentosCompras::Refrescar() { IrADocumento(m_cab->GetPKValues()); }

void TpcEdicionDocumentosCompras::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    // The header's question depends on how many lines would go with it. For a dataset that is
    // neither of the two, the text is left as it came.
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

// ------------------------------------------------------------ menus

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuPrecioCompra()
{
    return {ItemMenuDocumento("Históricos", [this] { ElegirPrecioHistorico(); }, true),
            ItemMenuDocumento("Tarifas Proveedores",
                              [this] { Abrir(QStringLiteral("TqzPR019"), ValorLinea(QStringLiteral("Producto")), false); })};
}

// ------------------------------------------------------------ the header's events

void TpcEdicionDocumentosCompras::InstalarEventosCabecera()
{
    TDataSet* q = m_cab->DataSet();
    // The lines are moved to a null key before the new header exists, so those of the document
    // left behind are not taken for its own; AfterInsert opens them again on the new record's key.
    q->BeforeInsert = [this](TDataSet*) { AbrirLineas(Variant()); };
    q->AfterInsert = [this](TDataSet*) {
        // Zero means no earlier supplier, so the first one chosen does not count as replacing
        // another.
        m_proveedorAnterior = 0;
        AbrirLineasActuales();
    };
    // After a cancel the current header may be another record, or the same one with its old
    // values, so the lines are selected again from its key.
    q->AfterCancel = [this](TDataSet*) { AbrirLineasActuales(); };
    // The order of the checks matters. Changes made by the component itself (m_forzado) pass
    // first, then the typing of a number to look up; only after these is the state examined.
    q->BeforeEdit = [this](TDataSet*) {
        if (m_forzado) return;
        if (documents::EditandoNumeroDocumento(EditandoNumero)) return;
        const int estado = CabCampo(QStringLiteral("Estado"))->AsInteger();
        if (estado > 1) {
            Info(kHistorico);
            throw EAbort(QString());
        }
        // A printed document is confirmed once per opening. With Estado 1, a yes clears
        // m_recienAbierto and later edits go straight through; a no aborts and leaves it set, so
        // the next attempt asks again.
        if (estado != 0 && m_recienAbierto) {
            if (!ConfirmYesNo(QString::fromUtf8("¡Documento Impreso! ¿Desea Continuar?"), QStringLiteral("Documento Impreso"),
                              kPorDefectoNo))
                throw EAbort(QString());
            m_recienAbierto = false;
        }
    };
    // Taken before any field changes, so that CopiarProveedor can tell the old supplier from the
    // new one.
    q->AfterEdit = [this](TDataSet*) { m_proveedorAnterior = CabCampo(QStringLiteral("ComProveedor"))->AsInteger(); };
    // The number is assigned only when a new header is stored without one. A number typed by the
    // user is kept, and one made of spaces counts as empty.
    q->BeforePost = [this](TDataSet*) {
        if (m_cab->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
            AsignarNumero();
    };
    q->BeforeDelete = [this](TDataSet*) {
        if (EnHistorico()) {
            Info(kHistorico);
            throw EAbort(QString());
        }
        // The lines are deleted before their header; if that returns false, the abort keeps the
        // header too.
        if (!kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet())) throw EAbort(QString());
    };
    q->AfterDelete = [this](TDataSet*) { AbrirLineasActuales(); };
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) {
        CabCampo(QStringLiteral("Estado"))->SetAsInteger(0);
        CabCampo(QStringLiteral("Almacen"))->SetAsString(products::ProductsOptions().AlmacenCentral);
        CabCampo(QStringLiteral("Centro"))->SetAsString(m_centroUsuario);
        CabCampo(QStringLiteral("GrupoContable"))->SetAsString(masters::RegistroEmpresaActiva().GrupoContableNego);
    };
}

// False while m_forzado is set, so a change forced by the component is not held back by the state.
bool TpcEdicionDocumentosCompras::EnHistorico() const
{
    return CabCampo(QStringLiteral("Estado"))->AsInteger() == 2 && !m_forzado;
}

// ------------------------------------------------------------ the header's fields

void TpcEdicionDocumentosCompras::InstalarReglasCabecera()
{
    // The shared rules go in first: an event holds one handler, so whatever is assigned below
    // replaces a shared one on the same event of the same field.
    InstalarReglasCabeceraCompra();
    CabCampo(QStringLiteral("Centro"))->OnValidate = [this](TField* f) { ValidarCentro(f); };
    CabCampo(QStringLiteral("Numero"))->OnChange = [this](TField* f) {
        const QString numero = f->AsString();
        // A second header component, separate from the one being edited, serves the lookup by
        // number. It is made at the first change, limited to this document type, and then reused.
        if (!m_cabBusqueda) {
            m_cabBusqueda = CreateDataComponent<TdcDocumentosComprasCab>(this, m_connection);
            m_cabBusqueda->SetTipoDoc(TipoDoc());
        }
        documents::SaltarANumeroDocumento(*m_cab, *m_cabBusqueda, VariantList{Variant(TipoDoc()), Variant(numero)}, numero,
                                          [this] { AbrirLineasActuales(); });
    };
    CabCampo(QStringLiteral("ComProveedor"))->OnValidate = [this](TField* f) {
        // Set while the header is posted from inside another rule; without this check, that post
        // could validate the supplier and copy it in a second time.
        if (m_guardandoCabecera) return;
        TkxBusyStatus busy{QString()};
        ValidarProveedor(f);
    };
    CabCampo(QStringLiteral("ComProveedor"))->OnChange = [this](TField*) {
        if (m_guardandoCabecera) return;
        CopiarProveedor();
    };
    CabCampo(QStringLiteral("RegimenIVA"))->OnChange = [this](TField*) { CambiarRegimen(); };
    CabCampo(QStringLiteral("DtoProveedor"))->OnChange = [this](TField*) {
        // Copying a supplier also writes this field. The pass over the lines is skipped then,
        // because CopiarProveedor runs a single one at the end for everything that changed.
        if (!m_recalculando && !m_copiandoProveedor) ActualizarLineas({kPasoDtoProveedor});
    };
    CabCampo(QStringLiteral("Almacen"))->OnChange = [this](TField*) {
        if (!m_recalculando && !m_copiandoProveedor) ActualizarLineas({kPasoAlmacen});
    };
    CabCampo(QStringLiteral("FechaEntrega"))->OnChange = [this](TField*) { CambiarFechaEntrega(); };
}

// Reads the type from the header's field, so the current record decides the counter; a type that
// is neither quote nor order gives 0.
int TpcEdicionDocumentosCompras::GetClaseContador() const
{
    switch (CabCampo(QStringLiteral("TipoDoc"))->AsInteger()) {
    case kTipoDocPresupuestoCompra: return 3;
    case kTipoDocPedidoCompra: return 4;
    default: return 0;
    }
}

// Goes past the first line only when a supplier replaced another on a document with lines. Those
// lines then take the VAT type and discount of the new header, while their prices and warehouse
// stay as they were.
void TpcEdicionDocumentosCompras::CopiarProveedor()
{
    if (!CargarProveedorCabecera(m_proveedorAnterior)) return;
    {
        // The guard lasts just for this post and is released before the lines are rewritten.
        TGuardaDocumento guarda(m_guardandoCabecera);
        m_cab->Post();
    }
    ActualizarLineas({kPasoTipoIVA, kPasoDtoProveedor});
}

void TpcEdicionDocumentosCompras::CambiarRegimen()
{
    // Runs even while a supplier is being copied, since the declaration mark depends on the regime
    // alone and not on the lines.
    MarcarIntrastat();
    if (!m_recalculando && !m_copiandoProveedor) ActualizarLineas({kPasoTipoIVA});
}

// Writes the header's date over that of every line, including dates typed line by line; an empty
// header date clears them. The guard stops the rule from starting again while it runs, and the
// cursor ends on the first line.
void TpcEdicionDocumentosCompras::CambiarFechaEntrega()
{
    if (m_cambiandoFechas || !m_lin->GetActive() || m_lin->IsEmpty()) return;
    TGuardaDocumento guarda(m_cambiandoFechas);
    TField* entrega = CabCampo(QStringLiteral("FechaEntrega"));
    TDisableControlsScope sinControles(m_lin->DataSet());
    for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
        m_lin->Edit();
        if (entrega->IsNull()) LinCampo(QStringLiteral("FechaEntrega"))->Clear();
        else LinCampo(QStringLiteral("FechaEntrega"))->SetValue(entrega->Value());
        m_lin->Post();
    }
    m_lin->First();
}

// With m_forzado set, BeforeEdit returns at once, so `cambio` can alter a historic document and no
// question is asked about a printed one. The guard is released on leaving, also when `cambio`
// throws.
void TpcEdicionDocumentosCompras::EditarCabeceraPropia(const std::function<void()>& cambio)
{
    TGuardaDocumento guarda(m_forzado);
    m_cab->Edit();
    cambio();
    m_cab->Post();
}

// ------------------------------------------------------------ every line

void TpcEdicionDocumentosCompras::RecalcularLineas(bool conPrecios)
{
    // The order is that of the steps on each line: the header's discount is written after the
    // tariff search, so it prevails over whatever the search left there. Without `conPrecios` the
    // tariff is not consulted.
    if (conPrecios) ActualizarLineas({kPasoTipoIVA, kPasoPrecios, kPasoDtoProveedor, kPasoAlmacen});
    else ActualizarLineas({kPasoTipoIVA, kPasoDtoProveedor, kPasoAlmacen});
}

// The single pass behind the header rules that affect the lines: each line is edited, given the
// steps in the order of `pasos`, recalculated and stored.
void TpcEdicionDocumentosCompras::ActualizarLineas(const QList<int>& pasos)
{
    // This return comes before the header's post, so a header without lines stays in edit and the
    // user goes on typing.
    if (m_recalculando || m_copiandoProveedor || !m_lin->GetActive() || m_lin->IsEmpty()) return;
    TkxBusyStatus busy{QString()};
    // The header's change is stored first: every line stores it again.
    if (m_cab->GetState() == TDataSetState::Edit) {
        TGuardaDocumento guarda(m_guardandoCabecera);
        m_cab->Post();
    }
    // Set once the header is stored and kept for the whole loop, so rules triggered by the line
    // changes do not begin another pass inside this one.
    TGuardaDocumento guarda(m_recalculando);
    TDisableControlsScope sinControles(m_lin->DataSet());
    const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
    try {
        for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
            m_lin->Edit();
            const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
            // Loaded before the steps because the VAT type and the tariff are worked out from the
            // current product's data, which must be this line's and not the previous one's.
            if (!producto.isEmpty()) CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
            for (int paso : pasos) {
                switch (paso) {
                case kPasoTipoIVA:
                    // A line without product follows the regime alone. Under regime 4 its type is
                    // emptied; under regime 1 an empty type becomes the company's default, and one
                    // already filled in is kept.
                    if (!producto.isEmpty()) AsignarTipoIVA();
                    else if (RegimenSinTipoIVA(regimen)) LinCampo(QStringLiteral("TipoIVA"))->SetAsString(QString());
                    else if (LinCampo(QStringLiteral("TipoIVA"))->AsString().trimmed().isEmpty())
                        LinCampo(QStringLiteral("TipoIVA"))->SetAsString(masters::RegistroEmpresaActiva().TipoIVA);
                    break;
                case kPasoPrecios:
                    if (!producto.isEmpty()) BuscarPrecio(true);
                    break;
                case kPasoDtoProveedor:
                    LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
                    break;
                case kPasoAlmacen: LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString()); break;
                default: break;
                }
            }
            // The amounts come after all the steps, since they depend on the price and discount
            // these may have changed.
            CalcularLinea();
            m_lin->Post();
        }
    } catch (...) {
        // The half-changed line is dropped before the cursor moves. Lines already posted keep
        // their new values, so the totals are computed again to match them before the error goes
        // on.
        if (editando(*m_lin)) m_lin->Cancel();
        m_lin->First();
        CalcularSumaImportes();
        throw;
    }
    m_lin->First();
    CalcularSumaImportes();
}

// ------------------------------------------------------------ states

void TpcEdicionDocumentosCompras::PasarAHistorico()
{
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() == 2) return;
    CambiarEstado(QString::fromUtf8("¿Confirma el paso a Histórico?"), 2);
}

void TpcEdicionDocumentosCompras::Retroceder()
{
    // Also takes a printed document (Estado 1) back to 0, not just a historic one.
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() == 0) return;
    CambiarEstado(QStringLiteral("¿Confirma Retroceso?"), 0);
}

// The change is forced because BeforeEdit would refuse to open a historic document, even to bring
// it back. The reload runs after the guard is released, under the normal checks.
void TpcEdicionDocumentosCompras::CambiarEstado(const QString& pregunta, int estado)
{
    if (!ConfirmYesNo(pregunta)) return;
    {
        TkxBusyStatus busy{QString()};
        TGuardaDocumento guarda(m_forzado);
        m_cab->Edit();
        CabCampo(QStringLiteral("Estado"))->SetAsInteger(estado);
        m_cab->Post();
    }
    Refrescar();
}

// ------------------------------------------------------------ conversions and prints

void TpcEdicionDocumentosCompras::ConvertirAPedido()
{
    TkxOptionsRequest pregunta;
    pregunta.caption = QStringLiteral("Crear Pedido");
    pregunta.message = QStringLiteral("¿Conservar el Presupuesto?");
    pregunta.kind = TMsgDlgType::mtInformation;
    pregunta.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
    const int opcion = AskOptions(pregunta);
    // The answer is the option's position: 0 keeps the quote, 1 does not, and a negative value
    // means the question was closed, so nothing is created.
    if (opcion < 0) return;
    const QString presupuesto = CabCampo(QStringLiteral("Numero"))->AsString();
    QString pedido;
    {
        TkxBusyStatus busy{QString()};
        Estado(QStringLiteral("Creando Pedido: ") + presupuesto);
        CalcularSumaImportes();
        try {
            pedido = CrearPedidoDePresupuesto(presupuesto, opcion == 0, QDate(), m_connection).Numero;
        } catch (...) {
            // The status text is cleared on failure as well, otherwise it would go on announcing
            // an order that was not created.
            Estado(QString());
            throw;
        }
    }
    // The order's window opens only if a number came back; the quote is read again in either case,
    // as the conversion may have changed or removed it.
    if (!pedido.isEmpty()) Abrir(QStringLiteral("TqzPV202"), VariantList{Variant(kTipoDocPedidoCompra), Variant(pedido)}, false);
    Refrescar();
    Estado(QString());
}

void TpcEdicionDocumentosCompras::RecibirPedido()
{
    QString albaran;
    QDate fecha;
    // Without the hook, or when it returns false, nothing is received and the order stays
    // untouched.
    if (!PedirAlbaranProveedor || !PedirAlbaranProveedor(albaran, fecha)) return;
    const QString pedido = CabCampo(QStringLiteral("Numero"))->AsString();
    QString nota;
    Estado(QStringLiteral("Recibir Pedido: ") + pedido);
    try {
        // The namespace is needed: inside this method the plain name would find the member, which
        // takes no arguments, and not the function that does the work.
        nota = purchases::RecibirPedido(pedido, albaran, fecha, m_connection).Numero;
    } catch (...) {
        Estado(QString());
        throw;
    }
    if (!nota.isEmpty()) Abrir(QStringLiteral("TqzPV302"), Variant(nota), false);
    Refrescar();
    Estado(QString());
}

void TpcEdicionDocumentosCompras::ImprimirPresupuesto()
{
    const VariantList documento{CabCampo(QStringLiteral("Serie"))->Value(), CabCampo(QStringLiteral("ComProveedor"))->Value(),
                                CabCampo(QStringLiteral("Numero"))->Value()};
    // The quote is read again only when the options window returns true. With no hook set, only
    // the status text is cleared.
    if (AbrirOpciones && AbrirOpciones(QStringLiteral("TqzPV102B"), documento)) Refrescar();
    Estado(QString());
}

void TpcEdicionDocumentosCompras::ImprimirPedido()
{
    const VariantList documento{CabCampo(QStringLiteral("Serie"))->Value(), CabCampo(QStringLiteral("ComProveedor"))->Value(),
                                CabCampo(QStringLiteral("Numero"))->Value()};
    if (AbrirOpciones && AbrirOpciones(QStringLiteral("TqzPV202B"), documento)) Refrescar();
    Estado(QString());
}

void TpcEdicionDocumentosCompras::InsertarLinea()
{
    // Refrescar is handed over as the way to reload; it goes through AbrirLineas, so the totals
    // are recalculated too.
    InsertarLineaEntre([this] { Refrescar(); });
}

} // namespace purchases
