/*
 * Carries a warehouse transfer into a company, either as the stock journal that receives its goods
 * or as a second transfer copied from the first. Each of the two classes works on a connection of
 * its own, so its transaction is separate from the caller's, and both start with
 * ComprobarEmpresaDestino before writing. The new document points back to the transfer and the
 * transfer is marked with the new document, in the same transaction. Problems in the entry raise,
 * while the duplicate also gathers incidences and returns false, which undoes it just the same.
 */
#include "stock/puTraspasosEmpresas.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "stock/dmDiarios.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/qzStock.h"
#include "stock/stockLineas.h"

#include <QHash>
#include <QSet>

namespace stock {

const QString kTraspasoEmpresaSinPermiso = QStringLiteral("No Tiene permisos para acceder a esta empresa");

namespace {

TField* Campo(const TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); }

// Puts the record in the destination company; a component without a company field is left as it
// is.
void FijarEmpresa(TkxDataComponent* dc, int empresa)
{
    if (TField* f = dc->GetCompanyField()) f->SetAsInteger(empresa);
}

// Falls back to the program's main connection as the model and raises when there is none either.
// The new connection belongs to the owner, which matters for the order of destruction below.
TkxConnection* ConexionPropia(TkxConnection* principal, QObject* owner)
{
    TkxConnection* modelo = principal ? principal : MainConnection();
    if (!modelo) throw EkxException(QStringLiteral("Connection is nil."));
    return NewConnectionLike(*modelo, owner);
}

// The components go before the connection they work on.
void BorrarComponentes(QObject* owner, TkxConnection* connection)
{
    // The list is copied because deleting a child changes the owner's own list. The connection is
    // left for the owner's base destructor, which deletes it last.
    const QObjectList hijos = owner->children();
    for (QObject* hijo : hijos)
        if (hijo != connection) delete hijo;
}

// Sorted by Linea so that the copies are written in the order of the document.
void SeleccionarLineas(TkxDataComponent* lin, const QString& numero)
{
    lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VarArrayOf({Variant(numero)}),
                     VarArrayOf({Variant(QStringLiteral("="))}));
}

// A company setting read as yes or no, the default when it is not set.
bool SiNoEmpresa(TkxConnection* connection, int empresa, const char* clave, bool porDefecto)
{
    return masters::ParametroToBool(masters::GetParametroEmpresa(connection, empresa, QString::fromLatin1(clave)))
        .value_or(porDefecto);
}

} // namespace

// The rights are tested only for a company other than the current one, and first, so a user
// without them learns nothing more about it. After that the company must exist and the date must
// lie outside its protected stock period; each failure raises.
void ComprobarEmpresaDestino(TkxConnection* connection, QObject* owner, int empresa, const QDateTime& fecha)
{
    if (empresa != CurrentCompany() && !DataActionRefusal(TkxDataAction::New, nullptr, empresa).isEmpty())
        throw EkxException(kTraspasoEmpresaSinPermiso);
    auto* empresas = CreateDataComponent<masters::TdcEmpresa>(owner, connection);
    empresas->SelectByPKOrRaise(Variant(empresa));
    TqzPeriodoProtegidoAlmacen2 periodo(nullptr, connection);
    periodo.CheckFecha(empresa, fecha);
}

// ------------------------------------------------------------ the entry into another company

TpuEntradaTraspaso::TpuEntradaTraspaso(QObject* owner, TkxConnection* principal) : QObject(owner)
{
    m_connection = ConexionPropia(principal, this);
}

TpuEntradaTraspaso::~TpuEntradaTraspaso() { BorrarComponentes(this, m_connection); }

// A failure in any line takes the journal, its lines and the mark on the transfer away together.
// An empty result means that the transfer had no lines and nothing was written.
QString TpuEntradaTraspaso::Ejecutar()
{
    QString numero;
    RunInTransaction(*m_connection, [&] { numero = CrearEntrada(); });
    return numero;
}

