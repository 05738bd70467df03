/*
 * Keeps customers and the tables that hang from them: delivery addresses, bank accounts, notes,
 * links, discounts, special prices and contacts, with the lookup lists that offer them. Field
 * tables describe titles, options and lookups, and each component applies its own in DefineFields.
 * Saving or deleting a customer, or touching its address \"1\", is passed on through
 * ClienteSyncLink after the local change is done, so a failure there is shown and undoes nothing.
 * Bank accounts also number the uses of their mandate. The lists named as text in the field tables
 * are registered at the end by RegisterClientes.
 */
#include "sales/dmClientes.h"

#include "accounting/accountingCodes.h"
#include "framework/data/kxAvisoNotas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "products/qmProductos.h"
#include "sales/qmClientes.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"

namespace sales {

namespace {

using masters::TCampo;
// The option words of the field tables below.
constexpr unsigned Required = masters::kRequerido, Code = masters::kCodigo, Upper = masters::kMayusculas,
                   NullBlank = masters::kNuloSiVacio, Words = masters::kPalabras, SiNo = masters::kSiNo,
                   KeyWithCodigo = masters::kClaveConCodigo, Hidden = masters::kOculto, ReadOnly = masters::kSoloLectura,
                   NewOnly = masters::kSoloNuevo, LeftAligned = masters::kIzquierda, Positive = masters::kPositivo;

// Lets a component write its field table in place as a braced list. That list lives just for the
// duration of the call, while the texts it points to are literals and stay valid.
void ApplyAll(TkxDataComponent& dc, std::initializer_list<TCampo> campos) { masters::AplicarCampos(dc, campos); }

// The options are joined into the field's display format, and the record stores the position of
// the chosen one, counted from 0. With {Activo, Baja}, 0 is Activo and 1 is Baja. Inserting or
// reordering options changes the meaning of records already stored; add new ones at the end.
void SetOptions(TkxDataComponent& dc, const char* name, const QStringList& options)
{
    dc.FieldByName(QString::fromLatin1(name))->SetDisplayFormat(JoinOptions(options));
}

// The ranges the whole-number fields accept.
struct TRango {
    // Field name as in the table; CheckRangos looks it up with FieldByName.
    const char* name;
    qint64 min, max;
};
// For fields with an option list the upper bound is the last position of that list: 13 telephone
// kinds give 0 to 12, a blank plus 26 letters give Serie 0 to 26, nine VAT regimes give 0 to 8. A
// new option needs its bound raised here, or the customer will not save.
const TRango kRangos[] = {{"DiaPago1", 0, 31}, {"DiaPago2", 0, 31},  {"DiaPago3", 0, 31},
                          {"CopiasAlb", 0, 99},      {"CopiasFra", 0, 99}, {"Prorroga", 0, 365}, {"TTelefono3", 0, 12},
                          {"Estatus", 0, 1},         {"RegimenIVA", 0, 8}, {"TipoFra", 0, 5},    {"AgruparAlbaranes", 0, 2},
                          {"Serie", 0, 26},          {"TipoNIF", 0, 7},    {"TipoFiscal", 0, 2}, {"TipoResidenciaFiscal", 0, 2},
                          {"eFacturaTipo", 0, 2},    {"TipoCarnetManipulador", 0, 4}};

// The field error of a value outside its range.
void CheckRangos(const TkxDataComponent& dc, const TField* key)
{
    for (const TRango& r : kRangos) {
        const TField* f = dc.FieldByName(QString::fromLatin1(r.name));
        // An empty field is not out of range; whether it may be empty is a matter for the Required
        // option.
        if (f->IsNull()) continue;
        const qint64 v = f->AsLargeInt();
        // Both bounds are allowed values: DiaPago1 takes 0 and 31, while 32 raises an error that
        // quotes 32 and the range 0 to 31.
        if (v < r.min || v > r.max)
            RaiseFieldError(f, QStringLiteral("%1 no es un valor válido. El rango permitido es de %2 a %3").arg(v).arg(r.min).arg(r.max), key);
    }
}

const QString kCodigo = QStringLiteral("Codigo");
const QString kCRLF = QStringLiteral("\r\n");

// The position in this list is what TTelefono3 stores, for customers and for delivery addresses
// alike. New records start at 6, Móvil, so that entry has to stay seventh.
QStringList TiposTelefono()
{
    return {QStringLiteral("Teléfono Principal"), QStringLiteral("Trabajo"), QStringLiteral("Particular"),
            QStringLiteral("Voz"),                QStringLiteral("Fax"),     QStringLiteral("Mensajes"),
            QStringLiteral("Móvil"),              QStringLiteral("Localizador (Pager)"), QStringLiteral("BBS"),
            QStringLiteral("Modem"),              QStringLiteral("Coche"),   QStringLiteral("RDSI"),
            QStringLiteral("Video")};
}

// Columns after the title are the options, the display width, the lookup list, the window to open
// and the name of a company format. DirEnvio and CtaPago carry KeyWithCodigo because their codes
// are unique just within one customer: their lists read the customer from the first part of the
// key. The LibreXxx fields have no title here, since DefineFields takes it from the sales options.
const TCampo kClientes[] = {
    {"Codigo", "Código Cliente", Required | Positive, -1, nullptr, "TqzVE010"},
    {"Nombre", "Nombre Comercial", Required | Words, 35},
    {"NombreFiscal", "Nombre Fiscal", Words, 30},
    {"Alias", "Alias", Words, 20},
    {"Responsable", "Responsable", Words, 20},
    {"Estatus", "Estatus", LeftAligned, 12},
    {"FacturarA", "Facturar a", Required, -1, nullptr, "TqzVE010"},
    {"Categoria", "Categoría", Code | NullBlank, -1, "TluClientesCategorias"},
    {"Actividad", "Actividad", Code | NullBlank, -1, "TluActividades"},
    {"CuentaContable", "Cta.Contable", Code | NullBlank, 10, nullptr, "TqzZEV512C"},
    {"NIF", nullptr, Code},
    {"DirFiscal1", "Dirección Fiscal"},
    {"DirFiscal2", "Dirección Fiscal 2ª Línea"},
    {"Poblacion", "Población", 0, 20},
    {"CPostal", "Código Postal", 0, -1, nullptr, "TqzGN039B"},
    {"Estado", "Provincia", Code | NullBlank},
    {"Pais", "País", Code | NullBlank, -1, "TluPaises"},
    {"DireccionPostal", "Dirección Postal", 0, 50},
    {"Idioma", "Idioma", Code | NullBlank, -1, "TluIdiomas"},
    {"DirEnvio", "Dirección Envio", Code | NullBlank | KeyWithCodigo, -1, "TluClientesDirEnvio"},
    {"CtaPago", "Cód. Domiciliación", Code | NullBlank | KeyWithCodigo, -1, "TluClientesCtaPago"},
    {"Telefono1", "Teléfono 1", 0, 12},
    {"Telefono2", "Teléfono 2", 0, 12},
    {"Telefono3", "Teléfono 3", 0, 12},
    {"TTelefono3", "Tipo Telf. 3", LeftAligned, 10},
    {"Fax", "Fax", 0, 12},
    {"EMail1", "EMail"},
    {"EMail2", "EMail Facturación"},
    {"PaginaWeb", "Internet"},
    {"MensajeAviso", "Mensaje Aviso", 0, 60},
    {"Comentario", nullptr, 0, 60},
    {"FormaPago", "Forma Pago", Required | Code | NullBlank, -1, "TluFormasPago"},
    {"RegimenIVA", "Régimen IVA"},
    {"DiaPago1", "Día Pago 1"},
    {"DiaPago2", "Día Pago 2"},
    {"DiaPago3", "Día Pago 3"},
    {"LimiteCredito", "Límite Crédito", 0, -1, nullptr, nullptr, "FmtMoneda"},
    {"CodigoCYC", "Código CyC", Code},
    {"Vendedor", "Vendedor", Code | NullBlank, -1, "TluVendedores"},
    {"Tarifa", "Tarifa", Code | NullBlank, -1, "TluTarifas"},
    {"GrupoContable", "Grupo Contable", Code | NullBlank, -1, "TluGruposContablesNegocio"},
    {"Dto", "% Dto. General", 0, -1, nullptr, nullptr, "FmtDtos"},
    {"TipoFra", "Tipo Facturación"},
    {"AgruparAlbaranes", "Agrupa Albaranes"},
    {"CopiasAlb", "Copias Albarán", 0, -1, nullptr, nullptr, "FmtEntero"},
    {"CopiasFra", "Copias Factura", 0, -1, nullptr, nullptr, "FmtEntero"},
    {"FormatoDocumentos", "Formato Documentos", Code | NullBlank, -1, "TluFormatosDocumentosCab"},
    {"Transportista", "Transportista", Code | NullBlank, -1, "TluTransportistas"},
    {"Portes", "Portes", Code | NullBlank, -1, "TluPortes"},
    {"IncotermsCodigo", "Incoterms", Code | NullBlank, -1, "TluIncoterms"},
    {"IncotermsPoblacion", "Incoterms (Población)", NullBlank},
    {"IntrastatNaturaleza", "Intrastat - Naturaleza Transacción", Code | NullBlank, -1, "TluIntrastatNaturalezaTransaccion"},
    {"IntrastatModoTransporte", "Intrastat - Modo Transporte", Code | NullBlank, -1, "TluIntrastatModoTransporte"},
    {"IntrastatPuerto", "Intrastat - Cód. Puerto", Code | NullBlank, -1, "TluIntrastatPuerto"},
    {"Ruta", "Ruta", Code | NullBlank, -1, "TluRutas"},
    {"OrdenReparto", "Orden Reparto"},
    {"HorarioReparto", "Horario Reparto", NullBlank},
    {"Zona", "Zona", Code | NullBlank, -1, "TluZonas"},
    {"Vacaciones", "Vacaciones"},
    {"Prorroga", "Dias Prorroga Recibos", 0, -1, nullptr, nullptr, "FmtEntero"},
    {"Serie", "Serie", LeftAligned, 3},
    {"Aniversario", nullptr},
    {"Moneda", "Moneda", LeftAligned | Code | NullBlank, 20, "TluMonedas"},
    {"Bloqueado", "Bloqueado", SiNo},
    {"PermiteDtoCant", "Permite Dto. por Cant.", SiNo},
    {"PermiteDtoCategoria", "Permite Dto. Categoria", SiNo},
    {"PermiteComision", "Permite Comisión", SiNo},
    {"AlmacenTPV", "Almacen TPV", Code | NullBlank, -1, "TluAlmacenes"},
    {"EnviarATPV", "Enviar a TPV", SiNo},
    {"SuCodigo", "Su Codigo"},
    {"ValorarAlbaran", "Valorar Albarán", SiNo},
    {"CentralCompras", "Central Compra", Code | NullBlank, -1, "TluCentralesCompra"},
    {"EDI_Pide", "EDI - Quien Pide"},
    {"EDI_Recibe", "EDI - Quien Recibe"},
    {"EDI_Factura", "EDI - Quien Factura"},
    {"PartidaContable", "Centro Contable", Code | NullBlank, 10, nullptr, "TqzZEV582"},
    {"Contrasenya", "Contraseña", NullBlank | Hidden | ReadOnly, 10},
    {"TextoFijoEnDocumentos", "Texto Fijo en Documentos"},
    {"TipoIRPF", "Tipo IRPF", Code | NullBlank, -1, "TluTiposIRPF"},
    {"TipoNIF", "Tipo Identificación Fiscal", LeftAligned, 12},
    {"TipoFiscal", "Tipo Fiscal", LeftAligned, 12},
    {"TipoResidenciaFiscal", "Tipo Residencia Fiscal", LeftAligned, 12},
    {"eFacturaTipo", "Tipo eFactura", LeftAligned, 12},
    {"eFacturaCAFiscal", "eFactura Centro Adm. Fiscal", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {"eFacturaCAReceptor", "eFactura Centro Adm. Receptor", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {"eFacturaCAPagador", "eFactura Centro Adm. Pagador", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {"eFacturaCAComprador", "eFactura Centro Adm. Comprador", Code | NullBlank, -1, "TluCentrosAdministrativos"},
    {"PersonaFisicaNombre", "Persona Física Nombre"},
    {"PersonaFisicaApellido1", "Persona Física Apellido 1"},
    {"PersonaFisicaApellido2", "Persona Física Apellido 2"},
    {"TipoCarnetManipulador", "Tipo Carnet Manipulador"},
    {"NoCarnetManipulador", "Nº Carnet Manipulador", Code | NullBlank},
    {"RecargoEnergetico", "Recargo Energético"},
    {"AplicarIPV", "Aplicar Impto. Especial (RAEE/IBEE/PV, ...)", SiNo},
    {"RGPD_RD_AutorizaTratamiento", "Autoriza Tratamiento (RGPD - RD)", SiNo | NullBlank},
    {"RGPD_RD_AutorizaTratamientoFecha", "Fecha Autoriza Tratamiento (RGPD - RD)"},
    {"RGPD_RD_EnvioPublicidad", "Autoriza Envío Publicidad (RGPD - RD)", SiNo | NullBlank},
    {"RGPD_RD_EnvioPublicidadFecha", "Fecha Autoriza Envío Publicidad (RGPD - RD)"},
    {"RGPD_RD_CesionDatos", "Autoriza Cesión Datos (RGPD - RD)", SiNo | NullBlank},
    {"RGPD_RD_CesionDatosFecha", "Fecha Autoriza Cesión Datos (RGPD - RD)"},
    {"RGPD_RD_TransferenciasInternacionales", "Acepta Transfer. Internal. (RGPD - RD)", SiNo},
    {"RGPD_RD_TransferenciasInternacionalesFecha", "Fecha Acepta Transfer. Internal. (RGPD - RD)"},
    {"RGPD_RD_Comentario", "Comentario Consentimiento (RGPD - RD)"},
    {"RGPD_RD_FechaSolicitud", "Fecha Solicitud Consentimiento (RGPD - RD)"},
    {"RGPD_RD_FechaRecepcionSolicitud", "Fecha Recepción Consentimiento (RGPD - RD)"},
    {"RGPD_DS_Motivo", "Motivo Petición Supresión (RGPD - DS)"},
    {"RGPD_DS_FechaRecepcion", "Fecha Recepción Petición Supresión (RGPD - DS)"},
    {"RGPD_DS_FechaActivacion", "Fecha Activacion Supresión (RGPD - DS)"},
    {"eCommerceId", "eCommerce Id"},
    {"Operador", "Actualizado por", ReadOnly, -1, "TluUsuarios"},
    {"FechaAlta", "Fecha Alta", NewOnly},
    {"Actualizado", "Actualizado", ReadOnly},
    {"LibreClave1", nullptr, Code | NullBlank, -1, "TluCTC_Cliente1"},
    {"LibreClave2", nullptr, Code | NullBlank, -1, "TluCTC_Cliente2"},
    {"LibreTexto1", nullptr},
    {"LibreTexto2", nullptr},
    {"LibreFecha1", nullptr},
    {"LibreEntero1", nullptr},
    {"LibreNumerico1", nullptr},
};

// The consents and their dates, in the order they are checked.
const std::pair<const char*, const char*> kConsentimientos[] = {
    {"RGPD_RD_AutorizaTratamiento", "RGPD_RD_AutorizaTratamientoFecha"},
    {"RGPD_RD_EnvioPublicidad", "RGPD_RD_EnvioPublicidadFecha"},
    {"RGPD_RD_CesionDatos", "RGPD_RD_CesionDatosFecha"},
    {"RGPD_RD_TransferenciasInternacionales", "RGPD_RD_TransferenciasInternacionalesFecha"},
};

// A new record shows the whole numbers its table gives columns left out,
// so that what it holds is what the database keeps.
void FillDeclaredDefaults(TkxDataComponent& dc)
{
    // A default counts only when its whole text reads as an integer, so a quoted text or a decimal
    // such as 1.5 is skipped. Fields that already hold a value are left alone, and columns without
    // a field in the component are passed over.
    for (const TkxColumnDecl& c : dc.Table()->Columns) {
        bool number = false;
        const int value = c.Default.toInt(&number);
        TField* f = dc.FindField(c.Name);
        if (number && f && f->IsNull()) f->SetAsInteger(value);
    }
}

bool Editing(const TkxDataComponent& dc)
{
    return dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert;
}

// A validity period: refused only when both bounds are set and the start
// is later than the end.
void CheckPeriodo(const TkxDataComponent& dc)
{
    const TField* inicio = dc.FieldByName(QStringLiteral("FechaInicio"));
    const TField* fin = dc.FieldByName(QStringLiteral("FechaFin"));
    if (inicio->IsNull() || fin->IsNull()) return;
    // Equal dates pass, so a period of a single day is valid.
    if (inicio->AsDateTime() > fin->AsDateTime())
        dc.RaiseError(u'"' + fin->DisplayLabel() + QStringLiteral("\" inferior a \"") + inicio->DisplayLabel() + u'"');
}

// Common to the tables that carry a tariff, a validity period and three discounts; the table must
// have Tarifa, FechaInicio, FechaFin and Dto1 to Dto3. The label is a prefix to which the number
// is added: \"Dto. \" becomes \"Dto. 1\", \"Dto. 2\" and \"Dto. 3\".
void DecorateDtos(TkxDataComponent& dc, const char* dtoLabel)
{
    ApplyAll(dc, {{"Tarifa", "Tarifa", Code | NullBlank, -1, "TluTarifas"}, {"FechaInicio", "Fecha Inicio"}, {"FechaFin", "Fecha Fin"}});
    for (int n = 1; n <= 3; ++n) {
        TField* dto = dc.FieldByName(QStringLiteral("Dto%1").arg(n));
        dto->SetDisplayLabel(QString::fromUtf8(dtoLabel) + QString::number(n));
        const QString format = masters::FormatoEmpresa(QStringLiteral("FmtDtos"));
        if (!format.isEmpty()) dto->SetDisplayFormat(format);
    }
}

// Adds a text field that exists in the component and not in the table; the component's
// OnCalcFields has to fill it. A negative width leaves the display width as it is.
TField* Calculated(TkxDataComponent& dc, const char* name, int size, const QString& label, int width = -1)
{
    TField* f = dc.AddField(QString::fromLatin1(name), TFieldType::String, size);
    f->SetDisplayLabel(label);
    if (width >= 0) f->SetDisplayWidth(width);
    return f;
}

// Gives the list constructors a value of the exact factory type from a plain pointer to Make<T>.
TkxDataComponentLookUpList::TComponentFactory LookupFactory(TkxDataComponent* (*make)(QObject*, TkxConnection*))
{
    return make;
}

// One creation function per component class, with the signature the lists expect; the list
// supplies the owner and the connection.
template <class T>
TkxDataComponent* Make(QObject* owner, TkxConnection* connection)
{
    return CreateDataComponent<T>(owner, connection);
}

// The first element of the lookup key of a list (the customer).
Variant FirstKey(const TkxLookUpList& list)
{
    // For a field that shares its key with the customer, the key is a pair such as customer 25 and
    // code \"2\", and the result is 25. A key without elements is returned whole, so a list opened
    // with the bare customer works too.
    Variant key;
    list.GetLookupKey(key);
    const VariantList values = key.Elements();
    return values.isEmpty() ? key : values.first();
}

} // namespace

// Descendants call this first and then write their own starting values, which therefore win over
// the defaults declared in the table.
void TdcConDefectos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FillDeclaredDefaults(*this);
}

// ------------------------------------------------------------ customers

namespace {

// Pushes a customer to the shop when it takes customers at once: saved
// (save) or deleted. An error shows and the local change stays.
void PushCliente(TkxConnection* connection, int codigo, bool save)
{
    // The link is looked up at each push, so functions installed or changed while the program runs
    // take effect at once.
    const TClienteSyncLink& link = ClienteSyncLink();
    const auto& push = save ? link.Save : link.Delete;
    // Three cases end here quietly: no function installed for this operation, no OnLine function,
    // or OnLine answering false. The order matters, because calling an empty std::function throws.
    if (!push || !link.OnLine || !link.OnLine()) return;
    TkxBusyStatus busy(save ? QStringLiteral("Guardando cambios cliente en vumo...") : QStringLiteral("Borrando cliente en vumo..."));
    // By now the local record is already saved or deleted. Letting the error out would make a
    // finished operation look failed to the code that posted it, so framework errors turn into a
    // message; other exception types still go up.
    try {
        push(connection, codigo);
    } catch (const EkxBase& e) {
        ShowError((save ? QStringLiteral("Error Guardando cliente en vumo: ") : QStringLiteral("Error Borrando cliente en vumo: ")) +
                  e.Message());
    }
}

} // namespace

// One link for the whole program, returned by reference so that whoever connects the shop can fill
// it in. Until that happens its functions are empty and PushCliente does nothing. Being local to
// the function, it is built on the first call and does not depend on the start-up order of other
// units.
TClienteSyncLink& ClienteSyncLink()
{
    static TClienteSyncLink link;
    return link;
}

// Empty until somebody assigns it. Callers have to test the function itself before calling it, as
// OnNewRecord does with its double condition.
std::function<bool()>& ECommerceConfigurado()
{
    static std::function<bool()> configured;
    return configured;
}

void TdcClientes::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("Clientes"));
}

void TdcClientes::DefineFields()
{
    SetCaption(QStringLiteral("Clientes"));
    AuditFieldNames = QStringLiteral("Nombre");
    // The table goes first because the lines after it refine fields that it has already set up.
    for (const TCampo& c : kClientes) masters::AplicarCampo(*this, c);
    FieldByName(kCodigo)->SetDisplayWidth(accounting::GetLongitudCodigoAuxiliar() + 1);
    // A code below zero marks a prospect; blank and zero are refused.
    GetFieldAnnex(FieldByName(kCodigo))->NegativeCodeAllowed = true;
    SetOptions(*this, "Estatus", {QStringLiteral("Activo"), QStringLiteral("Baja")});
    // The nine regimes are stored as 0 to 8, the range that kRangos allows.
    SetOptions(*this, "RegimenIVA",
               {QStringLiteral("Normal"), QStringLiteral("Con Recargo"), QStringLiteral("Exento"), QStringLiteral("Especial"),
                QStringLiteral("Intracomunitario"), QStringLiteral("Exportación"), QStringLiteral("Inv. Sujeto Pasivo"),
                QStringLiteral("Criterio de Caja"), QStringLiteral("Agencias de Viaje")});
    SetOptions(*this, "TipoFra",
               {QStringLiteral("Albaran-Factura"), QStringLiteral("Diaria"), QStringLiteral("Semanal"), QStringLiteral("Quinzenal"),
                QStringLiteral("Mensual"), QStringLiteral("Trimestral")});
    SetOptions(*this, "AgruparAlbaranes", {QStringLiteral("Si"), QStringLiteral("No"), QStringLiteral("por Dirección Envio")});
    // The list begins with a blank, so 0 is no series, 1 is A and 26 is Z.
    QStringList series{QString()};
    for (char c = 'A'; c <= 'Z'; ++c) series << QString(QChar(c));
    SetOptions(*this, "Serie", series);
    SetOptions(*this, "TipoNIF",
               {QString(), QStringLiteral("NIF"), QStringLiteral("NIF-IVA (Intracomunitario)"), QStringLiteral("Pasaporte"),
                QStringLiteral("Doc. Oficial Identif. País Residencia"), QStringLiteral("Cert. Residencia Fiscal"),
                QStringLiteral("Otro"), QStringLiteral("No Censado")});
    SetOptions(*this, "TipoFiscal", {QString(), QStringLiteral("Persona Física"), QStringLiteral("Jurídica")});
    SetOptions(*this, "TipoResidenciaFiscal",
               {QStringLiteral("Residente"), QStringLiteral("Unión Europea"), QStringLiteral("Extranjero")});
    SetOptions(*this, "eFacturaTipo", {QString(), QStringLiteral("PDF"), QStringLiteral("Factura-e 3.2")});
    SetOptions(*this, "TipoCarnetManipulador",
               {QString(), QStringLiteral("Básico"), QStringLiteral("Cualificado"), QStringLiteral("Fumigador"),
                QStringLiteral("Piloto Agroforestal")});
    SetOptions(*this, "TTelefono3", TiposTelefono());
    // The 0 after the first semicolon keeps the fixed characters out of the stored value. What is
    // shown as 15/08 al 31/08 is held as the eight digits 15083108, the layout that
    // IsVacacionesValid cuts up.
    FieldByName(QStringLiteral("Vacaciones"))->SetEditMask(QStringLiteral("##/##\\ \\a\\l\\ ##/##;0;_"));
    // The shop password is sealed: never shown, and the audit trail records
    // only that it changed.
    GetFieldAnnex(FieldByName(QStringLiteral("Contrasenya")))->Secret = true;
    for (const char* name : {"Comentario", "MensajeAviso"}) {
        const QString field = QString::fromLatin1(name);
        // The field name is captured by value, because the button is pressed long after the loop
        // variable is gone.
        GetFieldAnnex(FieldByName(field))->OnEditButton = [this, field](TkxFieldAnnex*) { ShowTextFormOf(DataSet(), field, true); };
    }
    // The free fields take their titles from the sales options when the fields are defined, so a
    // title changed later shows in components defined after that.
    const TSalesOptions& o = SalesOptions();
    const std::pair<const char*, const QString*> titles[] = {
        {"LibreClave1", &o.ClieLibreClave1Titulo},   {"LibreClave2", &o.ClieLibreClave2Titulo},
        {"LibreTexto1", &o.ClieLibreTexto1Titulo},   {"LibreTexto2", &o.ClieLibreTexto2Titulo},
        {"LibreFecha1", &o.ClieLibreFecha1Titulo},   {"LibreEntero1", &o.ClieLibreEntero1Titulo},
        {"LibreNumerico1", &o.ClieLibreNumerico1Titulo},
    };
    // An empty title means the company has not named the field, and the label it already had
    // stays.
    for (const auto& [name, title] : titles)
        if (!title->isEmpty()) FieldByName(QString::fromLatin1(name))->SetDisplayLabel(*title);
}

void TdcClientes::OnNewRecord()
{
    TdcConDefectos::OnNewRecord();
    // Position 6 of TiposTelefono, Móvil.
    FieldByName(QStringLiteral("TTelefono3"))->SetAsInteger(6);
    // Permissions that are granted unless somebody removes them; written explicitly, so they hold
    // whatever the table declares.
    for (const char* name : {"PermiteDtoCant", "PermiteDtoCategoria", "PermiteComision", "ValorarAlbaran", "EnviarATPV"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(1);
    // Midnight is set on purpose of the value's meaning: the field is a day, and a time of day
    // would upset comparisons by date.
    FieldByName(QStringLiteral("FechaAlta"))->SetAsDateTime(QDateTime(CurrentDate(), QTime(0, 0)));
    // Position 1 of its option list, NIF; the residence below starts at 0, Residente.
    FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(1);
    FieldByName(QStringLiteral("TipoResidenciaFiscal"))->SetAsInteger(0);
    FieldByName(QStringLiteral("AplicarIPV"))->SetAsInteger(0);
    // The first test asks whether a function is installed and the second calls it. Both are
    // needed, since an empty std::function throws when called.
    if (ECommerceConfigurado() && ECommerceConfigurado()()) {
        FieldByName(QStringLiteral("Pais"))->SetAsString(QStringLiteral("724"));
        FieldByName(QStringLiteral("Zona"))->SetAsString(QStringLiteral("ESP"));
    }
}

void TdcClientes::BeforePost()
{
    TkxDataComponent::BeforePost();
    // With KeepActualizado on, the record keeps the time it was given. TdcClientesSync selects by
    // this column, so such a save does not make the customer count as changed since then.
    if (!KeepActualizado) FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
    TField* facturarA = FieldByName(QStringLiteral("FacturarA"));
    // A customer with nobody else to bill is billed itself: customer 25 without FacturarA gets 25.
    // The field is mandatory, so this saves the user from typing the code twice.
    if (facturarA->IsNull()) facturarA->SetAsInteger(FieldByName(kCodigo)->AsInteger());
    // A password typed into the field directly (an import, a script) is
    // sealed before it reaches the database.
    SealFieldBeforePost(FieldByName(QStringLiteral("Contrasenya")));
}

// The tests run from single fields to combinations, and the first one that fails ends the check
// with its message. Nothing is changed in the record here.
void TdcClientes::Validate()
{
    TkxDataComponent::Validate();
    const TField* codigo = FieldByName(kCodigo);
    CheckRangos(*this, codigo);
    if (!IsVacacionesValid()) RaiseFieldError(FieldByName(QStringLiteral("Vacaciones")), QStringLiteral("Valor Incorrecto"), codigo);
    // Position 1 is Persona Física. The given name and first surname are demanded, with blanks
    // counting as empty; the second surname is not tested and may be missing.
    if (FieldByName(QStringLiteral("TipoFiscal"))->AsInteger() == 1 &&
        (FieldByName(QStringLiteral("PersonaFisicaNombre"))->AsString().trimmed().isEmpty() ||
         FieldByName(QStringLiteral("PersonaFisicaApellido1"))->AsString().trimmed().isEmpty()))
        RaiseStop(QStringLiteral("Debe rellenar el Nombre y el primer Apellido para los clientes para clientes con tipo Fiscal "
                                 "\"Fisico\""));
    // An answer and its date go together: both empty or both filled. The test is on null and not
    // on the value, because No is stored as a value as well and needs its date just like Si. A
    // date without an answer and an answer without a date are each refused on the answer field.
    for (const auto& [respuesta, fecha] : kConsentimientos) {
        const TField* r = FieldByName(QString::fromLatin1(respuesta));
        const TField* f = FieldByName(QString::fromLatin1(fecha));
        if (r->IsNull() && !f->IsNull())
            RaiseFieldError(r,
                            QStringLiteral("Debe indicar Si o No en este campo si ha escrito una fecha o dejarlos en blanco en el "
                                           "caso de no disponer del consentimiento"),
                            codigo);
        if (!r->IsNull() && f->IsNull())
            RaiseFieldError(r,
                            QStringLiteral("Debe escribir una fecha si ha indicado Si o No en ") + r->DisplayLabel() +
                                QStringLiteral(" o dejarlos en blanco en el caso de no disponer del consentimiento"),
                            codigo);
    }
}

void TdcClientes::AfterPost()
{
    TkxDataComponent::AfterPost();
    // Runs after the post, so the shop is told about a customer that is already in the local
    // table. Clearing SyncVumo saves without telling it.
    if (SyncVumo) PushCliente(Connection(), FieldByName(kCodigo)->AsInteger(), true);
}

void TdcClientes::BeforeDelete()
{
    TkxDataComponent::BeforeDelete();
    // Once the row is gone the component no longer stands on it, so the code AfterDelete needs is
    // taken now.
    m_codigoBorrado = FieldByName(kCodigo)->AsInteger();
}

void TdcClientes::AfterDelete()
{
    TkxDataComponent::AfterDelete();
    // Uses the remembered code; reading Codigo at this point would give another record's code or
    // none.
    if (SyncVumo) PushCliente(Connection(), m_codigoBorrado, false);
}

// Accepts numbers that did not pass the range check: 6 gives Móvil, while -1 or 13 gives
// \"Teléfono ?\" and does not read past the list.
QString TdcClientes::GetTipoTelefonoText(int kind)
{
    const QStringList kinds = TiposTelefono();
    return kind >= 0 && kind < kinds.size() ? kinds.at(kind) : QStringLiteral("Teléfono ?");
}

bool TdcClientes::IsVacacionesValid() const
{
    const QString v = FieldByName(QStringLiteral("Vacaciones"))->AsString().trimmed();
    if (v.isEmpty()) return true;
    // Cuts two digits from the stored ddmmddmm text: 0 and 2 are the first day and month, 4 and 6
    // the last. In 24120601 they give 24 December and 6 January, a valid period. A text cut short
    // yields 0 for the parts that are absent, which is no date and so is refused; 31043004 fails
    // because April has no day 31.
    const auto part = [&](int from) { return v.mid(from, 2).toInt(); };
    // Day and month only: a leap year takes 29 February, and an end before
    // the start is a period over New Year.
    constexpr int kLeapYear = 2000;
    return QDate(kLeapYear, part(2), part(0)).isValid() && QDate(kLeapYear, part(6), part(4)).isValid();
}

// Proposes the ledger account from the customer's code and writes it into the field without
// posting; the caller saves.
void TdcClientes::SetCuentaContableFromCodigo()
{
    const int codigo = FieldByName(kCodigo)->AsInteger();
    if (codigo < 0) return; // prospects get no account
    const QString c = QString::number(codigo);
    const int length = masters::RegistroEmpresaActiva().ContableSubcuentasLong;
    TField* cuenta = FieldByName(QStringLiteral("CuentaContable"));
    // A code that already has as many digits as an account is used as the account itself. With
    // accounts of 9 digits, 430000025 is taken as it stands, while 25 goes on to be joined to the
    // group.
    if (c.size() >= length) {
        cuenta->SetAsString(c);
        return;
    }
    const QString grupo = accounting::GetGrupoClientesPrincipal();
    // With no main customer group there is nothing to build the account on, and the field keeps
    // its value.
    if (grupo.isEmpty()) return;
    // For group 430 and customer 25 the text handed over is 430.25, to be expanded to the
    // company's account length.
    cuenta->SetAsString(masters::ExpandirSubcuenta(grupo + u'.' + c, length));
}

// Builds the lines of an address label for both public methods; the flag decides whether a postal
// address may take the place of the fiscal one. Province and country go in as stored in the
// record, as codes and not as names.
void TdcClientes::AddressBlock(QString& text, bool postal) const
{
    const auto value = [this](const char* name) { return FieldByName(QString::fromLatin1(name))->AsString(); };
    QStringList lines{value("Nombre")};
    const QString fiscal = value("NombreFiscal");
    // The fiscal name is added if it says something new: outer blanks and upper or lower case do
    // not count as a difference, so \"ACME\" and \"Acme \" give one line.
    if (!fiscal.trimmed().isEmpty() && fiscal.trimmed().compare(value("Nombre").trimmed(), Qt::CaseInsensitive) != 0)
        lines << fiscal;
    // The postal address is one complete text and replaces street, town and country together. When
    // it is empty the fiscal address is used, so a postal label still carries an address.
    if (postal && !value("DireccionPostal").isEmpty()) {
        lines << value("DireccionPostal");
    } else {
        for (const char* name : {"DirFiscal1", "DirFiscal2"})
            if (!value(name).isEmpty()) lines << value(name);
        // Postal code 08001, town Barcelona and province B give \"08001 Barcelona (B)\"; without a
        // province the brackets are left out.
        QString town = value("CPostal").trimmed() + u' ' + value("Poblacion");
        if (!value("Estado").isEmpty()) town += QStringLiteral(" (") + value("Estado") + u')';
        lines << town;
        if (!value("Pais").isEmpty()) lines << value("Pais");
    }
    text = lines.join(kCRLF);
}

void TdcClientes::GetPostalAddressBlock(QString& text) const { AddressBlock(text, true); }

void TdcClientes::GetFiscalAddressBlock(QString& text) const { AddressBlock(text, false); }

// Asks the user before going on with a customer that is blocked, inactive or has a warning text,
// in that order. Refusing the first two leaves through EAbort, so the caller must let that
// exception end its operation. A customer both blocked and inactive is asked about twice.
void TdcClientes::ConfirmClienteWarnings()
{
    // A question here would keep the transaction open for as long as the user takes to answer.
    // Call this method before starting one, because inside it the warnings are skipped.
    if (Connection() && Connection()->InTransaction()) return;
    const QString nombre = FieldByName(QStringLiteral("Nombre"))->AsString();
    if (FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1) {
        // Passing over a block is allowed when no user is logged in, or to a user with access to
        // the restricted area.
        const bool allowed = !Session().UserLoggedIn || Session().UserRestrictedAreaAccess;
        TkxOptionsRequest ask;
        ask.kind = TMsgDlgType::mtError;
        ask.caption = QStringLiteral("Cliente Bloqueado");
        ask.message = QStringLiteral("Cliente Bloqueado") + QStringLiteral(": ") + nombre;
        // A leading "!" shows the option disabled.
        ask.options = {QStringLiteral("Cancelar"), (allowed ? QString() : QStringLiteral("!")) + QStringLiteral("Continuar")};
        ask.optionIndex = 0;
        // Option 1 is Continuar. The permission is tested again, so the refusal does not rest on
        // the option being shown as disabled.
        if (AskOptions(ask) != 1 || !allowed) throw EAbort(QString());
    }
    // Position 1 of Estatus is Baja. Closing the question without pressing yes counts as no.
    if (FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1 &&
        ShowMessageDlgEx(QStringLiteral("Este Cliente esta de Baja.") + kCRLF + kCRLF + QStringLiteral("¿Desea Continuar?"), nombre,
                         TMsgDlgType::mtWarning, mbYesNo, 2, false, 0) != mrYes)
        throw EAbort(QString());
    // The code is passed along with TqzVE003 so that the notes can be found for this customer.
    ConfirmAvisoConNotas(FieldByName(QStringLiteral("MensajeAviso"))->AsString(), nombre, TMsgDlgType::mtWarning,
                         QStringLiteral("TqzVE003"), Variant(FieldByName(kCodigo)->AsInteger()));
}

// The field holds the sealed text, so code that needs the password itself has to come through here
// and not read the field.
QString TdcClientes::Contrasenya() const
{
    return OpenSealedField(FieldByName(QStringLiteral("Contrasenya")));
}

void TdcClientes::SetContrasenya(const QString& plain)
{
    SetSealedField(FieldByName(QStringLiteral("Contrasenya")), plain);
}

// ------------------------------------------------------------ delivery addresses

void TdcClientesDirEnvio::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesDirEnvio"));
}

void TdcClientesDirEnvio::DefineFields()
{
    SetCaption(QStringLiteral("Direcciones Envio"));
    AuditFieldNames = QStringLiteral("Nombre;Direccion1");
    ApplyAll(*this, {
                        {"Cliente", "Cliente", Required},
                        {"Codigo", "Código", Required | Code},
                        {"Nombre", "Nombre", 0, 30},
                        {"Responsable", "Responsable", 0, 20},
                        {"Direccion1", "Dirección", 0, 30},
                        {"Direccion2", "Dirección 2ª Línea", 0, 30},
                        {"Poblacion", "Población", 0, 20},
                        {"CPostal", "Código Postal", 0, -1, nullptr, "TqzGN039B"},
                        {"Estado", "Provincia", Code | NullBlank},
                        {"Pais", "País", Code | NullBlank, -1, "TluPaises"},
                        {"Telefono1", "Teléfono 1", 0, 12},
                        {"Telefono2", "Teléfono 2", 0, 12},
                        {"Telefono3", "Teléfono 3", 0, 12},
                        {"TTelefono3", "Tipo Telf. 3", LeftAligned, 10},
                        {"Fax", "Fax", 0, 12},
                        {"EMail1", "EMail 1"},
                        {"EMail2", "EMail 2"},
                        {"Transportista", "Transportista", Code | NullBlank, -1, "TluTransportistas"},
                        {"Portes", "Portes", Code | NullBlank, -1, "TluPortes"},
                        {"IncotermsCodigo", "Incoterms", Code | NullBlank, -1, "TluIncoterms"},
                        {"IncotermsPoblacion", "Incoterms (Población)", NullBlank},
                        {"IntrastatNaturaleza", "Intrastat - Naturaleza Transacción", Code | NullBlank, -1,
                         "TluIntrastatNaturalezaTransaccion"},
                        {"IntrastatModoTransporte", "Intrastat - Modo Transporte", Code | NullBlank, -1,
                         "TluIntrastatModoTransporte"},
                        {"IntrastatPuerto", "Intrastat - Cód. Puerto", Code | NullBlank, -1, "TluIntrastatPuerto"},
                        {"Ruta", "Ruta", Code | NullBlank, -1, "TluRutas"},
                        {"HorarioReparto", "Horario Reparto", NullBlank},
                        {"Comentario", nullptr, 0, 60},
                        {"EDI_Pide", "EDI - Quien Pide"},
                        {"EDI_Recibe", "EDI - Quien Recibe"},
                        {"EDI_Factura", "EDI - Quien Factura"},
                        {"Operador", "Actualizado por", ReadOnly, -1, "TluUsuarios"},
                        {"Actualizado", "Actualizado", ReadOnly},
                    });
    FieldByName(QStringLiteral("Cliente"))->SetDisplayWidth(accounting::GetLongitudCodigoAuxiliar() + 1);
    // The same list as for customers, so a stored kind means the same in both tables.
    SetOptions(*this, "TTelefono3", TiposTelefono());
}

void TdcClientesDirEnvio::OnNewRecord()
{
    // The declared defaults go in first and the two values below replace them where they overlap.
    TdcConDefectos::OnNewRecord();
    FieldByName(QStringLiteral("TTelefono3"))->SetAsInteger(6);
    if (ECommerceConfigurado() && ECommerceConfigurado()()) FieldByName(QStringLiteral("Pais"))->SetAsString(QStringLiteral("724"));
}

void TdcClientesDirEnvio::BeforePost()
{
    TkxDataComponent::BeforePost();
    FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// Address \"1\" travels with the customer, so a change to it sends the whole customer again; other
// addresses send nothing. The code is compared as text without outer blanks: \" 1\" counts and
// \"01\" does not. A deleted address also comes here as a save, since the customer itself still
// exists.
void TdcClientesDirEnvio::Resend(int cliente, const QString& codigo)
{
    if (SyncVumo && codigo.trimmed().toUpper() == QLatin1String("1")) PushCliente(Connection(), cliente, true);
}

void TdcClientesDirEnvio::AfterPost()
{
    TkxDataComponent::AfterPost();
    Resend(FieldByName(QStringLiteral("Cliente"))->AsInteger(), FieldByName(kCodigo)->AsString());
}

void TdcClientesDirEnvio::BeforeDelete()
{
    TkxDataComponent::BeforeDelete();
    // Both parts of the key are kept, because after the delete the fields no longer belong to the
    // removed address.
    m_clienteBorrado = FieldByName(QStringLiteral("Cliente"))->AsInteger();
    m_codigoBorrado = FieldByName(kCodigo)->AsString();
}

void TdcClientesDirEnvio::AfterDelete()
{
    TkxDataComponent::AfterDelete();
    // Takes the remembered key; the customer is sent if the address removed was \"1\".
    Resend(m_clienteBorrado, m_codigoBorrado);
}

// ------------------------------------------------------------ bank accounts

void TdcClientesCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesCtaPago"));
}

void TdcClientesCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Clientes Domiciliaciones"));
    AuditFieldNames = QStringLiteral("NumeroCuenta");
    // NumeroCuenta is the column that holds the IBAN. The one called IBAN is hidden and titled as
    // obsolete, so new code should read and write NumeroCuenta.
    ApplyAll(*this, {
                        {"Cliente", "Cliente", Required},
                        {"Codigo", "Cód. Domiciliación", Required | Code},
                        {"IBAN", "(Obsoleto)", Code | Hidden},
                        {"NumeroCuenta", "IBAN", Code | Upper, 34},
                        {"Swift", "BIC", Code | Upper, 18, "TluBancosBIC"},
                        {"SEPA_TipoMandato", "Tipo Adeudo"},
                        {"SEPA_ReferenciaMandato", "Referencia Mandato", 0, 12},
                        {"SEPA_FechaFirmaMandato", "Fecha Firma Mandato"},
                        {"SEPA_TipoPago", "Tipo Pago"},
                        {"SEPA_FechaCaducidadMandato", "Fecha Caducidad Mandato"},
                        {"SEPA_Sufijo", "Sufijo"},
                        {"Comentario", "Comentario"},
                        {"ContadorUsada", "Contador Usada"},
                        {"Cancelada", "Cancelada", SiNo},
                        {"Actualizado", "Actualizado", ReadOnly},
                        {"Operador", "Operador", ReadOnly, -1, "TluUsuarios"},
                    });
    // The groups add up to 34 characters, the longest IBAN the standard allows and the width given
    // above. The 0 keeps the separating spaces out of the stored value.
    FieldByName(QStringLiteral("NumeroCuenta"))->SetEditMask(QStringLiteral("cc99 cccc cccc cccc cccc cccc cccc cccc cc;0; "));
    SetOptions(*this, "SEPA_TipoMandato", {QStringLiteral("Directo"), QStringLiteral("B2B"), QStringLiteral("Otro")});
    // Position 1, Único, is the value UsarMandato tests for a single-use mandate; keep it second.
    SetOptions(*this, "SEPA_TipoPago", {QStringLiteral("Recurrente"), QStringLiteral("Único")});
}

void TdcClientesCtaPago::OnNewRecord()
{
    TdcConDefectos::OnNewRecord();
    for (const char* name : {"SEPA_TipoMandato", "SEPA_TipoPago", "ContadorUsada", "Cancelada"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
    // The company's suffix is copied into the new account, so changing it later in the company
    // does not alter accounts that already exist.
    FieldByName(QStringLiteral("SEPA_Sufijo"))->SetAsString(masters::RegistroEmpresaActiva().SEPA_Sufijo);
}

void TdcClientesCtaPago::BeforePost()
{
    TkxDataComponent::BeforePost();
    FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// The leading :: reaches the global function; without it the method would call itself without end.
bool TdcClientesCtaPago::IsValidIBAN(const QString& text) { return ::IsValidIBAN(text); }

// Records one use of the account's mandate for an invoice and returns the sequence to put on the
// direct debit. The caller has to look at Error first: when it is filled, nothing was counted or
// saved. An empty Error with an empty sequence means that the account has no mandate reference.
// Each successful call counts as a use, so call it once per collection.
TUsoMandato TdcClientesCtaPago::UsarMandato(const QDate& fechaFactura)
{
    TUsoMandato uso;
    const QString cuenta = FieldByName(QStringLiteral("Cliente"))->AsString() + u'/' + FieldByName(kCodigo)->AsString();
    // Tested before the reference, so a cancelled account is refused even if it has no mandate.
    if (FieldByName(QStringLiteral("Cancelada"))->AsInteger() == 1) {
        uso.Error = QStringLiteral("La domiciliación %1 está cancelada").arg(cuenta);
        return uso;
    }
    // Without a mandate reference there is nothing to count or to expire, and the record stays
    // untouched.
    if (FieldByName(QStringLiteral("SEPA_ReferenciaMandato"))->AsString().trimmed().isEmpty()) return uso;
    const TField* caducidad = FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"));
    // The mandate is no longer valid on the expiry day itself: with expiry on 15 March, an invoice
    // of 14 March passes and one of the 15th is refused. An empty expiry means no limit.
    if (!caducidad->IsNull() && caducidad->AsDateTime().date() <= fechaFactura) {
        uso.Error = QStringLiteral("El mandato de la domiciliación %1 ha caducado").arg(cuenta);
        return uso;
    }
    // A record that is already being edited is left in that state; its pending changes are saved
    // together with the use by the Post below.
    if (!Editing(*this)) Edit();
    const int usos = FieldByName(QStringLiteral("ContadorUsada"))->AsInteger() + 1;
    FieldByName(QStringLiteral("ContadorUsada"))->SetAsInteger(usos);
    const bool unico = FieldByName(QStringLiteral("SEPA_TipoPago"))->AsInteger() == 1;
    // The codes are those of the SEPA scheme. A recurring mandate gives FRST when the counter goes
    // from 0 to 1 and RCUR from the second use on. A single-use one gives OOFF whatever the
    // counter says.
    uso.SecuenciaSEPA = unico ? QStringLiteral("OOFF") : usos == 1 ? QStringLiteral("FRST") : QStringLiteral("RCUR");
    // A single-use mandate is spent now, so the next call stops at the cancelled test, and the
    // account drops out of TluClientesCtaPago.
    if (unico) FieldByName(QStringLiteral("Cancelada"))->SetAsInteger(1);
    // Each use moves the expiry to 36 months after the invoice, so a mandate in regular use does
    // not run out. An invoice of 15 March sets it to 15 March three years later. Without a signing
    // date the expiry stays as it was.
    if (!FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"))->IsNull())
        FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"))->SetAsDateTime(QDateTime(fechaFactura.addMonths(36), QTime(0, 0)));
    Post();
    return uso;
}

// ------------------------------------------------------------ categories, notes, links

void TdcClientesCategorias::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesCategorias"));
}

void TdcClientesCategorias::DefineFields()
{
    SetCaption(QStringLiteral("Categorias de Clientes"));
    ApplyAll(*this, {{"Codigo", "Nombre", Code}, {"Descripcion", "Descripción"}});
}

void TdcClientesNotas::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesNotas"));
}

void TdcClientesNotas::DefineFields()
{
    SetCaption(QStringLiteral("Notas Clientes"));
    ApplyAll(*this, {{"Cliente", "Cliente", Required}, {"Notas", "Notas"}});
}

void TdcClientesVinculos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesVinculos"));
}

void TdcClientesVinculos::DefineFields()
{
    SetCaption(QStringLiteral("Vínculos Clientes"));
    ApplyAll(*this, {{"Cliente", "Cliente", Required | ReadOnly},
                     {"Nombre", "Nombre", Required, 30},
                     {"Tipo", "Tipo", LeftAligned},
                     {"Vinculo", "Vínculo", 0, 40}});
    // Stored as 0 to 3, with 0 as a link of no stated kind.
    SetOptions(*this, "Tipo", {QStringLiteral(" "), QStringLiteral("Documento"), QStringLiteral("EMail"), QStringLiteral("WEB Internet")});
}

// ------------------------------------------------------------ discounts

void TdcClientesDtos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesDtos"));
}

void TdcClientesDtos::DefineFields()
{
    SetCaption(QStringLiteral("Clientes Dtos."));
    ApplyAll(*this, {{"Cliente", "Cliente"}, {"CategoriaProducto", "Cat. Producto", Code | NullBlank, -1, "TluProductosCategorias"}});
    // Added here so that OnCalcFields finds it; the table itself keeps just the category code.
    Calculated(*this, "CALDescripcionCategoriaProducto", 50, QStringLiteral("Descripción"), 30);
    DecorateDtos(*this, "Dto. ");
}

void TdcClientesDtos::Validate()
{
    TkxDataComponent::Validate();
    CheckPeriodo(*this);
}

void TdcClientesDtos::OnCalcFields()
{
    // The query object is created for the first row and kept for the following ones, because this
    // method runs for row after row. It is owned by the component and needs no deletion here.
    if (!m_categoria) m_categoria = new products::TqzGetDescripcionCategoriaProducto(this, Connection());
    FieldByName(QStringLiteral("CALDescripcionCategoriaProducto"))
        ->SetAsString(m_categoria->Execute(FieldByName(QStringLiteral("CategoriaProducto"))->AsString()));
}

void TdcCategoriasDtos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("CategoriasDtos"));
}

