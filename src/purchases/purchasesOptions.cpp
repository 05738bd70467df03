/*
 * Ties the members of one shared options record to the parameter keys they are loaded by.
 * BuildPurchasesOptions makes the list of bindings once, and RegisterPurchasesOptions hands
 * masters a loader built from that list and the record's accessor. Callers of PurchasesOptions all
 * get a reference to the same record, so a value written through one is seen by the others.
 */
#include "purchases/purchasesOptions.h"

namespace purchases {

namespace {

masters::TOpcionesArea<TPurchasesOptions> BuildPurchasesOptions()
{
    using masters::Fila;
    using masters::Opcion;
    using O = TPurchasesOptions;
    using T = masters::TOpcionTipo;
    const QString compras = QStringLiteral("Compras");
    const QStringList pedidos{compras, QStringLiteral("Pedidos")};
    const QStringList libres{compras, QStringLiteral("Campos Libres")};
    masters::TOpcionesArea<O> o;
    // The type given must suit the bound member: SiNo for a bool, Entero for an int32_t, Decimal
    // for Money.
    o.Add(&O::ComprasActualizarTarifasProveedores, Fila({compras}, QStringLiteral("Auto Actualizar Tarifas Proveedores"), T::SiNo,
                                                        QStringLiteral("ComprasActualizarTarifasProveedores")));
    o.Add(&O::PedidosComprasGuardarHistorico,
          Fila(pedidos, QStringLiteral("Guardar Histórico de Recibidos"), T::SiNo, QStringLiteral("PedidosComprasGuardarHistorico")));
    o.Add(&O::ComprasAvisarPedidosDuplicados,
          Fila(pedidos, QStringLiteral("Aviso de Pedidos Duplicados"), T::SiNo, QStringLiteral("ComprasAvisarPedidosDuplicados")));
    o.Add(&O::CopiasPedidosCompras, Fila(pedidos, QStringLiteral("Copias Pedidos"), T::Entero, QStringLiteral("CopiasPedidosCompras")));
    // These three have a key and a type but, unlike the Fila entries, no group or caption.
    o.Add(&O::MargenMinimo, Opcion(QStringLiteral("MargenMinimo"), T::Decimal));
    o.Add(&O::SerieIVAExento, Opcion(QStringLiteral("SerieIVAExento"), T::Entero));
    o.Add(&O::AvisaMargenMinimo, Opcion(QStringLiteral("AvisaMargenMinimo"), T::SiNo));
    // Each row is member, caption, key; all share the group path in libres.
    o.AddTextos(libres, {
                            {&O::ProvLibreClave1Titulo, "Titulo Clave 1", "ProvLibreClave1Titulo"},
                            {&O::ProvLibreClave2Titulo, "Titulo Clave 2", "ProvLibreClave2Titulo"},
                            {&O::ProvLibreTexto1Titulo, "Titulo Texto 1", "ProvLibreTexto1Titulo"},
                            {&O::ProvLibreTexto2Titulo, "Titulo Texto 2", "ProvLibreTexto2Titulo"},
                            {&O::ProvLibreFecha1Titulo, "Titulo Fecha", "ProvLibreFecha1Titulo"},
                            {&O::ProvLibreEntero1Titulo, "Titulo Numero Entero", "ProvLibreEntero1Titulo"},
                            {&O::ProvLibreNumerico1Titulo, "Titulo Numero Decimal", "ProvLibreNumerico1Titulo"},
                        });
    return o;
}

} // namespace

TPurchasesOptions& PurchasesOptions()
{
    static TPurchasesOptions options;
    return options;
}

const masters::TOpcionesArea<TPurchasesOptions>& PurchasesOptionList()
{
    static const masters::TOpcionesArea<TPurchasesOptions> list = BuildPurchasesOptions();
    return list;
}

void RegisterPurchasesOptions()
{
    // The accessor is passed as a function, not called here. The pairs find their option by key,
    // so their spelling must match BuildPurchasesOptions; values are text, as "1" for one copy.
    masters::RegisterCompanySettingsLoader(PurchasesOptionList().Loader(
        QStringLiteral("purchases"), &PurchasesOptions,
        {{QStringLiteral("CopiasPedidosCompras"), QStringLiteral("1")},
         {QStringLiteral("ComprasActualizarTarifasProveedores"), QStringLiteral("1")}}));
}

} // namespace purchases
