/*
 * Declares the tables of the reports library as data: the e-mail texts of documents, and the print
 * formats with a header and one design per document kind. The list is built once, on the first
 * call, and the same list is returned from then on, so references to its tables stay valid.
 */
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
        // Makes kxGetField add its filter on Empresa, so such a table needs that column. The
        // format tables have none and leave the mark unset.
        textos.PerCompany = true;
        textos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Documento")}}};
        list << textos;

        // The document print formats, shared by all companies: a format
        // (code, description) and its page design per document kind.
        TkxTableDecl cab;
        cab.Name = QStringLiteral("FormatosDocumentosCab");
        cab.Columns = {
            NotNull(SchemaColumn("Codigo", T::String, 50)),
            SchemaColumn("Descripcion", T::String, 100),
        };
        cab.PrimaryKey = {QStringLiteral("Codigo")};
        list << cab;

        TkxTableDecl lin;
        lin.Name = QStringLiteral("FormatosDocumentosLin");
        lin.Columns = {
            NotNull(SchemaColumn("Formato", T::String, 50)),
            NotNull(SchemaColumn("TipoDoc", T::Smallint)),
            SchemaColumn("Objeto", T::Memo),
        };
        // One design for each pair of format and document kind; Formato holds the Codigo of the
        // header table.
        lin.PrimaryKey = {QStringLiteral("Formato"), QStringLiteral("TipoDoc")};
        list << lin;
        return list;
    }();
    return tables;
}

const TkxTableDecl& FrameworkReportsTable(const QString& name) { return TableOf(FrameworkReportsTables(), name); }
