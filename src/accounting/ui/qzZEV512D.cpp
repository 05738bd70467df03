/*
 * Finds accounts from a typed text and hands the chosen one back to the caller. Each search
 * rebuilds the filters of one maker from the text and the options, and the form shows that maker's
 * data set. A change of option repeats the search with the text in the edit, except while the
 * settings are being loaded. A flag set by a derived class before mfOnCreate limits what can be
 * accepted and fixes the level option.
 */
#include "accounting/ui/qzZEV512D.h"

#include "accounting/ui/qzZEV511.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/ui/qzZEVNiveles.h"
#include "accounting/zevBuscarCuentas.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

#include <QLineEdit>
#include <QMenu>

namespace accounting {

namespace {

const QString k512DCuentas = QStringLiteral("ZEVCuentas");
const QString k512DCuenta = QStringLiteral("Cuenta");
const QString k512DEstatus = QStringLiteral("Estatus");
const QString k512DNiveles = QStringLiteral("Niveles");
const QString k512DBuscar = QStringLiteral("Buscar");
const QString k512DPatron = QStringLiteral("zev512patron");
const QString k512DPrefijo = QStringLiteral("zev512prefijo");

// Index of the chosen list item; a node without a value counts as the first item, 0.
int ValorLista512D(const TkxDataSheetNode* node)
{
    const Variant v = node->GetValue();
    return v.IsEmpty() ? 0 : v.ToInt();
}

} // namespace

void TqzZEV512D::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Cuenta"));
    dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, Connection());
    m_maker = new TkxQueryMaker(this);
    m_maker->SetConnection(Connection());
    m_maker->Sources.Add(dcCuentas);
    m_maker->Order.Add(k512DCuentas, k512DCuenta);
    m_maker->SetApplyFieldAttributes(true);
    for (const char* name :
         {"Cuenta", "Titulo", "Estatus", "NombreComercial", "NIF", "LibreTexto1", "LibreTexto2", "LibreNumerico1", "Comentario"}) {
        const QString field = QString::fromLatin1(name);
        m_maker->Columns.Add(k512DCuentas, field)->DisplayLabel = dcCuentas->FieldByName(field)->DisplayLabel();
    }
    // The form shows the maker's own query, so RunSearch only has to close and reopen it.
    SetDataSet(m_maker->GetQuery());
    SetDefaultColumns(QStringLiteral("Cuenta;Titulo;Comentario"));

    OptionsSheet->BeginUpdate();
    TkxDataSheetNode* estatus = OptionsSheet->Add(k512DEstatus, k512DEstatus, ntList);
    estatus->Items() = QStringList{QStringLiteral("Activa"), QStringLiteral("Baja")};
    estatus->SetValue(0);
    TkxDataSheetNode* niveles = OptionsSheet->Add(k512DNiveles, k512DNiveles, ntString);
    niveles->EditStyle = 1;
    niveles->OnButtonClick = [this](TkxDataSheetNode*) { ElegirNivelesOpcion(); };
    TkxDataSheetNode* buscar = OptionsSheet->Add(QStringLiteral("Modo de Búsqueda"), k512DBuscar, ntList);
    buscar->Items() = QStringList{QStringLiteral("que empieze por"), QStringLiteral("en cualquier posición del campo")};
    buscar->SetValue(0);
    AddMaxRowsOption();
    OptionsSheet->EndUpdate();
    // The handlers are attached after the initial values are set, so building the options starts
    // no search.
    for (TkxDataSheetNode* node : {estatus, niveles, buscar}) node->OnChange = [this](TkxDataSheetNode*) { OptionChanged(); };

    QMenu* menu = AddMenu(k512DCuenta, QStringLiteral("mnuCuenta"));
    actInsertar = AddAction(QStringLiteral("Insertar Nueva"), menu, 0, QStringLiteral("actInsertar"), QStringLiteral("F6"),
                            [this] { NewRecord(); });
    AddMenuSeparator(menu);
    actFicha = AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] { Ficha(); });
    AddMenuSeparator(menu);
    actExtracto = AddAction(QStringLiteral("Extracto"), menu, 0, QStringLiteral("actExtracto"), QStringLiteral("F3"),
                            [this] { Extracto(); });
    AddOkMenu();
}

void TqzZEV512D::OptionChanged()
{
    if (!m_loading) Search(edtTexto->text());
}

void TqzZEV512D::ElegirNivelesOpcion()
{
    TkxDataSheetNode* node = OptionsSheet->NodeByName(k512DNiveles);
    QString niveles = node->GetValue().IsEmpty() ? QString() : node->GetValue().ToString();
    // Storing the chosen levels fires the node's OnChange, which repeats the search.
    if (ElegirNiveles(niveles, this)) node->SetValue(Variant(niveles));
}

