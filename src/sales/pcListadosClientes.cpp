/*
 * Computes customer credit for listings and composes address labels. For credit, Cargar fills
 * three maps with grouped sums, two keyed by customer code and one by account; Calcular then
 * combines them without touching the database, and Mostrar filters its result. Cargar must
 * therefore run before Calcular, and again whenever fresh figures are wanted. The label function
 * is independent of that state and runs its own queries.
 */
#include "sales/pcListadosClientes.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"

#include <QDate>
#include <QStringList>

namespace sales {

namespace {

// SQL gives a null sum when a group has no non-null amounts; it counts as zero here.
Money SumaListado(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? Money() : q.Fields()[column]->AsCurrency();
}

// Prepares the shared query but leaves it closed, so the caller can bind further parameters before
// opening it. Each statement passed in must contain :PARAM_EMPRESA, and the types must follow its
// column order.
void AbrirListado(TkxQuery& q, const QStringList& sql, std::vector<TFieldType> types)
{
    q.Close();
    q.SetSQL(sql);
    q.SetColumnTypes(std::move(types));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
}

} // namespace

TCreditoClientesListado::TCreditoClientesListado(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    // Without a connection the query keeps whatever it resolves by itself.
    if (connection) m_query->SetConnection(connection);
}

void TCreditoClientesListado::Cargar()
{
    // Emptied first, because a customer whose pending amount has gone returns no row and would
    // otherwise keep the old figure.
    m_pdteFacturar.clear();
    m_pdteServir.clear();
    m_cartera.clear();
    using T = TFieldType;
    // Delivered and not invoiced (notes below state 2), and ordered and not
    // served (open orders), with VAT and outlays, per customer.
    const TkxDialect& d = m_query->RequireConnection().Dialect();
    // Both calls reuse m_query, so one result must be read to its end before the next statement
    // replaces it. Grouping gives one row per customer, which is why insert cannot overwrite an
    // earlier sum; rows without a customer code are skipped.
    const auto pendientes = [this, &d](const QString& vista, const QString& condicion, QHash<int, Money>& into) {
        AbrirListado(*m_query,
              {QStringLiteral("SELECT VenCliente, %1 AS Importe").arg(d.SumMoney(QStringLiteral("ImporteConIVA + ImporteSuplidos"))),
               QStringLiteral("FROM ") + vista,
               QStringLiteral("WHERE Empresa = :PARAM_EMPRESA ") + condicion, QStringLiteral("GROUP BY VenCliente")},
              {T::Integer, T::BCD});
        m_query->Open();
        for (m_query->First(); !m_query->Eof(); m_query->Next())
            if (!m_query->Fields()[0]->IsNull()) into.insert(m_query->Fields()[0]->AsInteger(), SumaListado(*m_query, 1));
    };
    pendientes(QStringLiteral("VistaAlbaranesVentasClientes"), QStringLiteral("AND Estado < 2"), m_pdteFacturar);
    pendientes(QStringLiteral("VistaDocumentosVentasClientes"), QStringLiteral("AND Estado = 0 AND TipoDoc = 2"), m_pdteServir);
    // Open bills to collect, by account and situation.
    AbrirListado(*m_query,
          {QStringLiteral("SELECT Cuenta, Situacion, %1 AS Importe").arg(d.SumMoney(QStringLiteral("ImportePdte"))),
           QStringLiteral("FROM Efectos"),
           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cartera = 0 AND Cancelado = 0"),
           QStringLiteral("GROUP BY Cuenta, Situacion")},
          {T::String, T::Integer, T::BCD});
    m_query->Open();
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        // The operator creates the entry on first use, so the rows of one account, one per
        // situation, fill different fields of the same entry.
        TCartera& c = m_cartera[m_query->Fields()[0]->AsString()];
        const Money sum = SumaListado(*m_query, 2);
        // Plain assignment is enough because each account and situation pair comes once.
        // Situations outside 0 to 3 are left out of the credit.
        switch (m_query->Fields()[1]->AsInteger()) {
        case 0: c.PdteCobrar = sum; break;
        case 1: c.PdteImpagados = sum; break;
        case 2: c.PdteAbonos = sum; break;
        case 3: c.ACuenta = sum; break;
        default: break;
        }
    }
    // Cancelled bills of processed remittances discounted fewer than
    // DiasCirculante days ago (B2B mandates never), by account.
    AbrirListado(*m_query,
          {QStringLiteral("SELECT Efectos.Cuenta, %1 AS Importe").arg(d.SumMoney(QStringLiteral("ImportePdte"))),
           QStringLiteral("FROM Efectos"),
           QStringLiteral("JOIN RemesasCobros ON (Efectos.Empresa = RemesasCobros.Empresa AND Efectos.Remesa = RemesasCobros.Numero)"),
           QStringLiteral("WHERE Efectos.Empresa = :PARAM_EMPRESA AND Cartera = 0 AND Cancelado = 1 AND Situacion = 0 AND "
                          "RemesasCobros.Estado > 0 AND Efectos.SEPA_TipoMandato <> 1"),
           QStringLiteral("AND RemesasCobros.FechaDescuento >= :PARAM_DESDE"), QStringLiteral("GROUP BY Efectos.Cuenta")},
          {T::String, T::BCD});
    // The 1 makes the limit exclusive: with 30 days on 31 March, addDays(-29) gives 2 March, so a
    // discount 29 days old counts and one 30 days old does not.
    const QDate desde = QDate::currentDate().addDays(1 - masters::RegistroEmpresaActiva().DiasCirculante);
    // Midnight takes in the whole first day, whatever time the discount date carries.
    m_query->ParamByName(QStringLiteral("PARAM_DESDE")).SetValue(QDateTime(desde, QTime(0, 0)));
    m_query->Open();
    // An account may appear here without open bills; its entry is then created with the other
    // amounts at zero.
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        m_cartera[m_query->Fields()[0]->AsString()].Circulante = SumaListado(*m_query, 1);
    m_query->Close();
}

