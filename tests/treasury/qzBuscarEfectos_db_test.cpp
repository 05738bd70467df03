// The search of the bill finders and selections on a real database, once
// per backend: the simple search text ("ab cd" in that order, "100,50" and
// "100.50" also as the pending amount, "*" any text, the user's "%" and "_"
// and quotes only text), the portfolio, the link handed in (only that bill,
// or no search when empty) and the selections, which leave out remitted,
// accounted and settled bills. The bills expected were picked by hand.
#include "treasuryDatabase.h"

#include "framework/data/kxQuery.h"
#include "portfolio/dmBancos.h"
#include "portfolio/qzBuscarEfectos.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct TEfectoPrueba {
    int Numero;
    int Cartera;
    const char* Nombre;
    const char* Documento;
    const char* Cuenta;
    const char* Importe;
    int Estado;
    const char* Remesa;
    int Cancelado;
};

// 9 and 12 are remitted (12 still in state 0), 10 accounted, 11 settled;
// 8 is a bill to pay.
const TEfectoPrueba kEfectos[] = {
    {1, 0, "Garcia Lopez", "F-1", "43000001", "100.50", 0, nullptr, 0},
    {2, 0, "Bar ABcd", "A-2", "43000002", "20", 0, nullptr, 0},
    {3, 0, "cd ab tienda", "X-3", "43000003", "30", 0, nullptr, 0},
    {4, 0, "50% dto", "Y-4", "43000004", "40", 0, nullptr, 0},
    {5, 0, "500 x", "Y-5", "43000005", "50", 0, nullptr, 0},
    {6, 0, "a_c", "Z-6", "43000006", "60", 0, nullptr, 0},
    {7, 0, "abc", "Z-7", "43000007", "70", 0, nullptr, 0},
    {8, 1, "Garcia Proveedor", "P-8", "40000001", "100.50", 0, nullptr, 0},
    {9, 0, "Garcia Remesa", "R-9", "43000001", "90", 2, "R-1", 0},
    {10, 0, "Garcia Contado", "C-10", "43000001", "11", 3, nullptr, 0},
    {11, 0, "Garcia Cobrado", "K-11", "43000001", "12", 0, nullptr, 1},
    {12, 0, "Garcia En Remesa", "R-12", "43000001", "13", 0, "R-2", 0},
};

class BuscarEfectos : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        for (const TEfectoPrueba& e : kEfectos)
            Insert(QStringLiteral("Efectos"),
                   {{"Numero", e.Numero},
                    {"Cartera", e.Cartera},
                    {"Nombre", QString::fromUtf8(e.Nombre)},
                    {"Documento", QString::fromLatin1(e.Documento)},
                    {"Cuenta", QString::fromLatin1(e.Cuenta)},
                    {"ImporteInicial", *Money::FromSqlText(QString::fromLatin1(e.Importe))},
                    {"ImportePdte", *Money::FromSqlText(QString::fromLatin1(e.Importe))},
                    {"Estado", e.Estado},
                    {"Remesa", e.Remesa ? Variant(QString::fromLatin1(e.Remesa)) : Variant()},
                    {"Cancelado", e.Cancelado}});
        // The same bills in company 2, never listed in company 1.
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Nombre, ImportePdte, Estado, Cancelado) "
                            "VALUES (2, 1, 0, 'Garcia Lopez', 100.5, 0, 0)"));
    }

    // The numbers found, in order, or "no se busca" when the search is not run.
    QString Buscar(const portfolio::TBuscarEfectos& busqueda)
    {
        std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
        TkxQueryMaker q;
        q.SetConnection(conn.get());
        q.Sources.Add(efectos.get());
        q.Company = 1;
        q.Columns.Add(QStringLiteral("Efectos"), QStringLiteral("Numero"));
        q.Order.Add(QStringLiteral("Efectos"), QStringLiteral("Numero"));
        if (!portfolio::FiltrarBuscarEfectos(q, busqueda)) return QStringLiteral("no se busca");
        q.Prepare();
        q.Open();
        QStringList numeros;
        TkxQuery* r = q.GetQuery();
        for (r->First(); !r->Eof(); r->Next()) numeros << r->FieldByName(QStringLiteral("Numero"))->AsString();
        return numeros.join(u',');
    }
};

