/*
 * Applies rows of field options to the declared columns of a data component. Settings common to
 * every field go straight to the field; input rules, drop-down list and window go to its annex,
 * when it has one. Display formats are named in the row and read from the open company's record at
 * that moment, so a field keeps the format that was in force when it was decorated.
 */
#include "masters/mastersCampos.h"

#include "framework/data/kxFields.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace masters {

QString FormatoEmpresa(const QString& name)
{
    const TqzRegistroEmpresaActiva& r = RegistroEmpresaActiva();
    // Holds pointers into the company record and is rebuilt on each call, so the current formats
    // are returned. Names must match exactly, letter case included.
    const std::pair<const char*, const QString*> formats[] = {
        {"FmtMoneda", &r.FmtMoneda},           {"FmtCantidad", &r.FmtCantidad}, {"FmtPrecioCoste", &r.FmtPrecioCoste},
        {"FmtPrecioVenta", &r.FmtPrecioVenta}, {"FmtDtos", &r.FmtDtos},         {"FmtMargen", &r.FmtMargen},
        {"FmtPeso", &r.FmtPeso},               {"FmtFlotante", &r.FmtFlotante}, {"FmtVolumen", &r.FmtVolumen},
        {"FmtEntero", &r.FmtEntero},
    };
    for (const auto& [key, value] : formats)
        if (name == QLatin1String(key)) return *value;
    return QString();
}

void AplicarCampo(TkxDataComponent& dc, const TCampo& s)
{
    TField* f = dc.DeclaredField(QString::fromLatin1(s.name));
    if (s.label) f->SetDisplayLabel(QString::fromUtf8(s.label));
    // Zero is a valid width; only a negative one, such as the default -1, leaves the field's own
    // width alone.
    if (s.width >= 0) f->SetDisplayWidth(s.width);
    if (s.flags & kRequerido) f->SetRequired(true);
    if (s.flags & kOculto) f->SetVisible(false);
    if (s.flags & kIzquierda) f->SetAlignment(Qt::AlignLeft);
    if (s.format) {
        const QString format = FormatoEmpresa(QString::fromLatin1(s.format));
        // An unknown name or an unset company format leaves the field's existing format untouched.
        if (!format.isEmpty()) f->SetDisplayFormat(format);
    }
    TkxFieldAnnex* annex = GetFieldAnnex(f);
    // Everything below lives in the annex, so a plain field ends here with its caption, width and
    // format already applied.
    if (!annex) return;
    if (s.flags & kCodigo) annex->SetIsCode(true);
    if (s.flags & kMayusculas) annex->UpperCase = true;
    if (s.flags & kNuloSiVacio) annex->NullIfBlank = true;
    if (s.flags & kPalabras) annex->LikeSearch = true;
    if (s.flags & kSiNo) annex->SetIsBoolean(true);
    if (s.flags & kClaveConCodigo) annex->KeyPrefixFields = QStringLiteral("Codigo");
    if (s.flags & kSoloLectura) annex->InputKind = 1;
    // Comes after the read-only option and writes the same member, so a row with both flags ends
    // up editable while the record is new.
    if (s.flags & kSoloNuevo) annex->InputKind = 2;
    if (s.flags & kPositivo) annex->PositiveCode = true;
    if (s.lookup) annex->LookupListClass = LookUpListClassByName(QString::fromLatin1(s.lookup));
    if (s.module) annex->LookupModule = QString::fromLatin1(s.module);
}

void AplicarCampos(TkxDataComponent& dc, std::initializer_list<TCampo> campos)
{
    for (const TCampo& c : campos) AplicarCampo(dc, c);
}

} // namespace masters
