/*
 * Defines the data components of the cash desks: desks, payment methods, movements with their
 * documents and money, desk users, operations and counts, plus the look-up lists built on them. A
 * component names its table in GetParams and gives its fields labels, flags and option texts in
 * DefineFields; where present, OnNewRecord sets starting values and BeforePost completes the
 * record just before it is written. Option fields hold numbers whose meaning is the position of a
 * text in a list, so those lists must agree with the enums and literals stored elsewhere in the
 * code. The AddDefaults methods seed a company's first rows through one shared helper, and
 * FormasPago calls one by itself when it finds no payment methods.
 */
#include "portfolio/dmCajas.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxExceptions.h"
#include "masters/dmContadores.h"
#include "masters/mastersCampos.h"
#include "portfolio/portfolioSchema.h"

#include <QDateTime>

#include <functional>
#include <iterator>

namespace portfolio {

using namespace masters;

namespace {

// The creation and change stamps of the desks' tables and their movements.
void Estampar(TkxDataComponent& dc)
{
    // Called from BeforePost, so the stamps travel in the same write as the user's changes.
    // Operador is overwritten at each call and therefore names the last user who posted, not the
    // one who created the record.
    TField* modificacion = dc.FieldByName(QStringLiteral("FechaModificacion"));
    modificacion->SetAsDateTime(CurrentDateTime());
    TField* creacion = dc.FieldByName(QStringLiteral("FechaCreacion"));
    // An existing creation stamp is kept, so later edits change the modification stamp alone. On
    // the first post the creation stamp copies the value just set instead of reading the clock
    // again, which makes both stamps equal on a record that was never edited.
    if (creacion->IsNull()) creacion->SetAsDateTime(modificacion->AsDateTime());
    dc.FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// Appends and posts `count` records one at a time, each filled by
// fill(i), with the component's controls disabled (enabled again whatever
// happens); a failing post cancels its record and reaches the caller.
void AnadirYGuardar(TkxDataComponent& dc, int count, const std::function<void(int)>& fill)
{
    // No transaction is opened here: if the third of four records fails, the first two have
    // already been posted and nothing in this helper takes them back. A caller that needs all or
    // nothing has to provide that itself.
    dc.DisableControls();
    try {
        for (int i = 0; i < count; ++i) {
            dc.AppendRecord();
            fill(i);
            try {
                dc.Post();
            } catch (...) {
                // The rejected record is dropped before the exception goes on, so the component
                // isn't left in the middle of an insert.
                dc.Cancel();
                throw;
            }
        }
    } catch (...) {
        // Failures leave through this branch and normal ends through the last line, so
        // DisableControls is matched by exactly one EnableControls on either path.
        dc.EnableControls();
        throw;
    }
    dc.EnableControls();
}

// The code, description and account (NULL when none) of a seeded row of
// the company.
void FilaInicial(TkxDataComponent& dc, int empresa, const char* codigo, const char* descripcion, const char* cuenta)
{
    // Meant to be called from the fill function of AnadirYGuardar, after the record is appended
    // and before it is posted; the caller then adds the fields peculiar to its table. The company
    // comes from the parameter, so rows can be seeded for a company other than the current one.
    dc.GetCompanyField()->SetAsInteger(empresa);
    // Codes and descriptions are read as UTF-8 because the seeded texts hold accented letters, as
    // in "TARJETA CRÉDITO". The accounts are plain digits, for which Latin-1 is enough.
    dc.FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromUtf8(codigo));
    dc.FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromUtf8(descripcion));
    TField* campo = dc.FieldByName(QStringLiteral("Cuenta"));
    if (cuenta) campo->SetAsString(QString::fromLatin1(cuenta));
    else campo->Clear();
}

// Declares the three fields that Estampar fills, read-only because the program writes them. The
// components that call this in DefineFields also call Estampar in their BeforePost; a new
// component should take both or neither.
void CamposEstampa(TkxDataComponent& dc)
{
    AplicarCampos(dc, {{"FechaCreacion", "Fecha Creación", kSoloLectura},
                       {"FechaModificacion", "Fecha Modificación", kSoloLectura},
                       {"Operador", "por Usuario", kSoloLectura, -1, "TluUsuarios"}});
}

// Gives a numeric field a list of texts, joined into its display format. The position in the list
// is the stored number, counted from 0, so inserting or reordering texts changes the meaning of
// rows already saved; new options belong at the end.
void Opciones(TkxDataComponent& dc, const char* name, const QStringList& options)
{
    TField* f = dc.FieldByName(QString::fromLatin1(name));
    f->SetDisplayFormat(JoinOptions(options));
    f->SetAlignment(Qt::AlignLeft);
    f->SetDisplayWidth(12);
}

// Position 0 is money in and 1 is money out. Movements, their money lines and the operations table
// share this list, while OnNewRecord and the seeded operations write the bare numbers 0 and 1, so
// the order here must not change.
const QStringList kOperaciones = {QStringLiteral("Ingreso"), QStringLiteral("Reintegro")};

} // namespace