void TdcCategoriasDtos::DefineFields()
{
    SetCaption(QStringLiteral("Dtos. por Categorias"));
    ApplyAll(*this, {{"CategoriaCliente", "Cat. Cliente", Code | NullBlank, -1, "TluClientesCategorias"},
                     {"CategoriaProducto", "Cat. Producto", Code | NullBlank, -1, "TluProductosCategorias"}});
    // Two descriptions, one for each side of the pair of customer category and product category;
    // OnCalcFields fills both.
    Calculated(*this, "CALDescripcionCategoriaCliente", 50, QStringLiteral("Cat. Cliente Desc."), 30);
    Calculated(*this, "CALDescripcionCategoriaProducto", 50, QStringLiteral("Cat. Producto Desc."), 30);
    DecorateDtos(*this, "% Dto. ");
}

void TdcCategoriasDtos::Validate()
{
    TkxDataComponent::Validate();
    CheckPeriodo(*this);
}

void TdcCategoriasDtos::OnCalcFields()
{
    if (!m_categoria) m_categoria = new products::TqzGetDescripcionCategoriaProducto(this, Connection());
    if (!m_categoriaCliente) m_categoriaCliente = new TqzGetDescripcionCategoriaCliente(this, Connection());
    FieldByName(QStringLiteral("CALDescripcionCategoriaProducto"))
        ->SetAsString(m_categoria->Execute(FieldByName(QStringLiteral("CategoriaProducto"))->AsString()));
    // Starts empty for each row, so a category that is not found cannot show the description of
    // the row before.
    QString descripcion;
    m_categoriaCliente->Execute(FieldByName(QStringLiteral("CategoriaCliente"))->AsString(), descripcion);
    FieldByName(QStringLiteral("CALDescripcionCategoriaCliente"))->SetAsString(descripcion);
}

