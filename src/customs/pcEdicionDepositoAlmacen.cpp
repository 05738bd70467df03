// Construction of the deposit's editing component, the header's rules
// (numbering, a typed number, centre, customer, rate, the closed guard,
// closing and reopening), loading and navigation.
#include "customs/pcEdicionDepositoAlmacen.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/spAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/dmClientes.h"
#include "sales/salesOptions.h"

namespace customs {

const QString kTextoDepositoCerrado = QStringLiteral("Deposito Cerrado");
const QString kStockInsuficientePartida = QStringLiteral("Stock Insuficiente para la salida de la Partida: ");

// Creates the datasets before any handler is installed, since InstalarCabecera attaches to their
// fields. The lines hang from the header by Numero.
TpcEdicionDepositoAlmacen::TpcEdicionDepositoAlmacen(QObject* owner, TkxConnection* connection)
    : TpcEdicionStock(owner, connection)
{
    m_cab = CreateDataComponent<TdcDepositoAlmacenCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDepositoAlmacenLin>(this, m_connection);
    FijarDatos(m_cab, m_lin);
    m_lin->SetMasterDataSet(m_cab->DataSet());
    m_lin->SetMasterFields(QStringLiteral("Numero"));
    // A second header component looks up typed numbers, so that the search leaves the record being
    // edited in m_cab where it is.
    m_buscarCab = CreateDataComponent<TdcDepositoAlmacenCab>(this, m_connection);
    m_entradaLin = CreateDataComponent<TdcDepositoAlmacenLin>(this, m_connection);
    m_entradaLin->NoValidar = true;
    m_centros = CreateDataComponent<masters::TdcCentros>(this, m_connection);
    m_tiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, m_connection);
    m_clientes = CreateDataComponent<sales::TdcClientes>(this, m_connection);
    m_stockAlmacen = new TqzGetStockPartidaAlmacen(this, m_connection);
    m_stockPartida = new TqzGetStockPartida(this, m_connection);
    m_primeraEntrada = new TqzGetPrimeraEntradaPartida(this, m_connection);
    m_centroUsuario = Session().CurrentCentre;
    try {
        LeerCentroStock(m_centros, m_centroUsuario, false, m_serieCentro, m_almacenCentro);
    } catch (const EkxBase&) {
        // No centre: series 1 and no warehouse.
    }
    CrearVariables();
    InstalarCabecera();
    InstalarLineas();
}

TpcEdicionDepositoAlmacen::~TpcEdicionDepositoAlmacen() = default;

// A null MonedaDecimales falls back to the active company's decimals. The test is on null and not
// on 0, because a currency without decimals is a valid case.
int TpcEdicionDepositoAlmacen::Decimales() const
{
    const int d = CabCampo("MonedaDecimales")->AsInteger();
    return CabCampo("MonedaDecimales")->IsNull() ? masters::RegistroEmpresaActiva().Decimales : d;
}

// Every Estado other than kDepositoAbierto counts as closed. With no header open or an empty one
// the answer is false, so callers that need a record must check for it themselves.
bool TpcEdicionDepositoAlmacen::Cerrado() const
{
    return m_cab->GetActive() && !m_cab->IsEmpty() && CabCampo("Estado")->AsInteger() != kDepositoAbierto;
}

// ------------------------------------------------------------ header

