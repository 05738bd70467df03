/*
 * Builds two memory row sets of withholdings for a period: one from the invoice headers of a book,
 * one from the journal lines of ledger accounts. The invoice side groups by kind, account, title
 * and NIF in SQL, copies the result into plain rows, and then lets a loop over the kinds write the
 * detail and summary rows. The account side leaves the reading and the row writing to the base
 * class and adds only the running sums. Both finish their database read before they empty the row
 * set, so a failing query leaves the rows of the previous computation in place.
 */
#include "tax/qzZEVTotalesFacturasIRPF.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxVariant.h"
#include "tax/taxPeriodos.h"


namespace tax {

namespace {

// The index is the kind's number, so the order must not change. The count of eight is repeated in
// the range check of NombreTipoIRPF and in the loop of Calcular, and a new kind needs all three
// changed together.
const char* const kTiposIRPF[] = {"Otros",
                                  "Profesionales",
                                  "Alquileres",
                                  "Agricolas y Ganaderas",
                                  "Estimación Objetiva",
                                  "Consejeros",
                                  "Intereses de préstamos no bancarios",
                                  "Atribución de cargos"};

const QString kFormatoImporteBlanco = QStringLiteral("#,##0.00##;; ");

// A connection that is passed in stays the caller's. One made here is a child of the given owner,
// so it lives as long as the component and nobody has to close it.
TkxConnection* ConexionPropia(QObject* owner, TkxConnection* connection)
{
    if (connection) return connection;
    auto* propia = new TkxConnection(owner);
    propia->Open();
    return propia;
}

// Runs the statement with the list's values and the company bound.
QList<VariantList> Filas(TkxConnection& connection, const QString& sql, const TkxSQLParamList& params)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQL(QStringList{sql});
    params.ApplyTo(q.Params());
    q.Open();
    // The values are copied out before the query closes, so the caller can go over the rows as
    // often as it likes. Each row keeps the order of the SELECT list, and callers read it by
    // position.
    QList<VariantList> filas;
    for (q.First(); !q.Eof(); q.Next()) {
        VariantList fila;
        for (TField* f : q.Fields()) fila.push_back(f->Value());
        filas.append(fila);
    }
    q.Close();
    return filas;
}

// The period's condition joined with " AND ", or nothing for a blank text.
QString ConPeriodo(TkxConnection& connection, const QString& periodo, const QString& tabla, TkxSQLParamList& params)
{
    // DateCondition adds its own values to the same list that already holds the company and the
    // book, so the list must be run with the statement this text is joined to. The leading " AND "
    // means the statement must already have a WHERE condition.
    const QString c = DateCondition(connection.Dialect(), periodo, tabla, params);
    return c.isEmpty() ? QString() : QStringLiteral(" AND ") + c;
}

// A memory row set of the component's owner, with the field makers of
// the totals.
class TTablaTotales : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;
    // Holds the field definitions as a function, so one class can serve different row sets. It
    // must be set before the fields are defined; when it is empty, DefineFields adds none.
    std::function<void(TTablaTotales&)> Definir;
    TField* Texto(const char* name, int size, const char* label, int width)
    {
        TField* f = AddStringField(QString::fromLatin1(name), size);
        f->SetDisplayLabel(QString::fromUtf8(label));
        f->SetDisplayWidth(width);
        return f;
    }
    TField* Entero(const char* name, const char* label, const QString& format = QString())
    {
        TField* f = AddIntegerField(QString::fromLatin1(name));
        f->SetDisplayLabel(QString::fromUtf8(label));
        if (!format.isEmpty()) f->SetDisplayFormat(format);
        return f;
    }
    TField* Pequeno(const char* name, const char* label)
    {
        TField* f = AddSmallintField(QString::fromLatin1(name));
        f->SetDisplayLabel(QString::fromUtf8(label));
        return f;
    }
    TField* Importe(const char* name, const char* label, const QString& format)
    {
        TField* f = AddBCDField(QString::fromLatin1(name));
        f->SetDisplayLabel(QString::fromUtf8(label));
        f->SetDisplayFormat(format);
        f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return f;
    }

protected:
    void DefineFields() override
    {
        if (Definir) Definir(*this);
    }
};

