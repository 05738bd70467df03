// The company options as areas declare them: each kind reads its stored
// text (a missing or unreadable one gives the default) and writes back the
// text it reads; an area's record is read from and written to a parameter
// list through the same declarations, and the defaults are the record's own.
#include "masters/qzOpcionesEmpresa.h"

#include "framework/data/kxMoney.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Takes text with a point as decimal separator, unlike the stored parameters, which use a comma.
// The result is dereferenced unchecked, so callers must pass text that converts.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

TEST(OpcionesEmpresa, EachKindReadsItsTextOrTheDefault)
{
    using T = TOpcionTipo;
    // Numbers must convert as a whole: for Entero, "21,5" has a fraction and 99999999999 exceeds
    // 32 bits, so both give the default 4. Porcentaje takes whole numbers too, so "10,5" gives 21.
    // Caracter keeps the first character: ".x" gives a point, while " /" starts with a blank and
    // gives the default.
    const struct {
        T kind;
        // An empty Variant means that no default is declared. An unreadable Entero, Decimal or
        // Fecha then reads as empty, Porcentaje as zero money, and a blank Texto keeps its blanks.
        Variant def;
        const char* stored; // nullptr: the key is missing
        Variant read;
    } cases[] = {
        {T::SiNo, Variant(true), nullptr, Variant(true)},
        {T::SiNo, Variant(true), "False", Variant(false)},
        {T::SiNo, Variant(true), "0", Variant(false)},
        {T::SiNo, Variant(false), "-1", Variant(true)},
        {T::SiNo, Variant(true), "x", Variant(true)},
        {T::Entero, Variant(4), "12", Variant(12)},
        {T::Entero, Variant(4), "21,5", Variant(4)},
        {T::Entero, Variant(4), "99999999999", Variant(4)},
        {T::Entero, Variant(), "abc", Variant()},
        {T::Lista, Variant(0), " 3 ", Variant(3)},
        {T::Importe, Variant(Money()), "10,5", Variant(M("10.5"))},
        {T::Importe, Variant(Money()), "abc", Variant(Money())},
        {T::Porcentaje, Variant(Money::FromInt(21)), "10", Variant(Money::FromInt(10))},
        {T::Porcentaje, Variant(Money::FromInt(21)), "10,5", Variant(Money::FromInt(21))},
        {T::Porcentaje, Variant(), "x", Variant(Money())},
        {T::Decimal, Variant(0.0), "1,25", Variant(1.25)},
        {T::Decimal, Variant(0.0), nullptr, Variant(0.0)},
        {T::Decimal, Variant(), "", Variant()},
        {T::Fecha, Variant(), "01-07-2017", Variant(QDate(2017, 7, 1))},
        {T::Fecha, Variant(), "no sé", Variant()},
        {T::Caracter, Variant(QStringLiteral(":")), ".x", Variant(QStringLiteral("."))},
        {T::Caracter, Variant(QStringLiteral(":")), " /", Variant(QStringLiteral(":"))},
        {T::Caracter, Variant(QStringLiteral(":")), nullptr, Variant(QStringLiteral(":"))},
        {T::Texto, Variant(QStringLiteral("000")), "  ", Variant(QStringLiteral("000"))},
        {T::Texto, Variant(QStringLiteral("000")), " 1 ", Variant(QStringLiteral(" 1 "))},
        {T::Texto, Variant(), "  ", Variant(QStringLiteral("  "))},
    };
    for (const auto& c : cases) {
        TOpcionEmpresa o = Opcion(QStringLiteral("Clave"), c.kind);
        o.Defecto = c.def;
        TListaParametros lista;
        // A null pointer leaves the list without the key, whereas "" stores the line "Clave=" with
        // nothing after the sign.
        if (c.stored) lista.SetText(QStringLiteral("Clave=") + QString::fromUtf8(c.stored));
        const Variant read = LeerOpcion(lista, o);
        SCOPED_TRACE(std::to_string(int(c.kind)) + " " + (c.stored ? c.stored : "<missing>"));
        // Emptiness is compared on its own, so that telling no value from a zero does not rest on
        // how Variant's equality treats an empty one.
        EXPECT_EQ(read.IsEmpty(), c.read.IsEmpty());
        EXPECT_EQ(read, c.read);
    }
}

