/*
 * Computes the yearly declaration of operations with third parties from the invoice books and the
 * cash desks, and turns its rows into letters or a fixed-width text file. Calcular drives the
 * work: it reads grouped invoices in one snapshot, merges them by key and tax identifier, adds the
 * cash, drops parties under the minimum and posts the rest to an in-memory data set. That data
 * set's events validate a row before it is stored, compute its total and recount after an edit by
 * hand. The counters feed both the options record and the file's header record, so rows must be
 * computed and recounted before Registros347 runs.
 */
#include "tax/qzZEV347.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"
#include "tax/MailMerge.h"
#include "tax/qzZEV347Caja.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tax {

const QString kFase1De4_347 = QStringLiteral("Fase 1 de 4: Calculando Registros");
const QString kFase2De4_347 = QStringLiteral("Fase 2 de 4: Agrupando Registros por NIF");
const QString kFase3De4_347 = QStringLiteral("Fase 3 de 4: Buscando Importes en metalico de Caja");
const QString kFase4De4_347 = QStringLiteral("Fase 3 de 4: Buscando Registros para Declarar");

namespace {

const QString kFormato347 = QStringLiteral("#,##0.00##;;");
// Cash is declared above this amount.
const Money kLimiteMetalico347 = Money::FromInt(6000);

// The text read as a whole number; 0 when it is not one.
int Entero347(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The in-memory table behind the declared rows. DefinirTabla looks its fields up by name and
// Registros347 does so again, so renaming one here means changing both. Field sizes matter too:
// Escribir cuts texts to them.
class TdmDeclarados347 : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        const auto texto = [this](const char* nombre, int size, const QString& titulo = QString(), int ancho = 0) {
            TField* f = AddStringField(QString::fromLatin1(nombre), size);
            if (!titulo.isEmpty()) f->SetDisplayLabel(titulo);
            if (ancho > 0) f->SetDisplayWidth(ancho);
            return f;
        };
        const auto importe = [this](const char* nombre, const QString& titulo) {
            TField* f = AddBCDField(QString::fromLatin1(nombre));
            f->SetDisplayLabel(titulo);
            f->SetDisplayFormat(kFormato347);
            f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return f;
        };
        texto("NIF", 18);
        texto("Cuentas", 255, QString(), 15);
        texto("Nombre", 40, QString(), 30);
        texto("Tipo", 1, QStringLiteral("Clave"), 5);
        // The temporary Latin-1 name lives until the end of the full expression, long enough for
        // importe to copy it into a QString. Storing the constData pointer in a variable first
        // would leave it dangling.
        for (int t = 1; t <= 4; ++t)
            importe(QStringLiteral("ImporteT%1").arg(t).toLatin1().constData(), QStringLiteral("Importe T%1").arg(t));
        texto("Incidencia", 100, QString(), 15);
        texto("Provincia", 2);
        texto("Pais", 2, QStringLiteral("País"));
        texto("NIFFactura", 255, QStringLiteral("NIF Factura"));
        texto("NIFCuenta", 255, QStringLiteral("NIF Cuenta"));
        importe("ImporteMetalico", QStringLiteral("Importe Metálico"));
        texto("SujetoPasivo", 1, QStringLiteral("Sujeto Pasivo"));
        texto("NIF-IVA", 1, QStringLiteral("NIF-IVA"));
        // Holds no data of its own: CalcularTotal fills it from the four quarters through
        // OnCalcFields. Code that reads stored rows, such as Recontar, therefore adds up the
        // quarters instead.
        TField* total = AddField(QStringLiteral("ImporteTotal"), TFieldType::Currency);
        total->SetDisplayLabel(QStringLiteral("Importe Total"));
        total->SetDisplayFormat(kFormato347);
        total->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
};

// A null amount counts as zero, so callers can add quarters without testing them first.
Money Importe347(const TField* f)
{
    return f->IsNull() ? Money() : f->AsCurrency();
}

// An amount as "#,##0.00##" shows it: two decimals, up to four when it has them.
QString FormatoImporte347(Money m)
{
    // Units are ten-thousandths, and the last digits decide the decimals shown. 12.5 is 125000
    // units, divisible by 100, so two decimals; 12.345 is 123450, divisible by 10, so three;
    // 12.3456 needs four. The sign is dropped just for this test.
    const int64_t u = m.Units() < 0 ? -m.Units() : m.Units();
    return m.Format(u % 100 == 0 ? 2 : (u % 10 == 0 ? 3 : 4));
}

// The options record in a state that takes values.
void Editar347(TDataSet* ds)
{
    // A record already being inserted or edited is left as it is. Nothing in this unit posts the
    // options record afterwards, so saving it is up to its holder.
    if (ds->State() == TDataSetState::Browse) ds->Edit();
}

} // namespace

// The result is 1-based and Recontar subtracts 1 to index m_claves. Every key other than A and B,
// a blank or invalid one included, falls into the third slot, so no row is left out of the totals.
int ClaveIndice347(const QString& clave)
{
    if (clave == QStringLiteral("A")) return 1;
    if (clave == QStringLiteral("B")) return 2;
    return 3;
}

// Accepts 1 to 52, and 99, which Calcular gives to foreign parties. Blank or non-numeric text
// reads as 0 and is refused, while "08" and "8" both pass.
bool ProvinciaValida347(const QString& provincia)
{
    const int n = Entero347(provincia);
    return (n >= 1 && n <= 52) || n == 99;
}

// Exactly one upper-case letter from A to G. Calcular itself produces just A and B; the others can
// come from editing a row.
bool ClaveValida347(const QString& clave)
{
    return clave.size() == 1 && clave[0] >= u'A' && clave[0] <= u'G';
}