// Lookups by value() return zero amounts for a customer or account that has no entry, so a
// customer with nothing pending needs no special case. Before Cargar, everything but the limit
// would count as zero.
TCreditoCliente TCreditoClientesListado::Calcular(int codigo, const QString& cuenta, Money limite) const
{
    TCreditoCliente c;
    c.Limite = limite;
    c.PdteFacturar = m_pdteFacturar.value(codigo);
    c.PdteServir = m_pdteServir.value(codigo);
    const TCartera cartera = m_cartera.value(cuenta);
    c.PdteCobrar = cartera.PdteCobrar;
    c.PdteImpagados = cartera.PdteImpagados;
    c.PdteAbonos = cartera.PdteAbonos;
    c.ACuenta = cartera.ACuenta;
    c.Circulante = cartera.Circulante;
    // The arguments are all of type Money, so the compiler will not notice two of them swapped;
    // keep this order.
    c.CreditoDisponible = products::CalcCreditoDisponible(limite, c.Circulante, c.PdteCobrar, c.PdteImpagados, c.PdteFacturar,
                                                c.PdteServir, c.PdteAbonos, c.ACuenta);
    // Derived from the available credit so that the two add up to the limit: limit 1000 and
    // available 300 give 700 consumed, and available -200 gives 1200.
    c.CreditoConsumido = limite - c.CreditoDisponible;
    return c;
}

bool TCreditoClientesListado::Mostrar(TMostrarCredito mostrar, const TCreditoCliente& c)
{
    switch (mostrar) {
    case TMostrarCredito::Todos: return true;
    // A zero limit counts as no limit set, so such a customer is never exceeded. With limit 0 and
    // available -200 it is left out here, but SoloConsumido keeps it for its 200 consumed.
    case TMostrarCredito::SoloExcedido: return c.Limite != Money() && c.CreditoDisponible < Money();
    case TMostrarCredito::SoloConsumido: return c.CreditoConsumido != Money();
    case TMostrarCredito::SoloConLimite: return c.Limite != Money();
    }
    // Reached when an index outside the enumeration was cast to it; the customer stays in the
    // listing.
    return true;
}

// ------------------------------------------------------------ quick label