// ------------------------------------------------------------ special prices

void TdcClientesPrecios::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesPrecios"));
}

void TdcClientesPrecios2::GetParams(TkxDCParams& params)
{
    TdcClientesPrecios::GetParams(params);
    // The same table and rows with the product leading the key, for use from the product's side.
    // The inherited call has to come first, since it sets the table whose key is replaced here.
    params.PrimaryKeyFields = QStringLiteral("Producto;Cliente");
}

void TdcClientesPrecios::DefineFields()
{
    SetCaption(QStringLiteral("Clientes Precios"));
    ApplyAll(*this, {{"Cliente", "Cliente", NullBlank, 10, nullptr, "TqzVE010"},
                     {"Producto", "Producto", Code | NullBlank, 10, nullptr, "TqzPR010"},
                     {"Precio", "Precio", 0, -1, nullptr, nullptr, "FmtPrecioVenta"},
                     {"ReferenciaCliente", "Referéncia Cliente", Code | NullBlank, 10}});
    Calculated(*this, "CALNombreProducto", 50, QStringLiteral("Nombre Producto"));
    const products::TProductsOptions& o = products::ProductsOptions();
    for (int n = 1; n <= 4; ++n) {
        // Attributes are numbered from 1 in field names and from 0 in the options array. One
        // without a title of its own is shown as \"Atributo 1\" and so on.
        const QString title = o.ProAtributoTitulo[n - 1];
        // The temporary byte array behind constData lives until the end of this statement, which
        // is enough because Calculated makes its own string from it.
        Calculated(*this, QStringLiteral("CALAtributo%1").arg(n).toLatin1().constData(), 12,
                   title.isEmpty() ? QStringLiteral("Atributo %1").arg(n) : title);
    }
    Calculated(*this, "CALNombreCliente", 50, QStringLiteral("Nombre Cliente"));
    DecorateDtos(*this, "Dto. ");
}

