// Form 349 of a quarter from the VAT books: one row per operator and final
// key (two accounts of one French operator summed, its prefix split off;
// an invoice's own key kept apart from the computed one), an identifier
// without its country prefix kept whole with the invoice's fiscal
// country, empty identifiers never merged, one rectification row per
// rectifying invoice and key, the row checks, the totals, the period on
// the issue date; the file read back record by record by
// modelos340_349_reader.py through iconv (cents halves to even); the
// periods a form 349 takes and its file name.
#include "tax/qzZEV349.h"

#include "taxDatabase.h"

#include "framework/data/kxMemData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QJsonArray LeerFichero349(const QString& ruta)
{
    QProcess p;
    p.start(QStringLiteral(KX_SYSTEM_PYTHON), {QStringLiteral(KX_MODELOS340_349_READER), QStringLiteral("349"), ruta});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QString Valores(const QJsonObject& r, const QStringList& nombres)
{
    QStringList out;
    for (const QString& n : nombres) {
        const QJsonValue v = r.value(n);
        out << (v.isDouble() ? QString::number(static_cast<qint64>(v.toDouble())) : v.isBool() ? QString::number(v.toBool()) : v.toString().trimmed());
    }
    return out.join(u'|');
}

class Modelo349 : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        Sql("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) VALUES ('FR', 'Francia', 'FR'), ('DE', 'Alemania', 'DE '), "
            "('IT', 'Italia', NULL)");
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, Pais) VALUES "
            "(1, '40000010', 'Fournisseur Lyon SA (2)', 'FR11222333444', 'FR'), "
            "(1, '40000011', 'Lieferant Berlin GmbH', '123456789', 'DE'), "
            "(1, '40000030', 'Sin NIF Uno', NULL, NULL), (1, '40000031', 'Sin NIF Dos', NULL, NULL), "
            "(1, '43000003', 'Cliente Milano SRL', 'IT12345678901', 'IT')");
        // Received (kinds 2 and 9), issued (kind 4), one invoice of a
        // kind the form does not take, one issued in April and one booked
        // in the quarter but issued in April; a rectifying invoice of two
        // bases.
        Con("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, Cuenta, Nombre, "
            "NIF, Pais, Naturaleza, TipoOperacion349, Rectificativa349TipoOperacion, Rectificativa349Ejercicio, "
            "Rectificativa349Periodo, Rectificativa349Base) VALUES "
            "(1, 2026, 0, 1, '2026-01-10 00:00:00', '2026-01-09 00:00:00', 'L-1', 2, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', 'FR', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 2, '2026-02-10 00:00:00', '2026-02-09 00:00:00', 'L-2', 2, '40000010', 'Fournisseur Lyon SA', 'FR-11222333444', 'FR', 0, NULL, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 3, '2026-03-10 00:00:00', '2026-03-09 00:00:00', 'L-3', 9, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', 'FR', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 4, '2026-03-11 00:00:00', '2026-03-11 00:00:00', 'B-1', 2, '40000011', 'Lieferant Berlin GmbH', NULL, 'DE', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 5, '2026-03-12 00:00:00', '2026-03-12 00:00:00', 'S-1', 2, '40000030', 'Sin NIF Uno', NULL, NULL, 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 6, '2026-03-12 00:00:00', '2026-03-12 00:00:00', 'S-2', 2, '40000031', 'Sin NIF Dos', NULL, NULL, 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 7, '2026-03-13 00:00:00', '2026-03-13 00:00:00', 'N-1', 0, '40000007', 'Suministros Norte SL', 'B95000001', 'ES', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 8, '2026-04-02 00:00:00', '2026-04-01 00:00:00', 'L-4', 2, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', 'FR', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 9, '2026-03-30 00:00:00', '2026-04-03 00:00:00', 'L-5', 2, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', 'FR', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 0, 10, '2026-03-20 00:00:00', '2026-03-20 00:00:00', 'L-R', 2, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', 'FR', 1, 0, 1, 2025, '4T', 1000), "
            "(1, 2026, 1, 1, '2026-01-15 00:00:00', '2026-01-15 00:00:00', 'P-1', 4, '43000002', 'Client Paris SARL', 'FR40303265045', 'FR', 0, 0, NULL, NULL, NULL, NULL), "
            "(1, 2026, 1, 2, '2026-01-16 00:00:00', '2026-01-16 00:00:00', 'P-2', 4, '43000002', 'Client Paris SARL', 'FR40303265045', 'FR', 0, 4, NULL, NULL, NULL, NULL), "
            "(1, 2026, 1, 3, '2026-01-17 00:00:00', '2026-01-17 00:00:00', 'M-1', 4, '43000003', 'Cliente Milano SRL', NULL, 'IT', 0, 0, NULL, NULL, NULL, NULL)");
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA) VALUES "
            "(1, 2026, 0, 1, 1, 1000, 21, 210), (1, 2026, 0, 2, 1, 500, 21, 105), (1, 2026, 0, 3, 1, 200, 21, 42), "
            "(1, 2026, 0, 3, 2, 300, 10, 30), (1, 2026, 0, 4, 1, 400, 21, 84), (1, 2026, 0, 5, 1, 10.005, 21, 2.1), "
            "(1, 2026, 0, 6, 1, 20.015, 21, 4.2), (1, 2026, 0, 7, 1, 70, 21, 14.7), (1, 2026, 0, 8, 1, 80, 21, 16.8), "
            "(1, 2026, 0, 9, 1, 90, 21, 18.9), (1, 2026, 0, 10, 1, 600, 21, 126), (1, 2026, 0, 10, 2, 300, 10, 30), "
            "(1, 2026, 1, 1, 1, 300, 0, 0), (1, 2026, 1, 2, 1, 800, 0, 0), (1, 2026, 1, 3, 1, -50, 0, 0)");
    }
    void Con(const char* sql) { KxExecWithDates(*conn, QString::fromUtf8(sql)); }

    QStringList Filas(tax::TNUR349& m)
    {
        QStringList filas;
        TkxMemoryDataSet* ds = m.DataSet();
        const QStringList campos = {"Tipo", "Pais", "NIF", "Cuentas", "Nombre", "Importe", "NIFFactura", "NIFCuenta",
                                    "Rectificativa", "RectEjercicio", "RectPeriodo", "RectTipo", "RectBase", "Incidencia"};
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList f;
            for (const QString& c : campos) {
                const TField* campo = ds->FieldByName(c);
                f << (campo->IsNull() ? QString() : campo->DataType() == TFieldType::BCD ? campo->AsCurrency().ToSqlText() : campo->AsString());
            }
            filas << f.join(u'|');
        }
        return filas;
    }
};

