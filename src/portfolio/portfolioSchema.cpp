#include "portfolio/portfolioSchema.h"

namespace portfolio {

namespace {

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;
    auto perCompany = [](const char* name, QList<TkxColumnDecl> columns) {
        return DeclareTable(name, std::move(columns), {QStringLiteral("Codigo")}, true);
    };

    // Bill types: what kind of bill a payment method creates and the payment
    // means it stands for in an electronic invoice.
    tables << perCompany("TiposEfecto", {
                                            NotNull(SchemaColumn("Codigo", T::String, 10)),
                                            SchemaColumn("Descripcion", T::String, 50),
                                            WithDefault(SchemaColumn("TipoeFactura", T::Smallint), "0"),
                                        });

    // Payment methods: how many bills an invoice gets and when they fall
    // due, or the account that settles it at once.
    tables << perCompany("FormasPago", {
                                           NotNull(SchemaColumn("Codigo", T::String, 10)),
                                           SchemaColumn("Descripcion", T::String, 50),
                                           WithDefault(SchemaColumn("NumeroPlazos", T::Smallint), "1"),
                                           WithDefault(SchemaColumn("PrimerPlazo", T::Smallint), "0"),
                                           WithDefault(SchemaColumn("RestoPlazos", T::Smallint), "0"),
                                           SchemaColumn("TipoEfecto", T::String, 10),
                                           WithDefault(SchemaColumn("Financiacion", T::BCD), "0"),
                                           WithDefault(SchemaColumn("ImporteMinimo", T::BCD), "0"),
                                           SchemaColumn("SiMinimoCambiarPor", T::String, 10),
                                           SchemaColumn("Contrapartida", T::String, 20),
                                           WithDefault(SchemaColumn("GeneraEfecto", T::Smallint), "1"),
                                           WithDefault(SchemaColumn("DescuentaAbonos", T::Smallint), "0"),
                                           WithDefault(SchemaColumn("PorcIRPF", T::BCD), "0"),
                                           WithDefault(SchemaColumn("CalculoIRPF", T::Smallint), "0"),
                                           SchemaColumn("EquivalenciaEDI", T::String, 50),
                                       });
    // Banks of the company: its own accounts (CCC, kept as IBAN once
    // converted) and their BIC.
    tables << perCompany("Bancos", {
                                       NotNull(SchemaColumn("Codigo", T::String, 10)),
                                       SchemaColumn("Descripcion", T::String, 50),
                                       SchemaColumn("CCC", T::String, 34),
                                       SchemaColumn("Swift", T::String, 11),
                                   });

    // Bills to collect (Cartera 0) and to pay (Cartera 1): so far the columns
    // of the account they are paid through and their direct-debit mandate.
    tables << DeclareTable("Efectos",
                           {
                               NotNull(SchemaColumn("Numero", T::Integer)),
                               WithDefault(SchemaColumn("Cartera", T::Smallint), "0", true),
                               WithDefault(SchemaColumn("Cancelado", T::Smallint), "0", true),
                               SchemaColumn("Documento", T::String, 20),
                               WithDefault(SchemaColumn("NumeroVto", T::Smallint), "1"),
                               SchemaColumn("CCC", T::String, 34),
                               SchemaColumn("Swift", T::String, 11),
                               SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
                               WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
                               WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0"),
                               SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
                               SchemaColumn("SEPA_TipoAdeudo", T::String, 4),
                           },
                           {QStringLiteral("Numero")}, true);

    return tables;
}

} // namespace

const QList<TkxTableDecl>& PortfolioTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(PortfolioTables(), name); }

} // namespace portfolio
