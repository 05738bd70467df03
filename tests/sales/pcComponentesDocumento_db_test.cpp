// The kit components of a quote or order line, once per backend: the kit's
// definition offered once, at opening, for a pending line without
// components, and copied in its order with each component priced for the
// document's customer; no offer in history nor once the line has a
// production order, whose components then refuse every change; restricted
// components neither shown nor counted; the totals the line reads back. The
// amounts are worked out by hand in the comments.
#include "sales/pcComponentesDocumento.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "support/kxTestQuestions.h"

#include "salesDbTest.h"

#include <QDateTime>

using namespace sales;

namespace {

// The text must be a valid amount, as the parsed result is dereferenced without a check.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
// One row per line in a std::string, which the test framework prints readably when a comparison
// fails.
std::string Texto(const QStringList& filas) { return filas.join(u'\n').toStdString(); }

// Compared in full with the question asked. It names the kit by its code, KIT, and not by its
// name, Conjunto.
const QString kPregunta = QStringLiteral("¿Desea copiar los componentes del conjunto: KIT?");

// The tests differ in which line they load and which answer they script; the kit's definition and
// the three order lines are common to all of them. No line has components at the start, so a test
// that needs some either accepts the offer or inserts them.
class DocumentKitComponents : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // Set before each test, because the totals test ends with the right switched off.
        Session().UserRestrictedAreaAccess = true;
        masters::RegistroEmpresaActiva().Decimales = 2;
        Insert(QStringLiteral("Clientes"), {{"Codigo", 10}, {"Nombre", "Diez"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "KIT"}, {"Nombre", "Conjunto"}});
        // The product itself is not restricted. The mark comes from its row in the kit's
        // definition, so it must be copied from there.
        Insert(QStringLiteral("Productos"), {{"Codigo", "C1"},
                                             {"Nombre", "Tabla"},
                                             {"TVTarifaVenta", M("9")},
                                             {"TCCosteEstandard", M("4.1234")},
                                             {"PesoBruto", 1.5},
                                             {"PesoNeto", 1.25},
                                             {"Volumen", 0.5}});
        // It has no special price for customer 10, so the tariff of 5 applies, next to C1 where
        // the special price wins over the tariff.
        Insert(QStringLiteral("Productos"), {{"Codigo", "C2"},
                                             {"Nombre", "Pata"},
                                             {"TVTarifaVenta", M("5")},
                                             {"TCCosteEstandard", M("2.3333")},
                                             {"PesoBruto", 2.0},
                                             {"PesoNeto", 1.0},
                                             {"Volumen", 0.25}});
        // The customer's special price of C1: 7 with 10 % off.
        Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 10}, {"Producto", "C1"}, {"Precio", M("7")}, {"Dto1", M("10")}});
        // The kit: 3 legs first, then 2 boards in boxes, the boards marked
        // restricted and not printed.
        Insert(QStringLiteral("ProductosConjuntos"), {{"Conjunto", "KIT"}, {"Linea", 1}, {"Elemento", "C2"}, {"Cantidad", 3.0}});
        // Unit and marks all differ from those of the C2 row, which leaves them unset and is
        // expected as no unit, 0, 1 and 0. A value lost or taken from the wrong row would
        // therefore show.
        Insert(QStringLiteral("ProductosConjuntos"), {{"Conjunto", "KIT"},
                                                      {"Linea", 2},
                                                      {"Elemento", "C1"},
                                                      {"Cantidad", 2.0},
                                                      {"UnidadMedida", "CAJA"},
                                                      {"AccesoRestringido", 1},
                                                      {"Imprimir", 0},
                                                      {"Explosionar", 1}});
        // Order "P1" pending, order "H1" in history; each with a kit line
        // 10000, "P1" with a kit line 20000 whose production order exists.
        for (const auto& [numero, estado] : {std::pair{"P1", 0}, std::pair{"H1", 1}}) {
            Insert(QStringLiteral("DocumentosVentasCab"), {{"TipoDoc", 2},
                                                           {"Numero", numero},
                                                           {"Fecha", QDateTime(QDate(2026, 3, 10), QTime(0, 0))},
                                                           {"VenCliente", 10},
                                                           {"Estado", estado}});
            Insert(QStringLiteral("DocumentosVentasLin"),
                   {{"TipoDoc", 2}, {"Numero", numero}, {"Linea", 10000}, {"Producto", "KIT"}, {"IVA", M("21")}});
        }
        Insert(QStringLiteral("DocumentosVentasLin"),
               {{"TipoDoc", 2}, {"Numero", "P1"}, {"Linea", 20000}, {"Producto", "KIT"}, {"IVA", M("21")}, {"NumeroOP", "OP5"}});
        // Created without a row; each test loads its own with Linea before it opens the
        // components.
        lin.reset(CreateDataComponent<TdcDocumentosVentasLin>(nullptr, conn.get()));
    }
    void TearDown() override
    {
        // Released before the base fixture's TearDown, as the member would otherwise outlive it.
        lin.reset();
        SalesDbTest::TearDown();
    }
    // Leaves the set on the single line with that key, always of document type 2. A failed
    // assertion ends this helper but not the calling test, which goes on already marked as failed.
    void Linea(const char* numero, int linea)
    {
        ASSERT_TRUE(lin->SelectByPK(VariantList{Variant(2), Variant(QString::fromLatin1(numero)), Variant(linea)}));
    }
    // Reads what the component set shows, in its own order and with the restricted rows already
    // left out. The field names come separated by semicolons, and the walk leaves the set at its
    // end.
    static QStringList Filas(TpcComponentesDocumento& p, const char* campos)
    {
        QStringList filas;
        TDataSet* ds = p.Componentes()->DataSet();
        // A set that was not opened counts as no components, so the cases without any need no
        // special treatment.
        if (!ds->Active()) return filas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList v;
            for (const QString& f : QString::fromLatin1(campos).split(u';')) v << ds->FieldByName(f)->AsString();
            filas << v.join(u'|');
        }
        return filas;
    }
    // Reads the table itself, past the component set, so it sees posted rows only and ignores the
    // user's right.
    QStringList Guardados(const char* numero, int linea)
    {
        return Rows(QStringLiteral("SELECT LineaComponente, Producto FROM DocumentosVentasLinComponentes "
                                   "WHERE TipoDoc = 2 AND Numero = '%1' AND Linea = %2 ORDER BY LineaComponente")
                        .arg(QString::fromLatin1(numero))
                        .arg(linea));
    }

    std::unique_ptr<TdcDocumentosVentasLin> lin;
};

