/*
 * Turns an amount typed on a journal entry line into a book invoice and hands the invoice's
 * figures back to the entry. The free functions translate VAT kinds, work a base back from a
 * total, read figures, list mismatches and make bills; TqzFacturaLineaAsiento strings them
 * together around the invoice window. Preparar finds the invoice or has Crear write header, base
 * and twin in one transaction, then CrearEfectos adds the bills in a step of its own. Terminar
 * must follow once the window has closed, because it brings the twin up to date before reading the
 * figures. The invoice number travels in the caller's TFacturaLineaAsiento, where 0 means no
 * invoice.
 */
#include "tax/qzFacturaLineaAsiento.h"

#include "accounting/qzBuscarContrapartida.h"

#include "accounting/accountingOptions.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxUtils.h"
#include "accounting/zevUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/kxCalculoVtos.h"
#include "framework/data/kxExceptions.h"
#include "tax/qzClonarIntracomunitario.h"
#include "tax/pcFacturaLibroIVA.h"

#include <memory>

namespace tax {

using namespace accounting;

namespace {

// By the model line's VAT kind 0..11; -1 stands for the general kind of
// the company (7 under the cash-basis regime, else 0).
constexpr int kModeloRecibidasFLA[12] = {-1, 0, -1, 1, 3, 2, 4, 5, 1, 6, 7, 8};
// The two books part at model kinds 1, 2, 5, 6's neighbour 9 and nowhere else: kind 5, for
// example, gives 2 in the received book and 4 in the issued one.
constexpr int kModeloEmitidasFLA[12] = {-1, -1, 0, 1, 3, 4, 4, 5, 1, 5, 7, 8};
// By the account's VAT regime 0..8.
constexpr int kRegimenTipoFLA[9] = {0, 1, 1, 3, 2, 3, 6, 7, 8};

// The parts go in the order year, book (1 issued, 0 received), number; every SelectByPK on an
// invoice header here relies on it.
Variant ClaveFLA(int ejercicio, bool emitida, int numero)
{
    return Variant(VariantList{Variant(ejercicio), Variant(emitida ? 1 : 0), Variant(numero)});
}

TField* CampoFLA(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

} // namespace

// An entry of -1, like a model kind outside 0..11, falls back to the general kind. Issued model
// kind 1 under the cash-basis regime therefore gives 7, while received model kind 1 holds an
// explicit 0 and stays 0 under either regime.
int ModeloTipoToTipo(bool emitidas, int tipoModelo, bool criterioCaja)
{
    const int general = criterioCaja ? kTipoFacturaCriterioCaja : 0;
    if (tipoModelo < 0 || tipoModelo > 11) return general;
    const int tipo = emitidas ? kModeloEmitidasFLA[tipoModelo] : kModeloRecibidasFLA[tipoModelo];
    return tipo < 0 ? general : tipo;
}

// Regimes outside 0..8 count as 0, so the table is never read out of bounds. Regime 4, for
// example, gives kind 2.
int RegimenIVAToTipo(int regimen)
{
    if (regimen < 0 || regimen > 8) return 0;
    return kRegimenTipoFLA[regimen];
}

// Neither conversion table yields 9, so that kind can only come from a header that already carries
// it, as in Terminar or ComprobarFacturaAsiento.
bool IsTipoAutoliquidado(bool emitidas, int tipo) { return !emitidas && (tipo == 2 || tipo == 6 || tipo == 9); }

bool IsTipoImportExport(bool emitidas, int tipo) { return emitidas ? tipo == 3 : (tipo == 3 || tipo == 10); }

bool IsEntregaIntracomunitaria(bool emitidas, int tipo) { return emitidas && tipo == 4; }

// Received kind 6 is national as well as self-charged, so ComprobarFacturaAsiento checks its
// identifier by the national rules and not by the intra-community ones.
bool IsTipoNacional(bool emitidas, int tipo)
{
    if (emitidas) return tipo != 2 && tipo != 3 && tipo != 4;
    return tipo != 2 && tipo != 3 && tipo != 9 && tipo != 10;
}

// The book is not asked for, so a kind listed here is exempt in both books; issued 2 is left out
// just as received 2 is.
bool IsTipoConTotalCuadrado(int tipo) { return tipo != 2 && tipo != 4 && tipo != 5 && tipo != 6 && tipo != 9; }

// Works on whole units to avoid floating point. A total of 100.00 at 21 % with 2 decimals is 100 *
// 100 / 121 = 82.644..., which becomes 82.64; 121.00 gives exactly 100.00.
Money BaseDeTotal(Money total, Money porcIVA, Money porcRE, int decimales)
{
    decimales = std::clamp(decimales, 0, Money::Decimals);
    // total * 100 / (100 + iva + re), worked in ten-thousandths and rounded
    // once, straight to the decimals wanted.
    int64_t paso = 1;
    // paso is how many stored units make one step of the last decimal wanted: with units of a
    // ten-thousandth and 2 decimals it is 100. Putting it in the divisor makes the quotient count
    // cents directly, which avoids rounding twice.
    for (int i = decimales; i < Money::Decimals; ++i) paso *= 10;
    const __int128 divisor = static_cast<__int128>(100 * Money::Scale + porcIVA.Units() + porcRE.Units()) * paso;
    // Rates that add up to -100 would divide by zero; the total then comes back unrounded.
    if (divisor == 0) return total;
    // The product needs 128 bits: the factor is a million at this scale, so totals above roughly
    // 922 million would overflow 64 bits.
    __int128 dividendo = static_cast<__int128>(total.Units()) * 100 * Money::Scale;
    // The sign is set aside so that the remainder test works on magnitudes. Integer division
    // truncates toward zero, and adding one to the magnitude then rounds halves away from zero for
    // negative totals too.
    const bool negativo = (dividendo < 0) != (divisor < 0);
    if (dividendo < 0) dividendo = -dividendo;
    const __int128 d = divisor < 0 ? -divisor : divisor;
    __int128 cociente = dividendo / d;
    if ((dividendo % d) * 2 >= d) ++cociente;
    const int64_t unidades = static_cast<int64_t>(cociente) * paso;
    return Money::FromUnits(negativo ? -unidades : unidades);
}

bool BuscarDatosUltimaFactura(TkxConnection& connection, const QString& cuenta, bool emitidas,
                              TDatosUltimaFactura& datos)
{
    // Starting from a fresh struct keeps values of an earlier search from surviving in datos.
    datos = TDatosUltimaFactura();
    accounting::TqzBuscarDatosUltimaFactura buscar(nullptr, &connection);
    return buscar.Buscar(cuenta, emitidas ? 1 : 0, datos.Tipo, datos.IRPFPorc, datos.PorcIVA, datos.PorcRE,
                         datos.PorcDeducible, datos.DescripcionOperacion);
}

// Reads what is stored in the database, so changes still unsaved in a component are not seen.
// Figures whose rows are missing keep their starting value.
TCifrasFactura CifrasFactura(TkxConnection& connection, int ejercicio, bool emitida, int numero)
{
    TCifrasFactura cifras;
    const QHash<QString, Variant> clave = {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                           {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
                                           {QStringLiteral("LIBRO"), Variant(emitida ? 1 : 0)},
                                           {QStringLiteral("NUMERO"), Variant(numero)}};
    const QString donde = QStringLiteral(" WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO "
                                         "AND Numero = :NUMERO");
    const QList<VariantList> bases = KxPreparedRows(
        connection, QStringLiteral("SELECT Base, CuotaIVA, CuotaRE, CuotaDeducible FROM ZEVFacturasIVA") + donde, clave);
    for (const VariantList& b : bases) {
        cifras.Bases += b[0].ToMoney();
        // An issued base with quota 21.00 and surcharge 5.20 adds 26.20; in the received book only
        // the deductible part counts, so a quota of 21.00 with 10.50 deductible adds 10.50.
        cifras.Cuotas += emitida ? b[1].ToMoney() + b[2].ToMoney() : b[3].ToMoney();
    }
    const QList<VariantList> cab = KxPreparedRows(
        connection,
        QStringLiteral("SELECT Suplidos, IRPFImporte, FinanciacionImporte, PPagoImporte, OtrosImpuestos "
                       "FROM ZEVFacturasCab") + donde,
        clave);
    if (!cab.isEmpty()) {
        cifras.Suplidos = cab[0][0].ToMoney();
        cifras.Retencion = cab[0][1].ToMoney();
        cifras.GastosFinancieros = cab[0][2].ToMoney();
        cifras.DtoProntoPago = cab[0][3].ToMoney();
        cifras.OtrosImpuestos = cab[0][4].ToMoney();
    }
    // The bills of the invoice: receivable for an issued one, payable for a
    // received one.
    const QList<VariantList> efectos = KxPreparedRows(
        connection,
        QStringLiteral("SELECT %1 FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = :CARTERA "
                       "AND FraContableEjercicio = :EJERCICIO AND FraContableNumero = :NUMERO")
            .arg(connection.Dialect().SumMoney(QStringLiteral("ImportePdte"))),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
         {QStringLiteral("CARTERA"),
          Variant(static_cast<int>(emitida ? portfolio::TCartera::Cobro : portfolio::TCartera::Pago))},
         {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
         {QStringLiteral("NUMERO"), Variant(numero)}});
    // A SUM over no rows still returns one row holding null, so both the row and its value are
    // tested before converting.
    if (!efectos.isEmpty() && !efectos[0][0].IsEmpty()) cifras.Efectos = efectos[0][0].ToMoney();
    return cifras;
}

namespace {

// The tax country of a country code: "ES" for none, else the code, or the
// fiscal code the countries' table gives it.
QString PaisFiscalFLA(TkxConnection& connection, const QString& pais)
{
    const QString codigo = pais.trimmed().toUpper();
    if (codigo.isEmpty()) return QStringLiteral("ES");
    const QList<VariantList> filas = KxPreparedRows(
        connection, QStringLiteral("SELECT CodigoFiscal FROM Paises WHERE Codigo = :CODIGO"),
        {{QStringLiteral("CODIGO"), Variant(pais.trimmed())}});
    // The table's fiscal code wins over the country's own code, so a country whose row says ES is
    // treated as Spain. No row, or a blank fiscal code, leaves the code itself.
    if (!filas.isEmpty() && !filas[0][0].IsEmpty()) {
        const QString fiscal = filas[0][0].ToString().trimmed().toUpper();
        if (!fiscal.isEmpty()) return fiscal;
    }
    return codigo;
}

// Indexed by the account's withholding class. Entry 0 only fills the place, since the text is
// built for classes above 0, and classes above 5 are shown as a number.
const char* const kTiposIRPFFLA[] = {"", "Profesionales", "Alquileres", "Agricolas y Ganaderas", "Estimación Objetiva",
                                     "Consejeros"};

} // namespace

QString ComprobarFacturaAsiento(TkxConnection& connection, const TdcZEVFacturasCab& factura,
                                const TFacturaLineaAsiento& linea)
{
    // Every test adds to this list and none ends the check early, so the user sees all the
    // problems at once and in the order of the tests.
    QStringList problemas;
    const auto valor = [&factura](const char* name) { return factura.FieldByName(QString::fromLatin1(name)); };
    const bool emitida = valor("Libro")->AsInteger() == static_cast<int>(TLibroIVA::Emitidas);
    const int tipo = valor("Tipo")->AsInteger();
    const QDate fecha = valor("Fecha")->AsDateTime().date();
    const QDate emision = valor("FechaEmision")->AsDateTime().date();
    const QString cuenta = valor("Cuenta")->AsString().trimmed();
    const QString nif = valor("NIF")->AsString().trimmed();
    const int tipoNIF = valor("TipoNIF")->AsInteger();
    // An issued invoice with neither identifier nor identifier type is taken as a counter sale: it
    // needs no NIF, and it alone may fill HastaDocumento.
    const bool sinIdentificar = emitida && tipoNIF == 0 && nif.isEmpty();

    if (valor("Ejercicio")->AsInteger() != linea.Ejercicio)
        problemas << QStringLiteral("El Ejercicio no corresponde con el Ejercicio del Asiento");
    if (fecha != linea.Fecha)
        problemas << QStringLiteral("La Fecha de Registro Fiscal no corresponde con la Fecha del Asiento");
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    // The deadline matters only while SII_Estado is still 0 and a number of days is configured; 0
    // days turns the check off.
    if (empresa.SII_Activo && empresa.SII_DiasPlazoEnvioFacturas != 0 && valor("SII_Estado")->AsInteger() == 0) {
        QDate referencia = emision;
        if (!emitida) {
            const QDate creada = valor("FechaCreado")->AsDateTime().date();
            // For a received invoice the term counts from the later of registration and creation:
            // registered on the 3rd and created on the 10th gives the 10th. Without a valid
            // creation date the registration date is used.
            referencia = creada.isValid() && fecha <= creada ? creada : fecha;
        }
        if (!EnPlazoPresentacionSII(empresa.SII_DiasPlazoEnvioFacturas, referencia, fecha))
            problemas << MensajeFueraPlazoSII();
    }
    const QDate hoy = CurrentDate();
    if (fecha > hoy)
        problemas << QStringLiteral("La Fecha de Registro es Futura (%1 dias)").arg(hoy.daysTo(fecha));
    if (emitida && emision != fecha)
        problemas << QStringLiteral("La Fecha de Emisión és diferente a la Fecha de Registro Fiscal");
    if (!IsSubcuenta(cuenta)) problemas << QStringLiteral("Cuenta Incorrecta");
    if (cuenta != linea.Cuenta.trimmed())
        problemas << QStringLiteral("La Cuenta no corresponde con la Cuenta del Asiento");
    // The test excludes rather than requires: the issued book refuses supplier accounts and the
    // received book customer accounts, so an account that is neither passes in both. A blank
    // account fails.
    const bool delLibro = !cuenta.isEmpty() && (emitida ? !IsCuentaProveedor(cuenta) : !IsCuentaCliente(cuenta));
    if (!delLibro)
        problemas << QStringLiteral("La Cuenta: ") + valor("Cuenta")->AsString() +
                         QStringLiteral(" no pertenece al grupo previsto para facturas de ") +
                         (emitida ? QStringLiteral("Emitida") : QStringLiteral("Recibida"));
    if (!cuenta.isEmpty()) {
        const QList<VariantList> irpf = KxPreparedRows(
            connection, QStringLiteral("SELECT LibreEntero1 FROM ZEVCuentas WHERE Empresa = :EMPRESA AND Cuenta = :CUENTA"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CUENTA"), Variant(cuenta)}});
        // A missing account or a null class counts as 0, which means no withholding is expected.
        const int clase = irpf.isEmpty() || irpf[0][0].IsEmpty() ? 0 : irpf[0][0].ToInt();
        if (clase > 0 && valor("IRPFImporte")->AsCurrency().IsZero())
            problemas << QStringLiteral("La Cuenta: ") + valor("Cuenta")->AsString() +
                             QStringLiteral(" es de Tipo IRPF ") +
                             (clase <= 5 ? QString::fromUtf8(kTiposIRPFFLA[clase]) : QString::number(clase)) +
                             QStringLiteral(" y el campo Importe IRPF esta en blanco");
    }
    const QString documento = valor("Documento")->AsString().trimmed();
    if (documento != linea.Documento.trimmed())
        problemas << QStringLiteral("El Número de Documento no corresponde con el Documento del Asiento");
    if (!sinIdentificar && !valor("HastaDocumento")->AsString().trimmed().isEmpty())
        problemas << QStringLiteral("Solo es posible rellenar el campo \"Hasta Documento\" para ventas al contado y "
                                    "sin Identifación");
    if (valor("Nombre")->AsString().trimmed().isEmpty()) problemas << QStringLiteral("El Campo Nombre esta en blanco");
    if (!sinIdentificar) {
        if (!nif.isEmpty()) {
            // Only identifier types 0 and 1 have their length checked, after separators are
            // stripped, so "B-12345678" counts as nine characters.
            if ((tipoNIF == 0 || tipoNIF == 1) && StripToAlphanumeric(nif).size() != 9)
                problemas << QStringLiteral("NIF Incorrecto");
        } else if (emitida) {
            problemas << QStringLiteral("Debe rellear el NIF. (Para Ventas al Contado debe dejar en blanco el "
                                        "\"Tipo de Identificación\")");
        } else {
            problemas << QStringLiteral("Debe rellear el NIF");
        }
    }
    const QString pais = valor("Pais")->AsString().trimmed();
    if (IsTipoNacional(emitida, tipo)) {
        // A blank country counts as Spain here. A foreign counterparty may have any identifier
        // type on a national kind; a Spanish one only 0 or 1.
        const bool extranjero = !pais.isEmpty() && PaisFiscalFLA(connection, pais) != QLatin1String("ES");
        if (!extranjero && tipoNIF > 1) problemas << QStringLiteral("El Campo Tipo Identificación es Incorrecto");
    } else {
        if (pais.isEmpty()) problemas << QStringLiteral("El Campo País esta en blanco");
        // Self-charged purchases that reach this branch and intra-community supplies must have
        // type 2 exactly; the remaining non-national kinds accept 2 or above.
        if (IsTipoAutoliquidado(emitida, tipo) || IsEntregaIntracomunitaria(emitida, tipo)) {
            if (tipoNIF != 2)
                problemas << QStringLiteral("El Campo Tipo Identificación debe ser NIF-IVA (Intracomunitario)");
        } else if (tipoNIF < 2) {
            problemas << QStringLiteral("El Campo Tipo Identificación es Incorrecto");
        }
    }
    // Blank document numbers are not compared, since unrelated invoices without one would all look
    // like duplicates.
    if (!documento.isEmpty()) {
        const QList<VariantList> otras = KxPreparedRows(
            connection,
            QStringLiteral("SELECT Numero FROM ZEVFacturasCab WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO "
                           "AND Libro = :LIBRO AND Documento = :DOCUMENTO AND Cuenta = :CUENTA ORDER BY Numero"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
             {QStringLiteral("EJERCICIO"), valor("Ejercicio")->Value()},
             {QStringLiteral("LIBRO"), valor("Libro")->Value()},
             {QStringLiteral("DOCUMENTO"), Variant(documento)},
             {QStringLiteral("CUENTA"), valor("Cuenta")->Value()}});
        const int numero = valor("Numero")->AsInteger();
        // The invoice itself is normally among the rows, so its own number is skipped. The rows
        // come by number, and the first other one is enough for a single message.
        for (const VariantList& o : otras)
            if (o[0].ToInt() != numero) {
                problemas << QStringLiteral("Ya esiste otro registro de factura con el mismo número de documento para "
                                            "este ejercicio. (Registro: %1)")
                                 .arg(o[0].ToInt());
                break;
            }
    }
    const TField* total = valor("ImporteFactura");
    // A total never filled in is not reported. The difference shown is entry minus invoice: an
    // entry of 121.00 against a total of 120.00 shows 1.00 with a positive sign.
    if (IsTipoConTotalCuadrado(tipo) && !total->IsNull() && total->AsCurrency() != linea.Importe)
        problemas << QStringLiteral("El Total de la Factura no coincide con Importe del Asiento (Diferencia: ") +
                         FormatoImporteLibro(linea.Importe - total->AsCurrency()) + u')';

    QString texto;
    for (const QString& p : problemas) texto += QStringLiteral("- ") + p + QStringLiteral("\r\n");
    return texto;
}

// Resets the state of any earlier opening first, so CreadaAqui and FormaPago speak only of this
// call; for an existing invoice they stay false and blank.
bool TqzFacturaLineaAsiento::Preparar(TFacturaLineaAsiento& factura)
{
    LimpiarCifrasFactura(factura.Cifras);
    m_creadaAqui = false;
    m_formaPago.clear();
    if (factura.FacturaNumero != 0) {
        std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
        cab->SetEmitidas(factura.Emitida);
        if (cab->SelectByPK(ClaveFLA(factura.Ejercicio, factura.Emitida, factura.FacturaNumero))) return true;
        const bool crear = ConfirmYesNo(QStringLiteral("La factura con el número: ") +
                                        QString::number(factura.FacturaNumero) +
                                        QStringLiteral(" no existe. ¿Desea Crear una de nueva?"));
        // Cleared before the answer is looked at: No must leave the line without an invoice, and
        // Yes takes a fresh number from the counter rather than the missing one.
        factura.FacturaNumero = 0;
        if (!crear) return false;
    }
    // An error in Crear leaves through here, so m_creadaAqui is set only when the invoice was
    // written. The bills come after this call, so that their failure does not undo it.
    RunInTransaction(*m_connection, [&] { Crear(factura); });
    m_creadaAqui = true;
    CrearEfectos(factura);
    return true;
}

// Depends on the m_formaPago that Crear stored, so it does nothing when the line has no account or
// the account no payment method. An EAbort is swallowed silently, an EkxBase is shown, and any
// other exception still reaches the caller.
void TqzFacturaLineaAsiento::CrearEfectos(const TFacturaLineaAsiento& factura)
{
    if (m_formaPago.isEmpty() || factura.FacturaNumero == 0) return;
    try {
        GenerarEfectos(*m_connection, factura.Emitida, factura.Ejercicio, factura.FacturaNumero, m_formaPago,
                       factura.Importe);
    } catch (const EAbort&) {
    } catch (const EkxBase& e) {
        ShowError(e.Message());
    }
}

int GenerarEfectos(TkxConnection& connection, bool emitida, int ejercicio, int numero, const QString& formaPago,
                   Money importe)
{
    if (formaPago.trimmed().isEmpty()) return 0;
    const QList<VariantList> forma = KxPreparedRows(
        connection,
        QStringLiteral("SELECT NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto FROM FormasPago "
                       "WHERE Empresa = :EMPRESA AND Codigo = :CODIGO"),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CODIGO"), Variant(formaPago.trimmed())}});
    // A method that is not on file or has no instalments is no error: the invoice simply gets no
    // bills.
    if (forma.isEmpty() || forma[0][0].ToInt() <= 0) return 0;
    std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, &connection));
    cab->SetEmitidas(emitida);
    cab->SelectByPKOrRaise(ClaveFLA(ejercicio, emitida, numero));
    const QString cuenta = CampoFLA(*cab, "Cuenta")->AsString();
    std::unique_ptr<TdcZEVCuentas> cuentas(CreateDataComponent<TdcZEVCuentas>(nullptr, &connection));
    cuentas->SelectByPKOrRaise(Variant(cuenta));
    QString tipoEfecto, banco;
    // Only the bank is used from the account's last bill; the type of the new bills is taken from
    // the payment method.
    TqzBuscarDatosUltimoEfecto(nullptr, &connection).Buscar(cuenta, tipoEfecto, banco);

    portfolio::TkxCalculoVtos calculo;
    calculo.Importe = importe;
    // The instalments are counted from the issue date, not from the registration date. Null day
    // counts in the payment method are read as 0.
    calculo.Fecha = CampoFLA(*cab, "FechaEmision")->AsDateTime().date();
    calculo.NumeroRecibos = forma[0][0].ToInt();
    calculo.PrimerPlazo = forma[0][1].IsEmpty() ? 0 : forma[0][1].ToInt();
    calculo.RestoPlazos = forma[0][2].IsEmpty() ? 0 : forma[0][2].ToInt();
    calculo.DiaPago1 = CampoFLA(*cuentas, "DiaPago1")->AsInteger();
    calculo.DiaPago2 = CampoFLA(*cuentas, "DiaPago2")->AsInteger();
    calculo.DiaPago3 = CampoFLA(*cuentas, "DiaPago3")->AsInteger();
    calculo.Calcular();

    int hechos = 0;
    RunInTransaction(connection, [&] {
        std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, &connection));
        // The portfolio has to match the book, because CifrasFactura finds the bills by Cartera
        // together with the invoice's year and number.
        efectos->SetTipoCartera(emitida ? portfolio::TCartera::Cobro : portfolio::TCartera::Pago);
        // A field absent on either side or null in the source is skipped, so the new bill keeps
        // whatever value it already had there.
        const auto copiar = [&](const char* destino, const TkxDataComponent& origen, const char* campo) {
            TField* d = efectos->DataSet()->FindField(QString::fromLatin1(destino));
            const TField* o = origen.DataSet()->FindField(QString::fromLatin1(campo));
            if (d && o && !o->IsNull()) d->SetValue(o->Value());
        };
        for (int i = 0; i < calculo.NumeroVencimientos(); ++i) {
            const portfolio::TkxVencimiento v = calculo.GetVencimiento(i);
            efectos->AppendRecord();
            copiar("Documento", *cab, "Documento");
            copiar("Cuenta", *cab, "Cuenta");
            copiar("Nombre", *cab, "Nombre");
            copiar("FechaFra", *cab, "FechaEmision");
            CampoFLA(*efectos, "FraContableLibro")->SetAsInteger(emitida ? 1 : 0);
            CampoFLA(*efectos, "FraContableEjercicio")->SetAsInteger(ejercicio);
            CampoFLA(*efectos, "FraContableNumero")->SetAsInteger(numero);
            copiar("CCC", *cuentas, "CuentaBanco");
            for (const char* c : {"Swift", "SEPA_TipoMandato", "SEPA_ReferenciaMandato", "SEPA_FechaFirmaMandato",
                                  "SEPA_TipoPago", "SEPA_Sufijo", "LibreTexto1", "LibreTexto2", "LibreFecha1",
                                  "LibreNumerico1"})
                copiar(c, *cuentas, c);
            // Nothing has been collected or paid yet, so pending and initial amounts start equal.
            CampoFLA(*efectos, "ImportePdte")->SetAsCurrency(v.Importe);
            CampoFLA(*efectos, "ImporteInicial")->SetAsCurrency(v.Importe);
            CampoFLA(*efectos, "FechaVto")->SetAsDateTime(QDateTime(v.Fecha, QTime(0, 0)));
            if (!forma[0][3].IsEmpty() && !forma[0][3].ToString().trimmed().isEmpty())
                CampoFLA(*efectos, "TipoEfecto")->SetAsString(forma[0][3].ToString());
            if (!banco.isEmpty()) CampoFLA(*efectos, "Banco")->SetAsString(banco);
            // Cancel takes the component out of its half-made record before the error goes on;
            // rethrowing is what makes the transaction drop the bills already posted.
            try {
                efectos->Post();
            } catch (...) {
                efectos->Cancel();
                throw;
            }
            ++hechos;
        }
    });
    return hechos;
}

// The order matters: the header is posted first because the base needs its number, and the base
// before the twin because the twin copies the bases. Preparar supplies the transaction that holds
// the three together.
void TqzFacturaLineaAsiento::Crear(TFacturaLineaAsiento& factura)
{
    const bool emitida = factura.Emitida;
    TDatosUltimaFactura ultima;
    // Searched before the new header is posted, so the invoice being made cannot turn up as its
    // own predecessor.
    BuscarDatosUltimaFactura(*m_connection, factura.Cuenta, emitida, ultima);

    std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
    cab->SetEmitidas(emitida);
    cab->ComprobarPeriodoDeclarado = true;
    cab->AppendRecord();
    const QDateTime fecha(factura.Fecha, QTime(0, 0));
    CampoFLA(*cab, "Ejercicio")->SetAsInteger(factura.Ejercicio);
    CampoFLA(*cab, "Fecha")->SetAsDateTime(fecha);
    CampoFLA(*cab, "FechaEmision")->SetAsDateTime(fecha);
    // The register number, drawn from the year's counter of the book.
    std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, m_connection));
    ejercicios->SelectByPKForCompanyOrRaise(CurrentCompany(), Variant(factura.Ejercicio));
    CampoFLA(*cab, "Numero")
        ->SetAsInteger(emitida ? ejercicios->NextNumeroFacturaVenta() : ejercicios->NextNumeroFacturaCompra());
    if (!factura.Documento.trimmed().isEmpty()) CampoFLA(*cab, "Documento")->SetAsString(factura.Documento);
    int tipo = ModeloTipoToTipo(emitida, factura.TipoIVA, masters::RegistroEmpresaActiva().RegimenCriterioIVACaja);
    // The counterparty from the account.
    int regimen = 0;
    // Without an account the counterparty fields are not filled, the regime stays 0 and
    // m_formaPago stays blank, so no bills follow either.
    if (!factura.Cuenta.trimmed().isEmpty()) {
        std::unique_ptr<TdcZEVCuentas> cuentas(CreateDataComponent<TdcZEVCuentas>(nullptr, m_connection));
        cuentas->SelectByPKOrRaise(Variant(factura.Cuenta));
        CampoFLA(*cab, "Cuenta")->SetAsString(factura.Cuenta);
        CampoFLA(*cab, "Nombre")->SetValue(CampoFLA(*cuentas, "Titulo")->Value());
        CampoFLA(*cab, "NIF")->SetValue(CampoFLA(*cuentas, "NIF")->Value());
        CampoFLA(*cab, "TipoNIF")->SetValue(CampoFLA(*cuentas, "TipoNIF")->Value());
        CampoFLA(*cab, "Pais")->SetValue(CampoFLA(*cuentas, "Pais")->Value());
        m_formaPago = CampoFLA(*cuentas, "FormaPago")->AsString().trimmed();
        regimen = CampoFLA(*cuentas, "RegimenIVA")->AsInteger();
    }
    // The account's regime decides only when the model led to kind 0. Model kind 0 outside the
    // cash-basis regime with account regime 4 ends as 2; under cash basis the general kind is 7
    // and the account is not consulted.
    if (tipo == 0) tipo = RegimenIVAToTipo(regimen);
    CampoFLA(*cab, "Tipo")->SetAsInteger(tipo);
    CampoFLA(*cab, "Asiento")->SetAsInteger(factura.Numero);
    CampoFLA(*cab, "IRPFPorc")->SetAsCurrency(ultima.IRPFPorc);
    CampoFLA(*cab, "ImporteFactura")->SetAsCurrency(factura.Importe);
    // Tested on the final kind, after the account's regime had its say; other kinds leave the
    // field untouched.
    if (IsTipoAutoliquidado(emitida, tipo)) CampoFLA(*cab, "TipoOperacion349")->SetAsInteger(1);
    else if (IsEntregaIntracomunitaria(emitida, tipo)) CampoFLA(*cab, "TipoOperacion349")->SetAsInteger(2);
    if (!ultima.DescripcionOperacion.isEmpty())
        CampoFLA(*cab, "DescripcionOperacion")->SetAsString(ultima.DescripcionOperacion);
    cab->Post();
    factura.FacturaNumero = CampoFLA(*cab, "Numero")->AsInteger();

