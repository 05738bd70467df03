// The invoicing of a deposit line: the proposal of the dialog (the deposit
// charges for the first exit of a batch, the storage of an exit in
// fortnights), the user's rights to the sales delivery notes, and the
// delivery note written through the sales delivery-note service in one
// transaction.
#include "customs/pcEdicionDepositoAlmacen.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/puCrearDocumentosVentas.h"

namespace customs {

namespace {

// The delivery notes' window: whoever may not use it may not write one.
const QString kModuloAlbaranes = QStringLiteral("VE302");

// A number as a user reads it: decimal comma, no trailing zeros.
QString Cifra(Money valor)
{
    // Zeros are cut from the right until the comma goes or another digit is met: 12,5000 becomes
    // 12,5, and 100,0000 becomes 100 because the loop ends once the comma is removed, before it
    // can reach the zeros of the whole part.
    QString texto = valor.Format(4, false);
    while (texto.contains(u',') && (texto.endsWith(u'0') || texto.endsWith(u','))) {
        const bool coma = texto.endsWith(u',');
        texto.chop(1);
        if (coma) break;
    }
    return texto;
}

QString FechaTexto(const QDate& fecha) { return fecha.toString(QStringLiteral("dd/MM/yyyy")); }

void SiExiste(TkxDataComponent& dc, const char* campo, const Variant& valor)
{
    // A field that the delivery note's header does not have is skipped without an error.
    if (TField* f = dc.DataSet()->FindField(QString::fromLatin1(campo))) f->SetValue(valor);
}

} // namespace

// Days between the dates divided by 15, with a part fortnight kept as a fraction and not rounded
// up: 45 days give 3, 18 days give 1.2, the same day gives 0. An invalid date gives zero, and so a
// zero storage price.
Money Quincenas(const QDate& desde, const QDate& hasta)
{
    if (!desde.isValid() || !hasta.isValid()) return Money();
    return Money::FromInt(desde.daysTo(hasta)) / Money::FromInt(15);
}

// Price of one unit for the whole stay, rounded to two decimals before any quantity is applied:
// 1.50 a fortnight over 3 fortnights is 4.50. CrearAlbaran uses this one result for both the line
// and its explaining text, so they agree.
Money PrecioAlmacenaje(Money precioQuincena, Money quincenas) { return RoundCurr(2, precioQuincena * quincenas); }

// With 1.50, 3 and 4.50, and a company set to two decimals, the text reads 1,5 * 3 (15 days) =
// 4,50.
QString TextoAlmacenaje(Money precioQuincena, Money quincenas, Money precio)
{
    return Cifra(precioQuincena) + QStringLiteral(" * ") + Cifra(quincenas) + QStringLiteral(" (15 days) = ") +
           precio.Format(masters::RegistroEmpresaActiva().Decimales);
}

TFacturacionDeposito TpcEdicionDepositoAlmacen::PropuestaFacturacion()
{
    TFacturacionDeposito datos;
    datos.Fecha = LinCampo("Fecha")->AsDateTime().date();
    TPrimeraEntrada entrada;
    const bool hay = m_primeraEntrada->Execute(CurrentCompany(), CabCampo("VenCliente")->AsInteger(),
                                               LinCampo("Producto")->AsString(), LinCampo("Partida")->AsString(), entrada);
    // The charges are due while the batch's first entry carries no delivery note, or when no first
    // entry is found. Facturar writes the number into that entry after invoicing them, which is
    // what turns this proposal off for later exits.
    datos.FacturarGastos = !hay || entrada.Albaran.trimmed().isEmpty();
    if (datos.FacturarGastos) datos.DepositoCant = entrada.Cantidad;
    datos.FacturarAlmacenaje = LinCampo("TipoMov")->AsInteger() == kSalida;
    if (datos.FacturarAlmacenaje) {
        // Exits are stored negative, so the sign is turned to invoice a positive quantity: -40
        // units become 40. Storage runs from the batch's first entry to the date of this line.
        datos.AlmacenajeCant = -LinCampo("Unidades")->AsCurrency();
        datos.Desde = entrada.Fecha.date();
        datos.Hasta = LinCampo("Fecha")->AsDateTime().date();
        datos.AlmacenajeQuincenas = Quincenas(datos.Desde, datos.Hasta);
    }
    return datos;
}

void TpcEdicionDepositoAlmacen::ComprobarPermisoFacturar()
{
    if (!Session().UserLoggedIn || IsAdministrator()) return;
    const TkxModule* modulo = ModulesCollection().Find(kModuloAlbaranes);
    if (modulo && modulo->Access == 0)
        throw EStop(QStringLiteral("Permiso Denegado para el Módulo: ") + modulo->Caption + QStringLiteral(" (Tqz") +
                    kModuloAlbaranes + QStringLiteral(")"));
}

QString TpcEdicionDepositoAlmacen::CrearAlbaran(const TFacturacionDeposito& datos)
{
    ComprobarPermisoFacturar();
    QString numero;
    RunInTransaction(*m_connection, [&] {
        sales::TpuAlbaranVenta creador(nullptr, m_connection);
        sales::TdcAlbaranesVentasCab* cab =
            creador.NuevoAlbaran(datos.Serie, CabCampo("VenCliente")->AsInteger(), false, datos.Fecha);
        CheckDataAction(TkxDataAction::Post, cab->DataSet());
        const QString almacenDeposito = CabCampo("Almacen")->AsString();
        SiExiste(*cab, "SuReferencia", LinCampo("Partida")->Value());
        SiExiste(*cab, "NumPedido", CabCampo("Numero")->Value());
        SiExiste(*cab, "Centro", CabCampo("Centro")->Value());
        SiExiste(*cab, "Almacen",
                 Variant(almacenDeposito.isEmpty() ? products::ProductsOptions().AlmacenCentral : almacenDeposito));
        SiExiste(*cab, "Vendedor", CabCampo("Agente")->Value());
        SiExiste(*cab, "GrupoContable", Variant(masters::RegistroEmpresaActiva().GrupoContableNego));
        SiExiste(*cab, "LibreTexto2", Variant(QStringLiteral("ModuloDeposito")));
        // The header goes in first: its number is read from the posted record, and the lines are
        // added after it.
        cab->Post();
        numero = cab->FieldByName(QStringLiteral("Numero"))->AsString();
        const QString almacen = LinCampo("Almacen")->AsString();
        const auto linea = [&](const QString& producto, const QString& texto, Money cantidad, Money precio) {
            creador.AddLinea(producto, QString(), QString(), QString(), texto, almacen, cantidad, cantidad, cantidad, precio,
                             Money(), Money(), Money(), QString());
            // AddLinea leaves the line open, so the cost price can be set to zero here before the
            // post stores it.
            creador.Lin()->FieldByName(QStringLiteral("PrecioCosteDL"))->SetAsCurrency(Money());
            creador.Lin()->Post();
        };
        // A text line is a line with no product, quantity or price; an empty text gives a blank
        // separator.
        const auto texto = [&](const QString& t) { linea(QString(), t, Money(), Money()); };
        if (datos.FacturarGastos) {
            texto(QStringLiteral("DUA: ") + LinCampo("DUA")->AsString());
            texto(QStringLiteral("CONT.: ") + LinCampo("Partida")->AsString());
            if (!LinCampo("Comentario")->AsString().trimmed().isEmpty()) texto(LinCampo("Comentario")->AsString());
            texto(QString());
            // The first code is charged with the quantity and price held in datos; the second goes
            // in at zero quantity and zero price. A blank code adds no line.
            if (!datos.DepositoCodigo.trimmed().isEmpty())
                linea(datos.DepositoCodigo.trimmed(), QString(), datos.DepositoCant, datos.DepositoPrecio);
            if (!datos.DepositoCodigo2.trimmed().isEmpty()) linea(datos.DepositoCodigo2.trimmed(), QString(), Money(), Money());
            texto(QString());
        }
        if (datos.FacturarAlmacenaje) {
            const Money precio = PrecioAlmacenaje(datos.AlmacenajePrecio, datos.AlmacenajeQuincenas);
            if (!datos.AlmacenajeCodigo.trimmed().isEmpty())
                linea(datos.AlmacenajeCodigo.trimmed(), QString(), datos.AlmacenajeCant, precio);
            texto(FechaTexto(datos.Desde) + QStringLiteral("..") + FechaTexto(datos.Hasta));
            texto(TextoAlmacenaje(datos.AlmacenajePrecio, datos.AlmacenajeQuincenas, precio));
            texto(QString());
        }
    });
    return numero;
}

QString TpcEdicionDepositoAlmacen::Facturar()
{
    // Pending edits are posted first so that the checks, the proposal and the delivery note work
    // from stored values. The early exits below return an empty number, which tells the caller
    // that nothing was invoiced.
    PostPending();
    if (!m_lin->GetActive() || m_lin->IsEmpty() || Cerrado()) return QString();
    const QString anterior = LinCampo("Albaran")->AsString();
    if (!anterior.isEmpty() &&
        !ConfirmYesNo(QString::fromUtf8("Esta línea ya tiene asignado el albaran: ") + anterior +
                      QString::fromUtf8(", ¿Desea volverla a Facturar?")))
        return QString();
    TFacturacionDeposito datos = PropuestaFacturacion();
    // The proposal holds no article codes or prices; this callback receives datos to complete it.
    // With no callback set, or when it answers false, nothing is written.
    if (!PedirFacturacion || !PedirFacturacion(datos)) return QString();
    QString numero;
    try {
        numero = CrearAlbaran(datos);
    } catch (const EAbort&) {
        return QString();
    } catch (const EkxBase& e) {
        ShowError(e.Message());
        return QString();
    }
    if (numero.isEmpty()) return numero;
    // Kept now because the deposit is opened again below and the cursor must return to this line.
    const int linea = LinCampo("Linea")->AsInteger();
    {
        const bool antes = m_reaplicando;
        // With the flag up the post skips LinBeforePost's checks and the stock check, as just the
        // delivery note's number changes. The earlier value is put back on both the normal and the
        // exception path.
        m_reaplicando = true;
        try {
            m_lin->Edit();
            LinCampo("Albaran")->SetAsString(numero);
            m_lin->Post();
            TPrimeraEntrada entrada;
            // When the charges were invoiced, the batch's first entry gets the number as well;
            // without it PropuestaFacturacion would offer the same charges on the batch's next
            // line.
            if (datos.FacturarGastos &&
                m_primeraEntrada->Execute(CurrentCompany(), CabCampo("VenCliente")->AsInteger(), LinCampo("Producto")->AsString(),
                                          LinCampo("Partida")->AsString(), entrada) &&
                m_entradaLin->SelectByPK(VarArrayOf({Variant(entrada.Numero), Variant(entrada.Linea)}))) {
                m_entradaLin->Edit();
                m_entradaLin->FieldByName(QStringLiteral("Albaran"))->SetAsString(numero);
                m_entradaLin->Post();
            }
        } catch (...) {
            m_reaplicando = antes;
            throw;
        }
        m_reaplicando = antes;
    }
    Abrir(QStringLiteral("TqzVE302"), Variant(numero), false);
    OpenDeposito(CabCampo("Numero")->AsString());
    m_lin->LocatePK(VarArrayOf({CabCampo("Numero")->Value(), Variant(linea)}));
    return numero;
}

} // namespace customs