// The cases share one database and their order matters. The No of the first must leave the line
// empty, so that the fourth is asked again; the Yes of the fourth writes the components that keep
// the fifth from asking.
TEST_F(DocumentKitComponents, TheKitsDefinitionIsOfferedOnceForAPendingLineWithoutComponents)
{
    struct TCase {
        const char* Numero;
        int Linea;
        // The answer is given even where no question is expected. In those cases it is Yes, so a
        // question asked by mistake would also show in the components of the two lines that must
        // stay empty.
        int Respuesta;
        bool Pregunta;
        const char* Componentes;
    };
    const TCase cases[] = {
        {"P1", 10000, mrNo, true, ""},
        {"H1", 10000, mrYes, false, ""},
        {"P1", 20000, mrYes, false, ""},
        {"P1", 10000, mrYes, true, "1|C2 2|C1"},
        // Opened again: the line has its components, no more question.
        {"P1", 10000, mrYes, false, "1|C2 2|C1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Numero) + " " + std::to_string(c.Linea));
        Linea(c.Numero, c.Linea);
        // In place before Abrir, because the question comes during opening. A new one for each
        // case keeps the questions of earlier cases out of the count.
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.Respuesta};
        TpcComponentesDocumento p(lin.get(), conn.get());
        p.Abrir();
        QStringList hechas;
        for (const auto& a : preguntas.Asked) hechas << a.Message;
        // Comparing the whole list also catches a question asked twice.
        EXPECT_EQ(hechas, c.Pregunta ? QStringList{kPregunta} : QStringList{});
        EXPECT_EQ(Filas(p, "LineaComponente;Producto").join(u' ').toStdString(), c.Componentes);
        // The table must agree with the set as soon as Abrir returns, so an accepted copy is
        // already posted and a refused one has left nothing behind.
        EXPECT_EQ(Guardados(c.Numero, c.Linea).join(u' ').toStdString(), c.Componentes);
    }
}

TEST_F(DocumentKitComponents, TheCopiedComponentsArePricedForTheDocumentsCustomer)
{
    Linea("P1", 10000);
    TkxScriptedQuestions preguntas;
    // The offer has to be accepted for there to be anything to price, as the line starts without
    // components.
    preguntas.Answers = {mrYes};
    TpcComponentesDocumento p(lin.get(), conn.get());
    p.Abrir();
    // Legs: no special price, the tariff 5; 3 x 5 = 15.00. Boards: the
    // customer's 7 less 10 %; 2 x 7 x 0.9 = 12.60. The definition's unit and
    // marks go with each.
    EXPECT_EQ(Texto(Filas(p, "Producto;Descripcion;Cantidad;PrecioVenta;Dto;Importe;PrecioCoste;UnidadMedida;AccesoRestringido;"
                             "Imprimir;Explosionar")),
              std::string("C2|Pata|3|5|0|15|2.3333||0|1|0\nC1|Tabla|2|7|10|12.6|4.1234|CAJA|1|0|1"));
    // Read again from the table, to show that the prices and amounts were stored and not just held
    // in the open set.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT LineaComponente, Producto, PrecioVenta, Dto, Importe FROM DocumentosVentasLinComponentes "
                                        "WHERE Numero = 'P1' ORDER BY LineaComponente"))),
              std::string("1|C2|5|0|15\n2|C1|7|10|12.6"));
}

