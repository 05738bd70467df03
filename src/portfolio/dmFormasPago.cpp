/*
 * Defines the payment-method and bill-type tables as data components: each names its table and
 * decorates its fields with captions, formats and lookups, and payment methods also get defaults
 * and a check before posting. The lookup lists build those same components through factories,
 * while the payment-method fields name the lists as their lookup classes, so the two kinds of
 * class refer to each other. A separate function returns the starting rows of a new company, in
 * which payment methods name bill types by code.
 */
#include "portfolio/dmFormasPago.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

namespace {

// The key of both tables: required, a code, typed only in a new row.
void DefineCodeAndDescription(TkxDataComponent* dc)
{
    auto* codigo = dc->Decorate<TkxStringField>("Codigo", QStringLiteral("Código"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->SetIsCode(true);
    codigo->GetAnnex()->InputKind = 2;
    dc->Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
}

} // namespace

const QStringList& OpcionesEquivalenciaEDI()
{
    // Built on the first call and kept until the program ends, so the reference returned stays
    // good for callers that hold on to it.
    static const QStringList options{
        QStringLiteral("42  - Pago a Cuenta Bancaria"),     QStringLiteral("2   - Pago a Cuenta Bancaria"),
        QStringLiteral("14E - Pago Mediante Giro Bancario"), QStringLiteral("10  - En Efectivo"),
        QStringLiteral("20  - Cheque"),                      QStringLiteral("60  - Pagaré"),
    };
    return options;
}

// ------------------------------------------------------------ payment methods

void TdcFormasPago::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("FormasPago"));
}

void TdcFormasPago::DefineFields()
{
    SetCaption(QStringLiteral("Formas de Pago"));
    DefineCodeAndDescription(this);
    Decorate<TkxSmallintField>("NumeroPlazos", QStringLiteral("Número Plazos"));
    // Days to the first bill and between bills.
    for (auto* f : {Decorate<TkxSmallintField>("PrimerPlazo", QStringLiteral("1er. Plazo")),
                    Decorate<TkxSmallintField>("RestoPlazos", QStringLiteral("Resto Plazos"))}) {
        f->SetDisplayFormat(QStringLiteral("#,###;;"));
        f->SetEditFormat(QStringLiteral("#"));
    }
    auto* tipo = Decorate<TkxStringField>("TipoEfecto", QStringLiteral("Tipo Efecto"));
    // The value is the code of a TiposEfecto row, picked from that list. NullIfBlank is set here
    // and on SiMinimoCambiarPor, the two fields that name a row of these tables; the starting rows
    // likewise give null, not empty text, where there is no such row.
    tipo->GetAnnex()->LookupListClass = LookUpListClassOf<TluTiposEfecto>();
    tipo->GetAnnex()->NullIfBlank = true;
    auto* financiacion = Decorate<TkxBCDField>("Financiacion", QStringLiteral("% P.Pago / Financiación"));
    financiacion->SetDisplayFormat(QStringLiteral("#0.00 %;;#"));
    financiacion->SetEditFormat(QStringLiteral("##.##"));
    Decorate<TkxBCDField>("ImporteMinimo", QStringLiteral("Importe Mínimo"));
    auto* cambiar = Decorate<TkxStringField>("SiMinimoCambiarPor", QStringLiteral("Si Mínimo Cambiar Por"));
    cambiar->GetAnnex()->LookupListClass = LookUpListClassOf<TluFormasPago>();
    cambiar->GetAnnex()->NullIfBlank = true;
    auto* contrapartida = Decorate<TkxStringField>("Contrapartida", QStringLiteral("Contrapartida Asiento"));
    contrapartida->GetAnnex()->SetIsCode(true);
    contrapartida->GetAnnex()->LookupModule = QStringLiteral("TqzZEV512D");
    Decorate<TkxSmallintField>("GeneraEfecto", QStringLiteral("Genera Efecto"))->GetAnnex()->SetIsBoolean(true);
    Decorate<TkxSmallintField>("DescuentaAbonos", QStringLiteral("Descuenta Abonos"))->GetAnnex()->SetIsBoolean(true);
    Decorate<TkxSmallintField>("FianzaAlquiler", QStringLiteral("Fianza en Alquiler"))->GetAnnex()->SetIsBoolean(true);
    Decorate<TkxBCDField>("PorcIRPF", QStringLiteral("% IRPF"), 4);
    auto* calculo = Decorate<TkxSmallintField>("CalculoIRPF", QStringLiteral("Tipo Cálculo IRPF"), 12);
    // The texts follow the stored number from 0, the value OnNewRecord sets, so a new option
    // belongs at the end: one put in the middle would change what rows already stored mean.
    calculo->SetDisplayFormat(JoinOptions({QStringLiteral("Base Imponible"), QStringLiteral("Base Imp. + Cuota IVA")}));
    calculo->SetAlignment(Qt::AlignLeft);
    Decorate<TkxStringField>("EquivalenciaEDI", QStringLiteral("Equivalencia EDI"));
    Decorate<TkxStringField>("CodigoCYC", QStringLiteral("Código CyC"));
    auto* cuenta = Decorate<TkxStringField>("Cuenta", QStringLiteral("IBAN Transferencia"));
    cuenta->GetAnnex()->SetIsCode(true);
    cuenta->GetAnnex()->UpperCase = true;
    MascaraIBAN(cuenta);
    Decorate<TkxStringField>("Swift", QStringLiteral("BIC Transferencia"))->GetAnnex()->UpperCase = true;
}

