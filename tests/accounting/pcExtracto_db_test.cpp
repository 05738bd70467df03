// The account statement without a window: the header record, the pages of
// posted lines with the balance after each one, the earlier years, the
// restricted mode and the hooks the window answers.
#include "accounting/dmZEVTemporal.h"
#include "accounting/pcExtracto.h"

#include "journalDatabase.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxMemData.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>

using namespace accounting;

namespace {

struct TLineaPrueba {
    QString Cuenta;
    bool Debe;
    Money Importe;
};

struct TAsientoPrueba {
    int Empresa = 1, Ejercicio = 0, Numero = 0, Estado = 1, Tipo = 1, Mes = 1;
    QDate Fecha;
    std::vector<TLineaPrueba> Lineas;
};

class Extracto : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        Session().UserLoggedIn = true;
        Session().UserRestrictedAreaAccess = true;
        for (const char* c : {"43000001", "43000002", "57200001", "70000001", "12900001", "40000001"})
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', 'Cuenta %1')")
                     .arg(QLatin1String(c)));
        Exec("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '430', 'Clientes'), (1, '4300', 'Clientes')");
    }

    // The fiscal years of company 1: year and state (0 open).
    void Ejercicios(const std::vector<std::pair<int, int>>& anios)
    {
        for (const auto& [anio, estado] : anios)
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                "VALUES (1, %1, %2, '%1-01-01 00:00:00', '%1-12-31 00:00:00')")
                     .arg(anio)
                     .arg(estado));
    }

    // Writes the entries with bulk inserts, lines numbered 10000, 20000 ...
    void Escribir(const std::vector<TAsientoPrueba>& asientos)
    {
        TkxBulkInserter cab(*conn, QStringLiteral("ZEVAsientosCab"),
                            {"Empresa", "Ejercicio", "Numero", "Estado", "Tipo", "Mes", "Fecha"});
        for (const TAsientoPrueba& a : asientos)
            cab.Add({a.Empresa, a.Ejercicio, a.Numero, a.Estado, a.Tipo, a.Mes, Variant(QDateTime(a.Fecha, QTime(0, 0)))});
        cab.Flush();
        TkxBulkInserter lin(*conn, QStringLiteral("ZEVAsientosLin"),
                            {"Empresa", "Ejercicio", "Numero", "Linea", "Cuenta", "Signo", "Importe", "Concepto"});
        for (const TAsientoPrueba& a : asientos) {
            int linea = 0;
            for (const TLineaPrueba& l : a.Lineas) {
                linea += 10000;
                lin.Add({a.Empresa, a.Ejercicio, a.Numero, linea, l.Cuenta, QString(l.Debe ? u'D' : u'H'), l.Importe,
                         QStringLiteral("L%1").arg(linea)});
            }
        }
        lin.Flush();
    }

    // One posted entry of two lines: the account on the side given and the
    // other account on the other one.
    static TAsientoPrueba Simple(int ejercicio, int numero, QDate fecha, const QString& cuenta, bool debe,
                                 const char* importe, int estado = 1)
    {
        TAsientoPrueba a;
        a.Ejercicio = ejercicio;
        a.Numero = numero;
        a.Estado = estado;
        a.Fecha = fecha;
        a.Mes = fecha.month();
        a.Lineas = {{cuenta, debe, M(importe)}, {QStringLiteral("70000001"), !debe, M(importe)}};
        return a;
    }

    std::unique_ptr<TpcExtracto> Nuevo()
    {
        auto pc = std::make_unique<TpcExtracto>(nullptr, conn.get());
        pc->MostrarInfo = [this](const QString& t) { info = t; };
        pc->AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) {
            QStringList partes;
            if (valor.IsArray())
                for (const Variant& v : valor.ToArray()) partes << v.ToString();
            else partes << valor.ToString();
            modulos << QStringLiteral("%1|%2|%3").arg(clase, partes.join(u','), modal ? "modal" : "normal");
        };
        return pc;
    }

    // The rows of a record set in its order: Contador, Ejercicio, Numero,
    // Linea, Debe - Haber, Saldo and Concepto.
    static QStringList Filas(TDataSet* ds)
    {
        QStringList filas;
        ds->First();
        while (!ds->Eof()) {
            const auto texto = [&](const char* campo) {
                TField* f = ds->FieldByName(QString::fromLatin1(campo));
                return f->IsNull() ? QStringLiteral("<null>") : f->AsString();
            };
            const auto dinero = [&](const char* campo) {
                TField* f = ds->FieldByName(QString::fromLatin1(campo));
                return f->IsNull() ? QStringLiteral("<null>") : f->AsCurrency().ToSqlText();
            };
            QString neto = QStringLiteral("<null>");
            if (!ds->FieldByName(QStringLiteral("Debe"))->IsNull())
                neto = (ds->FieldByName(QStringLiteral("Debe"))->AsCurrency() - ds->FieldByName(QStringLiteral("Haber"))->AsCurrency())
                           .ToSqlText();
            filas << QStringList{texto("Contador"), texto("Ejercicio"), texto("Numero"), texto("Linea"), neto,
                                 dinero("Saldo"), texto("Concepto")}
                         .join(u'|');
            ds->Next();
        }
        return filas;
    }
    static std::string S(const QStringList& filas) { return filas.join(u'\n').toStdString(); }
    static QString T(const char* importe) { return M(importe).ToSqlText(); }
    static QString Marcador() { return QStringLiteral("[F9] Más Lineas ") + QString(100, u'='); }
    static QString MarcadorAnio(int anio) { return QString::number(anio) + QStringLiteral(" : Pulse [F9] ") + QString(100, u':'); }

    QString info = QStringLiteral("(none)");
    QStringList modulos;
};

