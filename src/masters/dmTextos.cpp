/*
 * Binds one data component to the Textos table and another to TextosIdiomas, whose rows refer to
 * their base text through MasterId. Both only describe table, caption and columns, in overrides
 * that the framework's base class calls. The text cleaning is a free function that no override
 * here calls, so applying it is up to the code that handles the texts.
 */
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
    params.Table = &masters::Table(QStringLiteral("Textos"));
    SetCaption(QStringLiteral("Textos"));
}

void TdcTextos::DefineFields()
{
    auto* id = Decorate(QStringLiteral("Id"), QStringLiteral("Id"));
    // Decorate without a field type returns a general field, so the annex is reached through a
    // cast; a field without an annex is left as it is.
    if (auto* annexed = dynamic_cast<TkxAnnexHolder*>(id)) annexed->GetAnnex()->InputKind = 1;
    Decorate<TkxStringField>(QStringLiteral("TextoBase"), QStringLiteral("Texto Base"));
}

TdcTextosIdiomas::TdcTextosIdiomas(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    Audited = false;
}

void TdcTextosIdiomas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("TextosIdiomas"));
    SetCaption(QStringLiteral("Textos Idiomas"));
}

void TdcTextosIdiomas::DefineFields()
{
    auto* master = Decorate<TkxIntegerField>(QStringLiteral("MasterId"), QStringLiteral("MasterId"));
    master->GetAnnex()->InputKind = 1;
    Decorate<TkxStringField>(QStringLiteral("Idioma"), QStringLiteral("Idioma"));
    Decorate<TkxStringField>(QStringLiteral("Texto"), QStringLiteral("Texto"));
}

QString CleanTextoBase(const QString& text)
{
    QString t = text.trimmed();
    // Drops one mark per turn, so "Total.:" ends as "Total". The empty test stops the loop before
    // back() when the text was nothing but marks, as in ".;".
    while (!t.isEmpty()) {
        const QChar last = t.back();
        if (last != u',' && last != u'.' && last != u':' && last != u';') break;
        t.chop(1);
    }
    return t;
}

} // namespace masters
