#include "sales/salesFields_p.h"

#include "framework/data/kxFields.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/salesOptions.h"

namespace sales::fields {

namespace {

// The company's display format of that name.
QString CompanyFormat(const QString& name)
{
    const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    const std::pair<const char*, const QString*> formats[] = {
        {"FmtMoneda", &r.FmtMoneda},         {"FmtCantidad", &r.FmtCantidad},     {"FmtPrecioCoste", &r.FmtPrecioCoste},
        {"FmtPrecioVenta", &r.FmtPrecioVenta}, {"FmtDtos", &r.FmtDtos},           {"FmtMargen", &r.FmtMargen},
        {"FmtPeso", &r.FmtPeso},             {"FmtFlotante", &r.FmtFlotante},     {"FmtVolumen", &r.FmtVolumen},
        {"FmtPorcImptos", &r.FmtPorcImptos}, {"FmtPorcComis", &r.FmtPorcComis},   {"FmtCotizacion", &r.FmtCotizacion},
    };
    for (const auto& [key, value] : formats)
        if (name == QLatin1String(key)) return *value;
    return QString();
}

// The company's title of a free field or a product attribute.
QString CompanyTitle(const QString& title)
{
    if (title.startsWith(QLatin1String("ATTR"))) {
        const int n = title.mid(4).toInt();
        return products::ProductsOptions().ProAtributoTitulo.at(std::clamp(n, 1, 4) - 1);
    }
    const products::TProductsOptions& p = products::ProductsOptions();
    const TSalesOptions& s = SalesOptions();
    const std::pair<const char*, const QString*> titles[] = {
        {"ProLibreClave1Titulo", &p.ProLibreClave1Titulo},   {"ProLibreClave2Titulo", &p.ProLibreClave2Titulo},
        {"ProLibreTexto1Titulo", &p.ProLibreTexto1Titulo},   {"ProLibreFecha1Titulo", &p.ProLibreFecha1Titulo},
        {"ProLibreEntero1Titulo", &p.ProLibreEntero1Titulo}, {"ProLibreNumerico1Titulo", &p.ProLibreNumerico1Titulo},
        {"ClieLibreClave1Titulo", &s.ClieLibreClave1Titulo}, {"ClieLibreClave2Titulo", &s.ClieLibreClave2Titulo},
        {"ClieLibreTexto1Titulo", &s.ClieLibreTexto1Titulo}, {"ClieLibreTexto2Titulo", &s.ClieLibreTexto2Titulo},
        {"ClieLibreFecha1Titulo", &s.ClieLibreFecha1Titulo}, {"ClieLibreEntero1Titulo", &s.ClieLibreEntero1Titulo},
        {"ClieLibreNumerico1Titulo", &s.ClieLibreNumerico1Titulo},
    };
    for (const auto& [key, value] : titles)
        if (title == QLatin1String(key)) return *value;
    return QString();
}

QStringList SeriesLetters()
{
    QStringList letters{QString()};
    for (char c = 'A'; c <= 'Z'; ++c) letters << QString(QLatin1Char(c));
    return letters;
}

} // namespace

void ApplyFields(const TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table)
{
    for (const TDocField& s : fields) {
        if (!(s.in & table)) continue;
        TField* f = dc.DeclaredField(QString::fromLatin1(s.name));
        if (s.label) f->SetDisplayLabel(QString::fromUtf8(s.label));
        else if (s.title) {
            const QString title = CompanyTitle(QString::fromLatin1(s.title));
            if (!title.isEmpty()) f->SetDisplayLabel(title);
        }
        if (s.width >= 0) f->SetDisplayWidth(s.width);
        if (s.flags & Required) f->SetRequired(true);
        if (s.flags & Hidden) f->SetVisible(false);
        if (s.format) {
            const QString format = s.format[0] == '=' ? QString::fromUtf8(s.format + 1)
                                                      : CompanyFormat(QString::fromLatin1(s.format));
            if (!format.isEmpty()) f->SetDisplayFormat(format);
        }
        if (s.options) f->SetDisplayFormat(QString::fromUtf8(s.options));
        TkxFieldAnnex* annex = GetFieldAnnex(f);
        if (!annex) continue;
        if (s.flags & Code) annex->SetIsCode(true);
        if (s.flags & Upper) annex->UpperCase = true;
        if (s.flags & NullBlank) annex->NullIfBlank = true;
        if (s.flags & Words) annex->LikeSearch = true;
        if (s.flags & SiNo) annex->SetIsBoolean(true);
        if (s.flags & ReadOnly) annex->InputKind = 1;
        if (s.flags & NewOnly) annex->InputKind = 2;
        if (s.flags & LongText) annex->LongText = true;
        if (s.flags & Dec4) annex->SetDecimals(4);
        if (s.flags & Serie) f->SetDisplayFormat(JoinOptions(SeriesLetters()));
        if (s.keyWith) annex->KeyPrefixFields = QString::fromLatin1(s.keyWith);
        if (s.lookup) annex->LookupListClass = LookUpListClassByName(QString::fromLatin1(s.lookup));
        if (s.module) annex->LookupModule = QString::fromLatin1(s.module);
    }
}

void CheckRanges(const TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table)
{
    for (const TDocField& s : fields) {
        if (!(s.in & table)) continue;
        if (s.min == kNone && s.max == kNone) continue;
        TField* f = dc.FieldByName(QString::fromLatin1(s.name));
        if (f->IsNull()) continue;
        const qint64 v = f->AsLargeInt();
        if ((s.min != kNone && v < s.min) || (s.max != kNone && v > s.max))
            RaiseFieldError(f, QStringLiteral("Valor fuera de rango"));
    }
}

} // namespace sales::fields
