/*
 * Holds the rules of one invoice of the VAT books while it is edited, saved, checked and deleted.
 * The constructor hangs handlers on the header's fields and on its insert, so typing a date,
 * account, kind or tax number updates related fields and may update the account's record. The
 * amounts come from sums over the stored base, cash-basis and bill rows, found by the key of the
 * current header. The checks either raise, to stop an operation, or gather their findings in a
 * text. A new invoice carries Numero 0 until its insert, where the real number is taken.
 */
#include "tax/pcFacturaLibroIVA.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/qmZEV.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmEfectos.h"
#include "tax/qzFacturaLineaAsiento.h"

namespace tax {

using namespace accounting;

// The account's RegimenIVA that corresponds to a kind of invoice. -1 means that the kind has no
// equivalent, and the Tipo handler then leaves the account alone.
int TipoToRegimenIVA(bool /*emitidas*/, int tipo)
{
    switch (tipo) {
    case 0: return 0;
    case 2: return 4;
    case 3: return 5;
    case 7: return 7;
    default: return -1;
    }
}

// Starts from four decimals and removes at most two closing zeros, so at least two decimals stay:
// 12.5000 is shown as 12.50 and 12.3450 as 12.345. Zero gives a single space.
QString FormatoImporteLibro(Money importe)
{
    if (importe.IsZero()) return QStringLiteral(" ");
    QString texto = importe.Format(4, true);
    for (int i = 0; i < 2 && texto.endsWith(u'0'); ++i) texto.chop(1);
    return texto;
}

// Rejects only the group of the opposite book: supplier accounts for issued invoices, customer
// accounts for received ones. Any other account passes, and a blank one does not.
bool IsCuentaDelLibro(bool emitidas, const QString& cuenta)
{
    if (cuenta.trimmed().isEmpty()) return false;
    return emitidas ? !IsCuentaProveedor(cuenta) : !IsCuentaCliente(cuenta);
}

// Proposes a base worked back from the total. There is no proposal when the invoice has two or
// more lines, as the total cannot be assigned to one of them, when the amount or the VAT rate is
// zero, or for kind 2.
std::optional<Money> BaseDesdeImporte(int lineas, Money importe, Money porcIVA, Money porcRE, int tipo, int decimales)
{
    if (lineas >= 2 || importe.IsZero() || porcIVA.IsZero() || tipo == 2) return std::nullopt;
    return BaseDeTotal(importe, porcIVA, porcRE, decimales);
}

// True when the deductible quota differs in any way from VAT plus surcharge, above as well as
// below.
bool CuotaDeducibleParcial(Money cuotaDeducible, Money cuotaIVA, Money cuotaRE)
{
    return cuotaDeducible != cuotaIVA + cuotaRE;
}

bool PorcDeducibleParcial(Money porcDeducible) { return porcDeducible != Money::FromInt(100); }

// Splits a payment into base and quota in proportion to the invoice total, without exceeding what
// is still unpaid. For an invoice of 1210 with bases 1000 and quotas 210, a payment of 605 is 50 %
// and gives 500 and 105.
TRepartoCajaLibro RepartirImporteCaja(Money importe, Money importeFactura, const TSumaBasesLibro& bases,
                                      const TSumaIVACajaLibro& pagado, int decimales)
{
    TRepartoCajaLibro r;
    // The zero test on the invoice protects the division below. The result is then a split of
    // zeros, as it is when no quota is left to pay.
    if (importe.IsZero() || importeFactura.IsZero()) return r;
    const Money pendienteIVA = bases.Cuotas - pagado.IVA;
    if (pendienteIVA.IsZero()) return r;
    const Money pendienteBase = bases.Bases - pagado.Base;
    // The limits compare sizes without sign, so the same code serves invoices and payments with
    // negative amounts.
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    // The payment's share of the invoice as a percentage (four decimals),
    // then of the bases and of the quotas.
    const Money porcentaje = importe * Money::FromInt(100) / importeFactura;
    const auto parte = [&](Money total) { return RoundCurr(decimales, total * porcentaje / 100); };
    r.Base = parte(bases.Bases);
    // With 800 of the 1000 already paid, a share of 500 is cut to the remaining 200; the quota is
    // limited in the same way on its own.
    if (abs(r.Base) > abs(pendienteBase)) r.Base = pendienteBase;
    r.IVA = parte(bases.Cuotas);
    if (abs(r.IVA) > abs(pendienteIVA)) r.IVA = pendienteIVA;
    return r;
}

namespace {

const QString kFLEmpresa = QStringLiteral("EMPRESA");

TField* CampoFL(const TdcZEVFacturasCab* cab, const char* name) { return cab->FieldByName(QString::fromLatin1(name)); }

// The parameter names are those of kFLDonde, so the two are used together. The book comes from the
// dataset's own side (1 issued, 0 received) and the company from the session.
QHash<QString, Variant> ClaveFL(const TdcZEVFacturasCab* cab)
{
    return {{kFLEmpresa, Variant(CurrentCompany())},
            {QStringLiteral("EJERCICIO"), CampoFL(cab, "Ejercicio")->Value()},
            {QStringLiteral("LIBRO"), Variant(cab->Emitidas() ? 1 : 0)},
            {QStringLiteral("NUMERO"), CampoFL(cab, "Numero")->Value()}};
}

const QString kFLDonde = QStringLiteral(" WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO "
                                        "AND Numero = :NUMERO");

// In SQL a sum over no rows is NULL, so an empty value is read as zero.
Money DineroFL(const Variant& v) { return v.IsEmpty() ? Money() : v.ToMoney(); }

} // namespace

TpcFacturaLibroIVA::TpcFacturaLibroIVA(TdcZEVFacturasCab* cab)
    : m_cab(cab), m_connection(cab->Connection()),
      m_ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, cab->Connection())),
      m_buscarEjercicio(std::make_unique<TNURBuscarEjercicio>(nullptr, cab->Connection())),
      m_cuentas(CreateDataComponent<TdcZEVCuentas>(nullptr, cab->Connection()))
{
    // A header written with Numero 0 takes the year's next number of its
    // book in the transaction of its insert.
    m_cab->Query()->InsertBracket = [this](TRowValues& values, const std::function<void()>& insert) {
        // The row is passed as a list of values, so the fields are located by index. The number is
        // written into that list before insert() runs, which is how the stored row gets it.
        const int indiceNumero = CampoFL(m_cab, "Numero")->Index();
        const int indiceEjercicio = CampoFL(m_cab, "Ejercicio")->Index();
        RunInTransaction(*m_connection, [&] {
            // An invoice that already brings a number keeps it, and the year's counter is not
            // touched.
            if (values[indiceNumero].IsEmpty() || values[indiceNumero].ToInt() == 0) {
                m_ejercicios->SelectByPKOrRaise(Variant(values[indiceEjercicio].ToInt()));
                // Each book has its own counter in the year's row, which must be the current one
                // of m_ejercicios; that is why the row is selected just before.
                values[indiceNumero] = Variant(m_cab->Emitidas() ? m_ejercicios->NextNumeroFacturaVenta()
                                                                 : m_ejercicios->NextNumeroFacturaCompra());
            }
            insert();
        });
    };
    // Retention amount from its base and rate, with empty fields taken as zero: 1000 at 15 gives
    // 150. It runs when either field changes and overwrites an amount typed by hand.
    const auto irpf = [this](TField*) {
        const auto m = [this](const char* name) {
            const TField* f = CampoFL(m_cab, name);
            return f->IsNull() ? Money() : f->AsCurrency();
        };
        CampoFL(m_cab, "IRPFImporte")
            ->SetAsCurrency(RoundCurr(masters::RegistroEmpresaActiva().Decimales, m("IRPFBase") * m("IRPFPorc") / 100));
    };
    CampoFL(m_cab, "IRPFBase")->OnChange = irpf;
    CampoFL(m_cab, "IRPFPorc")->OnChange = irpf;
    // The date as it was when the row was reached or last changed.
    const auto recordar = [this](TDataSet*) { m_fechaAnterior = CampoFL(m_cab, "Fecha")->AsDateTime().date(); };
    m_cab->Query()->AfterScroll = recordar;
    m_cab->Query()->AfterOpen = recordar;
    // FechaEmision follows Fecha as long as the user has not set it apart. If both are 3 May and
    // Fecha changes to 5 May, both become 5 May; an emission date of 1 May would stay.
    CampoFL(m_cab, "Fecha")->OnChange = [this](TField* fecha) {
        TField* emision = CampoFL(m_cab, "FechaEmision");
        if (emision->IsNull() || emision->AsDateTime().date() == m_fechaAnterior)
            emision->SetValue(fecha->Value());
        // Updated last, because the comparison above needs the date from before this change.
        m_fechaAnterior = fecha->AsDateTime().date();
    };
    EnlazarCampos();
}

