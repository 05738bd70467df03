/*
 * Turns what a user receives against a supplier's open purchase orders into a delivery note, and
 * writes what is left back to the orders. LoadPendientes fills a memory table whose field handlers
 * keep quantity, units and packages in step, with three flags stopping them from calling each
 * other in circles. Aceptar then works in one transaction: deleted rows first, next the note's
 * header and its lines, with each order line updated beside them, and last the finished orders.
 * The database components share m_conexion, so one rollback covers them together. LoadPendientes
 * has to run first, because Aceptar takes its rows from the table.
 */
#include "purchases/pcRecibirPendientes.h"

#include "documents/puServirDocumentos.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/purchasesOptions.h"
#include "purchases/puServirDocumentosCompras.h"
#include "purchases/qzPV295.h"
#include "stock/qzStock.h"

#include <QScopeGuard>

#include <algorithm>

namespace purchases {

namespace {

// The field comes back writable even from a const component, which is how CopiarProveedorAlbaran
// fills a header it receives as const. Callers use the result unchecked, so the column has to
// exist.
TField* RpF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
Money RpM(const TkxDataComponent* dc, const char* campo) { return RpF(dc, campo)->AsCurrency(); }
void RpSetM(TkxDataComponent* dc, const char* campo, Money valor) { RpF(dc, campo)->SetAsCurrency(valor); }

// The supplier's data copied into a new delivery note's header; a column
// the supplier record does not hold is left as it is. (The order's header
// takes more: CopiarDatosProveedor.)
void CopiarProveedorAlbaran(const TkxDataComponent& proveedor, const TkxDataComponent& cab)
{
    // Each pair is supplier column, then header column. Only the supplier side may be missing; the
    // header column is written without a check.
    static const std::pair<const char*, const char*> kCopia[] = {
        {"Nombre", "ComNombre"},       {"DirFiscal1", "ComDirec1"},   {"DirFiscal2", "ComDirec2"},
        {"CPostal", "ComCPostal"},     {"Poblacion", "ComPoblacion"}, {"Estado", "ComEstado"},
        {"Pais", "ComPais"},           {"Responsable", "ComResponsable"}, {"Telefono1", "ComTelefono"},
        {"Comprador", "Comprador"},    {"Dto", "DtoProveedor"},       {"Moneda", "Moneda"},
        {"RegimenIVA", "RegimenIVA"},  {"TipoIRPF", "TipoIRPF"},      {"FormaPago", "FormaPago"},
        {"CtaPago", "CtaPago"},        {"Transportista", "Transportista"}, {"Portes", "Portes"},
        {"NIF", "NIF"},                {"TipoNIF", "TipoNIF"},
    };
    for (const auto& [desde, hacia] : kCopia)
        if (TField* f = proveedor.FindField(QString::fromLatin1(desde))) RpF(&cab, hacia)->SetValue(f->Value());
    // A new header takes the supplier's own series.
    if (TField* serie = proveedor.FindField(QStringLiteral("Serie"));
        serie && serie->AsInteger() != 0 && cab.GetState() == TDataSetState::Insert)
        RpF(&cab, "Serie")->SetValue(serie->Value());
    // A blank group on the supplier leaves the one already in the header, which CrearAlbaran has
    // set from the active company.
    if (TField* grupo = proveedor.FindField(QStringLiteral("GrupoContable")); grupo && !grupo->AsString().trimmed().isEmpty())
        RpF(&cab, "GrupoContable")->SetValue(grupo->Value());
    // The delivery address is taken from the header's own Com columns, not from the supplier, so
    // this has to run after the first copy has filled them.
    static const std::pair<const char*, const char*> kEnvio[] = {
        {"ComNombre", "EnvNombre"},   {"ComDirec1", "EnvDirec1"},     {"ComDirec2", "EnvDirec2"},
        {"ComCPostal", "EnvCPostal"}, {"ComPoblacion", "EnvPoblacion"}, {"ComEstado", "EnvEstado"},
        {"ComPais", "EnvPais"},       {"ComResponsable", "EnvResponsable"},
    };
    for (const auto& [desde, hacia] : kEnvio) RpF(&cab, hacia)->SetValue(RpF(&cab, desde)->Value());
    // The supplier to be invoiced: with FacturarA 7 the header gets 7, while with 0 or no such
    // column it gets ComProveedor. The caller must therefore have set ComProveedor beforehand.
    TField* facturarA = proveedor.FindField(QStringLiteral("FacturarA"));
    RpF(&cab, "FrarProveedor")->SetValue(facturarA && facturarA->AsInteger() != 0 ? facturarA->Value() : RpF(&cab, "ComProveedor")->Value());
}

// The columns the user types; every other column is read-only.
const char* const kEditables[] = {"CantRecibida", "UnidadesRecibidas", "EnvasesRecibidos", "CantAFacturar",
                                  "TotUnidadesRecibidas", "TotCantRecibida", "TotEnvasesRecibidos"};

// The picking table: every stored column of the order lines.
class TdmPendientes : public TkxMemoryDataComponent {
public:
    // The model is only pointed at, not owned. It must still exist when DefineFields runs, as the
    // columns are read from it there.
    TdmPendientes(QObject* owner, const QString& name, const TkxDataComponent* modelo)
        : TkxMemoryDataComponent(owner, name), m_modelo(modelo)
    {
    }

protected:
    void DefineFields() override
    {
        // Columns are cloned from the order lines' component, so a column added there turns up
        // here too, read-only unless kEditables names it. Calculated ones are left out because the
        // table holds stored values only.
        for (TField* f : m_modelo->DataSet()->Fields()) {
            if (f->Calculated()) continue;
            TField* campo = AddFieldLike(*f);
            if (!campo) continue;
            bool editable = false;
            for (const char* nombre : kEditables) editable = editable || f->FieldName() == QLatin1String(nombre);
            campo->SetReadOnly(!editable);
        }
        // These columns carry another meaning in this table than in the order line, so they get
        // captions that match what they hold here.
        const std::pair<const char*, const char*> rotulos[] = {{"TotUnidadesRecibidas", "Unidades Pdtes."},
                                                               {"TotCantRecibida", "Cant. Pdte."},
                                                               {"TotEnvasesRecibidos", "Envases Pdtes."},
                                                               {"ToleranciaAcidez", "Pos"}};
        for (const auto& [campo, rotulo] : rotulos)
            if (TField* f = DataSet()->FindField(QString::fromLatin1(campo))) f->SetDisplayLabel(QString::fromLatin1(rotulo));
    }

private:
    const TkxDataComponent* m_modelo;
};

// A value into a field of a row, read-only or not (the rules' own writes).
void RpEscribir(TField* f, const Variant& valor)
{
    const bool soloLectura = f->ReadOnly();
    f->SetReadOnly(false);
    try {
        f->SetValue(valor);
    } catch (...) {
        f->SetReadOnly(soloLectura);
        throw;
    }
    f->SetReadOnly(soloLectura);
}

// Receiving more than was ordered leaves nothing pending: 10 ordered and 12 received gives -2,
// which becomes 0.
Money RpNoNegativo(Money m) { return m < Money() ? Money() : m; }

} // namespace

TpcRecibirPendientes::TpcRecibirPendientes(QObject* owner, TkxConnection* como) : QObject(owner)
{
    // Without a connection to imitate, the shared one serves as the pattern. It is only copied:
    // the transaction in Aceptar runs on the copy and does not mix with work under way on the
    // pattern.
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(QStringLiteral("Connection is nil."));
    m_conexion = NewConnectionLike(*modelo, this);
    m_pedido = CreateDataComponent<TdcDocumentosComprasCab>(this, m_conexion);
    m_pedido->SetTipoDoc(kTipoDocPedidoCompra);
    m_pedidoLin = CreateDataComponent<TdcDocumentosComprasLin>(this, m_conexion);
    m_albaran = CreateDataComponent<TdcAlbaranesComprasCab>(this, m_conexion);
    m_albaranLin = CreateDataComponent<TdcAlbaranesComprasLin>(this, m_conexion);
    m_proveedores = CreateDataComponent<TdcProveedores>(this, m_conexion);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_conexion);
    m_periodo = new stock::TqzPeriodoProtegidoAlmacen2(this, m_conexion);
    // m_pedidoLin has to be created before this, since the memory table takes its columns from it.
    m_memoria = CreateMemoryDataComponent<TdmPendientes>(this, QStringLiteral("Pendientes"), m_pedidoLin);
    TDataSet* t = Pendientes();
    t->Open();
    // The quantities follow each other as the user types them.
    Campo("CantRecibida")->OnChange = [this](TField*) { CantidadCambiada(m_enUnidades, m_enEnvases); };
    // Units typed by the user become a quantity, and setting the quantity runs CantidadCambiada
    // for the rest. With CantPorUnidadMedida 2.5, typing 10 units gives 10 / 2.5 = 4. A factor of
    // 0 or less counts units and quantity one to one, which also avoids dividing by zero.
    Campo("UnidadesRecibidas")->OnChange = [this](TField*) {
        // When the units are being written by one of the other rules, there is nothing to derive;
        // going on would start the calculation again from its own result.
        if (m_enCantidad || m_enEnvases) return;
        // Tells CantidadCambiada to leave the units alone. Otherwise the quantity, rounded to 4
        // decimals, would be multiplied back and could change the figure just typed: 10 units at
        // factor 3 give 3.3333, which would return as 9.9999.
        m_enUnidades = true;
        const Money factor = Campo("CantPorUnidadMedida")->AsCurrency();
        const Money unidades = Campo("UnidadesRecibidas")->AsCurrency();
        try {
            Campo("CantRecibida")->SetAsCurrency(factor > Money() ? (unidades / factor).Rounded(4) : unidades);
        } catch (...) {
            // The flag must come down on an error as well, or the handlers that test it would stay
            // silent from then on.
            m_enUnidades = false;
            throw;
        }
        m_enUnidades = false;
    };
    // Packages work the other way round from units: here the factor multiplies. With CantPorEnvase
    // 12, typing 3 packages gives a quantity of 36.
    Campo("EnvasesRecibidos")->OnChange = [this](TField*) {
        if (m_enCantidad || m_enUnidades) return;
        m_enEnvases = true;
        const Money factor = Campo("CantPorEnvase")->AsCurrency();
        const Money envases = Campo("EnvasesRecibidos")->AsCurrency();
        try {
            Campo("CantRecibida")->SetAsCurrency(factor > Money() ? factor * envases : envases);
        } catch (...) {
            m_enEnvases = false;
            throw;
        }
        m_enEnvases = false;
    };
    // A pending quantity typed brings its units and packages along, as a
    // received one does (a line closed with 0 has none of either left).
    Campo("TotCantRecibida")->OnChange = [this](TField*) {
        // CantidadCambiada writes this column itself, and those writes must not be taken for
        // typing.
        if (m_enCantidad || m_enUnidades || m_enEnvases) return;
        m_enCantidad = true;
        // Only the pending side moves here; the received quantity and the row's position stay as
        // they are. With 2 units per quantity and 8 per package, typing 4 gives 8 units and 0.5
        // packages. A later change to the received quantity calculates the pending figures afresh
        // and replaces what was typed.
        const Money pendiente = Campo("TotCantRecibida")->AsCurrency();
        const Money porUnidad = Campo("CantPorUnidadMedida")->AsCurrency();
        const Money porEnvase = Campo("CantPorEnvase")->AsCurrency();
        try {
            Escribir("TotUnidadesRecibidas", porUnidad > Money() ? porUnidad * pendiente : pendiente);
            Escribir("TotEnvasesRecibidos", porEnvase > Money() ? (pendiente / porEnvase).Rounded(4) : pendiente);
        } catch (...) {
            m_enCantidad = false;
            throw;
        }
        m_enCantidad = false;
    };
    // A row taken out of the picking: its order line goes when the picking
    // is accepted, in the acceptance's transaction.
    t->BeforeDelete = [this](TDataSet*) {
        // The key is read before the row disappears, in the order BorrarLineasQuitadas passes it
        // on to find the order line: type, number, line.
        m_quitadas.append({Campo("TipoDoc")->AsInteger(), Campo("Numero")->AsString(), Campo("Linea")->AsInteger()});
    };
}