// ------------------------------------------------------------ desks

void TdcCajas::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Cajas"));
}

void TdcCajas::DefineFields()
{
    SetCaption(QStringLiteral("Cajas"));
    AplicarCampos(*this, {{"Codigo", "Código", kRequerido | kCodigo | kSoloNuevo},
                          {"Descripcion", "Descripción"},
                          {"Almacen", "Almacen", kOculto | kCodigo},
                          {"Centro", "Centro", kCodigo | kNuloSiVacio, -1, "TluCentros"},
                          {"Contabilizar", "Contabilizar", kSiNo},
                          {"CajonActivo", "Cajón Activo", kSiNo},
                          {"DispositivoCajon", "Dispositivo Cajón"},
                          {"CuentaCaja", "Cuenta Caja", kRequerido | kCodigo | kNuloSiVacio, 10, nullptr, "TqzZEV512C"},
                          {"CuentaDiferencias", "Cuenta Diferencias", kRequerido | kCodigo | kNuloSiVacio, 10, nullptr, "TqzZEV512C"}});
    CamposEstampa(*this);
    AplicarCampos(*this, {{"LibreTexto1", "Libre Texto 1"},
                          {"LibreTexto2", "Libre Texto 2"},
                          {"LibreFecha1", "Libre Fecha 1"},
                          {"LibreEntero1", "Libre Entero 1"},
                          {"LibreNumerico1", "Libre Numérico 1", 0, -1, nullptr, nullptr, "FmtMoneda"}});
}

void TdcCajas::OnNewRecord()
{
    // The base class goes first, so the defaults set afterwards prevail over what it may put in
    // the same fields.
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Contabilizar"))->SetAsInteger(1);
}

void TdcCajas::BeforePost() { Estampar(*this); }

// Seeds a single desk, which is why the fill function ignores its index. It doesn't look for an
// existing CENTRAL row, so it suits a company that has no desks yet.
void TdcCajas::AddDefaults(int empresa)
{
    AnadirYGuardar(*this, 1, [&](int) {
        GetCompanyField()->SetAsInteger(empresa);
        FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("CENTRAL"));
        FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("CAJA CENTRAL"));
        FieldByName(QStringLiteral("Centro"))->SetAsString(Session().CurrentCentre);
        FieldByName(QStringLiteral("CuentaCaja"))->SetAsString(QStringLiteral("57000001"));
        FieldByName(QStringLiteral("CuentaDiferencias"))->SetAsString(QStringLiteral("57000001"));
    });
}

// ------------------------------------------------------------ payment methods

void TdcCajasFormasPago::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasFormasPago"));
}

void TdcCajasFormasPago::DefineFields()
{
    SetCaption(QStringLiteral("Cajas - Formas de Pago"));
    AplicarCampos(*this, {{"Codigo", "Código", kRequerido | kCodigo | kSoloNuevo},
                          {"Descripcion", "Descripción"},
                          {"Tipo", "Tipo"},
                          {"Limite", "Límite", 0, -1, nullptr, nullptr, "FmtMoneda"},
                          {"Cuenta", "Cuenta", kCodigo | kNuloSiVacio, 10, nullptr, "TqzZEV512C"}});
    // The texts must follow the numbers of TTipoFormaPagoCaja: OnNewRecord and AddDefaults store
    // the enum as an integer in this field, and FormasPago casts the integer back.
    Opciones(*this, "Tipo",
             {QStringLiteral("Efectivo"), QStringLiteral("Tarjeta"), QStringLiteral("Cheque"), QStringLiteral("Crédito"),
              QStringLiteral("Otro")});
    CamposEstampa(*this);
}