// A special price row has to say something, and say it in one way: either it points to a tariff or
// it states a price. A tariff with price 0 passes, and so does a row with nothing but a discount
// or the customer's own reference. A tariff with price 12 is refused, and so is a row with all of
// them empty.
void TdcClientesPrecios::Validate()
{
    TkxDataComponent::Validate();
    CheckPeriodo(*this);
    const bool tarifa = !FieldByName(QStringLiteral("Tarifa"))->AsString().trimmed().isEmpty();
    const auto zero = [this](const char* name) { return FieldByName(QString::fromLatin1(name))->AsCurrency().IsZero(); };
    if (tarifa && !zero("Precio"))
        RaiseError(QStringLiteral("Llene el campo Tarifa o llene el campo Precio, pero no puede dejar llenos los dos campos. "));
    if (!tarifa && zero("Precio") && zero("Dto1") && zero("Dto2") && zero("Dto3") &&
        FieldByName(QStringLiteral("ReferenciaCliente"))->AsString().trimmed().isEmpty())
        RaiseError(QStringLiteral("Como mínimo debe rellenar uno de estos campos: Tarifa, Precio, Descuentos o Referéncia Cliente"));
}

void TdcClientesPrecios::OnCalcFields()
{
    // Each lookup runs per row, so a window that already shows one customer or one product can
    // turn off the half it does not need. The columns of that half are then not written.
    if (!CalcProducto && !CalcCliente) return;
    if (CalcProducto) {
        if (!m_producto) m_producto = new products::TqzGetNombreProducto(this, Connection());
        m_producto->Execute(FieldByName(QStringLiteral("Producto"))->AsString());
        FieldByName(QStringLiteral("CALNombreProducto"))->SetAsString(m_producto->Nombre());
        // Execute has loaded the product just above; the name and the four attributes come from
        // that one lookup.
        for (int n = 1; n <= 4; ++n) FieldByName(QStringLiteral("CALAtributo%1").arg(n))->SetAsString(m_producto->Atributo(n));
    }
    if (CalcCliente) {
        const TField* cliente = FieldByName(QStringLiteral("Cliente"));
        QString nombre;
        if (!m_cliente) m_cliente = new TqzGetNombreCliente(this, Connection());
        // The name stays empty when the row has no customer or the customer is not found, which
        // also clears what an earlier row left.
        if (!cliente->IsNull() && m_cliente->Execute(cliente->AsInteger())) nombre = m_cliente->Nombre();
        FieldByName(QStringLiteral("CALNombreCliente"))->SetAsString(nombre);
    }
}

