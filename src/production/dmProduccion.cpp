/*
 * Sets up production orders and their components for editing: the fields' captions, flags, widths
 * and lookups, the values a new order starts with, and the stamps written when an order is saved.
 * Both components take their table from the production schema and then dress its fields by name,
 * so the names used here must match the schema's columns. A new order gets its defaults in
 * OnNewRecord and its last values in BeforePost. The planned cost stays outside that path:
 * CalcImporte works it out through ImporteOP when it is called.
 */
#include "production/dmProduccion.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersCampos.h"
#include "production/productionSchema.h"

namespace production {

namespace {

// Short names for the masters flags, joined with | in the field tables below; 0 stands for no
// flag.
constexpr unsigned Required = masters::kRequerido, Code = masters::kCodigo, Upper = masters::kMayusculas,
                   NullBlank = masters::kNuloSiVacio, SiNo = masters::kSiNo, Hidden = masters::kOculto,
                   ReadOnly = masters::kSoloLectura, NewOnly = masters::kSoloNuevo;

TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

// The field shows the option text of its value.
void Opciones(const TkxDataComponent& dc, const char* name, const QStringList& textos)
{
    // The texts go by position, the first for value 0, so a list must keep the order of its
    // constants: a Tipo of 1 (kTipoOPSimulada) shows the second text, "Simulada".
    F(dc, name)->SetDisplayFormat(JoinOptions(textos));
}

} // namespace

Money ImporteOP(Money cantidad, Money precio)
{
    // Both factors count in units of 1/Scale, so the product carries Scale twice and one division
    // takes it out again. It is held in 128 bits because the product can pass 64 bits even when
    // the divided result fits.
    const __int128 num = static_cast<__int128>(cantidad.Units()) * precio.Units();
    __int128 q = num / Money::Scale;
    __int128 r = num % Money::Scale;
    // The remainder takes the sign of num; without it the half test below serves negative amounts
    // too.
    if (r < 0) r = -r;
    // The division cuts towards zero, so more than half a unit moves q one away from zero, and an
    // exact half does so only when q is odd. With four decimals, 1.5 x 0.0001 gives num 15000, q
    // 1, r 5000 and ends at 2 (0.0002), while 0.5 x 0.0001 has q 0 and stays 0. The sign comes
    // from num because q may already be 0: -0.6 x 0.0001 gives num -6000 and ends at -1.
    if (2 * r > Money::Scale || (2 * r == Money::Scale && q % 2 != 0)) q += num < 0 ? -1 : 1;
    return Money::FromUnits(static_cast<int64_t>(q));
}

// ------------------------------------------------------------ header

void TdcOrdenesProduccionCab::GetParams(TkxDCParams& params)
{
    params.Table = &production::Table(QStringLiteral("OrdenesProduccionCab"));
}

void TdcOrdenesProduccionCab::DefineFields()
{
    SetCaption(QString::fromUtf8("Ordenes Producción"));
    AuditFieldNames = QStringLiteral("CodConjunto;DescripcionConjunto");
    // The entries of a row go by position, so -1 or nullptr holds the place of one not given when
    // a later one is. Importe is read-only because it is derived from Cantidad and Precio; the
    // state, validation and block fields are read-only as well.
    masters::AplicarCampos(
        *this,
        {
            {"Numero", "Número OP", Code, 10, nullptr, "TqzPR511"},
            {"Tipo", "Tipo", ReadOnly},
            {"Serie", "Serie", Required | NewOnly, 3},
            {"Fecha", "Fecha OP", Required},
            {"Hora", "Hora OP", 0, 5},
            {"FechaFinalizacionPrevista", "Fecha Finalización Prevista O.P.", Required},
            {"CodConjunto", "Cod. Conjunto", Code | NullBlank | Upper, 10, nullptr, "TqzPR110"},
            {"DescripcionConjunto", "Descripción Conjunto", 0, 35},
            {"AlmacenProduccion", "Almacén", Required | Code | NullBlank, -1, "TluAlmacenes"},
            {"Atributo1", nullptr, NullBlank},
            {"Atributo2", nullptr, NullBlank},
            {"Atributo3", nullptr, NullBlank},
            {"Atributo4", nullptr, NullBlank},
            {"UnidadMedida", "Unidad Medida", Code | NullBlank, -1, "TluProductosUnidadesMed"},
            {"Lote", "Lote", NullBlank | Code | Upper},
            {"FechaCaducidad", "Fecha Caducidad"},
            {"Unidades", "Unidades a Producir", Hidden, 6, nullptr, nullptr, "FmtCantidad"},
            {"Cantidad", "Cant. a Producir", 0, 6, nullptr, nullptr, "FmtCantidad"},
            {"Precio", "Precio Coste Previsto ", 0, -1, nullptr, nullptr, "FmtPrecioCoste"},
            {"Importe", "Total Coste Producción Previsto", ReadOnly | Hidden, -1, nullptr, nullptr, "FmtPrecioCoste"},
            {"Centro", "Centro", Code | NullBlank, -1, "TluCentros"},
            {"Estado", "Estado", ReadOnly},
            {"TipoDocumento", "Tipo Documento Origen"},
            {"Documento", "Documento Origen"},
            {"Cliente", "Código Cliente", 0, -1, nullptr, "TqzVE010"},
            {"Descripcion", "Descripción / Cliente", 0, 30},
            {"Proyecto", "Proyecto", Code | NullBlank, -1, "TluProyectos", "TqzPY010"},
            {"TipoTareaMarcaje", "Tipo Tarea Marcaje", Code | NullBlank},
            {"Comentario", "Comentario", NullBlank, 30},
            {"AccesoRestringido", "Acceso Restringido", SiNo},
            {"ValidadoPor", "Validado Preparación Por", ReadOnly, -1, "TluUsuarios"},
            {"ValidadoFecha", "Validado Preparación Fecha", ReadOnly},
            {"ValidadoProcesoPor", "Validado Proceso Por", ReadOnly, -1, "TluUsuarios"},
            {"ValidadoProcesoFecha", "Validado Proceso Fecha", ReadOnly},
            {"Bloqueada", "Bloqueada", SiNo | ReadOnly},
            {"FechaBloqueada", "Fecha Bloqueada", ReadOnly},
            {"MotivoBloqueada", "Motivo Bloqueada", ReadOnly},
            {"FechaCreado", "Fecha Creado", ReadOnly},
            {"FechaActualizado", "Fecha Actualizado", ReadOnly},
            {"Operador", "Operador", ReadOnly, -1, "TluUsuarios"},
            {"LibreClave1", "Libre Clave 1"},
            {"LibreClave2", "Libre Clave 2"},
            {"LibreTexto1", "Libre Texto 1"},
            {"LibreTexto2", "Libre Texto 2"},
            {"LibreTexto3", "Libre Texto 3"},
            {"LibreFecha1", "Libre Fecha 1"},
            {"LibreFecha2", "Libre Fecha 2"},
            {"LibreEntero1", "Libre Entero 1"},
            {"LibreNumerico1", "Libre Númerico 1"},
        });
    Opciones(*this, "Tipo", {QStringLiteral("Normal"), QStringLiteral("Simulada")});
    F(*this, "Serie")->SetDisplayFormat(GetSeriesLetterPickList());
    Opciones(*this, "Estado", {QStringLiteral("Planificada"), QStringLiteral("Lanzada"), QStringLiteral("Cerrada")});
    // The empty first text keeps the column's default, 0, blank on screen; 1 is
    // kOrigenOPPedidoVentas.
    Opciones(*this, "TipoDocumento", {QString(), QStringLiteral("Pedido Ventas")});
    // A project is looked up together with the order's Cliente, and a unit of measure together
    // with its CodConjunto, so these lookups depend on other fields of the same row.
    GetFieldAnnex(F(*this, "Proyecto"))->KeyPrefixFields = QStringLiteral("Cliente");
    GetFieldAnnex(F(*this, "UnidadMedida"))->KeyPrefixFields = QStringLiteral("CodConjunto");
}

void TdcOrdenesProduccionCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The clock is read once, so Fecha and FechaCreado cannot fall on different days around
    // midnight. Fecha keeps the day alone, at 00:00, and FechaCreado the full time.
    const QDateTime ahora = CurrentDateTime();
    F(*this, "Tipo")->SetAsInteger(kTipoOPNormal);
    F(*this, "Serie")->SetAsInteger(1);
    F(*this, "Fecha")->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    F(*this, "Estado")->SetAsInteger(kEstadoOPPlanificada);
    F(*this, "TipoTareaMarcaje")->SetAsString(QStringLiteral("P"));
    F(*this, "FechaCreado")->SetAsDateTime(ahora);
}

