/*
 * Lists the banks by code and, when a row is opened, either returns its code or shows its card,
 * depending on the link's mode. mfOnCreate builds the bank component that OpenData and OpenRecord
 * use without a null test, so it has to run first.
 */
#include "treasury/ui/qzCA001.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmBancos.h"

namespace treasury {

void TqzCA001::mfOnCreate()
{
    dcBancos = CreateDataComponent<portfolio::TdcBancos>(this, Connection());
    DataSets().Add(dcBancos->Query());
    SetDataSet(dcBancos->Query());
    SetGridDataSet(dcBancos->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Nombre"));
    SetGridMode(1);
    SetReadOnly(1);
    SetTitle(QStringLiteral("Bancos"));
}

void TqzCA001::OpenData()
{
    dcBancos->SelectAll(QStringLiteral("Codigo"));
}

void TqzCA001::OpenRecord()
{
    TDataSet* q = dcBancos->Query();
    // Without a current row there is no code to hand over, so the window stays as it is.
    if (!q->Active() || q->IsEmpty()) return;
    const QString codigo = q->FieldByName(QStringLiteral("Codigo"))->AsString();
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        // The result is stored before the modal result is set, so the caller finds it when the
        // window closes.
        Link().ResultValue = Variant(codigo);
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* banco = CreateModule(QStringLiteral("TqzCA003"));
    if (!banco) return;
    banco->Link().InputValue = Variant(codigo);
    banco->Link().SetInputKind(QStringLiteral("PK"));
    banco->ShowModule();
}

} // namespace treasury
