#include "masters/dmTextos.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"

namespace masters {

TdcTextos::TdcTextos(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    Audited = false;
}

void TdcTextos::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(MastersTables(), QStringLiteral("Textos"));
    SetCaption(QStringLiteral("Textos"));
}

void TdcTextos::DefineFields()
{
    auto* id = DeclaredField(QStringLiteral("Id"));
    id->SetDisplayLabel(QStringLiteral("Id"));
    if (auto* annexed = dynamic_cast<TkxAnnexHolder*>(id)) annexed->GetAnnex()->InputKind = 1;
    DeclaredField<TkxStringField>(QStringLiteral("TextoBase"))->SetDisplayLabel(QStringLiteral("Texto Base"));
}

TdcTextosIdiomas::TdcTextosIdiomas(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    Audited = false;
}

void TdcTextosIdiomas::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(MastersTables(), QStringLiteral("TextosIdiomas"));
    SetCaption(QStringLiteral("Textos Idiomas"));
}

void TdcTextosIdiomas::DefineFields()
{
    auto* master = DeclaredField<TkxIntegerField>(QStringLiteral("MasterId"));
    master->SetDisplayLabel(QStringLiteral("MasterId"));
    master->GetAnnex()->InputKind = 1;
    DeclaredField<TkxStringField>(QStringLiteral("Idioma"))->SetDisplayLabel(QStringLiteral("Idioma"));
    DeclaredField<TkxStringField>(QStringLiteral("Texto"))->SetDisplayLabel(QStringLiteral("Texto"));
}

QString CleanTextoBase(const QString& text)
{
    QString t = text.trimmed();
    while (!t.isEmpty()) {
        const QChar last = t.back();
        if (last != u',' && last != u'.' && last != u':' && last != u';') break;
        t.chop(1);
    }
    return t;
}

} // namespace masters