// ------------------------------------------------------------ the scratch record

TEST_F(Extracto, AFreshScratchRecordShowsOnlyItsCounterAndTheColumnsComeInTheirOrder)
{
    std::unique_ptr<TdcZEVTemporal> t(CreateDataComponent<TdcZEVTemporal>(nullptr, conn.get()));
    QStringList esperados{QStringLiteral("Contador")};
    for (const char* grupo : {"Texto", "Entero", "Money", "Float", "Fecha"})
        for (int n = 1; n <= 12; ++n) esperados << QString::fromLatin1(grupo) + QString::number(n);
    QStringList nombres, visibles;
    for (TField* f : t->DataSet()->Fields()) {
        if (f->FieldKind() != TFieldKind::Data) continue;
        nombres << f->FieldName();
        if (f->Visible()) visibles << f->FieldName();
    }
    EXPECT_EQ(nombres, esperados);
    EXPECT_EQ(visibles, QStringList{QStringLiteral("Contador")});
    const struct {
        const char* campo;
        TFieldType tipo;
    } tipos[] = {{"Contador", TFieldType::AutoInc}, {"Texto12", TFieldType::String}, {"Entero1", TFieldType::Integer},
                 {"Money7", TFieldType::BCD},       {"Float3", TFieldType::Float},   {"Fecha12", TFieldType::DateTime}};
    for (const auto& c : tipos) EXPECT_EQ(t->FieldByName(QString::fromLatin1(c.campo))->DataType(), c.tipo) << c.campo;
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Contador"))->ReadOnly());
    EXPECT_EQ(t->FieldByName(QStringLiteral("Texto1"))->DisplayWidth(), 15);
}

