#include "masters/mastersSchema.h"

namespace masters {

namespace {

// Countries, postcodes and languages, and the fixed texts with their
// translations: shared by every company (no Empresa column).
void AddGeographyAndTexts(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl paises;
    paises.Name = QStringLiteral("Paises");
    paises.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        SchemaColumn("CodigoIntraestat", T::String, 10),
        SchemaColumn("CodigoFiscal", T::String, 10),
    };
    paises.PrimaryKey = {QStringLiteral("Codigo")};
    tables << paises;

    TkxTableDecl postales;
    postales.Name = QStringLiteral("CodigosPostales");
    postales.Columns = {
        NotNull(SchemaColumn("Pais", T::String, 10)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Poblacion", T::String, 60),
        SchemaColumn("Estado", T::String, 50),
    };
    postales.PrimaryKey = {QStringLiteral("Pais"), QStringLiteral("Codigo")};
    tables << postales;

    TkxTableDecl idiomas;
    idiomas.Name = QStringLiteral("Idiomas");
    idiomas.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
    };
    idiomas.PrimaryKey = {QStringLiteral("Codigo")};
    tables << idiomas;

    TkxTableDecl textos;
    textos.Name = QStringLiteral("Textos");
    textos.Columns = {
        AsIdentity(SchemaColumn("Id", T::Integer)),
        SchemaColumn("TextoBase", T::String, 500),
    };
    tables << textos;

    // The translations of a base text go with it.
    TkxTableDecl traducciones;
    traducciones.Name = QStringLiteral("TextosIdiomas");
    traducciones.Columns = {
        NotNull(SchemaColumn("MasterId", T::Integer)),
        NotNull(SchemaColumn("Idioma", T::String, 10)),
        SchemaColumn("Texto", T::String, 1000),
    };
    traducciones.PrimaryKey = {QStringLiteral("MasterId"), QStringLiteral("Idioma")};
    traducciones.ForeignKeys = {{{QStringLiteral("MasterId")}, QStringLiteral("Textos"), {QStringLiteral("Id")}, true}};
    tables << traducciones;
}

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

    AddGeographyAndTexts(tables);

    return tables;
}

} // namespace

const QList<TkxTableDecl>& MastersTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

} // namespace masters
