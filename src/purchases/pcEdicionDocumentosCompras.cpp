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

const QString kHistorico = QStringLiteral("HISTÓRICO.       (Para poder realizar cambios, es necesario retrocederlo)");
constexpr int kPorDefectoNo = 2;

TField* campoDe(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

bool editando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

} // namespace


void CopiarDatosProveedorDocumentoCompra(TkxDataComponent& cab, const TkxDataComponent& proveedor)
{
    auto de = [&](const char* nombre) { return proveedor.FindField(QString::fromLatin1(nombre)); };
    auto poner = [&](const char* hacia, const char* desde) {
        if (TField* f = de(desde)) campoDe(cab, hacia)->SetValue(f->Value());
    };
    static const std::pair<const char*, const char*> kCopia[] = {
        {"ComNombre", "Nombre"},       {"ComDirec1", "DirFiscal1"},   {"ComDirec2", "DirFiscal2"},
        {"ComCPostal", "CPostal"},     {"ComPoblacion", "Poblacion"}, {"ComEstado", "Estado"},
        {"ComPais", "Pais"},           {"ComResponsable", "Responsable"}, {"ComTelefono", "Telefono1"},
        {"Comprador", "Comprador"},    {"DtoProveedor", "Dto"},       {"Moneda", "Moneda"},
    };
    for (const auto& [hacia, desde] : kCopia) poner(hacia, desde);
    if (TField* grupo = de("GrupoContable"); grupo && !grupo->AsString().trimmed().isEmpty())
        campoDe(cab, "GrupoContable")->SetValue(grupo->Value());
    const int exento = PurchasesOptions().SerieIVAExento;
    if (exento != 0 && campoDe(cab, "Serie")->AsInteger() == exento) campoDe(cab, "RegimenIVA")->SetAsInteger(2);
    else poner("RegimenIVA", "RegimenIVA");
    for (const char* c : {"TipoIRPF", "FormaPago", "CtaPago", "Transportista", "Portes"}) poner(c, c);
    for (const char* c : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
        if (TField* f = de(c); f && !f->IsNull()) campoDe(cab, c)->SetValue(f->Value());
    poner("NIF", "NIF");
    poner("TipoNIF", "TipoNIF");
    static const std::pair<const char*, const char*> kEnvio[] = {
        {"EnvNombre", "ComNombre"},   {"EnvDirec1", "ComDirec1"},     {"EnvDirec2", "ComDirec2"},
        {"EnvCPostal", "ComCPostal"}, {"EnvPoblacion", "ComPoblacion"}, {"EnvEstado", "ComEstado"},
        {"EnvPais", "ComPais"},       {"EnvResponsable", "ComResponsable"},
    };
    for (const auto& [hacia, desde] : kEnvio) campoDe(cab, hacia)->SetValue(campoDe(cab, desde)->Value());
    if (TField* serie = de("Serie"); serie && serie->AsInteger() != 0 && cab.GetState() == TDataSetState::Insert) {
        // The number goes first: a numbered header refuses a new series.
        campoDe(cab, "Numero")->Clear();
        campoDe(cab, "Serie")->SetValue(serie->Value());
    }
    for (const char* c : {"IncotermsCodigo", "IncotermsPoblacion", "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"})
        poner(c, c);
    TField* facturarA = de("FacturarA");
    campoDe(cab, "FrarProveedor")
        ->SetValue(facturarA && facturarA->AsInteger() != 0 ? facturarA->Value() : campoDe(cab, "ComProveedor")->Value());
    poner("AplicarIPV", "AplicarIPV");
}

// ------------------------------------------------------------ construction

TpcEdicionDocumentosCompras::TpcEdicionDocumentosCompras(QObject* owner, TkxConnection* connection)
    : documents::TpcEdicionDocumentos(owner, connection)
{
    SetRelojPrimerUso(true);
    m_cab = CreateDataComponent<TdcDocumentosComprasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDocumentosComprasLin>(this, m_connection);
    EnlazarDocumento(m_cab, m_lin, QStringLiteral("TipoDoc;Numero"));
    m_comun = new TComunDocumentosCompras(this, m_connection);
    m_comun->OmitirBaseUltimoCoste = true;
    m_centros = CreateDataComponent<masters::TdcCentros>(this, m_connection);
    m_pendientes = new stock::TqzTienePedidosPendientes(this, m_connection);
    m_stocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    // The user's centre: its series (1 when it is not found) and warehouse.
    m_centroUsuario = Session().CurrentCentre.trimmed();
    if (!m_centroUsuario.isEmpty() && m_centros->SelectByPK(Variant(m_centroUsuario))) {
        m_serieCentro = campoDe(*m_centros, "Serie")->AsInteger();
        m_almacenCentro = campoDe(*m_centros, "Almacen")->AsString().trimmed();
    }
    using R = masters::TqzRegistroEmpresaActiva;
    CrearVariables({{"SumaImportes", "Suma Importes", &R::FmtMoneda}});
    if (Session().UserLoggedIn && !Session().UserCanChangeCentre) {
        GetFieldAnnex(CabCampo(QStringLiteral("Centro")))->InputKind = 1;
        GetFieldAnnex(LinCampo(QStringLiteral("Almacen")))->InputKind = 1;
    }
    // A code typed in the lines is the product's, a barcode or a weight
    // barcode (no list drops under the cell).
    GetFieldAnnex(LinCampo(QStringLiteral("Producto")))->LookupModule.clear();
    InstalarEventosCabecera();
    InstalarReglasCabecera();
    InstalarEventosLineas();
    InstalarReglasLineas();
}

TpcEdicionDocumentosCompras::~TpcEdicionDocumentosCompras() = default;

int TpcEdicionDocumentosCompras::TipoDoc() const { return m_cab->TipoDoc(); }

TdcProveedores* TpcEdicionDocumentosCompras::GetProveedores() { return PrimerUso(m_proveedores); }

// ------------------------------------------------------------ loading

void TpcEdicionDocumentosCompras::IrADocumento(const Variant& clave)
{
    IrAClaveDocumento(clave, [this] { AbrirLineasActuales(); });
}

void TpcEdicionDocumentosCompras::AbrirLineas(const Variant& clave)
{
    SeleccionarLineasClave(clave);
    m_productoAnterior.clear();
    CalcularSumaImportes();
    m_recienAbierto = true;
}

void TpcEdicionDocumentosCompras::AbrirLineasActuales()
{
    AbrirLineas(VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()});
}

