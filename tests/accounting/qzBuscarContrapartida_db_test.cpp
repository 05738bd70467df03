// What the history of an account proposes, on a real database, once per
// backend: the counterpart of an entry model's line, the last bill's kind
// and bank, and the last VAT-book invoice's kind and rates.
#include "accounting/qzBuscarContrapartida.h"

#include "accounting/accountingOptions.h"
#include "journalDatabase.h"

using namespace accounting;

namespace {

class Contrapartida : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        savedOptions = AccountingOptions();
    }
    void TearDown() override
    {
        AccountingOptions() = savedOptions;
        JournalDatabase::TearDown();
    }

public:
    void Asiento(int empresa, int ejercicio, int numero, const char* fecha)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Fecha) "
                            "VALUES (%1, %2, %3, 1, 1, '%4 00:00:00')")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(QLatin1String(fecha)));
    }
    // A line; modelo 0 leaves the line without a model (NULL).
    void Linea(int empresa, int ejercicio, int numero, int linea, int modelo, int modeloLinea, const char* cuenta,
               const char* centro = nullptr)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Modelo, ModeloLinea, Cuenta, Centro, "
                            "Signo, Importe) VALUES (%1, %2, %3, %4, %5, %6, '%7', %8, 'D', 1)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(linea)
                 .arg(modelo ? QString::number(modelo) : QStringLiteral("NULL"))
                 .arg(modeloLinea)
                 .arg(QLatin1String(cuenta))
                 .arg(centro ? QStringLiteral("'%1'").arg(QLatin1String(centro)) : QStringLiteral("NULL")));
    }

    TAccountingOptions savedOptions;
};

// The journal the counterpart cases read, company 1 unless said:
// - 2025/1 (01-06-2025): 57000001 with model 5, then 62900001 C1 (the
//   oldest year);
// - 2026/3 (10-02-2026): model 5 lines 57000001, 62800001 C2, 47200001,
//   then model 8 lines 40000001 and 57000001 (model lines 7 and 8);
// - 2026/9 (20-01-2026, a higher number but an earlier date): model 5
//   lines 57000001, 62900001 C9 and a line without model 57200001;
// - 2026/4 (10-02-2026): 55500001 twice with model 5, each followed by
//   its model line 2 (60000001 then 61000001);
// - company 2, 2026/1 (01-12-2026): 57000001 with model 5, then 69900001.
void Diario(Contrapartida& t)
{
    t.Asiento(1, 2025, 1, "2025-06-01");
    t.Linea(1, 2025, 1, 10000, 5, 1, "57000001");
    t.Linea(1, 2025, 1, 20000, 5, 2, "62900001", "C1");
    t.Asiento(1, 2026, 3, "2026-02-10");
    t.Linea(1, 2026, 3, 10000, 5, 1, "57000001");
    t.Linea(1, 2026, 3, 20000, 5, 2, "62800001", "C2");
    t.Linea(1, 2026, 3, 30000, 5, 3, "47200001");
    t.Linea(1, 2026, 3, 40000, 8, 7, "40000001", "C8");
    t.Linea(1, 2026, 3, 50000, 8, 8, "57000001");
    t.Asiento(1, 2026, 9, "2026-01-20");
    t.Linea(1, 2026, 9, 10000, 5, 1, "57000001");
    t.Linea(1, 2026, 9, 20000, 5, 2, "62900001", "C9");
    t.Linea(1, 2026, 9, 30000, 0, 0, "57200001");
    t.Asiento(1, 2026, 4, "2026-02-10");
    t.Linea(1, 2026, 4, 10000, 5, 1, "55500001");
    t.Linea(1, 2026, 4, 20000, 5, 2, "60000001");
    t.Linea(1, 2026, 4, 30000, 5, 1, "55500001");
    t.Linea(1, 2026, 4, 40000, 5, 2, "61000001", "C4");
    t.Asiento(2, 2026, 1, "2026-12-01");
    t.Linea(2, 2026, 1, 10000, 5, 1, "57000001");
    t.Linea(2, 2026, 1, 20000, 5, 2, "69900001");
}

