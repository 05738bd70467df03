// Construction of the delivery-note editing component, its data components
// created on first use, loading and navigation, the point-of-sale settings
// and the copy routines.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxMessages.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/qzBuscarDatosCentro.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"
#include "sales/pcCreditoClientes.h"
#include "sales/pcVisorTPV.h"
#include "sales/qzDesglosarBases.h"
#include "sales/salesEdicionCab_p.h"
#include "sales/salesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

namespace sales {

// Builds the working state behind one delivery note and moves that state from note to note. The
// constructor wires header, lines, helper objects and the totals record first, then installs the
// field and dataset rules that rely on them. Opening a note selects the header, reloads its lines
// by the header's number, resets the credit check and recalculates the totals. Less used data
// components are created when first asked for and then kept in their members. The screen is
// reached only through optional hooks, so the component also works with none set.
const QString kSinPermisoAccion = QStringLiteral("No tiene permiso para realizar esta acción");

// The order of the steps matters. Objects and the totals record exist before the rules are
// installed, so a rule that fires finds its members set. The point-of-sale settings are read
// before the display is created, since the display takes its state from them.
TpcEdicionAlbaranesVentas::TpcEdicionAlbaranesVentas(QObject* owner, TkxConnection* connection)
    : TkxProcedureComponent(owner)
{
    m_connection = connection ? connection : MainConnection();
    // 1. The header and its lines.
    m_cab = CreateDataComponent<TdcAlbaranesVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, m_connection);
    // Ties the lines to the header as a detail dataset, with Numero as the linking field.
    m_lin->SetMasterDataSet(m_cab->DataSet());
    m_lin->SetMasterFields(QStringLiteral("Numero"));
    // 2. Stock checker, VAT groups, customers, credit, totals.
    m_stock = new stock::TqzStock(this, m_connection);
    m_desglosarBases = new TqzDesglosarBasesAlbaran(this, m_connection);
    m_clientes = CreateDataComponent<TdcClientes>(this, m_connection);
    m_credito = new TcCreditoDisponibleCliente(this, m_connection);
    m_totales = std::make_unique<TTotalesFra>(m_connection);
    // 3. Products, the centre's defaults, the stock row.
    GetProductos();
    m_datosCentro = new TqzBuscarDatosCentro(this, m_connection);
    InicializarCentro();
    m_stocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    // 4. The totals record.
    CrearVariables();
    // 5. The rules: header, then lines. First the fields the user's rights
    // leave read-only in the controls.
    if (Session().UserLoggedIn && !Session().UserCanChangeCentre) {
        // The restriction needs both a logged-in user and the missing right. With nobody logged
        // in, centre and warehouse keep their normal input kind.
        GetFieldAnnex(CabCampo(QStringLiteral("Centro")))->InputKind = 1;
        GetFieldAnnex(LinCampo(QStringLiteral("Almacen")))->InputKind = 1;
    }
    if (!PuedeCambiarPrecios()) salesPreciosSoloLectura(*m_lin);
    GetFieldAnnex(LinCampo(QStringLiteral("CodEAN")))->LookupModule = QStringLiteral("TqzPR010");
    InstalarEventosCabecera();
    InstalarReglasLineas();
    InstalarReglasPrecios();
    InstalarReglasMedidas();
    InstalarBotonesLineas();
    InstalarEventosLineas();
    // 6. The point-of-sale settings and the pole display.
    AplicarOpcionesTPV();
    m_visor = new TVE302Visor(this, m_connection);
    // AplicarOpcionesTPV ran while m_visor was still null and could only store the setting, so it
    // is passed on here.
    m_visor->SetActivo(m_visorActivo);
}

// Defaulted here and not in the header, because m_totales is a unique_ptr to a type the header
// only forward-declares. Deleting it needs the full definition, which this file includes.
TpcEdicionAlbaranesVentas::~TpcEdicionAlbaranesVentas() = default;