// Leaves m_cuentas on the account found, and the handlers go on to read and edit that row. The
// result must be tested first, since a blank or unknown code gives false.
bool TpcFacturaLibroIVA::LeerCuenta(const QString& cuenta) const
{
    return !cuenta.trimmed().isEmpty() && m_cuentas->SelectByPK(Variant(cuenta.trimmed()));
}

void TpcFacturaLibroIVA::EnlazarCampos()
{
    const auto texto = [](const TField* f) { return f->IsNull() ? QString() : f->AsString().trimmed(); };
    // The book date: the declared period, then the fiscal year of the date.
    CampoFL(m_cab, "Fecha")->OnValidate = [this](TField* fecha) {
        // The closed period is checked even while Creando is set or the date is blank; only the
        // fiscal year check is skipped then.
        m_cab->ComprobarPeriodoCerrado();
        if (Creando || fecha->IsNull()) return;
        const QDateTime dia = fecha->AsDateTime();
        const int ejercicio = CampoFL(m_cab, "Ejercicio")->AsInteger();
        // The invoice's own year rules once it has one. With 0, the year is looked up from the
        // date typed.
        m_ejercicios->ComprobarFechaEjercicio(ejercicio != 0 ? ejercicio : m_buscarEjercicio->Buscar(true, dia), dia.date());
    };

    // The account: typed with a dot it is expanded; a blank one is none.
    TField* cuenta = CampoFL(m_cab, "Cuenta");
    // A blank text is stored as null, so the later handlers see no account.
    cuenta->OnSetText = [](TField* f, const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty()) f->SetValue(Variant::Null());
        else f->SetAsString(masters::ExpandirSubcuenta(t));
    };
    cuenta->OnValidate = [this, texto](TField* f) {
        const QString c = texto(f);
        // Creando turns off the questions and checks of the handlers, for an invoice filled by
        // code and not by a user.
        if (Creando || c.isEmpty()) return;
        if (!masters::IsSubcuenta(c)) throw EStop(QStringLiteral("Cuenta Incorrecta"));
        // An account of the other group is allowed if the user confirms it. A refusal raises
        // EAbort with no text, as the user has already been asked.
        if (!IsCuentaDelLibro(m_cab->Emitidas(), c) &&
            !ConfirmYesNo(QStringLiteral("La Cuenta: ") + c + QStringLiteral(" no pertenece al grupo previsto para facturas de ") +
                              (m_cab->Emitidas() ? QStringLiteral("Emitida") : QStringLiteral("Recibida")) +
                              QStringLiteral(". ¿Confirma la Cuenta?"),
                          QString(), 2))
            throw EAbort(QString());
    };
    cuenta->OnChange = [this, texto](TField* f) {
        const QString c = texto(f);
        if (c.isEmpty()) return;
        // The account must exist, otherwise the change ends in an exception before any field is
        // filled.
        m_cuentas->SelectByPKOrRaise(Variant(c));
        const auto de = [this](const char* n) { return m_cuentas->FieldByName(QString::fromLatin1(n))->Value(); };
        // The account's own identification: its number asks nothing.
        m_llenandoCuenta = true;
        // Clears the flag when the handler is left, also by an exception in one of the
        // assignments. A flag left on would silence the NIF checks from then on.
        struct TFin {
            bool& b;
            ~TFin() { b = false; }
        } fin{m_llenandoCuenta};
        CampoFL(m_cab, "Nombre")->SetValue(de("Titulo"));
        CampoFL(m_cab, "TipoNIF")->SetValue(de("TipoNIF"));
        CampoFL(m_cab, "Pais")->SetValue(de("Pais"));
        // This assignment runs the NIF handlers. With m_llenandoCuenta set they neither ask about
        // the number nor offer to write it back to the account it comes from.
        CampoFL(m_cab, "NIF")->SetValue(de("NIF"));
        m_formaPagoCuenta = m_cuentas->FieldByName(QStringLiteral("FormaPago"))->AsString().trimmed();
    };

    // The kind: a linked invoice keeps to the kinds of its twin.
    TField* tipo = CampoFL(m_cab, "Tipo");
    // Only an invoice with NumeroVinculado is restricted. The issued side cannot change its kind
    // at all, and the received side can only move between kinds 2 and 9.
    tipo->OnValidate = [this](TField* f) {
        if (Creando || CampoFL(m_cab, "NumeroVinculado")->AsInteger() == 0) return;
        if (m_cab->Emitidas())
            throw EStop(QStringLiteral("No es posible cambiar a este tipo de IVA porque la factura esta vinculada con el "
                                       "Libro de IVA Soportado"));
        const int nuevo = f->AsInteger();
        if (nuevo != 2 && nuevo != 9)
            throw EStop(QStringLiteral("No es posible cambiar a este tipo de IVA porque la factura esta vinculada con el "
                                       "Libro de IVA Repercutido"));
    };
    tipo->OnChange = [this, texto](TField* f) {
        if (Creando) return;
        // The SII keys depend on the kind, so those chosen for the previous one are emptied and
        // have to be decided again.
        for (const char* n : {"SII_TipoFactura", "SII_ClaveRegimen", "SII_TipoNoExenta", "SII_CausaExencion"})
            CampoFL(m_cab, n)->SetValue(Variant::Null());
        const QString c = texto(CampoFL(m_cab, "Cuenta"));
        const int regimen = TipoToRegimenIVA(m_cab->Emitidas(), f->AsInteger());
        // LeerCuenta also positions m_cuentas for the lines below, so it has to run before the
        // account's field is read.
        if (regimen < 0 || !LeerCuenta(c)) return;
        TField* actual = m_cuentas->FieldByName(QStringLiteral("RegimenIVA"));
        // No question when the account already has that regime: kind 3 corresponds to 5, and an
        // account with 5 is left as it is.
        if (!actual->IsNull() && actual->AsInteger() == regimen) return;
        if (!WarningYesNo(QStringLiteral("¿Desea guardar el Tipo de IVA: \"") +
                              GetOptionText(f->AsInteger(), f->DisplayFormat()) + QStringLiteral("\" a la Cuenta: ") + c,
                          QString(), 2))
            return;
        // The account is posted here and not with the invoice, so cancelling the invoice
        // afterwards does not restore the old regime.
        m_cuentas->Edit();
        actual->SetAsInteger(regimen);
        m_cuentas->Post();
    };

    // The tax number: kept bare when the country's check knows it.
    TField* nif = CampoFL(m_cab, "NIF");
    // The text is trimmed and put in capitals. Separators are removed only when the number is
    // valid for its kind and country; otherwise it stays as typed, so that the user sees in the
    // warning what was entered.
    nif->OnSetText = [this](TField* f, const QString& text) {
        const QString t = text.trimmed().toUpper();
        if (!Creando && !t.isEmpty() &&
            ValidarNIFPais(CampoFL(m_cab, "TipoNIF")->AsInteger(), CampoFL(m_cab, "Pais")->AsString().trimmed(), t))
            f->SetAsString(StripToAlphanumeric(t));
        else
            f->SetAsString(t);
    };
    nif->OnValidate = [this, texto](TField* f) {
        const QString n = texto(f);
        // A blank number is accepted here, and so is one copied from the account.
        if (Creando || m_llenandoCuenta || n.isEmpty()) return;
        // An unrecognised number is a matter for confirmation and not an error, so the user can
        // keep it.
        if (!ValidarNIFPais(CampoFL(m_cab, "TipoNIF")->AsInteger(), CampoFL(m_cab, "Pais")->AsString().trimmed(), n))
            ConfirmFieldWarning(f, n + QStringLiteral(" no reconocido\r\n¿Confirma que es correcto?"), 2);
    };
    // Offers to carry a corrected number to the account. Nothing is asked if the account has no
    // number or already has this one, so an empty NIF in the account is not filled from here.
    nif->OnChange = [this, texto](TField* f) {
        const QString n = texto(f);
        if (Creando || m_llenandoCuenta || n.isEmpty() || !LeerCuenta(texto(CampoFL(m_cab, "Cuenta")))) return;
        TField* suyo = m_cuentas->FieldByName(QStringLiteral("NIF"));
        if (texto(suyo).isEmpty() || texto(suyo) == n) return;
        if (!ConfirmYesNo(QStringLiteral("Este NIF no corresponde con el de la ficha contable. \r\n¿Desea actualizar la "
                                         "ficha con este nuevo NIF?")))
            return;
        m_cuentas->Edit();
        suyo->SetAsString(n);
        m_cuentas->Post();
    };
}

