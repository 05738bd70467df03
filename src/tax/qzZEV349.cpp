/*
 * Builds the list of intra-community operations for a period from the invoice tables, checks it
 * and writes it as fixed-width records. Calcular runs one query for ordinary operations and one
 * for rectifications, gathers both in a vector of plain rows, sorts it and posts it into a memory
 * data set. Posting triggers the row check, which leaves its findings in the row itself. The
 * totals, the search for incidences and the file writer don't go back to the database: they read
 * that data set as it stands, so Calcular has to fill it first.
 */
#include "tax/qzZEV349.h"

#include "accounting/nurSaldos.h"
#include "tax/pcLiquidacionIVA.h"
#include "tax/taxCampos.h"
#include "tax/taxPeriodos.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxUtils.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace tax {

// ------------------------------------------------------------ keys and periods

const QStringList& ClavesOperacion349()
{
    // The position in this list is the key number stored in the rows, so the order must not
    // change. Position 0 is the empty text for no key, and the other texts have to begin with the
    // letter that LetraClave349 cuts off.
    static const QStringList claves = {QString(),
                                       QStringLiteral("A - Adquisiciones Bienes"),
                                       QStringLiteral("E - Entregas Bienes"),
                                       QStringLiteral("T - Entregas en otro estado mienbro"),
                                       QStringLiteral("S - Prestaciones Servicios"),
                                       QStringLiteral("I - Adquisiciones Servicios"),
                                       QStringLiteral("M - Entregas Bienes Art 27.12"),
                                       QStringLiteral("H - Entregas Bienes Art. 27.12 Rep. Fiscal")};
    return claves;
}

// The bounds are the positions of the non-empty texts in ClavesOperacion349; a text added there
// stays invalid until the upper bound moves too.
bool ClaveValida349(int clave) { return clave >= 1 && clave <= 7; }

// The range test comes before at(), which must not be given a position outside the list. Key 2
// gives "E"; key 0 or 8 gives one blank, so the record that takes the letter keeps its width.
QString LetraClave349(int clave) { return ClaveValida349(clave) ? ClavesOperacion349().at(clave).left(1) : QStringLiteral(" "); }

// The key is set even when the answer is false, so the result must be looked at first. Book 1 with
// kind 4 gives key 2 and true; book 0 with kind 9 gives key 1 and true; book 0 with kind 4 gives
// key 1 and false.
bool IncluirFactura349(int libro, int tipo, int& clave)
{
    if (libro != 0) {
        clave = 2;
        return tipo == 4;
    }
    clave = 1;
    return tipo == 2 || tipo == 9;
}

// DecodificarPeriodo settles the texts it knows. What it refuses is expanded to a pair of dates,
// and a range from January to December is then taken as the whole year, "0A". The year is the one
// DecodificarPeriodo left in ejercicio, since nothing here sets another.
void PeriodoDeclaracion349(const QString& periodo, int& ejercicio, QString& codigo)
{
    QDate hasta;
    if (DecodificarPeriodo(periodo, ejercicio, codigo, hasta)) return;
    QDate desde;
    try {
        TextToDateRange(PeriodNameToDateRangeText(periodo), desde, hasta);
    } catch (const EkxBase&) {
        // An invalid start date makes the test below fail, so a text that can't be read as dates
        // ends in the EStop of this method instead of the parser's own exception.
        desde = QDate();
    }
    if (ejercicio != 0 && desde.isValid() && desde.month() == 1 && hasta.month() == 12) {
        codigo = QStringLiteral("0A");
        return;
    }
    // Both results are emptied before the throw, so a caller that catches the stop is not left
    // with a half-decoded period.
    ejercicio = 0;
    codigo.clear();
    throw EStop(QString::fromUtf8("El periodo debe ser un mes, un trimestre o el año"));
}

QString NombreArchivo349(const QString& nif, int ejercicio, const QString& codigo)
{
    // No separator stands between year and code: 2023 and "1T" give a name that ends in
    // "_20231T.349".
    return ParteNombreFichero(nif) + u'_' + QString::number(ejercicio) + ParteNombreFichero(codigo) + QStringLiteral(".349");
}

// ------------------------------------------------------------ the list