void TpcEdicionDepositoAlmacen::InstalarCabecera()
{
    // The order matters: the central warehouse goes in first, then the user's centre, whose
    // OnChange replaces it when that centre has a warehouse of its own.
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) {
        const QString central = products::ProductsOptions().AlmacenCentral;
        if (!central.isEmpty()) CabCampo("Almacen")->SetAsString(central);
        if (!m_centroUsuario.isEmpty()) CabCampo("Centro")->SetAsString(m_centroUsuario);
        CabCampo("Serie")->SetAsInteger(m_serieCentro);
    };
    CabCampo("Numero")->OnChange = [this](TField*) { CambioNumero(); };
    // The number belongs to its series, so the series is fixed on an existing header and on a new
    // one that already holds a number. Code that changes the series must clear Numero first.
    CabCampo("Serie")->OnValidate = [this](TField*) {
        if (m_cab->GetState() == TDataSetState::Edit || !CabCampo("Numero")->AsString().trimmed().isEmpty())
            RaiseStop(QString::fromUtf8("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
    };
    // A SerieIVAExento of 0 means that no exempt series is set up; otherwise choosing that series
    // puts the header in regime 2.
    CabCampo("Serie")->OnChange = [this](TField* f) {
        const int exenta = sales::SalesOptions().SerieIVAExento;
        if (exenta != 0 && f->AsInteger() == exenta) CabCampo("RegimenIVA")->SetAsInteger(2);
    };
    // The series and warehouse read here are thrown away; OnChange reads them again to apply them.
    CabCampo("Centro")->OnValidate = [this](TField* f) {
        int serie = 1;
        QString almacen;
        LeerCentroStock(m_centros, f->AsString(), true, serie, almacen);
    };
    CabCampo("Centro")->OnChange = [this](TField* f) {
        int serie = 1;
        QString almacen;
        LeerCentroStock(m_centros, f->AsString(), false, serie, almacen);
        // Only a header being inserted takes the centre's series. Numero is cleared before Serie
        // is set, or the validation of Serie would refuse the change; CabBeforePost then draws a
        // number from the new series.
        if (m_cab->GetState() == TDataSetState::Insert && CabCampo("Serie")->AsInteger() != serie) {
            CabCampo("Numero")->Clear();
            CabCampo("Serie")->SetAsInteger(serie);
        }
        if (!almacen.isEmpty()) CabCampo("Almacen")->SetAsString(almacen);
    };
    // A null customer is accepted. Any other must exist, and its warnings are put to the user
    // before the value is taken and CopyClienteToCab runs.
    CabCampo("VenCliente")->OnValidate = [this](TField* f) {
        if (f->IsNull()) return;
        m_clientes->SelectByPKOrRaise(Variant(f->AsInteger()));
        m_clientes->ConfirmClienteWarnings();
    };
    CabCampo("VenCliente")->OnChange = [this](TField*) { CopyClienteToCab(); };
    CabCampo("FraCliente")->OnValidate = [this](TField* f) {
        if (!f->IsNull()) m_clientes->SelectByPKOrRaise(Variant(f->AsInteger()));
    };
    for (const char* nombre : {"Fecha", "Moneda"})
        CabCampo(nombre)->OnChange = [this](TField*) { CambioCotizacion(); };
    CabCampo("RegimenIVA")->OnChange = [this](TField*) { ReaplicarLineas(true); };
    CabCampo("Almacen")->OnChange = [this](TField*) { ReaplicarLineas(false); };

    TDataSet* ds = m_cab->DataSet();
    ds->BeforeEdit = [this](TDataSet*) { CabBeforeEdit(); };
    ds->BeforePost = [this](TDataSet*) { CabBeforePost(); };
    // EAbort stops the deletion without a message of its own. The lines go first through
    // kxDeleteDetail, and if it returns false the header stays.
    ds->BeforeDelete = [this](TDataSet*) {
        if (Cerrado()) {
            Beep();
            throw EAbort(QString());
        }
        if (!kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet())) throw EAbort(QString());
    };
    // CambioNumero cancels the header and then loads the lines itself, so its flag keeps
    // AfterCancel from loading them as well.
    const auto recargar = [this](TDataSet*) {
        if (!m_cambiandoNumero) LoadLineas();
    };
    ds->AfterInsert = recargar;
    ds->AfterCancel = recargar;
    ds->AfterDelete = recargar;
}

// Editing a closed deposit is stopped here, except while Retroceder holds m_reabriendo. Cerrar
// needs no such flag, because Estado is still open when it calls Edit.
void TpcEdicionDepositoAlmacen::CabBeforeEdit()
{
    if (Cerrado() && !m_reabriendo) {
        Info(kTextoDepositoCerrado);
        throw EAbort(QString());
    }
}

