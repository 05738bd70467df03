/*
 * Implements the header and line components of the product movement diaries: field set-up,
 * defaults for new records, stamps and the checks made before a line is stored. CodDiario tells
 * the two diaries apart and decides which checks a line gets. Validate examines the fields first;
 * the lot check waits until the row is written, inside the same transaction. The amount and
 * expected quantity calculations are handed to functions that take the component, so their rules
 * live outside these classes.
 */
#include "stock/dmDiarios.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxDB.h"
#include "masters/mastersCampos.h"
#include "stock/dmDocumentosStock.h"
#include "stock/dmMovimientos.h"
#include "stock/qmProductos.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

TField* DiF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

void DiOpciones(const TkxDataComponent& dc, const char* name, const QStringList& options)
{
    OpcionesCampo(DiF(dc, name), options);
}

} // namespace

// The position is the stored code: 0 is "Ent/Sal" and 1 "Regularización". The line checks compare
// CodDiario with 0, so the order must not change.
const QStringList& CodDiarioOptions()
{
    static const QStringList options = {QStringLiteral("Ent/Sal"), QStringLiteral("Regularización")};
    return options;
}

// ------------------------------------------------------------ header

void TdcDiarioMovProductosCab::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("DiarioMovProductosCab"));
}

void TdcDiarioMovProductosCab::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Libro Mov. Producto Cab."));
    AuditFieldNames = QStringLiteral("Fecha;Motivo");
    // The common header fields are decorated first, then the table below adds what is particular
    // to this diary.
    DecorarCamposCabecera(*this);
    AplicarCampos(*this, {
        {"CodDiario", "Diario", kIzquierda},
        {"Motivo", "Motivo", kRequerido | kNuloSiVacio},
        {"CodCliente", "Cod. Cliente", 0, -1, nullptr, "TqzVE010"},
        {"NombreCliente", "Nombre Cliente"},
    });
    DiOpciones(*this, "CodDiario", CodDiarioOptions());
}

void TdcDiarioMovProductosCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The clock is read once so both dates agree even around midnight. A record begun at 10:35
    // gets Fecha at 00:00 and FechaCreado at 10:35.
    const QDateTime now = CurrentDateTime();
    DiF(*this, "Serie")->SetAsInteger(1);
    DiF(*this, "Fecha")->SetAsDateTime(QDateTime(now.date(), QTime(0, 0)));
    DiF(*this, "FechaCreado")->SetAsDateTime(now);
}

