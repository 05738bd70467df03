#include "framework/reports/kxReportsSchema.h"

const QList<TkxTableDecl>& FrameworkReportsTables()
{
    static const QList<TkxTableDecl> tables = [] {
        using T = TFieldType;
        QList<TkxTableDecl> list;

        // The e-mail texts of the documents sent as PDF, per company.
        TkxTableDecl textos;
        textos.Name = QStringLiteral("TextoEmails");
        textos.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            AsIdentity(SchemaColumn("Codigo", T::Integer)),
            NotNull(SchemaColumn("Documento", T::String, 50)),
            SchemaColumn("Idioma", T::String, 50),
            SchemaColumn("Asunto", T::String, 255),
            SchemaColumn("Cuerpo", T::Memo),
            SchemaColumn("Formato", T::String, 50),
        };
        textos.PerCompany = true;
        textos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Documento")}}};
        list << textos;
        return list;
    }();
    return tables;
}
