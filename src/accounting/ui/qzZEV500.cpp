/*
 * Runs the chart-of-accounts window: a tree of group accounts, a search text with two options, and
 * the list they produce. Text and options meet in Buscar, which closes the list query, rebuilds
 * its filters and opens it again; a tree click only hands its code to SetBusqueda. The actions
 * create other windows by class name through CrearModulo and exchange values with them through
 * Link. After the account card, a deletion or an import, the search runs again and tries to return
 * to a known account. The query, the account component and the helper searches share one
 * connection made for this window.
 */
#include "accounting/ui/qzZEV500.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/qmZEV.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

namespace accounting {

namespace {

const QString k500Cuentas = QStringLiteral("ZEVCuentas");
const QString k500Cuenta = QStringLiteral("Cuenta");
const QString k500Estatus = QStringLiteral("Estatus");
const QString k500Buscar = QStringLiteral("Buscar");
const QString k500Patron = QStringLiteral("PARAM_PATRON");
const QString k500SoloSubcuentas = QStringLiteral("Esta opción solo és valida para las subcuentas");

// Frees a window shown modally when the caller is done with it.
struct TLiberar {
    // The destructor also runs on an early return or an exception, so the modal window is freed on
    // those paths too.
    TkxModuleForm* window;
    ~TLiberar() { FreeModule(window); }
};

} // namespace

void TqzZEV500::mfOnCreate()
{
    TqzZEV500pc::mfOnCreate();
    // The actions below open their windows through this member, so replacing it changes what they
    // create. It may return null, and each caller then gives up without an error.
    CrearModulo = [](const QString& className, QObject* caller) { return CreateModule(className, caller); };
    // release() keeps the connection alive beyond this statement. It has to exist before the
    // objects below, which receive the raw pointer.
    m_connection = CreateFormsConnection(this).release();
    dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
    m_grupos = new TNURGruposContables(this, m_connection);

    QueryMaker = new TkxQueryMaker(this);
    QueryMaker->SetConnection(m_connection);
    QueryMaker->Sources.Add(dcCuentas);
    QueryMaker->SetApplyFieldAttributes(true);
    // The list is only for reading: a deletion goes through dcCuentas, and the list shows it only
    // after a new search.
    QueryMaker->SetReadOnly(true);
    for (const char* campo : {"Cuenta", "Titulo", "Estatus", "Comentario"}) {
        TkxQueryCol* col = QueryMaker->Columns.Add(k500Cuentas, QString::fromLatin1(campo));
        if (TField* f = dcCuentas->FieldByName(QString::fromLatin1(campo))) col->DisplayLabel = f->DisplayLabel();
    }
    QueryMaker->Order.Add(k500Cuentas, k500Cuenta);
    FdsGrid->SetDataSet(QueryMaker->GetQuery());
    DBGrid->DefaultColumns = QStringLiteral("Cuenta;Titulo");

    OptionsSheet->BeginUpdate();
    m_estatus = OptionsSheet->Add(k500Estatus, k500Estatus, ntList);
    m_estatus->Items() = QStringList{QStringLiteral("Todas"), QStringLiteral("Solo Activas"), QStringLiteral("Solo Bajas")};
    m_estatus->SetValue(Variant(0));
    m_modo = OptionsSheet->Add(QStringLiteral("Modo de Búsqueda"), k500Buscar, ntList);
    m_modo->Items() = QStringList{QStringLiteral("que empieze por"), QStringLiteral("en cualquier posición del campo")};
    m_modo->SetValue(Variant(0));
    OptionsSheet->EndUpdate();
    // The handlers are attached after the initial values are set, so building the options does not
    // start a search.
    m_estatus->OnChange = [this](TkxDataSheetNode*) { OpcionCambiada(); };
    m_modo->OnChange = [this](TkxDataSheetNode*) {
        // The search mode is stored at each change, while the status is not; LoadUserSettings
        // therefore restores the mode alone.
        WriteCommonInteger(k500Buscar, m_modo->GetAsInteger());
        OpcionCambiada();
    };

    QMenu* utilidades = AddMenu(QStringLiteral("Utilidades"), QStringLiteral("mnuUtilidades"));
    actExportar = AddAction(QStringLiteral("Exportar"), utilidades, 0, QStringLiteral("actExportar"), QString(), [this] { Exportar(); });
    actImportar = AddAction(QStringLiteral("Importar"), utilidades, 0, QStringLiteral("actImportar"), QString(), [this] { Importar(); });
    QMenu* cuenta = AddMenu(QStringLiteral("Cuenta"), QStringLiteral("mnuCuenta"));
    actExtracto = AddAction(QStringLiteral("Extracto"), cuenta, 0, QStringLiteral("actExtracto"), QStringLiteral("F3"), [this] { Extracto(); });
    AddMenuSeparator(cuenta);
    actSaldos = AddAction(QStringLiteral("Saldos"), cuenta, 0, QStringLiteral("actSaldos"), QStringLiteral("Ctrl+S"), [this] { Saldos(); });
    AddMenuSeparator(cuenta);
    actCartera = AddAction(QStringLiteral("Cartera"), cuenta, 0, QStringLiteral("actCartera"), QStringLiteral("F7"), [this] { Cartera(); });
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actInsertar = AddAction(QStringLiteral("Insertar Nueva"), acciones, 0, QStringLiteral("actInsertar"), QStringLiteral("F6"),
                            [this] { NuevaCuenta(); });
    AddMenuSeparator(acciones);
    actBorrar = AddAction(QStringLiteral("Borrar Cuenta"), acciones, 0, QStringLiteral("actBorrar"), QStringLiteral("Ctrl+Del"),
                          [this] { BorrarCuenta(); });
}

void TqzZEV500::LoadUserSettings()
{
    TqzZEV500pc::LoadUserSettings();
    const int modo = ReadCommonInteger(k500Buscar, 0);
    // The handler is taken out while the stored mode is applied, so that loading neither writes
    // the setting back nor starts a search. Any stored value other than 1 becomes 0.
    const auto onChange = std::move(m_modo->OnChange);
    m_modo->SetValue(Variant(modo == 1 ? 1 : 0));
    m_modo->OnChange = onChange;
}

void TqzZEV500::ModuleShown()
{
    TqzZEV500pc::ModuleShown();
    CargarArbol();
}

// ------------------------------------------------------------ options

TqzZEV500::TEstatus TqzZEV500::Estatus() const
{
    const int value = m_estatus->GetAsInteger();
    // Any value other than 1 or 2 counts as Todas, which adds no status filter in Buscar.
    return value == 1 ? SoloActivas : value == 2 ? SoloBajas : Todas;
}

void TqzZEV500::SetEstatus(TEstatus value) { m_estatus->SetValue(Variant(static_cast<int>(value))); }

TModoBusquedaCuentas TqzZEV500::ModoBusqueda() const
{
    return m_modo->GetAsInteger() == 1 ? TModoBusquedaCuentas::CualquierPosicion : TModoBusquedaCuentas::EmpiezaPor;
}

void TqzZEV500::SetModoBusqueda(TModoBusquedaCuentas value) { m_modo->SetValue(Variant(static_cast<int>(value))); }

void TqzZEV500::OpcionCambiada() { Buscar(edtTexto->text()); }

// ------------------------------------------------------------ tree

void TqzZEV500::CargarArbol()
{
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    // The last node of each code length (1 to 6) with its code.
    QTreeWidgetItem* padres[7] = {};
    QString codigos[7];
    // The tree is built in one pass, which needs the rows in code order, each parent before its
    // children. With 4, 43, 430 and 44, the node 430 hangs from 43, and 44 goes back under 4.
    TkxQuery& grupos = m_grupos->Abrir();
    for (grupos.First(); !grupos.Eof(); grupos.Next()) {
        const QString codigo = grupos.FieldByName(k500Cuenta)->AsString().trimmed();
        const int n = static_cast<int>(codigo.size());
        // The arrays are indexed by code length, from 1 to 6 with slot 0 unused, so this test also
        // keeps the indexes below in range.
        if (n < 1 || n > 6) continue;
        const QString texto = codigo + u' ' + grupos.FieldByName(QStringLiteral("Titulo"))->AsString();
        QTreeWidgetItem* nodo = nullptr;
        if (n == 1) {
            nodo = new QTreeWidgetItem(TreeView, QStringList{texto});
        } else if (padres[n - 1] && codigo.startsWith(codigos[n - 1])) {
            nodo = new QTreeWidgetItem(padres[n - 1], QStringList{texto});
        } else {
            continue; // its parent one character shorter is missing
        }
        padres[n] = nodo;
        codigos[n] = codigo;
        // Deeper nodes belong to the branch just left. After 430, the arrival of 44 clears lengths
        // 3 to 6, so a later code cannot hang from 430.
        for (int i = n + 1; i <= 6; ++i) padres[i] = nullptr;
    }
    grupos.Close();
    TreeView->setUpdatesEnabled(true);
}

void TqzZEV500::ArbolClick()
{
    QTreeWidgetItem* nodo = TreeView->currentItem();
    if (!nodo) return;
    nodo->setExpanded(true);
    const QString texto = nodo->text(0);
    // The node text is the code, a blank and the title, so the code ends at the first blank: "43
    // Clientes" gives "43".
    const QString codigo = texto.left(texto.indexOf(u' ') < 0 ? texto.size() : texto.indexOf(u' '));
    // Clicking the node whose code is already in the search box does not repeat the search.
    if (codigo != edtTexto->text()) SetBusqueda(codigo);
}

// ------------------------------------------------------------ list

void TqzZEV500::Buscar(const QString& text)
{
    TkxHourglass wait;
    // Closing comes first, so a blank text leaves the list closed instead of listing the whole
    // chart or keeping the earlier result.
    QueryMaker->Close();
    if (text.trimmed().isEmpty()) return;
    QueryMaker->Company = CurrentCompany();
    // The same query maker serves every search; filters or parameters left from the previous one
    // would be added to the new ones.
    QueryMaker->Filters.Clear();
    QueryMaker->SQLParams.clear();
    switch (Estatus()) {
    case SoloActivas: QueryMaker->Filters.Add(k500Cuentas, k500Estatus)->Expression = QStringLiteral("0"); break;
    case SoloBajas: QueryMaker->Filters.Add(k500Cuentas, k500Estatus)->Expression = QStringLiteral("1"); break;
    case Todas: break;
    }
    // When the text yields a prefix, only the account code is filtered, and the search mode plays
    // no part: a prefix 430 becomes the expression 430*. Any other text goes to the pattern
    // condition below, where the mode decides how the pattern is made.
    if (const std::optional<QString> prefijo = PrefijoBuscarCuenta(text)) {
        QueryMaker->Filters.Add(k500Cuentas, k500Cuenta)->Expression = *prefijo + u'*';
    } else {
        // The pattern is bound, never written into the statement.
        TkxQueryFilter* filtro = QueryMaker->Filters.Add(QString(), QString());
        filtro->ExpressionIsSQL = true;
        filtro->Expression = CondicionBuscarCuenta(QueryMaker->Dialect(), QStringLiteral("ZEVCuentas"), k500Patron);
        // The parameter must carry the same name that was given to the condition above, or the
        // pattern would not reach it.
        QueryMaker->SQLParams.append(
            {k500Patron, Variant(PatronBuscarCuenta(text, ModoBusqueda() == TModoBusquedaCuentas::CualquierPosicion))});
    }
    // Only the preparation is guarded; an error while opening the query still reaches the caller.
    try {
        QueryMaker->Prepare();
    } catch (const std::exception&) {
        return; // a filter that cannot be built leaves the list closed
    }
    QueryMaker->Open();
}

QString TqzZEV500::CuentaSeleccionada() const
{
    // An empty string stands for no selection, whether the list is closed or has no rows, and
    // callers test for it.
    TDataSet* ds = ListDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
    return ds->FieldByName(k500Cuenta)->AsString().trimmed();
}

bool TqzZEV500::IrACuenta(const QString& cuenta)
{
    TDataSet* ds = ListDataSet();
    if (!ds || !ds->Active() || cuenta.isEmpty()) return false;
    return ds->Locate(k500Cuenta, Variant(cuenta));
}

void TqzZEV500::AbrirSeleccion() { AbrirCuenta(); }

void TqzZEV500::Refrescar()
{
    CargarArbol();
    // The account must be read before Buscar closes the query, because afterwards there is no
    // current row to return to.
    const QString cuenta = CuentaSeleccionada();
    Buscar(edtTexto->text());
    IrACuenta(cuenta);
}

void TqzZEV500::Navegar(int direction)
{
    TDataSet* ds = ListDataSet();
    if (!ds || !ds->Active()) return;
    switch (direction) {
    case 0: ds->First(); break;
    case 1: ds->Prior(); break;
    case 2: ds->Next(); break;
    case 3: ds->Last(); break;
    default: break;
    }
}

// ------------------------------------------------------------ the account

void TqzZEV500::AbrirCuenta()
{
    const QString cuenta = CuentaSeleccionada();
    TkxModuleForm* ficha = CrearModulo(QStringLiteral("TqzZEV511"), nullptr);
    if (!ficha) return;
    {
        TLiberar liberar{ficha};
        ficha->Link().InputValue = Variant(cuenta);
        ficha->Link().SetInputKind(QStringLiteral("PK"));
        ficha->ShowModuleModal();
    }
    TDataSet* ds = ListDataSet();
    // The controls stay disabled while the list is closed, reopened and positioned, so the grid
    // does not follow each step. The guard below enables them again even if the search throws.
    if (ds) ds->DisableControls();
    struct TReactivar {
        TDataSet* ds;
        ~TReactivar()
        {
            if (ds) ds->EnableControls();
        }
    } reactivar{ds};
    TkxHourglass wait;
    Buscar(edtTexto->text());
    IrACuenta(cuenta);
}

void TqzZEV500::NuevaCuenta()
{
    const QString cuenta = CuentaSeleccionada();
    if (!m_libre) m_libre = new TNURBuscarCuentaLibreSiguiente(this, m_connection);
    QString propuesta;
    // The proposal is a free code under the parent of the selected account. Without a parent it
    // stays empty, and the card opens with no code proposed.
    const QString padre = GetCuentaPadre(cuenta);
    if (!padre.isEmpty()) m_libre->Buscar(padre, propuesta);
    TkxModuleForm* ficha = CrearModulo(QStringLiteral("TqzZEV511"), nullptr);
    if (!ficha) return;
    QString nueva;
    {
        TLiberar liberar{ficha};
        ficha->Link().Command = QStringLiteral("NuevaCuenta");
        ficha->Link().InputValue = Variant(propuesta);
        ficha->ShowModuleModal();
        // The result lives in the card's link, so it has to be copied before the block ends and
        // frees the window. An empty result leaves the current search untouched.
        nueva = ficha->Link().ResultValue.IsEmpty() ? QString() : ficha->Link().ResultValue.ToString().trimmed();
    }
    if (!nueva.isEmpty()) SetBusqueda(nueva);
}

void TqzZEV500::BorrarCuenta()
{
    TkxHourglass wait;
    const QString cuenta = CuentaSeleccionada();
    // SelectByPK loads the record whose title is shown in the question and which Delete removes
    // further down. The test for an empty code matters too, since any string starts with an empty
    // one and the check for sub-accounts would then always stop.
    if (cuenta.isEmpty() || !dcCuentas->SelectByPK(Variant(cuenta))) return;
    const QString titulo = dcCuentas->FieldByName(QStringLiteral("Titulo"))->AsString();
    if (!ConfirmYesNo(QStringLiteral("Borrar la Cuenta: ") + cuenta + u' ' + titulo, QString(), 1)) return;
    if (!m_siguiente) m_siguiente = new TNURBuscarCuentaSiguiente(this, m_connection);
    QString siguiente;
    m_siguiente->Buscar(cuenta, siguiente);
    // The check relies on the next account in code order: a longer code with the same beginning
    // sorts directly after this one. For 430, a next account 4300 stops the deletion, while 431 or
    // no account at all lets it go on.
    if (siguiente.startsWith(cuenta)) RaiseStop(QStringLiteral("No es posible borrar esta cuenta porque tiene subcuentas"));
    dcCuentas->Delete();
    TDataSet* ds = ListDataSet();
    // The list still holds the deleted row here, because the deletion went through another
    // component. Stepping back picks the account to return to after the search; on the first row
    // there is nothing before it, so the deleted code is looked for and not found.
    ds->Prior();
    const QString anterior = CuentaSeleccionada();
    Buscar(edtTexto->text());
    IrACuenta(anterior);
}

// ------------------------------------------------------------ menu actions

QString TqzZEV500::SeleccionarCuenta()
{
    const QString cuenta = CuentaSeleccionada();
    // This places dcCuentas on the listed account, which Cartera needs because it passes that
    // component to the window it opens.
    if (!cuenta.isEmpty()) dcCuentas->SelectByPK(Variant(cuenta));
    return cuenta;
}

bool TqzZEV500::RequiereSubcuenta(const QString& cuenta)
{
    if (IsValidSubcuenta(cuenta)) return true;
    ShowMessageKind(k500SoloSubcuentas, QString(), TMsgDlgType::mtInformation);
    return false;
}

void TqzZEV500::Extracto()
{
    const QString cuenta = SeleccionarCuenta();
    if (!RequiereSubcuenta(cuenta)) return;
    TkxModuleForm* extracto = CrearModulo(QStringLiteral("TqzZEV531"), nullptr);
    if (!extracto) return;
    extracto->Link().InputValue = Variant(cuenta);
    extracto->Link().SetInputKind(QStringLiteral("PK"));
    // The window is not modal, so it must outlive this method and gets no TLiberar guard.
    extracto->ShowModule();
}

void TqzZEV500::Cartera()
{
    const QString cuenta = SeleccionarCuenta();
    if (!RequiereSubcuenta(cuenta)) return;
    TkxModuleForm* efectos = CrearModulo(QStringLiteral("TqzZEV511R"), dcCuentas);
    if (!efectos) return;
    efectos->Link().InputValue = Variant(cuenta);
    efectos->Link().SetInputKind(QStringLiteral("PK"));
    efectos->ShowModule();
}

void TqzZEV500::Saldos()
{
    const QString cuenta = SeleccionarCuenta();
    if (cuenta.isEmpty()) return;
    // The year is looked up at the first use and kept for the life of the window; zero means that
    // none is known yet, so the next call asks again.
    if (!m_ejercicio) {
        if (!m_ultimoEjercicio) m_ultimoEjercicio = new TNURBuscarUltimoEjercicioCreado(this, m_connection);
        m_ejercicio = m_ultimoEjercicio->Buscar();
    }
    TkxModuleForm* saldos = CrearModulo(QStringLiteral("TqzZEV511S"), nullptr);
    if (!saldos) return;
    // The order of the values is fixed: account, year, previous year and a flag. With 2024 as the
    // last year, the window receives 2024 and 2023.
    saldos->Link().InputValue = VarArrayOf({Variant(cuenta), Variant(m_ejercicio), Variant(m_ejercicio - 1), Variant(QStringLiteral("S"))});
    saldos->ShowModule();
}

void TqzZEV500::Exportar()
{
    TkxHourglass wait;
    TkxModuleForm* dialogo = CrearModulo(QStringLiteral("TqzZEV511E"), nullptr);
    if (!dialogo) return;
    TLiberar liberar{dialogo};
    dialogo->ShowModuleModal();
}

void TqzZEV500::Importar()
{
    {
        TkxHourglass wait;
        TkxModuleForm* dialogo = CrearModulo(QStringLiteral("TqzZEV511I"), nullptr);
        if (!dialogo) return;
        TLiberar liberar{dialogo};
        dialogo->ShowModuleModal();
    }
    // The outcome of the dialog is not examined, so tree and list are reloaded even after a
    // cancelled import. The block above has already freed the dialog by then.
    Refrescar();
}

} // namespace accounting