TpcRecibirPendientes::~TpcRecibirPendientes() = default;

TDataSet* TpcRecibirPendientes::Pendientes() const { return m_memoria->DataSet(); }

TField* TpcRecibirPendientes::Campo(const char* campo) const { return Pendientes()->FieldByName(QString::fromLatin1(campo)); }

void TpcRecibirPendientes::Escribir(const char* campo, Money valor) { RpEscribir(Campo(campo), Variant(valor)); }

// The centre of the typing rules, reached through the OnChange of CantRecibida whether the user
// typed the quantity, the units or the packages. The two arguments name the figure the change came
// from, which is then kept as typed.
void TpcRecibirPendientes::CantidadCambiada(bool desdeUnidades, bool desdeEnvases)
{
    if (m_enCantidad) return;
    m_enCantidad = true;
    try {
        // Each change takes the next position, so a row corrected later moves behind those filled
        // before it. Rows never touched keep the 0 given on loading.
        RpEscribir(Campo("ToleranciaAcidez"), Variant(static_cast<long long>(++m_posicion)));
        const Money cantidad = Campo("CantRecibida")->AsCurrency();
        // The quantity to invoice follows the received one but can be typed over afterwards.
        // Changing the received quantity again replaces it.
        Escribir("CantAFacturar", cantidad);
        // With 2.5 units per quantity, receiving 4 writes 10 units.
        if (!desdeUnidades) {
            const Money factor = Campo("CantPorUnidadMedida")->AsCurrency();
            Escribir("UnidadesRecibidas", factor > Money() ? factor * cantidad : cantidad);
        }
        // With 12 per package, receiving 30 writes 2.5 packages.
        if (!desdeEnvases) {
            const Money factor = Campo("CantPorEnvase")->AsCurrency();
            Escribir("EnvasesRecibidos", factor > Money() ? (cantidad / factor).Rounded(4) : cantidad);
        }
        // Pending is always taken from the ordered figures, which do not change here, so repeated
        // typing does not add up: with 10 ordered, typing 4 and then 6 leaves 4 pending. The units
        // and packages must already be written, because the next two lines read them.
        Escribir("TotCantRecibida", RpNoNegativo(Campo("Cantidad")->AsCurrency() - cantidad));
        Escribir("TotUnidadesRecibidas", RpNoNegativo(Campo("Unidades")->AsCurrency() - Campo("UnidadesRecibidas")->AsCurrency()));
        Escribir("TotEnvasesRecibidos", RpNoNegativo(Campo("Envases")->AsCurrency() - Campo("EnvasesRecibidos")->AsCurrency()));
    } catch (...) {
        m_enCantidad = false;
        throw;
    }
    m_enCantidad = false;
}

