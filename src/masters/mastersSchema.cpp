#include "masters/mastersSchema.h"

namespace masters {

namespace {

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // One row per company; every other option of the company is a line of
    // the memo Parametros.
    TkxTableDecl empresa;
    empresa.Name = QStringLiteral("Empresa");
    empresa.Columns = {
        NotNull(SchemaColumn("ID", T::Smallint)),
        SchemaColumn("Nombre", T::String, 100),
        SchemaColumn("NIF", T::String, 20),
        WithDefault(SchemaColumn("Decimales", T::Smallint), "2"),
        SchemaColumn("Parametros", T::Memo),
        SchemaColumn("PeriodoProtegido", T::DateTime),
    };
    empresa.PrimaryKey = {QStringLiteral("ID")};
    tables << empresa;

    // Document counters per company, kind, series and starting date.
    TkxTableDecl contadores;
    contadores.Name = QStringLiteral("Contadores");
    contadores.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "0", true),
        NotNull(SchemaColumn("FechaInicio", T::DateTime)),
        SchemaColumn("UltimoUsado", T::String, 30),
        SchemaColumn("FechaUltUsado", T::DateTime),
        WithDefault(SchemaColumn("Incremento", T::Smallint), "1"),
        WithDefault(SchemaColumn("Activo", T::Smallint), "1"),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    contadores.PerCompany = true;
    contadores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Serie"),
                             QStringLiteral("FechaInicio")};
    tables << contadores;

    return tables;
}

} // namespace

const QList<TkxTableDecl>& MastersTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

} // namespace masters
