/*
 * Shows the monthly balances of one account for two years, computed by TNURSaldosMensuales into
 * the dataset behind the grid. The account and years reach the members through SetCuenta,
 * SetEjercicios or the link, and OpenData selects the account and computes. Afterwards a move in
 * the accounts or a change of sign leads to Recalcular. The opener must therefore set the values
 * before the data is opened.
 */
#include "accounting/ui/qzZEV511S.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/nurSaldos.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"

#include <QAction>
#include <QMenu>

namespace accounting {

namespace saldos_mensuales {
const QString kCuenta = QStringLiteral("Cuenta");
}
using saldos_mensuales::kCuenta;

// For "4300", years 2023 and 2022, month 3 and amounts 0 and 150, the result is "4300*", "2022"
// and "3". With both amounts zero, or both non-zero, the first year is used.
TFiltrosDetalleSaldo FiltrosDetalleSaldo(const QString& cuenta, int ejercicio1, int ejercicio2, const Variant& mes,
                                         const Variant& importe1, const Variant& importe2)
{
    const auto cero = [](const Variant& v) { return v.IsEmpty() || v.ToMoney() == Money(); };
    TFiltrosDetalleSaldo f;
    f.Cuenta = cuenta + u'*';
    f.Ejercicio = QString::number(cero(importe1) && !cero(importe2) ? ejercicio2 : ejercicio1);
    if (!mes.IsEmpty() && !mes.ToString().isEmpty()) f.Mes = QString::number(mes.ToInt());
    return f;
}

void TqzZEV511S::mfOnCreate()
{
    SetTitle(QStringLiteral("Saldos Mensuales"));
    // The window opens a connection of its own, which the accounts and the balances share.
    m_connection = new TkxConnection(this);
    m_connection->Open();
    dcZEVCuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
    saldos = new TNURSaldosMensuales(this, m_connection);
    DataSets().Add(dcZEVCuentas->Query());
    SetDataSet(dcZEVCuentas->Query());
    SetCaptionFields(QStringLiteral("Cuenta;Titulo"));
    SetGridDataSet(saldos->DataSet());
    SetDefaultColumns(QStringLiteral("NombreMes;Importe1;Importe2;Diferencia;Desviacion"));
    SetGridMode(1);
    SetReadOnly(1);

    QMenu* signo = AddMenu(QStringLiteral("Signo"), QStringLiteral("mnuSigno"));
    // The inner callback copies `tipo` because it runs long after mfOnCreate has returned.
    const auto accion = [&](const QString& caption, const QString& name, const QString& tipo) {
        QAction* a = AddAction(caption, signo, 0, name, QString(), [this, tipo] { SetTipo(tipo); });
        a->setCheckable(true);
        return a;
    };
    actSaldo = accion(QStringLiteral("Saldo"), QStringLiteral("actSaldo"), QStringLiteral("S"));
    actDebe = accion(QStringLiteral("Debe"), QStringLiteral("actDebe"), QStringLiteral("D"));
    actHaber = accion(QStringLiteral("Haber"), QStringLiteral("actHaber"), QStringLiteral("H"));
    actSaldo->setChecked(true);
}

void TqzZEV511S::SetCuenta(const QString& cuenta) { m_cuenta = cuenta; }

void TqzZEV511S::SetEjercicios(int primero, int segundo)
{
    m_ejercicio1 = primero;
    m_ejercicio2 = segundo;
}

void TqzZEV511S::OpenData()
{
    const Variant& dado = Link().InputValue;
    // An empty element of the list keeps the value given earlier: ("4300", empty, 2022) changes
    // the account and the second year only. A link value that is not a list is taken as the
    // account alone.
    if (dado.IsArray()) {
        const VariantList valores = dado.ToArray();
        if (!valores.value(0).IsEmpty()) m_cuenta = valores.value(0).ToString();
        if (!valores.value(1).IsEmpty()) m_ejercicio1 = valores.value(1).ToInt();
        if (!valores.value(2).IsEmpty()) m_ejercicio2 = valores.value(2).ToInt();
    } else if (!dado.IsEmpty() && !dado.ToString().isEmpty()) {
        m_cuenta = dado.ToString();
    }
    dcZEVCuentas->SelectByPK(Variant(m_cuenta));
    Recalcular();
}

void TqzZEV511S::MainDataChange()
{
    if (!dcZEVCuentas || !dcZEVCuentas->GetActive() || dcZEVCuentas->IsEmpty()) return;
    const QString cuenta = dcZEVCuentas->FieldByName(kCuenta)->AsString();
    // Changes that leave the account as it was stop here, so the table is not computed again for
    // nothing.
    if (cuenta == m_calculada) return;
    m_cuenta = cuenta;
    Recalcular();
}

void TqzZEV511S::Recalcular()
{
    // The account on which the dataset stands wins over m_cuenta, which is kept only when no
    // account is selected.
    if (dcZEVCuentas->GetActive() && !dcZEVCuentas->IsEmpty())
        m_cuenta = dcZEVCuentas->FieldByName(kCuenta)->AsString();
    TkxHourglass espera;
    // Set before the computation so that MainDataChange, if called meanwhile, sees this account as
    // already done.
    m_calculada = m_cuenta;
    saldos->Calcular(m_cuenta, m_tipo, m_ejercicio1, m_ejercicio2, true);
}

// The account does not change here, so MainDataChange would not react; the table is recomputed
// directly. The three marks are derived from the letter, which keeps at most one of them set.
void TqzZEV511S::SetTipo(const QString& tipo)
{
    m_tipo = tipo;
    actSaldo->setChecked(tipo == QLatin1String("S"));
    actDebe->setChecked(tipo == QLatin1String("D"));
    actHaber->setChecked(tipo == QLatin1String("H"));
    Recalcular();
}

// Only moves the accounts; MainDataChange then brings the table up to date.
void TqzZEV511S::Navigate(int kind)
{
    if (!dcZEVCuentas->Navigate(kind)) WarningBeep();
}

void TqzZEV511S::GridDblClick()
{
    TDataSet* ds = saldos->DataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // Month and amounts come from the row the grid stands on, so an empty table returns before
    // this.
    const TFiltrosDetalleSaldo f = FiltrosDetalleSaldo(m_cuenta, m_ejercicio1, m_ejercicio2, saldos->Mes()->Value(),
                                                       saldos->Importe1()->Value(), saldos->Importe2()->Value());
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV541D"));
    // The filters go in before ShowModule so that the report has them when it opens. A window of
    // another type is shown without them.
    if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(window)) {
        TkxFieldFilters& filtros = informe->GetFieldFilters();
        filtros.Add(QStringLiteral("ZEVCuentas"), kCuenta, f.Cuenta);
        filtros.Add(QStringLiteral("ZEVAsientosCab"), QStringLiteral("Ejercicio"), f.Ejercicio);
        filtros.Add(QStringLiteral("ZEVAsientosCab"), QStringLiteral("Mes"), f.Mes);
    }
    window->ShowModule();
}

} // namespace accounting
