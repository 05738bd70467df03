/*
 * Holds the steps shared by the windows that raise tariffs in bulk, and the window for products. A
 * run goes one way: the ticked rows are copied out of the result list, the finish options are read
 * into a process unit, and Ejecutar closes the list and runs the unit on the same connection. The
 * rows must therefore be collected before Ejecutar is called. UltimoCambiados keeps the outcome of
 * the last run.
 */
#include "products/ui/qzPR040.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProcessUnitGui.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/puAumentarTarifas.h"

namespace products {

// ------------------------------------------------------------ shared

void AbrirVentanaProducto(const QString& className, const QString& codigo, QObject* caller)
{
    // The key and its kind are set on the link before ShowModule, so that the window has them when
    // it is shown.
    TkxModuleForm* window = CreateModule(className, caller);
    window->Link().InputValue = codigo;
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzAumentarTarifasBase::CrearConexion()
{
    // The rights are checked before the connection is created, so a refusal by exception leaves
    // m_connection null.
    CheckPermisoCambiarTarifas();
    m_connection = new TkxConnection(this);
    m_connection->Open();
}

Variant TqzAumentarTarifasBase::Opcion(const QString& name) const
{
    const TkxInputField* field = FinishOptions().FindByName(name);
    return field ? field->GetValue() : Variant();
}

QList<QStringList> TqzAumentarTarifasBase::FilasMarcadas(const QStringList& fields)
{
    // Moves the result list's cursor from one ticked row to the next. A row whose bookmark can no
    // longer be reached is skipped, so the result may be shorter than the selection; without a
    // result list it is empty. Each inner list keeps the order of the fields asked for, and
    // callers read it by position.
    QList<QStringList> rows;
    TDataSet* ds = ResultDataSet();
    if (!ds) return rows;
    for (int i = 0; i < Selection().GetCount(); ++i) {
        if (!Selection().GotoBookmark(Selection().GetItem(i))) continue;
        QStringList values;
        for (const QString& f : fields) values << ds->FieldByName(f)->AsString();
        rows << values;
    }
    return rows;
}

void TqzAumentarTarifasBase::Ejecutar(TkxProcessUnit& unit, int steps, const std::function<int()>& cambiados)
{
    // Reset first, so that a cancelled or failed run does not leave the count of an earlier one.
    UltimoCambiados = -1;
    // The list is read; the run takes the connection.
    SetResultDataSet(nullptr);
    QueryMaker()->Close();
    bool committed = false;
    {
        // The block ends the hourglass before the filter page and the message appear.
        TkxHourglass hourglass;
        committed = ExecuteWithProgress(unit, true, steps);
    }
    ShowFilterPage();
    if (!committed) return;
    // The count comes through a callback because the unit has it only after the run; it is asked
    // for only once the work is committed.
    UltimoCambiados = cambiados();
    ShowMessageKind(TarifasCambiadasText(UltimoCambiados), QString(), TMsgDlgType::mtInformation);
}

void FiltroAccesoRestringido(TkxQueryMaker& q)
{
    // TdcProductos decides what is restricted: it fills a temporary list, and each entry is copied
    // into the query. When it adds nothing, the query stays as it was.
    TkxFieldFilters restringidos;
    TdcProductos::AddFiltroAccesoRestringido(restringidos, kTablaProductos);
    for (int i = 0; i < restringidos.Count(); ++i)
        q.Filters.Add(restringidos[i]->TableName, restringidos[i]->FieldName)->Expression = restringidos[i]->Expression;
}

void TqzAumentarTarifasBase::AbrirFicha(const QString& codigo)
{
    if (!codigo.isEmpty()) AbrirVentanaProducto(QStringLiteral("TqzPR002"), codigo, this);
}

// ------------------------------------------------------------ TqzPR040

void TqzPR040::mfOnCreate()
{
    SetTitle(QStringLiteral("Aumentar Tarifas Productos"));
    CrearConexion();
    dcProductos = CreateDataComponent<TdcProductos>(this, Conexion());
    DesignQueryMaker()->Sources.Add(dcProductos);
    QueryMaker()->Sources.Add(dcProductos);
    // The defaults go in only when the design has no columns, so a design that already has some is
    // kept.
    if (DesignQueryMaker()->Columns.Count() == 0) {
        for (const char* f : {"Codigo", "Nombre", "TCCosteEstandard", "TVTarifaVenta"})
            DesignQueryMaker()->Columns.Add(kTablaProductos, QString::fromLatin1(f));
        for (const char* f : {"Codigo", "Nombre"}) DesignQueryMaker()->Filters.Add(kTablaProductos, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kTablaProductos, QStringLiteral("Codigo"));
    }
    ThreePages = 1;
    TkxInputField* tarifa = FinishOptions().Add(QStringLiteral("Tarifa a Aumentar"), QStringLiteral("TarifaACambiar"), ifList);
    // The value of this field is a position in the item list, which is how ExecuteSelection uses
    // it to find the item's text again.
    tarifa->GetItems() = OpcionesTarifaAumentar(Conexion());
    tarifa->SetValue(0);
    FinishOptions().Add(QStringLiteral("% Porcentaje Aumento"), QStringLiteral("Porcentaje"), ifFloat)->SetValue(0.0);
    TkxInputField* redondear = FinishOptions().Add(QStringLiteral("Redondear"), QStringLiteral("Redondear"), ifList);
    redondear->GetItems() = OpcionesRedondeo();
    redondear->SetValue(0);
    FinishOptions().Add(QStringLiteral("Recalcular Escandallos"), QStringLiteral("RecalcularEscandallos"), ifBoolean)->SetValue(false);
}

void TqzPR040::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // Added to the working query on each build, after the design is copied, so the condition does
    // not depend on the filters the user chose.
    FiltroAccesoRestringido(q);
    q.ResultFields.Add(kTablaProductos, QStringLiteral("Codigo"));
    // ExecuteSelection and OpenRecord read Codigo from the result, so it is added even when the
    // user's layout has no such column.
    if (!q.Columns.Find(kTablaProductos, QStringLiteral("Codigo"))) q.Columns.Add(kTablaProductos, QStringLiteral("Codigo"));
    q.Prepare();
    q.Open();
    if (TField* f = q.GetQuery()->FindField(QStringLiteral("Trazabilidad"))) f->SetVisible(false);
}

void TqzPR040::ExecuteSelection()
{
    // Checked again here because the window may have been open for a while since the first check.
    CheckPermisoCambiarTarifas();
    if (Selection().GetCount() == 0) return;
    TpuAumentarTarifas unit(nullptr, Conexion());
    for (const QStringList& row : FilasMarcadas({QStringLiteral("Codigo")})) unit.Productos << row.value(0);
    const int choice = Opcion(QStringLiteral("TarifaACambiar")).ToInt();
    unit.Tarifa = choice;
    // Choices from kAumentarTarifaEspecial upwards are special tariffs, whose code is taken from
    // the text of the chosen item; lower choices need no code.
    if (choice >= kAumentarTarifaEspecial) {
        TkxInputField* tarifa = FinishOptions().FindByName(QStringLiteral("TarifaACambiar"));
        unit.CodigoTarifa = TarifaDeOpcion(tarifa->GetItems().value(choice));
    }
    unit.Porcentaje = Money::FromDouble(Opcion(QStringLiteral("Porcentaje")).ToDouble());
    unit.Redondeo = Opcion(QStringLiteral("Redondear")).ToInt();
    unit.RecalcularEscandallos = Opcion(QStringLiteral("RecalcularEscandallos")).ToBool();
    unit.OnProducto = [](const QString& codigo) { ModuleStatusBar().SetProcessTask(codigo); };
    // The step count is that of the collected codes, not of the ticks, as some rows may have been
    // skipped. The lambda refers to the local unit, which lives until Ejecutar returns.
    Ejecutar(unit, int(unit.Productos.size()), [&unit] { return unit.Cambiados(); });
}

void TqzPR040::OpenRecord()
{
    if (TDataSet* ds = ResultDataSet()) AbrirFicha(ds->FieldByName(QStringLiteral("Codigo"))->AsString());
}

} // namespace products