void TpcRecibirPendientes::LoadPendientes()
{
    TkxQuery q;
    q.SetConnection(m_conexion);
    // The supplier, warehouse and product are bound, never spliced.
    QStringList sql = QStringList{QStringLiteral("SELECT DocumentosComprasLin.*")} << SqlPedidosConLineas(QStringLiteral("FROM DocumentosComprasCab"));
    // Each condition here ends in AND and relies on the Cantidad condition, added last without
    // conditions, to close the clause. The document type written as 2 has to agree with
    // kTipoDocPedidoCompra, which CerrarPedidos uses to find the same orders again.
    sql << QStringList{QStringLiteral("WHERE"),
                    QStringLiteral("    (DocumentosComprasCab.Empresa = :PARAM_EMPRESA) AND"),
                    QStringLiteral("    (DocumentosComprasCab.ComProveedor = :PARAM_PROVEEDOR) AND"),
                       QStringLiteral("    (DocumentosComprasCab.TipoDoc = 2) AND  (DocumentosComprasCab.Estado < 2) AND ")};
    if (!Almacen.trimmed().isEmpty()) sql << QStringLiteral("    (DocumentosComprasLin.Almacen = :PARAM_ALMACEN) AND");
    if (!Producto.trimmed().isEmpty()) sql << QStringLiteral("    (DocumentosComprasLin.Producto = :PARAM_PRODUCTO) AND");
    sql << QStringLiteral("    (DocumentosComprasLin.Cantidad <> 0 )") << QStringLiteral("ORDER BY DocumentosComprasLin.Descripcion");
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_PROVEEDOR")).SetAsInteger(Proveedor);
    // The same tests as when the text was built, so a parameter is given a value exactly when its
    // condition is in the statement.
    if (!Almacen.trimmed().isEmpty()) q.ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(Almacen);
    if (!Producto.trimmed().isEmpty()) q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(Producto);
    q.Open();

    TDataSet* t = Pendientes();
    t->DisableControls();
    // The controls come back on however the method ends, errors included.
    const auto alFinal = qScopeGuard([t] { t->EnableControls(); });
    // Emptying the table is not taking rows out of the picking.
    const auto antes = t->BeforeDelete;
    // With the handler in place, each row cleared here would be noted as taken out, and the next
    // acceptance would delete its order line.
    t->BeforeDelete = nullptr;
    t->First();
    while (!t->IsEmpty()) t->Delete();
    t->BeforeDelete = antes;
    // A new load drops the removals and the filling order of the previous one, so rows taken out
    // before it no longer affect any order.
    m_quitadas.clear();
    m_posicion = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        t->Append();
        m_enCantidad = true; // the rows are loaded without the typing rules
        // Columns are matched by name, and those the query lacks stay as Append left them. The
        // write goes through RpEscribir because most of the columns are read-only.
        for (TField* f : t->Fields())
            if (TField* origen = q.FindField(f->FieldName())) RpEscribir(f, origen->Value());
        // An order line keeps its pending figures in the received columns as well (see
        // UpdateLineaPedido), so the values just copied must be cleared or every row would look
        // received.
        for (const char* campo : {"CantRecibida", "UnidadesRecibidas", "CantAFacturar", "EnvasesRecibidos", "ToleranciaAcidez"})
            RpEscribir(Campo(campo), Variant(Money()));
        // Replaces the received totals copied from the order line by what is pending before
        // anything is typed. An untouched row thus has a pending quantity other than 0, and
        // CrearAlbaran passes over it.
        Escribir("TotCantRecibida", Campo("Cantidad")->AsCurrency());
        Escribir("TotUnidadesRecibidas", Campo("Unidades")->AsCurrency());
        Escribir("TotEnvasesRecibidos", Campo("Envases")->AsCurrency());
        m_enCantidad = false;
        t->Post();
    }
    t->First();
}

