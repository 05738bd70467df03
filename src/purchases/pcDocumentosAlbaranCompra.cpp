/*
 * Passes the goods of a purchase note on to a warehouse transfer or to a stock entry journal, and
 * writes on the note which document took them. Both paths read the note's header and its lines in
 * Linea order, write the new header first and its lines after it, and finish with
 * VincularAlbaranCompra. CrearTraspasoAlbaranCompra runs the transfer in a transaction on the
 * caller's connection, while TpuEntradaAlbaranCompra runs the journal on a connection it owns. A
 * dialog would call LeerAlbaranCompra and ContinuarConAlbaranCompra beforehand, because the
 * writing functions replace an existing link without asking.
 */
#include "purchases/pcDocumentosAlbaranCompra.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "stock/dmDiarios.h"
#include "stock/dmTraspasos.h"
#include "stock/puCrearTraspaso.h"
#include "stock/puTraspasosEmpresas.h"

namespace purchases {

// Both texts end in a space because ContinuarConAlbaranCompra joins the linked document's number
// straight onto them.
const QString kAlbaranVinculadoVenta = QStringLiteral("Este albarán de compra ya esta vinculado con el Documento: ");
const QString kAlbaranVinculadoTraspaso = QStringLiteral("Este Albarán de Compra ya esta vinculado con el Documento: ");

namespace {

// The counter of "Entrada Directa" journals ("Movi. Ent/Sal").
constexpr uint8_t kDacContadorEntradas = 13;
constexpr int kDacPasoLinea = 10000;

// Callers use the returned field at once, without a null check, so the name must be a column of
// the component passed.
TField* DacCampo(const TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); }

// The lines of a note in Linea order.
void DacSeleccionarLineas(TkxDataComponent* lin, const QString& numero)
{
    lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VarArrayOf({Variant(numero)}),
                     VarArrayOf({Variant(QStringLiteral("="))}));
}

// Opens no transaction: CrearTraspasoAlbaranCompra supplies it, and an exception here relies on it
// to undo the lines already posted. A note without lines still gives a transfer header and a link.
QString DacEscribir(TkxConnection& connection, const TTraspasoAlbaranCompra& d)
{
    QObject dueno;
    auto* cab = CreateDataComponent<TdcAlbaranesComprasCab>(&dueno, &connection);
    auto* lin = CreateDataComponent<TdcAlbaranesComprasLin>(&dueno, &connection);
    cab->SelectByPKOrRaise(Variant(d.Albaran));
    // Declared after its parent dueno so that it is destroyed first. In the opposite order dueno
    // would try to delete an object that lives on the stack.
    stock::TpuTraspaso traspaso(&dueno, &connection);
    stock::TdcTraspasosProductosCab* nuevo =
        traspaso.NuevoTraspaso(d.Serie, DacCampo(cab, "Almacen")->AsString(), d.AlmacenDestino, d.Fecha);
    // NuevoTraspaso leaves the header open for these fields. They have to be set before the Post
    // below, which comes before the first AddLinea.
    DacCampo(nuevo, "Centro")->SetValue(DacCampo(cab, "Centro")->Value());
    DacCampo(nuevo, "DocumentoExterno")->SetAsString(d.Albaran);
    DacCampo(nuevo, "OrigenEmpresa")->SetAsInteger(CurrentCompany());
    DacCampo(nuevo, "OrigenTipoDoc")->SetAsInteger(kOrigenCompra);
    DacCampo(nuevo, "OrigenNumDoc")->SetAsString(d.Albaran);
    const QString numero = DacCampo(nuevo, "Numero")->AsString();
    nuevo->Post();

    DacSeleccionarLineas(lin, d.Albaran);
    for (lin->First(); !lin->Eof(); lin->Next()) {
        // The destination warehouse is passed before the source one. The source is the line's own
        // warehouse, which can differ from the one in the note's header.
        stock::TdcTraspasosProductosLin* linea =
            traspaso.AddLinea(DacCampo(lin, "Producto")->AsString(), DacCampo(lin, "Descripcion")->AsString(),
                              DacCampo(lin, "Unidades")->AsCurrency(), DacCampo(lin, "Cantidad")->AsCurrency(), d.AlmacenDestino,
                              DacCampo(lin, "Almacen")->AsString());
        // Its packages and package size go on with it (a piece weighed
        // without package size stays one unit of its weight).
        DacCampo(linea, "Envases")->SetValue(DacCampo(lin, "Envases")->Value());
        DacCampo(linea, "CantPorEnvase")->SetValue(DacCampo(lin, "CantPorEnvase")->Value());
        // A line received in a unit of measure goes on in that unit, so that
        // its units stay those its quantity stands for.
        if (!DacCampo(lin, "UnidadMedida")->AsString().isEmpty()) {
            DacCampo(linea, "UnidadMedida")->SetValue(DacCampo(lin, "UnidadMedida")->Value());
            DacCampo(linea, "CantPorUnidadMedida")->SetAsCurrency(DacCampo(lin, "CantPorUnidadMedida")->AsCurrency());
        }
        // The net price has to be in place before CalcImporte, and CalcImporte has to run before
        // the Post, or the stored amount would not belong to this price.
        DacCampo(linea, "Precio")->SetAsCurrency(DacCampo(lin, "PrecioNetoDL")->AsCurrency());
        linea->CalcImporte();
        linea->Post();
        // The callback runs inside the transaction, so an exception thrown from it undoes the
        // header and the lines posted so far.
        if (d.DespuesDeLinea) d.DespuesDeLinea(DacCampo(linea, "Linea")->AsInteger());
    }
    VincularAlbaranCompra(&connection, d.Albaran, CurrentCompany(), kDestinoTraspaso, numero);
    return numero;
}

} // namespace