// Walks the transfer's lines and opens the journal only when it meets the first one, then marks
// the transfer with the journal's number. The components belong to this object and live until it
// is destroyed.
QString TpuEntradaTraspaso::CrearEntrada()
{
    const int actual = CurrentCompany();
    const int destino = EmpresaDestino != 0 ? EmpresaDestino : actual;
    auto* cab = CreateDataComponent<TdcTraspasosProductosCab>(this, m_connection);
    auto* lin = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    auto* diario = CreateDataComponent<TdcDiarioMovProductosCab>(this, m_connection);
    auto* diarioLin = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_connection);
    auto* almacenes = CreateDataComponent<products::TdcAlmacenes>(this, m_connection);
    auto* productos = CreateDataComponent<products::TdcProductos>(this, m_connection);
    auto* contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    auto* empresas = CreateDataComponent<masters::TdcEmpresa>(this, m_connection);

    cab->SelectByPKOrRaise(Variant(m_numero));
    const QDateTime fecha = Campo(cab, "Fecha")->AsDateTime();
    ComprobarEmpresaDestino(m_connection, this, destino, fecha);
    empresas->SelectByPKOrRaise(Variant(actual));
    const QString nombreEmpresa = Campo(empresas, "Nombre")->AsString();
    SeleccionarLineas(lin, m_numero);

    QString numeroDiario;
    int linea = 0;
    diario->SelectByPK(VarArrayOf({Variant(0), Variant(QString())}));
    for (lin->First(); !lin->Eof(); lin->Next()) {
        // Within the current company the lines' codes are not looked up again. For another company
        // a missing warehouse or product raises, which also undoes the lines already written;
        // empty codes pass.
        if (destino != actual) {
            const QString almacen = Campo(lin, "AlmacenDestino")->AsString();
            if (!almacen.isEmpty() && !almacenes->SelectByPKForCompany(destino, Variant(almacen)))
                RaiseStop(QStringLiteral("No Exiete el Almacen: ") + almacen + QStringLiteral(" en la empresa ") +
                          QString::number(destino));
            const QString producto = Campo(lin, "Producto")->AsString();
            if (!producto.isEmpty() && !productos->SelectByPKForCompany(destino, Variant(producto)))
                RaiseStop(QStringLiteral("No Exiete el Producto: ") + producto + QStringLiteral(" en la empresa ") +
                          QString::number(destino));
        }
        // Waiting for the first line, after its codes are checked, means that a transfer without
        // lines takes no number and leaves no empty journal.
        if (numeroDiario.isEmpty()) {
            diario->Append();
            FijarEmpresa(diario, destino);
            const int serie = Campo(cab, "Serie")->AsInteger();
            // The number comes from the destination company's counter, at the transfer's date and
            // not today's.
            numeroDiario = contadores->GetNextNumber(13, serie, fecha.date(), false, QString(), destino);
            Campo(diario, "CodDiario")->SetAsInteger(0);
            Campo(diario, "Serie")->SetAsInteger(serie);
            Campo(diario, "Numero")->SetAsString(numeroDiario);
            Campo(diario, "Fecha")->SetAsDateTime(fecha);
            Campo(diario, "Centro")->SetValue(Campo(cab, "Centro")->Value());
            Campo(diario, "DocumentoExterno")->SetAsString(m_numero);
            Campo(diario, "Motivo")->SetAsString(QStringLiteral("Traspaso de ") + nombreEmpresa);
            Campo(diario, "OrigenEmpresa")->SetAsInteger(actual);
            // In these links 2 goes with a transfer and 0 with a stock journal, as the mark
            // written on the transfer at the end shows.
            Campo(diario, "OrigenTipoDoc")->SetAsInteger(2);
            Campo(diario, "OrigenNumDoc")->SetAsString(m_numero);
            diario->Post();
            // The journal's lines are selected once its number is known; the selection is still
            // empty and the appends below go into it.
            diarioLin->SelectWhereForCompany(destino, {QStringLiteral("CodDiario"), QStringLiteral("Numero")}, 0,
                                             QStringLiteral("Linea"), VarArrayOf({Variant(0), Variant(numeroDiario)}),
                                             VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        }
        linea += 10000;
        diarioLin->Append();
        FijarEmpresa(diarioLin, destino);
        Campo(diarioLin, "CodDiario")->SetAsInteger(0);
        Campo(diarioLin, "Numero")->SetAsString(numeroDiario);
        Campo(diarioLin, "Linea")->SetAsInteger(linea);
        Campo(diarioLin, "Tipo")->SetAsInteger(0);
        for (const char* nombre : {"Producto", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4", "UnidadMedida",
                                   "NumeroSerie", "Envases", "CantPorEnvase", "CantPorUnidadMedida", "Precio"})
            Campo(diarioLin, nombre)->SetValue(Campo(lin, nombre)->Value());
        // The journal only receives goods, so it takes the warehouse they arrive at; the origin
        // warehouse is not carried over.
        Campo(diarioLin, "Almacen")->SetValue(Campo(lin, "AlmacenDestino")->Value());
        Campo(diarioLin, "Unidades")->SetAsCurrency(Campo(lin, "Unidades")->AsCurrency());
        Campo(diarioLin, "Cantidad")->SetAsCurrency(Campo(lin, "Cantidad")->AsCurrency());
        const QDateTime caducidad = Campo(lin, "FechaCaducidad")->AsDateTime();
        // A line without an expiry date leaves the field unset instead of writing an invalid date.
        if (caducidad.isValid()) Campo(diarioLin, "FechaCaducidad")->SetAsDateTime(caducidad);
        Campo(diarioLin, "LibreTexto1")->SetAsString(m_numero);
        diarioLin->CalcImporte();
        diarioLin->Post();
        // Runs inside the transaction, so an exception from the caller's function undoes the whole
        // entry.
        if (DespuesDeLinea) DespuesDeLinea(linea);
    }
    // No line was met, so the transfer keeps its destination fields untouched.
    if (numeroDiario.isEmpty()) return {};
    cab->Edit();
    Campo(cab, "DestinoEmpresa")->SetAsInteger(destino);
    Campo(cab, "DestinoTipoDoc")->SetAsInteger(0);
    Campo(cab, "DestinoNumDoc")->SetAsString(numeroDiario);
    cab->Post();
    return numeroDiario;
}