namespace {

const QString kFormato349 = QStringLiteral("#,##0.00##;;");

// An empty caption or a width of 0 leaves the field's own value in place; the field comes back so
// that calls can be nested.
TField* Etiqueta(TField* f, const QString& titulo, int ancho = 0)
{
    if (!titulo.isEmpty()) f->SetDisplayLabel(titulo);
    if (ancho > 0) f->SetDisplayWidth(ancho);
    return f;
}

} // namespace

void Tdc349::DefineFields()
{
    AddStringField(QStringLiteral("NIF"), 15);
    // Wider than 15 so that two accounts and a message can be read.
    Etiqueta(AddStringField(QStringLiteral("Cuentas"), 255), QString(), 22);
    Etiqueta(AddStringField(QStringLiteral("Nombre"), 40), QString(), 30);
    TField* tipo = Etiqueta(AddSmallintField(QStringLiteral("Tipo")), QStringLiteral("Clave"), 20);
    // The column stores the number and shows the text at that position, so readers of the field
    // must expect an integer and not the letter.
    tipo->SetDisplayFormat(JoinOptions(ClavesOperacion349()));
    tipo->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TField* importe = Etiqueta(AddBCDField(QStringLiteral("Importe")), QStringLiteral("Base Imponible"));
    importe->SetDisplayFormat(kFormato349);
    // The five messages of ValidarRegistro joined with "; " take 99 characters, so this size holds
    // the worst row with one to spare. A longer or additional message needs a wider field.
    Etiqueta(AddStringField(QStringLiteral("Incidencia"), 100), QString(), 30);
    Etiqueta(AddStringField(QStringLiteral("Pais"), 2), QString::fromUtf8("País"));
    Etiqueta(AddStringField(QStringLiteral("NIFFactura"), 255), QStringLiteral("NIF Factura"));
    Etiqueta(AddStringField(QStringLiteral("NIFCuenta"), 255), QStringLiteral("NIF Cuenta"));
    auto* rect = AddSmallintField(QStringLiteral("Rectificativa"));
    Etiqueta(rect, QStringLiteral("Rectificativa"));
    // The value stays a small integer, 0 or 1 as Calcular writes it; Totales and GenerarArchivo
    // compare it with 1 to tell the two kinds of row apart.
    GetFieldAnnex(rect)->SetIsBoolean(true);
    // Wide enough for its caption.
    Etiqueta(AddSmallintField(QStringLiteral("RectEjercicio")), QStringLiteral("Rectificativa Ejercicio"), 13);
    Etiqueta(AddStringField(QStringLiteral("RectPeriodo"), 2), QStringLiteral("Rectificativa Periodo"), 15);
    TField* rectTipo = Etiqueta(AddSmallintField(QStringLiteral("RectTipo")), QStringLiteral("Rectificativa Clave"), 15);
    rectTipo->SetDisplayFormat(JoinOptions(ClavesOperacion349()));
    rectTipo->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TField* rectBase = Etiqueta(AddBCDField(QStringLiteral("RectBase")), QStringLiteral("Rectificativa Base Imp."), 14);
    rectBase->SetDisplayFormat(kFormato349);
}

// ------------------------------------------------------------ the calculation