// Adds a value to a list separated by "|" unless it is already there. Whole items are compared, so
// adding "430" to "4300|4310" gives "4300|4310|430", where a plain substring search would have
// found it already present.
void AnadirALista347(TField* lista, const QString& valor)
{
    const QString texto = lista->AsString();
    if (!texto.isEmpty()) {
        for (const QString& item : texto.split(u'|'))
            if (item == valor) return;
        lista->SetAsString(texto + u'|' + valor);
    } else {
        lista->SetAsString(valor);
    }
}

// The sign position of the file: "N" for a negative amount, a blank for zero or more. The amount
// beside it is written without sign by Centimos347, so the two must be built from the same value.
QString Signo347(Money importe)
{
    return importe < Money() ? QStringLiteral("N") : QStringLiteral(" ");
}

// Takes the declarant from the current record of the options. Without an options data set the
// defaults are returned, so the caller gets blank data rather than a failure.
TDeclarante347 TDeclarante347::De(TDataSet* opciones)
{
    TDeclarante347 d;
    if (!opciones) return d;
    d.Ejercicio = opciones->FieldByName(QStringLiteral("Entero1"))->AsInteger();
    d.NIF = opciones->FieldByName(QStringLiteral("Texto1"))->AsString();
    d.Nombre = opciones->FieldByName(QStringLiteral("Texto2"))->AsString();
    d.Contacto = opciones->FieldByName(QStringLiteral("Texto3"))->AsString();
    d.Telefono = opciones->FieldByName(QStringLiteral("Texto4"))->AsString();
    return d;
}

// ------------------------------------------------------------ TNUR347

// One group of the invoice query.
struct TNUR347::TGrupo {
    // 0 is the received book, declared under key A; Calcular treats any other value as issued,
    // under key B.
    int Libro = 0;
    QString NIF, NIFCuenta;
    int Tipo = 0;
    QString Cuenta, Nombre, CPostal, Pais;
    Money Total;
    int Periodo = 0;
    // No value means that no invoice of the group carries a cash amount, which is kept apart from
    // an amount of zero.
    std::optional<Money> Metalico;
    QString CodigoFiscal;
    // The VAT and the surcharge together, as the query adds CuotaIVA and CuotaRE, so subtracting
    // it from Total leaves the base.
    Money CuotaIVA;
    int TipoNIF = 0;
    // Has no value when the query returns null, as for an invoice without VAT lines. The rules of
    // Calcular then read it as 0, and its sort as -1.
    std::optional<int> TipoBase;
};

// One row of the declared list while it is computed.
struct TNUR347::TFila {
    QString NIF, Cuentas, Nombre, Tipo, Provincia, Pais, NIFFactura, NIFCuenta, SujetoPasivo, NIFIVA;
    // A quarter without invoices has no value and stays null in the data set, while one whose
    // invoices cancel out is written as zero. Total counts both as zero.
    std::array<std::optional<Money>, 4> T;
    std::optional<Money> Metalico;
    Money Total() const
    {
        Money s;
        for (const auto& t : T) s += t.value_or(Money());
        return s;
    }
};

TNUR347::TNUR347(QObject* owner, TkxConnection* connection) : QObject(owner), m_conexion(connection)
{
    // The account component and both cash readers get the same connection on which Calcular opens
    // its read snapshot, so cash and invoices are read from one state of the database.
    m_cuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, &Connection());
    m_cajaCuenta = new TMovimientosEfectivoCajaPorCuenta(this, &Connection());
    m_cajaFacturas = new TMovimientosEfectivoCajaPorFraVentas(this, &Connection());
    DefinirTabla();
}

TNUR347::~TNUR347() = default;

// Creates the table once, then closes it, caches its fields, hooks its events and opens it. The
// cached field pointers are used by nearly all the other methods, so this has to run before any of
// them; the constructor sees to it.
void TNUR347::DefinirTabla()
{
    if (!m_declarados) {
        TkxMemoryDataComponent* dc = CreateMemoryDataComponent<TdmDeclarados347>(this, QStringLiteral("Declarados347"));
        m_declarados = dc->DataSet();
    }
    TkxMemoryDataSet* ds = m_declarados;
    ds->Close();
    const auto campo = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n)); };
    m_nif = campo("NIF");
    m_cuentasLista = campo("Cuentas");
    m_nombre = campo("Nombre");
    m_tipo = campo("Tipo");
    for (int t = 0; t < 4; ++t) m_trimestres[static_cast<size_t>(t)] = ds->FieldByName(QStringLiteral("ImporteT%1").arg(t + 1));
    m_incidencia = campo("Incidencia");
    m_provincia = campo("Provincia");
    m_pais = campo("Pais");
    m_nifFactura = campo("NIFFactura");
    m_nifCuenta = campo("NIFCuenta");
    m_metalico = campo("ImporteMetalico");
    m_sujetoPasivo = campo("SujetoPasivo");
    m_nifIVA = campo("NIF-IVA");
    m_total = campo("ImporteTotal");
    // Validation runs before the post so that its message is stored with the row; the recount runs
    // after it so that it sees the new values.
    ds->BeforePost = [this](TDataSet*) { ValidarRegistro(); };
    ds->AfterPost = [this](TDataSet*) { RegistroModificado(); };
    ds->AfterDelete = [this](TDataSet*) { RegistroModificado(); };
    ds->OnCalcFields = [this](TDataSet*) { CalcularTotal(); };
    ds->Open();
}

void TNUR347::CalcularTotal()
{
    Money s;
    for (TField* t : m_trimestres) s += Importe347(t);
    m_total->SetAsCurrency(s);
}