// ------------------------------------------------------------ the duplicate

TpuDuplicarTraspaso::TpuDuplicarTraspaso(QObject* owner, TkxConnection* principal) : QObject(owner)
{
    m_connection = ConexionPropia(principal, this);
    m_incidencias = new TkxIncidenceCollection();
    // Today at midnight unless the caller sets another date before Ejecutar.
    Fecha = QDateTime(CurrentDateTime().date(), QTime(0, 0));
}

TpuDuplicarTraspaso::~TpuDuplicarTraspaso()
{
    // Created without an owner, so it is deleted by hand; the caller must read the incidences
    // before this object goes.
    delete m_incidencias;
    BorrarComponentes(this, m_connection);
}

int TpuDuplicarTraspaso::Empresa() const { return EmpresaDestino != 0 ? EmpresaDestino : CurrentCompany(); }

// Duplicar can fail in two ways, by raising or by returning false with incidences, and both must
// undo everything. That is why the transaction is handled here step by step. NuevoNumero is
// cleared in both cases, so it never names a transfer that was rolled back.
bool TpuDuplicarTraspaso::Ejecutar()
{
    m_incidencias->Clear();
    bool correcto = false;
    m_connection->BeginTrans();
    try {
        correcto = Duplicar();
    } catch (...) {
        m_connection->RollbackTrans();
        NuevoNumero.clear();
        throw;
    }
    if (correcto) {
        m_connection->CommitTrans();
    } else {
        m_connection->RollbackTrans();
        NuevoNumero.clear();
    }
    return correcto;
}