bool TpcFacturaLibroIVA::ExisteNumero(int numero) const
{
    // Asks the database directly, so the current row of m_cab is not moved. The year and the book
    // are those of the current header; only the number is the caller's.
    return !KxPreparedRows(*m_connection,
                           QStringLiteral("SELECT Numero FROM ZEVFacturasCab WHERE Empresa = :EMPRESA AND Ejercicio = "
                                          ":EJERCICIO AND Libro = :LIBRO AND Numero = :NUMERO"),
                           {{kFLEmpresa, Variant(CurrentCompany())},
                            {QStringLiteral("EJERCICIO"), CampoFL(m_cab, "Ejercicio")->Value()},
                            {QStringLiteral("LIBRO"), Variant(m_cab->Emitidas() ? 1 : 0)},
                            {QStringLiteral("NUMERO"), Variant(numero)}})
                .isEmpty();
}

void TpcFacturaLibroIVA::ComprobarFechaEjercicio() const
{
    const int ejercicio = CampoFL(m_cab, "Ejercicio")->AsInteger();
    // With year 0 there is nothing to compare yet: AsignarNumero derives the year from the date.
    if (ejercicio != 0) m_ejercicios->ComprobarFechaEjercicio(ejercicio, CampoFL(m_cab, "Fecha")->AsDateTime().date());
}