void TdcCajasFormasPago::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // A new method starts as Otro with a limit of zero, so both fields hold a value even if the
    // user leaves them alone.
    FieldByName(QStringLiteral("Tipo"))->SetAsInteger(static_cast<int>(TTipoFormaPagoCaja::Otro));
    FieldByName(QStringLiteral("Limite"))->SetAsCurrency(Money());
}

void TdcCajasFormasPago::BeforePost() { Estampar(*this); }

void TdcCajasFormasPago::AddDefaults(int empresa)
{
    struct TFila {
        const char* codigo;
        const char* descripcion;
        const char* cuenta;
        TTipoFormaPagoCaja tipo;
        Money limite;
    };
    // A null account is stored as NULL, not as an empty text. Cash is the one row with a limit
    // other than zero, 2500.
    const TFila filas[] = {
        {"CHEQUE", "CHEQUE", "57201003", TTipoFormaPagoCaja::Cheque, Money()},
        {"TARJETA", "TARJETA CRÉDITO", "57201001", TTipoFormaPagoCaja::Tarjeta, Money()},
        {"EFECTIVO", "DINERO EN EFECTIVO", nullptr, TTipoFormaPagoCaja::Efectivo, Money::FromInt(2500)},
        {"CREDITO", "CREDITO", nullptr, TTipoFormaPagoCaja::Credito, Money()},
    };
    // The count comes from the array, so a further row needs no other change; with the present
    // four, i runs from 0 to 3. The function captures locals by reference, which holds because
    // AnadirYGuardar has finished with it before this method returns.
    AnadirYGuardar(*this, static_cast<int>(std::size(filas)), [&](int i) {
        const TFila& fila = filas[i];
        FilaInicial(*this, empresa, fila.codigo, fila.descripcion, fila.cuenta);
        FieldByName(QStringLiteral("Tipo"))->SetAsInteger(static_cast<int>(fila.tipo));
        FieldByName(QStringLiteral("Limite"))->SetAsCurrency(fila.limite);
    });
}

// Returns the payment methods as plain values, sorted by type number and then by code. It is more
// than a read: it reloads the component, moves its cursor and, when nothing is found, writes the
// default rows to the database.
QList<TFormaPagoCaja> TdcCajasFormasPago::FormasPago()
{
    const QString orden = QStringLiteral("Tipo, Codigo");
    // A false result is taken as an empty table. The defaults are then seeded for the current
    // company and selected again, because the rows were appended in the order of the array and the
    // list must come out sorted.
    if (!SelectAll(orden)) {
        AddDefaults(CurrentCompany());
        SelectAll(orden);
    }
    QList<TFormaPagoCaja> formas;
    // Bound controls are held still while the cursor walks through the records.
    DisableControls();
    for (First(); !Eof(); Next()) {
        TFormaPagoCaja forma;
        forma.Codigo = FieldByName(QStringLiteral("Codigo"))->AsString();
        forma.Descripcion = FieldByName(QStringLiteral("Descripcion"))->AsString();
        forma.Tipo = static_cast<TTipoFormaPagoCaja>(FieldByName(QStringLiteral("Tipo"))->AsInteger());
        forma.Limite = FieldByName(QStringLiteral("Limite"))->AsCurrency();
        forma.Cuenta = FieldByName(QStringLiteral("Cuenta"))->AsString();
        formas << forma;
    }
    // The loop ends past the last record; going back to the first before the controls are enabled
    // lets them show the start of the list.
    First();
    EnableControls();
    return formas;
}

// ------------------------------------------------------------ movements

void TdcCajasMovimientos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasMovimientos"));
}