TEST_F(Modelo349, OneRowPerOperatorAndFinalKey)
{
    tax::TNUR349 m(nullptr, conn.get());
    m.Calcular(QStringLiteral("01-01-2026..31-03-2026"));
    EXPECT_EQ(Filas(m),
              (QStringList{
                  // Key A: the two operators without an identifier apart,
                  // their country missing; the French operator of two
                  // accounts summed (1000 + 500 + 200 + 300), its prefix
                  // split off; the German one without a prefix whole, the
                  // country from the invoice's fiscal code; the
                  // rectification (600 + 300) once, its NIF whole.
                  QString::fromUtf8("1|||40000030|Sin NIF Uno|10.005|||0|||||NIF Incorrecto; País Incorrecto"),
                  QString::fromUtf8("1|||40000031|Sin NIF Dos|20.015|||0|||||NIF Incorrecto; País Incorrecto"),
                  QStringLiteral("1|FR|11222333444|40000009|40000010|Fournisseur Lyon SA|2000|FR11222333444|FR-11222333444||0|||||"),
                  QStringLiteral("1|DE|123456789|40000011|Lieferant Berlin GmbH|400||123456789|0|||||"),
                  QStringLiteral("1|FR|FR11222333444|40000009|Fournisseur Lyon SA|900|FR11222333444||1|2025|4T|1|1000|"),
                  // Key E: the Italian customer (its country without a
                  // fiscal code) with a negative base; the Parisian one.
                  QStringLiteral("2|IT|12345678901|43000003|Cliente Milano SRL|-50||IT12345678901|0|||||La Base no puede ser negativa"),
                  QStringLiteral("2|FR|40303265045|43000002|Client Paris SARL|300|FR40303265045||0|||||"),
                  // Key S chosen on an invoice of the same customer: a row
                  // of its own.
                  QStringLiteral("4|FR|40303265045|43000002|Client Paris SARL|800|FR40303265045||0|||||"),
              }));
    EXPECT_TRUE(m.HayIncidencias());
    int n = 0;
    Money importe;
    m.Totales(1, n, importe);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(importe.ToSqlText(), QStringLiteral("3480.02"));
    m.Totales(2, n, importe);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(importe.ToSqlText(), QStringLiteral("1000"));
    // A row corrected by hand is checked again when posted.
    TkxMemoryDataSet* ds = m.DataSet();
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("X1"));
    ds->FieldByName(QStringLiteral("Pais"))->SetAsString(QStringLiteral("PT"));
    ds->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(8);
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Incidencia"))->AsString(), QStringLiteral("Clave Incorrecta"));
}

