/*
 * Lists the kits that contain a product, with one parameterised query that is run again for each
 * change. The linked product calls Cargar with its code, and the "Ver" menu reaches it through
 * SetEstatus. Cargar closes the query, fills its parameters, opens it and then sets the captions
 * on the resulting fields. OpenRecord opens the kit of the current row in its own window.
 */
#include "products/ui/qzPR002X.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "products/spExpandirElemento.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace products {

void TqzPR002X::mfOnCreate()
{
    SetTitle(QStringLiteral("Usado en Conjuntos"));
    m_conexion = new TkxConnection(this);
    // Opened before the SQL is built, since UsadoEnConjuntosSQL takes the connection.
    m_conexion->Open();
    qryArbol = new TkxQuery(this);
    qryArbol->SetConnection(m_conexion);
    qryArbol->SetSQLText(UsadoEnConjuntosSQL(*m_conexion));
    // The query is set up before the product is linked, because the callback leads to Cargar,
    // which uses it.
    m_producto.Enlazar(this, nullptr, [this](const QString& codigo) { Cargar(codigo); }, false);
    dcProductos = m_producto.dcProductos;
    DataSets().Add(qryArbol);
    SetGridDataSet(qryArbol);
    SetDefaultColumns(QStringLiteral("Nivel;Conjunto;Nombre;Cant"));
    SetReadOnly(1);
    QMenu* ver = AddMenu(QStringLiteral("Ver"), QStringLiteral("mnuVer"));
    auto* grupo = new QActionGroup(this);
    m_activos = AddAction(QStringLiteral("Solo Activos"), ver, 0, QStringLiteral("actSoloActivos"), QString(), [this] { SetEstatus(0); });
    m_bajas = AddAction(QStringLiteral("Solo Bajas"), ver, 1, QStringLiteral("actSoloBajas"), QString(), [this] { SetEstatus(1); });
    // A QActionGroup is exclusive by default, so checking one action unchecks the other.
    for (QAction* a : {m_activos, m_bajas}) {
        a->setCheckable(true);
        grupo->addAction(a);
    }
    m_activos->setChecked(true);
}

void TqzPR002X::SetEstatus(int estatus)
{
    // Anything but 1 counts as 0, so SetEstatus(5) shows the active kits. The checks are set here
    // too, which keeps the menu right when the call does not come from it.
    m_estatus = estatus == 1 ? 1 : 0;
    m_activos->setChecked(m_estatus == 0);
    m_bajas->setChecked(m_estatus == 1);
    Cargar(m_producto.Codigo());
}

void TqzPR002X::Cargar(const QString& codigo)
{
    TkxHourglass wait;
    // Closed before the product is tested, so that without an open product the last one's kits do
    // not stay in the grid.
    qryArbol->Close();
    if (!dcProductos->Query()->Active()) return;
    qryArbol->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    // The query takes the product code under two parameter names, and both must get the same
    // value.
    qryArbol->ParamByName(QStringLiteral("PARAM_ELEMENTO")).SetAsString(codigo);
    qryArbol->ParamByName(QStringLiteral("PARAM_ELEMENTO2")).SetAsString(codigo);
    qryArbol->ParamByName(QStringLiteral("PARAM_ESTATUS")).SetAsInteger(m_estatus);
    qryArbol->Open();
    // The columns' own captions (a backend may give the names in lower case).
    for (const char* name : {"Nivel", "Conjunto", "Nombre", "Cant"})
        if (TField* f = qryArbol->FindField(QString::fromLatin1(name))) f->SetDisplayLabel(QString::fromLatin1(name));
    // The attributes take the company's titles.
    for (int n = 1; n <= 4; ++n) {
        // The titles count from 0 and the fields from 1: Atributo3 takes title 2, or "Atributo 3"
        // when that is blank. Fields the query does not return are skipped.
        QString title = ProductsOptions().ProAtributoTitulo.at(n - 1).trimmed();
        if (title.isEmpty()) title = QStringLiteral("Atributo %1").arg(n);
        if (TField* f = qryArbol->FindField(QStringLiteral("Atributo%1").arg(n))) f->SetDisplayLabel(title);
    }
}

void TqzPR002X::FitToContent()
{
    // The query's columns exist only once it has opened, after the window is
    // placed: the width of the four default columns is given here.
    TkxModuleFormGrid::FitToContent();
    // Inside an MDI area it is the subwindow around the form that has to be resized.
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    QMdiArea* area = ModuleMdiArea();
    if (FitMode == 0 || !area || frame->isMinimized() || frame->isMaximized()) return;
    QRect r = frame->geometry();
    // Only widens, up to 780 or the area's right edge. In an area 700 wide with the window at 100
    // the limit is 600: a window of 400 grows to 600, and one of 650 stays as it is.
    r.setWidth(qMax(r.width(), qMin(780, area->viewport()->width() - r.left())));
    frame->setGeometry(r);
}

void TqzPR002X::OpenData()
{
    m_producto.Abrir();
}

void TqzPR002X::Navigate(int kind)
{
    m_producto.Navegar(kind);
}

void TqzPR002X::OpenRecord()
{
    // Without a current row there is no kit code to open.
    if (!qryArbol->Active() || qryArbol->IsEmpty()) return;
    TkxHourglass wait;
    if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR101"), this)) {
        w->Link().InputValue = Variant(qryArbol->FieldByName(QStringLiteral("Conjunto"))->AsString());
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
    }
}

} // namespace products
