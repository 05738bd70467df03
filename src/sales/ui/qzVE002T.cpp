/*
 * Lists the bills of the current customer in a read-only grid, with a menu to see the pending
 * ones, the cancelled ones or both. An entry of the menu calls Ver, which stores the choice and
 * reloads; LoadRows builds the statement from that choice and binds the company and the customer
 * to it. OpenRecord shows the selected bill in another window.
 */
#include "sales/ui/qzVE002T.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmBancos.h"
#include "sales/dmClientes.h"

#include <QAction>
#include <QMenu>

namespace sales {

namespace {
// Both lists are indexed by the choice, 0 to 2, whose values LoadRows also tests.
const char* const kTitulos[] = {"Efectos Pendientes", "Efectos Cancelados", "Efectos"};
const char* const kVer[] = {"Pendientes", "Cancelados", "Todos"};
} // namespace

void TqzVE002T::mfOnCreate()
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    SetUp(dcEfectos, QString::fromUtf8(kTitulos[0]), QStringLiteral("Documento;FechaFra;FechaVto;TipoEfecto;ImportePdte;Estado;"),
          QStringLiteral("FechaVto ASC"));
    SetGridMode(1);
    SetReadOnly(1);
    QMenu* menu = AddMenu(QStringLiteral("Ver"), QStringLiteral("mnuVer"));
    for (int i = 0; i < 3; ++i) {
        actVer[i] = AddAction(QString::fromLatin1(kVer[i]), menu, i, QStringLiteral("act") + QString::fromLatin1(kVer[i]), QString(),
                              [this, i] { Ver(i); });
        actVer[i]->setCheckable(true);
    }
    actVer[0]->setChecked(true);
}

void TqzVE002T::Ver(int choice)
{
    m_choice = choice;
    // Setting all three also checks again an entry that was already chosen, which the click itself
    // has just unchecked.
    for (int i = 0; i < 3; ++i) actVer[i]->setChecked(i == choice);
    SetTitle(QString::fromUtf8(kTitulos[choice]));
    UpdateCaption();
    LoadRows();
}

void TqzVE002T::LoadRows()
{
    // The parentheses are needed because AND binds tighter than OR: without them, bills matching
    // only one side of the OR would escape the company condition.
    QStringList sql{QStringLiteral("Select * "), QStringLiteral(" From Efectos "),
                    QStringLiteral(" Where  Empresa = :PEMPRESA AND ( Cuenta = :PCUENTA OR ClienteProveedor = :PCLIENTE )"),
                    QStringLiteral(" AND Cartera = 0")};
    // Choice 2 adds no condition, so both states are listed.
    if (m_choice == 0) sql << QStringLiteral(" AND Cancelado = 0");
    else if (m_choice == 1) sql << QStringLiteral(" AND Cancelado = 1");
    sql << QStringLiteral(" Order By FechaVto ASC");
    TkxDataQuery* q = dcEfectos->Query();
    q->Close();
    q->SetSQL(sql);
    q->ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(CurrentCompany());
    q->ParamByName(QStringLiteral("PCUENTA"))
        .SetAsString(HayCliente() ? dcClientes()->FieldByName(QStringLiteral("CuentaContable"))->AsString() : QString());
    q->ParamByName(QStringLiteral("PCLIENTE")).SetAsInteger(Codigo());
    q->Open();
}

void TqzVE002T::OpenRecord()
{
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA601"));
    window->Link().InputValue = dcEfectos->FieldByName(QStringLiteral("Numero"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