void TdcFormasPago::OnNewRecord()
{
    // The base runs first, so the defaults below win over anything it sets in these fields.
    TkxDataComponent::OnNewRecord();
    // One instalment agrees with a blank Contrapartida, so a new row starts within the rule of
    // BeforePost. Whoever fills in the account must also bring this down to 0.
    FieldByName(QStringLiteral("NumeroPlazos"))->SetAsInteger(1);
    FieldByName(QStringLiteral("CalculoIRPF"))->SetAsInteger(0);
}

void TdcFormasPago::BeforePost()
{
    TField* contrapartida = FieldByName(QStringLiteral("Contrapartida"));
    TField* plazos = FieldByName(QStringLiteral("NumeroPlazos"));
    const bool blank = contrapartida->AsString().trimmed().isEmpty();
    const int n = plazos->AsInteger();
    const QString c = u'"' + contrapartida->DisplayLabel() + u'"';
    const QString p = u'"' + plazos->DisplayLabel() + u'"';
    // Account and instalments exclude each other. A filled account passes with 0 and stops here
    // with 1 or even -1; a blank account, or one of blanks only, passes with 1 and stops at the
    // next test with 0 or less.
    if (!blank && n != 0) throw EStop(QStringLiteral("Si rellena ") + c + QStringLiteral(" el campo ") + p + QStringLiteral(" debe ser 0"));
    if (blank && n <= 0)
        throw EStop(QStringLiteral("Si desea que ") + p + QStringLiteral(" sea 0, debe rellenar el campo ") + c +
                    QStringLiteral(" para generar el asiento de liquidación del cobro/pago"));
}

// ------------------------------------------------------------ bill types

void TdcTiposEfecto::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("TiposEfecto"));
}

void TdcTiposEfecto::DefineFields()
{
    SetCaption(QStringLiteral("Tipos de Efecto"));
    DefineCodeAndDescription(this);
    auto* tipo = Decorate<TkxSmallintField>("TipoeFactura", QStringLiteral("Tipo Factura e"), 12);
    // The first option is empty and holds place 0, which makes the texts line up with the numbers:
    // 2 is Recibo Domiciliado, 4 Transferencia and 5 Cheque, the values NewCompanyRows gives to
    // Efecto, Transfer and Talon. Dropping the empty one would shift them all by one.
    tipo->SetDisplayFormat(JoinOptions({QString(), QStringLiteral("Al Contado"), QStringLiteral("Recibo Domiciliado"),
                                        QStringLiteral("Recibo"), QStringLiteral("Transferencia"), QStringLiteral("Cheque"),
                                        QStringLiteral("Cheque Conformado"), QStringLiteral("Cheque Bancario"),
                                        QStringLiteral("Pago con Tarjeta")}));
    tipo->SetAlignment(Qt::AlignLeft);
}