QString TextoEtiquetaCliente(TkxConnection* connection, int cliente, const QString& direccion)
{
    TkxQuery q;
    if (connection) q.SetConnection(connection);
    q.SetSQL({QStringLiteral("SELECT Nombre, NombreFiscal, DirFiscal1, DirFiscal2, CPostal, Poblacion, Estado, Pais, "
                             "Responsable, Telefono1 FROM Clientes WHERE Empresa = :E AND Codigo = :C")});
    q.ParamByName(QStringLiteral("E")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("C")).SetAsInteger(cliente);
    q.Open();
    if (q.IsEmpty()) return QString();
    const auto value = [](const TkxQuery& query, const char* name) {
        return query.FieldByName(QString::fromLatin1(name))->AsString();
    };
    QStringList lines{value(q, "Nombre")};
    const QString nombre = value(q, "Nombre");
    // Contact and telephone start as the customer's own; the delivery address replaces each one
    // separately, and only with a value that is not blank.
    QString contacto = value(q, "Responsable");
    QString telefono = value(q, "Telefono1");

    TkxQuery dir;
    if (connection) dir.SetConnection(connection);
    dir.SetSQL({QStringLiteral("SELECT Direccion1, Direccion2, CPostal, Poblacion, Estado, Pais, Responsable, Telefono1 "
                               "FROM ClientesDirEnvio WHERE Empresa = :E AND Cliente = :C AND Codigo = :D")});
    dir.ParamByName(QStringLiteral("E")).SetAsInteger(CurrentCompany());
    dir.ParamByName(QStringLiteral("C")).SetAsInteger(cliente);
    dir.ParamByName(QStringLiteral("D")).SetAsString(direccion);
    // The comma expression opens the query only when a code was given, then tests for a row. A
    // code that the customer does not have falls back to the fiscal address.
    const bool conDireccion = !direccion.isEmpty() && (dir.Open(), !dir.IsEmpty());

    // The postcode and town, the province, and the country of a row.
    const auto lugar = [&lines, connection](const TkxQuery& row, const QString& linea1, const QString& linea2) {
        // The lambda reads whichever row it receives, so both queries must select CPostal,
        // Poblacion, Estado and Pais under these names. The street lines come as arguments because
        // their column names differ.
        const auto v = [&row](const char* name) { return row.FieldByName(QString::fromLatin1(name))->AsString(); };
        if (!linea1.trimmed().isEmpty()) lines << linea1;
        if (!linea2.trimmed().isEmpty()) lines << linea2;
        // For example, 28001, Alcobendas and Madrid give "28001 Alcobendas (Madrid)"; a blank
        // province drops the parentheses.
        QString poblacion = v("CPostal").trimmed() + u' ' + v("Poblacion");
        if (!v("Estado").trimmed().isEmpty()) poblacion += QStringLiteral(" (") + v("Estado") + u')';
        lines << poblacion;
        const QString pais = v("Pais");
        // Leaves only the lambda: the label goes on to telephone and contact without a country
        // line.
        if (pais.trimmed().isEmpty()) return;
        TkxQuery paises;
        if (connection) paises.SetConnection(connection);
        paises.SetSQL({QStringLiteral("SELECT Descripcion FROM Paises WHERE Codigo = :P")});
        paises.ParamByName(QStringLiteral("P")).SetAsString(pais);
        paises.Open();
        const QString descripcion = paises.IsEmpty() ? QString() : paises.Fields()[0]->AsString();
        lines << (descripcion.isEmpty() ? pais : descripcion);
    };
    if (conDireccion) {
        lugar(dir, value(dir, "Direccion1"), value(dir, "Direccion2"));
        if (!value(dir, "Responsable").trimmed().isEmpty()) contacto = value(dir, "Responsable");
        if (!value(dir, "Telefono1").trimmed().isEmpty()) telefono = value(dir, "Telefono1");
    } else {
        const QString fiscal = value(q, "NombreFiscal");
        // The comparison ignores case and outer spaces, so "EL SOL" under the name "El Sol" does
        // not print the same name twice.
        if (!fiscal.trimmed().isEmpty() && fiscal.trimmed().compare(nombre.trimmed(), Qt::CaseInsensitive) != 0) lines << fiscal;
        lugar(q, value(q, "DirFiscal1"), value(q, "DirFiscal2"));
    }
    // The empty string becomes the blank separating line once the list is joined.
    if (!telefono.trimmed().isEmpty()) lines << QString() << QStringLiteral("Tel.: ") + telefono;
    if (!contacto.trimmed().isEmpty()) lines << QString() << QStringLiteral("A.A.: ") + contacto;
    return lines.join(u'\n');
}

// ------------------------------------------------------------ phytosanitary classes

} // namespace sales