void TpcEdicionDepositoAlmacen::CabBeforePost()
{
    // The number is drawn at the post and not at the insert, so a new deposit that is cancelled
    // uses none up unless AsignarNumero was called earlier. A number typed by the user is kept.
    if (m_cab->GetState() == TDataSetState::Insert && CabCampo("Numero")->AsString().trimmed().isEmpty()) AsignarNumero();
}

void TpcEdicionDepositoAlmacen::AsignarNumero()
{
    TField* serie = CabCampo("Serie");
    if (serie->AsInteger() == 0) RaiseFieldError(serie, QStringLiteral("No puede quedarse sin rellenar."), CabCampo("Numero"));
    if (m_cab->GetState() != TDataSetState::Insert) return;
    // Without the flag, writing Numero would enter CambioNumero, which would look the new number
    // up as if the user had typed it.
    TBandera guarda(m_cambiandoNumero);
    CabCampo("Numero")->SetAsString(Contadores()->GetNextNumber(static_cast<uint8_t>(kContadorDepositos), serie->AsInteger(),
                                                                CabCampo("Fecha")->AsDateTime().date()));
}

// A typed number has two meanings. On a new header an unused number stays as the deposit's own,
// while one already in use drops the insertion and opens that deposit. On an existing header it is
// a search: the edit is cancelled, and either the deposit found is opened or the error is shown.
void TpcEdicionDepositoAlmacen::CambioNumero()
{
    if (m_cambiandoNumero) return;
    const QString numero = CabCampo("Numero")->AsString().trimmed();
    const TDataSetState estado = m_cab->GetState();
    if (estado == TDataSetState::Insert && numero.isEmpty()) return;
    const bool existe = !numero.isEmpty() && m_buscarCab->SelectByPK(Variant(numero));
    if (estado == TDataSetState::Insert && !existe) return;
    TBandera guarda(m_cambiandoNumero);
    m_cab->Cancel();
    if (!existe) {
        if (MostrarError) MostrarError(QStringLiteral("Numero Inexistente: ") + numero);
        else ShowError(QStringLiteral("Numero Inexistente: ") + numero);
        if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Numero"));
        // After Cancel the header is back on its earlier record, so the lines are read again for
        // that one.
        LoadLineas();
        return;
    }
    OpenDeposito(numero);
}

