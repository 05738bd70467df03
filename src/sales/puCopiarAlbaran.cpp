/*
 * Copies sales delivery notes of an origin company into the current company as purchase delivery
 * notes, one note per process step. RecorrerAlbaranes feeds the numbers in, and ProcessStep runs
 * CopiarAlbaran, which makes the header and then appends the lines, fetching each product first.
 * BeforeProcess, BeforeCommit and AfterProcess open, write and close the deferred drawing of
 * numbers around the steps. The data components and the state of the run live in TPrivado and work
 * on the unit's own connection.
 */
#include "sales/puCopiarAlbaran.h"

#include "documents/puServirDocumentos.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcEdicionCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/puServirDocumentosCompras.h"
#include "sales/dmAlbaranesVentas.h"
#include "stock/pcSincronizarProductos.h"
#include "stock/qzStock.h"

#include <QSet>

namespace sales {

const QString kCopiarAlbaranEmpresaSinPermiso = QStringLiteral("No Tiene permisos para acceder a esta empresa");

namespace {

// New lines are numbered 10000, 20000, 30000 and so on, whatever numbers the sales lines have.
constexpr int kCaPasoLinea = 10000;

TField* CaF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
QString CaS(const TkxDataComponent* dc, const char* campo) { return CaF(dc, campo)->AsString(); }

// From the sales header into the purchase header, after the supplier's data.
const std::pair<const char*, const char*> kCaCabecera[] = {
    {"GrupoContable", "GrupoContable"}, {"Almacen", "Almacen"},          {"Comprador", "Vendedor"},
    {"NReferencia", "SuReferencia"},    {"Comentario", "Comentario"},    {"DtoProveedor", "DtoCliente"},
    {"FormaPago", "FormaPago"},
};

// From the sales line into the purchase line.
const std::pair<const char*, const char*> kCaLinea[] = {
    {"Producto", "Producto"},       {"CodEAN", "CodEAN"},
    {"Descripcion", "Descripcion"}, {"Atributo1", "Atributo1"},
    {"Atributo2", "Atributo2"},     {"Atributo3", "Atributo3"},
    {"Atributo4", "Atributo4"},     {"Almacen", "Almacen"},
    {"UnidadMedida", "UnidadMedida"}, {"NumeroSerie", "NumeroSerie"},
    {"FechaCaducidad", "FechaCaducidad"}, {"TipoIVA", "TipoIVA"},
    {"GrupoContable", "GrupoContable"}, {"Unidades", "Unidades"},
    {"Cantidad", "Cantidad"},       {"CantAFacturar", "CantAFacturar"},
    {"PrecioCompra", "PrecioVenta"}, {"DtoLinea1", "DtoLinea1"},
    {"DtoLinea2", "DtoLinea2"},     {"DtoCantidad", "DtoCantidad"},
    {"DtoProveedor", "DtoCliente"}, {"IVA", "IVA"},
    {"RE", "RE"},                   {"CantPorUnidadMedida", "CantPorUnidadMedida"},
    {"LibreClave1", "LibreClave1"}, {"LibreClave2", "LibreClave2"},
    {"LibreTexto1", "LibreTexto1"}, {"LibreFecha1", "LibreFecha1"},
    {"LibreEntero1", "LibreEntero1"}, {"LibreNumerico1", "LibreNumerico1"},
};

// The components come source first but the fields destination first, in line with the pairs of the
// two tables above.
void CaCopiar(const TkxDataComponent* desde, TkxDataComponent* hacia, const char* campoHacia, const char* campoDesde)
{
    CaF(hacia, campoHacia)->SetValue(CaF(desde, campoDesde)->Value());
}

} // namespace

void CheckEmpresaOrigen(int empresa)
{
    // The current company passes without asking for rights. For another one, an empty refusal text
    // means access is granted.
    if (empresa != CurrentCompany() && !DataActionRefusal(TkxDataAction::Navigate, nullptr, empresa).isEmpty())
        throw EkxException(kCopiarAlbaranEmpresaSinPermiso);
}

void RecorrerAlbaranes(TpuCopiarAlbaran& proceso, const QStringList& albaranes)
{
    // The list is copied into the callback, but the process is held by reference and must outlive
    // it. The position lives in the callback itself, hence mutable. With two notes, the first two
    // calls set a number and the third reports done and goes back to 0, so that another run starts
    // at the first note.
    proceso.OnNextItem = [&proceso, albaranes, siguiente = 0](TkxProcessUnit*, bool& done) mutable {
        done = siguiente >= albaranes.size();
        if (done) siguiente = 0;
        else proceso.NumAlbaranVenta = albaranes.at(siguiente++);
    };
}

struct TpuCopiarAlbaran::TPrivado {
    masters::TdcEmpresa* Empresas = nullptr;
    purchases::TdcProveedores* Proveedores = nullptr;
    purchases::TdcAlbaranesComprasCab* Compra = nullptr;
    purchases::TdcAlbaranesComprasLin* CompraLin = nullptr;
    TdcAlbaranesVentasCab* Venta = nullptr;
    TdcAlbaranesVentasLin* VentaLin = nullptr;
    masters::TdcContadores* Contadores = nullptr;
    stock::TqzPeriodoProtegidoAlmacen2* Periodo = nullptr;
    stock::TSincronizarProductos* Productos = nullptr;
    // The products a run has made available already: a second line of one
    // finds it copied.
    QSet<QString> Copiados;
    // True while drawing is deferred, so AfterProcess ends only a deferral that was really begun.
    bool Diferidos = false;
};

TpuCopiarAlbaran::TpuCopiarAlbaran(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner), d(new TPrivado)
{
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    // The run gets a connection of its own, modelled on the given or the main one. The components
    // below are all created on it, so their reads and writes share its transaction.
    ProcessConnection = NewConnectionLike(*modelo, this);
    ProcessName = QStringLiteral("Importar Albaranes Venta");
    TkxConnection* c = ProcessConnection;
    d->Empresas = CreateDataComponent<masters::TdcEmpresa>(this, c);
    d->Proveedores = CreateDataComponent<purchases::TdcProveedores>(this, c);
    d->Compra = CreateDataComponent<purchases::TdcAlbaranesComprasCab>(this, c);
    d->CompraLin = CreateDataComponent<purchases::TdcAlbaranesComprasLin>(this, c);
    d->Venta = CreateDataComponent<TdcAlbaranesVentasCab>(this, c);
    d->VentaLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, c);
    d->Contadores = CreateDataComponent<masters::TdcContadores>(this, c);
    d->Periodo = new stock::TqzPeriodoProtegidoAlmacen2(this, c);
    d->Productos = new stock::TSincronizarProductos(this, c);
}

