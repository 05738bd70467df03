/*
 * Prints a letter for each deposit line that passes the filters set by the caller. The query
 * yields just the keys, number and line, and AcceptRecord uses them to position the five data
 * components whose fields the design prints. PrepareOutput applies the printer and copies chosen
 * in the options. TqzPR601C is the window around the report and closes itself after a run.
 */
#include "customs/ui/qzPR601C.h"

#include "customs/dmDepositoAlmacen.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxFields.h"
#include "products/dmProductos.h"
#include "purchases/dmProveedores.h"
#include "sales/dmClientes.h"
#include "stock/stockLectores.h"
#include "stock/ui/stockDisenosInformes.h"

#include <QPrinterInfo>

namespace customs {

namespace {
const QString kLinCartas = QStringLiteral("DepositoAlmacenLin");
} // namespace

TqrLiniaCartas::TqrLiniaCartas(QObject* owner) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Cartas Despositos");
    DesignAllowed = true;
    Layout = DisenoCarta();
    // release() takes the connection out of its smart pointer, which would otherwise delete it
    // here while the components below still use it.
    TkxConnection* conexion = CreateFormsConnection(this).release();
    // The names given to the components are the ones DisenoCarta uses to refer to their fields, so
    // both places have to change together.
    dcLineas = CreateDataComponent<TdcDepositoAlmacenLin>(this, conexion, QStringLiteral("dcDepositoAlmacenLin"));
    dcCabecera = CreateDataComponent<TdcDepositoAlmacenCab>(this, conexion, QStringLiteral("dcDepositoAlmacenCab"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, conexion, QStringLiteral("dcProductos"));
    dcClientes = CreateDataComponent<sales::TdcClientes>(this, conexion, QStringLiteral("dcClientes"));
    dcProveedores = CreateDataComponent<purchases::TdcProveedores>(this, conexion, QStringLiteral("dcProveedores"));
    // The lines are the records; each one's deposit is read with it.
    GetSources().Add(dcLineas);
    // Number and line form the key that AcceptRecord receives, in the order in which SelectByPK
    // takes it.
    GetResultFields().Add(kLinCartas, QStringLiteral("Numero"));
    GetResultFields().Add(kLinCartas, QStringLiteral("Linea"));
    GetOrder().Add(kLinCartas, QStringLiteral("Numero"));
    GetOrder().Add(kLinCartas, QStringLiteral("Linea"));
    // The five datasets are offered to the design, including those that the shipped letter does
    // not print from.
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(dcLineas), static_cast<TkxDataComponent*>(dcCabecera),
                                 static_cast<TkxDataComponent*>(dcProductos), static_cast<TkxDataComponent*>(dcClientes),
                                 static_cast<TkxDataComponent*>(dcProveedores)})
        DataSets.Add(dc->Query());
    TkxInputField* impresora = Options.Add(QStringLiteral("Impresora"), QStringLiteral("Impresora"), ifList);
    impresora->GetItems() = QPrinterInfo::availablePrinterNames();
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TqrLiniaCartas::PrepareOutput()
{
    TkxQueryPageReport::PrepareOutput();
    const TkxInputField* impresora = Options.FindByName(QStringLiteral("Impresora"));
    bool ok = false;
    // The option's text is read as an index: "1" selects printer index 1. Empty or non-numeric
    // text fails the conversion, and then the printer is not changed.
    const int indice = impresora->GetAsString().trimmed().toInt(&ok);
    if (ok && indice >= 0) SetPrinterIndex(indice);
    const Variant v = Options.FindByName(QStringLiteral("Copias"))->GetValue();
    // An empty copies field is passed on as 0, and the shared helper turns it into the count to
    // print.
    SetCopies(stock::CopiasImpresion(v.IsNull() ? 0 : v.ToInt()));
}

void TqrLiniaCartas::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    // Further copies of a letter reuse the records positioned for the first one.
    if (currentCopy != 1) return;
    skip = !dcLineas->SelectByPK(keyValues);
    if (skip) return;
    // A line must have its deposit, so a missing one raises an error. The results for customer,
    // product and supplier are ignored, so a line without an addressee still gets its letter.
    dcCabecera->SelectByPKOrRaise(dcLineas->FieldByName(QStringLiteral("Numero"))->Value());
    dcClientes->SelectByPK(dcCabecera->FieldByName(QStringLiteral("VenCliente"))->Value());
    dcProductos->SelectByPK(dcLineas->FieldByName(QStringLiteral("Producto"))->Value());
    dcProveedores->SelectByPK(dcLineas->FieldByName(QStringLiteral("Destinatario"))->Value());
}

QString DisenoCarta()
{
    const QString cab = QStringLiteral("dcDepositoAlmacenCab"), lin = QStringLiteral("dcDepositoAlmacenLin");
    stock::TDisenoPagina d(QStringLiteral("Carta"));
    // The first numbers of each item are left, top and width: the address starts at 360 and ends
    // at 640. The last row, at 140, leaves 20 inside the band's 160.
    d.Banda(QStringLiteral("Cabecera"), 160);
    d.Dato(360, 0, 280, cab, QStringLiteral("VenNombre"));
    d.Dato(360, 18, 280, cab, QStringLiteral("VenDirec1"));
    d.Dato(360, 36, 280, cab, QStringLiteral("VenPoblacion"));
    d.Rotulo(0, 80, 90, QStringLiteral("Deposito:"));
    d.Dato(90, 80, 140, cab, QStringLiteral("Numero"));
    d.Rotulo(0, 100, 90, QStringLiteral("DUA:"));
    d.Dato(90, 100, 140, lin, QStringLiteral("DUA"));
    d.Rotulo(260, 100, 70, QStringLiteral("Partida:"));
    d.Dato(330, 100, 140, lin, QStringLiteral("Partida"));
    d.Rotulo(0, 120, 90, QStringLiteral("Producto:"));
    d.Dato(90, 120, 300, lin, QStringLiteral("Descripcion"));
    d.Rotulo(0, 140, 90, QStringLiteral("Unidades:"));
    d.Dato(90, 140, 100, lin, QStringLiteral("Unidades"));
    // All five components are named, though the shipped items use only the line and the deposit,
    // so that a changed design can refer to the others.
    return d.Texto({lin, cab, QStringLiteral("dcProductos"), QStringLiteral("dcClientes"), QStringLiteral("dcProveedores")});
}

void TqzPR601C::mfOnCreate()
{
    SetTitle(QStringLiteral("Cartas"));
    report = new TqrLiniaCartas(this);
    SetReport(report);
}

void TqzPR601C::AfterRun()
{
    TkxModulePageReport::AfterRun();
    // Closes the window with OK once the base has finished its own work after the run.
    SetModalResult(mrOk);
}

} // namespace customs