namespace {

using accounting::LeerFilas;
using T = TFieldType;


// A row of the list before it is posted.
struct TFila349 {
    // While operations are being grouped this is the whole cleaned identifier, country prefix
    // included, because it is part of the merge key.
    QString NIF;
    QStringList Cuentas;
    QString Nombre;
    int Tipo = 0;
    Money Importe;
    QString Pais;
    QStringList NIFFactura;
    QStringList NIFCuenta;
    // 1 marks a rectification; with 0 the Rect fields below have no meaning and are not posted.
    int Rectificativa = 0;
    int RectEjercicio = 0;
    QString RectPeriodo;
    int RectTipo = 0;
    Money RectBase;
};

// Adds the item to a bar-separated list when absent.
void AnadirALista349(QStringList& lista, const QString& item)
{
    // An empty item is left out too, so it adds no blank slot when the list is joined with bars.
    // The comparison is case-sensitive.
    if (!item.isEmpty() && !lista.contains(item)) lista << item;
}

// The columns both queries share: the invoice, its account's identifier,
// the fiscal code of its country, its chosen key.
struct TFactura349 {
    int Libro = 0;
    QString NIF;
    QString NIFCuenta;
    int Tipo = 0;
    QString Cuenta;
    QString Nombre;
    QString Pais;
    // In the operations query this is the sum over a group of invoices; in the rectifications
    // query it is the base of a single VAT line.
    Money Base;
    // Empty when the country has no fiscal code or the join found no country.
    QString CodigoFiscal;
    // Above 0 it replaces the key that follows from book and kind.
    int TipoOperacion349 = 0;
};

// Reads by position, so the order here, the first ten columns of the SELECT in Calcular and
// kTipos349 have to change together. Texts used as keys or identifiers are trimmed; the name is
// kept as stored.
void LeerFactura(TkxQuery& q, TFactura349& f)
{
    const auto c = [&](int i) { return q.Fields()[i]; };
    f.Libro = campos::Entero(c(0));
    f.NIF = campos::Texto(c(1)).trimmed();
    f.NIFCuenta = campos::Texto(c(2)).trimmed();
    f.Tipo = campos::Entero(c(3));
    f.Cuenta = campos::Texto(c(4)).trimmed();
    f.Nombre = campos::Texto(c(5));
    f.Pais = campos::Texto(c(6)).trimmed();
    f.Base = campos::Importe(c(7));
    f.CodigoFiscal = campos::Texto(c(8)).trimmed();
    f.TipoOperacion349 = campos::Entero(c(9));
}

// One type for each of the columns 0 to 9 that both queries share; the rectifications query
// appends six more for columns 10 to 15.
const std::vector<T> kTipos349 = {T::Integer, T::String, T::String, T::Integer, T::String,
                                  T::String,  T::String, T::BCD,    T::String,  T::Integer};

// The invoice's fiscal country: the fiscal code of its country, else its
// country code.
QString PaisFiscal(const TFactura349& f) { return (f.CodigoFiscal.isEmpty() ? f.Pais : f.CodigoFiscal).toUpper(); }

// The operator's identifier: the invoice's, else the account's.
QString Identificador(const TFactura349& f) { return StripToAlphanumeric(f.NIF.isEmpty() ? f.NIFCuenta : f.NIF); }

// Follows the same preference as Identificador, so the list that receives the text tells where the
// row's identifier came from. The text goes in before StripToAlphanumeric, so one row can show
// several spellings of the same identifier.
void AnotarNIF(TFila349& fila, const TFactura349& f)
{
    if (!f.NIF.isEmpty()) AnadirALista349(fila.NIFFactura, f.NIF);
    else AnadirALista349(fila.NIFCuenta, f.NIFCuenta);
}

// The length is tested first because at(1) needs two characters. "FR123" passes; "B123", with a
// single letter, does not and is later kept whole.
bool EmpiezaPorSiglas(const QString& nif) { return nif.size() >= 2 && nif.at(0).isLetter() && nif.at(1).isLetter(); }

} // namespace