void TdcCajasMovimientos::DefineFields()
{
    SetCaption(QStringLiteral("Caja - Movimientos"));
    // Read-only here restrains the user, not the program: Fecha, Hora and TipoMovimiento are
    // written by OnNewRecord although they can't be edited.
    AplicarCampos(*this, {{"Numero", "Número", kRequerido | kSoloNuevo},
                          {"TipoMovimiento", "Tipo Proceso", kSoloLectura},
                          {"Caja", "Caja", kCodigo, -1, "TluCajas"},
                          {"NumeroCierre", "Nº Arqueo", kSoloLectura | kCodigo},
                          {"Estado", "Estado", kRequerido},
                          {"Fecha", "Fecha", kRequerido | kSoloLectura},
                          {"Hora", "Hora", kRequerido | kSoloLectura},
                          {"CuentaCaja", "Cuenta Caja", kSoloLectura | kCodigo | kNuloSiVacio, 10, nullptr, "TqzZEV512C"},
                          {"CodOperacion", "Cod. Operación", kCodigo, 16, "TluCajasOperaciones"},
                          {"DescripcionOperacion", "Desc. Operación", 0, 30},
                          {"CuentaContrapartida", "Cuenta Contrapartida", kCodigo | kNuloSiVacio, 10, nullptr, "TqzZEV512C"},
                          {"TipoOperacion", "Tipo Operación", kRequerido},
                          {"Documento", "Documento"},
                          {"ImporteMaximo", "Importe Máximo", kSoloLectura, -1, nullptr, nullptr, "FmtMoneda"},
                          {"SaldoArqueo", "Saldo Arqueo", kSoloLectura, -1, nullptr, nullptr, "FmtMoneda"},
                          {"Centro", "Centro", kCodigo, -1, "TluCentros"},
                          {"CentroContable", "Centro Contable", kNuloSiVacio, -1, nullptr, "TqzZEV582"},
                          {"Vendedor", "Vendedor", kCodigo, -1, "TluVendedores"},
                          {"AsientoEjercicio", "Asiento Ejercicio", kSoloLectura},
                          {"AsientoNumero", "Asiento Nº", kSoloLectura},
                          {"Comentario", "Comentario"}});
    // The order must match TTipoMovimientoCaja, whose number OnNewRecord stores. The documents
    // component repeats the same five texts, so a change has to be made in both places.
    Opciones(*this, "TipoMovimiento",
             {QStringLiteral("Cobro"), QStringLiteral("Pago"), QStringLiteral("Proceso"), QStringLiteral("Arqueo"),
              QStringLiteral("Diferencias Arqueo")});
    Opciones(*this, "Estado", {QStringLiteral("Edición"), QStringLiteral("Registrado")});
    Opciones(*this, "TipoOperacion", kOperaciones);
    CamposEstampa(*this);
}

void TdcCajasMovimientos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The clock is read once for both fields; two readings around midnight could join the date of
    // one day to the time of the next.
    const QDateTime ahora = CurrentDateTime();
    // Fecha is set to midnight and Hora to the full moment: a movement made at 14:35 gets that day
    // at 00:00 in Fecha and 14:35 in Hora. Comparisons by day can thus use Fecha without trimming
    // a time.
    FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    FieldByName(QStringLiteral("Hora"))->SetAsDateTime(ahora);
    FieldByName(QStringLiteral("TipoMovimiento"))->SetAsInteger(static_cast<int>(m_tipo));
    // Collections and payments get their operation preset: Cobro gives 0 and "COBRO", Pago gives 1
    // and "PAGO". For the other kinds TipoOperacion gets no value here, and as it is a required
    // field, whoever creates the movement must fill it.
    if (m_tipo == TTipoMovimientoCaja::Cobro || m_tipo == TTipoMovimientoCaja::Pago) {
        const bool cobro = m_tipo == TTipoMovimientoCaja::Cobro;
        FieldByName(QStringLiteral("TipoOperacion"))->SetAsInteger(cobro ? 0 : 1);
        FieldByName(QStringLiteral("CodOperacion"))->SetAsString(cobro ? QStringLiteral("COBRO") : QStringLiteral("PAGO"));
    }
    // 0 is "Edición", the first text of the Estado options.
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
}

