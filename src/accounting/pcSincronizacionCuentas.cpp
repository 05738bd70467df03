#include "accounting/pcSincronizacionCuentas.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"

namespace accounting {

TNURSincronizacionGestionConCuentas::TNURSincronizacionGestionConCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_cuentas(CreateDataComponent<TdcZEVCuentas>(this, connection))
{
}

bool TNURSincronizacionGestionConCuentas::Execute()
{
    const QString cuenta = Cuenta.Cuenta.trimmed();
    if (cuenta.isEmpty()) return false;
    const bool existe = m_cuentas->SelectByPK(Variant(cuenta));
    const QString titulo = Cuenta.Titulo.trimmed().isEmpty() ? Cuenta.NombreFiscal : Cuenta.Titulo;
    // The column's size bounds what is written, so that an equal value
    // compares equal the next time.
    const auto fit = [this](const char* name, const QString& value) {
        const TField* f = m_cuentas->FieldByName(QString::fromLatin1(name));
        return f->Size() > 0 ? value.left(f->Size()) : value;
    };
    const std::pair<const char*, QString> values[] = {{"Titulo", fit("Titulo", titulo)},
                                                      {"NIF", fit("NIF", Cuenta.NIF)}};
    if (!existe) {
        m_cuentas->Append();
        m_cuentas->FieldByName(QStringLiteral("Cuenta"))->SetAsString(cuenta);
        for (const auto& [name, value] : values)
            if (!value.isEmpty()) m_cuentas->FieldByName(QString::fromLatin1(name))->SetAsString(value);
        m_cuentas->Post();
        return true;
    }
    bool changed = false;
    for (const auto& [name, value] : values) {
        TField* f = m_cuentas->FieldByName(QString::fromLatin1(name));
        if (f->AsString() == value) continue;
        if (!changed) m_cuentas->Edit();
        changed = true;
        if (value.isEmpty()) f->Clear();
        else f->SetAsString(value);
    }
    if (changed) m_cuentas->Post();
    return changed;
}

} // namespace accounting