void TNUR347::RegistroModificado()
{
    // While Calcular fills the table each post would recount all the rows and mark the result as
    // changed by hand. The flag suppresses both, and Calcular recounts once at the end.
    if (m_calculando) return;
    if (m_opciones) {
        Editar347(m_opciones);
        // Marks in the options that rows were edited or deleted after the calculation. Calcular
        // never sets it, as its own posts return above.
        m_opciones->FieldByName(QStringLiteral("Entero11"))->SetAsInteger(1);
    }
    Recontar();
}

// Collects the faults of the current row into Incidencia, without refusing the post. A row is
// taken as correct when that text is blank, which is what Recontar counts and BorrarConIncidencias
// tests.
void TNUR347::ValidarRegistro()
{
    QStringList m;
    const QString pais = m_pais->AsString();
    // A blank country means Spain, as Calcular clears "ES". The identifier and the province are
    // checked just for those rows, since a foreign identifier does not follow the Spanish format.
    if (pais.isEmpty()) {
        if (!IsValidNIF(m_nif->AsString())) m << QStringLiteral("NIF No Reconocido");
        if (!ProvinciaValida347(m_provincia->AsString())) m << QStringLiteral("Provincia Incorrecta");
    }
    if (!ClaveValida347(m_tipo->AsString())) m << QStringLiteral("Clave Incorrecta");
    if (m_nombre->AsString().trimmed().isEmpty()) m << QStringLiteral("Nombre Incorrecto");
    const QString sp = m_sujetoPasivo->AsString();
    if (!sp.isEmpty() && sp != QStringLiteral("X"))
        m << QStringLiteral("Marque con una X si las operación es de Sujeto Pasivo, en caso contrario dejelo en blanco");
    const QString ni = m_nifIVA->AsString();
    if (!ni.isEmpty() && ni != QStringLiteral("X"))
        m << QStringLiteral("Marque con una X si las operación un tipo NIF-IVA, en caso contrario dejelo en blanco");
    // Zero means no cash to declare and is accepted. Any other amount must exceed the limit, so
    // 6000 exactly is reported and 6000.01 is not.
    const Money metalico = Importe347(m_metalico);
    if (!metalico.IsZero() && !(metalico > kLimiteMetalico347))
        m << QStringLiteral("Importe en Metálico debe ser superior a ") + QStringLiteral("6000");
    // Written even when there are no faults, so that correcting a row clears its earlier message.
    m_incidencia->SetAsString(m.join(QStringLiteral("; ")));
}