// Completes the row just before it is saved: the planned end if it is missing, then the time and
// user of this save, which replace those of the save before.
void TdcOrdenesProduccionCab::BeforePost()
{
    TField* prevista = F(*this, "FechaFinalizacionPrevista");
    // An order dated 12 May with no planned end is planned to end on 12 May. The replenishment
    // source of planned orders goes by this date, not by Fecha; a date already given is kept.
    if (prevista->IsNull()) prevista->SetValue(F(*this, "Fecha")->Value());
    F(*this, "FechaActualizado")->SetAsDateTime(CurrentDateTime());
    F(*this, "Operador")->SetAsInteger(CurrentUserNumber());
}

bool TdcOrdenesProduccionCab::DoNavigate(int direction) { return NavigateByKey(direction); }

// BeforePost does not work out Importe, so code that changes Cantidad or Precio calls this before
// posting. A Cantidad of 3 at a Precio of 2.5 gives 7.5.
void TdcOrdenesProduccionCab::CalcImporte()
{
    F(*this, "Importe")->SetAsCurrency(ImporteOP(F(*this, "Cantidad")->AsCurrency(), F(*this, "Precio")->AsCurrency()));
}

// ------------------------------------------------------------ components

void TdcOrdenesProduccionCabComponentes::GetParams(TkxDCParams& params)
{
    params.Table = &production::Table(QStringLiteral("OrdenesProduccionCabComponentes"));
}

