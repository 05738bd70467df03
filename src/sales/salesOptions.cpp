/*
 * Describes the company options of the sales area and connects them to the settings loader of
 * masters. BuildSalesOptions ties each member of TSalesOptions to a parameter name and a type, and
 * for most of them to a row of the company editor. RegisterSalesOptions joins that list, the
 * shared object returned by SalesOptions and the starting lines of a new company into one loader.
 * The rest of the program reads the values through SalesOptions, so what it sees there depends on
 * the loader having run.
 */
#include "sales/salesOptions.h"


namespace sales {

namespace {

// First element of each editor path below; the subgroups hang from it, so changing this text moves
// the whole sales branch at once.
const QString kSalesGroup = QStringLiteral("Ventas");

// Takes the option by value and returns the changed copy, so it can wrap a Fila call inside Add.
// The list is named by its class as plain text, which the compiler cannot check: a misspelt name
// still builds.
masters::TOpcionEmpresa WithLookup(masters::TOpcionEmpresa o, const char* list)
{
    o.ListaBusqueda = QString::fromLatin1(list);
    return o;
}

// A yes/no whose switching off is asked first.
masters::TOpcionEmpresa AskedOff(masters::TOpcionEmpresa o, const QString& question)
{
    o.AvisoDesactivar = question;
    return o;
}

masters::TOpcionesArea<TSalesOptions> BuildSalesOptions()
{
    using masters::Fila;
    using masters::Opcion;
    using O = TSalesOptions;
    using T = masters::TOpcionTipo;
    // Paths in the editor, from the outer group to the inner one. Rows with this first path sit
    // directly under the sales group; the others sit one level deeper.
    const QStringList ventas{kSalesGroup};
    const QStringList pedidos{kSalesGroup, QStringLiteral("Pedidos")};
    const QStringList facturas{kSalesGroup, QStringLiteral("Facturas")};
    const QStringList margen{kSalesGroup, QStringLiteral("Margen")};
    const QStringList copias{kSalesGroup, QStringLiteral("Copias Documentos")};
    const QStringList libres{kSalesGroup, QStringLiteral("Campos Libres")};
    masters::TOpcionesArea<O> o;
    // Each Add gives the member that holds the value, then the row: path, caption, type and
    // parameter name. The caption is display text, whereas the parameter name is also spelt out in
    // SalesNewCompanyLines for the options that have a starting value, so a rename has to be made
    // in both places.
    o.Add(&O::FormaPagoContado,
          WithLookup(Fila(ventas, QStringLiteral("Código Forma Pago Contado"), T::Texto, QStringLiteral("FormaPagoContado")),
                 "TluFormasPago"));
    o.Add(&O::CalculoComisiones, Fila(ventas, QStringLiteral("Calcular Comisiones"), T::SiNo, QStringLiteral("CalculoComisiones")));
    o.Add(&O::AvisaLimiteCredito,
          AskedOff(Fila(ventas, QStringLiteral("Avisa Límite Crédito"), T::SiNo, QStringLiteral("AvisaLimiteCredito")),
                   QStringLiteral("Si desactiva esta opción, la aplicación VAVAZ SQL no le avisara de los excesos del límite de "
                                  "crédito durante la entrada de los Pedidos y Albaranes ¿Confirma la desactivación de los avisos?")));
    o.Add(&O::PromocionesVentasActivas,
          Fila(ventas, QStringLiteral("Activar Promociones Ventas"), T::SiNo, QStringLiteral("PromocionesVentasActivas")));
    o.Add(&O::PedidosVentasAutoRellenarCantEnviar, Fila(pedidos, QStringLiteral("Auto Rellenar Cant. a Enviar"), T::SiNo,
                                                        QStringLiteral("PedidosVentasAutoRellenarCantEnviar")));
    o.Add(&O::PedidosGuardarHistorico,
          Fila(pedidos, QStringLiteral("Guardar Histórico de Servidos"), T::SiNo, QStringLiteral("PedidosGuardarHistorico")));
    // The question brings its own line breaks: each double \r\n leaves an empty line between the
    // effect, the warning and the request to confirm.
    o.Add(&O::OrdenCronologicoFacturasVentas,
          AskedOff(Fila(facturas, QStringLiteral("Respetar Orden Cronologico"), T::SiNo, QStringLiteral("OrdenCronologicoFacturasVentas")),
                   QStringLiteral("Si desactiva esta opción, la aplicación VAVAZ SQL no le avisara al facturar si la fecha de la "
                                  "factura no respeta el orden cronologico.\r\n\r\nATENCION: El no respetar el orden cronologico "
                                  "puede conllevar sanciones fiscales\r\n\r\n¿Confirma la desactivación de los avisos?")));
    // A list option takes one more argument, the values to choose from, here the series that
    // masters supplies.
    o.Add(&O::SerieAbonos, Fila(facturas, QStringLiteral("Serie Facturas Rectificativas"), T::Lista, QStringLiteral("SerieAbonos"),
                                masters::ValoresSeries()));
    o.Add(&O::AutoContabilizarFacturasVentas, Fila(facturas, QStringLiteral("Contabilizar Automaticamente"), T::SiNo,
                                                   QStringLiteral("AutoContabilizarFacturasVentas")));
    o.Add(&O::FacturacionAgrupaAlbaranesPorProyecto, Fila(facturas, QStringLiteral("Agrupa Albaranes por Proyecto"), T::SiNo,
                                                          QStringLiteral("FacturacionAgrupaAlbaranesPorProyecto")));
    o.Add(&O::EnlazarVentasConModuloCaja,
          Fila(facturas, QStringLiteral("Enlazar con Modulo de Caja"), T::SiNo, QStringLiteral("EnlazarVentasConModuloCaja")));
    o.Add(&O::MargenMinimo, Fila(margen, QStringLiteral("Margen Mínimo"), T::Decimal, QStringLiteral("MargenMinimo")));
    o.Add(&O::AvisaMargenMinimo, Fila(margen, QStringLiteral("Avisa Margen Mínimo"), T::SiNo, QStringLiteral("AvisaMargenMinimo")));
    o.Add(&O::PermiteMargenMinimo,
          Fila(margen, QStringLiteral("Permite Ventas con Margen Mínimo"), T::SiNo, QStringLiteral("PermiteMargenMinimo")));
    o.Add(&O::PermiteVentaACosteZero,
          Fila(margen, QStringLiteral("Permite Ventas sin Precio de Coste"), T::SiNo, QStringLiteral("PermiteVentaACosteZero")));
    o.Add(&O::CopiasPresupuestosVentas, Fila(copias, QStringLiteral("Presupuestos"), T::Entero, QStringLiteral("CopiasPresupuestosVentas")));
    o.Add(&O::CopiasPedidosVentas, Fila(copias, QStringLiteral("Pedidos"), T::Entero, QStringLiteral("CopiasPedidosVentas")));
    o.Add(&O::CopiasAlbaranesVentas, Fila(copias, QStringLiteral("Albaranes"), T::Entero, QStringLiteral("CopiasAlbaranesVentas")));
    o.Add(&O::CopiasFacturasVentas, Fila(copias, QStringLiteral("Facturas"), T::Entero, QStringLiteral("CopiasFacturasVentas")));
    // Text options in short form, sharing one path: member, caption, parameter name. CompanyTitle
    // in salesFields.cpp looks these titles up by the same parameter names, so a title added here
    // reaches a document field once it has a pair there as well.
    o.AddTextos(libres, {
                            {&O::ClieLibreClave1Titulo, "Titulo Clave 1", "ClieLibreClave1Titulo"},
                            {&O::ClieLibreClave2Titulo, "Titulo Clave 2", "ClieLibreClave2Titulo"},
                            {&O::ClieLibreTexto1Titulo, "Titulo Texto 1", "ClieLibreTexto1Titulo"},
                            {&O::ClieLibreTexto2Titulo, "Titulo Texto 2", "ClieLibreTexto2Titulo"},
                            {&O::ClieLibreFecha1Titulo, "Titulo Fecha", "ClieLibreFecha1Titulo"},
                            {&O::ClieLibreEntero1Titulo, "Titulo Numero Entero", "ClieLibreEntero1Titulo"},
                            {&O::ClieLibreNumerico1Titulo, "Titulo Numero Decimal", "ClieLibreNumerico1Titulo"},
                        });
    // Without a row in the editor.
    o.Add(&O::VentasBuscarUltimoPrecioCliente, Opcion(QStringLiteral("VentasBuscarUltimoPrecioCliente"), T::SiNo));
    o.Add(&O::VentasDiasBuscarUltimoPrecioCliente, Opcion(QStringLiteral("VentasDiasBuscarUltimoPrecioCliente"), T::Entero));
    o.Add(&O::VentasSoloTarifaMinimaBuscarUltimoPrecioCliente,
          Opcion(QStringLiteral("VentasSoloTarifaMinimaBuscarUltimoPrecioCliente"), T::SiNo));
    o.Add(&O::EmpresaIVAExento, Opcion(QStringLiteral("EmpresaIVAExento"), T::Entero));
    o.Add(&O::SerieIVAExento, Opcion(QStringLiteral("SerieIVAExento"), T::Entero));
    return o;
}

// The sales lines of a new company's parameters, in their order
// (TipoCalculoMArgen, an option of products, twice, as it always was
// written).
QList<std::pair<QString, QString>> SalesNewCompanyLines()
{
    // Parameter name and starting value, both as text whatever the option's type. The names do not
    // match the option list one to one: SerieAbonos and AvisaMargenMinimo have no line here, while
    // BaseCalculoMargenVentas and TipoCalculoMArgen have no option in BuildSalesOptions.
    const char* const lines[][2] = {
        {"BaseCalculoMargenVentas", "0"},
        {"TipoCalculoMArgen", "2"},
        {"TipoCalculoMArgen", "2"},
        {"MargenMinimo", "0"},
        {"AvisaLimiteCredito", "1"},
        {"OrdenCronologicoFacturasVentas", "1"},
        {"PermiteMargenMinimo", "1"},
        {"PermiteVentaACosteZero", "1"},
        {"PromocionesVentasActivas", "0"},
        {"VentasBuscarUltimoPrecioCliente", "0"},
        {"VentasDiasBuscarUltimoPrecioCliente", "60"},
        {"VentasSoloTarifaMinimaBuscarUltimoPrecioCliente", "1"},
        {"CalculoComisiones", "-1"},
        {"CopiasPresupuestosVentas", "1"},
        {"CopiasPedidosVentas", "1"},
        {"CopiasAlbaranesVentas", "1"},
        {"CopiasFacturasVentas", "1"},
        {"FormaPagoContado", "Contado"},
        {"PedidosGuardarHistorico", "1"},
        {"AutoContabilizarFacturasVentas", "1"},
        {"EnlazarVentasConModuloCaja", "1"},
    };
    // A list of pairs rather than a map: it keeps the order above and both lines of the repeated
    // name, where a map would sort them and merge the two into one.
    QList<std::pair<QString, QString>> out;
    for (const auto& l : lines) out.append({QString::fromLatin1(l[0]), QString::fromLatin1(l[1])});
    return out;
}

} // namespace

// One object for the whole program, created on the first call. It is returned by reference and can
// be changed, so the loader and readers such as CompanyTitle work on the same values; a caller
// that copies it stops following later loads.
TSalesOptions& SalesOptions()
{
    static TSalesOptions options;
    return options;
}

// Built on the first call and then kept unchanged. That call must come after this file's globals
// are set up, because BuildSalesOptions reads kSalesGroup; calling it from another file's static
// initialiser would not guarantee that.
const masters::TOpcionesArea<TSalesOptions>& SalesOptionList()
{
    static const masters::TOpcionesArea<TSalesOptions> list = BuildSalesOptions();
    return list;
}

// Runs from the library's registration, through RegisterContributions. The loader receives the
// address of the SalesOptions function, not the object itself, while the starting lines are built
// here, once, and handed over as a finished list.
void RegisterSalesOptions()
{
    masters::RegisterCompanySettingsLoader(
        SalesOptionList().Loader(QStringLiteral("sales"), &SalesOptions, SalesNewCompanyLines()));
}

} // namespace sales