// A new movement without a number takes the next of counter 48 (series 0,
// nine digits) for its date.
void TdcCajasMovimientos::BeforePost()
{
    TField* numero = FieldByName(QStringLiteral("Numero"));
    // The number is drawn at posting, not when the record is created, so a new movement that is
    // cancelled before then uses none. A number already typed is respected, and editing an
    // existing movement doesn't renumber it.
    if (GetState() == TDataSetState::Insert && numero->AsString().trimmed().isEmpty()) {
        // The counter component works on this component's connection; it has no owner, so the
        // unique_ptr frees it, also when the exception below is thrown.
        std::unique_ptr<TdcContadores> contadores(CreateDataComponent<TdcContadores>(nullptr, Connection()));
        const QDate fecha = FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
        // An empty Fecha gives an invalid date, in which case today's date selects the counter.
        const QString siguiente = contadores->GetNextNumber(48, 0, fecha.isValid() ? fecha : CurrentDateTime().date(), false,
                                                                QStringLiteral("000000000"));
        // An empty answer means that there is no counter to draw from. The exception stops the
        // post, so a movement isn't saved without its number.
        if (siguiente.isEmpty()) throw EkxException(QStringLiteral("No hay contador de ") + CounterDescription(48, 0));
        // Keeps just the numeric part of the counter's answer and writes it again with an empty
        // series and a width of nine: number 57 becomes 000000057.
        numero->SetAsString(ComposeCounterNumber(QString(), SplitCounterNumber(siguiente).Number, 9));
    }
    Estampar(*this);
}

// ------------------------------------------------------------ movement documents

void TdcCajasMovimientosDocumentos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasMovimientosDocumentos"));
}

void TdcCajasMovimientosDocumentos::DefineFields()
{
    SetCaption(QStringLiteral("Caja - Movimientos - Documentos"));
    // Numero and Linea are required yet read-only, so the code that adds a document line has to
    // fill them before posting.
    AplicarCampos(*this, {{"Numero", "Numero", kRequerido | kSoloLectura},
                          {"Linea", "Nº Línea", kRequerido | kSoloLectura, 8},
                          {"TipoMovimiento", "Tipo Proceso", kSoloLectura},
                          {"TipoDocumento", "Tipo Documento"},
                          {"Efecto", "Efecto", kCodigo, 8},
                          {"Documento", "Documento", 0, 10},
                          {"Cuenta", "Cuenta", kCodigo, 8, nullptr, "TqzZEV512D"},
                          {"Nombre", "Nombre / Concepto", 0, 20},
                          {"ImportePdte", "Importe Pdte.", kSoloLectura, -1, nullptr, nullptr, "FmtMoneda"},
                          {"ImporteALiquidar", "Importe a Liquidar", kRequerido, -1, nullptr, nullptr, "FmtMoneda"},
                          {"Serie", "Serie"}});
    Opciones(*this, "TipoMovimiento",
             {QStringLiteral("Cobro"), QStringLiteral("Pago"), QStringLiteral("Proceso"), QStringLiteral("Arqueo"),
              QStringLiteral("Diferencias Arqueo")});
    // The first text is empty, so 0 shows as blank, 1 as "Efecto" and 2 as "Factura".
    Opciones(*this, "TipoDocumento", {QString(), QStringLiteral("Efecto"), QStringLiteral("Factura")});
    // SaldoCuenta is added by hand, apart from the fields described above, and takes its value
    // from OnCalcFields; it is for display and can't be edited.
    TField* saldo = AddField(QStringLiteral("SaldoCuenta"), TFieldType::BCD);
    saldo->SetDisplayLabel(QStringLiteral("Saldo Cuenta"));
    saldo->SetDisplayWidth(8);
    saldo->SetReadOnly(true);
    // Serie is also stored as a position: 0 shows a blank, 1 is A, 2 is B, and so on to 26 for Z.
    // The blank must stay first or the letters would all shift by one.
    QStringList series{QStringLiteral(" ")};
    for (char c = 'A'; c <= 'Z'; ++c) series << QString(QChar::fromLatin1(c));
    Opciones(*this, "Serie", series);
}

void TdcCajasMovimientosDocumentos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The amount is required, so it starts at zero instead of NULL.
    FieldByName(QStringLiteral("ImporteALiquidar"))->SetAsCurrency(Money());
}