// Copies the customer's data over the header. The flag stops a second copy from starting inside
// this one, and the state is noted at the start because the end differs for new and existing
// deposits.
void TpcEdicionDepositoAlmacen::CopyClienteToCab()
{
    if (m_copiandoCliente || CabCampo("VenCliente")->IsNull()) return;
    TBandera guarda(m_copiandoCliente);
    const bool nuevo = m_cab->GetState() == TDataSetState::Insert;
    try {
        m_clientes->SelectByPKOrRaise(Variant(CabCampo("VenCliente")->AsInteger()));
        const auto cli = [this](const char* nombre) { return m_clientes->FieldByName(QString::fromLatin1(nombre)); };
        const std::pair<const char*, const char*> copias[] = {
            {"VenNombre", "Nombre"},       {"VenDirec1", "DirFiscal1"},    {"VenDirec2", "DirFiscal2"},
            {"VenCPostal", "CPostal"},     {"VenPoblacion", "Poblacion"},  {"VenEstado", "Estado"},
            {"VenPais", "Pais"},           {"VenResponsable", "Responsable"}, {"VenTelefono", "Telefono1"},
            {"Agente", "Vendedor"},        {"Moneda", "Moneda"},           {"FormaPago", "FormaPago"},
            {"CtaPago", "CtaPago"},        {"TipoFra", "TipoFra"},         {"AgrupaAlbaranes", "AgruparAlbaranes"}};
        for (const auto& [campo, origen] : copias) CabCampo(campo)->SetValue(cli(origen)->Value());
        const int exenta = sales::SalesOptions().SerieIVAExento;
        // The exempt series takes precedence over the customer's own VAT regime.
        CabCampo("RegimenIVA")->SetAsInteger(exenta != 0 && CabCampo("Serie")->AsInteger() == exenta
                                                 ? 2
                                                 : cli("RegimenIVA")->AsInteger());
        // A free field is copied only if the customer has it with a value, so an empty one does
        // not wipe what the header holds.
        for (const char* libre :
             {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
            if (m_clientes->DataSet()->FindField(QString::fromLatin1(libre)) && !cli(libre)->IsNull())
                CabCampo(libre)->SetValue(cli(libre)->Value());
        // FacturarA 0 means that the customer pays its own invoices. Customer 40 with 0 gives
        // FraCliente 40, and with 55 gives FraCliente 55; NIF is copied only when the customer is
        // its own payer.
        const int facturarA = cli("FacturarA")->AsInteger();
        CabCampo("FraCliente")->SetAsInteger(facturarA != 0 ? facturarA : CabCampo("VenCliente")->AsInteger());
        if (facturarA == CabCampo("VenCliente")->AsInteger()) CabCampo("NIF")->SetValue(cli("NIF")->Value());
        if (facturarA == 0) CabCampo("NIF")->SetValue(cli("NIF")->Value());
        // Only a new deposit moves to the customer's series, and 0 means that the customer has
        // none. Numero is cleared first, as the validation of Serie demands. Setting Serie comes
        // after RegimenIVA, so an exempt series still imposes regime 2.
        if (nuevo && cli("Serie")->AsInteger() != 0 && cli("Serie")->AsInteger() != CabCampo("Serie")->AsInteger()) {
            TBandera numero(m_cambiandoNumero);
            CabCampo("Numero")->Clear();
            CabCampo("Serie")->SetAsInteger(cli("Serie")->AsInteger());
        }
    } catch (...) {
        // A failure midway discards the whole insertion or edit, so a header with half a
        // customer's data is never left to be posted; the caller still gets the exception.
        m_cab->Cancel();
        throw;
    }
    // On a deposit that already has lines the change of customer is posted at once, so it can no
    // longer be cancelled, and then the lines are reapplied.
    if (!nuevo && m_lin->GetActive() && !m_lin->IsEmpty()) {
        m_cab->Post();
        ReaplicarLineas(true);
    }
}

// The rate is 1 without a currency, when none is found for the header's date, or when the one
// found is 0.
void TpcEdicionDepositoAlmacen::CambioCotizacion()
{
    const QString moneda = CabCampo("Moneda")->AsString().trimmed();
    double cotizacion = 1;
    if (!moneda.isEmpty()) {
        const std::optional<double> hallada =
            masters::GetCotizacionMoneda(*m_connection, moneda, CabCampo("Fecha")->AsDateTime().date());
        if (hallada && *hallada != 0) cotizacion = *hallada;
    }
    CabCampo("Cotizacion")->SetAsFloat(cotizacion);
}

bool TpcEdicionDepositoAlmacen::ConfirmarOpcion(const QString& pregunta, const QString& titulo)
{
    TkxOptionsRequest request;
    request.message = pregunta;
    request.caption = titulo;
    request.kind = TMsgDlgType::mtConfirmation;
    request.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
    request.optionIndex = 1;
    // The answer is the index of the option, so only "&Si", at 0, confirms; any other result
    // counts as a refusal.
    return AskOptions(request) == 0;
}

void TpcEdicionDepositoAlmacen::Cerrar()
{
    if (!m_cab->GetActive() || m_cab->IsEmpty() || Cerrado()) return;
    // Pending edits are posted before the question, so the checks read stored lines. They stay
    // posted even if the user answers no.
    PostPending();
    if (!ConfirmarOpcion(QString::fromUtf8("¿Confirma el Cierre del Deposito?"), QStringLiteral("Cerrar Deposito"))) return;
    const int cliente = CabCampo("VenCliente")->AsInteger();
    // All the entries are checked before Estado is touched, so a refusal changes nothing in the
    // header and leaves the cursor on the entry at fault. Exits are skipped, as their negative
    // units already count in the batch's stock.
    for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
        if (LinCampo("TipoMov")->AsInteger() != kEntrada) continue;
        if (LinCampo("Situacion")->AsInteger() != kRevisado)
            RaiseStop(QString::fromUtf8("No sera posible cerrar este deposito hasta que todas las entradas esten en situación ") +
                      QStringLiteral("Revisado"));
        const QString partida = LinCampo("Partida")->AsString();
        // The stock is the customer's batch over every warehouse, not just this deposit's lines.
        // An entry of 100 with exits of -60 and -40 gives 0 and passes; with the -60 alone it
        // gives 40 and the closing is refused.
        if (!m_stockPartida->Execute(CurrentCompany(), cliente, partida, LinCampo("Producto")->AsString()).IsZero())
            RaiseStop(QStringLiteral("No es posible cerrar este deposito porque el stock de la partida: ") + partida +
                      QStringLiteral(" no es cero."));
    }
    m_cab->Edit();
    CabCampo("Estado")->SetAsInteger(kDepositoCerrado);
    m_cab->Post();
}

void TpcEdicionDepositoAlmacen::Retroceder()
{
    if (!Cerrado()) return;
    PostPending();
    if (!ConfirmarOpcion(QString::fromUtf8("¿Confirma el Retroceso?"), QStringLiteral("Retroceder Deposito"))) return;
    // Raised before Edit, since CabBeforeEdit would abort it while Estado is still closed, and
    // lowered on leaving even if the post fails.
    TBandera guarda(m_reabriendo);
    m_cab->Edit();
    CabCampo("Estado")->SetAsInteger(kDepositoAbierto);
    m_cab->Post();
}

// ------------------------------------------------------------ loading and navigation

void TpcEdicionDepositoAlmacen::OpenDeposito(const QString& numero)
{
    // The header must be selected first, because LoadLineas takes Numero from it.
    m_cab->SelectByPK(Variant(numero));
    LoadLineas();
}

void TpcEdicionDepositoAlmacen::LoadLineas()
{
    m_lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VarArrayOf({CabCampo("Numero")->Value()}),
                       VarArrayOf({Variant(QStringLiteral("="))}));
    RecalcularSuma();
    if (!m_lin->IsEmpty()) m_lin->First();
    // No line has been edited yet: no product's figures.
    CifrasProducto(QString());
}