void TpcEdicionDocumentosCompras::SeleccionarLineas() { AbrirLineasActuales(); }

void TpcEdicionDocumentosCompras::Refrescar() { IrADocumento(m_cab->GetPKValues()); }

void TpcEdicionDocumentosCompras::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

void TpcEdicionDocumentosCompras::CalcularSumaImportes()
{
    Money suma;
    TDataSet* ds = m_lin->DataSet();
    if (ds->Active()) {
        TCursorInspect lineas(ds);
        TField* importe = LinCampo(QStringLiteral("Importe"));
        for (int i = 0; i < lineas.Count(); ++i) suma += lineas.Value(i, importe).ToMoney();
    }
    SetVariable(QStringLiteral("SumaImportes"), suma);
}

// ------------------------------------------------------------ menus

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuNumero()
{
    return {ItemMenuDocumento("Asignar Automático", [this] { AsignarNumero(); }, true),
            ItemMenuDocumento("Contadores...", [this] { VerContadores(); })};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuProveedor()
{
    const auto proveedor = [this] { return CabCampo(QStringLiteral("ComProveedor"))->AsInteger(); };
    return {
        ItemMenuDocumento("Ficha",
             [this, proveedor] {
                 if (proveedor() != 0) Abrir(QStringLiteral("TqzPV002"), Variant(proveedor()), false);
             },
             true),
        ItemMenuDocumento("Explorar",
             [this, proveedor] {
                 Abrir(QStringLiteral("TqzPV015"), Variant(proveedor()), false);
                 Refrescar();
             }),
        ItemMenuDocumento("Estadísticas", [this, proveedor] { Abrir(QStringLiteral("TqzPV002E"), Variant(proveedor()), true); }),
        ItemMenuDocumento("Histórico", [this, proveedor] { Abrir(QStringLiteral("TqzPV002H"), Variant(proveedor()), false); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuProducto()
{
    const auto producto = [this] { return ValorLinea(QStringLiteral("Producto")); };
    return {
        ItemMenuDocumento("Ficha", [this, producto] { Abrir(QStringLiteral("TqzPR002"), producto(), false); }, true),
        ItemMenuDocumento("Explorar",
             [this, producto] {
                 Abrir(QStringLiteral("TqzPR011"),
                       VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie"))}, false);
             }),
        ItemMenuDocumento("Extracto",
             [this, producto] {
                 Abrir(QStringLiteral("TqzPR030"),
                       VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie")),
                                   ValorLinea(QStringLiteral("FechaCaducidad"))},
                       true);
             },
             false, "F3"),
        TItemMenuDocumento{},
        ItemMenuDocumento("Stocks", [this, producto] { Abrir(QStringLiteral("TqzPR032"), producto(), true); }),
        ItemMenuDocumento("Tarifas Proveedores", [this, producto] { Abrir(QStringLiteral("TqzPR019"), producto(), false); }),
        ItemMenuDocumento("Histórico", [this, producto] { Abrir(QStringLiteral("TqzPR002H"), producto(), false); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuCantidades()
{
    return {ItemMenuDocumento("Stocks", [this] { Abrir(QStringLiteral("TqzPR032"), ValorLinea(QStringLiteral("Producto")), true); }, true)};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuNumeroSerie()
{
    return {ItemMenuDocumento("Asignar Automático", [this] { AsignarNumeroSerie(); }, true),
            ItemMenuDocumento("Contadores...", [this] {
                Abrir(QStringLiteral("TqzGN031"), VariantList{Variant(GetClaseContador()), CabCampo(QStringLiteral("Serie"))->Value()},
                      false);
            })};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuPrecioCompra()
{
    return {ItemMenuDocumento("Históricos", [this] { ElegirPrecioHistorico(); }, true),
            ItemMenuDocumento("Tarifas Proveedores",
                              [this] { Abrir(QStringLiteral("TqzPR019"), ValorLinea(QStringLiteral("Producto")), false); })};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosCompras::MenuProyecto()
{
    return {ItemMenuDocumento("Ficha", [this] { Abrir(QStringLiteral("TqzPY002"), ValorLinea(QStringLiteral("Proyecto")), false); }, true)};
}

void TpcEdicionDocumentosCompras::AsignarNumeroSerie()
{
    if (!editando(*m_lin) && (!m_lin->GetActive() || m_lin->IsEmpty())) return;
    TField* lote = LinCampo(QStringLiteral("NumeroSerie"));
    if (!lote->AsString().trimmed().isEmpty() &&
        !ConfirmYesNo(QStringLiteral("¿Desea sustituir el número actual?"), QString(), kPorDefectoNo))
        return;
    const QString numero = GetContadores()->GetNextNumber(23, CabCampo(QStringLiteral("Serie"))->AsInteger(),
                                                          CabCampo(QStringLiteral("Fecha"))->AsDateTime().date());
    if (!editando(*m_lin)) m_lin->Edit();
    lote->SetAsString(numero);
}

// ------------------------------------------------------------ the header's events

void TpcEdicionDocumentosCompras::InstalarEventosCabecera()
{
    TDataSet* q = m_cab->DataSet();
    q->BeforeInsert = [this](TDataSet*) { AbrirLineas(Variant()); };
    q->AfterInsert = [this](TDataSet*) {
        m_proveedorAnterior = 0;
        AbrirLineasActuales();
    };
    q->AfterCancel = [this](TDataSet*) { AbrirLineasActuales(); };
    q->BeforeEdit = [this](TDataSet*) {
        if (m_forzado) return;
        if (documents::EditandoNumeroDocumento(EditandoNumero)) return;
        const int estado = CabCampo(QStringLiteral("Estado"))->AsInteger();
        if (estado > 1) {
            Info(kHistorico);
            throw EAbort(QString());
        }
        if (estado != 0 && m_recienAbierto) {
            if (!ConfirmYesNo(QString::fromUtf8("¡Documento Impreso! ¿Desea Continuar?"), QStringLiteral("Documento Impreso"),
                              kPorDefectoNo))
                throw EAbort(QString());
            m_recienAbierto = false;
        }
    };
    q->AfterEdit = [this](TDataSet*) { m_proveedorAnterior = CabCampo(QStringLiteral("ComProveedor"))->AsInteger(); };
    q->BeforePost = [this](TDataSet*) {
        if (m_cab->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
            AsignarNumero();
    };
    q->BeforeDelete = [this](TDataSet*) {
        if (EnHistorico()) {
            Info(kHistorico);
            throw EAbort(QString());
        }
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

bool TpcEdicionDocumentosCompras::EnHistorico() const
{
    return CabCampo(QStringLiteral("Estado"))->AsInteger() == 2 && !m_forzado;
}

// ------------------------------------------------------------ the header's fields

void TpcEdicionDocumentosCompras::InstalarReglasCabecera()
{
    CabCampo(QStringLiteral("Centro"))->OnValidate = [this](TField* f) { ValidarCentro(f); };
    CabCampo(QStringLiteral("Centro"))->OnChange = [this](TField* f) { CambiarCentro(f); };
    CabCampo(QStringLiteral("Numero"))->OnChange = [this](TField* f) {
        const QString numero = f->AsString();
        if (!m_cabBusqueda) {
            m_cabBusqueda = CreateDataComponent<TdcDocumentosComprasCab>(this, m_connection);
            m_cabBusqueda->SetTipoDoc(TipoDoc());
        }
        documents::SaltarANumeroDocumento(*m_cab, *m_cabBusqueda, VariantList{Variant(TipoDoc()), Variant(numero)}, numero,
                                          [this] { AbrirLineasActuales(); });
    };
    CabCampo(QStringLiteral("Serie"))->OnValidate = [this](TField*) { ValidarSerie(); };
    CabCampo(QStringLiteral("Serie"))->OnChange = [this](TField* f) {
        const int exento = PurchasesOptions().SerieIVAExento;
        if (exento != 0 && f->AsInteger() == exento) CabCampo(QStringLiteral("RegimenIVA"))->SetAsInteger(2);
    };
    CabCampo(QStringLiteral("Fecha"))->OnChange = [this](TField*) { AsignarCotizacion(); };
    CabCampo(QStringLiteral("ComProveedor"))->OnValidate = [this](TField* f) {
        if (m_guardandoCabecera) return;
        TkxBusyStatus busy{QString()};
        ValidarProveedor(f);
    };
    CabCampo(QStringLiteral("ComProveedor"))->OnChange = [this](TField*) {
        if (m_guardandoCabecera) return;
        CopiarProveedor();
    };
    CabCampo(QStringLiteral("Comprador"))->OnValidate = [this](TField* f) { ComprobarComprador(this, *m_connection, f->Value()); };
    CabCampo(QStringLiteral("Moneda"))->OnValidate = [this](TField* f) {
        TField* decimales = CabCampo(QStringLiteral("MonedaDecimales"));
        if (f->AsString().trimmed().isEmpty()) {
            decimales->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
            return;
        }
        GetMonedas()->SelectByPKOrRaise(f->Value());
        decimales->SetAsInteger(campoDe(*m_monedas, "DecimalesImportes")->AsInteger());
    };
    CabCampo(QStringLiteral("Moneda"))->OnChange = [this](TField*) { AsignarCotizacion(); };
    CabCampo(QStringLiteral("RegimenIVA"))->OnChange = [this](TField*) { CambiarRegimen(); };
    CabCampo(QStringLiteral("TipoIRPF"))->OnValidate = [this](TField* f) {
        if (!f->AsString().trimmed().isEmpty()) GetTiposIRPF()->SelectByPKOrRaise(f->Value());
    };
    CabCampo(QStringLiteral("DtoProveedor"))->OnChange = [this](TField*) {
        if (!m_recalculando && !m_copiandoProveedor) ActualizarLineas({kPasoDtoProveedor});
    };
    CabCampo(QStringLiteral("Almacen"))->OnChange = [this](TField*) {
        if (!m_recalculando && !m_copiandoProveedor) ActualizarLineas({kPasoAlmacen});
    };
    CabCampo(QStringLiteral("FechaEntrega"))->OnChange = [this](TField*) { CambiarFechaEntrega(); };
    CabCampo(QStringLiteral("NIF"))->OnSetText = [this](TField* f, const QString& texto) { TextoNIF(f, texto); };
    GetFieldAnnex(CabCampo(QStringLiteral("Comentario")))->OnEditButton = [this](TkxFieldAnnex*) { EditarComentario(); };
}

void TpcEdicionDocumentosCompras::ValidarCentro(TField* centro)
{
    if (centro->AsString().isEmpty()) return;
    m_centros->SelectByPKOrRaise(centro->Value());
    m_serieCentro = campoDe(*m_centros, "Serie")->AsInteger();
    m_almacenCentro = campoDe(*m_centros, "Almacen")->AsString().trimmed();
}

void TpcEdicionDocumentosCompras::CambiarCentro(TField* centro)
{
    if (centro->AsString().isEmpty()) return;
    if (m_cab->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Serie"))->AsInteger() != m_serieCentro) {
        CabCampo(QStringLiteral("Numero"))->Clear();
        CabCampo(QStringLiteral("Serie"))->SetAsInteger(m_serieCentro);
    }
    if (!m_almacenCentro.isEmpty()) CabCampo(QStringLiteral("Almacen"))->SetAsString(m_almacenCentro);
}

void TpcEdicionDocumentosCompras::ValidarSerie()
{
    if (m_cab->GetState() == TDataSetState::Edit)
        RaiseStop(QString::fromUtf8(
            "No es posible cambiar el Número de un Documento,  cuando ha sido guardado o se han introducido líneas."));
    if (!CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
        RaiseStop(QString::fromUtf8("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
}

int TpcEdicionDocumentosCompras::GetClaseContador() const
{
    switch (CabCampo(QStringLiteral("TipoDoc"))->AsInteger()) {
    case kTipoDocPresupuestoCompra: return 3;
    case kTipoDocPedidoCompra: return 4;
    default: return 0;
    }
}

void TpcEdicionDocumentosCompras::AsignarNumero() { NumerarCabecera(GetClaseContador()); }

bool TpcEdicionDocumentosCompras::AsignarAutomaticoActivo() const { return m_cab->GetState() == TDataSetState::Insert; }

void TpcEdicionDocumentosCompras::VerContadores()
{
    Abrir(QStringLiteral("TqzGN031"), VariantList{Variant(GetClaseContador()), CabCampo(QStringLiteral("Serie"))->Value()}, false);
}

void TpcEdicionDocumentosCompras::ValidarProveedor(TField* campo)
{
    const int nuevo = campo->AsInteger();
    if (m_cab->GetState() != TDataSetState::Insert && campo->OldValue().ToInt() != nuevo &&
        !ConfirmYesNo(QString::fromUtf8("¿Confirma el cambio de Proveedor para este documento?")))
        throw EAbort(QString());
    GetProveedores()->SelectByPKOrRaise(Variant(nuevo));
    m_proveedores->CheckProveedor();
}

void TpcEdicionDocumentosCompras::CopiarProveedor()
{
    const bool insertando = m_cab->GetState() == TDataSetState::Insert;
    try {
        TGuardaDocumento guarda(m_copiandoProveedor);
        GetProveedores()->SelectByPKOrRaise(CabCampo(QStringLiteral("ComProveedor"))->Value());
        CopiarDatosProveedorDocumentoCompra(*m_cab, *m_proveedores);
    } catch (...) {
        if (editando(*m_cab)) m_cab->Cancel();
        if (insertando) m_cab->Append();
        throw;
    }
    const int nuevo = CabCampo(QStringLiteral("ComProveedor"))->AsInteger();
    if (m_proveedorAnterior != 0 && m_proveedorAnterior != nuevo && !m_lin->IsEmpty()) {
        {
            TGuardaDocumento guarda(m_guardandoCabecera);
            m_cab->Post();
        }
        ActualizarLineas({kPasoTipoIVA, kPasoDtoProveedor});
    }
    m_proveedorAnterior = nuevo;
}

void TpcEdicionDocumentosCompras::AsignarCotizacion()
{
    TField* cotizacion = CabCampo(QStringLiteral("Cotizacion"));
    cotizacion->SetAsFloat(1);
    const QString moneda = CabCampo(QStringLiteral("Moneda"))->AsString().trimmed();
    if (moneda.isEmpty()) return;
    masters::TspGetCotizacionMoneda* cotizaciones = GetCotizaciones();
    cotizaciones->Moneda = moneda;
    cotizaciones->Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    cotizaciones->Execute();
    if (cotizaciones->Cotizacion != 0) cotizacion->SetAsFloat(cotizaciones->Cotizacion);
}

void TpcEdicionDocumentosCompras::CambiarRegimen()
{
    TField* declarar = CabCampo(QStringLiteral("IntrastatDeclarar"));
    if (CabCampo(QStringLiteral("RegimenIVA"))->AsInteger() == 4 && masters::RegistroEmpresaActiva().IntrastatCompras)
        declarar->SetAsInteger(1);
    else if (declarar->AsInteger() != 0)
        declarar->SetAsInteger(0);
    if (!m_recalculando && !m_copiandoProveedor) ActualizarLineas({kPasoTipoIVA});
}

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

void TpcEdicionDocumentosCompras::TextoNIF(TField* campo, const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        campo->Clear();
        return;
    }
    if (!ValidarNIFPais(CabCampo(QStringLiteral("TipoNIF"))->AsInteger(), CabCampo(QStringLiteral("ComPais"))->AsString(), texto))
        ConfirmFieldWarning(campo, QStringLiteral("no reconocido"), kPorDefectoNo);
    campo->SetAsString(StripToAlphanumeric(texto));
}

void TpcEdicionDocumentosCompras::EditarComentario()
{
    Guardar();
    if (!EditarTexto) return;
    TField* comentario = CabCampo(QStringLiteral("Comentario"));
    QString texto = comentario->AsString();
    if (!EditarTexto(comentario->DisplayLabel(), texto) || texto == comentario->AsString()) return;
    TGuardaDocumento guarda(m_forzado);
    m_cab->Edit();
    comentario->SetAsString(texto);
    m_cab->Post();
}

// ------------------------------------------------------------ every line

void TpcEdicionDocumentosCompras::RecalcularLineas(bool conPrecios)
{
    if (conPrecios) ActualizarLineas({kPasoTipoIVA, kPasoPrecios, kPasoDtoProveedor, kPasoAlmacen});
    else ActualizarLineas({kPasoTipoIVA, kPasoDtoProveedor, kPasoAlmacen});
}

void TpcEdicionDocumentosCompras::ActualizarLineas(const QList<int>& pasos)
{
    if (m_recalculando || m_copiandoProveedor || !m_lin->GetActive() || m_lin->IsEmpty()) return;
    TkxBusyStatus busy{QString()};
    // The header's change is stored first: every line stores it again.
    if (m_cab->GetState() == TDataSetState::Edit) {
        TGuardaDocumento guarda(m_guardandoCabecera);
        m_cab->Post();
    }
    TGuardaDocumento guarda(m_recalculando);
    TDisableControlsScope sinControles(m_lin->DataSet());
    const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
    try {
        for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
            m_lin->Edit();
            const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
            if (!producto.isEmpty()) CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
            for (int paso : pasos) {
                switch (paso) {
                case kPasoTipoIVA:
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
            CalcularLinea();
            m_lin->Post();
        }
    } catch (...) {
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
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() == 0) return;
    CambiarEstado(QStringLiteral("¿Confirma Retroceso?"), 0);
}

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
            Estado(QString());
            throw;
        }
    }
    if (!pedido.isEmpty()) Abrir(QStringLiteral("TqzPV202"), VariantList{Variant(kTipoDocPedidoCompra), Variant(pedido)}, false);
    Refrescar();
    Estado(QString());
}

void TpcEdicionDocumentosCompras::RecibirPedido()
{
    QString albaran;
    QDate fecha;
    if (!PedirAlbaranProveedor || !PedirAlbaranProveedor(albaran, fecha)) return;
    const QString pedido = CabCampo(QStringLiteral("Numero"))->AsString();
    QString nota;
    Estado(QStringLiteral("Recibir Pedido: ") + pedido);
    try {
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
    InsertarLineaEntre([this] { Refrescar(); });
}

} // namespace purchases