TEST_F(Contrapartida, TheCounterpartAndTheModelLinesOfTheLastEntryOfTheAccount)
{
    Diario(*this);
    struct Resultado {
        bool hay;
        const char* cuenta;
        const char* centro;
        int siguiente;
    };
    const struct {
        const char* nombre;
        const char* cuenta;
        int modelo;
        int ejercicio, numero, linea; // the line being edited
        bool preparado;
        Resultado contrapartida;
        int modeloLinea;
        Resultado deLinea;
    } cases[] = {
        // The latest year and, in it, the latest date: 2026/3; its model 5
        // lines give the counterpart up to where model 8 begins.
        {"ultimo asiento", "57000001", 5, 2026, 50, 10000, true, {false, "47200001", "", 8}, 2, {true, "62800001", "C2", 0}},
        {"linea del mismo modelo", "57000001", 5, 2026, 50, 10000, true, {false, "47200001", "", 8}, 3, {true, "47200001", "", 0}},
        // Model line 7 is found only past the model 8 lines' start: the
        // walk stops there.
        {"linea de otro modelo", "57000001", 5, 2026, 50, 10000, true, {false, "47200001", "", 8}, 7, {false, "", "", 8}},
        // The line being edited is 2026/3's own: the next latest, 2026/9,
        // whose line without model counts as the model's.
        {"la linea editada", "57000001", 5, 2026, 3, 10000, true, {true, "57200001", "", 0}, 2, {true, "62900001", "C9", 0}},
        {"ni fin de asiento", "57000001", 5, 2026, 3, 10000, true, {true, "57200001", "", 0}, 4, {false, "", "", 0}},
        // Used with model 8 in 2026/3: the lines from its model 8 line on.
        {"otro modelo", "57000001", 8, 2026, 50, 10000, true, {true, "57000001", "", 0}, 7, {false, "", "", 0}},
        // Twice in the same entry: the higher line number is the last.
        {"dos veces en el asiento", "55500001", 5, 2026, 50, 10000, true, {true, "61000001", "C4", 0}, 2, {true, "61000001", "C4", 0}},
        // Never used with that model, or blank.
        {"modelo no usado", "57000001", 6, 2026, 50, 10000, false, {false, "", "", 0}, 2, {false, "", "", 0}},
        {"cuenta no usada", "57000099", 5, 2026, 50, 10000, false, {false, "", "", 0}, 1, {false, "", "", 0}},
        {"cuenta en blanco", "  ", 5, 2026, 50, 10000, false, {false, "", "", 0}, 1, {false, "", "", 0}},
    };
    TqzBuscarContrapartida buscar(nullptr, conn.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(buscar.Preparar(1, QString::fromLatin1(c.cuenta), c.linea, c.numero, c.ejercicio, c.modelo), c.preparado);
        EXPECT_EQ(buscar.Cuenta(), QString::fromLatin1(c.cuenta));
        EXPECT_EQ(buscar.Modelo(), c.modelo);
        // Whatever the outputs held before is cleared.
        QString cuenta = QStringLiteral("x"), centro = QStringLiteral("y");
        int siguiente = -1;
        EXPECT_EQ(buscar.GetContrapartida(cuenta, centro, siguiente), c.contrapartida.hay);
        EXPECT_EQ(cuenta, QString::fromLatin1(c.contrapartida.cuenta));
        EXPECT_EQ(centro, QString::fromLatin1(c.contrapartida.centro));
        EXPECT_EQ(siguiente, c.contrapartida.siguiente);
        cuenta = QStringLiteral("x"), centro = QStringLiteral("y"), siguiente = -1;
        EXPECT_EQ(buscar.GetCuentaModeloLinea(c.modeloLinea, cuenta, siguiente, centro), c.deLinea.hay);
        EXPECT_EQ(cuenta, QString::fromLatin1(c.deLinea.cuenta));
        EXPECT_EQ(centro, QString::fromLatin1(c.deLinea.centro));
        EXPECT_EQ(siguiente, c.deLinea.siguiente);
    }
    // Company 2 sees only its own entry.
    ASSERT_TRUE(buscar.Preparar(2, QStringLiteral("57000001"), 0, 0, 0, 5));
    QString cuenta, centro;
    int siguiente = -1;
    EXPECT_TRUE(buscar.GetContrapartida(cuenta, centro, siguiente));
    EXPECT_EQ(cuenta, QStringLiteral("69900001"));
}

