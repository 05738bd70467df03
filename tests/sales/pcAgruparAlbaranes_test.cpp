// The split of the delivery notes of an invoicing run into invoices: one
// invoice per key for grouping 0, one per note for 1, one per ship-to
// address for 2; any field of the key that differs splits, the project only
// while the company groups by project; two keys whose texts run together
// would read alike (payment method "CO" + account "N1" and "CON" + "1")
// still give two invoices; the invoices come in the order of series and
// invoiced customer (customer 2 before 12).
#include "sales/pcAgruparAlbaranes.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// A note of series 1, customer 7, method "CON", account "1", regime 0,
// currency "EUR", group "NAC", withholding "", changed by `cambiar`.
template <typename F>
TAlbaranAFacturar Nota(const char* numero, F cambiar)
{
    TAlbaranAFacturar a;
    a.Numero = QString::fromLatin1(numero);
    a.Clave.Serie = 1;
    a.Clave.FraCliente = 7;
    a.Clave.FormaPago = QStringLiteral("CON");
    a.Clave.CtaPago = QStringLiteral("1");
    a.Clave.Moneda = QStringLiteral("EUR");
    a.Clave.GrupoContable = QStringLiteral("NAC");
    cambiar(a.Clave);
    return a;
}

QString Texto(const QList<QStringList>& grupos)
{
    QStringList out;
    for (const QStringList& g : grupos) out << g.join(u',');
    return out.join(u'|');
}

TEST(AgruparAlbaranes, SplitsByTheKeyFieldByField)
{
    using C = TClaveFacturacion;
    const auto igual = [](C&) {};
    const auto agrupa = [](int v) { return [v](C& c) { c.AgrupaAlbaranes = v; }; };
    const struct {
        const char* caso;
        QList<TAlbaranAFacturar> notas;
        bool porProyecto;
        const char* esperado;
    } casos[] = {
        {"three notes of one key, grouping 0", {Nota("A1", igual), Nota("A2", igual), Nota("A3", igual)}, true, "A1,A2,A3"},
        {"the same three with grouping 1",
         {Nota("A1", agrupa(1)), Nota("A2", agrupa(1)), Nota("A3", agrupa(1))}, true, "A1|A2|A3"},
        {"grouping 2, two addresses",
         {Nota("A1", [](C& c) { c.AgrupaAlbaranes = 2; c.EnvCodigo = QStringLiteral("E1"); }),
          Nota("A2", [](C& c) { c.AgrupaAlbaranes = 2; c.EnvCodigo = QStringLiteral("E2"); }),
          Nota("A3", [](C& c) { c.AgrupaAlbaranes = 2; c.EnvCodigo = QStringLiteral("E1"); })},
         true, "A1,A3|A2"},
        {"grouping 0 ignores the address",
         {Nota("A1", [](C& c) { c.EnvCodigo = QStringLiteral("E1"); }), Nota("A2", [](C& c) { c.EnvCodigo = QStringLiteral("E2"); })},
         true, "A1,A2"},
        {"another payment account", {Nota("A1", igual), Nota("A2", [](C& c) { c.CtaPago = QStringLiteral("2"); })}, true, "A1|A2"},
        {"another currency", {Nota("A1", igual), Nota("A2", [](C& c) { c.Moneda = QStringLiteral("USD"); })}, true, "A1|A2"},
        {"another VAT regime", {Nota("A1", igual), Nota("A2", [](C& c) { c.RegimenIVA = 1; })}, true, "A1|A2"},
        {"another accounting group",
         {Nota("A1", igual), Nota("A2", [](C& c) { c.GrupoContable = QStringLiteral("EXP"); })}, true, "A2|A1"},
        {"prices with VAT", {Nota("A1", igual), Nota("A2", [](C& c) { c.PreciosConIVAIncluido = true; })}, true, "A1|A2"},
        {"another withholding type",
         {Nota("A1", igual), Nota("A2", [](C& c) { c.TipoIRPF = QStringLiteral("R15"); })}, true, "A1|A2"},
        {"projects while grouping by project",
         {Nota("A1", [](C& c) { c.Proyecto = QStringLiteral("P1"); }), Nota("A2", [](C& c) { c.Proyecto = QStringLiteral("P2"); })},
         true, "A1|A2"},
        {"projects while not grouping by project",
         {Nota("A1", [](C& c) { c.Proyecto = QStringLiteral("P1"); }), Nota("A2", [](C& c) { c.Proyecto = QStringLiteral("P2"); })},
         false, "A1,A2"},
        {"texts that would run together alike",
         {Nota("A1", [](C& c) { c.FormaPago = QStringLiteral("CO"); c.CtaPago = QStringLiteral("N1"); }),
          Nota("A2", [](C& c) { c.FormaPago = QStringLiteral("CON"); c.CtaPago = QStringLiteral("1"); })},
         true, "A1|A2"},
        {"series, then customer in number order",
         {Nota("B1", [](C& c) { c.Serie = 2; }), Nota("A12", [](C& c) { c.FraCliente = 12; }),
          Nota("A2", [](C& c) { c.FraCliente = 2; }), Nota("A7", igual), Nota("A22", [](C& c) { c.FraCliente = 2; })},
         true, "A2,A22|A7|A12|B1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(Texto(AgruparAlbaranes(c.notas, c.porProyecto)).toStdString(), std::string(c.esperado));
    }
}

} // namespace