void TdcCajasMovimientosDocumentos::OnCalcFields()
{
    // The balance comes from SaldoDeCuenta, a function supplied from outside, which keeps this
    // component free of any accounting query. Without that function, or with an account that is
    // empty or just spaces, the balance is zero, so a zero shown doesn't prove that the account is
    // settled.
    const QString cuenta = FieldByName(QStringLiteral("Cuenta"))->AsString().trimmed();
    FieldByName(QStringLiteral("SaldoCuenta"))->SetAsCurrency(SaldoDeCuenta && !cuenta.isEmpty() ? SaldoDeCuenta(cuenta) : Money());
}

// ------------------------------------------------------------ movement money

void TdcCajasMovimientosFormasPago::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasMovimientosFormasPago"));
}

void TdcCajasMovimientosFormasPago::DefineFields()
{
    SetCaption(QStringLiteral("Caja - Movimientos - Formas de Pago"));
    AplicarCampos(*this, {{"Numero", "Nº Movimiento", kRequerido | kCodigo | kSoloNuevo},
                          {"FormaPago", "Forma Pago", kRequerido | kCodigo, -1, "TluCajasFormasPago"},
                          {"Moneda", "Moneda", kOculto | kCodigo},
                          {"Importe", "Importe", kRequerido, -1, nullptr, nullptr, "FmtMoneda"},
                          {"Cuenta", "Cuenta", kCodigo, 8, nullptr, "TqzZEV512D"},
                          {"TipoOperacion", "Tipo Operación", kRequerido}});
    // Uses the same list as the movement's own TipoOperacion, so 0 and 1 mean the same in both
    // tables.
    Opciones(*this, "TipoOperacion", kOperaciones);
}

// ------------------------------------------------------------ operations

// ------------------------------------------------------------ desk users

void TdcCajasUsuarios::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasUsuarios"));
}

void TdcCajasUsuarios::DefineFields()
{
    SetCaption(QStringLiteral("Cajas - Usuarios"));
    // The user picks Usuario, while Caja is read-only and required: the code that opens the list
    // for a desk must set it on new rows.
    AplicarCampos(*this, {{"Caja", "Caja", kRequerido | kCodigo | kSoloLectura},
                          {"Usuario", "Usuario", kRequerido, -1, "TluUsuarios"}});
}

void TdcCajasOperaciones::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasOperaciones"));
}

void TdcCajasOperaciones::DefineFields()
{
    SetCaption(QStringLiteral("Cajas - Operaciones"));
    AplicarCampos(*this, {{"Codigo", "Código", kRequerido | kCodigo | kSoloNuevo},
                          {"Descripcion", "Descripción"},
                          {"Operacion", "Tipo Operación"},
                          {"Cuenta", "Cuenta", kCodigo | kNuloSiVacio, 10, nullptr, "TqzZEV512C"},
                          {"ImporteMaximo", "Importe Máximo", 0, -1, nullptr, nullptr, "FmtMoneda"}});
    Opciones(*this, "Operacion", kOperaciones);
    CamposEstampa(*this);
}

void TdcCajasOperaciones::BeforePost() { Estampar(*this); }

// Like the other seeding methods, it appends without looking for existing rows, so it is meant for
// a company whose operations haven't been created.
void TdcCajasOperaciones::AddDefaults(int empresa)
{
    struct TFila {
        const char* codigo;
        const char* descripcion;
        const char* cuenta;
        int operacion;
    };
    // The last column is a position in kOperaciones: the adjustment is 0, "Ingreso", and the other
    // five are 1, "Reintegro". The account of "TRASPASO A" is the one TdcCajas::AddDefaults gives
    // to the central desk, so the two have to be changed together.
    const TFila filas[] = {
        {"AJUSTE", "AJUSTE FORMA DE PAGO", nullptr, 0},
        {"CORREOS", "GASTOS POR CORREOS", "62908000", 1},
        {"GASOLINA", "GASTOS POR GASOLINA", "62910050", 1},
        {"MENSAJERIA", "GASTOS MENSAJERIA", "62910020", 1},
        {"TRASPASO A", "TRASPASO A CAJA CENTRAL", "57000001", 1},
        {"VARIOS", "VARIOS", "62910000", 1},
    };
    AnadirYGuardar(*this, static_cast<int>(std::size(filas)), [&](int i) {
        const TFila& fila = filas[i];
        FilaInicial(*this, empresa, fila.codigo, fila.descripcion, fila.cuenta);
        FieldByName(QStringLiteral("Operacion"))->SetAsInteger(fila.operacion);
    });
}

