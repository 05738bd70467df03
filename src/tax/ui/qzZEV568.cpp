/*
 * Sets a period's VAT totals from the invoices beside those from the accounts, and opens the
 * settlement windows on that same period. Menu actions either reach a grid by class name or go
 * through AbrirLiquidacion, which creates a window, gives it the period and frees it after its
 * modal run. Each grid takes its figures from a calculation object built for the book that the
 * virtual Libro() returns, so the issued book's classes reuse the received book's code. A double
 * click turns the current invoice row into listing filters.
 */
#include "tax/ui/qzZEV568.h"

#include "accounting/dmZEVTemporal.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxResetearModulos.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "tax/qzZEVTotalesFacturas.h"
#include "tax/taxPeriodos.h"
#include "tax/ui/qzZEV568A.h"
#include "tax/ui/qzZEV568L.h"
#include "tax/ui/qzZEV568M.h"
#include "tax/ui/qzZEV568M3.h"
#include "tax/ui/qzZEV568R.h"

namespace tax {

// The extern declaration in the header gives this constant external linkage; a namespace-level
// const would otherwise be private to this source.
const QString kDobleClicTipoIVA = QStringLiteral("Haga Doble clic sobre una línea con Tipo de IVA");

namespace {

// Frees the window on leaving the scope, also when setting its period or showing it throws.
struct TLiberar568 {
    TkxModuleForm* w;
    ~TLiberar568() { FreeModule(w); }
};

} // namespace

void TqzZEV568::mfOnCreate()
{
    TqzZEVCuadre::mfOnCreate();
    AddMenuSeparator(ModuleMenuItem());
    AddAction(QStringLiteral("Recargar Formularios IVA"), ModuleMenuItem(), 0, QStringLiteral("actRecargarFormularios"), QString(),
              [this] { RecargarFormularios(); });
    // Builds the same menu for either book. The class names are captured by value because the
    // actions run long after mfOnCreate has returned.
    const auto libro = [this](const char* menu, const char* nombre, const QString& facturas, const QString& cuentas) {
        QMenu* m = AddMenu(QString::fromUtf8(menu), QString::fromLatin1(nombre));
        AddAction(QStringLiteral("Imprimir Resumen"), m, 0, QString(), QString(), [this, facturas] { ImprimirDe(facturas); });
        AddMenuSeparator(m);
        AddAction(QStringLiteral("Detalle Facturas"), m, 0, QString(), QString(), [this, facturas] { DetalleDe(facturas); });
        AddAction(QStringLiteral("Detalle Cuentas"), m, 0, QString(), QString(), [this, cuentas] { DetalleDe(cuentas); });
    };
    libro("Soportado", "mnuSoportado", QStringLiteral("TqzZEV568SF"), QStringLiteral("TqzZEV568SC"));
    libro("Repercutido", "mnuRepercutido", QStringLiteral("TqzZEV568RF"), QStringLiteral("TqzZEV568RC"));
    QMenu* liquidacion = AddMenu(QStringLiteral("&Liquidación"), QStringLiteral("mnuLiquidacion"));
    AddAction(QStringLiteral("Imprimir Liquidación"), liquidacion, 0, QStringLiteral("actImprimirLiquidacion"), QString(),
              [this] { AbrirLiquidacion(QStringLiteral("TqzZEV568L")); });
    // Passing false skips the period question, so the summary opens for any date range.
    AddAction(QStringLiteral("Imprimir Resumen "), liquidacion, 0, QStringLiteral("actImprimirResumen"), QString(),
              [this] { AbrirLiquidacion(QStringLiteral("TqzZEV568R"), false); });
    AddMenuSeparator(liquidacion);
    AddAction(QStringLiteral("Generar Fichero Modelo 303 "), liquidacion, 0, QStringLiteral("actModelo303"), QString(),
              [this] { AbrirLiquidacion(QStringLiteral("TqzZEV568M3")); });
    AddAction(QStringLiteral("Generar Fichero Modelo 340 "), liquidacion, 0, QStringLiteral("actModelo340"), QString(),
              [this] { AbrirLiquidacion(QStringLiteral("TqzZEV568M")); });
    AddMenuSeparator(liquidacion);
    AddAction(QStringLiteral("Generar Asiento "), liquidacion, 0, QStringLiteral("actGenerarAsiento"), QString(),
              [this] { AbrirLiquidacion(QStringLiteral("TqzZEV568A")); });
    AddMenuSeparator(liquidacion);
    AddAction(QStringLiteral("Cerrar Periodo "), liquidacion, 0, QStringLiteral("actCerrarPeriodo"), QString(),
              [this] { AbrirLiquidacion(QStringLiteral("TqzZEV568C")); });
}

void TqzZEV568::ComprobarPeriodoDeclaracion()
{
    int ejercicio = 0;
    QString codigo;
    QDate hasta;
    // Only the success of the decoding matters here; the year, code and end date it yields are not
    // used.
    if (DecodificarPeriodo(Periodo(), ejercicio, codigo, hasta)) return;
    // The exception leaves AbrirLiquidacion before any window is created, so answering No leaves
    // nothing to free.
    if (!ConfirmYesNo(QStringLiteral("El rango de fechas: ") + Periodo() +
                      QStringLiteral(" no corresponde con un periodo valido para la declaración. ¿Confirma la declaración?")))
        throw EAbort(QString());
}

void TqzZEV568::AbrirLiquidacion(const QString& clase, bool comprobar)
{
    // Saving comes before Periodo() is read, both for the check and for the window.
    PostPendingChanges();
    if (comprobar) ComprobarPeriodoDeclaracion();
    TkxModuleForm* w = CreateModule(clase, this);
    if (!w) return;
    TLiberar568 liberar{w};
    // The first matching class wins and receives the period through its own SetPeriodo. A window
    // class without a branch here would open with no period set, so a new settlement window needs
    // one, and a class derived from another in the chain must be tested before it.
    if (auto* asiento = dynamic_cast<TqzZEV568A*>(w)) asiento->SetPeriodo(Periodo());
    else if (auto* cierre = dynamic_cast<TqzZEV568C*>(w)) cierre->SetPeriodo(Periodo());
    else if (auto* modelo = dynamic_cast<TqzZEV568M3*>(w)) modelo->SetPeriodo(Periodo());
    else if (auto* impresion = dynamic_cast<TqzZEV568L*>(w)) impresion->SetPeriodo(Periodo());
    else if (auto* resumen = dynamic_cast<TqzZEV568R*>(w)) resumen->SetPeriodo(Periodo());
    else if (auto* modelo340 = dynamic_cast<TqzZEV568M*>(w)) modelo340->SetPeriodo(Periodo());
    w->ShowModuleModal();
}

// The list includes this window and its four docked grids, whose open instances were built before
// the reset.
QStringList TqzZEV568::ClasesFormulariosIVA()
{
    return {QStringLiteral("TqzZEV561"),  QStringLiteral("TqzZEV565"),   QStringLiteral("TqzZEV568"),   QStringLiteral("TqzZEV568L"),
            QStringLiteral("TqzZEV568SF"), QStringLiteral("TqzZEV568SC"), QStringLiteral("TqzZEV568RF"), QStringLiteral("TqzZEV568RC")};
}

void TqzZEV568::RecargarFormularios()
{
    TkxHourglass reloj;
    TkxModuleStatusBar& barra = ModuleStatusBar();
    barra.BeginProcess();
    // Whatever happens the window closes (once this action is done) and
    // the progress ends.
    struct TFin {
        TqzZEV568* w;
        TkxModuleStatusBar& barra;
        ~TFin()
        {
            barra.EndProcess();
            // The queued call waits for the event loop, because a member function of this window
            // is still running when the destructor fires. With the window as context, Qt drops the
            // call if the window is destroyed first.
            QMetaObject::invokeMethod(w, [v = w] { v->close(); }, Qt::QueuedConnection);
        }
    } fin{this, barra};
    barra.SetProcessTask(QStringLiteral("Importando Modulos IVA"));
    const QStringList clases = ClasesFormulariosIVA();
    // One step per class, so the eight names give a count of eight.
    barra.SetProcessCount(static_cast<int>(clases.size()));
    TResetearModulos reset;
    reset.SetConnection(Connection());
    for (const QString& clase : clases) {
        // An exception here ends the loop: the classes already passed stay reset and the later
        // ones are not reached.
        reset.ResetModule(clase);
        barra.StepProcess();
    }
}

// ------------------------------------------------------------ the invoices

void TqzZEV568SF::mfOnCreate()
{
    // Libro() is asked here and not in a constructor, where the derived override would not yet
    // apply: TqzZEV568RF gives 1, this class 0. The object must exist before the base setup, since
    // Totales and Calcular use it unchecked.
    Calculo = new TNURTotalesFacturaIVA(this, nullptr, Libro());
    TqzZEVCuadreTotales::mfOnCreate();
}

TDataSet* TqzZEV568SF::Totales() { return Calculo->DataSet(); }

void TqzZEV568SF::Calcular(const QString& periodo, bool totales) { Calculo->Calcular(periodo, totales); }

void TqzZEV568SF::GridDblClick()
{
    // The empty test comes first so that Tipo is read only when there is a current row; a row
    // without a kind has nothing to filter by.
    if (Totales()->IsEmpty() || Calculo->Tipo()->IsNull()) {
        ShowMessageKind(kDobleClicTipoIVA, QString(), TMsgDlgType::mtInformation);
        return;
    }
    const QString cab = QStringLiteral("ZEVFacturasCab"), iva = QStringLiteral("ZEVFacturasIVA");
    QList<QStringList> filtros = {{cab, QStringLiteral("Fecha"), Periodo()}, {cab, QStringLiteral("Tipo"), Calculo->Tipo()->AsString()}};
    // A value of 1 selects Naturaleza 1 whatever the sign of the base. Otherwise Naturaleza is 0
    // and the sign decides: a base of -50 belongs to a row with 2, while bases of 50 or 0 belong
    // to the default case.
    switch (Calculo->Rectificativa()->AsInteger()) {
    case 1: filtros.append({cab, QStringLiteral("Naturaleza"), QStringLiteral("1")}); break;
    case 2:
        filtros.append({iva, QStringLiteral("Base"), QStringLiteral("<0")});
        filtros.append({cab, QStringLiteral("Naturaleza"), QStringLiteral("0")});
        break;
    default:
        filtros.append({iva, QStringLiteral("Base"), QStringLiteral(">=0")});
        filtros.append({cab, QStringLiteral("Naturaleza"), QStringLiteral("0")});
        break;
    }
    // A null rate travels as the word NULO, which keeps it distinct from a rate of 0.
    const auto tasa = [](TField* f) { return f->IsNull() ? QStringLiteral("NULO") : f->AsString(); };
    filtros.append({iva, QStringLiteral("PorcIVA"), tasa(Calculo->PorcIVA())});
    filtros.append({iva, QStringLiteral("PorcRE"), tasa(Calculo->PorcRE())});
    MostrarConFiltros(Libro() == 0 ? QStringLiteral("TqzZEV563D") : QStringLiteral("TqzZEV567D"), filtros);
}

// ------------------------------------------------------------ the accounts

void TqzZEV568SC::mfOnCreate()
{
    // Created before the base setup and through the virtual Libro(), so TqzZEV568RC gets the
    // totals of book 1.
    Calculo = new TNURTotalesCuentasIVA(this, nullptr, Libro());
    TqzZEVCuadreTotales::mfOnCreate();
}

TDataSet* TqzZEV568SC::Totales() { return Calculo->DataSet(); }

void TqzZEV568SC::Calcular(const QString& periodo, bool totales) { Calculo->Calcular(periodo, totales); }

void TqzZEV568SC::GridDblClick()
{
    // An empty grid has no account to read, so an empty text is passed on.
    DetalleCuenta(Totales()->IsEmpty() ? QString() : Calculo->Cuenta()->AsString());
}

} // namespace tax