void TdcOrdenesProduccionCabComponentes::DefineFields()
{
    SetCaption(QString::fromUtf8("Ordenes Producción - Componentes"));
    AuditFieldNames = QStringLiteral("Producto;Descripcion");
    // Cantidad is what one unit of the kit takes, not the whole order, which is why it is required
    // here while the header's Cantidad says how many kits are made.
    masters::AplicarCampos(*this, {
                                      {"Numero", "Número", ReadOnly},
                                      {"LineaComponente", "Línea Desglose"},
                                      {"Producto", "Producto", Code | Upper | NullBlank, 10, nullptr, "TqzPR010"},
                                      {"Descripcion", "Descripción", 0, 35},
                                      {"Atributo1", nullptr, NullBlank},
                                      {"Atributo2", nullptr, NullBlank},
                                      {"Atributo3", nullptr, NullBlank},
                                      {"Atributo4", nullptr, NullBlank},
                                      {"UnidadMedida", "Unidad Medida", Code | NullBlank, -1, "TluProductosUnidadesMed"},
                                      {"Cantidad", "Cantidad", Required},
                                      {"AccesoRestringido", "Acceso Restringido", SiNo},
                                      {"Imprimir", "Imprimir", SiNo},
                                      {"Explosionar", "Explosionar", SiNo},
                                      {"MinutosParaProceso", "Minutos Proceso"},
                                      {"NoIncluirEnCoste", "No Incluir en Coste", SiNo | Hidden},
                                      {"Comentario", "Comentario", 0, 30},
                                  });
    // The three sections are for positive, negative and zero values; the third is a single blank,
    // so a component with zero minutes shows nothing instead of 0.
    F(*this, "MinutosParaProceso")->SetDisplayFormat(QStringLiteral(";; "));
    // The unit is looked up under the component's own Producto, where the header uses CodConjunto.
    GetFieldAnnex(F(*this, "UnidadMedida"))->KeyPrefixFields = QStringLiteral("Producto");
}

} // namespace production