// Writes the header first, then marks the source, then copies the lines while checking warehouses,
// products and stock against the target company. False means that something was refused and told
// in the incidences; what was written up to then is left for Ejecutar to undo.
bool TpuDuplicarTraspaso::Duplicar()
{
    bool resultado = true;
    const int actual = CurrentCompany();
    const int empresa = Empresa();
    const QString origenAlm = AlmacenOrigen.trimmed();
    const QString destinoAlm = AlmacenDestino.trimmed();
    const QString centro = Centro.trimmed();
    ComprobarEmpresaDestino(m_connection, this, empresa, Fecha);

    auto* origen = CreateDataComponent<TdcTraspasosProductosCab>(this, m_connection);
    auto* origenLin = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    auto* nuevo = CreateDataComponent<TdcTraspasosProductosCab>(this, m_connection);
    auto* nuevoLin = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    auto* contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    auto* almacenes = CreateDataComponent<products::TdcAlmacenes>(this, m_connection);
    auto* productos = CreateDataComponent<products::TdcProductos>(this, m_connection);
    // Set before a line is read or appended; the warehouses, the products and the stock are
    // checked by hand further down.
    origenLin->NoValidar = true;
    nuevoLin->NoValidar = true;

    origen->SelectByPKOrRaise(Variant(Numero));
    const QString destinoPrevio = Campo(origen, "DestinoNumDoc")->AsString();
    // A transfer that already has a destination document is duplicated again only if the user
    // agrees. A No leaves through EAbort with an empty text, which Ejecutar passes on after the
    // rollback.
    if (!destinoPrevio.isEmpty() &&
        !ConfirmYesNo(QStringLiteral("Este Traspaso ya se duplico en el documento ") + destinoPrevio +
                          QStringLiteral(" de la empresa: ") + Campo(origen, "DestinoEmpresa")->AsString() + u'\n' +
                          QString::fromUtf8("¿Desea volverlo a Duplicar?"),
                      QString(), 1))
        throw EAbort(QString());
    const int serie = SerieDestino != 0 ? SerieDestino : Campo(origen, "Serie")->AsInteger();
    SeleccionarLineas(origenLin, Numero);

    // The header: every field but its number, series and both links.
    nuevo->SelectByPK(Variant());
    nuevo->Append();
    // Leaving out the destination link matters: a copy that inherited it would look already
    // duplicated and bring up the question above the next time.
    CopyRecordFields(origen->DataSet(), nuevo->DataSet(),
                     {QStringLiteral("Serie"), QStringLiteral("Numero"), QStringLiteral("OrigenEmpresa"),
                      QStringLiteral("OrigenTipoDoc"), QStringLiteral("OrigenNumDoc"), QStringLiteral("DestinoEmpresa"),
                      QStringLiteral("DestinoTipoDoc"), QStringLiteral("DestinoNumDoc")},
                     true);
    // Must follow the copy, whose list of exceptions does not hold the company, or the source's
    // company could overwrite it.
    FijarEmpresa(nuevo, empresa);
    Campo(nuevo, "Serie")->SetAsInteger(serie);
    // The counter is the target company's and is read at today's date, even when the new header
    // carries another date in Fecha.
    NuevoNumero =
        contadores->GetNextNumber(static_cast<uint8_t>(kContadorTraspasos), serie, CurrentDateTime().date(), false, QString(), empresa);
    Campo(nuevo, "Numero")->SetAsString(NuevoNumero);
    Campo(nuevo, "Fecha")->SetAsDateTime(Fecha);
    Campo(nuevo, "Operador")->SetAsInteger(CurrentUserNumber());
    const QDateTime creado = CurrentDateTime();
    Campo(nuevo, "FechaCreado")->SetAsDateTime(creado);
    Campo(nuevo, "FechaActualizado")->SetAsDateTime(creado);
    // An empty centre or warehouse keeps the value copied from the source.
    if (!centro.isEmpty()) Campo(nuevo, "Centro")->SetAsString(centro);
    if (!origenAlm.isEmpty()) Campo(nuevo, "AlmacenOrigen")->SetAsString(origenAlm);
    if (!destinoAlm.isEmpty()) Campo(nuevo, "AlmacenDestino")->SetAsString(destinoAlm);
    Campo(nuevo, "OrigenEmpresa")->SetAsInteger(actual);
    Campo(nuevo, "OrigenTipoDoc")->SetAsInteger(2);
    Campo(nuevo, "OrigenNumDoc")->SetAsString(Numero);
    nuevo->Post();

    // The mark names the latest duplicate, replacing an earlier one. It is written before the
    // lines, but a refused line undoes it with the rest.
    origen->Edit();
    Campo(origen, "DestinoEmpresa")->SetAsInteger(empresa);
    Campo(origen, "DestinoTipoDoc")->SetAsInteger(2);
    Campo(origen, "DestinoNumDoc")->SetAsString(NuevoNumero);
    origen->Post();

    // The target's own rule on negative stock.
    masters::TqzRegistroEmpresaActiva& registro = masters::RegistroEmpresaActiva();
    // These settings are shared by the whole program, so their values are kept before the target's
    // replace them. A setting the target does not have keeps the current company's value.
    const bool avisa = registro.AvisaStockNegativo, permite = registro.PermiteSalidaStockNegativo;
    if (empresa != actual) {
        registro.AvisaStockNegativo = SiNoEmpresa(m_connection, empresa, "AvisaStockNegativo", avisa);
        registro.PermiteSalidaStockNegativo = SiNoEmpresa(m_connection, empresa, "PermiteSalidaStockNegativo", permite);
    }
    // Puts the shared settings and the session's company back on every way out from here,
    // exceptions included; otherwise the user would go on working with the target's rules.
    struct TRestaurar {
        masters::TqzRegistroEmpresaActiva& r;
        bool a, p;
        int empresa;
        ~TRestaurar()
        {
            r.AvisaStockNegativo = a;
            r.PermiteSalidaStockNegativo = p;
            Session().CurrentCompany = empresa;
        }
    } restaurar{registro, avisa, permite, actual};

    nuevoLin->SelectWhereForCompany(empresa, {QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                                    VarArrayOf({Variant(NuevoNumero)}), VarArrayOf({Variant(QStringLiteral("="))}));
    // One transaction: what the lines cannot change is read once (the
    // warehouses found, the product facts, costs and minimums, the blocked
    // batches).
    TqzStock stock(nullptr, m_connection);
    stock.BeginPasada();
    QSet<QString> almacenesHallados;
    // Declared after the stock object it refers to, so it is destroyed before it. It gathers the
    // lines, and Escribir puts those still waiting into the database.
    TLineasEnLote lineas(*nuevoLin, stock);
    // The lines' products in the target, read at once in each origin
    // warehouse of the copy.
    QSet<QString> productosHallados;
    if (empresa != actual) {
        // Grouped by the warehouse the copy will take the goods from: lines from A, A and B make
        // two reads, while an origin warehouse given by the caller makes a single one for all
        // lines.
        QHash<QString, QStringList> porAlmacen;
        for (origenLin->First(); !origenLin->Eof(); origenLin->Next())
            porAlmacen[!origenAlm.isEmpty() ? origenAlm : Campo(origenLin, "AlmacenOrigen")->AsString()]
                << Campo(origenLin, "Producto")->AsString();
        for (auto it = porAlmacen.cbegin(); it != porAlmacen.cend(); ++it)
            productosHallados.unite(stock.PrecargarPasada(empresa, it.value(), it.key()));
    }
    // True when the code is usable in the target: the same company, an empty code, one already
    // found, or one the lookup finds now. A failed lookup becomes an incidence instead of an
    // exception. A product not in the preloaded set is looked up once more here, which yields the
    // message to show.
    const auto comprobar = [&](TkxDataComponent* dc, const QString& codigo) {
        if (empresa == actual || codigo.isEmpty()) return true;
        const bool almacen = dc == almacenes;
        if (almacen ? almacenesHallados.contains(codigo) : productosHallados.contains(codigo)) return true;
        try {
            dc->SelectByPKForCompanyOrRaise(empresa, Variant(codigo));
            if (almacen) almacenesHallados.insert(codigo);
            return true;
        } catch (const EkxBase& e) {
            m_incidencias->Add(e.Message(), 0);
            return false;
        }
    };
    for (origenLin->First(); !origenLin->Eof(); origenLin->Next()) {
        const QString almOrigen = !origenAlm.isEmpty() ? origenAlm : Campo(origenLin, "AlmacenOrigen")->AsString();
        const QString almDestino = !destinoAlm.isEmpty() ? destinoAlm : Campo(origenLin, "AlmacenDestino")->AsString();
        // Both warehouses are tested before the loop stops, so that if both are missing the user
        // is told of both at once.
        if (!comprobar(almacenes, almOrigen)) resultado = false;
        if (!comprobar(almacenes, almDestino)) resultado = false;
        if (!resultado) break;
        const QString producto = Campo(origenLin, "Producto")->AsString();
        // A product the target lacks is told; its line is not written (the
        // target's products are the lines' keys) and nothing will be kept.
        if (!comprobar(productos, producto)) {
            resultado = false;
            break;
        }
        nuevoLin->Append();
        // Only the number is excluded, so the copy keeps the source's line numbers; company,
        // number and warehouses are set after it so that they prevail.
        CopyRecordFields(origenLin->DataSet(), nuevoLin->DataSet(), {QStringLiteral("Numero")}, true);
        FijarEmpresa(nuevoLin, empresa);
        Campo(nuevoLin, "Numero")->SetAsString(NuevoNumero);
        if (!origenAlm.isEmpty()) Campo(nuevoLin, "AlmacenOrigen")->SetAsString(origenAlm);
        if (!destinoAlm.isEmpty()) Campo(nuevoLin, "AlmacenDestino")->SetAsString(destinoAlm);
        // A line without product or with zero units moves no stock, so it is written without the
        // check.
        if (!producto.isEmpty() && !Campo(nuevoLin, "Unidades")->AsCurrency().IsZero()) {
            TMovimientoStock m;
            m.Producto = producto;
            // Read from the new line after the replacements above, so the stock is checked in the
            // warehouse the copy really takes it from.
            m.Almacen = Campo(nuevoLin, "AlmacenOrigen")->AsString();
            m.Lote = Campo(nuevoLin, "NumeroSerie")->AsString();
            m.Atributo1 = Campo(nuevoLin, "Atributo1")->AsString();
            m.Atributo2 = Campo(nuevoLin, "Atributo2")->AsString();
            m.Atributo3 = Campo(nuevoLin, "Atributo3")->AsString();
            m.FechaCaducidad = Campo(nuevoLin, "FechaCaducidad")->AsDateTime();
            m.Unidades = Campo(nuevoLin, "Unidades")->AsCurrency();
            m.Fecha = Fecha;
            m.DimVariantes = Campo(nuevoLin, "DimVariantes")->AsInteger();
            m.Informar = false;
            m.ComprobarStock = true;
            // The movement names no company, so the session is switched to the target just for the
            // check. It is put back at once on both paths, and the rest of the loop and the
            // caller's function run under the user's own company.
            Session().CurrentCompany = empresa;
            bool valido = false;
            try {
                valido = stock.CheckMovimiento(m);
            } catch (...) {
                Session().CurrentCompany = actual;
                throw;
            }
            Session().CurrentCompany = actual;
            if (!valido) {
                // The refused line is still posted below; the false result is what makes Ejecutar
                // roll it back.
                resultado = false;
                if (!stock.Mensajes().isEmpty()) m_incidencias->Add(stock.Mensajes(), 0);
            }
        }
        lineas.Post(producto);
        // With a function to call, each line is written on its own instead of waiting for the
        // others.
        if (DespuesDeLinea) {
            // The line in the database before the caller hears of it.
            lineas.Escribir();
            DespuesDeLinea(Campo(nuevoLin, "Linea")->AsInteger());
        }
    }
    // Writes the lines still waiting; without it the last ones would be missing from the committed
    // copy.
    lineas.Escribir();
    return resultado;
}

} // namespace stock