void TpcRecibirPendientes::Aceptar()
{
    // A row still being edited is posted first, or its last figures would not reach the note.
    Pendientes()->CheckBrowseMode();
    TkxBusyStatus status(QStringLiteral("Creando Albaran"));
    if (!m_conexion->GetConnected()) m_conexion->Open();
    m_conexion->BeginTrans();
    try {
        BorrarLineasQuitadas();
        CrearAlbaran();
        m_conexion->CommitTrans();
    } catch (...) {
        try {
            // A rollback that fails is swallowed so that the error that caused it is the one
            // raised below.
            if (m_conexion->InTransaction()) m_conexion->RollbackTrans();
        } catch (...) {
        }
        throw;
    }
    // Emptied only after the commit: when an acceptance fails, the removals are still listed for
    // the next attempt.
    m_quitadas.clear();
}

void TpcRecibirPendientes::BorrarLineasQuitadas()
{
    for (const TClave& clave : m_quitadas) {
        m_pedidoLin->SelectByPKOrRaise(Variant(VariantList{Variant(clave.TipoDoc), Variant(clave.Numero), Variant(clave.Linea)}));
        m_pedidoLin->Delete();
    }
}

void TpcRecibirPendientes::CrearAlbaran()
{
    m_pedidos.clear();
    int contador = 0;
    if (!NumAlbaran.isEmpty()) {
        // The note exists already: its own date is checked against the protected period, the Fecha
        // input is not used, and numbering goes on from its highest line. A note without lines
        // starts from 0.
        m_albaran->SelectByPKOrRaise(Variant(NumAlbaran));
        m_periodo->CheckFecha(CurrentCompany(), RpF(m_albaran, "Fecha")->AsDateTime());
        m_albaranLin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(VariantList{Variant(NumAlbaran)}),
                                  Variant(VariantList{Variant(QStringLiteral("="))}));
        if (!m_albaranLin->IsEmpty()) {
            m_albaranLin->Last();
            contador = RpF(m_albaranLin, "Linea")->AsInteger();
        }
    } else {
        const QDateTime fecha(Fecha, QTime(0, 0));
        // The period is checked before anything is written or numbered for the new note.
        m_periodo->CheckFecha(CurrentCompany(), fecha);
        documents::VaciarComponente(m_albaran);
        m_albaran->AppendRecord();
        const QDateTime ahora = CurrentDateTime();
        RpF(m_albaran, "Centro")->SetAsString(Session().CurrentCentre);
        RpF(m_albaran, "Fecha")->SetAsDateTime(fecha);
        RpF(m_albaran, "ProvAlbaran")->SetAsString(ProvAlbaran);
        RpF(m_albaran, "FechaCreado")->SetAsDateTime(ahora);
        RpF(m_albaran, "FechaActualizado")->SetAsDateTime(ahora);
        RpF(m_albaran, "GrupoContable")->SetAsString(masters::RegistroEmpresaActiva().GrupoContableNego);
        RpF(m_albaran, "Almacen")->SetAsString(Almacen);
        RpF(m_albaran, "ComProveedor")->SetAsInteger(Proveedor);
        m_proveedores->SelectByPKOrRaise(Variant(Proveedor));
        // Runs after ComProveedor is set and before Serie is written, because the copy reads the
        // first and may put the supplier's own series in the second. The caller's Serie is the one
        // that stays.
        CopiarProveedorAlbaran(*m_proveedores, *m_albaran);
        RpF(m_albaran, "Serie")->SetAsInteger(Serie);
        // The number is asked for last, once the supplier has been found and copied, and with the
        // same series and date the header carries.
        RpF(m_albaran, "Numero")->SetAsString(m_contadores->GetNextNumber(kContadorAlbaranesCompras, Serie, Fecha));
        m_albaran->Post();
        documents::VaciarComponente(m_albaranLin);
    }

    // The rows in the order they were filled.
    TDataSet* t = Pendientes();
    t->DisableControls();
    const auto alFinal = qScopeGuard([t] { t->EnableControls(); });
    t->SortBy(QStringLiteral("ToleranciaAcidez"));
    for (t->First(); !t->Eof(); t->Next()) {
        // A received row gives a note line and updates its order line. A row with nothing received
        // but 0 pending only updates the order line; the others are left alone. The counter
        // advances for written lines only, so skipped rows leave no gaps.
        if (!Campo("CantRecibida")->AsCurrency().IsZero()) {
            contador += documents::TpuServirDocumento::kPasoLinea;
            AddLineaAlbaran(contador);
            UpdateLineaPedido();
        } else if (Campo("TotCantRecibida")->AsCurrency().IsZero()) {
            UpdateLineaPedido(); // closed without a receipt
        }
    }
    CerrarPedidos();
    NumAlbaran = RpF(m_albaran, "Numero")->AsString();
}