TEST_F(Extracto, TwoScratchRecordsKeepTheirOwnValuesAndNothingIsStored)
{
    std::unique_ptr<TdcZEVTemporal> a(CreateDataComponent<TdcZEVTemporal>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVTemporal> b(CreateDataComponent<TdcZEVTemporal>(nullptr, conn.get()));
    a->AppendRecord();
    b->AppendRecord();
    a->FieldByName(QStringLiteral("Texto1"))->SetValue(QStringLiteral("origen"));
    a->FieldByName(QStringLiteral("Money1"))->SetAsCurrency(M("12.5"));
    b->FieldByName(QStringLiteral("Texto1"))->SetValue(QStringLiteral("destino"));
    b->FieldByName(QStringLiteral("Entero3"))->SetAsInteger(4);
    EXPECT_EQ(a->FieldByName(QStringLiteral("Texto1"))->AsString(), QStringLiteral("origen"));
    EXPECT_EQ(a->FieldByName(QStringLiteral("Money1"))->AsCurrency(), M("12.5"));
    EXPECT_TRUE(a->FieldByName(QStringLiteral("Entero3"))->IsNull());
    EXPECT_EQ(b->FieldByName(QStringLiteral("Texto1"))->AsString(), QStringLiteral("destino"));
    EXPECT_TRUE(b->FieldByName(QStringLiteral("Money1"))->IsNull());
    EXPECT_EQ(b->FieldByName(QStringLiteral("Entero3"))->AsInteger(), 4);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVTemporal"), QStringList{"0"});
}

// ------------------------------------------------------------ pages and years

// One entry of n lines on the account (1.00 each, debit) and one balancing
// credit line on another account, in the only, open year.
TEST_F(Extracto, AMarkerRowFollowsTheFirstPageOnlyWhenAnotherLineExists)
{
    Ejercicios({{2026, 0}});
    const struct {
        int lineas;
        bool marcador;
    } casos[] = {{15000, false}, {15001, true}};
    for (const auto& c : casos) {
        Exec("DELETE FROM ZEVAsientosLin");
        Exec("DELETE FROM ZEVAsientosCab");
        TAsientoPrueba a;
        a.Ejercicio = 2026;
        a.Numero = 1;
        a.Fecha = QDate(2026, 3, 1);
        a.Mes = 3;
        for (int i = 0; i < c.lineas; ++i) a.Lineas.push_back({QStringLiteral("43000001"), true, M("1")});
        a.Lineas.push_back({QStringLiteral("70000001"), false, M(QString::number(c.lineas).toLatin1().constData())});
        Escribir({a});
        auto pc = Nuevo();
        ASSERT_TRUE(pc->IntroducirCuenta(QStringLiteral("43000001"))) << c.lineas;
        TDataSet* L = pc->Lineas();
        EXPECT_EQ(pc->MasLineasPendientes(), c.marcador) << c.lineas;
        EXPECT_EQ(pc->PuedeCargarMas(), c.marcador) << c.lineas;
        ASSERT_EQ(L->RecordCount(), c.marcador ? 15001 : 15000) << c.lineas;
        EXPECT_EQ(pc->Vista()->RecordCount(), L->RecordCount()) << c.lineas;
        L->Last();
        const QString ultimo0 = QStringLiteral("%1|%2|%3")
                                   .arg(L->FieldByName("Contador")->AsInteger())
                                   .arg(L->FieldByName("Concepto")->AsString(), L->FieldByName("Documento")->AsString());
        const std::string ultimo = ultimo0.toStdString();
        if (c.marcador) {
            EXPECT_EQ(ultimo, (QStringLiteral("15001|") + Marcador() + u'|' + QString(100, u'=')).toStdString());
            EXPECT_TRUE(L->FieldByName("Fecha")->IsNull());
            EXPECT_EQ(L->FieldByName("Numero")->AsInteger(), 0);
            // F9: the last line, numbered after the marker it replaces; the
            // balance carried on (15001 - 15000 debits of 1 counted back).
            pc->CargarMas();
            EXPECT_FALSE(pc->MasLineasPendientes());
            ASSERT_EQ(L->RecordCount(), 15001);
            L->Last();
            EXPECT_EQ(QStringLiteral("%1|%2|%3")
                          .arg(L->FieldByName("Contador")->AsInteger())
                          .arg(L->FieldByName("Linea")->AsInteger())
                          .arg(L->FieldByName("Saldo")->AsCurrency().ToSqlText())
                          .toStdString(),
                      (QStringLiteral("15002|10000|") + T("1")).toStdString());
        } else {
            EXPECT_EQ(ultimo, "15000|L10000|");
            EXPECT_EQ(L->FieldByName("Saldo")->AsCurrency(), M("1"));
        }
        // The view shows the oldest line first and stands on the newest.
        EXPECT_EQ(pc->Vista()->RecNo(), pc->Vista()->RecordCount()) << c.lineas;
    }
}

// Lines only in the closed years 2024 and 2025; 2026 is open and empty.
TEST_F(Extracto, EarlierYearsLoadOnRequestAndCarryTheBalanceOn)
{
    Ejercicios({{2024, 1}, {2025, 1}, {2026, 0}});
    const QString c = QStringLiteral("43000001");
    Escribir({Simple(2024, 1, QDate(2024, 5, 1), c, true, "40"), Simple(2025, 1, QDate(2025, 3, 1), c, true, "100"),
              Simple(2025, 2, QDate(2025, 6, 1), c, false, "30"), Simple(2025, 3, QDate(2025, 9, 1), c, true, "5.5"),
              Simple(2025, 4, QDate(2025, 10, 1), c, true, "1000", 0),
              Simple(2026, 1, QDate(2026, 2, 1), QStringLiteral("43000002"), true, "7")});
    auto pc = Nuevo();
    EXPECT_EQ(pc->EjercicioExtracto(), 2026);
    EXPECT_EQ(pc->EjercicioMasAntiguo(), 2024);
    ASSERT_TRUE(pc->IntroducirCuenta(c));
    EXPECT_EQ(S(Filas(pc->Lineas())), S({"1|<null>|0|<null>|<null>|<null>|" + MarcadorAnio(2025)}));
    EXPECT_EQ(Filas(pc->Vista()), Filas(pc->Lineas()));
    EXPECT_TRUE(pc->EjercicioAnteriorDisponible());
    EXPECT_FALSE(pc->MasLineasPendientes());
    EXPECT_EQ(pc->Cabecera()->FieldByName("Money3")->AsCurrency(), Money());

    pc->CargarMas();
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2025);
    // The marker row's number is not given again.
    EXPECT_EQ(S(Filas(pc->Lineas())), S({"2|2025|3|10000|" + T("5.5") + "|" + T("0") + "|L10000",
                                         "3|2025|2|10000|" + T("-30") + "|" + T("-5.5") + "|L10000",
                                         "4|2025|1|10000|" + T("100") + "|" + T("24.5") + "|L10000",
                                         "5|<null>|0|<null>|<null>|<null>|" + MarcadorAnio(2024)}));
    pc->CargarMas();
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2024);
    EXPECT_FALSE(pc->PuedeCargarMas());
    EXPECT_EQ(S(Filas(pc->Lineas()).mid(3)), S({"6|2024|1|10000|" + T("40") + "|" + T("-75.5") + "|L10000"}));
    // The view: Contador descending, the oldest line first.
    QStringList vista = Filas(pc->Vista());
    EXPECT_EQ(vista.size(), 4);
    EXPECT_TRUE(vista.first().startsWith(QStringLiteral("6|2024|1|"))) << S(vista);
    EXPECT_TRUE(vista.last().startsWith(QStringLiteral("2|2025|3|"))) << S(vista);
    // A reload starts again from the open years.
    pc->Cargar();
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2026);
    EXPECT_EQ(pc->Lineas()->RecordCount(), 1);
}

TEST_F(Extracto, WithNoOpenYearTheFirstLoadTakesEveryYear)
{
    Ejercicios({{2024, 1}, {2025, 1}});
    const QString c = QStringLiteral("43000001");
    Escribir({Simple(2024, 1, QDate(2024, 5, 1), c, true, "40"), Simple(2025, 1, QDate(2025, 3, 1), c, false, "15.25")});
    auto pc = Nuevo();
    EXPECT_EQ(pc->EjercicioExtracto(), 0);
    ASSERT_TRUE(pc->IntroducirCuenta(c));
    EXPECT_EQ(S(Filas(pc->Lineas())), S({"1|2025|1|10000|" + T("-15.25") + "|" + T("0") + "|L10000",
                                         "2|2024|1|10000|" + T("40") + "|" + T("15.25") + "|L10000"}));
    EXPECT_FALSE(pc->PuedeCargarMas());
}

} // namespace
