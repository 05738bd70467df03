/*
 * Builds a one-source report on the banks in its constructor and hands the key of a chosen line to
 * the module TqzCA003.
 */
#include "treasury/ui/qrBancos.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "portfolio/dmBancos.h"

namespace treasury {

namespace {
const QString kBancos = QStringLiteral("Bancos");
}

TqrBancos::TqrBancos(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcBancos = CreateDataComponent<portfolio::TdcBancos>(this, connection);
    GetSources().Add(dcBancos);
    GetResultFields().Add(kBancos, QStringLiteral("Codigo"));
    // DrillDown passes this code on as a "PK" value, so it has to remain the key that TqzCA003
    // looks up.
    DrillDownFields.Add(kBancos, QStringLiteral("Codigo"));
    for (const char* campo : {"Codigo", "Nombre", "CuentaContable", "CCC", "Swift", "NIF", "Poblacion", "Telefono1", "EMail1", "Estatus"})
        DesignColumns.Add(QString::fromLatin1(campo), kBancos);
    GetOrder().Add(kBancos, QStringLiteral("Codigo"));
}

void TqrBancos::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA003"));
    if (!window) return;
    // The key and its kind are set before ShowModule, so the form already has them when it
    // appears.
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace treasury