TpcFacturaLibroIVA::~TpcFacturaLibroIVA()
{
    // The insert handler captures this object, so it is taken off the query before the object
    // disappears; a later insert would otherwise call into freed memory.
    if (m_cab && m_cab->Query()) m_cab->Query()->InsertBracket = nullptr;
}

// Sets the year and leaves Numero at 0 on purpose. The real number is taken by the InsertBracket
// set in the constructor, so an invoice given up before its insert uses none.
void TpcFacturaLibroIVA::AsignarNumero()
{
    TField* ejercicio = CampoFL(m_cab, "Ejercicio");
    if (ejercicio->AsInteger() == 0)
        ejercicio->SetAsInteger(m_buscarEjercicio->Buscar(true, CampoFL(m_cab, "Fecha")->AsDateTime()));
    // The year's row must exist before anything is written.
    m_ejercicios->SelectByPKOrRaise(Variant(ejercicio->AsInteger()));
    if (CampoFL(m_cab, "Numero")->IsNull()) CampoFL(m_cab, "Numero")->SetAsInteger(0);
}

// Sums the stored base lines of the current invoice, so a line still being edited and not yet
// posted does not count. Cuotas joins the VAT and the surcharge, while the deductible part is kept
// apart.
TSumaBasesLibro TpcFacturaLibroIVA::SumarBases() const
{
    const TkxDialect& d = m_connection->Dialect();
    const QList<VariantList> filas = KxPreparedRows(
        *m_connection,
        QStringLiteral("SELECT %1, %2, %3, %4 FROM ZEVFacturasIVA")
                .arg(d.SumMoney(QStringLiteral("Base")), d.SumMoney(QStringLiteral("CuotaIVA")),
                     d.SumMoney(QStringLiteral("CuotaRE")), d.SumMoney(QStringLiteral("CuotaDeducible"))) +
            kFLDonde,
        ClaveFL(m_cab));
    TSumaBasesLibro s;
    if (filas.isEmpty()) return s;
    s.Bases = DineroFL(filas[0][0]);
    s.Cuotas = DineroFL(filas[0][1]) + DineroFL(filas[0][2]);
    s.Deducible = DineroFL(filas[0][3]);
    return s;
}