void TpcEdicionAlbaranesVentas::CrearVariables()
{
    auto* variables = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    variables->Initialize();
    struct TVariable {
        const char* Nombre;
        const char* Etiqueta;
        // A pointer to member, not a format text. The static table is built once, but each
        // component reads the formats of the company active when it is constructed.
        QString masters::TqzRegistroEmpresaActiva::*Formato;
    };
    using R = masters::TqzRegistroEmpresaActiva;
    static const TVariable kVariables[] = {
        {"SumaImportes", "Suma Importes", &R::FmtMoneda},
        {"SumaSuplidos", "Suma Suplidos", &R::FmtMoneda},
        {"ImporteIVA", "Importe IVA", &R::FmtMoneda},
        {"TotalAlbaranConIVA", "Total Albarán Con IVA", &R::FmtMoneda},
        {"CosteTotal", "Coste Total", &R::FmtPrecioCoste},
        {"MargenTotal", "Margen Total", &R::FmtMargen},
        {"BeneficioTotal", "Beneficio Total", &R::FmtMoneda},
    };
    // The fields are all added before the dataset is opened; the second loop then only sets their
    // labels and formats.
    for (const TVariable& v : kVariables) variables->AddBCDField(QString::fromLatin1(v.Nombre));
    m_variables = variables->DataSet();
    for (const TVariable& v : kVariables) {
        TField* f = m_variables->FieldByName(QString::fromLatin1(v.Nombre));
        // The labels hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, so Latin-1 is enough for them.
        f->SetDisplayLabel(QString::fromUtf8(v.Etiqueta));
        f->SetDisplayFormat(masters::RegistroEmpresaActiva().*(v.Formato));
    }
    m_variables->Open();
    // Leaves one record in insert state. Variable and SetVariable work on that record without an
    // Append or Edit of their own, so it has to stay the current one.
    m_variables->Append();
}

Money TpcEdicionAlbaranesVentas::Variable(const QString& nombre) const
{
    return m_variables->FieldByName(nombre)->AsCurrency();
}

// The name has to be one of those in kVariables; these are the only fields the record has.
void TpcEdicionAlbaranesVentas::SetVariable(const QString& nombre, Money valor)
{
    m_variables->FieldByName(nombre)->SetAsCurrency(valor);
}

// An unset hook means no action. The same holds for Guardar and Abrir, so rules can call the three
// without testing for a screen.
void TpcEdicionAlbaranesVentas::Info(const QString& texto) const
{
    if (MostrarInfo) MostrarInfo(texto);
}

void TpcEdicionAlbaranesVentas::Guardar() const
{
    if (GuardarVentana) GuardarVentana();
}

void TpcEdicionAlbaranesVentas::Abrir(const QString& clase, const Variant& valor, bool modal) const
{
    if (AbrirModulo) AbrirModulo(clase, valor, modal);
}

TField* TpcEdicionAlbaranesVentas::CabCampo(const QString& campo) const
{
    return m_cab->DataSet()->FieldByName(campo);
}

TField* TpcEdicionAlbaranesVentas::LinCampo(const QString& campo) const
{
    return m_lin->DataSet()->FieldByName(campo);
}

// ------------------------------------------------- data components on first use

template <typename T>
static T* albPrimerUso(T*& miembro, QObject* owner, TkxConnection* connection)
{
    // The member is taken by reference, so the new component is stored in it and later calls
    // return the same object. The owner passed in is the editing component.
    if (!miembro) miembro = CreateDataComponent<T>(owner, connection);
    return miembro;
}

