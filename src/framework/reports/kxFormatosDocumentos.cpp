/*
 * Gives a document print the page design stored for its format and kind. Two data components
 * describe the format headers and their lines, and a lookup list offers the headers by code.
 * ChooseDocumentPrint checks the request, settles the format code, and has
 * ReadDocumentFormatDesign fetch the line's design, which stops the print when there is none.
 * RegisterFormatosDocumentos makes the three classes known to the component registry.
 */
#include "framework/reports/kxFormatosDocumentos.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/reports/kxReportsSchema.h"

const QStringList& DocumentKindCaptions()
{
    // The position in the list is the stored kind number: 0 is "Presupuesto Ventas", 8 is "Factura
    // Simplificada". The order must match TDocumentKind, and DefineFields shows TipoDoc through
    // the same list, so a caption inserted in the middle would rename the kinds of stored lines.
    static const QStringList captions = {
        QStringLiteral("Presupuesto Ventas"), QStringLiteral("Pedido Ventas"),       QStringLiteral("Albaran Ventas"),
        QStringLiteral("Factura Ventas"),     QStringLiteral("Recibo Cobros"),       QStringLiteral("Pedido Compras"),
        QStringLiteral("Ticket"),             QStringLiteral("Presupuesto Compras"), QStringLiteral("Factura Simplificada"),
    };
    return captions;
}

// ------------------------------------------------------------ TdcFormatosDocumentosCab

TdcFormatosDocumentosCab::TdcFormatosDocumentosCab(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    // Called in this constructor because a virtual call made while the base class is being built
    // would not reach the overrides of this class.
    Initialize();
}

void TdcFormatosDocumentosCab::GetParams(TkxDCParams& params)
{
    // Only the address is kept, so the table must outlive params.
    params.Table = &FrameworkReportsTable(QStringLiteral("FormatosDocumentosCab"));
}

void TdcFormatosDocumentosCab::DefineFields()
{
    SetCaption(QStringLiteral("FormatosDocumentosCab"));
    auto* codigo = Decorate<TkxStringField>(QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    codigo->GetAnnex()->LookupModule = QStringLiteral("TqzGN097C");
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
}

// ------------------------------------------------------------ TdcFormatosDocumentosLin

TdcFormatosDocumentosLin::TdcFormatosDocumentosLin(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    Initialize();
}

void TdcFormatosDocumentosLin::GetParams(TkxDCParams& params)
{
    params.Table = &FrameworkReportsTable(QStringLiteral("FormatosDocumentosLin"));
}

void TdcFormatosDocumentosLin::DefineFields()
{
    SetCaption(QStringLiteral("FormatosDocumentosLin"));
    Decorate<TkxStringField>(QStringLiteral("Formato"), QStringLiteral("Codigo Formato"));
    TField* tipo = Decorate<TField>(QStringLiteral("TipoDoc"), QStringLiteral("Tipo Documento"));
    tipo->SetDisplayFormat(JoinOptions(DocumentKindCaptions()));
    tipo->SetAlignment(Qt::AlignLeft);
    tipo->SetDisplayWidth(25);
    Decorate<TField>(QStringLiteral("Objeto"), QStringLiteral("Formato Documento"), 25);
}

// ------------------------------------------------------------ TluFormatosDocumentosCab

TluFormatosDocumentosCab::TluFormatosDocumentosCab(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcFormatosDocumentosCab>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
}

// ------------------------------------------------------------ choosing the design

QString ReadDocumentFormatDesign(TkxConnection* connection, const QString& format, int kind)
{
    TdcFormatosDocumentosLin lin(nullptr, connection);
    QString design;
    // The key values go in the order format, kind. A line that is not found leaves the design
    // empty.
    if (lin.SelectByPK(Variant(VariantList{Variant(format), Variant(kind)})))
        design = lin.FieldByName(QStringLiteral("Objeto"))->AsString();
    // The text is already copied, so the component can be closed before RaiseStop leaves the
    // function.
    lin.Close();
    // An empty design prints nothing: it is no design.
    if (design.trimmed().isEmpty()) RaiseStop(QString::fromUtf8(kNoDocumentFormat));
    return design;
}

TkxDocumentPrint ChooseDocumentPrint(TkxConnection* connection, int series, TDocumentKind kind, int copies,
                                     int language, const QString& format)
{
    // Copies and language are checked before the database is read.
    if (copies < 1) RaiseStop(QStringLiteral("Número de copias no válido: %1").arg(copies));
    if (language != 1 && language != 2) RaiseStop(QStringLiteral("Idioma de impresión no válido: %1").arg(language));
    TkxDocumentPrint print;
    // A format of blanks counts as none and gives way to that of the series. Any other is trimmed,
    // so " A1 " is looked up as "A1".
    print.Format = format.trimmed().isEmpty() ? GetSeriesDocumentFormat(series) : format.trimmed();
    print.Design = ReadDocumentFormatDesign(connection, print.Format, static_cast<int>(kind));
    print.Copies = copies;
    print.Language = language;
    return print;
}

void RegisterFormatosDocumentos()
{
    RegisterDataComponentClass<TdcFormatosDocumentosCab>();
    RegisterDataComponentClass<TdcFormatosDocumentosLin>();
    RegisterLookUpListClass<TluFormatosDocumentosCab>();
}