TEST_F(Contrapartida, TheKindAndBankOfTheAccountsLastBill)
{
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cuenta, TipoEfecto, Banco) VALUES "
                        "(1, 3, '43000001', 'REC', 'B1'), (1, 12, '43000001', 'PAG', 'B2'), (1, 7, '43000001', 'TAL', 'B3'), "
                        "(1, 20, '43000002', 'LET', 'B4'), (2, 99, '43000001', 'OTR', 'B9'), "
                        "(1, 30, '43000003', NULL, NULL)"));
    const struct {
        const char* cuenta;
        bool hay;
        const char* tipo;
        const char* banco;
    } cases[] = {
        {"43000001", true, "PAG", "B2"}, // number 12, above 7 and 3
        {"43000002", true, "LET", "B4"},
        {"43000003", true, "", ""},
        {"43000009", false, "", ""},
    };
    TqzBuscarDatosUltimoEfecto buscar(nullptr, conn.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cuenta);
        QString tipo = QStringLiteral("x"), banco = QStringLiteral("y");
        EXPECT_EQ(buscar.Buscar(QString::fromLatin1(c.cuenta), tipo, banco), c.hay);
        EXPECT_EQ(tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(banco, QString::fromLatin1(c.banco));
    }
}

TEST_F(Contrapartida, TheKindAndRatesOfTheAccountsLastInvoiceInABook)
{
    AccountingOptions().ContableRepercutidoPorcIVA = M("21");
    AccountingOptions().ContableRepercutidoPorcRE = M("5.2");
    AccountingOptions().ContableSoportadoPorcIVA = M("4");
    AccountingOptions().ContableSoportadoPorcRE = M("0.5");
    Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Tipo, Cuenta, IRPFPorc, DescripcionOperacion) "
                        "VALUES (1, 2025, 0, 40, 1, '40000001', 15, 'Antigua'), (1, 2026, 0, 1, 4, '40000001', 1, 'Primera'), "
                        "(1, 2026, 0, 3, 2, '40000001', 7, 'Material'), (2, 2027, 0, 1, 5, '40000001', 19, 'Otra empresa'), "
                        "(1, 2026, 1, 5, 3, '43000001', 0, 'Venta'), (1, 2026, 0, 8, 0, '40000002', 0, NULL)"));
    Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, PorcIVA, PorcRE, PorcDeducible) VALUES "
                        "(1, 2026, 0, 3, 2, 10, 1.4, 50), (1, 2026, 0, 3, 1, 21, 5.2, 80), (1, 2026, 0, 1, 1, 4, 0, 100), "
                        "(1, 2025, 0, 40, 1, 10, 0, 90), (2, 2027, 0, 1, 1, 7, 0, 30), (1, 2026, 1, 5, 1, 10, 0, 60), "
                        "(1, 2026, 0, 8, 1, 21, 0, NULL)"));
    const struct {
        const char* nombre;
        const char* cuenta;
        int libro;
        bool hay;
        int tipo;
        const char *irpf, *iva, *re, *deducible;
        const char* descripcion;
    } cases[] = {
        // The latest year and number, its first VAT line.
        {"recibida", "40000001", 0, true, 2, "7", "21", "5.2", "80", "Material"},
        // The issued book's deductible share is 100 whatever is stored.
        {"emitida", "43000001", 1, true, 3, "0", "10", "0", "100", "Venta"},
        // Only issued invoices: the received book's defaults.
        {"emitida pedida como recibida", "43000001", 0, false, 0, "0", "4", "0.5", "100", ""},
        {"recibida pedida como emitida", "40000001", 1, false, 0, "0", "21", "5.2", "100", ""},
        // A null deductible share stays 100.
        {"deducible nulo", "40000002", 0, true, 0, "0", "21", "0", "100", ""},
        {"sin facturas", "40000099", 1, false, 0, "0", "21", "5.2", "100", ""},
    };
    TqzBuscarDatosUltimaFactura buscar(nullptr, conn.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        int tipo = -1;
        Money irpf = M("99"), iva = M("99"), re = M("99"), deducible = M("99");
        QString descripcion = QStringLiteral("x");
        EXPECT_EQ(buscar.Buscar(QString::fromLatin1(c.cuenta), c.libro, tipo, irpf, iva, re, deducible, descripcion), c.hay);
        EXPECT_EQ(tipo, c.tipo);
        EXPECT_EQ(irpf, M(c.irpf));
        EXPECT_EQ(iva, M(c.iva));
        EXPECT_EQ(re, M(c.re));
        EXPECT_EQ(deducible, M(c.deducible));
        EXPECT_EQ(descripcion, QString::fromLatin1(c.descripcion));
    }
}

} // namespace