// Rebuilds the counts and amounts per key from nothing and copies them to the options. Without an
// options data set the counters are still refreshed, because the file header reads them through
// TotalRegistros and TotalImporte.
void TNUR347::Recontar()
{
    m_claves = {};
    m_incidencias = 0;
    TkxMemoryDataSet* ds = m_declarados;
    if (ds->Active()) {
        // The stored rows, without moving the grid's position.
        const int tipo = m_tipo->Index();
        // RecordValues gives a row as values by position, hence the field indexes taken before the
        // loop.
        const int incidencia = m_incidencia->Index();
        std::array<int, 4> t{};
        for (int i = 0; i < 4; ++i) t[static_cast<size_t>(i)] = m_trimestres[static_cast<size_t>(i)]->Index();
        for (int r = 0; r < ds->RecordCount(); ++r) {
            const TRowValues& v = ds->RecordValues(r);
            TClave& c = m_claves[static_cast<size_t>(ClaveIndice347(v[tipo].ToString()) - 1)];
            ++c.Registros;
            for (int q : t)
                if (!v[q].IsNull()) c.Importe += v[q].ToMoney();
            if (!v[incidencia].ToString().trimmed().isEmpty()) ++m_incidencias;
        }
    }
    if (!m_opciones) return;
    Editar347(m_opciones);
    const auto poner = [this](const char* campo, const Variant& valor) {
        m_opciones->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    // The options have places for keys A and B alone. Rows of the third slot count in Entero4 when
    // faulty, but their number and amount show up just in the overall totals.
    poner("Entero4", Variant(m_incidencias));
    poner("Entero5", Variant(m_claves[0].Registros));
    poner("Money5", Variant(m_claves[0].Importe));
    poner("Entero6", Variant(m_claves[1].Registros));
    poner("Money6", Variant(m_claves[1].Importe));
}

int TNUR347::TotalRegistros() const
{
    int n = 0;
    for (const TClave& c : m_claves) n += c.Registros;
    return n;
}

Money TNUR347::TotalImporte() const
{
    Money s;
    for (const TClave& c : m_claves) s += c.Importe;
    return s;
}

// Deletes the faulty rows. Each deletion fires AfterDelete, so the counters follow and the options
// are marked as changed.
void TNUR347::BorrarConIncidencias()
{
    TkxMemoryDataSet* ds = m_declarados;
    TDisableControlsScope controles(ds);
    ds->First();
    while (!ds->Eof()) {
        // After a deletion the cursor already stands on the following row; calling Next as well
        // would skip it untested.
        if (!m_incidencia->AsString().trimmed().isEmpty()) ds->Delete();
        else ds->Next();
    }
    ds->First();
}

// Reads what Calcular needs: the accounts, the invoices grouped by the database, and the cash
// movements. It is meant to run inside the read snapshot, so that the separate queries agree with
// each other.
void TNUR347::LeerGrupos(int ejercicio, std::vector<TGrupo>& grupos, std::vector<std::pair<QString, Money>>& caja)
{
    TkxConnection& conn = Connection();
    const TkxDialect& d = conn.Dialect();
    TkxSQLParamList params;
    const TParametrosAnyo347 anyo = ParametrosAnyo347(params, ejercicio);
    const QString &e = anyo.Empresa, &desde = anyo.Desde, &hasta = anyo.Hasta;
    // An invoice's cash amount once, on its first VAT line (or the
    // invoice alone when it has none), however many bases it has; the
    // invoices without cash look for no first line.
    const QString metalico =
        QStringLiteral("CASE WHEN ZEVFacturasCab.ImporteMetalico IS NULL THEN NULL "
                       "WHEN NOT EXISTS (SELECT 1 FROM ZEVFacturasIVA P WHERE P.Empresa = ZEVFacturasIVA.Empresa "
                       "AND P.Ejercicio = ZEVFacturasIVA.Ejercicio AND P.Libro = ZEVFacturasIVA.Libro "
                       "AND P.Numero = ZEVFacturasIVA.Numero AND P.Lin < ZEVFacturasIVA.Lin) "
                       "THEN ZEVFacturasCab.ImporteMetalico END");
    // The account's columns (and its country's) follow from the account:
    // read once per account, they leave the grouping to the invoice's own
    // columns and spare it a join per VAT line.
    struct TCuenta {
        QString NIF, CPostal, Pais, CodigoFiscal;
    };
    QHash<QString, TCuenta> cuentas;
    accounting::LeerFilas(conn,
                          {QStringLiteral("SELECT ZEVCuentas.Cuenta, ZEVCuentas.NIF, ZEVCuentas.CPostal, ZEVCuentas.Pais, Paises.CodigoFiscal"),
                           QStringLiteral("FROM ZEVCuentas LEFT JOIN Paises ON Paises.Codigo = ZEVCuentas.Pais"),
                           QStringLiteral("WHERE ZEVCuentas.Empresa = ") + e},
                          params, {TFieldType::String, TFieldType::String, TFieldType::String, TFieldType::String, TFieldType::String},
                          [&](TkxQuery& q) {
                              const QList<TField*>& f = q.Fields();
                              cuentas.insert(f[0]->AsString(), {f[1]->AsString(), f[2]->AsString(), f[3]->AsString(), f[4]->AsString()});
                          });
    // The column order is shared by three places: the positions in GROUP BY, the list of field
    // types and the f[0] to f[10] reads. Positions 6, 8 and 9 are the sums and stay out of the
    // grouping; adding or moving a column means adjusting all three. The dates form a half-open
    // range, from the start bound up to but not including the end bound.
    const QStringList sql = {
        QStringLiteral("SELECT ZEVFacturasCab.Libro, ZEVFacturasCab.NIF, ZEVFacturasCab.Tipo, ZEVFacturasCab.Cuenta, ZEVFacturasCab.Nombre,"),
        QStringLiteral("  %1 AS TOTAL,").arg(d.SumMoney(QStringLiteral("ZEVFacturasIVA.Base + ZEVFacturasIVA.CuotaIVA + ZEVFacturasIVA.CuotaRE"))),
        QStringLiteral("  %1 AS Periodo,").arg(d.QuarterOf(QStringLiteral("ZEVFacturasCab.FechaEmision"))),
        QStringLiteral("  %1 AS TOTAL_METALICO,").arg(d.SumMoney(metalico)),
        QStringLiteral("  %1 AS CUOTA_IVA,").arg(d.SumMoney(QStringLiteral("ZEVFacturasIVA.CuotaIVA + ZEVFacturasIVA.CuotaRE"))),
        QStringLiteral("  ZEVFacturasCab.TipoNIF, ZEVFacturasIVA.TipoBase"),
        QStringLiteral("FROM ZEVFacturasCab"),
        QStringLiteral("LEFT JOIN ZEVFacturasIVA ON ZEVFacturasIVA.Empresa = ZEVFacturasCab.Empresa AND ZEVFacturasIVA.Libro = "
                       "ZEVFacturasCab.Libro AND ZEVFacturasIVA.Ejercicio = ZEVFacturasCab.Ejercicio AND ZEVFacturasIVA.Numero = "
                       "ZEVFacturasCab.Numero"),
        QStringLiteral("WHERE ZEVFacturasCab.Empresa = ") + e + QStringLiteral(" AND ZEVFacturasCab.FechaEmision >= ") + desde +
            QStringLiteral(" AND ZEVFacturasCab.FechaEmision < ") + hasta,
        QStringLiteral("GROUP BY 1, 2, 3, 4, 5, 7, 10, 11")};
    accounting::LeerFilas(conn, sql, params,
                          {TFieldType::Integer, TFieldType::String, TFieldType::Integer, TFieldType::String, TFieldType::String,
                           TFieldType::BCD, TFieldType::Integer, TFieldType::BCD, TFieldType::BCD, TFieldType::Integer,
                           TFieldType::Integer},
                          [&](TkxQuery& q) {
                              const QList<TField*>& f = q.Fields();
                              TGrupo g;
                              g.Libro = f[0]->AsInteger();
                              g.NIF = f[1]->AsString();
                              g.Tipo = f[2]->AsInteger();
                              g.Cuenta = f[3]->AsString();
                              g.Nombre = f[4]->AsString();
                              g.Total = Importe347(f[5]);
                              g.Periodo = f[6]->AsInteger();
                              // Null is kept as no value, so a party without cash is not given a
                              // zero here.
                              if (!f[7]->IsNull()) g.Metalico = f[7]->AsCurrency();
                              g.CuotaIVA = Importe347(f[8]);
                              g.TipoNIF = f[9]->AsInteger();
                              if (!f[10]->IsNull()) g.TipoBase = f[10]->AsInteger();
                              // An invoice without an account has none of its columns.
                              const auto it = f[3]->IsNull() ? cuentas.cend() : cuentas.constFind(g.Cuenta);
                              // If the account is not found its columns stay blank. The party then
                              // counts as Spanish with a blank province, and ValidarRegistro
                              // reports the province.
                              if (it != cuentas.cend()) {
                                  g.NIFCuenta = it->NIF;
                                  g.CPostal = it->CPostal;
                                  g.Pais = it->Pais;
                                  g.CodigoFiscal = it->CodigoFiscal;
                              }
                              grupos.push_back(std::move(g));
                          });
    // Both readers go into one list, first the movements by invoice and then those by account. One
    // identifier may appear many times; phase 3 adds up the entries.
    caja.clear();
    for (TMovimientosEfectivoCaja* lector :
         std::initializer_list<TMovimientosEfectivoCaja*>{m_cajaFacturas, m_cajaCuenta}) {
        lector->Abrir(ejercicio);
        for (const TImporteEfectivo& fila : lector->Filas()) caja.emplace_back(fila.NIF, fila.Importe);
    }
}

// Appends one computed row. Empty texts and missing amounts are left null, and long texts are cut
// to the field size. Incidencia is not set here: Post fills it through ValidarRegistro.
void TNUR347::Escribir(const TFila& fila)
{
    TkxMemoryDataSet* ds = m_declarados;
    ds->Append();
    const auto texto = [](TField* f, const QString& v) {
        if (!v.isEmpty()) f->SetAsString(f->Size() > 0 ? v.left(f->Size()) : v);
    };
    texto(m_nif, fila.NIF);
    texto(m_cuentasLista, fila.Cuentas);
    texto(m_nombre, fila.Nombre);
    texto(m_tipo, fila.Tipo);
    for (size_t t = 0; t < 4; ++t)
        if (fila.T[t]) m_trimestres[t]->SetAsCurrency(*fila.T[t]);
    texto(m_provincia, fila.Provincia);
    texto(m_pais, fila.Pais);
    texto(m_nifFactura, fila.NIFFactura);
    texto(m_nifCuenta, fila.NIFCuenta);
    if (fila.Metalico) m_metalico->SetAsCurrency(*fila.Metalico);
    texto(m_sujetoPasivo, fila.SujetoPasivo);
    texto(m_nifIVA, fila.NIFIVA);
    ds->Post();
}

// Rebuilds the declared rows of a year in four phases: read, merge by party, add cash, filter by
// the minimum. The options are remembered even when a zero year or minimum ends the call early; in
// that case the rows stay as they were and OnFin is not called.
void TNUR347::Calcular(TDataSet* opciones, int ejercicio, Money importeMinimo)
{
    m_opciones = opciones;
    if (ejercicio == 0 || importeMinimo.IsZero()) return;
    // Its destructor clears m_calculando and reports the end on a normal return and on an
    // exception alike. Without it a failed calculation would leave later edits uncounted.
    struct TFin {
        TNUR347* n;
        ~TFin()
        {
            n->m_calculando = false;
            if (n->OnFin) n->OnFin();
        }
    };
    TkxMemoryDataSet* ds = m_declarados;
    TDisableControlsScope controles(ds);
    TFin fin{this};

    // Phase 1: the groups of invoices of the year, and the cash amounts,
    // read in one snapshot.
    if (OnFase) OnFase(kFase1De4_347, 0);
    std::vector<TGrupo> grupos;
    std::vector<std::pair<QString, Money>> caja;
    RunInReadSnapshot(Connection(), [&] { LeerGrupos(ejercicio, grupos, caja); });
    // In the order of the groups' columns, the same on both backends.
    std::sort(grupos.begin(), grupos.end(), [](const TGrupo& a, const TGrupo& b) {
        const auto clave = [](const TGrupo& g) {
            return std::make_tuple(g.Libro, std::cref(g.Cuenta), std::cref(g.NIF), std::cref(g.NIFCuenta), g.Periodo, g.Tipo,
                                   std::cref(g.Nombre), std::cref(g.CPostal), std::cref(g.Pais), std::cref(g.CodigoFiscal), g.TipoNIF,
                                   g.TipoBase.value_or(-1));
        };
        // The order has a visible effect: the first group of a party supplies its name, province
        // and country, and the account lists grow in this order. std::cref makes the tuples hold
        // references, so comparing copies no strings.
        return clave(a) < clave(b);
    });

    m_calculando = true;
    // Phase 2: one row per key and identifier.
    if (OnFase) OnFase(kFase2De4_347, static_cast<int>(grupos.size()));
    ds->Close();
    ds->Open();
    // Rows live in a vector and porClave holds their positions, not pointers, because push_back
    // may move the rows in memory. The pointer fila is looked up afresh for each group for the
    // same reason.
    std::vector<TFila> filas;
    QHash<QString, size_t> porClave;
    const auto claveDe = [](const QString& tipo, const QString& nif) { return tipo + u'\x1f' + nif; };
    for (const TGrupo& g : grupos) {
        // Called before any group is skipped, so the number of steps matches the count given to
        // OnFase.
        if (OnPaso) OnPaso();
        Money importe = g.Total;
        const bool recibida = g.Libro == 0;
        bool sujetoPasivo = false;
        const int base = g.TipoBase.value_or(0);
        // Which invoices count depends on the book. Received ones leave out types 2 and 9, issued
        // ones types 2, 4 and 6, and both leave out type 3 with base type 1. A skipped group adds
        // neither amount nor cash.
        if (recibida) {
            if (g.Tipo == 2 || g.Tipo == 9) continue;
            if (g.Tipo == 3 && base == 1) continue;
            if (g.Tipo == 6) {
                // Received invoices of type 6 are declared without tax: a total of 1210 with 210
                // of tax counts as 1000, and the row is marked as Sujeto Pasivo.
                importe = g.Total - g.CuotaIVA;
                sujetoPasivo = true;
            }
        } else {
            if (g.Tipo == 2 || g.Tipo == 6 || g.Tipo == 4) continue;
            if (g.Tipo == 3 && base == 1) continue;
        }
        const QString tipo = recibida ? QStringLiteral("A") : QStringLiteral("B");
        // The invoice's identifier wins over the account's. Stripping it to letters and digits
        // lets "B-12345678" and "B12345678" fall into one row.
        const QString nif = StripToAlphanumeric(g.NIF.trimmed().isEmpty() ? g.NIFCuenta : g.NIF);
        const bool intracomunitario = g.TipoNIF == 2;
        // Turns quarters 1 to 3 into positions 0 to 2; 4, and anything out of range, goes to the
        // last position, so the index never leaves the array.
        const int trimestre = g.Periodo >= 1 && g.Periodo <= 3 ? g.Periodo - 1 : 3;
        TFila* fila = nullptr;
        // Groups without an identifier are never merged, as they could belong to different
        // parties. Each becomes a row of its own and is measured against the minimum alone.
        if (!nif.isEmpty()) {
            const auto it = porClave.constFind(claveDe(tipo, nif));
            if (it != porClave.cend()) fila = &filas[*it];
        }
        const auto anadir = [](QString& lista, const QString& valor) {
            if (lista.isEmpty() && valor.isEmpty()) return;
            if (!lista.isEmpty())
                for (const QString& item : lista.split(u'|'))
                    if (item == valor) return;
            lista = lista.isEmpty() ? valor : lista + u'|' + valor;
        };
        if (fila) {
            anadir(fila->Cuentas, g.Cuenta);
            // The row already exists, so amounts are added to it and marks are set but never
            // cleared: one reverse-charge group is enough to mark the whole party.
            fila->T[static_cast<size_t>(trimestre)] = fila->T[static_cast<size_t>(trimestre)].value_or(Money()) + importe;
            if (g.Metalico) fila->Metalico = fila->Metalico.value_or(Money()) + *g.Metalico;
            if (sujetoPasivo) fila->SujetoPasivo = QStringLiteral("X");
            if (intracomunitario) fila->NIFIVA = QStringLiteral("X");
            if (!g.NIF.trimmed().isEmpty()) anadir(fila->NIFFactura, g.NIF);
            else anadir(fila->NIFCuenta, g.NIFCuenta);
            continue;
        }
        TFila n;
        n.NIF = nif;
        // The fiscal code of the country is preferred to the account's own code. Spain becomes
        // blank, which is how the validation and the file tell a Spanish party from a foreign one,
        // so this has to come before the province is chosen.
        n.Pais = (!g.CodigoFiscal.trimmed().isEmpty() ? g.CodigoFiscal : g.Pais).trimmed().toUpper();
        if (n.Pais == QStringLiteral("ES")) n.Pais.clear();
        // The province is the start of the postal code, so "28013" gives "28"; a foreign party
        // gets "99".
        n.Provincia = n.Pais.isEmpty() ? g.CPostal.left(2) : QStringLiteral("99");
        n.Tipo = tipo;
        n.Cuentas = g.Cuenta;
        n.Nombre = g.Nombre;
        n.T[static_cast<size_t>(trimestre)] = importe;
        n.Metalico = g.Metalico;
        if (!g.NIF.trimmed().isEmpty()) n.NIFFactura = g.NIF;
        else n.NIFCuenta = g.NIFCuenta;
        if (sujetoPasivo) n.SujetoPasivo = QStringLiteral("X");
        if (intracomunitario) n.NIFIVA = QStringLiteral("X");
        if (!nif.isEmpty()) porClave.insert(claveDe(tipo, nif), filas.size());
        filas.push_back(std::move(n));
    }

    // Phase 3: the cash collected, into the sales rows of its identifier;
    // cash without an identifier names no party.
    if (OnFase) OnFase(kFase3De4_347, 0);
    for (const auto& [nifCaja, importe] : caja) {
        const QString nif = StripToAlphanumeric(nifCaja);
        if (nif.isEmpty()) continue;
        // Cash is looked up under key B alone. A payer without an issued invoice in the
        // declaration has no row, and its cash is passed over instead of creating one.
        const auto it = porClave.constFind(claveDe(QStringLiteral("B"), nif));
        if (it == porClave.cend()) continue;
        TFila& f = filas[*it];
        f.Metalico = f.Metalico.value_or(Money()) + importe;
    }

    // Phase 4: the parties that reach the minimum, their cash kept only
    // above the declared limit.
    if (OnFase) OnFase(kFase4De4_347, static_cast<int>(filas.size()));
    std::vector<TFila> declarados;
    declarados.reserve(filas.size());
    for (TFila& f : filas) {
        if (OnPaso) OnPaso();
        Money total = f.Total();
        // The minimum is compared with the size of the total, whatever its sign. With a minimum of
        // 3000, totals of 3000 and -3200 stay and 2999.99 goes. Cash plays no part in the
        // comparison.
        if (total < Money()) total = -total;
        if (importeMinimo > total) continue;
        // Cash from invoices and cash desks is complete by now, so the limit applies to the sum:
        // 4000 plus 2500 is kept as 6500, while 6000 exactly becomes zero.
        if (!(f.Metalico.value_or(Money()) > kLimiteMetalico347)) f.Metalico = Money();
        declarados.push_back(std::move(f));
    }
    // Sorted by key, then identifier. The sort is stable, so rows with a blank identifier keep the
    // order of their groups.
    std::stable_sort(declarados.begin(), declarados.end(), [](const TFila& a, const TFila& b) {
        if (a.Tipo != b.Tipo) return a.Tipo < b.Tipo;
        return a.NIF < b.NIF;
    });
    for (const TFila& f : declarados) Escribir(f);
    ds->First();
    m_calculando = false;
    Recontar();
}

// Moves the account data set to the first account of a "|" list, so a party with several accounts
// is addressed with the data of the first.
bool TNUR347::LocalizarCuenta(const QString& cuentas)
{
    const QString cuenta = cuentas.section(u'|', 0, 0);
    return m_cuentas->SelectByPK(Variant(cuenta));
}

// Adds one mail-merge record per row of the given key, then runs the merge once. Identifier and
// amounts come from the declared row, name and address from the party's first account.
void TNUR347::CrearCartas(const QString& clave, const QString& plantilla, const QString& carpeta)
{
    TkxMemoryDataSet* ds = m_declarados;
    // The warning counts all the rows, not just those of the requested key.
    if (ds->RecordCount() > 100 && OnAvisoCartas)
        OnAvisoCartas(QStringLiteral("El Proceso de creación de ") + QString::number(ds->RecordCount()) +
                      QStringLiteral(" cartas con Word puede que tarde varios minutos en finalizar, por favor tenga paciencia. Pulse "
                                     "Aceptar para Empezar"));
    TMailMerge merge;
    merge.OnStatusMessage = [this](TMailMerge* m) {
        if (OnEstado) OnEstado(m->Status());
    };
    merge.Clear();
    merge.SetDocument(plantilla);
    merge.SetColumns(QStringLiteral(
        "Cuentas;Nombre;Responsable;Direccion;Poblacion;Pais;NIF;Importe;Email;ImporteMetalico;ImporteT1;ImporteT2;ImporteT3;ImporteT4"));
    merge.OutputFolder = carpeta;
    merge.FilePrefix = QStringLiteral("Carta347_");
    merge.FileNameColumn = QStringLiteral("NIF");
    TDataSet* cta = m_cuentas->DataSet();
    // The loop moves the cursor of the same data set the user is looking at, so the position is
    // kept here and restored afterwards.
    const int posicion = ds->RecNo();
    {
        TDisableControlsScope controles(ds);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (m_tipo->AsString().compare(clave, Qt::CaseInsensitive) != 0) continue;
            merge.AddRecord();
            const bool hay = LocalizarCuenta(m_cuentasLista->AsString());
            // Reads the account found just above. When there is none it returns blanks; otherwise
            // the data set would still supply the values of some other account.
            const auto de = [&](const char* campo) { return hay ? cta->FieldByName(QString::fromLatin1(campo))->AsString() : QString(); };
            merge.SetField(QStringLiteral("Cuentas"), m_cuentasLista->AsString());
            QString nombre = de("Titulo");
            const QString comercial = de("NombreComercial");
            // The trade name goes in front unless it repeats the title: "Alfa" with title "Alfa
            // SL" gives "Alfa Alfa SL", while "ALFA SL" adds nothing.
            if (!comercial.trimmed().isEmpty() && comercial.trimmed().toUpper() != nombre.trimmed().toUpper())
                nombre = comercial + u' ' + nombre;
            merge.SetField(QStringLiteral("Nombre"), nombre);
            merge.SetField(QStringLiteral("Responsable"), de("Responsable"));
            merge.SetField(QStringLiteral("Direccion"), de("DirFiscal1") + u' ' + de("DirFiscal2"));
            merge.SetField(QStringLiteral("Poblacion"), de("CPostal") + u' ' + de("Poblacion") + u' ' + de("Estado"));
            merge.SetField(QStringLiteral("Pais"), de("Pais"));
            merge.SetField(QStringLiteral("NIF"), m_nif->AsString());
            merge.SetField(QStringLiteral("Importe"), FormatoImporte347(Importe347(m_trimestres[0]) + Importe347(m_trimestres[1]) +
                                                                      Importe347(m_trimestres[2]) + Importe347(m_trimestres[3])));
            merge.SetField(QStringLiteral("Email"), de("EMail1"));
            merge.SetField(QStringLiteral("ImporteMetalico"), m_metalico->DisplayText());
            for (int t = 0; t < 4; ++t)
                merge.SetField(QStringLiteral("ImporteT%1").arg(t + 1), m_trimestres[static_cast<size_t>(t)]->DisplayText());
        }
        if (posicion > 0) ds->SetRecNo(posicion);
        else ds->First();
    }
    merge.Execute();
    if (OnEstado) OnEstado(QString());
}