// The fields are copied into the result before dueno goes and takes the component with it.
TDatosAlbaranCompra LeerAlbaranCompra(TkxConnection* connection, const QString& numero)
{
    QObject dueno;
    auto* cab = CreateDataComponent<TdcAlbaranesComprasCab>(&dueno, connection);
    cab->SelectByPKOrRaise(Variant(numero));
    return {DacCampo(cab, "Serie")->AsInteger(), DacCampo(cab, "Almacen")->AsString(), DacCampo(cab, "DestinoNumDoc")->AsString()};
}

bool ContinuarConAlbaranCompra(const TDatosAlbaranCompra& albaran, const QString& pregunta)
{
    if (albaran.DestinoNumDoc.isEmpty()) return true;
    return ConfirmYesNo(pregunta + albaran.DestinoNumDoc + QString::fromUtf8(". ¿Desea continuar?"), QString(), 1);
}

// Reads the note afresh and overwrites whatever link it had. It opens no transaction, so the link
// is as lasting as the caller's transaction makes it.
void VincularAlbaranCompra(TkxConnection* connection, const QString& numero, int empresa, int tipoDoc, const QString& documento)
{
    QObject dueno;
    auto* cab = CreateDataComponent<TdcAlbaranesComprasCab>(&dueno, connection);
    cab->SelectByPKOrRaise(Variant(numero));
    cab->Edit();
    DacCampo(cab, "DestinoEmpresa")->SetAsInteger(empresa);
    DacCampo(cab, "DestinoTipoDoc")->SetAsInteger(tipoDoc);
    DacCampo(cab, "DestinoNumDoc")->SetAsString(documento);
    cab->Post();
}

QString CrearTraspasoAlbaranCompra(TkxConnection& connection, const TTraspasoAlbaranCompra& datos)
{
    QString numero;
    // The number leaves the lambda through the outer variable and is returned after the
    // transaction has ended; a failure raises instead of returning a number.
    RunInTransaction(connection, [&] { numero = DacEscribir(connection, datos); });
    return numero;
}

// ------------------------------------------------------------ the entry in a company

TpuEntradaAlbaranCompra::TpuEntradaAlbaranCompra(QObject* owner, TkxConnection* principal) : QObject(owner)
{
    TkxConnection* modelo = principal ? principal : MainConnection();
    if (!modelo) throw EkxException(QStringLiteral("Connection is nil."));
    // Owned by this object, which makes the connection one of the children that the destructor
    // walks through.
    m_connection = NewConnectionLike(*modelo, this);
}

// The components go before the connection they work on.
TpuEntradaAlbaranCompra::~TpuEntradaAlbaranCompra()
{
    // The list is copied because deleting a child removes it from children() during the walk. The
    // connection is left to the QObject destructor; it was created first, so without this loop it
    // would also be deleted first.
    const QObjectList hijos = children();
    for (QObject* hijo : hijos)
        if (hijo != m_connection) delete hijo;
}

int TpuEntradaAlbaranCompra::Empresa() const { return EmpresaDestino != 0 ? EmpresaDestino : CurrentCompany(); }

QString TpuEntradaAlbaranCompra::Ejecutar()
{
    QString numero;
    RunInTransaction(*m_connection, [&] { numero = CrearEntrada(); });
    return numero;
}

