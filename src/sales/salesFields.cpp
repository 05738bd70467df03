/*
 * Turns TDocField rows into settings on a data component's fields, and checks integer values
 * against the limits in the same rows. ApplyFields takes the rows whose table bits match, hands
 * their common part to masters::AplicarCampo and then adds company titles, formats and pick lists
 * itself. Titles and formats are read from the company's record and options at the moment of the
 * call, so those must be loaded first; a component already decorated does not follow a later
 * change. CheckRanges changes no field.
 */
#include "sales/salesFields_p.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/salesOptions.h"

namespace sales::fields {

namespace {

// The company's display format of that name: masters' formats, and the
// rates', commissions' and exchange rates' formats the documents show.
QString CompanyFormat(const QString& name)
{
    const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    if (name == QLatin1String("FmtPorcImptos")) return r.FmtPorcImptos;
    if (name == QLatin1String("FmtPorcComis")) return r.FmtPorcComis;
    if (name == QLatin1String("FmtCotizacion")) return r.FmtCotizacion;
    return masters::FormatoEmpresa(name);
}

// The company's title of a free field or a product attribute.
QString CompanyTitle(const QString& title)
{
    if (title.startsWith(QLatin1String("ATTR"))) {
        // The number counts from 1 and the list from 0, so "ATTR3" reads index 2. The clamp keeps
        // the index between 0 and 3: "ATTR" without a number converts to 0 and takes the first
        // title, "ATTR9" the fourth.
        const int n = title.mid(4).toInt();
        return products::ProductsOptions().ProAtributoTitulo.at(std::clamp(n, 1, 4) - 1);
    }
    const products::TProductsOptions& p = products::ProductsOptions();
    const TSalesOptions& s = SalesOptions();
    // A parameter without a pair here yields an empty title, and ApplyFields then leaves the
    // caption alone; a new free field needs its pair added.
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
    // The position in the list is the value it stands for, so the blank must stay first and the
    // letters in order.
    QStringList letters{QString()};
    for (char c = 'A'; c <= 'Z'; ++c) letters << QString(QLatin1Char(c));
    return letters;
}

} // namespace

void ApplyFields(TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table)
{
    // fSerie, fLongText and fDec4 have no counterpart in masters and are handled one by one in the
    // loop below. A new flag needs a pair here or a step there, or it has no effect.
    const std::pair<unsigned, unsigned> words[] = {
        {fRequired, masters::kRequerido}, {fCode, masters::kCodigo},      {fUpper, masters::kMayusculas},   {fNullBlank, masters::kNuloSiVacio},
        {fWords, masters::kPalabras},     {fSiNo, masters::kSiNo},        {fReadOnly, masters::kSoloLectura}, {fNewOnly, masters::kSoloNuevo},
        {fHidden, masters::kOculto},
    };
    for (const TDocField& s : fields) {
        if (!(s.in & table)) continue;
        masters::TCampo campo{s.name, s.label};
        for (const auto& [mine, theirs] : words)
            if (s.flags & mine) campo.flags |= theirs;
        campo.width = s.width;
        campo.lookup = s.lookup;
        campo.module = s.module;
        masters::AplicarCampo(dc, campo);
        TField* f = dc.FieldByName(QString::fromLatin1(s.name));
        if (!s.label && s.title) {
            const QString title = CompanyTitle(QString::fromLatin1(s.title));
            if (!title.isEmpty()) f->SetDisplayLabel(title);
        }
        if (s.format) {
            // A leading "=" marks a literal format: "=0.00" sets "0.00", while a bare name is
            // looked up in the company.
            const QString format = s.format[0] == '=' ? QString::fromUtf8(s.format + 1)
                                                      : CompanyFormat(QString::fromLatin1(s.format));
            if (!format.isEmpty()) f->SetDisplayFormat(format);
        }
        // Option texts and the series list travel in the display format too, so they replace a
        // format set just above.
        if (s.options) f->SetDisplayFormat(QString::fromUtf8(s.options));
        if (s.flags & fSerie) f->SetDisplayFormat(JoinOptions(SeriesLetters()));
        TkxFieldAnnex* annex = GetFieldAnnex(f);
        // Fields without an annex leave the loop here; settings that do not need one belong above
        // this line.
        if (!annex) continue;
        if (s.flags & fLongText) annex->LongText = true;
        if (s.flags & fDec4) annex->SetDecimals(4);
        if (s.keyWith) annex->KeyPrefixFields = QString::fromLatin1(s.keyWith);
    }
    // A key column holds a value: the record is not posted without it.
    if (const TkxTableDecl* declared = dc.Table())
        for (const QString& key : declared->PrimaryKey)
            if (key != QLatin1String("Empresa")) dc.FieldByName(key)->SetRequired(true);
}

void CheckRanges(const TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table)
{
    for (const TDocField& s : fields) {
        if (!(s.in & table)) continue;
        // With one limit set the range is open on the other side: min 0 and no max refuses -1 and
        // accepts any larger value. Null values pass, since requiring one is a separate setting.
        if (s.min == kSinLimite && s.max == kSinLimite) continue;
        TField* f = dc.FieldByName(QString::fromLatin1(s.name));
        if (f->IsNull()) continue;
        const qint64 v = f->AsLargeInt();
        if ((s.min != kSinLimite && v < s.min) || (s.max != kSinLimite && v > s.max))
            RaiseFieldError(f, QStringLiteral("Valor fuera de rango"));
    }
}

} // namespace sales::fields