// Needs no creation test, because the constructor has already made this one.
TdcClientes* TpcEdicionAlbaranesVentas::GetClientes() { return m_clientes; }
TdcClientesDirEnvio* TpcEdicionAlbaranesVentas::GetDirEnvio() { return albPrimerUso(m_dirEnvio, this, m_connection); }
TdcVendedores* TpcEdicionAlbaranesVentas::GetVendedores() { return albPrimerUso(m_vendedores, this, m_connection); }
masters::TdcMonedas* TpcEdicionAlbaranesVentas::GetMonedas() { return albPrimerUso(m_monedas, this, m_connection); }
masters::TdcTiposIVA* TpcEdicionAlbaranesVentas::GetTiposIVA() { return albPrimerUso(m_tiposIVA, this, m_connection); }
masters::TdcTiposIRPF* TpcEdicionAlbaranesVentas::GetTiposIRPF() { return albPrimerUso(m_tiposIRPF, this, m_connection); }
masters::TdcProyectos* TpcEdicionAlbaranesVentas::GetProyectos() { return albPrimerUso(m_proyectos, this, m_connection); }
masters::TdcCodigosPostales* TpcEdicionAlbaranesVentas::GetCodigosPostales()
{
    return albPrimerUso(m_codigosPostales, this, m_connection);
}
masters::TdcContadores* TpcEdicionAlbaranesVentas::GetContadores() { return albPrimerUso(m_contadores, this, m_connection); }
masters::TspGetCotizacionMoneda* TpcEdicionAlbaranesVentas::GetCotizaciones()
{
    // Creates the object with plain new instead of CreateDataComponent, so it cannot share
    // albPrimerUso and repeats its test.
    if (!m_cotizaciones) m_cotizaciones = new masters::TspGetCotizacionMoneda(this, m_connection);
    return m_cotizaciones;
}
products::TdcProductos* TpcEdicionAlbaranesVentas::GetProductos() { return albPrimerUso(m_productos, this, m_connection); }
products::TdcProductosUnidadesMed* TpcEdicionAlbaranesVentas::GetUnidadesMed()
{
    return albPrimerUso(m_unidadesMed, this, m_connection);
}
TdcAlbaranesVentasLinComponentes* TpcEdicionAlbaranesVentas::GetComponentes()
{
    return albPrimerUso(m_componentes, this, m_connection);
}
// A second header component, separate from m_cab, so a selection made through it leaves the note
// being edited in place.
TdcAlbaranesVentasCab* TpcEdicionAlbaranesVentas::GetCabBusqueda() { return albPrimerUso(m_cabBusqueda, this, m_connection); }

// ------------------------------------------------------- loading and navigation

void TpcEdicionAlbaranesVentas::AbrirAlbaran(const Variant& clave)
{
    Variant numero = clave;
    Variant linea;
    if (clave.IsArray()) {
        const VariantList lista = clave.ToArray();
        numero = lista.isEmpty() ? Variant() : lista.first();
        if (lista.size() > 1) linea = lista.at(1);
    }
    m_cab->SelectByPK(numero);
    // The number comes from the header just selected, not from the argument, so lines and header
    // belong together.
    CargarLineas(CabCampo(QStringLiteral("Numero"))->Value());
    if (!linea.IsEmpty()) {
        m_lin->DataSet()->Locate(QStringLiteral("Linea"), linea);
        try {
            // The empty text asks for the first column. Focus is a convenience: an exception from
            // the screen's hook is swallowed because the note is already loaded.
            if (EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
        } catch (...) {
        }
    }
}

// Each load of a note's lines passes through here. The totals come last because they have to
// reflect the new lines, and the credit helper is reset so that nothing it holds from the previous
// note carries over.
void TpcEdicionAlbaranesVentas::CargarLineas(const Variant& numero)
{
    m_lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), numero, Variant(QStringLiteral("=")));
    m_credito->Reset();
    CalcularTotales();
}

void TpcEdicionAlbaranesVentas::CargarAlbaranActual() { CargarLineas(CabCampo(QStringLiteral("Numero"))->Value()); }