// The same reading for the cash-basis movements. Together with SumarBases it tells what is still
// to be paid.
TSumaIVACajaLibro TpcFacturaLibroIVA::SumarIVACaja() const
{
    const TkxDialect& d = m_connection->Dialect();
    const QList<VariantList> filas = KxPreparedRows(
        *m_connection,
        QStringLiteral("SELECT %1, %2 FROM ZEVFacturasIVACaja").arg(d.SumMoney(QStringLiteral("Base")),
                                                                     d.SumMoney(QStringLiteral("IVA"))) +
            kFLDonde,
        ClaveFL(m_cab));
    TSumaIVACajaLibro s;
    if (filas.isEmpty()) return s;
    s.Base = DineroFL(filas[0][0]);
    s.IVA = DineroFL(filas[0][1]);
    return s;
}

// Adds the outstanding amounts of the bills that carry the invoice's year and number, on the
// collection side for issued invoices and on the payment side for received ones.
TTotalCarteraLibro TpcFacturaLibroIVA::GetTotalCartera() const
{
    const portfolio::TCartera cartera = m_cab->Emitidas() ? portfolio::TCartera::Cobro : portfolio::TCartera::Pago;
    const QList<VariantList> filas = KxPreparedRows(
        *m_connection,
        QStringLiteral("SELECT ImportePdte, Documento FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = :CARTERA "
                       "AND FraContableEjercicio = :EJERCICIO AND FraContableNumero = :NUMERO ORDER BY FechaVto"),
        {{kFLEmpresa, Variant(CurrentCompany())},
         {QStringLiteral("CARTERA"), Variant(static_cast<int>(cartera))},
         {QStringLiteral("EJERCICIO"), CampoFL(m_cab, "Ejercicio")->Value()},
         {QStringLiteral("NUMERO"), CampoFL(m_cab, "Numero")->Value()}});
    TTotalCarteraLibro t;
    const QString documento = CampoFL(m_cab, "Documento")->AsString().trimmed();
    for (const VariantList& f : filas) {
        t.Total += DineroFL(f[0]);
        // One bill with another document is enough to clear the mark. Outer spaces are ignored on
        // both sides.
        if (f[1].ToString().trimmed() != documento) t.DocumentosIguales = false;
    }
    return t;
}