// ------------------------------------------------------------ lookup lists

TluFormasPago::TluFormasPago(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcFormasPago>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN005"));
}

TluTiposEfecto::TluTiposEfecto(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcTiposEfecto>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN007"));
}

// ------------------------------------------------------------ a new company

QList<masters::TSeedRow> NewCompanyRows(int company)
{
    const Variant c(company);
    // A default Variant serves as null, for references that point to no row; the empty text given
    // to the bill types' descriptions is a different value.
    const Variant null;
    const auto text = [](const char* t) { return Variant(QString::fromUtf8(t)); };
    // Empresa goes in front of both column lists, which is why each row of values starts with the
    // company number. Columns and values are matched by position, so they must change together.
    const auto names = [](std::initializer_list<const char*> list) {
        QStringList out{QStringLiteral("Empresa")};
        for (const char* n : list) out << QString::fromLatin1(n);
        return out;
    };
    QList<masters::TSeedRow> rows;
    const QStringList efecto = names({"Codigo", "Descripcion", "TipoeFactura"});
    for (const auto& [code, kind] : {std::pair{"Efecto", 2}, std::pair{"Talon", 5}, std::pair{"Transfer", 4}})
        rows.append({QStringLiteral("TiposEfecto"), efecto, {c, text(code), text(""), Variant(kind)}});
    const QStringList pago = names({"Codigo", "Descripcion", "NumeroPlazos", "PrimerPlazo", "RestoPlazos", "TipoEfecto",
                                    "Financiacion", "ImporteMinimo", "SiMinimoCambiarPor", "Contrapartida", "GeneraEfecto",
                                    "DescuentaAbonos", "PorcIRPF", "CalculoIRPF"});
    struct TPago {
        const char* code;
        const char* name;
        int plazos, primero, resto;
        const char* efecto;
        int genera;
    };
    // Instalments, days to the first and days between the rest: Giro3x0x30 has 3, 0 and 30, so its
    // bills fall at 0, 30 and 60 days, and Giro4x30 gives 30, 60, 90 and 120. With a single
    // instalment the last number has no use and is 0. Contado alone has no bill type, and with it
    // genera 0.
    const TPago pagos[] = {
        {"Contado", "Contado", 1, 0, 0, nullptr, 0},
        {"Giro1x15", "Giro a 15 Dias", 1, 15, 0, "Efecto", 1},
        {"Giro1x30", "Giro a 30 Dias", 1, 30, 0, "Efecto", 1},
        {"Giro2x0x30", "Giro a la Vista / 30 Dias", 2, 0, 30, "Efecto", 1},
        {"Giro2x30", "Giro a 30/60 Dias", 2, 30, 30, "Efecto", 1},
        {"Giro3x0x30", "Giro a la Vista/30/60 Dias", 3, 0, 30, "Efecto", 1},
        {"Giro3x30", "Giro a 30/60/90 Dias", 3, 30, 30, "Efecto", 1},
        {"Giro4x30", "Giro a 30/60/90/120 Dias", 4, 30, 30, "Efecto", 1},
        {"GiroVista", "Giro Vista", 1, 0, 0, "Efecto", 1},
        {"Talon1x30", "Talon a 30 Dias", 1, 30, 0, "Talon", 1},
        {"Trans1x30", "Transferencia a 30 Dias", 1, 30, 0, "Transfer", 1},
    };
    // Fifteen values for the fifteen names in pago, Empresa included. Contrapartida is null and
    // each method has at least 1 instalment, so these rows keep the rule of BeforePost.
    for (const TPago& p : pagos)
        rows.append({QStringLiteral("FormasPago"), pago,
                     {c, text(p.code), text(p.name), Variant(p.plazos), Variant(p.primero), Variant(p.resto),
                      p.efecto ? text(p.efecto) : null, Variant(0), Variant(0), null, null, Variant(p.genera), Variant(0), Variant(0),
                      Variant(0)}});
    return rows;
}

} // namespace portfolio