// ------------------------------------------------------------ the file

namespace {

// The absolute amount in cents, halves to even, in `ancho` digits.
QString Centimos347(Money importe, int ancho)
{
    // Units are ten-thousandths, so dividing by 100 gives cents. 12.345 is 123450 units, that is
    // 1234 cents and a rest of 50; 1234 is even and stays. 12.355 gives 1235 and 50, and the odd
    // cent goes up to 1236.
    int64_t u = importe.Units();
    if (u < 0) u = -u;
    int64_t c = u / 100;
    const int64_t resto = u % 100;
    if (resto > 50 || (resto == 50 && (c % 2) != 0)) ++c;
    return ZeroPad(ancho, c);
}

// Cents rounded (halves to even) with the sign kept.
int64_t CentimosConSigno347(Money importe)
{
    // Rounds the absolute value and puts the sign back, so 12.355 and -12.355 give 1236 and -1236.
    // Rounding the negative number directly would not be symmetric, as its remainder is negative
    // too.
    const int64_t u = importe.Units();
    const int64_t a = u < 0 ? -u : u;
    int64_t c = a / 100;
    const int64_t resto = a % 100;
    if (resto > 50 || (resto == 50 && (c % 2) != 0)) ++c;
    return u < 0 ? -c : c;
}

QString Texto347(const QString& valor, int ancho)
{
    return PadRight(ancho, valor);
}

// For names, whose characters are first cleaned for the tax file and then padded; Texto347 pads
// codes without changing them.
QString Limpio347(const QString& valor, int ancho)
{
    return PadRight(ancho, CleanTextForTaxFile(valor));
}

// Text that is not a whole number becomes all zeros, so a blank province is written as "00".
QString Numero347(const QString& valor, int ancho)
{
    return ZeroPad(ancho, Entero347(valor));
}

QString Ceros347(int n)
{
    return QString(n, u'0');
}

QString Blancos347(int n)
{
    return QString(n, u' ');
}

} // namespace

