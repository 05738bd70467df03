/*
 * Applies the rules that run when a sales header's series, centre or customer changes, and copies
 * customer, delivery address, product and project data into headers and lines. The rules come in
 * pairs: a validate step refuses or looks up, then a change step writes the fields that follow
 * from it, with the centre's series and warehouse passed between them in the caller's variables.
 * The fills read whatever record their source component is on, so the caller must position it
 * first; only the return to the customer's own address selects its record itself. Nothing here
 * posts a record.
 */
#include "sales/salesEdicionCab_p.h"
#include "sales/salesEdicionPrecios_p.h"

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

// No is the second button of a Yes/No box.
constexpr int kEdcPorDefectoNo = 2;

TField* edcCampo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }
Variant edcValor(const TkxDataComponent& dc, const char* nombre) { return edcCampo(dc, nombre)->Value(); }
QString edcTexto(const TkxDataComponent& dc, const char* nombre) { return edcCampo(dc, nombre)->AsString(); }
void edcPoner(TkxDataComponent& dc, const char* nombre, const Variant& valor) { edcCampo(dc, nombre)->SetValue(valor); }
// The field of the target takes the source's of the same or another name.
void edcCopiar(TkxDataComponent& destino, const char* campo, const TkxDataComponent& origen, const char* desde = nullptr)
{
    // Whatever the source holds replaces the target, blanks included; the two variants below are
    // for fields whose present value must survive a missing source.
    edcPoner(destino, campo, edcValor(origen, desde ? desde : campo));
}
void edcCopiarSiNoNulo(TkxDataComponent& destino, const char* campo, const TkxDataComponent& origen)
{
    // Only null is skipped: an empty text or a 0 in the source still overwrites the target.
    if (!edcCampo(origen, campo)->IsNull()) edcCopiar(destino, campo, origen);
}
void edcCopiarSiTexto(TkxDataComponent& destino, const char* campo, const TkxDataComponent& origen, const char* desde = nullptr)
{
    // Trimming serves the test alone. A text of spaces counts as missing, but a real value is
    // copied with its spaces.
    if (!edcTexto(origen, desde ? desde : campo).trimmed().isEmpty()) edcCopiar(destino, campo, origen, desde);
}

} // namespace

bool salesEditando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

const QString kSinPermisoCambiarPrecios = QStringLiteral("No tiene permiso para cambiar precios");

void salesPreciosSoloLectura(TkxDataComponent& lin)
{
    // The mark goes on each field's annex and leaves the values alone. A new price or discount
    // field of the line must be added to this list to be covered.
    for (const char* campo : {"PrecioVenta", "PrecioVentaConIVA", "CantAFacturar", "DtoLinea1", "DtoLinea2", "DtoLinea3",
                              "DtoCantidad", "DtoCliente", "PrecioCosteDL"}) {
        TkxFieldAnnex* annex = GetFieldAnnex(lin.FieldByName(QString::fromLatin1(campo)));
        annex->InputKind = 1;
        annex->InputKindReason = kSinPermisoCambiarPrecios;
    }
}

// ------------------------------------------------------------ numbering, series, centre