TEST_F(DocumentKitComponents, OnceTheLineHasAProductionOrderItsComponentsRefuseEveryChange)
{
    // Inserted by SQL because the component set refuses inserts on this line. Its number, 10000,
    // is what the check after each refused change looks for.
    Insert(QStringLiteral("DocumentosVentasLinComponentes"), {{"TipoDoc", 2},
                                                              {"Numero", "P1"},
                                                              {"Linea", 20000},
                                                              {"LineaComponente", 10000},
                                                              {"Producto", "C1"},
                                                              {"Cantidad", 1.0},
                                                              {"Importe", M("9")}});
    // The change is kept as a function, so insert, edit and delete all go through the same opening
    // and the same checks.
    struct TCase {
        const char* Operacion;
        std::function<void(TDataSet*)> Cambio;
    };
    const TCase cases[] = {
        {"insert", [](TDataSet* ds) { ds->Append(); }},
        {"edit", [](TDataSet* ds) { ds->Edit(); }},
        {"delete", [](TDataSet* ds) { ds->Delete(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Operacion);
        // The line is loaded and opened anew for each operation, so none depends on the state the
        // previous refusal left.
        Linea("P1", 20000);
        TpcComponentesDocumento p(lin.get(), conn.get());
        QString info;
        p.MostrarInfo = [&info](const QString& t) { info = t; };
        p.Abrir();
        // Opening and looking at the components is allowed without a message; the refusal belongs
        // to the change.
        EXPECT_TRUE(info.isEmpty());
        TDataSet* ds = p.Componentes()->DataSet();
        // The change is stopped by an EAbort, which carries no text for the user; the reason
        // arrives through MostrarInfo.
        EXPECT_THROW(c.Cambio(ds), EAbort);
        EXPECT_EQ(info, kComponentesConOP);
        // No insert or edit may be left half open after the refusal, or a later Post could still
        // write it.
        EXPECT_EQ(ds->State(), TDataSetState::Browse);
        // The stored row must survive all three operations, which matters most for the delete.
        EXPECT_EQ(Guardados("P1", 20000), QStringList{QStringLiteral("10000|C1")});
    }
}

TEST_F(DocumentKitComponents, TheTotalsCountOnlyTheComponentsShown)
{
    Linea("P1", 10000);
    {
        // The line is filled once, with the right on, in a block of its own. The components stay
        // in the table when these objects go, so the openings in the loop find them and ask
        // nothing.
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrYes};
        TpcComponentesDocumento p(lin.get(), conn.get());
        p.Abrir();
    }
    struct TCase {
        bool Derecho;
        int Componentes;
        const char* Venta;
        const char* Coste;
        double PesoBruto, PesoNeto, Volumen;
    };
    // Legs 3 x (2, 1, 0.25) and, when shown, boards 2 x (1.5, 1.25, 0.5).
    // Sale 15 + 12.60; cost 3 x 2.3333 = 6.9999 + 2 x 4.1234 = 8.2468.
    const TCase cases[] = {
        {true, 2, "27.6", "15.2467", 9.0, 5.5, 1.75},
        {false, 1, "15", "6.9999", 6.0, 3.0, 0.75},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Derecho);
        // Changed before the object is built, so the restricted boards are already left out when
        // the components are opened.
        Session().UserRestrictedAreaAccess = c.Derecho;
        TpcComponentesDocumento p(lin.get(), conn.get());
        p.Abrir();
        const TTotalesConjunto t = p.TotalesLinea();
        // Without the right the boards are left out of the count as well as the sums, so the
        // number always matches the rows shown.
        EXPECT_EQ(t.Componentes, c.Componentes);
        EXPECT_EQ(t.PrecioVenta, M(c.Venta));
        EXPECT_EQ(t.Coste, M(c.Coste));
        // The full gross weight is 3 × 2 + 2 × 1.5 = 9, and 6 with the legs alone. The weights and
        // volumes chosen have exact binary values, so no wider tolerance is needed.
        EXPECT_DOUBLE_EQ(t.PesoBruto, c.PesoBruto);
        EXPECT_DOUBLE_EQ(t.PesoNeto, c.PesoNeto);
        EXPECT_DOUBLE_EQ(t.Volumen, c.Volumen);
    }
}

} // namespace