// Deletes just the struct; the objects it points to were created with this unit as owner.
TpuCopiarAlbaran::~TpuCopiarAlbaran() { delete d; }

// EmpresaOrigen 0 stands for the current company.
int TpuCopiarAlbaran::Origen() const { return EmpresaOrigen != 0 ? EmpresaOrigen : CurrentCompany(); }

void TpuCopiarAlbaran::BeforeProcess()
{
    // What an earlier run copied says nothing about the products now, so each run starts with an
    // empty set.
    d->Copiados.clear();
    // The protected date read anew by every run.
    delete d->Periodo;
    d->Periodo = new stock::TqzPeriodoProtegidoAlmacen2(this, ProcessConnection);
    // The numbers of the run counted on in memory and written once before
    // the commit; the counter's rows stay locked meanwhile.
    d->Contadores->BeginDeferredDraws();
    // Set after the call, so a failure in it leaves nothing for AfterProcess to end.
    d->Diferidos = true;
}

void TpuCopiarAlbaran::BeforeCommit() { d->Contadores->WriteDeferredDraws(); }

void TpuCopiarAlbaran::AfterProcess()
{
    if (d->Diferidos) d->Contadores->EndDeferredDraws();
    d->Diferidos = false;
}

void TpuCopiarAlbaran::ProcessStep()
{
    // Cleared first so that a failed or skipped step does not show the number of the note before
    // it.
    NumAlbaranCompra.clear();
    // Once an error is recorded, the remaining steps do nothing: if the second of five notes
    // fails, the last three are not tried.
    if (Incidences().ErrorCount() > 0) return;
    try {
        CopiarAlbaran();
    } catch (const EAbort&) {
        // An abort is passed on and not recorded as an error of the note. This handler has to
        // stand before the general one, which could otherwise take it.
        throw;
    } catch (const std::exception& e) {
        // The text starts with the sales note's number, so that the user can tell which of the
        // notes failed.
        Incidences().Add(NumAlbaranVenta + QStringLiteral(": ") + KxExceptionMessage(e), kxIncidenceError);
        return;
    }
    DoProgress();
}