// ------------------------------------------------------------ contacts

void TdcClientesContactos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ClientesContactos"));
}

void TdcClientesContactos::DefineFields()
{
    SetCaption(QStringLiteral("Clientes Contactos"));
    ApplyAll(*this, {
                        {"Cliente", "Cliente", ReadOnly},
                        {"Contador", "Contador", ReadOnly},
                        {"Nombre", nullptr, 0, 20},
                        {"Departamento", nullptr, 0, 20},
                        {"Direccion1", "Dirección", 0, 30},
                        {"Direccion2", "Dirección 2", 0, 30},
                        {"Poblacion", "Población", 0, 20},
                        {"CPostal", "C. Postal", 0, -1, nullptr, "TqzGN039B"},
                        {"Estado", "Provincia", Code | NullBlank},
                        {"Pais", "Pais", Code | NullBlank, -1, "TluPaises"},
                        {"Telefono1", "Teléfono 1", 0, 12},
                        {"Telefono2", "Teléfono 2", 0, 12},
                        {"Fax", nullptr, 0, 12},
                        {"EMail", "EMail", 0, 20},
                        {"Comentario", "Comentario", 0, 30},
                    });
}

// ------------------------------------------------------------ lists

TluClientesDirEnvio::TluClientesDirEnvio(QObject* owner)
    : TkxDataComponentLookUpList(owner, LookupFactory(&Make<TdcClientesDirEnvio>), kCodigo,
                                 QStringLiteral("Codigo;Nombre;Poblacion"), kCodigo)
{
    // The module set here is the window for maintaining the addresses that the list offers.
    SetModuleName(QStringLiteral("TqzVE004"));
}