TTablaTotales* NuevaTabla(QObject* owner, const QString& name, std::function<void(TTablaTotales&)> definir)
{
    auto* t = new TTablaTotales(owner, name);
    // The order matters: the definition has to be in place before Initialize, and the set must
    // have its fields before it is opened.
    t->Definir = std::move(definir);
    t->Initialize();
    t->DataSet()->Open();
    return t;
}

void Vaciar(TkxMemoryDataComponent* tabla)
{
    // Closing and reopening drops the rows of the memory set but keeps its field objects, so the
    // TField pointers held by the component stay usable.
    tabla->DataSet()->Close();
    tabla->DataSet()->Open();
}

// An empty row: every field null.
void FilaVacia(TkxMemoryDataSet* set)
{
    set->Append();
    set->Post();
}

} // namespace

QString NombreTipoIRPF(int tipo)
{
    // The range check protects the array access: 2 gives "Alquileres", while -1 and 8 give an
    // empty text.
    return tipo >= 0 && tipo < 8 ? QString::fromUtf8(kTiposIRPF[tipo]) : QString();
}

// ------------------------------------------------------------ TNURTotalesFacturaIRPF

TNURTotalesFacturaIRPF::TNURTotalesFacturaIRPF(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionPropia(this, connection))
{
    // The function stores each new field in the component's public members, so they are ready when
    // the constructor returns. They belong to the table, which is a child of this component, and
    // must not be deleted separately.
    m_tabla = NuevaTabla(this, QStringLiteral("CalculoIRPFCompra"), [this](TTablaTotales& t) {
        Tipo = t.Pequeno("Tipo", "Código Tipo");
        TipoNombre = t.Texto("TipoNombre", 20, "Tipo", 12);
        Cuenta = t.Texto("Cuenta", 12, "Cuenta", 10);
        Nombre = t.Texto("Nombre", 50, "Nombre", 30);
        NIF = t.Texto("NIF", 9, "NIF", 9);
        Base = t.Importe("Base", "Base Imponible", kFormatoImporteBlanco);
        ImporteIRPF = t.Importe("ImporteIRPF", "Importe IRPF", kFormatoImporteBlanco);
        Total = t.Importe("Total", "Total", kFormatoImporteBlanco);
        Contador = t.Entero("Contador", "Nº Total Registros", QStringLiteral("#,###"));
    });
}

TNURTotalesFacturaIRPF::~TNURTotalesFacturaIRPF() = default;

TkxMemoryDataSet* TNURTotalesFacturaIRPF::DataSet() const { return m_tabla->DataSet(); }