bool TpcEdicionDepositoAlmacen::Navigate(int direccion)
{
    // When the header cannot move, the lines on screen still belong to it and are not read again.
    if (!m_cab->Navigate(direccion)) {
        Beep();
        return false;
    }
    LoadLineas();
    return true;
}

void TpcEdicionDepositoAlmacen::PostPending()
{
    // The header goes first: a new one may get its Numero only in its own post, and the lines are
    // tied to it by that number.
    if (Editando(m_cab->DataSet())) m_cab->Post();
    if (Editando(m_lin->DataSet())) m_lin->Post();
}

void TpcEdicionDepositoAlmacen::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    // The header's question is given the number of lines that would go with it, 0 when they are
    // not open. Any other dataset is taken for the lines.
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->GetActive() ? m_lin->DataSet()->RecordCount() : 0, pregunta);
    else pregunta = QString::fromUtf8("¿Borrar Línea?");
}

void TpcEdicionDepositoAlmacen::InsertarLinea()
{
    // Inserting between lines needs a current line to start from, so an empty deposit does nothing
    // here, and neither does a closed one.
    if (Cerrado() || !m_lin->GetActive() || m_lin->IsEmpty()) return;
    PostPending();
    InsertLineBetween(LinCampo("Linea"), false);
}

} // namespace customs