// The total the invoice should have according to its parts. Retention and prompt payment discount
// subtract, the rest adds: bases 1000, quotas 210 and a retention of 150 give 1060.
Money TpcFacturaLibroIVA::GetTotalCalculado() const
{
    const TSumaBasesLibro s = SumarBases();
    const auto m = [this](const char* name) {
        const TField* f = CampoFL(m_cab, name);
        return f->IsNull() ? Money() : f->AsCurrency();
    };
    return s.Bases + s.Cuotas - m("IRPFImporte") + m("Suplidos") + m("FinanciacionImporte") - m("PPagoImporte") +
           m("OtrosImpuestos");
}

// Supplies the current invoice's figures to the function of the same name. The tax:: prefix is
// needed because this method hides the free function inside the class.
TRepartoCajaLibro TpcFacturaLibroIVA::RepartirImporteCaja(Money importe) const
{
    const TField* total = CampoFL(m_cab, "ImporteFactura");
    return tax::RepartirImporteCaja(importe, total->IsNull() ? Money() : total->AsCurrency(), SumarBases(),
                                    SumarIVACaja(), masters::RegistroEmpresaActiva().Decimales);
}

// Decides whether editing may begin. An invoice pending cancellation or already cancelled is
// refused, a registered one asks first, and the other states pass without a question.
void TpcFacturaLibroIVA::ComprobarModificarSII() const
{
    if (!m_cab->RegistradaEnSII()) return;
    const int estado = CampoFL(m_cab, "SII_Estado")->AsInteger();
    if (estado == static_cast<int>(TEstadoSII::PendienteAnular))
        throw EStop(QStringLiteral("Registro pendiente de Anular en el sistema SII."));
    if (estado == static_cast<int>(TEstadoSII::Registrado)) {
        if (CampoFL(m_cab, "SII_Anulado")->AsInteger() == 1)
            throw EStop(QStringLiteral("Registro Anulado en el sistema SII."));
        if (!WarningYesNo(QStringLiteral("Esta factura esta registrada en el Sistema de SII. ¿Confirma la Modificación?"),
                          QString(), 2))
            throw EAbort(QString());
    }
}

// Runs before the header is posted. The SII part applies to every save, while the mandatory fields
// and the numbering apply only with `numerar`.
void TpcFacturaLibroIVA::AntesDeGrabar(bool numerar)
{
    if (m_cab->RegistradaEnSII()) {
        TField* estado = CampoFL(m_cab, "SII_Estado");
        if (CampoFL(m_cab, "SII_Anulado")->AsInteger() == 1 ||
            estado->AsInteger() == static_cast<int>(TEstadoSII::PendienteAnular))
            throw EStop(QStringLiteral("Registro Anulado en el sistema SII"));
        if (estado->AsInteger() == static_cast<int>(TEstadoSII::Registrado))
            estado->SetAsInteger(static_cast<int>(TEstadoSII::PendienteModificar));
    }
    if (!numerar) return;
    for (const char* campo : {"Documento", "Nombre"})
        if (CampoFL(m_cab, campo)->AsString().trimmed().isEmpty())
            RaiseFieldError(CampoFL(m_cab, campo), QStringLiteral("No puede quedarse sin rellenar."),
                            CampoFL(m_cab, "Numero"));
    // Only a new row without a number gets one, so editing an existing invoice does not renumber
    // it.
    if (m_cab->GetState() == TDataSetState::Insert && CampoFL(m_cab, "Numero")->AsInteger() == 0) AsignarNumero();
}