// ------------------------------------------------------------ counts

void TdcCajasMovimientosCierre::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("CajasMovimientosCierre"));
}

void TdcCajasMovimientosCierre::DefineFields()
{
    SetCaption(QStringLiteral("Caja - Arqueos"));
    // The user enters ImporteContado; SaldoCaja, Diferencia and MovimientoDiferencia are read-only
    // and have to be set by code.
    AplicarCampos(*this, {{"Numero", "Nº Arqueo", kRequerido | kSoloLectura},
                          {"Caja", "Caja", kRequerido | kCodigo, -1, "TluCajas"},
                          {"Estado", "Estado", kSoloLectura},
                          {"Fecha", "Fecha", kSoloLectura},
                          {"ImporteContado", "Importe Contado", 0, -1, nullptr, nullptr, "FmtMoneda"},
                          {"SaldoCaja", "Saldo Caja", kSoloLectura, -1, nullptr, nullptr, "FmtMoneda"},
                          {"Diferencia", "Diferencia", kSoloLectura, -1, nullptr, nullptr, "FmtMoneda"},
                          {"MovimientoDiferencia", "Movimiento Diferencia", kSoloLectura},
                          {"Comentario", "Comentario"}});
    Opciones(*this, "Estado", {QStringLiteral("Edición"), QStringLiteral("Registrado")});
    CamposEstampa(*this);
}

void TdcCajasMovimientosCierre::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    // Unlike a movement, a count has no separate Hora field, so Fecha keeps the time of day as
    // well.
    FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(CurrentDateTime());
    // The three amounts start at zero rather than NULL, so a new count shows figures from the
    // start.
    for (const char* importe : {"ImporteContado", "SaldoCaja", "Diferencia"})
        FieldByName(QString::fromLatin1(importe))->SetAsCurrency(Money());
}

// No number is drawn here, in contrast to movements. Numero is required and read-only, so the
// process that creates the count must assign it before posting.
void TdcCajasMovimientosCierre::BeforePost() { Estampar(*this); }

// ------------------------------------------------------------ look-up lists

namespace {

// Builds the function with which a look-up list creates its own data component of type T, given an
// owner and a connection. The lambda captures nothing, so it can be kept and called long after
// this returns.
template <class T>
TkxDataComponentLookUpList::TComponentFactory Fabrica()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* { return CreateDataComponent<T>(o, connection); };
}

} // namespace

// Field definitions refer to this list by its class name as text, as the Caja field of the
// movements does, so renaming the class means changing those texts too. The constructor passes the
// key field, the fields listed and the sort order; the listed fields are parted by semicolons.
TluCajas::TluCajas(QObject* owner)
    : TkxDataComponentLookUpList(owner, Fabrica<TdcCajas>(), QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"),
                                 QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzCX002"));
}

// Sorted by type and then by code, the same order that TdcCajasFormasPago::FormasPago returns.
TluCajasFormasPago::TluCajasFormasPago(QObject* owner)
    : TkxDataComponentLookUpList(owner, Fabrica<TdcCajasFormasPago>(), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo;Descripcion"), QStringLiteral("Tipo, Codigo"))
{
    SetModuleName(QStringLiteral("TqzCX004"));
}

// Inherits the component, fields and order of TluCajasFormasPago; the difference lies in
// RefreshList.
TluCajasFormasPagoNoCredito::TluCajasFormasPagoNoCredito(QObject* owner) : TluCajasFormasPago(owner) {}

// Loads the methods whose Tipo differs from Credito; the last argument carries the comparison
// operator. The test is on the type, not the code, so a credit method the user has added under
// another code is left out as well. Without a data component the call does nothing.
void TluCajasFormasPagoNoCredito::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Tipo")}, 0, QStringLiteral("Tipo, Codigo"),
                        Variant(static_cast<int>(TTipoFormaPagoCaja::Credito)), Variant(QStringLiteral("<>")));
}

TluCajasOperaciones::TluCajasOperaciones(QObject* owner)
    : TkxDataComponentLookUpList(owner, Fabrica<TdcCajasOperaciones>(), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzCX005"));
}

} // namespace portfolio