void TpcEdicionAlbaranesVentas::Refrescar()
{
    // Read before the reload, which replaces the rows and loses the current position.
    const Variant linea = LinCampo(QStringLiteral("Linea"))->Value();
    m_lin->DisableControls();
    try {
        AbrirAlbaran(m_cab->GetPKValues());
        // Searches again from the first row for the remembered line number. If that line is no
        // longer there, the loop ends at the end of the dataset.
        m_lin->First();
        while (!m_lin->Eof() && LinCampo(QStringLiteral("Linea"))->Value() != linea) m_lin->Next();
    } catch (...) {
        // Every DisableControls needs its EnableControls, so a failed reload restores the controls
        // before the error passes on.
        m_lin->EnableControls();
        throw;
    }
    m_lin->EnableControls();
}

bool TpcEdicionAlbaranesVentas::LocalizarLinea(int linea)
{
    m_lin->First();
    while (!m_lin->Eof()) {
        if (LinCampo(QStringLiteral("Linea"))->AsInteger() == linea) return true;
        m_lin->Next();
    }
    return false;
}

void TpcEdicionAlbaranesVentas::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    // Both calls come before the question is built, so an exception from either stops the deletion
    // before the user is asked.
    m_lin->RepostMaster();
    CheckModificable();
    // The header's question is built from the number of loaded lines. For a dataset that is
    // neither header nor lines, the text stays as the caller passed it.
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

bool TpcEdicionAlbaranesVentas::AsignarAutomaticoActivo() const { return m_cab->GetState() == TDataSetState::Insert; }

// Can be called again after the settings change: it rereads them all and updates a display that
// already exists.
void TpcEdicionAlbaranesVentas::AplicarOpcionesTPV()
{
    const TOpcionesTPV opciones = TOpcionesTPV::Leer(m_connection);
    m_vendedorObligatorio = opciones.VendedorObligatorio;
    m_caja = opciones.Caja.trimmed();
    // A blank desk falls back to CENTRAL. A setting of two spaces trims to nothing and becomes
    // CENTRAL, while " 02 " becomes "02".
    if (m_caja.isEmpty()) m_caja = QStringLiteral("CENTRAL");
    m_modoRapido = opciones.ModoRapido;
    m_impresoraTicketsDefinida = !opciones.ImpresoraTickets.isEmpty();
    m_visorActivo = opciones.VisorActivo;
    // Null only during construction, when the constructor sets the display's state itself.
    if (m_visor) m_visor->SetActivo(m_visorActivo);
}

// Switches off the display but leaves m_visorActivo alone, so VisorActivo still reports the
// setting and a later AplicarOpcionesTPV can switch the display on again.
void TpcEdicionAlbaranesVentas::CerrarVisor()
{
    if (m_visor) m_visor->SetActivo(false);
}

// ------------------------------------------------------------- copy routines

void FillAlbaranCabFromCliente(TdcAlbaranesVentasCab& cab, TdcClientes& cliente)
{
    // The constant selects the delivery-note variant of the shared customer fill.
    salesFillCabFromCliente(cab, cliente, kRellenoClienteAlbaran);
}

void FillAlbaranEnvioFromDirEnvio(TdcAlbaranesVentasCab& cab, TdcClientes& cliente, TdcClientesDirEnvio& dirEnvio)
{
    salesFillEnvioFromDirEnvio(cab, cliente, dirEnvio);
}

void FillAlbaranLinFromProducto(TdcAlbaranesVentasLin& lin, products::TdcProductos& producto)
{
    salesFillLinFromProducto(lin, producto);
}

void AssignTipoIVAAlbaranLin(TdcAlbaranesVentasCab& cab, TdcAlbaranesVentasLin& lin, products::TdcProductos& producto)
{
    salesAssignTipoIVALin(cab, lin, producto);
}

void AssignIVAREAlbaranLin(TdcAlbaranesVentasCab& cab, TdcAlbaranesVentasLin& lin, masters::TdcTiposIVA& tiposIVA)
{
    salesAssignIVARELin(cab, lin, tiposIVA);
}

// Takes pointers where the other copy routines take references, and hands both on without a null
// test.
void FillAlbaranCabFromProyecto(masters::TdcProyectos* proyectos, TdcAlbaranesVentasCab* cab)
{
    salesFillCabFromProyecto(proyectos, cab);
}

} // namespace sales