void TNURTotalesFacturaIRPF::Calcular(const QString& periodo, bool totales)
{
    TkxConnection& c = *m_connection;
    const TkxDialect& d = c.Dialect();
    TkxSQLParamList params;
    // Add returns the placeholder text that goes into the statement, so the values themselves
    // never become part of the SQL.
    const QString empresa = params.Add(Variant(CurrentCompany()));
    const QString libro = params.Add(Variant(Libro()));
    const QString sql =
        QStringLiteral("SELECT ZEVCuentas.LibreEntero1, ZEVFacturasCab.Cuenta, ZEVCuentas.Titulo, ZEVCuentas.NIF, "
                       "COUNT(*) AS Contador, %1 AS SumaBase, %2 AS SumaIRPF FROM ZEVFacturasCab LEFT JOIN ZEVCuentas ON ZEVCuentas.Empresa = "
                       "ZEVFacturasCab.Empresa AND ZEVCuentas.Cuenta = ZEVFacturasCab.Cuenta "
                       "WHERE ZEVFacturasCab.Empresa = %3 AND ZEVFacturasCab.Libro = %4 AND "
                       "(ZEVFacturasCab.IRPFBase <> 0 OR ZEVFacturasCab.IRPFImporte <> 0)")
            .arg(d.SumMoney(QStringLiteral("ZEVFacturasCab.IRPFBase")), d.SumMoney(QStringLiteral("ZEVFacturasCab.IRPFImporte")),
                 empresa, libro) +
        ConPeriodo(c, periodo, QStringLiteral("ZEVFacturasCab"), params) +
        QStringLiteral(" GROUP BY ZEVCuentas.LibreEntero1, ZEVFacturasCab.Cuenta, ZEVCuentas.Titulo, ZEVCuentas.NIF "
                       "ORDER BY ZEVCuentas.LibreEntero1, ZEVFacturasCab.Cuenta, ZEVCuentas.Titulo, ZEVCuentas.NIF");
    // Positions in each row: 0 kind, 1 account, 2 title, 3 NIF, 4 count, 5 base, 6 withholding. A
    // change to the SELECT list must be carried into the indexes below.
    const QList<VariantList> filas = Filas(c, sql, params);

    TkxMemoryDataSet* set = DataSet();
    TDisableControlsScope quieto(set);
    Vaciar(m_tabla);
    // Goes through all the rows once per kind, so the kinds come out in ascending order and the
    // accounts inside a kind keep the order of the query.
    for (int tipo = 0; tipo < 8; ++tipo) {
        int contador = 0;
        Money base, irpf;
        bool alguna = false;
        for (const VariantList& f : filas) {
            // The null test comes first so that a missing kind is not taken for kind 0, "Otros".
            if (f[0].IsNull() || f[0].ToInt() != tipo) continue;
            alguna = true;
            const Money b = f[5].ToMoney(), i = f[6].ToMoney();
            set->Append();
            Tipo->SetAsInteger(tipo);
            TipoNombre->SetAsString(NombreTipoIRPF(tipo));
            Cuenta->SetAsString(f[1].ToString());
            Nombre->SetAsString(f[2].ToString());
            NIF->SetAsString(StripToAlphanumeric(f[3].ToString()));
            Contador->SetAsInteger(f[4].ToInt());
            Base->SetAsCurrency(b);
            ImporteIRPF->SetAsCurrency(i);
            // The amount is added with its stored sign: a base of 1000.00 with -150.00 gives
            // 850.00, and with 150.00 it gives 1150.00.
            Total->SetAsCurrency(b + i);
            set->Post();
            contador += f[4].ToInt();
            base += b;
            irpf += i;
        }
        // A kind without rows gets neither a summary nor separators, even when totals are asked
        // for.
        if (!totales || !alguna) continue;
        FilaVacia(set);
        // The summary carries its caption in Nombre and leaves Tipo, Cuenta and NIF unset, which
        // is how a reader of the set can tell it from an account's row.
        set->Append();
        Nombre->SetAsString(QStringLiteral("TOTAL ") + NombreTipoIRPF(tipo));
        Contador->SetAsInteger(contador);
        Base->SetAsCurrency(base);
        ImporteIRPF->SetAsCurrency(irpf);
        Total->SetAsCurrency(base + irpf);
        set->Post();
        FilaVacia(set);
    }
    set->First();
}

// ------------------------------------------------------------ TNURTotalesCuentasIRPF

TNURTotalesCuentasIRPF::TNURTotalesCuentasIRPF(QObject* owner, TkxConnection* connection)
    : TNURTotalesCuentas(owner, connection, QStringLiteral("CalculoICuentasIRPFCompra"), 50)
{
}

void TNURTotalesCuentasIRPF::Calcular(const QString& periodo, bool totales)
{
    const std::vector<TCuentaTotales> cuentas =
        LeerCuentas(periodo, GruposCuentas(QStringLiteral("ContableGruposIRPF"), QStringLiteral("4751")));
    // The controls stay off while the rows are rebuilt, until this guard goes out of scope at the
    // end of the method.
    TDisableControlsScope controles(DataSet());
    Vaciar();
    // Adds up the debit, credit and count of all the accounts. Two accounts with credits of 300.00
    // and 200.00 give a total row with a credit of 500.00.
    TCuentaTotales suma;
    for (const TCuentaTotales& c : cuentas) {
        AnadirFila(c);
        suma.Debe += c.Debe;
        suma.Haber += c.Haber;
        suma.Contador += c.Contador;
    }
    if (totales) {
        AnadirVacia();
        AnadirTotales(suma);
    }
    DataSet()->First();
}

} // namespace tax