void TpuCopiarAlbaran::CopiarAlbaran()
{
    const int origen = Origen();
    // The user may read the origin company; it and its note exist.
    CheckEmpresaOrigen(origen);
    d->Empresas->SelectByPKOrRaise(Variant(origen));
    d->Venta->SelectByPKForCompanyOrRaise(origen, Variant(NumAlbaranVenta));

    // Comes before the lines because each of them takes its Numero from the posted header.
    CrearCabecera();

    d->VentaLin->SelectWhereForCompany(origen, {QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(NumAlbaranVenta),
                                       Variant(QStringLiteral("=")));
    int linea = 0;
    for (d->VentaLin->First(); !d->VentaLin->Eof(); d->VentaLin->Next()) {
        linea += kCaPasoLinea;
        CopiarLinea(linea);
    }
    // Filled in after the last line is posted, so a number here means the whole note was copied.
    NumAlbaranCompra = CaS(d->Compra, "Numero");
}

// The new header: the supplier's data, then the sales header's, numbered
// from counter 5 of the series on the sales note's date.
void TpuCopiarAlbaran::CrearCabecera()
{
    const TkxDataComponent* venta = d->Venta;
    purchases::TdcAlbaranesComprasCab* cab = d->Compra;
    documents::VaciarComponente(cab);
    cab->AppendRecord();
    CaCopiar(venta, cab, "Centro", "Centro");
    TkxBusyStatus estado(QStringLiteral("Creando Documento: ") + NumAlbaranVenta);
    const QDateTime fecha = CaF(venta, "Fecha")->AsDateTime();
    // The date is checked against the protected period of the current company, where the note is
    // written, and not of the origin. This happens before a number is drawn.
    d->Periodo->CheckFecha(CurrentCompany(), fecha);
    CaF(cab, "Fecha")->SetAsDateTime(fecha);
    const QDateTime ahora = CurrentDateTime();
    CaF(cab, "FechaCreado")->SetAsDateTime(ahora);
    CaF(cab, "FechaActualizado")->SetAsDateTime(ahora);
    d->Proveedores->SelectByPKOrRaise(Variant(ProveedorDestino));
    CaF(cab, "ComProveedor")->SetAsInteger(ProveedorDestino);
    // The order of these two steps matters: whatever the supplier record puts into fields such as
    // FormaPago or DtoProveedor gives way to the sales note's value.
    purchases::CopiarDatosProveedor(*cab, *d->Proveedores);
    for (const auto& [hacia, desde] : kCaCabecera) CaCopiar(venta, cab, hacia, desde);
    // Keeps the sales note's number on the purchase note as the supplier's own reference.
    CaF(cab, "ProvAlbaran")->SetAsString(NumAlbaranVenta);
    CaF(cab, "Serie")->SetAsInteger(SerieDestino);
    // Drawn just before the post, when the supplier has been found and the date accepted, so a
    // refused note takes no number.
    CaF(cab, "Numero")->SetAsString(
        d->Contadores->GetNextNumber(purchases::kContadorAlbaranesCompras, SerieDestino, fecha.date(), true));
    cab->Post();
    // The line component may still hold the lines of the note before; it is emptied before the new
    // ones are appended.
    documents::VaciarComponente(d->CompraLin);
}

// The current sales line appended to the new note, its product first made
// available in the current company.
void TpuCopiarAlbaran::CopiarLinea(int linea)
{
    const TkxDataComponent* venta = d->VentaLin;
    purchases::TdcAlbaranesComprasLin* lin = d->CompraLin;
    const QString producto = CaS(venta, "Producto");
    TkxBusyStatus estado(QStringLiteral("Copiado Linea con Producto: ") + NumAlbaranVenta + QStringLiteral(" - ") + producto);
    // A line without a product, such as one of plain text, is copied without this step.
    if (!producto.trimmed().isEmpty()) CopiarProducto(producto);
    lin->AppendRecord();
    CaF(lin, "Numero")->SetAsString(CaS(d->Compra, "Numero"));
    CaF(lin, "Linea")->SetAsInteger(linea);
    // The selling price becomes the purchase price: a line sold at 12.50 is bought at 12.50.
    for (const auto& [hacia, desde] : kCaLinea) CaCopiar(venta, lin, hacia, desde);
    const QString proyecto = CaS(d->Venta, "Proyecto");
    // The project comes from the sales header, not from the line; when it is blank the field is
    // left as the new record has it.
    if (!proyecto.trimmed().isEmpty()) CaF(lin, "Proyecto")->SetAsString(proyecto);
    // The table above copies quantities, prices and discounts but no line amounts, so these are
    // worked out here, with the new header at hand and before the post.
    lin->CalcularImportes(d->Compra);
    lin->Post();
}

// The product under the same code in the current company: copied over
// from the origin company with "Sincronizar Productos", else copied only
// when missing (with the rows of its tariffs, variants and units the
// destination lacks). The current company's own notes find their products.
void TpuCopiarAlbaran::CopiarProducto(const QString& producto)
{
    const int origen = Origen();
    const int destino = CurrentCompany();
    // A product on three lines of a run is copied once, at the first of them.
    if (origen == destino || d->Copiados.contains(producto)) return;
    if (SincronizarProductos) d->Productos->CopyProductoBase(origen, producto, producto, destino);
    else d->Productos->CopyProducto(origen, producto, producto, destino);
    // Noted after the copy, so a product whose copy raised does not count as available.
    d->Copiados.insert(producto);
}

} // namespace sales
