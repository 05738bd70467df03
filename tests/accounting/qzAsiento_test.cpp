// The journal entry in memory: the class letter and date rules, owned
// objects created only on request, Clear, and the accumulations per account
// and per group pair (keys case-insensitive but accent-sensitive, order of
// first appearance, exact sums).
#include "accounting/qzAsiento.h"

#include <gtest/gtest.h>

using namespace accounting;
using namespace Qt::StringLiterals;

namespace {

// The parsed result is dereferenced unchecked, so the text must be a valid number with a decimal
// point, such as "0.0005". Amounts start from text, not from a double, so the sums below can be
// compared exactly.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

TEST(Asiento, ANewEntryIsOfClassADatedTodayAtMidnight)
{
    const TAsiento asiento;
    EXPECT_EQ(asiento.Clase(), u'A');
    EXPECT_EQ(asiento.Fecha(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(asiento.Count(), 0);
    EXPECT_EQ(asiento.Cuentas(), nullptr);
}

TEST(Asiento, SetClaseKeepsOnlyAOrBUpperCased)
{
    // Each pair is the letter given and the class stored. Anything other than a or b, including a
    // blank and the null character, falls back to A.
    const std::pair<QChar, QChar> cases[] = {
        {u'b', u'B'}, {u'B', u'B'}, {u'a', u'A'}, {u'A', u'A'}, {u'C', u'A'}, {u' ', u'A'}, {QChar(), u'A'}};
    for (const auto& [given, stored] : cases) {
        TAsiento asiento;
        asiento.SetClase(u'B'); // a previous value that must not stay
        asiento.SetClase(given);
        // The code unit is printed on failure because a blank or null character would not show in
        // the message.
        EXPECT_EQ(asiento.Clase(), stored) << int(given.unicode());
    }
}

TEST(Asiento, SetFechaDropsTheTime)
{
    TAsiento asiento;
    asiento.SetFecha(QDateTime(QDate(2025, 3, 14), QTime(15, 30, 12)));
    EXPECT_EQ(asiento.Fecha(), QDateTime(QDate(2025, 3, 14), QTime(0, 0)));
    asiento.SetFecha(QDate(2024, 12, 31));
    EXPECT_EQ(asiento.Fecha(), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
}

TEST(Asiento, AskingForTheInvoiceOrTheBillsNeverCreatesThem)
{
    TAsiento asiento;
    TLineaAsiento* linea = asiento.AddLinea();
    // A new line has no sign yet: it is the null character, neither D nor H, until the caller sets
    // it.
    EXPECT_EQ(linea->Signo, QChar());
    EXPECT_TRUE(linea->Importe.IsZero());
    EXPECT_TRUE(linea->Cuenta.isEmpty());
    EXPECT_EQ(linea->Efecto, 0);

    // Asked twice because a first call that created the invoice would make the second one return
    // true.
    EXPECT_FALSE(linea->HasAsientoIVA());
    EXPECT_FALSE(linea->HasAsientoIVA());
    EXPECT_EQ(linea->AsientoIVA(), nullptr);
    // GetAsientoIVA creates the invoice on first use, while AsientoIVA only returns what is there,
    // or null.
    TAsientoIVA* iva = linea->GetAsientoIVA();
    EXPECT_TRUE(linea->HasAsientoIVA());
    EXPECT_EQ(linea->GetAsientoIVA(), iva); // the same object on later calls

    EXPECT_FALSE(linea->HasEfectos());
    EXPECT_EQ(linea->Efectos(), nullptr);
    TAsientoEfectos* efectos = linea->GetEfectos();
    EXPECT_TRUE(linea->HasEfectos());
    EXPECT_EQ(linea->GetEfectos(), efectos);

    // With a base of 100, each rate equals its amount: 21 % gives 21 and 5.2 % gives 5.2.
    TAsientoIVALin* lin = iva->AddLinea(u"47700021"_s, M("100"), M("21"), M("21"), M("5.2"), M("5.2"));
    EXPECT_EQ(iva->Count(), 1);
    EXPECT_EQ(iva->GetLinea(0), lin);
    EXPECT_EQ(lin->CuentaIVA, u"47700021"_s);
    EXPECT_EQ(lin->Base, M("100"));
    EXPECT_EQ(lin->PorcIVA, M("21"));
    EXPECT_EQ(lin->CuotaIVA, M("21"));
    EXPECT_EQ(lin->PorcRE, M("5.2"));
    EXPECT_EQ(lin->CuotaRE, M("5.2"));
}

TEST(Asiento, ClearRemovesLinesAndAccountsAndKeepsTheHeader)
{
    TAsiento asiento;
    asiento.SetFecha(QDate(2025, 1, 2));
    asiento.SetClase(u'B');
    asiento.Codigo = 3;
    asiento.Comentario = u"Factura"_s;
    // The entry is filled at every level, with an invoice holding a rate line, a bill and an
    // account, so Clear has nested objects to drop.
    asiento.AddLinea()->GetAsientoIVA()->AddLinea(QString(), M("1"), M("21"), M("0.21"), Money(), Money());
    asiento.AddLinea()->GetEfectos()->Add();
    asiento.GetCuentas()->Add()->SetCuenta(u"43000001"_s);
    asiento.Clear();
    EXPECT_EQ(asiento.Count(), 0);
    // This must be checked before GetCuentas is called below, since that call creates a list
    // again.
    EXPECT_EQ(asiento.Cuentas(), nullptr);
    EXPECT_EQ(asiento.Fecha(), QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
    EXPECT_EQ(asiento.Clase(), u'B');
    EXPECT_EQ(asiento.Codigo, 3);
    EXPECT_EQ(asiento.Comentario, u"Factura"_s);
    EXPECT_EQ(asiento.GetCuentas()->Count(), 0); // a new empty list

    // An entry that never asked for its account list stays without one.
    TAsiento otro;
    otro.AddLinea();
    otro.Clear();
    EXPECT_EQ(otro.Cuentas(), nullptr);
    EXPECT_EQ(otro.GetCuentas()->Count(), 0);
}

TEST(Asiento, ItemsAreAppendedInOrderAndDeletedFromTheirCollection)
{
    TAsiento asiento;
    TLineaAsiento* a = asiento.AddLinea();
    TLineaAsiento* b = asiento.AddLinea();
    TLineaAsiento* c = asiento.AddLinea();
    // Removing index 1 takes b out and moves c from index 2 to 1. The remaining lines keep their
    // addresses, so a can still be used further down.
    asiento.Delete(1);
    ASSERT_EQ(asiento.Count(), 2);
    EXPECT_EQ(asiento.GetLinea(0), a);
    EXPECT_EQ(asiento.GetLinea(1), c);
    (void)b;

    TAsientoCuentas* cuentas = asiento.GetCuentas();
    TAsientoCuenta* cuenta = cuentas->Add();
    // SetCuenta trims the blanks around the code before storing it.
    cuenta->SetCuenta(u"  43000001 "_s);
    EXPECT_EQ(cuenta->Cuenta(), u"43000001"_s);
    EXPECT_EQ(cuentas->GetCuenta(0), cuenta);

    TAsientoEfectos* efectos = a->GetEfectos();
    TAsientoEfecto* e1 = efectos->Add();
    TAsientoEfecto* e2 = efectos->Add();
    efectos->Delete(0);
    ASSERT_EQ(efectos->Count(), 1);
    EXPECT_EQ(efectos->GetEfecto(0), e2);
    (void)e1;
}

TEST(Contrapartidas, KeysCompareWithoutCaseButWithAccents)
{
    TContrapartidas c;
    // The sign is not part of the key and does not affect the sum: the D amount below is added to
    // this H item, giving 10.0001 + 5.5 = 15.5001.
    c.Add(u"70000001"_s, u"c1"_s, M("10.0001"), u'H');
    c.Add(u"70000001"_s, u"C1"_s, M("5.5"), u'D'); // same key: the sign of the first stays
    c.Add(u"GARCÍA"_s, QString(), M("1"), u'D');
    c.Add(u"garcía"_s, QString(), M("2"), u'H');
    c.Add(u"GARCIA"_s, QString(), M("4"), u'H'); // no accent: another key
    // The same account with another centre is a separate item. Its negative amount and null sign
    // are accepted as given.
    c.Add(u"70000001"_s, u"C2"_s, M("-3"), QChar());
    ASSERT_EQ(c.Count(), 4);
    // Items stand in order of first appearance and keep the spelling of their first Add, hence c1
    // and not C1.
    EXPECT_EQ(c.GetItem(0)->Cuenta, u"70000001"_s);
    EXPECT_EQ(c.GetItem(0)->Centro, u"c1"_s);
    EXPECT_EQ(c.GetItem(0)->Importe, M("15.5001"));
    EXPECT_EQ(c.GetItem(0)->Signo, u'H');
    EXPECT_EQ(c.GetItem(1)->Cuenta, u"GARCÍA"_s);
    EXPECT_EQ(c.GetItem(1)->Importe, M("3"));
    EXPECT_EQ(c.GetItem(2)->Cuenta, u"GARCIA"_s);
    EXPECT_EQ(c.GetItem(2)->Importe, M("4"));
    EXPECT_EQ(c.GetItem(3)->Centro, u"C2"_s);
    EXPECT_EQ(c.GetItem(3)->Signo, QChar());

    EXPECT_EQ(c.Find(u"70000001"_s, u"C1"_s), c.GetItem(0));
    EXPECT_EQ(c.Find(u"garcía"_s, QString()), c.GetItem(1));
    // The centre always takes part in the match: an empty one is not a wildcard for the account's
    // items.
    EXPECT_EQ(c.Find(u"70000001"_s, QString()), nullptr);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(Contrapartidas, GroupPairsAddTheirThreeAmountsUnderFourKeys)
{
    TContrapartidasGrupos g;
    EXPECT_TRUE(g.Add(u"NAC"_s, u"mat"_s, u"C1"_s, u"Peñón"_s, M("100.10"), M("60"), M("1.5")));
    // Product group, centre and project differ from the first call only in case, so the amounts
    // join it: 100.10 + 0.0005, 60 + 0.25 and 1.5 + 0.0001.
    g.Add(u"NAC"_s, u"MAT"_s, u"c1"_s, u"PEÑÓN"_s, M("0.0005"), M("0.25"), M("0.0001"));
    g.Add(u"NAC"_s, u"MAT"_s, u"C1"_s, u"PENON"_s, M("7"), M("1"), Money()); // other project
    g.Add(u"NAC"_s, u"SER"_s, u"C1"_s, u"Peñón"_s, M("-2.5"), Money(), Money());
    ASSERT_EQ(g.Count(), 3);
    const TContrapartidaGrupo* first = g.GetItem(0);
    EXPECT_EQ(first->GrupoProducto, u"mat"_s);
    EXPECT_EQ(first->Importe, M("100.1005"));
    EXPECT_EQ(first->Coste, M("60.25"));
    EXPECT_EQ(first->Recargo, M("1.5001"));
    EXPECT_EQ(g.GetItem(1)->Proyecto, u"PENON"_s);
    EXPECT_EQ(g.GetItem(2)->GrupoProducto, u"SER"_s);
    EXPECT_EQ(g.Find(u"nac"_s, u"Mat"_s, u"C1"_s, u"peñón"_s), first);
    // Three matching keys are not enough; the centre C2 was never added, so the result is null.
    EXPECT_EQ(g.Find(u"NAC"_s, u"MAT"_s, u"C2"_s, u"Peñón"_s), nullptr);
    // 100.1005 + 7 - 2.5
    EXPECT_EQ(g.TotalImporte(), M("104.6005"));
    g.Clear();
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(g.TotalImporte(), Money());
}

} // namespace
