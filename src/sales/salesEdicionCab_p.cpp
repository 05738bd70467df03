#include "sales/salesEdicionCab_p.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/dmClientes.h"
#include "sales/pcCreditoClientes.h"
#include "sales/qzBuscarDatosCentro.h"
#include "sales/salesOptions.h"

#include <utility>

namespace sales {

namespace {

const QString kSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");
// No is the second button of a Yes/No box.
constexpr int kPorDefectoNo = 2;

TField* campoDe(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }
Variant valorDe(const TkxDataComponent& dc, const char* nombre) { return campoDe(dc, nombre)->Value(); }
QString textoDe(const TkxDataComponent& dc, const char* nombre) { return campoDe(dc, nombre)->AsString(); }
void poner(TkxDataComponent& dc, const char* nombre, const Variant& valor) { campoDe(dc, nombre)->SetValue(valor); }
// The field of the target takes the source's of the same or another name.
void copiar(TkxDataComponent& destino, const char* campo, const TkxDataComponent& origen, const char* desde = nullptr)
{
    poner(destino, campo, valorDe(origen, desde ? desde : campo));
}
void copiarSiNoNulo(TkxDataComponent& destino, const char* campo, const TkxDataComponent& origen)
{
    if (!campoDe(origen, campo)->IsNull()) copiar(destino, campo, origen);
}
void copiarSiTexto(TkxDataComponent& destino, const char* campo, const TkxDataComponent& origen, const char* desde = nullptr)
{
    if (!textoDe(origen, desde ? desde : campo).trimmed().isEmpty()) copiar(destino, campo, origen, desde);
}

bool editando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

} // namespace

// ------------------------------------------------------------ numbering, series, centre

void salesAsignarNumeroCabecera(TkxDataComponent& cab, masters::TdcContadores& contadores, int clase)
{
    TField* serie = campoDe(cab, "Serie");
    if (serie->AsInteger() == 0) RaiseFieldError(serie, kSinRellenar, campoDe(cab, "Numero"));
    if (clase == 0 || cab.GetState() != TDataSetState::Insert) return;
    TkxBusyStatus busy{QString()};
    const QString numero =
        contadores.GetNextNumber(static_cast<uint8_t>(clase), serie->AsInteger(), campoDe(cab, "Fecha")->AsDateTime().date());
    campoDe(cab, "Numero")->SetAsString(numero);
}

void salesValidarSerieCabecera(TkxDataComponent& cab)
{
    if (cab.GetState() == TDataSetState::Edit || !textoDe(cab, "Numero").isEmpty())
        throw EStop(QStringLiteral("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
}

void salesCambiarSerieCabecera(TkxDataComponent& cab, TField* serie)
{
    const int exento = SalesOptions().SerieIVAExento;
    if (exento != 0 && serie->AsInteger() == exento) campoDe(cab, "RegimenIVA")->SetAsInteger(2);
}

void salesValidarCentroCabecera(TqzBuscarDatosCentro& buscar, TField* centro, int& serieCentro, QString& almacenCentro)
{
    if (centro->AsString().isEmpty()) return;
    buscar.Centro = centro->AsString();
    if (buscar.Execute(true)) {
        serieCentro = buscar.Serie();
        almacenCentro = buscar.Almacen();
    }
}

void salesCambiarCentroCabecera(TkxDataComponent& cab, TField* centro, int serieCentro, const QString& almacenCentro)
{
    if (centro->AsString().isEmpty()) return;
    if (cab.GetState() == TDataSetState::Insert && campoDe(cab, "Serie")->AsInteger() != serieCentro) {
        campoDe(cab, "Serie")->SetAsInteger(serieCentro);
        campoDe(cab, "Numero")->Clear();
    }
    if (!almacenCentro.isEmpty()) campoDe(cab, "Almacen")->SetAsString(almacenCentro);
}

void salesValoresCabeceraNueva(TkxDataComponent& cab, const QString& centro)
{
    campoDe(cab, "Almacen")->SetAsString(products::ProductsOptions().AlmacenCentral);
    campoDe(cab, "Centro")->SetAsString(centro);
    campoDe(cab, "GrupoContable")->SetAsString(masters::RegistroEmpresaActiva().GrupoContableNego);
}

void salesSaltarANumero(TkxDataComponent& cab, TkxDataComponent& busqueda, const Variant& clave, const QString& numero,
                        const std::function<void()>& cargar)
{
    const TDataSetState estado = cab.GetState();
    if (estado != TDataSetState::Edit && !(estado == TDataSetState::Insert && !numero.isEmpty())) return;
    const bool existe = busqueda.SelectByPK(clave);
    busqueda.Close();
    if (estado == TDataSetState::Insert && !existe) return; // the typed number stays: no counter at posting
    cab.Cancel();
    if (existe) {
        cab.SelectByPKOrRaise(clave);
        cargar();
        return;
    }
    ShowWarning(QStringLiteral("Numero Inexistente: ") + numero);
    campoDe(cab, "Numero")->FocusControl();
}

bool salesEditandoNumero(const std::function<bool()>& editandoNumero)
{
    try {
        return editandoNumero && editandoNumero();
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------ customer

void salesValidarClienteCabecera(TkxDataComponent& cab, TField* campo, TdcClientes& clientes,
                                 TcCreditoDisponibleCliente& credito)
{
    const int nuevo = campo->AsInteger();
    if (cab.GetState() != TDataSetState::Insert && campo->OldValue().ToInt() != nuevo &&
        !ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Cliente para este documento?"), QString(), kPorDefectoNo))
        throw EAbort(QString());
    clientes.SelectByPKOrRaise(nuevo);
    clientes.ConfirmClienteWarnings();
    const int facturarA = campoDe(clientes, "FacturarA")->AsInteger();
    if (facturarA != 0) credito.ComprobarCredito(facturarA, Money());
}

void salesRellenarClienteCabecera(TkxDataComponent& cab, const std::function<void()>& rellenar)
{
    try {
        rellenar();
    } catch (...) {
        const bool insertando = cab.GetState() == TDataSetState::Insert;
        if (editando(cab)) cab.Cancel();
        if (insertando) cab.Append();
        throw;
    }
}

// ------------------------------------------------------------ copy routines

void salesFillCabFromCliente(TkxDataComponent& cab, TkxDataComponent& cliente, const TRellenoCliente& opciones)
{
    static const std::pair<const char*, const char*> kDireccion[] = {
        {"VenNombre", "Nombre"},   {"VenDirec1", "DirFiscal1"},   {"VenDirec2", "DirFiscal2"},
        {"VenCPostal", "CPostal"}, {"VenPoblacion", "Poblacion"}, {"VenEstado", "Estado"},
        {"VenPais", "Pais"},       {"VenResponsable", "Responsable"}, {"VenTelefono", "Telefono1"}};
    for (const auto& [campo, desde] : kDireccion) copiar(cab, campo, cliente, desde);
    static const std::pair<const char*, const char*> kEnvio[] = {
        {"EnvNombre", "VenNombre"},   {"EnvDirec1", "VenDirec1"},       {"EnvDirec2", "VenDirec2"},
        {"EnvCPostal", "VenCPostal"}, {"EnvPoblacion", "VenPoblacion"}, {"EnvEstado", "VenEstado"},
        {"EnvPais", "VenPais"},       {"EnvResponsable", "VenResponsable"}};
    for (const auto& [campo, desde] : kEnvio) copiar(cab, campo, cab, desde);
    for (const char* campo : {"Transportista", "Portes", "Ruta", "HorarioReparto", "IncotermsCodigo", "IncotermsPoblacion",
                              "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"})
        copiar(cab, campo, cliente);
    copiar(cab, "EnvCodigo", cliente, "DirEnvio");
    copiar(cab, "Zona", cliente);
    if (opciones.VendedorSiempre) copiar(cab, "Vendedor", cliente);
    else copiarSiTexto(cab, "Vendedor", cliente);
    copiar(cab, "Tarifa", cliente);
    copiar(cab, "DtoCliente", cliente, "Dto");
    copiar(cab, "Moneda", cliente);
    copiarSiTexto(cab, "GrupoContable", cliente);
    const int serieExento = SalesOptions().SerieIVAExento;
    const int regimen = serieExento != 0 && campoDe(cab, "Serie")->AsInteger() == serieExento
                            ? 2
                            : campoDe(cliente, "RegimenIVA")->AsInteger();
    poner(cab, "RegimenIVA", regimen);
    if (opciones.IRPFSiempre || regimen == 0) {
        const QString tipo = textoDe(cliente, "TipoIRPF").trimmed();
        poner(cab, "TipoIRPF", tipo.isEmpty() ? masters::RegistroEmpresaActiva().TipoIRPF : tipo);
    }
    for (const char* campo : {"FormaPago", "CtaPago", "TipoCarnetManipulador", "NoCarnetManipulador", "PermiteDtoCant"})
        copiar(cab, campo, cliente);
    if (campoDe(cliente, "PermiteComision")->AsInteger() == 0) poner(cab, "ModalidadComision", 2);
    copiar(cab, opciones.CampoDocumento, cliente, opciones.CampoCliente);
    copiar(cab, "CentralCompras", cliente);
    for (const char* campo : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1",
                              "LibreNumerico1"})
        copiarSiNoNulo(cab, campo, cliente);
    for (const char* campo : {"NIF", "TipoNIF", "TipoFra"}) copiar(cab, campo, cliente);
    copiar(cab, "AgrupaAlbaranes", cliente, "AgruparAlbaranes");
    if (cab.GetState() == TDataSetState::Insert && campoDe(cliente, "Serie")->AsInteger() != 0) {
        copiar(cab, "Serie", cliente);
        poner(cab, "Numero", Variant());
    }
    const auto fraCliente = [&] {
        const int facturarA = campoDe(cliente, "FacturarA")->AsInteger();
        poner(cab, "FraCliente", facturarA != 0 ? Variant(facturarA) : valorDe(cab, "VenCliente"));
    };
    if (opciones.FraClienteAntesRecargo) fraCliente();
    if (!campoDe(cliente, "RecargoEnergetico")->IsNull()) copiar(cab, "RecargoEnergetico", cliente);
    else poner(cab, "RecargoEnergetico", masters::RegistroEmpresaActiva().RecargoEnergetico);
    copiar(cab, "AplicarIPV", cliente);
    if (!opciones.FraClienteAntesRecargo) fraCliente();
}

void salesFillEnvioFromDirEnvio(TkxDataComponent& cab, TdcClientes& cliente, TkxDataComponent& dirEnvio)
{
    static const char* const kEnvio[] = {"EnvNombre",    "EnvDirec1", "EnvDirec2", "EnvCPostal",
                                         "EnvPoblacion", "EnvEstado", "EnvPais",   "EnvResponsable"};
    if (!textoDe(cab, "EnvCodigo").isEmpty()) {
        static const char* const kDireccion[] = {"Nombre",    "Direccion1", "Direccion2", "CPostal",
                                                 "Poblacion", "Estado",     "Pais",       "Responsable"};
        for (int i = 0; i < 8; ++i) copiar(cab, kEnvio[i], dirEnvio, kDireccion[i]);
        for (const char* campo : {"Transportista", "Portes", "Ruta", "HorarioReparto"}) copiarSiTexto(cab, campo, dirEnvio);
        copiarSiTexto(cab, "VenTelefono", dirEnvio, "Telefono1");
        if (!textoDe(dirEnvio, "IncotermsCodigo").trimmed().isEmpty()) {
            copiar(cab, "IncotermsCodigo", dirEnvio);
            copiar(cab, "IncotermsPoblacion", dirEnvio);
        }
        for (const char* campo : {"IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"})
            if (!textoDe(dirEnvio, campo).isEmpty()) copiar(cab, campo, dirEnvio);
        return;
    }
    static const char* const kVen[] = {"VenNombre",    "VenDirec1", "VenDirec2", "VenCPostal",
                                       "VenPoblacion", "VenEstado", "VenPais",   "VenResponsable"};
    for (int i = 0; i < 8; ++i) copiar(cab, kEnvio[i], cab, kVen[i]);
    cliente.SelectByPKOrRaise(valorDe(cab, "VenCliente"));
    for (const char* campo : {"Transportista", "Portes", "Ruta", "HorarioReparto"}) copiar(cab, campo, cliente);
    copiar(cab, "VenTelefono", cliente, "Telefono1");
    for (const char* campo : {"IncotermsCodigo", "IncotermsPoblacion", "IntrastatNaturaleza", "IntrastatModoTransporte",
                              "IntrastatPuerto"})
        copiar(cab, campo, cliente);
}

void salesFillLinFromProducto(TkxDataComponent& lin, TkxDataComponent& producto)
{
    copiar(lin, "Descripcion", producto, "Nombre");
    copiar(lin, "CodEAN", producto, "CodBarras");
    if (campoDe(producto, "DimVariantes")->AsInteger() < 1) {
        for (const char* campo : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) copiar(lin, campo, producto);
    } else {
        copiar(lin, "DimVariantes", producto);
    }
    for (const char* campo : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
        copiarSiNoNulo(lin, campo, producto);
    const QString venta = textoDe(producto, "UnidadMedidaVenta");
    poner(lin, "UnidadMedida", venta.isEmpty() ? valorDe(producto, "UnidadMedidaBase") : Variant(venta));
    copiar(lin, "CantPorEnvase", producto);
    copiar(lin, "GrupoContable", producto);
    copiar(lin, "ImporteSuplidos", producto, "Suplidos");
    copiar(lin, "IntrastatCodigoNC", producto, "IntraestatCodigoNC");
    for (const char* campo : {"IntrastatPaisOrigen", "Fitosanitario", "FacturacionPor"}) copiar(lin, campo, producto);
}

void salesAssignTipoIVALin(TkxDataComponent& cab, TkxDataComponent& lin, TkxDataComponent& producto)
{
    switch (campoDe(cab, "RegimenIVA")->AsInteger()) {
    case 0:
    case 1: copiar(lin, "TipoIVA", producto); break;
    case 3: {
        const QString especial = textoDe(producto, "TipoIVAEspecial");
        poner(lin, "TipoIVA", especial.isEmpty() ? valorDe(producto, "TipoIVA") : Variant(especial));
        break;
    }
    default: poner(lin, "TipoIVA", QString()); break;
    }
}

void salesAssignIVARELin(TkxDataComponent& cab, TkxDataComponent& lin, TkxDataComponent& tiposIVA)
{
    poner(lin, "IVA", Money());
    poner(lin, "RE", Money());
    const QString tipo = textoDe(lin, "TipoIVA");
    if (tipo.isEmpty()) return;
    tiposIVA.SelectByPKOrRaise(tipo);
    copiar(lin, "IVA", tiposIVA);
    if (campoDe(cab, "RegimenIVA")->AsInteger() == 1) copiar(lin, "RE", tiposIVA);
}

void salesFillCabFromProyecto(TkxDataComponent* proyectos, TkxDataComponent* cab)
{
    if (!proyectos || !cab) return;
    if (cab->GetState() == TDataSetState::Browse) cab->Edit();
    copiarSiTexto(*cab, "Almacen", *proyectos);
    copiarSiTexto(*cab, "SuReferencia", *proyectos, "ReferenciaCliente");
    copiarSiTexto(*cab, "FormaPago", *proyectos);
    if (!textoDe(*proyectos, "Direccion1").trimmed().isEmpty()) {
        poner(*cab, "EnvCodigo", Variant());
        static const std::pair<const char*, const char*> kEnvio[] = {
            {"EnvNombre", "Nombre"},   {"EnvDirec1", "Direccion1"},   {"EnvDirec2", "Direccion2"},
            {"EnvCPostal", "CPostal"}, {"EnvPoblacion", "Poblacion"}, {"EnvEstado", "Comunidad"},
            {"EnvPais", "Pais"}};
        for (const auto& [campo, desde] : kEnvio) copiar(*cab, campo, *proyectos, desde);
        copiarSiTexto(*cab, "EnvResponsable", *proyectos, "Responsable");
        for (const char* campo : {"Ruta", "Transportista", "Portes"}) copiarSiTexto(*cab, campo, *proyectos);
    }
    copiar(*cab, "RegimenIVA", *proyectos);
}

} // namespace sales