void TqzZEV512D::RunSearch(const QString& text)
{
    // Closing comes before the test for text, so clearing the edit also clears the rows of the
    // last search.
    m_maker->Close();
    if (text.trimmed().isEmpty()) return;
    // The maker is reused from one search to the next. Filters and parameters left from the
    // previous text would narrow the new search or stay bound without a condition that uses them.
    m_maker->Filters.Clear();
    m_maker->SQLParams.clear();
    m_maker->Top = GetMaxRows();
    m_maker->Filters.Add(k512DCuentas, k512DEstatus)->Expression = QString::number(ValorLista512D(OptionsSheet->NodeByName(k512DEstatus)));
    const Variant nivelesValue = OptionsSheet->NodeByName(k512DNiveles)->GetValue();
    const QString niveles = nivelesValue.IsEmpty() ? QString() : nivelesValue.ToString().trimmed();
    // The level condition holds only numbers of the chart.
    if (const QString sql = BuildNivelesCuentaSQL(niveles, k512DCuentas); !sql.isEmpty()) {
        TkxQueryFilter* f = m_maker->Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = u'(' + sql + u')';
    }
    TkxQueryFilter* f = m_maker->Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    // A text that yields a prefix is matched against the code only, and "Modo de Búsqueda" plays
    // no part. A prefix of 572 binds the value 572%, which finds 572 and all codes that start with
    // it. The prefix is escaped before the final % is added, so that only this last sign acts as a
    // wildcard.
    if (const std::optional<QString> prefijo = PrefijoBuscarCuenta(text)) {
        f->Expression = k512DCuentas + QStringLiteral(".Cuenta LIKE :") + k512DPrefijo + QStringLiteral(" ESCAPE '\\'");
        m_maker->SQLParams.append({k512DPrefijo, Variant(EscaparLike(*prefijo) + u'%')});
    } else {
        f->Expression = CondicionBuscarCuenta(m_maker->Dialect(), k512DCuentas, k512DPatron);
        // Index 1 is "en cualquier posición del campo"; index 0 or no value anchors the text at
        // the start of the field.
        const bool cualquierPosicion = ValorLista512D(OptionsSheet->NodeByName(k512DBuscar)) == 1;
        m_maker->SQLParams.append({k512DPatron, Variant(PatronBuscarCuenta(text, cualquierPosicion))});
    }
    try {
        // If preparing throws, the search ends with the query still closed from the start of the
        // method, so the form shows no rows.
        m_maker->Prepare();
    } catch (const std::exception&) {
        return;
    }
    m_maker->Open();
}

// The one place that reads the chosen account; the empty string it gives without rows is what the
// callers test or pass on.
QString TqzZEV512D::CuentaActual() const
{
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
    return ds->FieldByName(k512DCuenta)->AsString();
}

void TqzZEV512D::AcceptRecord()
{
    const QString cuenta = CuentaActual();
    if (cuenta.isEmpty()) return;
    // The sub-account finder stays open on a group account.
    if (m_subcuentas && !IsSubcuenta(cuenta)) return;
    Link().ResultValue = Variant(cuenta);
    Link().SetResultKind(QStringLiteral("PK"));
    SetModalResult(mrOk);
}

void TqzZEV512D::NewRecord()
{
    // The card proposes the next free account under the current one's
    // parent and hands back the account it saved.
    auto* ficha = qobject_cast<TqzZEV511*>(CreateModule(QStringLiteral("TqzZEV511"), this));
    // The destructor frees the card on every way out, an exception included.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{ficha};
    const QString nueva = TqzZEV511::NuevaCuentaSiguiente(ficha, CuentaActual());
    // The saved account becomes the search text, so the finder shows it; an empty result leaves
    // the current search alone.
    if (!nueva.isEmpty()) SetSearchText(nueva);
}

void TqzZEV512D::Ficha()
{
    TkxModuleForm* ficha = CreateModule(QStringLiteral("TqzZEV511"), this);
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{ficha};
    ficha->Link().InputValue = Variant(CuentaActual());
    ficha->Link().SetInputKind(QStringLiteral("PK"));
    // Modal, so the card is closed before the guard frees it.
    ficha->ShowModuleModal();
}

void TqzZEV512D::Extracto()
{
    const QString cuenta = CuentaActual();
    // The check also stops an empty result, as long as no row gives a code to test.
    if (!IsSubcuenta(cuenta)) {
        ShowMessageKind(QStringLiteral("Solo es posible ver el extracto de una subcuenta"), QString(), TMsgDlgType::mtInformation);
        return;
    }
    TkxModuleForm* extracto = CreateModule(QStringLiteral("TqzZEV531"));
    extracto->Link().InputValue = Variant(cuenta);
    extracto->Link().SetInputKind(QStringLiteral("PK"));
    extracto->ShowModule();
}

void TqzZEV512D::LoadUserSettings()
{
    m_loading = true;
    // Resets the flag even if reading a setting throws; otherwise later option changes would no
    // longer search.
    struct TFin {
        bool& flag;
        ~TFin() { flag = false; }
    } fin{m_loading};
    TkxLocateForm::LoadUserSettings();
    // Each SetValue here fires OptionChanged, which m_loading keeps from searching once per
    // option.
    OptionsSheet->NodeByName(k512DBuscar)->SetValue(ReadUserInteger(k512DBuscar, 0));
    // The sub-account finder looks at the last level, the sub-accounts.
    OptionsSheet->NodeByName(k512DNiveles)->SetValue(
        Variant(m_subcuentas ? QString::number(NivelesPlanContable()) : ReadUserString(k512DNiveles, QString())));
}

void TqzZEV512D::SaveOptions()
{
    TkxLocateForm::SaveOptions();
    WriteUserInteger(k512DBuscar, ValorLista512D(OptionsSheet->NodeByName(k512DBuscar)));
    // The level that LoadUserSettings forces on the sub-account finder is not the user's choice,
    // so it isn't stored.
    if (!m_subcuentas) {
        const Variant niveles = OptionsSheet->NodeByName(k512DNiveles)->GetValue();
        WriteUserString(k512DNiveles, niveles.IsEmpty() ? QString() : niveles.ToString());
    }
}

void TqzZEV512D::SaveUserSettings()
{
    TkxLocateForm::SaveUserSettings();
    SaveOptions();
}

} // namespace accounting
