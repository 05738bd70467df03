/*
 * Binds each company parameter of accounting to a member of one options structure. A local table
 * is turned once into the option list, and the loader registered with masters is made from that
 * list together with the accessor of the shared options. Code elsewhere reads that single
 * instance, so it sees whatever was last loaded into it.
 */
#include "accounting/accountingOptions.h"

namespace accounting {

namespace {

masters::TOpcionesArea<TAccountingOptions> BuildAccountingOptions()
{
    using masters::Fila;
    using masters::Opcion;
    using O = TAccountingOptions;
    using T = masters::TOpcionTipo;
    const QString contable = QStringLiteral("Contable");
    const QStringList emitidas{contable, QStringLiteral("Facturas Emitidas")};
    const QStringList recibidas{contable, QStringLiteral("Facturas Recibidas")};
    // A row fills exactly one of text and percent and leaves the other null; the loop below picks
    // the Add overload by that. Captions may repeat, as "% IVA Habitual" does in both groups, so
    // the key is what tells rows apart. The cash-basis account keys are also written by name in
    // the chart steps of accountingLibrary.cpp and must stay equal there.
    const struct {
        const QStringList* group;
        const char* caption;
        T kind;
        const char* key;
        QString O::*text;
        Money O::*percent;
    } options[] = {
        {&emitidas, "Grupos de Cuentas Clientes", T::Texto, "ContableGruposClientes", &O::ContableGruposClientes, nullptr},
        {&emitidas, "Grupos de Cuentas IVA Repercutido", T::Texto, "ContableGruposIVARepercutido", &O::ContableGruposIVARepercutido,
         nullptr},
        {&emitidas, "% IVA Habitual", T::Porcentaje, "ContableRepercutidoPorcIVA", nullptr, &O::ContableRepercutidoPorcIVA},
        {&emitidas, "% RE Habitual", T::Porcentaje, "ContableRepercutidoPorcRE", nullptr, &O::ContableRepercutidoPorcRE},
        {&emitidas, "Cuenta IVA Repercutido Criterio Caja", T::Texto, "ContableCuentaIVARepercutidoCriterioCaja",
         &O::ContableCuentaIVARepercutidoCriterioCaja, nullptr},
        {&emitidas, "Cuenta IVA Repercutido Cobro Criterio Caja", T::Texto, "ContableCuentaIVARepercutidoCobradoCriterioCaja",
         &O::ContableCuentaIVARepercutidoCobradoCriterioCaja, nullptr},
        {&recibidas, "Grupos de Cuentas Acreedores/Proveedores", T::Texto, "ContableGruposProveedores",
         &O::ContableGruposProveedores, nullptr},
        {&recibidas, "Grupos de Cuentas IVA Soportado", T::Texto, "ContableGruposIVASoportado", &O::ContableGruposIVASoportado,
         nullptr},
        {&recibidas, "% IVA Habitual", T::Porcentaje, "ContableSoportadoPorcIVA", nullptr, &O::ContableSoportadoPorcIVA},
        {&recibidas, "% RE Habitual", T::Porcentaje, "ContableSoportadoPorcRE", nullptr, &O::ContableSoportadoPorcRE},
        {&recibidas, "Grupos de Cuentas IRPF", T::Texto, "ContableGruposIRPF", &O::ContableGruposIRPF, nullptr},
        {&recibidas, "Cuenta IVA Soportado Criterio Caja", T::Texto, "ContableCuentaIVASoportadoCriterioCaja",
         &O::ContableCuentaIVASoportadoCriterioCaja, nullptr},
        {&recibidas, "Cuenta IVA Soportado Pago Criterio Caja", T::Texto, "ContableCuentaIVASoportadoPagoCriterioCaja",
         &O::ContableCuentaIVASoportadoPagoCriterioCaja, nullptr},
    };
    masters::TOpcionesArea<O> o;
    for (const auto& op : options) {
        const masters::TOpcionEmpresa row = Fila(*op.group, QString::fromUtf8(op.caption), op.kind, QString::fromLatin1(op.key));
        if (op.text)
            o.Add(op.text, row);
        else
            o.Add(op.percent, row);
    }
    return o;
}

} // namespace

// One instance for the whole process, returned by mutable reference. Until something is loaded it
// holds the member defaults, such as 43;44 for customers and 21 % VAT.
TAccountingOptions& AccountingOptions()
{
    static TAccountingOptions options;
    return options;
}

// The list holds bindings, not values, so it can also fill a separate TAccountingOptions, as the
// widening of the cash-basis accounts does, without touching the open company's.
const masters::TOpcionesArea<TAccountingOptions>& AccountingOptionList()
{
    static const masters::TOpcionesArea<TAccountingOptions> list = BuildAccountingOptions();
    return list;
}

void RegisterAccountingOptions()
{
    // Texts keyed by parameter name. The group and VAT lines repeat the member defaults of
    // TAccountingOptions, so a change to one belongs in both. The last three keys have no member
    // there and are absent from the option list.
    const char* const lines[][2] = {
        {"ContableGruposProveedores", "40;41;173;523"},
        {"ContableGruposClientes", "43;44"},
        {"ContableRepercutidoPorcIVA", "21"},
        {"ContableRepercutidoPorcRE", "0"},
        {"ContableSoportadoPorcIVA", "21"},
        {"ContableSoportadoPorcRE", "0"},
        {"CarpetaEnlaceContable", ".\\ZEV6\\DAT"},
        {"EnlaceContableCarteraVentasConceptoCliente", "Cobro"},
        {"EnlaceContableCarteraVentasConceptoTesoreria", "Remesa"},
    };
    QList<std::pair<QString, QString>> nueva;
    for (const auto& l : lines) nueva.append({QString::fromLatin1(l[0]), QString::fromLatin1(l[1])});
    // The accessor is passed as a function, not its result.
    masters::RegisterCompanySettingsLoader(
        AccountingOptionList().Loader(QStringLiteral("accounting"), &AccountingOptions, std::move(nueva)));
}

} // namespace accounting