// Limits the list to the addresses of the customer in the lookup key; codes repeat from one
// customer to the next, so without this filter the list would mix them. With no component yet
// there is nothing to read.
void TluClientesDirEnvio::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Cliente")}, 0, kCodigo, FirstKey(*this), Variant(QStringLiteral("=")));
}

TluClientesCtaPago::TluClientesCtaPago(QObject* owner)
    : TkxDataComponentLookUpList(owner, LookupFactory(&Make<TdcClientesCtaPago>), kCodigo, QStringLiteral("Codigo;NumeroCuenta"),
                                 kCodigo)
{
    SetModuleName(QStringLiteral("TqzVE005"));
}

// Cancelled accounts are left out as well, so they can no longer be chosen, though records that
// use them keep their code. Fields, values and operators are matched by position: a further
// condition needs an entry in all three lists.
void TluClientesCtaPago::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Cliente"), QStringLiteral("Cancelada")}, 0, kCodigo, VariantList{FirstKey(*this), Variant(0)},
                        VariantList{QStringLiteral("="), QStringLiteral("=")});
}

TluClientesCategorias::TluClientesCategorias(QObject* owner)
    : TkxDataComponentLookUpList(owner, LookupFactory(&Make<TdcClientesCategorias>), kCodigo, QStringLiteral("Codigo;Descripcion"),
                                 kCodigo)
{
    SetModuleName(QStringLiteral("TqzVE006"));
}