TEST_F(Modelo349, TheFileRecordByRecord)
{
    tax::TNUR349 m(nullptr, conn.get());
    m.Calcular(QStringLiteral("Trimestre 1"));
    QTemporaryDir dir;
    const QString fichero = dir.filePath(tax::NombreArchivo349(QStringLiteral("B12345674"), 2026, QStringLiteral("1T")));
    EXPECT_TRUE(fichero.endsWith(QStringLiteral("/B12345674_20261T.349")));
    m.GenerarArchivo(fichero, 2026, QString::fromUtf8("Pérez Gómez, Ana"), QStringLiteral("91 234"), QString::fromUtf8("Ferretería López, S.L."),
                     QStringLiteral("B12345674"), QStringLiteral("1T"));
    const QJsonArray r = LeerFichero349(fichero);
    ASSERT_EQ(r.size(), 9);
    // The declarant: a telephone that is no number as 0; 7 operators of
    // 3480.02 and one rectification of 1000.00.
    EXPECT_EQ(Valores(r[0].toObject(), {"Ejercicio", "NIF", "NIF_valido", "Nombre", "Telefono", "PersonaContacto", "Periodo",
                                        "NumeroOperadores", "ImporteOperaciones", "NumeroRectificaciones", "ImporteRectificaciones"}),
              QStringLiteral("2026|B12345674|1|FERRETERIA LOPEZ, S.L.|0|PEREZ GOMEZ, ANA|1T|7|348002|1|100000"));
    // The operators in list order, amounts absolute in cents, halves to
    // even (10.005 gives 1000, 20.015 gives 2002), then the rectification.
    const QStringList campos = {"Ejercicio", "NIF", "Pais", "NIFOperador", "Nombre", "Clave", "Importe", "Rectificacion"};
    const QStringList esperado = {
        QStringLiteral("2026|B12345674|||SIN NIF UNO|A|1000|0"),
        QStringLiteral("2026|B12345674|||SIN NIF DOS|A|2002|0"),
        QStringLiteral("2026|B12345674|FR|11222333444|FOURNISSEUR LYON SA|A|200000|0"),
        QStringLiteral("2026|B12345674|DE|123456789|LIEFERANT BERLIN GMBH|A|40000|0"),
        QStringLiteral("2026|B12345674|IT|12345678901|CLIENTE MILANO SRL|E|5000|0"),
        QStringLiteral("2026|B12345674|FR|40303265045|CLIENT PARIS SARL|E|30000|0"),
        QStringLiteral("2026|B12345674|FR|40303265045|CLIENT PARIS SARL|S|80000|0"),
        QStringLiteral("2026|B12345674|FR|FR11222333444|FOURNISSEUR LYON SA|A|90000|1"),
    };
    for (int i = 0; i < esperado.size(); ++i) EXPECT_EQ(Valores(r[i + 1].toObject(), campos), esperado[i]) << "record " << i + 2;
    EXPECT_EQ(Valores(r[8].toObject(), {"RectEjercicio", "RectPeriodo", "RectBase"}), QStringLiteral("2025|4T|100000"));
    // The list is left on its first row.
    EXPECT_EQ(m.DataSet()->RecNo(), 1);
}