// Raises at the first obstacle and changes nothing: first the SII state, then the linked entry,
// the fiscal year and the closed period.
void TpcFacturaLibroIVA::ComprobarBorrar() const
{
    m_cab->ComprobarBorrarSII();
    const int asiento = CampoFL(m_cab, "Asiento")->AsInteger();
    const int ejercicio = CampoFL(m_cab, "Ejercicio")->AsInteger();
    // The stored entry number alone does not block the deletion. The entry must still exist in the
    // year of the invoice, so one already deleted leaves the invoice free.
    if (asiento != 0) {
        const QList<VariantList> existe = KxPreparedRows(
            *m_connection,
            QStringLiteral("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO "
                           "AND Numero = :NUMERO"),
            {{kFLEmpresa, Variant(CurrentCompany())},
             {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
             {QStringLiteral("NUMERO"), Variant(asiento)}});
        if (!existe.isEmpty())
            throw EStop(QStringLiteral("No es posible borrar este registro porque esta vinculado con el asiento ") +
                        QString::number(asiento));
    }
    ComprobarFechaEjercicio();
    m_cab->ComprobarPeriodoCerrado();
}

// Either condition is enough: the cancelled mark, or an Estado of 2 or more.
void TpcFacturaLibroIVA::ComprobarEfectoModificable(const TDataSet& efecto)
{
    if (efecto.FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1 ||
        efecto.FieldByName(QStringLiteral("Estado"))->AsInteger() >= 2)
        throw EStop(QStringLiteral("Efecto Cancelado o Remesado"));
}

void TpcFacturaLibroIVA::ComprobarCriterioCaja() const
{
    if (!m_cab->EsCriterioCaja()) throw EStop(QStringLiteral("No es una factura con Regimen de Criterio IVA de Caja"));
}

// Checks one cash-basis movement against the current invoice and raises at the first fault. The
// line's number goes with each field error to identify the row.
void TpcFacturaLibroIVA::ComprobarLineaCaja(TDataSet& caja) const
{
    const auto campo = [&caja](const char* name) { return caja.FieldByName(QString::fromLatin1(name)); };
    const TField* clave = campo("Numero");
    const QDate emision = CampoFL(m_cab, "FechaEmision")->AsDateTime().date();
    const QDate fecha = campo("Fecha")->AsDateTime().date();
    if (emision.isValid()) {
        // The last day accepted is 31 December of the year after the emission: an invoice issued
        // on 15/03/2023 admits movements from that day to 31/12/2024, both included. Without a
        // valid emission date neither limit is checked.
        const QDate limite(emision.year() + 1, 12, 31);
        if (fecha > limite)
            RaiseFieldError(campo("Fecha"),
                            QStringLiteral("La Fecha del registro del IVA de Caja no puede ser superior a ") +
                                FormatDateTime(FormatSettings().ShortDateFormat, QDateTime(limite, QTime(0, 0))),
                            clave);
        if (fecha < emision)
            RaiseFieldError(campo("Fecha"),
                            QStringLiteral("La Fecha del registro del IVA de Caja no puede ser inferior a la Fecha de Emisión"),
                            clave);
    }
    const auto dinero = [&campo](const char* name) {
        const TField* f = campo(name);
        return f->IsNull() ? Money() : f->AsCurrency();
    };
    if (dinero("IVA").IsZero()) RaiseFieldError(campo("IVA"), QStringLiteral("No puede ser 0"), clave);
    if (dinero("Importe").IsZero()) RaiseFieldError(campo("Importe"), QStringLiteral("No puede ser 0"), clave);
    if (campo("Medio")->IsNull())
        RaiseFieldError(campo("Medio"), QStringLiteral("No puede quedarse sin rellenar."), clave);
    // Medio 0 is the one that needs an IBAN. The null test goes first, as an empty Medio must be
    // reported as missing and not taken for 0.
    if (campo("Medio")->AsInteger() == 0 && campo("IBAN")->AsString().trimmed().isEmpty())
        RaiseFieldError(campo("IBAN"), QStringLiteral("No puede quedarse sin rellenar."), clave);
    // Quota and amount must have the same sign. Neither can be zero at this point, so comparing
    // whether each is negative is enough.
    if ((dinero("IVA") < Money()) != (dinero("Importe") < Money()))
        throw EStop(QStringLiteral("Los importes introducidos no son correctos"));
}

// Gathers all the findings instead of stopping at the first one, and returns an empty text when
// there are none. It neither raises nor writes, so the caller decides what to do with them.
QString TpcFacturaLibroIVA::ComprobarFactura(bool creadaAqui) const
{
    QStringList lineas;
    const bool emitida = m_cab->Emitidas();
    const int tipo = CampoFL(m_cab, "Tipo")->AsInteger();
    const TField* total = CampoFL(m_cab, "ImporteFactura");
    const Money importe = total->IsNull() ? Money() : total->AsCurrency();
    // Both sums are read once and shared by the checks below.
    const TSumaBasesLibro bases = SumarBases();
    const TSumaIVACajaLibro caja = SumarIVACaja();

    // 1. The total against its parts.
    if (IsTipoConTotalCuadrado(tipo) && !total->IsNull()) {
        // A total left empty is not compared. A total of 1210 against parts of 1200 is reported
        // with a difference of 10.00.
        const Money calculado = GetTotalCalculado();
        if (importe != calculado)
            lineas << QStringLiteral("El Total de la Factura no Cuadra con los Importes Introducidos (Diferencia: ") +
                          FormatoImporteLibro(importe - calculado) + u')';
    }
    // 2. The cash-basis payments against the invoice.
    if (tipo == kTipoFacturaCriterioCaja) {
        // Going over the invoice is reported, paying less is not, since the rest may still be
        // pending. Quota and base are compared separately and can each give a line.
        if (!caja.IVA.IsZero() && caja.IVA > bases.Cuotas)
            lineas << QStringLiteral("El Total de las Cuotas del IVA es Inferior al Total del IVA Caja (Diferencia: ") +
                          FormatoImporteLibro(bases.Cuotas - caja.IVA) + u')';
        if (!caja.Base.IsZero() && caja.Base > bases.Bases)
            lineas << QStringLiteral("El Total de la Factura es Inferior al Total de los Importes IVA Caja (Diferencia: ") +
                          FormatoImporteLibro(bases.Bases - caja.Base) + u')';
    } else if (!caja.IVA.IsZero()) {
        lineas << QStringLiteral("Solo las facturas en Regimen Criterio IVA de Caja pueden registrar movimientos en "
                                 "\"Cobros/Pagos IVA Caja\"");
    }
    // 3. The deductible quota.
    if (emitida && !bases.Deducible.IsZero())
        lineas << QStringLiteral("Las Facturas Emitidas no pueden Tener Cuota Deducible");
    else if (!emitida && tipo == 1 && !bases.Deducible.IsZero())
        lineas << QStringLiteral("Las Facturas de Tipo \"No Deducible\" la cuota Cuota Deducible debe ser zero.");
    // 4 and 5. The bills.
    if (tipo == kTipoFacturaCriterioCaja || creadaAqui) {
        // The bills are read only when one of the two checks needs them, which saves a query for
        // the other invoices.
        const TTotalCarteraLibro cartera = GetTotalCartera();
        // A cash-basis invoice must match its bills exactly, so having no bills is also a
        // difference.
        if (tipo == kTipoFacturaCriterioCaja && importe != cartera.Total)
            lineas << QStringLiteral("En las Facturas con Regimen Criterio de IVA de Caja es Necesario que el Total de la "
                                     "Factura sea igual el Total en Cartera ");
        if (creadaAqui) {
            // For an invoice created here a bill total of zero is accepted, as it may have no
            // bills; only a total that exists and differs is reported.
            if (!cartera.Total.IsZero() && cartera.Total != importe)
                lineas << QStringLiteral("El Total de la Factura no coincide con el Total en la Cartera (Diferencia: ") +
                              FormatoImporteLibro(importe - cartera.Total) + u')';
            if (!cartera.DocumentosIguales)
                lineas << QStringLiteral("El Número de Documento de la Factura no coincide con el de la Cartera ");
        }
    }
    // 6. The description the SII asks for.
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    const QDate fecha = CampoFL(m_cab, "Fecha")->AsDateTime().date();
    // The description is required from the SII start date on. If the company is active but has no
    // start date, it is required whatever the invoice's date.
    if (empresa.SII_Activo && CampoFL(m_cab, "DescripcionOperacion")->AsString().trimmed().isEmpty() &&
        (!empresa.SII_FechaInicio.isValid() || fecha >= empresa.SII_FechaInicio))
        lineas << QStringLiteral("Debe rellenar el campo \"Descripción Operación\"");

    QString texto;
    // Each finding becomes a line of its own with a dash in front, and the last one also ends in a
    // line break.
    for (const QString& l : lineas) texto += QStringLiteral("- ") + l + QStringLiteral("\r\n");
    return texto;
}

} // namespace tax
