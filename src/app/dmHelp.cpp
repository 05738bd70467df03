#include "app/dmHelp.h"

#include "app/appSchema.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxVariant.h"

namespace app {

namespace {

void Label(TkxDataComponent* dc, const char* name, const QString& label)
{
    dc->Decorate(QString::fromLatin1(name), label);
}

void CommonLabels(TkxDataComponent* dc)
{
    Label(dc, "Idioma", QStringLiteral("Idioma"));
    Label(dc, "Texto", QStringLiteral("Texto"));
}

VariantList KeyValues(const QStringList& key)
{
    VariantList values;
    for (const QString& part : key) values.push_back(Variant(part));
    return values;
}

} // namespace

void TdcHelpModulo::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("HelpModulo"));
}

void TdcHelpModulo::DefineFields()
{
    SetCaption(QStringLiteral("Help Modulo"));
    Label(this, "Modulo", QStringLiteral("Módulo"));
    CommonLabels(this);
    Label(this, "Notas", QStringLiteral("Notas"));
}

void TdcHelpModuloTemas::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("HelpModuloTemas"));
}

void TdcHelpModuloTemas::DefineFields()
{
    SetCaption(QStringLiteral("Help Modulo Temas"));
    Label(this, "Modulo", QStringLiteral("Módulo"));
    CommonLabels(this);
    Label(this, "Tema", QStringLiteral("Tema"));
}

void TdcHelpTabla::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("HelpTabla"));
}

void TdcHelpTabla::DefineFields()
{
    SetCaption(QStringLiteral("Help Tabla"));
    Label(this, "Tabla", QStringLiteral("Tabla"));
    CommonLabels(this);
}

void TdcHelpTablaCampos::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("HelpTablaCampos"));
}

void TdcHelpTablaCampos::DefineFields()
{
    SetCaption(QStringLiteral("Help Tabla Campos"));
    Label(this, "Tabla", QStringLiteral("Tabla"));
    CommonLabels(this);
    Label(this, "Campo", QStringLiteral("Campo"));
}

void StoreHelpText(TkxDataComponent* dc, const QStringList& key, const QString& text)
{
    const QStringList keyFields = dc->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts);
    if (dc->SelectByPK(VarArrayOf(KeyValues(key)))) {
        dc->Edit();
    } else {
        dc->Append();
        for (int i = 0; i < key.size() && i < keyFields.size(); ++i) dc->FieldByName(keyFields[i])->SetAsString(key[i]);
    }
    dc->FieldByName(QStringLiteral("Texto"))->SetAsString(text);
    dc->Post();
}

QString HelpText(TkxDataComponent* dc, const QStringList& key, const QString& column)
{
    if (!dc->SelectByPK(VarArrayOf(KeyValues(key)))) return {};
    return dc->FieldByName(column)->AsString();
}

QString HelpTableOfComponent(const QString& componentName)
{
    return componentName.startsWith(QStringLiteral("dc"), Qt::CaseInsensitive) ? componentName.mid(2) : componentName;
}

} // namespace app