portfolio::TBuscarEfectos Texto(const char* texto, int cartera, bool seleccion = false)
{
    portfolio::TBuscarEfectos b;
    b.Texto = QString::fromUtf8(texto);
    b.Cartera = cartera;
    b.Seleccion = seleccion;
    return b;
}

portfolio::TBuscarEfectos Vinculo(const char* valor, const char* campo, bool seleccion, const char* texto = "")
{
    portfolio::TBuscarEfectos b = Texto(texto, 0, seleccion);
    b.ConVinculo = true;
    b.Vinculo = QString::fromLatin1(valor);
    b.CampoVinculo = QString::fromLatin1(campo);
    return b;
}

} // namespace

TEST_F(BuscarEfectos, PatronEImporteDelTexto)
{
    const struct {
        const char* Texto;
        const char* Patron;
        const char* Importe; // nullptr: no amount
    } casos[] = {
        {"  ab   cd ", "%ab%%%cd%", nullptr}, // each blank any text
        {"a%b_c\\d", "%a\\%b\\_c\\\\d%", nullptr},
        {"ga*ia", "%ga%ia%", nullptr},
        {"100,50", "%100,50%", "100.5"},
        {"100.50", "%100.50%", "100.5"},
        {"-7", "%-7%", "-7"},
        {"1.234,56", "%1.234,56%", nullptr},
        {"12 a", "%12%a%", nullptr},
        {"   ", "", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Texto);
        EXPECT_EQ(portfolio::PatronBuscarEfectos(QString::fromUtf8(c.Texto)), QString::fromUtf8(c.Patron));
        const std::optional<Money> importe = portfolio::ImporteBuscarEfectos(QString::fromUtf8(c.Texto));
        EXPECT_EQ(importe.has_value(), c.Importe != nullptr);
        if (importe && c.Importe) {
            EXPECT_EQ(importe->ToSqlText(), QString::fromLatin1(c.Importe));
        }
    }
}

TEST_F(BuscarEfectos, BusquedaSimpleYSelecciones)
{
    const struct {
        portfolio::TBuscarEfectos Busqueda;
        const char* Encontrados;
    } casos[] = {
        // The finders show every bill of their portfolio.
        {Texto("garcia", 0), "1,9,10,11,12"},
        {Texto("garcia", 1), "8"},
        // The selections leave out remitted, accounted and settled bills.
        {Texto("garcia", 0, true), "1"},
        {Texto("garcia", -1, true), "1,8"},
        {Texto("", 0, true), "1,2,3,4,5,6,7"},
        // The words in their order, anywhere in name, document or account.
        {Texto("ab cd", 0), "2"},
        {Texto("y- 5", 0), "5"},
        {Texto("Gar*pez", 0), "1"},
        {Texto("43000002", 0), "2"},
        // A number also finds the bills of that pending amount.
        {Texto("100,50", 0), "1"},
        {Texto("100.50", 1), "8"},
        {Texto("12", 0), "11,12"}, // 11 by its amount, 12 by its document
        // The user's "%", "_" and quotes are only text.
        {Texto("50%", 0), "4"},
        {Texto("a_c", 0), "6"},
        {Texto("x' OR '1'='1", -1), ""},
        // A link is the only filter: the bill of that number, whatever the text.
        {Vinculo("3", "Numero", false, "garcia"), "3"},
        {Vinculo("9", "Numero", false), "9"},
        {Vinculo("tres", "Numero", false), ""},
        {Vinculo("", "Numero", false), "no se busca"},
        {Vinculo("  ", "Numero", false), "no se busca"},
        // The selections' link is the entry line's account.
        {Vinculo("43000001", "Cuenta", true), "1"},
        {Vinculo("43000001", "Cuenta", false), "1,9,10,11,12"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.Busqueda.Texto + u'|' + c.Busqueda.Vinculo).toStdString());
        EXPECT_EQ(Buscar(c.Busqueda), QString::fromLatin1(c.Encontrados));
    }
}