void TpcRecibirPendientes::AddLineaAlbaran(int linea)
{
    TdcAlbaranesComprasLin* l = m_albaranLin;
    const auto de = [this](const char* campo) { return Campo(campo)->Value(); };
    l->AppendRecord();
    RpF(l, "Numero")->SetAsString(RpF(m_albaran, "Numero")->AsString());
    RpF(l, "Linea")->SetAsInteger(linea);
    // The warehouse comes from the note's header, so lines of one note share it whatever the order
    // line says.
    RpF(l, "Almacen")->SetValue(RpF(m_albaran, "Almacen")->Value());
    for (const char* campo :
         {"Producto", "Referencia", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4", "UnidadMedida", "TipoIVA",
          "GrupoContable", "PrecioCompra", "DtoLinea1", "DtoLinea2", "DtoCantidad", "DtoProveedor", "IVA", "RE", "IPV", "CodEAN",
          "NumeroSerie", "Proyecto", "LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1",
          "ToleranciaHumedImpur", "ToleranciaAcidez", "NumeroOT", "LineaOT", "NumeroOP", "LineaOP", "PedidoVentaNumero",
          "PedidoVentaLinea", "CantPorUnidadMedida", "CantPorEnvase", "IntrastatCodigoNC", "IntrastatPaisOrigen",
          "IntrastatRegimenEstadistico", "PorcRendimientoFS", "DimVariantes"})
        RpF(l, campo)->SetValue(de(campo));
    const TField* caducidad = Campo("FechaCaducidad");
    // An expiry date that is null, invalid or zero is not copied, which leaves the note line's own
    // column untouched.
    if (!caducidad->IsNull() && caducidad->AsDateTime().isValid() && caducidad->AsFloat() != 0)
        RpF(l, "FechaCaducidad")->SetValue(caducidad->Value());
    // The link back to the order: Numero and Linea of the memory row are the order's, while the
    // note line has its own.
    RpF(l, "PedidoCompraNumero")->SetValue(de("Numero"));
    RpF(l, "PedidoCompraLinea")->SetValue(de("Linea"));
    RpSetM(l, "Unidades", Campo("UnidadesRecibidas")->AsCurrency());
    RpSetM(l, "Cantidad", Campo("CantRecibida")->AsCurrency());
    RpSetM(l, "CantAFacturar", Campo("CantAFacturar")->AsCurrency());
    RpSetM(l, "Envases", Campo("EnvasesRecibidos")->AsCurrency());
    RpSetM(l, "UnidadesPdtes", Campo("TotUnidadesRecibidas")->AsCurrency());
    RpSetM(l, "CantPdte", Campo("TotCantRecibida")->AsCurrency());
    RpSetM(l, "EnvasesPdtes", Campo("TotEnvasesRecibidos")->AsCurrency());
    RpSetM(l, "IntrastatMasaNeta", RpM(l, "Cantidad"));
    if (RpM(l, "Unidades") != RpM(l, "Cantidad")) RpSetM(l, "IntrastatUnidadSuplementaria", RpM(l, "Unidades"));
    // The amounts are calculated once quantities, price and discounts are in place, and before the
    // two Intrastat values below, which read Importe.
    l->CalcularImportes(m_albaran);
    RpSetM(l, "IntrastatImporteFacturado", RpM(l, "Importe"));
    RpSetM(l, "IntrastatValorEstadistico", RpM(l, "Importe"));
    l->Post();
}

