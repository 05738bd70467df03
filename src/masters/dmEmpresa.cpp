/*
 * Ties the company record to its table and captions, hides the fields not meant for display, and
 * refuses a parameter memo holding broken text; the list class gets its companies through the same
 * component.
 */
#include "masters/dmEmpresa.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "masters/mastersSchema.h"

namespace masters {

void TdcEmpresa::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Empresa"));
}

void TdcEmpresa::DefineFields()
{
    Decorate<TkxSmallintField>(QStringLiteral("ID"), QStringLiteral("Nº"));
    DeclaredField<TkxStringField>(QStringLiteral("Nombre"))->SetDisplayWidth(35);
    DeclaredField<TkxStringField>(QStringLiteral("NIF"));
    DeclaredField<TkxSmallintField>(QStringLiteral("Decimales"))->SetVisible(false);
    DeclaredField<TkxMemoField>(QStringLiteral("Parametros"))->SetVisible(false);
    DeclaredField<TkxDateTimeField>(QStringLiteral("PeriodoProtegido"))->SetVisible(false);
}

void TdcEmpresa::Validate()
{
    TkxDataComponent::Validate();
    const QString text = FieldByName(QStringLiteral("Parametros"))->AsString();
    // Going line by line lets the message name the parameter at fault; the first bad character
    // ends the scan.
    for (QStringView line : QStringView(text).split(u'\n')) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            // A high surrogate directly followed by a low one is a single valid character, so both
            // halves are skipped. The bounds test comes first because a high half may end the
            // line.
            if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (!c.isSurrogate()) continue;
            // The name is what stands before the equals sign; a line without one is quoted whole.
            // For Color=x followed by a lone 0xD83D the message shows "Color" and U+D83D.
            const qsizetype eq = line.indexOf(u'=');
            RaiseStop(QStringLiteral("El parámetro \"%1\" de la empresa contiene un carácter no válido (U+%2, la mitad de un par): "
                                     "no se puede guardar.")
                          .arg(line.left(eq < 0 ? line.size() : eq).trimmed().toString(),
                               QString::number(uint(c.unicode()), 16).toUpper()));
        }
    }
}

TluEmpresa::TluEmpresa(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcEmpresa>(o, connection);
          },
          QStringLiteral("ID"), QStringLiteral("ID;Nombre"), QStringLiteral("ID"))
{
}

} // namespace masters