void salesValidarSerieCabecera(TkxDataComponent& cab)
{
    // A header in edit is refused even without a number, and one being inserted is refused as soon
    // as it has one. An insert with an empty Numero passes.
    if (cab.GetState() == TDataSetState::Edit || !edcTexto(cab, "Numero").isEmpty())
        throw EStop(QStringLiteral("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
}

void salesCambiarSerieCabecera(TkxDataComponent& cab, TField* serie)
{
    // A configured series of 0 means there is no exempt series; without that test a header with
    // series 0 would turn exempt. Moving to another series leaves RegimenIVA as it is.
    const int exento = SalesOptions().SerieIVAExento;
    if (exento != 0 && serie->AsInteger() == exento) edcCampo(cab, "RegimenIVA")->SetAsInteger(2);
}

void salesValidarCentroCabecera(TqzBuscarDatosCentro& buscar, TField* centro, int& serieCentro, QString& almacenCentro)
{
    // With an empty centre both outputs keep the caller's old values. That does no harm because
    // salesCambiarCentroCabecera returns on the same condition before using them.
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
    // A number is lost only when the series really changes. A new header in series 1 whose centre
    // has series 3 is cleared and moved to 3; if the centre also has series 1, the number stays.
    if (cab.GetState() == TDataSetState::Insert && edcCampo(cab, "Serie")->AsInteger() != serieCentro) {
        // The number goes first: a numbered header refuses a new series.
        edcCampo(cab, "Numero")->Clear();
        edcCampo(cab, "Serie")->SetAsInteger(serieCentro);
    }
    if (!almacenCentro.isEmpty()) edcCampo(cab, "Almacen")->SetAsString(almacenCentro);
}

void salesValoresCabeceraNueva(TkxDataComponent& cab, const QString& centro)
{
    edcCampo(cab, "Almacen")->SetAsString(products::ProductsOptions().AlmacenCentral);
    edcCampo(cab, "Centro")->SetAsString(centro);
    edcCampo(cab, "GrupoContable")->SetAsString(masters::RegistroEmpresaActiva().GrupoContableNego);
}

// ------------------------------------------------------------ customer

void salesValidarClienteCabecera(TkxDataComponent& cab, TField* campo, TdcClientes& clientes,
                                 TcCreditoDisponibleCliente& credito)
{
    const int nuevo = campo->AsInteger();
    // OldValue is the customer before this edit, so typing the same code again asks nothing, and a
    // header being inserted is never asked.
    if (cab.GetState() != TDataSetState::Insert && campo->OldValue().ToInt() != nuevo &&
        !ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Cliente para este documento?"), QString(), kEdcPorDefectoNo))
        throw EAbort(QString());
    // The select makes the customer current, and both the warnings and FacturarA below read that
    // record. An invoice-to code of 0 skips the credit control.
    clientes.SelectByPKOrRaise(nuevo);
    clientes.ConfirmClienteWarnings();
    const int facturarA = edcCampo(clientes, "FacturarA")->AsInteger();
    if (facturarA != 0) credito.ComprobarCredito(facturarA, Money());
}

void salesRellenarClienteCabecera(TkxDataComponent& cab, const std::function<void()>& rellenar)
{
    try {
        rellenar();
    } catch (...) {
        // The state is read before Cancel, which ends the insert; afterwards nothing would tell
        // that the header was new. Cancel itself runs only if the failed fill left the record in
        // edit or insert. The bare throw passes on the original error, silent aborts included.
        const bool insertando = cab.GetState() == TDataSetState::Insert;
        if (salesEditando(cab)) cab.Cancel();
        if (insertando) cab.Append();
        throw;
    }
}

// ------------------------------------------------------------ copy routines

void salesFillCabFromCliente(TkxDataComponent& cab, TkxDataComponent& cliente, const TRellenoCliente& opciones)
{
    // These seller-side fields must be filled before the delivery ones, because the next table
    // copies from the header's Ven fields and not from the customer.
    static const std::pair<const char*, const char*> kDireccion[] = {
        {"VenNombre", "Nombre"},   {"VenDirec1", "DirFiscal1"},   {"VenDirec2", "DirFiscal2"},
        {"VenCPostal", "CPostal"}, {"VenPoblacion", "Poblacion"}, {"VenEstado", "Estado"},
        {"VenPais", "Pais"},       {"VenResponsable", "Responsable"}, {"VenTelefono", "Telefono1"}};
    for (const auto& [campo, desde] : kDireccion) edcCopiar(cab, campo, cliente, desde);
    static const std::pair<const char*, const char*> kEnvio[] = {
        {"EnvNombre", "VenNombre"},   {"EnvDirec1", "VenDirec1"},       {"EnvDirec2", "VenDirec2"},
        {"EnvCPostal", "VenCPostal"}, {"EnvPoblacion", "VenPoblacion"}, {"EnvEstado", "VenEstado"},
        {"EnvPais", "VenPais"},       {"EnvResponsable", "VenResponsable"}};
    for (const auto& [campo, desde] : kEnvio) edcCopiar(cab, campo, cab, desde);
    for (const char* campo : {"Transportista", "Portes", "Ruta", "HorarioReparto", "IncotermsCodigo", "IncotermsPoblacion",
                              "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"})
        edcCopiar(cab, campo, cliente);
    // Only the code of the delivery address is copied here; the address fields keep the customer's
    // own data until salesFillEnvioFromDirEnvio runs with that address.
    edcCopiar(cab, "EnvCodigo", cliente, "DirEnvio");
    edcCopiar(cab, "Zona", cliente);
    if (opciones.VendedorSiempre) edcCopiar(cab, "Vendedor", cliente);
    else edcCopiarSiTexto(cab, "Vendedor", cliente);
    edcCopiar(cab, "Tarifa", cliente);
    edcCopiar(cab, "DtoCliente", cliente, "Dto");
    edcCopiar(cab, "Moneda", cliente);
    edcCopiarSiTexto(cab, "GrupoContable", cliente);
    const int serieExento = SalesOptions().SerieIVAExento;
    // The exempt series beats the customer's regime: with SerieIVAExento 9 and a header in series
    // 9 the result is 2, even for a customer in regime 0. The withholding rule below uses this
    // result, not the customer's field.
    const int regimen = serieExento != 0 && edcCampo(cab, "Serie")->AsInteger() == serieExento
                            ? 2
                            : edcCampo(cliente, "RegimenIVA")->AsInteger();
    edcPoner(cab, "RegimenIVA", regimen);
    // A blank withholding type falls back to the company's. When neither condition holds, TipoIRPF
    // keeps what the header had.
    if (opciones.IRPFSiempre || regimen == 0) {
        const QString tipo = edcTexto(cliente, "TipoIRPF").trimmed();
        edcPoner(cab, "TipoIRPF", tipo.isEmpty() ? masters::RegistroEmpresaActiva().TipoIRPF : tipo);
    }
    for (const char* campo : {"FormaPago", "CtaPago", "TipoCarnetManipulador", "NoCarnetManipulador", "PermiteDtoCant"})
        edcCopiar(cab, campo, cliente);
    // The header's commission mode is overridden only for a customer without commission; otherwise
    // it stays as it was.
    if (edcCampo(cliente, "PermiteComision")->AsInteger() == 0) edcPoner(cab, "ModalidadComision", 2);
    // Both names must come from the caller's options, since the struct's defaults are empty and
    // name no field.
    edcCopiar(cab, opciones.CampoDocumento, cliente, opciones.CampoCliente);
    edcCopiar(cab, "CentralCompras", cliente);
    for (const char* campo : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1",
                              "LibreNumerico1"})
        edcCopiarSiNoNulo(cab, campo, cliente);
    for (const char* campo : {"NIF", "TipoNIF", "TipoFra"}) edcCopiar(cab, campo, cliente);
    edcCopiar(cab, "AgrupaAlbaranes", cliente, "AgruparAlbaranes");
    // A stored header keeps its series, and a customer series of 0 means that the customer has
    // none of its own.
    if (cab.GetState() == TDataSetState::Insert && edcCampo(cliente, "Serie")->AsInteger() != 0) {
        edcCopiar(cab, "Serie", cliente);
        edcPoner(cab, "Numero", Variant());
    }
    // Customer 120 with FacturarA 45 gives FraCliente 45; with FacturarA 0 it gives 120, read from
    // the header's VenCliente. Exactly one of the two calls below runs, chosen by the option.
    const auto fraCliente = [&] {
        const int facturarA = edcCampo(cliente, "FacturarA")->AsInteger();
        edcPoner(cab, "FraCliente", facturarA != 0 ? Variant(facturarA) : edcValor(cab, "VenCliente"));
    };
    if (opciones.FraClienteAntesRecargo) fraCliente();
    // The test is for null, not for 0: a customer with an explicit 0 keeps it, and only an unset
    // field takes the company's value.
    if (!edcCampo(cliente, "RecargoEnergetico")->IsNull()) edcCopiar(cab, "RecargoEnergetico", cliente);
    else edcPoner(cab, "RecargoEnergetico", masters::RegistroEmpresaActiva().RecargoEnergetico);
    edcCopiar(cab, "AplicarIPV", cliente);
    if (!opciones.FraClienteAntesRecargo) fraCliente();
}

void salesFillEnvioFromDirEnvio(TkxDataComponent& cab, TdcClientes& cliente, TkxDataComponent& dirEnvio)
{
    static const char* const kEnvio[] = {"EnvNombre",    "EnvDirec1", "EnvDirec2", "EnvCPostal",
                                         "EnvPoblacion", "EnvEstado", "EnvPais",   "EnvResponsable"};
    // With a code, `dirEnvio` must already be on that address, as nothing here selects it.
    if (!edcTexto(cab, "EnvCodigo").isEmpty()) {
        static const char* const kDireccion[] = {"Nombre",    "Direccion1", "Direccion2", "CPostal",
                                                 "Poblacion", "Estado",     "Pais",       "Responsable"};
        // The two arrays are matched by position, so they must keep the same order and length:
        // index 3 copies CPostal into EnvCPostal. Blank address parts are copied too, so no part
        // of a former address remains, while the shipping fields below keep the header's value
        // when the address has none.
        for (int i = 0; i < 8; ++i) edcCopiar(cab, kEnvio[i], dirEnvio, kDireccion[i]);
        for (const char* campo : {"Transportista", "Portes", "Ruta", "HorarioReparto"}) edcCopiarSiTexto(cab, campo, dirEnvio);
        edcCopiarSiTexto(cab, "VenTelefono", dirEnvio, "Telefono1");
        // Code and town travel together: the town is copied even when blank, so that a new code is
        // never left beside the town of another.
        if (!edcTexto(dirEnvio, "IncotermsCodigo").trimmed().isEmpty()) {
            edcCopiar(cab, "IncotermsCodigo", dirEnvio);
            edcCopiar(cab, "IncotermsPoblacion", dirEnvio);
        }
        for (const char* campo : {"IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"})
            if (!edcTexto(dirEnvio, campo).isEmpty()) edcCopiar(cab, campo, dirEnvio);
        return;
    }
    static const char* const kVen[] = {"VenNombre",    "VenDirec1", "VenDirec2", "VenCPostal",
                                       "VenPoblacion", "VenEstado", "VenPais",   "VenResponsable"};
    // Without a code, delivery returns to the header's own customer address. The copies below are
    // unconditional, so a blank in the customer clears what an earlier delivery address had set.
    for (int i = 0; i < 8; ++i) edcCopiar(cab, kEnvio[i], cab, kVen[i]);
    cliente.SelectByPKOrRaise(edcValor(cab, "VenCliente"));
    for (const char* campo : {"Transportista", "Portes", "Ruta", "HorarioReparto"}) edcCopiar(cab, campo, cliente);
    edcCopiar(cab, "VenTelefono", cliente, "Telefono1");
    for (const char* campo : {"IncotermsCodigo", "IncotermsPoblacion", "IntrastatNaturaleza", "IntrastatModoTransporte",
                              "IntrastatPuerto"})
        edcCopiar(cab, campo, cliente);
}

void salesFillLinFromProducto(TkxDataComponent& lin, TkxDataComponent& producto)
{
    edcCopiar(lin, "Descripcion", producto, "Nombre");
    edcCopiar(lin, "CodEAN", producto, "CodBarras");
    // A product without variants gives its attributes to the line. One with variants gives only
    // DimVariantes, and the line's attributes are left untouched.
    if (edcCampo(producto, "DimVariantes")->AsInteger() < 1) {
        for (const char* campo : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) edcCopiar(lin, campo, producto);
    } else {
        edcCopiar(lin, "DimVariantes", producto);
    }
    for (const char* campo : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
        edcCopiarSiNoNulo(lin, campo, producto);
    const QString venta = edcTexto(producto, "UnidadMedidaVenta");
    // The sales unit wins, and the base unit serves only when the sales one is empty.
    edcPoner(lin, "UnidadMedida", venta.isEmpty() ? edcValor(producto, "UnidadMedidaBase") : Variant(venta));
    edcCopiar(lin, "CantPorEnvase", producto);
    edcCopiar(lin, "GrupoContable", producto);
    edcCopiar(lin, "ImporteSuplidos", producto, "Suplidos");
    edcCopiar(lin, "IntrastatCodigoNC", producto, "IntraestatCodigoNC");
    for (const char* campo : {"IntrastatPaisOrigen", "Fitosanitario", "FacturacionPor"}) edcCopiar(lin, campo, producto);
}

void salesAssignTipoIVALin(TkxDataComponent& cab, TkxDataComponent& lin, TkxDataComponent& producto)
{
    // Regimes 0 and 1 take the product's type, and regime 3 prefers its special type if it has
    // one. Any other regime blanks the type, such as the 2 that an exempt series sets.
    switch (edcCampo(cab, "RegimenIVA")->AsInteger()) {
    case 0:
    case 1: edcCopiar(lin, "TipoIVA", producto); break;
    case 3: {
        const QString especial = edcTexto(producto, "TipoIVAEspecial");
        edcPoner(lin, "TipoIVA", especial.isEmpty() ? edcValor(producto, "TipoIVA") : Variant(especial));
        break;
    }
    default: edcPoner(lin, "TipoIVA", QString()); break;
    }
}

void salesAssignIVARELin(TkxDataComponent& cab, TkxDataComponent& lin, TkxDataComponent& tiposIVA)
{
    precios::AsignarIVARE(cab, lin, tiposIVA);
}

void salesFillCabFromProyecto(TkxDataComponent* proyectos, TkxDataComponent* cab)
{
    if (!proyectos || !cab) return;
    // A header that is only being browsed is put in edit and stays so; posting or cancelling is
    // left to the caller.
    if (cab->GetState() == TDataSetState::Browse) cab->Edit();
    edcCopiarSiTexto(*cab, "Almacen", *proyectos);
    edcCopiarSiTexto(*cab, "SuReferencia", *proyectos, "ReferenciaCliente");
    edcCopiarSiTexto(*cab, "FormaPago", *proyectos);
    // The first address line decides for the whole block: without it the header keeps its delivery
    // address, and also its route, carrier and carriage terms.
    if (!edcTexto(*proyectos, "Direccion1").trimmed().isEmpty()) {
        // The code is cleared before the address is written, because a refill without a code, as
        // in salesFillEnvioFromDirEnvio, puts the customer's address in these same fields.
        edcPoner(*cab, "EnvCodigo", Variant());
        static const std::pair<const char*, const char*> kEnvio[] = {
            {"EnvNombre", "Nombre"},   {"EnvDirec1", "Direccion1"},   {"EnvDirec2", "Direccion2"},
            {"EnvCPostal", "CPostal"}, {"EnvPoblacion", "Poblacion"}, {"EnvEstado", "Comunidad"},
            {"EnvPais", "Pais"}};
        for (const auto& [campo, desde] : kEnvio) edcCopiar(*cab, campo, *proyectos, desde);
        edcCopiarSiTexto(*cab, "EnvResponsable", *proyectos, "Responsable");
        for (const char* campo : {"Ruta", "Transportista", "Portes"}) edcCopiarSiTexto(*cab, campo, *proyectos);
    }
    // Unlike the copies above, the regime is taken without a test, whether or not the project has
    // an address.
    edcCopiar(*cab, "RegimenIVA", *proyectos);
}

} // namespace sales