void TpcRecibirPendientes::UpdateLineaPedido()
{
    const QString numero = Campo("Numero")->AsString();
    const int tipo = Campo("TipoDoc")->AsInteger();
    TdcDocumentosComprasLin* l = m_pedidoLin;
    // The order line is read again from the database because the memory row no longer has its
    // received totals: there those columns hold the pending figures.
    l->SelectByPKOrRaise(Variant(VariantList{Variant(tipo), Variant(numero), Variant(Campo("Linea")->AsInteger())}));
    m_pedido->SelectByPKOrRaise(Variant(VariantList{Variant(tipo), Variant(numero)}));
    m_pedido->Edit();
    l->Edit();
    // Totals grow by this receipt and the ordered figures shrink to what is pending. For 10
    // ordered and 4 received, the total goes from 0 to 4 and Cantidad from 10 to 6; receiving the
    // other 6 later gives 10 and 0.
    RpSetM(l, "TotCantRecibida", RpM(l, "TotCantRecibida") + Campo("CantRecibida")->AsCurrency());
    RpSetM(l, "TotUnidadesRecibidas", RpM(l, "TotUnidadesRecibidas") + Campo("UnidadesRecibidas")->AsCurrency());
    RpSetM(l, "TotEnvasesRecibidos", RpM(l, "TotEnvasesRecibidos") + Campo("EnvasesRecibidos")->AsCurrency());
    RpSetM(l, "Cantidad", Campo("TotCantRecibida")->AsCurrency());
    RpSetM(l, "Unidades", Campo("TotUnidadesRecibidas")->AsCurrency());
    RpSetM(l, "Envases", Campo("TotEnvasesRecibidos")->AsCurrency());
    // The line's received columns and CantAFacturar are set to the pending figures, so with 6
    // still to come they read 6.
    RpSetM(l, "UnidadesRecibidas", RpM(l, "Unidades"));
    RpSetM(l, "CantRecibida", RpM(l, "Cantidad"));
    RpSetM(l, "CantAFacturar", RpM(l, "CantRecibida"));
    RpSetM(l, "EnvasesRecibidos", RpM(l, "Envases"));
    RpSetM(l, "IntrastatMasaNeta", RpM(l, "Cantidad"));
    if (RpM(l, "Unidades") != RpM(l, "Cantidad")) RpSetM(l, "IntrastatUnidadSuplementaria", RpM(l, "Unidades"));
    l->CalcularImportes(m_pedido);
    RpSetM(l, "IntrastatImporteFacturado", RpM(l, "Importe"));
    RpSetM(l, "IntrastatValorEstadistico", RpM(l, "Importe"));
    l->Post();
    m_pedido->Post();
    // Keeps the list sorted and free of repeats, so an order with several received rows is looked
    // at once in CerrarPedidos. The number alone is enough as key because LoadPendientes brings in
    // a single document type.
    const auto donde = std::lower_bound(m_pedidos.begin(), m_pedidos.end(), numero);
    if (donde == m_pedidos.end() || *donde != numero) m_pedidos.insert(donde, numero);
}