    // One base from the line's amount.
    std::unique_ptr<TdcZEVFacturasIVA> bases(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, m_connection));
    bases->AppendRecord();
    CampoFLA(*bases, "Ejercicio")->SetAsInteger(factura.Ejercicio);
    CampoFLA(*bases, "Libro")->SetAsInteger(emitida ? 1 : 0);
    CampoFLA(*bases, "Numero")->SetAsInteger(factura.FacturaNumero);
    CampoFLA(*bases, "Lin")->SetAsInteger(10000);
    Money porcIVA = ultima.PorcIVA, porcRE = ultima.PorcRE;
    Money base = factura.Importe;
    // These kinds carry no VAT on the invoice, so the rates of the last invoice are dropped and
    // the whole amount is the base.
    if (IsTipoImportExport(emitida, tipo) || IsEntregaIntracomunitaria(emitida, tipo) || (!emitida && tipo == 1)) {
        porcIVA = Money();
        porcRE = Money();
    } else if (!IsTipoAutoliquidado(emitida, tipo)) {
        if (!emitida && ultima.PorcDeducible != Money::FromInt(100))
            CampoFLA(*bases, "PorcDeducible")->SetAsCurrency(ultima.PorcDeducible);
        base = BaseDeTotal(factura.Importe, porcIVA, porcRE, masters::RegistroEmpresaActiva().Decimales);
    }
    CampoFLA(*bases, "PorcIVA")->SetAsCurrency(porcIVA);
    CampoFLA(*bases, "PorcRE")->SetAsCurrency(porcRE);
    CampoFLA(*bases, "Base")->SetAsCurrency(base);
    // The quotas derive from the base and rates set just above, so this must come after them and
    // before the post.
    bases->RecalcularCuotas();
    bases->Post();

    if (IsTipoAutoliquidado(emitida, tipo)) TqzClonarIntracomunitario().Execute(*cab);
}

// Run it also for an invoice that already existed, since the user may have edited it in the
// window; the old figures are cleared first so none outlive a deleted invoice.
void TqzFacturaLineaAsiento::Terminar(TFacturaLineaAsiento& factura)
{
    LimpiarCifrasFactura(factura.Cifras);
    if (factura.FacturaNumero == 0) return;
    std::unique_ptr<TdcZEVFacturasCab> cab(CreateDataComponent<TdcZEVFacturasCab>(nullptr, m_connection));
    cab->SetEmitidas(factura.Emitida);
    if (!cab->SelectByPK(ClaveFLA(factura.Ejercicio, factura.Emitida, factura.FacturaNumero))) {
        // Gone while the window was open: no invoice.
        factura.FacturaNumero = 0;
        return;
    }
    // The kind is read from the stored header and not remembered from Preparar, because it may
    // have been changed in the window.
    if (IsTipoAutoliquidado(factura.Emitida, CampoFLA(*cab, "Tipo")->AsInteger()))
        TqzClonarIntracomunitario().Execute(*cab);
    factura.Cifras = CifrasFactura(*m_connection, factura.Ejercicio, factura.Emitida, factura.FacturaNumero);
}

} // namespace tax
