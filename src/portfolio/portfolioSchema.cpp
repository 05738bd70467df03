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
    return tables;
}

} // namespace

const QList<TkxTableDecl>& PortfolioTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

} // namespace portfolio