TEST(OpcionesEmpresa, EachKindWritesTheTextItReadsBack)
{
    using T = TOpcionTipo;
    // Decimals are written with a comma and no thousands separator (1000.5 becomes "1000,5"),
    // dates as day-month-year. An empty string and an empty Variant both remove the key rather
    // than leave "Clave=" behind.
    const struct {
        T kind;
        Variant value;
        const char* written; // nullptr: the key is removed
    } cases[] = {
        {T::SiNo, Variant(true), "True"},
        {T::SiNo, Variant(false), "False"},
        {T::Entero, Variant(12), "12"},
        {T::Lista, Variant(-3), "-3"},
        {T::Importe, Variant(M("1000.5")), "1000,5"},
        {T::Porcentaje, Variant(Money::FromInt(21)), "21"},
        {T::Decimal, Variant(12.5), "12,5"},
        {T::Fecha, Variant(QDate(2024, 3, 31)), "31-03-2024"},
        {T::Caracter, Variant(QStringLiteral("/")), "/"},
        {T::Texto, Variant(QStringLiteral("a=b")), "a=b"},
        {T::Texto, Variant(QString()), nullptr},
        {T::Entero, Variant(), nullptr},
    };
    for (const auto& c : cases) {
        const TOpcionEmpresa o = Opcion(QStringLiteral("Clave"), c.kind);
        // The neighbouring keys show that a write replaces the line in place and a removal takes
        // out just that line. Text() also ends the last line with a line break, although the input
        // has none there.
        TListaParametros lista(QStringLiteral("Antes=1\r\nClave=viejo\r\nDespues=2"));
        EscribirOpcion(lista, o, c.value);
        SCOPED_TRACE(c.written ? c.written : "<removed>");
        EXPECT_EQ(lista.Text(), c.written ? QStringLiteral("Antes=1\r\nClave=%1\r\nDespues=2\r\n").arg(QString::fromUtf8(c.written))
                                          : QStringLiteral("Antes=1\r\nDespues=2\r\n"));
        if (c.written) {
            EXPECT_EQ(LeerOpcion(lista, o), c.value);
        }
    }
}

// A record with a member of every kind.
struct TRegistroPrueba {
    bool Aviso = true;
    int32_t Copias = 1;
    // The narrow type matters: its upper limit, 255, becomes the option's Maximo, and a stored 300
    // is refused instead of wrapping to 44.
    uint8_t Niveles = 5;
    QString Grupos = QStringLiteral("43;44");
    Money Iva = Money::FromInt(21);
    Money Margen;
    QDate Inicio;
    QChar Separador = u':';
    double Recargo = 0;
    std::array<QString, 2> Titulos{QStringLiteral("Uno"), QStringLiteral("Dos")};
};

// The order of the Add calls is the order of Opciones(), which the tests index by position: Aviso
// is 0, Iva 4, the titles 9 and 10. No default is given here; it comes from the record's member
// initialisers.
TOpcionesArea<TRegistroPrueba> Declaracion()
{
    using R = TRegistroPrueba;
    using T = TOpcionTipo;
    TOpcionesArea<R> o;
    o.Add(&R::Aviso, Fila({QStringLiteral("Grupo")}, QStringLiteral("Aviso"), T::SiNo, QStringLiteral("Aviso")));
    o.Add(&R::Copias, Opcion(QStringLiteral("Copias"), T::Entero));
    o.Add(&R::Niveles, Opcion(QStringLiteral("Niveles"), T::Entero));
    o.Add(&R::Grupos, Opcion(QStringLiteral("Grupos"), T::Texto));
    o.Add(&R::Iva, Opcion(QStringLiteral("Iva"), T::Porcentaje));
    o.Add(&R::Margen, Opcion(QStringLiteral("Margen"), T::Decimal));
    o.Add(&R::Inicio, Opcion(QStringLiteral("Inicio"), T::Fecha));
    o.Add(&R::Separador, Opcion(QStringLiteral("Separador"), T::Caracter));
    o.Add(&R::Recargo, Opcion(QStringLiteral("Recargo"), T::Decimal));
    // Array elements have no member pointer, so each title is bound through a getter and a setter.
    // Both capture i by value because they outlive the loop; i = 0 gives the key Titulo1 and
    // element 0.
    for (int i = 0; i < 2; ++i)
        o.Add(
            Opcion(QStringLiteral("Titulo%1").arg(i + 1), T::Texto), [i](const R& r) { return Variant(r.Titulos[i]); },
            [i](R& r, const Variant& v) { r.Titulos[i] = v.ToString(); });
    // Has no member behind it: reading and writing a record pass over its key, yet it still counts
    // among the options.
    o.Add(Fila({QStringLiteral("Grupo")}, QStringLiteral("Solo fila"), T::Texto, QStringLiteral("SoloFila")));
    return o;
}