// The chosen value is the address text itself and not a contact number, so the field that receives
// it holds a plain e-mail address that does not follow later changes to the contact.
TluEmailClientesContactos::TluEmailClientesContactos(QObject* owner)
    : TkxDataComponentLookUpList(owner, LookupFactory(&Make<TdcClientesContactos>), QStringLiteral("EMail"),
                                 QStringLiteral("EMail;Departamento;Nombre"), QStringLiteral("Nombre"))
{
    SetModuleName(QStringLiteral("TqzVE002"));
}

// Ordered by the contact's name and limited to one customer through the first part of the key.
void TluEmailClientesContactos::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Cliente")}, 0, QStringLiteral("Nombre"), FirstKey(*this), Variant(QStringLiteral("=")));
}

// ------------------------------------------------------------ the shop's list

TdcClientesSync::TdcClientesSync(QObject* owner) : QObject(owner), m_query(new TkxQuery(this)) {}

// The query was created with this object as its owner, so there is no deletion to write here.
TdcClientesSync::~TdcClientesSync() = default;

// To be called before Open, which runs its query on this connection.
void TdcClientesSync::SetConnection(TkxConnection* connection) { m_query->SetConnection(connection); }

// Lists code and time of change of the current company's customers, either complete or from a
// given moment on. Deleted customers cannot appear, as the list is read from the table; the shop
// hears of them through PushCliente.
void TdcClientesSync::Open(const QDateTime& desde)
{
    m_query->Close();
    // Codes below zero are prospects and stay out of the shop's list.
    QStringList lines{QStringLiteral("SELECT Codigo, Actualizado FROM Clientes WHERE Empresa = :PARAM_EMPRESA AND Codigo >= 0 ")};
    // An invalid time, or one equal to the start of the epoch, means that there was no earlier
    // reading, and the full list is returned.
    const bool since = desde.isValid() && desde.toMSecsSinceEpoch() != 0;
    // The limit itself is included: a customer stamped at exactly that moment is listed again,
    // which is preferable to losing one saved in the same instant.
    if (since) lines << QStringLiteral("AND Actualizado >= :PAM_TS");
    m_query->SetSQL(lines);
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    // Set under the same condition that put the parameter into the SQL; otherwise it would name a
    // parameter the text does not have.
    if (since) m_query->ParamByName(QStringLiteral("PAM_TS")).SetValue(desde);
    m_query->Open();
}

// Has to run before these classes are asked for by name, as the field tables do with texts such as
// TluClientesDirEnvio. A new component or list of this unit needs its line here. TdcClientesSync
// is absent because it is a plain object that its user creates directly.
void RegisterClientes()
{
    RegisterDataComponentClass<TdcClientes>();
    RegisterDataComponentClass<TdcClientesDirEnvio>();
    RegisterDataComponentClass<TdcClientesCtaPago>();
    RegisterDataComponentClass<TdcClientesCategorias>();
    RegisterDataComponentClass<TdcClientesNotas>();
    RegisterDataComponentClass<TdcClientesVinculos>();
    RegisterDataComponentClass<TdcClientesDtos>();
    RegisterDataComponentClass<TdcCategoriasDtos>();
    RegisterDataComponentClass<TdcClientesPrecios>();
    RegisterDataComponentClass<TdcClientesPrecios2>();
    RegisterDataComponentClass<TdcClientesContactos>();
    RegisterLookUpListClass<TluClientesDirEnvio>();
    RegisterLookUpListClass<TluClientesCtaPago>();
    RegisterLookUpListClass<TluClientesCategorias>();
    RegisterLookUpListClass<TluEmailClientesContactos>();
}

} // namespace sales