// Builds the file's records: one of type 1 for the declarant with the totals, then one of type 2
// per declared row. Both layouts add up to 500 characters, so changing the width of one piece
// means compensating in the blanks or zeros beside it.
QStringList Registros347(TNUR347& nur, const TDeclarante347& declarante)
{
    QStringList out;
    const QString anyo = Texto347(QString::number(declarante.Ejercicio), 4);
    const QString nifDeclarante = Texto347(declarante.NIF, 9);
    // The header's count and amount come from the counters of the last Recontar, while the detail
    // records are read from the rows. They agree as long as every change to the rows goes through
    // the data set's events.
    const Money total = nur.TotalImporte();
    out << QStringLiteral("1347") + anyo + nifDeclarante + Limpio347(declarante.Nombre, 40) + u'T' + Numero347(declarante.Telefono, 9) +
               Limpio347(declarante.Contacto, 40) + Ceros347(13) + Blancos347(2) + Ceros347(13) + ZeroPad(9, nur.TotalRegistros()) +
               Signo347(total) + Centimos347(total, 15) + Ceros347(9) + Blancos347(1) + Ceros347(15) + Blancos347(315);
    TkxMemoryDataSet* ds = nur.Declarados();
    const auto campo = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n)); };
    TField* nif = campo("NIF");
    TField* nombre = campo("Nombre");
    TField* provincia = campo("Provincia");
    TField* pais = campo("Pais");
    TField* tipo = campo("Tipo");
    TField* metalico = campo("ImporteMetalico");
    TField* sujeto = campo("SujetoPasivo");
    TField* nifIVA = campo("NIF-IVA");
    std::array<TField*, 4> t{campo("ImporteT1"), campo("ImporteT2"), campo("ImporteT3"), campo("ImporteT4")};
    const int posicion = ds->RecNo();
    TDisableControlsScope controles(ds);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const bool extranjero = !pais->AsString().isEmpty();
        Money totalFila;
        for (TField* q : t) totalFila += Importe347(q);
        const Money cash = Importe347(metalico);
        // A foreign party leaves the nine-character Spanish identifier blank and is named by its
        // country, two letters padded to three. A row total of -1234.56 is written as "N" followed
        // by 123456 padded with zeros to 15 digits. The last four positions carry the year when
        // there is cash and zeros otherwise.
        QString r = QStringLiteral("2347") + anyo + nifDeclarante + (extranjero ? Blancos347(9) : Texto347(nif->AsString(), 9)) + Blancos347(9) +
                    Limpio347(nombre->AsString(), 40) + u'D' + Numero347(provincia->AsString(), 2) + Texto347(pais->AsString(), 3) +
                    Texto347(tipo->AsString(), 1) + Signo347(totalFila) + Centimos347(totalFila, 15) + Blancos347(2) +
                    ZeroPad(15, CentimosConSigno347(cash)) + Blancos347(1) + Ceros347(15) +
                    ZeroPad(4, cash > Money() ? declarante.Ejercicio : 0);
        // Each quarter takes 32 positions: sign, 15 digits, a blank and 15 zeros. A quarter
        // without amount is still written, as zero, so what follows keeps its place.
        for (TField* q : t) r += Signo347(Importe347(q)) + Centimos347(Importe347(q), 15) + Blancos347(1) + Ceros347(15);
        // The identifier of a foreign party appears here, in 18 positions, when the row is marked
        // NIF-IVA; other rows leave them blank.
        r += (extranjero && nifIVA->AsString() == QStringLiteral("X")) ? Texto347(nif->AsString(), 18) : Blancos347(18);
        r += sujeto->AsString().trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral("X");
        r += Blancos347(2) + Ceros347(15) + Blancos347(201);
        out << r;
    }
    if (posicion > 0) ds->SetRecNo(posicion);
    return out;
}

// Writes the records to the named file, asking before overwriting. The encoding uses one byte per
// character, so the widths in characters are also widths in bytes.
void GenerarArchivo347(TNUR347& nur, const TDeclarante347& declarante, const QString& fichero)
{
    // Built before the file is opened, so a failure while composing them leaves an existing file
    // untouched.
    const QStringList registros = Registros347(nur, declarante);
    TkxTextFile f;
    f.SetFileName(fichero);
    f.SetMode(TkxTextFileMode::Rewrite);
    f.SetEncoding(TkxTextFileEncoding::Windows1252);
    f.ConfirmOverwrite = true;
    f.Open();
    try {
        for (const QString& r : registros) {
            f.Line = r;
            f.WriteLine();
        }
    } catch (...) {
        // A second failure while closing is swallowed so that the caller receives the original
        // write error. The normal Close stands outside the try, and its own failure does reach the
        // caller.
        try {
            f.Close();
        } catch (...) {
        }
        throw;
    }
    f.Close();
}

} // namespace tax