TNUR349::TNUR349(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(std::make_unique<accounting::TNURSaldosConexion>(connection)),
      m_lista(CreateMemoryDataComponent<Tdc349>(this, QStringLiteral("ds349")))
{
    // Open from the start, so that the list can be read, empty, before the first Calcular.
    DataSet()->Open();
    // Any post goes through the check, whether it comes from Calcular or from an edit of the list,
    // so Incidencia follows the row's current values.
    DataSet()->BeforePost = [this](TDataSet* ds) { ValidarRegistro(ds); };
}

// Defined here because the header only declares TNURSaldosConexion, and unique_ptr needs the
// complete type to delete it.
TNUR349::~TNUR349() = default;

TkxMemoryDataSet* TNUR349::DataSet() const { return m_lista->DataSet(); }

void TNUR349::Calcular(const QString& periodo)
{
    // Returns before anything is touched, so the former list and its period remain.
    if (periodo.trimmed().isEmpty()) return;
    m_periodo = periodo;
    TkxConnection& conn = m_conexion->Connection();
    const TkxDialect& d = conn.Dialect();

    // Builds both queries from one text, which keeps their first ten columns equal for
    // LeerFactura. The bound values go into params while the text is built, so each query needs a
    // list of its own.
    const auto consulta = [&](bool rectificaciones, TkxSQLParamList& params) {
        QStringList sql;
        sql << QStringLiteral("SELECT ZEVFacturasCab.Libro, ZEVFacturasCab.NIF, ZEVCuentas.NIF AS NIFCuenta, ZEVFacturasCab.Tipo, "
                              "ZEVFacturasCab.Cuenta, ZEVFacturasCab.Nombre, ZEVFacturasCab.Pais,")
            << (rectificaciones ? QStringLiteral("ZEVFacturasIVA.Base,")
                                : d.SumMoney(QStringLiteral("ZEVFacturasIVA.Base")) + QStringLiteral(" AS TOTAL,"))
            << QStringLiteral("Paises.CodigoFiscal, ZEVFacturasCab.TipoOperacion349");
        // These become columns 10 to 15: the rectified key, year, period and base, then the
        // rectifying invoice's own year and number, which identify its row.
        if (rectificaciones)
            sql << QStringLiteral(", ZEVFacturasCab.Rectificativa349TipoOperacion, ZEVFacturasCab.Rectificativa349Ejercicio, "
                                  "ZEVFacturasCab.Rectificativa349Periodo, ZEVFacturasCab.Rectificativa349Base, "
                                  "ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Numero");
        // Left joins keep an invoice whose VAT lines, account or country record is missing, so
        // that it still reaches the list, where the row checks can report what it lacks.
        sql << QStringLiteral("FROM ZEVFacturasCab")
            << QStringLiteral("LEFT JOIN ZEVFacturasIVA ON (ZEVFacturasIVA.Empresa = ZEVFacturasCab.Empresa AND ZEVFacturasIVA.Libro = "
                              "ZEVFacturasCab.Libro AND ZEVFacturasIVA.Ejercicio = ZEVFacturasCab.Ejercicio AND ZEVFacturasIVA.Numero = "
                              "ZEVFacturasCab.Numero)")
            << QStringLiteral("LEFT JOIN ZEVCuentas ON (ZEVCuentas.Empresa = ZEVFacturasCab.Empresa AND ZEVCuentas.Cuenta = "
                              "ZEVFacturasCab.Cuenta)")
            << QStringLiteral("LEFT JOIN Paises ON (Paises.Codigo = ZEVFacturasCab.Pais)");
        // The two queries divide the invoices by Naturaleza. The IS NULL part is needed because in
        // SQL a null compared with <> 1 is not true; without it such invoices would be in neither
        // query.
        QString donde = QStringLiteral("WHERE ZEVFacturasCab.Empresa = ") + params.Add(Variant(CurrentCompany())) +
                        QStringLiteral(" AND ") +
                        (rectificaciones ? QStringLiteral("ZEVFacturasCab.Naturaleza = 1")
                                         : QStringLiteral("(ZEVFacturasCab.Naturaleza <> 1 OR ZEVFacturasCab.Naturaleza IS NULL)"));
        // Only the kinds the form takes.
        donde += QStringLiteral(" AND ((ZEVFacturasCab.Libro = 0 AND ZEVFacturasCab.Tipo IN (2, 9)) OR "
                                "(ZEVFacturasCab.Libro <> 0 AND ZEVFacturasCab.Tipo = 4))");
        TkxFieldFilterParser parser(d);
        parser.QualifiedExpression = true;
        if (parser.Parse(QStringLiteral("ZEVFacturasCab.FechaEmision"), TFieldType::DateTime, periodo, params) &&
            !parser.Result.isEmpty())
            donde += QStringLiteral(" AND (") + parser.Result + u')';
        sql << donde;
        if (!rectificaciones) {
            // GROUP BY has to name the selected columns that are not summed, so a column added to
            // the shared SELECT belongs here too. Ordering by the same columns fixes which invoice
            // comes first and so lends its name and country to a merged row.
            const QString grupo = QStringLiteral("ZEVFacturasCab.Libro, ZEVFacturasCab.Cuenta, ZEVFacturasCab.NIF, ZEVCuentas.NIF, "
                                                 "ZEVFacturasCab.Tipo, ZEVFacturasCab.Nombre, ZEVFacturasCab.Pais, Paises.CodigoFiscal, "
                                                 "ZEVFacturasCab.TipoOperacion349");
            sql << QStringLiteral("GROUP BY ") + grupo << QStringLiteral("ORDER BY ") + grupo;
        } else {
            sql << QStringLiteral("ORDER BY ZEVFacturasCab.Libro, ZEVFacturasCab.Ejercicio, ZEVFacturasCab.Numero");
        }
        return sql;
    };

    std::vector<TFila349> filas;
    int paso = 0;
    const auto avanzar = [&](const QString& fase) {
        // The step count runs on through both queries, and the total goes out as 0 because the
        // rows are counted while they are read.
        if (OnProgreso) OnProgreso(fase, QStringLiteral("Declaración 349"), ++paso, 0);
    };

    // The operations, grouped per final key and identifier; an empty
    // identifier is never merged.
    {
        // Holds positions in filas and not pointers, since emplace_back can move the rows in
        // memory.
        std::map<std::pair<int, QString>, size_t> indice;
        TkxSQLParamList params(QStringLiteral("m349"));
        LeerFilas(conn, consulta(false, params), params, kTipos349, [&](TkxQuery& q) {
            avanzar(QStringLiteral("Operaciones"));
            TFactura349 f;
            LeerFactura(q, f);
            int clave = 0;
            // The WHERE clause already asks for the same kinds, but this call also gives the
            // default key. A kind added in only one of the two places would still be left out.
            if (!IncluirFactura349(f.Libro, f.Tipo, clave)) return;
            // An issued invoice of kind 4 starts with key 2, "E"; with TipoOperacion349 at 4 it is
            // declared under "S". A value above 7 is not refused here and shows up as "Clave
            // Incorrecta" when the row is posted.
            if (f.TipoOperacion349 > 0) clave = f.TipoOperacion349;
            const QString nif = Identificador(f);
            // Without an identifier nothing proves that two rows belong to the same operator, so
            // each gets its own row and its own incidence.
            if (!nif.isEmpty()) {
                const auto it = indice.find({clave, nif});
                if (it != indice.end()) {
                    TFila349& fila = filas[it->second];
                    AnadirALista349(fila.Cuentas, f.Cuenta);
                    // Bases of 100.00 and 250.00 for one key and identifier end as one row of
                    // 350.00 that lists both accounts; name and country stay those of the first.
                    fila.Importe += f.Base;
                    AnotarNIF(fila, f);
                    return;
                }
                // Stored before emplace_back, when the size is still the position that the new row
                // is about to take.
                indice[{clave, nif}] = filas.size();
            }
            TFila349& fila = filas.emplace_back();
            fila.NIF = nif;
            fila.Cuentas << f.Cuenta;
            fila.Nombre = f.Nombre;
            fila.Importe = f.Base;
            fila.Tipo = clave;
            fila.Pais = PaisFiscal(f);
            AnotarNIF(fila, f);
        });
        // The country from the identifier's prefix; an identifier without
        // one keeps the invoice's fiscal country and stays whole.
        for (TFila349& fila : filas) {
            // Done after the grouping because the prefix is part of the operator's identity:
            // "FR123" and "DE123" must not be merged, though both end as "123".
            if (!EmpiezaPorSiglas(fila.NIF)) continue;
            fila.Pais = fila.NIF.left(2).toUpper();
            fila.NIF = fila.NIF.mid(2);
        }
    }

    // The rectifications: one row per rectifying invoice and key, its
    // bases summed, the rectified base once.
    {
        // Book, year and number together identify the invoice, as a number can repeat in another
        // book or year; the key completes the row's identity.
        std::map<std::tuple<int, int, int, int>, size_t> indice;
        TkxSQLParamList params(QStringLiteral("r349"));
        std::vector<T> tipos = kTipos349;
        for (T t : {T::Integer, T::Integer, T::String, T::BCD, T::Integer, T::Integer}) tipos.push_back(t);
        LeerFilas(conn, consulta(true, params), params, tipos, [&](TkxQuery& q) {
            avanzar(QStringLiteral("Rectificaciones"));
            TFactura349 f;
            LeerFactura(q, f);
            int clave = 0;
            if (!IncluirFactura349(f.Libro, f.Tipo, clave)) return;
            if (f.TipoOperacion349 > 0) clave = f.TipoOperacion349;
            const std::tuple<int, int, int, int> llave{f.Libro, campos::Entero(q.Fields()[14]), campos::Entero(q.Fields()[15]), clave};
            const auto it = indice.find(llave);
            if (it != indice.end()) {
                // Only the line's base is added. The rectified base is a column of the invoice
                // header that the join repeats on every VAT line: with lines of 100.00 and 50.00
                // and a rectified base of 400.00, the row must end with 150.00 and 400.00, not
                // 800.00.
                filas[it->second].Importe += f.Base;
                return;
            }
            indice[llave] = filas.size();
            TFila349& fila = filas.emplace_back();
            fila.NIF = Identificador(f);
            fila.Pais = PaisFiscal(f);
            fila.Cuentas << f.Cuenta;
            fila.Nombre = f.Nombre;
            fila.Importe = f.Base;
            AnotarNIF(fila, f);
            fila.Rectificativa = 1;
            fila.Tipo = clave;
            fila.RectTipo = campos::Entero(q.Fields()[10]);
            fila.RectEjercicio = campos::Entero(q.Fields()[11]);
            fila.RectPeriodo = campos::Texto(q.Fields()[12]).trimmed();
            fila.RectBase = campos::Importe(q.Fields()[13]);
        });
    }

    // Rows with equal key and identifier keep the order in which they were read, so an operation
    // stays ahead of a rectification and rectifications keep the invoice order of their query.
    std::stable_sort(filas.begin(), filas.end(),
                     [](const TFila349& a, const TFila349& b) { return std::tie(a.Tipo, a.NIF) < std::tie(b.Tipo, b.NIF); });

    TkxMemoryDataSet* ds = DataSet();
    TDisableControlsScope sinControles(ds);
    // Reopening is what empties the list; nothing else here removes the rows of an earlier
    // calculation.
    ds->Close();
    ds->Open();
    TField* fNIF = ds->FieldByName(QStringLiteral("NIF"));
    TField* fCuentas = ds->FieldByName(QStringLiteral("Cuentas"));
    TField* fNombre = ds->FieldByName(QStringLiteral("Nombre"));
    TField* fTipo = ds->FieldByName(QStringLiteral("Tipo"));
    TField* fImporte = ds->FieldByName(QStringLiteral("Importe"));
    TField* fPais = ds->FieldByName(QStringLiteral("Pais"));
    TField* fNIFFactura = ds->FieldByName(QStringLiteral("NIFFactura"));
    TField* fNIFCuenta = ds->FieldByName(QStringLiteral("NIFCuenta"));
    TField* fRect = ds->FieldByName(QStringLiteral("Rectificativa"));
    TField* fRectEjercicio = ds->FieldByName(QStringLiteral("RectEjercicio"));
    TField* fRectPeriodo = ds->FieldByName(QStringLiteral("RectPeriodo"));
    TField* fRectTipo = ds->FieldByName(QStringLiteral("RectTipo"));
    TField* fRectBase = ds->FieldByName(QStringLiteral("RectBase"));
    const QString barra = QStringLiteral("|");
    for (const TFila349& f : filas) {
        ds->Append();
        fNIF->SetAsString(f.NIF);
        fCuentas->SetAsString(f.Cuentas.join(barra));
        fNombre->SetAsString(f.Nombre);
        fTipo->SetAsInteger(f.Tipo);
        fImporte->SetAsCurrency(f.Importe);
        fPais->SetAsString(f.Pais);
        fNIFFactura->SetAsString(f.NIFFactura.join(barra));
        fNIFCuenta->SetAsString(f.NIFCuenta.join(barra));
        fRect->SetAsInteger(f.Rectificativa);
        // In an operator row these fields stay null instead of showing zeros.
        if (f.Rectificativa == 1) {
            fRectEjercicio->SetAsInteger(f.RectEjercicio);
            fRectPeriodo->SetAsString(f.RectPeriodo);
            fRectTipo->SetAsInteger(f.RectTipo);
            fRectBase->SetAsCurrency(f.RectBase);
        }
        // Incidencia is not set above because this post runs ValidarRegistro, which writes it.
        ds->Post();
    }
    ds->First();
}

void TNUR349::ValidarRegistro(TDataSet* ds)
{
    QStringList problemas;
    if (ds->FieldByName(QStringLiteral("NIF"))->AsString().trimmed().isEmpty()) problemas << QStringLiteral("NIF Incorrecto");
    if (ds->FieldByName(QStringLiteral("Pais"))->AsString().trimmed().isEmpty())
        problemas << QString::fromUtf8("País Incorrecto");
    if (!ClaveValida349(campos::Entero(ds->FieldByName(QStringLiteral("Tipo"))))) problemas << QStringLiteral("Clave Incorrecta");
    if (ds->FieldByName(QStringLiteral("Nombre"))->AsString().trimmed().isEmpty()) problemas << QStringLiteral("Nombre Incorrecto");
    // A base of zero passes; only an amount below zero is reported.
    if (campos::Importe(ds->FieldByName(QStringLiteral("Importe"))) < Money())
        problemas << QStringLiteral("La Base no puede ser negativa");
    // Written even when there is no problem, so that correcting a row removes its old message. It
    // goes into the record being posted and needs no post of its own, and the row is accepted
    // whatever was found.
    ds->FieldByName(QStringLiteral("Incidencia"))->SetAsString(problemas.join(QStringLiteral("; ")));
}

bool TNUR349::HayIncidencias() const
{
    TkxMemoryDataSet* ds = DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // Reads the stored records by index instead of moving the cursor, so the current row stays
        // where the user left it.
        const Variant& v = ds->RecordValues(i)[static_cast<size_t>(ds->FieldByName(QStringLiteral("Incidencia"))->Index())];
        if (!v.IsEmpty() && !v.ToString().trimmed().isEmpty()) return true;
    }
    return false;
}