void TdcDiarioMovProductosCab::BeforePost()
{
    TkxDataComponent::BeforePost();
    DiF(*this, "FechaActualizado")->SetAsDateTime(CurrentDateTime());
    DiF(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

bool TdcDiarioMovProductosCab::DoNavigate(int direction)
{
    // Moves between records within the diary held in m_codDiario, not across the whole table.
    return NavigateWithin(direction, {Variant(m_codDiario)});
}

// ------------------------------------------------------------ lines

void TdcDiarioMovProductosLin::GetParams(TkxDCParams& params)
{
    params.Table = &stock::Table(QStringLiteral("DiarioMovProductosLin"));
}

void TdcDiarioMovProductosLin::DefineFields()
{
    using namespace masters;
    SetCaption(QStringLiteral("Libro Mov. Producto Lin."));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    DecorarCamposLinea(*this);
    // The stock the program held is named after the program.
    const QString programa = MessageApplicationTitle();
    // The two calculated stock fields have no label here because theirs contains the program's
    // name and is set just after.
    AplicarCampos(*this, {
        {"CodDiario", "Cód. Diario"},
        {"Numero", "Número"},
        {"Linea", "Línea"},
        {"Almacen", "Almacén", kRequerido | kCodigo | kNuloSiVacio, -1, "TluAlmacenes"},
        {"Tipo", "Tipo Mov.", kRequerido | kIzquierda},
        {"Envases", "Envases", 0, 6},
        {"UnidStockFisico", "Stock Físico (Cant.)"},
        {"EnvasesStockFisico", "Envases Stock Físico"},
        {"UnidStockCalculadas", nullptr, kSoloLectura},
        {"EnvasesStockCalculados", nullptr, kSoloLectura},
        {"Ubicacion", "Ubicación"},
        {"Ubicacion2", "Ubicación 2"},
        {"Precio", "Precio Coste Medio", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
        {"PrecioNeto", "Precio Neto", kSoloLectura},
        {"Etiquetas", "Etiquetas", 0, -1, nullptr, nullptr, "FmtEntero"},
    });
    DiF(*this, "UnidStockCalculadas")->SetDisplayLabel(QStringLiteral("Stock %1 (Cant.)").arg(programa));
    DiF(*this, "EnvasesStockCalculados")->SetDisplayLabel(QStringLiteral("Envases Stock %1").arg(programa));
    for (const char* name : {"UnidStockFisico", "UnidStockCalculadas"})
        DiF(*this, name)->SetDisplayFormat(QStringLiteral("#,##0.####;;"));
    DiOpciones(*this, "Tipo", TipoMovimientoOptions());
}

void TdcDiarioMovProductosLin::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    DiF(*this, "Tipo")->SetAsInteger(0);
    DiF(*this, "CantPorEnvase")->SetAsFloat(1);
    DiF(*this, "DimVariantes")->SetAsInteger(0);
}

void TdcDiarioMovProductosLin::CalcImporte()
{
    // Like the two expected quantity methods below, only forwards to the shared line calculation;
    // a change to the formula belongs there.
    CalcImporteLinea(*this);
}

Money TdcDiarioMovProductosLin::UnidadesEsperadas() const
{
    return UnidadesEsperadasLinea(*this);
}

Money TdcDiarioMovProductosLin::CantidadEsperada() const
{
    return CantidadEsperadaLinea(*this);
}

void TdcDiarioMovProductosLin::AfterCreate()
{
    TkxDataComponent::AfterCreate();
    // Wraps the writing of each row. The lambda must call write() on every path that should store
    // the row, and it captures this, so the query must not use it after the component is gone.
    Query()->PostBracket = [this](const TRowValues& values, bool, const std::function<void()>& write) {
        // Reads from the row about to be written, not from the component's current fields, using
        // each field's index as its position.
        const auto valor = [&](const char* campo) -> const Variant& { return values[DiF(*this, campo)->Index()]; };
        const QString lote = valor("NumeroSerie").ToString();
        // Only diary 0 lines with a lot are checked. A regularisation, or a lot made of blanks, is
        // written directly.
        if (valor("CodDiario").ToInt() != 0 || lote.trimmed().isEmpty()) return write();
        // Check and write share one transaction. A blocked lot stops the block before write(), so
        // the line is not stored.
        RunInTransaction(*Connection(), [&] {
            QString mensaje;
            if (LoteBloqueadoAlEscribir(*Connection(), valor("Producto").ToString(), lote, valor("FechaCaducidad").ToDateTime(), mensaje))
                RaiseStop(mensaje);
            write();
        });
    };
}

void TdcDiarioMovProductosLin::Validate()
{
    TkxDataComponent::Validate();
    // NoValidar skips the checks of this class only; the base validation has already run.
    if (NoValidar) return;
    // Applies to both diaries, so it must stay above the return that lets regularisations go.
    ValidarPrecioYCantidadesLinea(*this);
    // Counted stock belongs to regularisations.
    if (DiF(*this, "CodDiario")->AsInteger() != 0) return;
    const TField* key = DiF(*this, "Producto");
    for (const char* name : {"UnidStockFisico", "EnvasesStockFisico"}) {
        const TField* f = DiF(*this, name);
        // In diary 0 a counted stock of 5 is refused and 0 passes; in diary 1 the loop is not
        // reached. The first field at fault raises, so only one is reported at a time.
        if (!f->AsCurrency().IsZero())
            RaiseFieldError(f, QStringLiteral("Este campo no puede ser usado en este contexto"), key);
    }
}

void RegisterDiarios()
{
    RegisterDataComponentClass<TdcDiarioMovProductosCab>();
    RegisterDataComponentClass<TdcDiarioMovProductosLin>();
}

} // namespace stock