// The checks on warehouses and products run line by line, after earlier lines have been posted. A
// missing code in the third line therefore raises with two lines written, and the caller's
// transaction must undo them.
QString TpuEntradaAlbaranCompra::CrearEntrada()
{
    QObject dueno;
    const int actual = CurrentCompany();
    const int destino = Empresa();
    auto* empresas = CreateDataComponent<masters::TdcEmpresa>(&dueno, m_connection);
    auto* cab = CreateDataComponent<TdcAlbaranesComprasCab>(&dueno, m_connection);
    auto* lin = CreateDataComponent<TdcAlbaranesComprasLin>(&dueno, m_connection);
    auto* diario = CreateDataComponent<stock::TdcDiarioMovProductosCab>(&dueno, m_connection);
    auto* diarioLin = CreateDataComponent<stock::TdcDiarioMovProductosLin>(&dueno, m_connection);
    auto* almacenes = CreateDataComponent<products::TdcAlmacenes>(&dueno, m_connection);
    auto* productos = CreateDataComponent<products::TdcProductos>(&dueno, m_connection);
    auto* contadores = CreateDataComponent<masters::TdcContadores>(&dueno, m_connection);

    cab->SelectByPKOrRaise(Variant(Albaran));
    const QDateTime fecha = DacCampo(cab, "Fecha")->AsDateTime();
    // Nothing goes into a company the user may not work in, nor into its
    // protected period.
    stock::ComprobarEmpresaDestino(m_connection, &dueno, destino, fecha);
    empresas->SelectByPKOrRaise(Variant(actual));
    const QString nombreEmpresa = DacCampo(empresas, "Nombre")->AsString();
    DacSeleccionarLineas(lin, Albaran);

    QString numeroDiario;
    int linea = 0;
    for (lin->First(); !lin->Eof(); lin->Next()) {
        // The codes are looked up when the goods go to another company; within the current one
        // they are the note's own. Empty codes pass, so a line without product or warehouse does
        // not stop the run.
        if (destino != actual) {
            const QString almacen = DacCampo(lin, "Almacen")->AsString();
            if (!almacen.isEmpty() && !almacenes->SelectByPKForCompany(destino, Variant(almacen)))
                RaiseStop(QStringLiteral("No Exiete el Almacen: ") + almacen + QStringLiteral(" en la empresa ") + QString::number(destino));
            const QString producto = DacCampo(lin, "Producto")->AsString();
            if (!producto.isEmpty() && !productos->SelectByPKForCompany(destino, Variant(producto)))
                RaiseStop(QStringLiteral("No Exiete el Producto: ") + producto + QStringLiteral(" en la empresa ") +
                          QString::number(destino));
        }
        // The journal header waits for the first line that passes its checks, so a note without
        // lines takes no number from the counter.
        if (numeroDiario.isEmpty()) {
            const int serie = DacCampo(cab, "Serie")->AsInteger();
            numeroDiario = contadores->GetNextNumber(kDacContadorEntradas, serie, fecha.date(), false, QString(), destino);
            diario->SelectByPK(VarArrayOf({Variant(0), Variant(QString())}));
            diario->Append();
            // The record must belong to the target company, not to the current one the note is
            // read from. The lines set it again for the same reason.
            if (TField* f = diario->GetCompanyField()) f->SetAsInteger(destino);
            DacCampo(diario, "CodDiario")->SetAsInteger(0);
            DacCampo(diario, "Serie")->SetAsInteger(serie);
            DacCampo(diario, "Numero")->SetAsString(numeroDiario);
            DacCampo(diario, "Fecha")->SetAsDateTime(fecha);
            DacCampo(diario, "Centro")->SetValue(DacCampo(cab, "Centro")->Value());
            DacCampo(diario, "DocumentoExterno")->SetAsString(Albaran);
            DacCampo(diario, "Motivo")->SetAsString(QStringLiteral("Compra de ") + nombreEmpresa);
            // The origin is the company of the note, even when the journal is written in another
            // one, so that the journal can be traced back.
            DacCampo(diario, "OrigenEmpresa")->SetAsInteger(actual);
            DacCampo(diario, "OrigenTipoDoc")->SetAsInteger(kOrigenCompra);
            DacCampo(diario, "OrigenNumDoc")->SetAsString(Albaran);
            diario->Post();
            // Selects by the target company and the new number, so the lines appended below join
            // this journal.
            diarioLin->SelectWhereForCompany(destino, {QStringLiteral("CodDiario"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                                             VarArrayOf({Variant(0), Variant(numeroDiario)}),
                                             VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        }
        // The journal numbers its lines by itself; the note's own Linea values are not carried
        // over.
        linea += kDacPasoLinea;
        diarioLin->Append();
        if (TField* f = diarioLin->GetCompanyField()) f->SetAsInteger(destino);
        DacCampo(diarioLin, "CodDiario")->SetAsInteger(0);
        DacCampo(diarioLin, "Numero")->SetAsString(numeroDiario);
        DacCampo(diarioLin, "Linea")->SetAsInteger(linea);
        for (const char* nombre : {"Producto", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4", "UnidadMedida",
                                   "Almacen", "NumeroSerie", "FechaCaducidad", "Envases", "CantPorEnvase"})
            DacCampo(diarioLin, nombre)->SetValue(DacCampo(lin, nombre)->Value());
        for (const char* nombre : {"Unidades", "Cantidad", "CantPorUnidadMedida"})
            DacCampo(diarioLin, nombre)->SetAsCurrency(DacCampo(lin, nombre)->AsCurrency());
        // The entry is valued at what the goods cost net on the note.
        DacCampo(diarioLin, "Precio")->SetAsCurrency(DacCampo(lin, "PrecioNetoDL")->AsCurrency());
        // Runs once the quantities and the price are set, because the amount stored by the Post
        // depends on them.
        diarioLin->CalcImporte();
        DacCampo(diarioLin, "LibreTexto1")->SetAsString(Albaran);
        diarioLin->Post();
        if (DespuesDeLinea) DespuesDeLinea(linea);
    }
    // An empty note leaves its previous link as it was and returns an empty number.
    if (numeroDiario.isEmpty()) return {};
    VincularAlbaranCompra(m_connection, Albaran, destino, kDestinoEntSal, numeroDiario);
    return numeroDiario;
}

} // namespace purchases