TEST(OpcionesEmpresa, AnAreasRecordIsReadAndWrittenThroughItsDeclaration)
{
    const TOpcionesArea<TRegistroPrueba> declaracion = Declaracion();
    // Missing keys and unreadable values give the record's own defaults.
    TRegistroPrueba r;
    // Set away from the default, to show that a missing key resets the member to 1 instead of
    // leaving what it held.
    r.Copias = 9;
    declaracion.Leer(TListaParametros(QStringLiteral("Niveles=300\r\nIva=x\r\nSeparador= ")), r);
    EXPECT_TRUE(r.Aviso);
    EXPECT_EQ(r.Copias, 1);
    EXPECT_EQ(r.Niveles, 5); // out of the member's range
    EXPECT_EQ(r.Grupos, QStringLiteral("43;44"));
    EXPECT_EQ(r.Iva, Money::FromInt(21));
    EXPECT_EQ(r.Separador, QChar(u':'));
    EXPECT_EQ(r.Titulos[1], QStringLiteral("Dos"));

    const QString text = QStringLiteral("Aviso=False\r\nCopias=3\r\nNiveles=6\r\nGrupos=40\r\nIva=10\r\nMargen=2,00005\r\n"
                                        "Inicio=01-07-2017\r\nSeparador=.\r\nRecargo=1,25\r\nTitulo1=Talla\r\nTitulo2=Color\r\n"
                                        "SoloFila=x\r\nOtra=1\r\n");
    declaracion.Leer(TListaParametros(text), r);
    EXPECT_FALSE(r.Aviso);
    EXPECT_EQ(r.Copias, 3);
    EXPECT_EQ(r.Niveles, 6);
    EXPECT_EQ(r.Grupos, QStringLiteral("40"));
    EXPECT_EQ(r.Iva, Money::FromInt(10));
    // 2,00005 lies halfway between 2.0000 and 2.0001; the even last digit wins, which gives 2.
    EXPECT_EQ(r.Margen, M("2")); // four decimals, halves to even
    EXPECT_EQ(r.Inicio, QDate(2017, 7, 1));
    EXPECT_EQ(r.Separador, QChar(u'.'));
    EXPECT_DOUBLE_EQ(r.Recargo, 1.25);
    EXPECT_EQ(r.Titulos[0], QStringLiteral("Talla"));

    // Written back over the same text: only the margin's text changes (it
    // was read to four decimals); the line no option holds stays.
    r.Margen = M("2.5");
    TListaParametros lista(text);
    declaracion.Escribir(r, lista);
    EXPECT_EQ(lista.Text(), QString(text).replace(QStringLiteral("Margen=2,00005"), QStringLiteral("Margen=2,5")));

    // The defaults the editor shows are the record's; an option without a
    // caption has no row.
    const QList<TOpcionEmpresa> opciones = declaracion.Opciones();
    ASSERT_EQ(opciones.size(), 12);
    EXPECT_EQ(opciones[0].Defecto, Variant(true));
    EXPECT_EQ(opciones[2].Maximo, 255);
    EXPECT_EQ(opciones[4].Defecto, Variant(Money::FromInt(21)));
    EXPECT_EQ(opciones[9].Defecto, Variant(QStringLiteral("Uno")));
    EXPECT_TRUE(opciones[1].Titulo.isEmpty());
    EXPECT_EQ(opciones[11].Titulo, QStringLiteral("Solo fila"));
}

TEST(OpcionesEmpresa, ALoaderPublishesOnlyWhenAsked)
{
    // Static so that the lambda below can return a reference to it without a capture. The next
    // line resets it in case the test is repeated in the same process.
    static TRegistroPrueba abierta;
    abierta = TRegistroPrueba();
    const TCompanySettingsLoader loader =
        Declaracion().Loader(QStringLiteral("prueba"), []() -> TRegistroPrueba& { return abierta; }, {{QStringLiteral("Copias"), QStringLiteral("2")}});
    EXPECT_EQ(loader.Opciones.size(), 12);
    // Cargar reads the values and hands back a function that stores them. Until that function is
    // called the open record keeps Copias = 1, so a caller can still drop the result if something
    // else fails.
    const std::function<void()> publish = loader.Cargar(TListaParametros(QStringLiteral("Copias=7")));
    EXPECT_EQ(abierta.Copias, 1);
    publish();
    EXPECT_EQ(abierta.Copias, 7);
    TListaParametros lista;
    loader.Guardar(lista);
    EXPECT_EQ(lista.Value(QStringLiteral("Copias")), QStringLiteral("7"));
    EXPECT_EQ(lista.Value(QStringLiteral("SoloFila")), QString());
}

} // namespace