// Runs after the last row, because an order can only be judged once all its lines have been
// updated.
void TpcRecibirPendientes::CerrarPedidos()
{
    const bool historico = PurchasesOptions().PedidosComprasGuardarHistorico;
    for (const QString& numero : m_pedidos) {
        m_pedido->SelectByPKOrRaise(Variant(VariantList{Variant(kTipoDocPedidoCompra), Variant(numero)}));
        documents::SeleccionarLineasDocumento(m_pedidoLin, kTipoDocPedidoCompra, numero);
        TdcDocumentosComprasLin* l = m_pedidoLin;
        if (historico) {
            bool pendiente = false;
            // One line with something pending is enough to keep the order open, so the search
            // stops there.
            for (l->First(); !l->Eof() && !pendiente; l->Next()) pendiente = RpM(l, "Cantidad") > Money();
            if (!pendiente) {
                m_pedido->Edit();
                RpF(m_pedido, "Estado")->SetAsInteger(2);
                m_pedido->Post();
            }
            continue;
        }
        l->First();
        while (!l->Eof()) {
            // A line goes when nothing is pending and something has been received. Deleting brings
            // the next line under the cursor, so Next is called only when the line stays;
            // otherwise lines would be skipped.
            if (RpM(l, "Cantidad") <= Money() && !RpM(l, "TotCantRecibida").IsZero()) l->Delete();
            else l->Next();
        }
        if (l->IsEmpty()) m_pedido->Delete();
    }
}

} // namespace purchases