TEST_F(Modelo349, FilesThatFailLeaveNothing)
{
    tax::TNUR349 m(nullptr, conn.get());
    m.Calcular(QStringLiteral("Trimestre 1"));
    // An amount that does not fit its 13 positions stops the file half
    // way: no file is left.
    TkxMemoryDataSet* ds = m.DataSet();
    ds->Last();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(Money::FromInt(100000000000LL));
    ds->Post();
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("B12345674_20261T.349"));
    EXPECT_THROW(m.GenerarArchivo(fichero, 2026, QString(), QString(), QStringLiteral("X"), QStringLiteral("B12345674"),
                                  QStringLiteral("1T")),
                 EStop);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Modelo349Periodos, AMonthAQuarterOrTheYear)
{
    struct TCaso {
        const char* periodo;
        int ejercicio;
        const char* codigo; // nullptr: refused
    };
    const TCaso casos[] = {
        {"01-01-2024..31-03-2024", 2024, "1T"},
        {"01-10-2024..31-12-2024", 2024, "4T"},
        {"01-05-2024..31-05-2024", 2024, "05"},
        {"01-01-2024..31-12-2024", 2024, "0A"},
        {"01-02-2024..31-03-2024", 0, nullptr},
        {"02-01-2024..31-03-2024", 0, nullptr},
        {"01-12-2023..31-01-2024", 0, nullptr},
        {"no es un periodo", 0, nullptr},
    };
    for (const TCaso& c : casos) {
        int ejercicio = -1;
        QString codigo;
        QString error;
        try {
            tax::PeriodoDeclaracion349(QString::fromLatin1(c.periodo), ejercicio, codigo);
        } catch (const EStop& e) {
            error = e.Message();
        }
        if (c.codigo) {
            EXPECT_EQ(error, QString()) << c.periodo;
            EXPECT_EQ(ejercicio, c.ejercicio) << c.periodo;
            EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.periodo;
        } else {
            EXPECT_EQ(error, QString::fromUtf8("El periodo debe ser un mes, un trimestre o el año")) << c.periodo;
        }
    }
    EXPECT_EQ(tax::NombreArchivo349(QStringLiteral("B12345674"), 2024, QStringLiteral("1T")), QStringLiteral("B12345674_20241T.349"));
    // Outside text keeps to file-name characters.
    EXPECT_EQ(tax::NombreArchivo349(QStringLiteral("../B1"), 2024, QStringLiteral("0A")), QStringLiteral(".._B1_20240A.349"));
    int clave = 0;
    const int tipos[][4] = {{0, 2, 1, 1}, {0, 9, 1, 1}, {0, 4, 1, 0}, {1, 4, 2, 1}, {1, 2, 2, 0}, {0, 0, 1, 0}};
    for (const auto& t : tipos) {
        EXPECT_EQ(tax::IncluirFactura349(t[0], t[1], clave), t[3] == 1) << t[0] << "/" << t[1];
        EXPECT_EQ(clave, t[2]);
    }
    EXPECT_EQ(tax::LetraClave349(4) + tax::LetraClave349(7) + tax::LetraClave349(0), QStringLiteral("SH "));
}

} // namespace