// Walks the list with its cursor and leaves it on the first row, wherever it stood before. Any
// kind other than 2 is treated as 1.
void TNUR349::Totales(int tipo, int& cuenta, Money& importe) const
{
    cuenta = 0;
    importe = Money();
    TkxMemoryDataSet* ds = DataSet();
    TDisableControlsScope sinControles(ds);
    TField* rect = ds->FieldByName(QStringLiteral("Rectificativa"));
    TField* campo = ds->FieldByName(tipo == 2 ? QStringLiteral("RectBase") : QStringLiteral("Importe"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const bool esRect = campos::Entero(rect) == 1;
        if (esRect != (tipo == 2)) continue;
        ++cuenta;
        importe += campos::Importe(campo);
    }
    ds->First();
}

namespace {

// The absolute cents of the amount, halves to even, zero-filled.
QString Centimos349(Money importe, int ancho)
{
    int64_t u = importe.Units();
    if (u < 0) u = -u;
    // Units are ten-thousandths, so 100 of them make a cent. 12.3450 is 123450 units: 1234 cents
    // and a rest of 50, and as 1234 is even it stays. 12.3550 gives 1235 with the same rest and
    // goes up to 1236.
    int64_t centimos = u / 100;
    const int64_t resto = u % 100;
    if (resto > 50 || (resto == 50 && centimos % 2 == 1)) ++centimos;
    const QString digitos = QString::number(centimos);
    // Fields are found by position in the record, so a longer number would push the following ones
    // out of place; the work stops instead of cutting digits.
    if (digitos.size() > ancho)
        throw EStop(QStringLiteral("El importe ") + importe.Format(2) + QStringLiteral(" no cabe en el fichero"));
    return QString(ancho - digitos.size(), u'0') + digitos;
}

// Padding comes after cleaning, so the width does not depend on how many characters the cleaning
// leaves.
QString Limpio349(int ancho, const QString& texto) { return PadRight(ancho, CleanTextForTaxFile(texto)); }

} // namespace

void TNUR349::GenerarArchivo(const QString& fichero, int ejercicio, const QString& personaContacto, const QString& telefono,
                             const QString& nombreDeclarante, const QString& nifDeclarante, const QString& periodo)
{
    int operadores = 0;
    int rectificaciones = 0;
    Money importeOperadores;
    Money importeRectificaciones;
    // Taken before the file is opened because the first record already carries the counts and sums
    // of both kinds.
    Totales(1, operadores, importeOperadores);
    Totales(2, rectificaciones, importeRectificaciones);
    bool esNumero = false;
    // A telephone that is not a whole number, or is negative, goes out as nine zeros. Of a longer
    // number the last nine digits are kept, so 34600000000 is written as 600000000.
    const qlonglong numeroTelefono = telefono.trimmed().toLongLong(&esNumero);
    const QString anio = PadRight(4, QString::number(ejercicio));
    const QString nif = PadRight(9, nifDeclarante);
    const QString codigo = PadRight(2, periodo.left(2));

    TkxTextFile f;
    f.SetFileName(fichero);
    f.SetMode(TkxTextFileMode::Rewrite);
    f.SetEncoding(TkxTextFileEncoding::Windows1252);
    f.Open();
    // The widths add up to 500: 185 characters from the record type to the last total, then 315
    // blanks. A change in one part has to be made up for in another.
    f.Line = QStringLiteral("1349") + anio + nif + Limpio349(40, nombreDeclarante) + u'T' +
             ZeroPad(9, esNumero && numeroTelefono >= 0 ? numeroTelefono : 0).right(9) + Limpio349(40, personaContacto) +
             QStringLiteral("349") + Zeros(10) + Spaces(2) + Zeros(13) + codigo + ZeroPad(9, operadores) +
             Centimos349(importeOperadores, 15) + ZeroPad(9, rectificaciones) + Centimos349(importeRectificaciones, 15) + Spaces(315);
    f.WriteLine();

    TkxMemoryDataSet* ds = DataSet();
    TDisableControlsScope sinControles(ds);
    TField* fRect = ds->FieldByName(QStringLiteral("Rectificativa"));
    // Builds the first 133 characters that both detail records share, from the row where the
    // cursor stands when it is called.
    const auto comun = [&] {
        return QStringLiteral("2349") + anio + nif + Spaces(58) + PadRight(2, ds->FieldByName(QStringLiteral("Pais"))->AsString()) +
               PadRight(15, ds->FieldByName(QStringLiteral("NIF"))->AsString()) +
               Limpio349(40, ds->FieldByName(QStringLiteral("Nombre"))->AsString()) +
               LetraClave349(campos::Entero(ds->FieldByName(QStringLiteral("Tipo"))));
    };
    const int pasos = ds->RecordCount();
    int paso = 0;
    const QString fase = QStringLiteral("Escribiendo Archivo");
    const QString tarea = QStringLiteral("Declaración 349");
    if (OnProgreso) OnProgreso(fase, tarea, 0, pasos);
    // The list is sorted by key with both kinds mixed, so two passes are needed to write the
    // operators first and the rectifications after them.
    for (int pasada = 0; pasada < 2; ++pasada) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if ((campos::Entero(fRect) == 1) != (pasada == 1)) continue;
            // A row is written in just one of the two passes, so the count ends at the number of
            // rows.
            if (OnProgreso) OnProgreso(fase, tarea, ++paso, pasos);
            const Money importe = campos::Importe(ds->FieldByName(QStringLiteral("Importe")));
            if (pasada == 0) {
                // 133 shared characters, 13 for the amount and 354 blanks make 500.
                f.Line = comun() + Centimos349(importe, 13) + Spaces(354);
            } else {
                const TField* ej = ds->FieldByName(QStringLiteral("RectEjercicio"));
                // The 13 blanks take the place of the operator record's amount; the corrected base
                // and the rectified one follow year and period. 133 + 13 + 4 + 2 + 13 + 13 + 322
                // make 500. A null year becomes four blanks.
                f.Line = comun() + Spaces(13) + PadRight(4, ej->IsNull() ? QString() : ej->AsString()) +
                         PadRight(2, ds->FieldByName(QStringLiteral("RectPeriodo"))->AsString()) + Centimos349(importe, 13) +
                         Centimos349(campos::Importe(ds->FieldByName(QStringLiteral("RectBase"))), 13) + Spaces(322);
            }
            f.WriteLine();
        }
    }
    ds->First();
    // Reached only when all records were written; an amount that does not fit leaves through its
    // exception before this point.
    f.Close();
}

} // namespace tax
