// The form-303 text, read back field by field by modelo303_reader.py, a
// reader of the agency's record design written apart from the writer: the
// amounts of every box in their positions (unsigned and signed, cents
// rounded half away from zero), the declaration type and the bank only for
// a direct debit, the rates, the declarant, and the amounts refused: a
// negative unsigned box and a value wider than its field.
#include "tax/taxModelo303.h"

#include "framework/data/kxExceptions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

// Generates the declaration text from amounts held in a map and checks it both through an external
// reader and at raw positions. Datos gives the declarant and bank data, Texto feeds the amounts to
// the generator by box name, and Leer passes the text to a Python process and returns its JSON.
// Error turns a refusal into its message. The tests share no state: each builds its own data.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The text must be an amount that FromSqlText can parse, such as "-21.005", because the result is
// dereferenced at once.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

using TImportes = std::map<QString, Money>;

tax::TDatos303 Datos()
{
    tax::TDatos303 d;
    d.Ejercicio = QStringLiteral("2024");
    d.Periodo = QStringLiteral("2T");
    d.NIF = QStringLiteral("B12345678");
    // The accent and the ampersand are there on purpose: the first test expects this name as
    // "PEREZ HIJOS, S.L.", with one space where " & " stood.
    d.Declarante = tax::Declarante303(0, QString(), QString(), QString(), QStringLiteral("Pérez & Hijos, S.L."),
                                      QStringLiteral("Empresa Uno"));
    d.Swift = QStringLiteral("CAIXESBBXXX");
    d.IBAN = QStringLiteral("ES6812345678061234567890");
    return d;
}

QString Texto(const tax::TDatos303& datos, const TImportes& importes)
{
    return tax::GenerarArchivo303(datos, [&](const QString& campo) {
        const auto it = importes.find(campo);
        // A box that is not in the map counts as zero, so a test names only the boxes it is about.
        return it == importes.end() ? Money() : it->second;
    });
}

// The fields as the independent reader decodes them.
QJsonObject Leer(const QString& texto)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("IVA 303.txt"));
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Latin-1 writes one byte per character, so positions in the file equal positions in the
    // string; in UTF-8 an "Ñ" would take two bytes and shift every later field.
    f.write(texto.toLatin1());
    // Closed before the reader starts, so that no text is still in the buffer when the other
    // process opens the file.
    f.close();
    QProcess p;
    // The arguments go as a list, so the space in "IVA 303.txt" does not split the path.
    p.start(QStringLiteral(KX_SYSTEM_PYTHON), {QStringLiteral(KX_MODELO303_READER), ruta});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not a JSON object gives an empty object here, and the callers' comparisons
    // then fail on missing values.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// An empty result means that the work was accepted; the last test relies on this for the widest
// amount that fits.
QString Error(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QString();
}

TEST(Modelo303, EveryBoxInItsPosition)
{
    // Every box a different amount, as cents: the reader's names are the
    // settlement's, "_2" for a box written twice.
    TImportes importes;
    // Starting at 101 and adding 1013 gives 1.01, 11.14, 21.27 and so on, so two swapped boxes
    // cannot go unnoticed. The rates draw from the same series and must stay within five digits:
    // the largest, R_RE_PORC_3, gets 163.09.
    int64_t centimos = 101;
    const char* cajas[] = {
        "R_IVA_BASE_1", "R_IVA_PORC_1", "R_IVA_CUOTA_1", "R_IVA_BASE_2", "R_IVA_PORC_2", "R_IVA_CUOTA_2", "R_IVA_BASE_3",
        "R_IVA_PORC_3", "R_IVA_CUOTA_3", "R_RE_BASE_1", "R_RE_PORC_1", "R_RE_CUOTA_1", "R_RE_BASE_2", "R_RE_PORC_2",
        "R_RE_CUOTA_2", "R_RE_BASE_3", "R_RE_PORC_3", "R_RE_CUOTA_3", "R_ADQUISICIONES_INTRA_BASE", "R_ADQUISICIONES_INTRA_CUOTA",
        "R_SUJETO_PASIVO_BASE", "R_SUJETO_PASIVO_CUOTA", "R_IVA_RECTIFICATIVAS_BASE", "R_IVA_RECTIFICATIVAS_CUOTA",
        "R_RE_RECTIFICATIVAS_BASE", "R_RE_RECTIFICATIVAS_CUOTA", "R_TOTAL_CUOTA_DEVENGADA", "S_BASE_DEDUCIBLE",
        "S_CUOTA_DEDUCIBLE", "S_BASE_INVERSION", "S_CUOTA_INVERSION", "S_BASE_IMPORTACION", "S_CUOTA_IMPORTACION",
        "S_BASE_IMPORTACION_BI", "S_CUOTA_IMPORTACION_BI", "S_BASE_ADQUISICIONES_INTRA", "S_CUOTA_ADQUISICIONES_INTRA",
        "S_BASE_ADQUISICIONES_INTRA_BI", "S_CUOTA_ADQUISICIONES_INTRA_BI", "S_BASE_RECTIFICATIVAS", "S_CUOTA_RECTIFICATIVAS",
        "S_CUOTA_REGIMEN_ESPECIAL", "S_TOTAL_A_DEDUCIR", "DIFERENCIA", "R_ENTREGAS_INTRA", "EXPORTACIONES",
        "R_ENTREGAS_NO_SUJETAS", "S_BASE_CRITERIO_CAJA_REPERCUTIDO", "S_CUOTA_CRITERIO_CAJA_REPERCUTIDO",
        "S_BASE_CRITERIO_CAJA_SOPORTADO", "S_CUOTA_CRITERIO_CAJA_SOPORTADO", "CUOTAS_COMPENSAR", "RESULTADO"};
    std::map<QString, int64_t> esperado;
    for (const char* c : cajas) {
        // Money counts in ten-thousandths, hence the factor 100: 101 cents become 10100 units,
        // which is 1.01.
        importes[QString::fromLatin1(c)] = Money::FromUnits(centimos * 100);
        esperado[QString::fromLatin1(c)] = centimos;
        centimos += 1013;
    }
    // Signed boxes below zero, and halves of a cent away from zero.
    importes[QStringLiteral("R_IVA_RECTIFICATIVAS_CUOTA")] = M("-21.005");
    esperado[QStringLiteral("R_IVA_RECTIFICATIVAS_CUOTA")] = -2101;
    importes[QStringLiteral("S_BASE_DEDUCIBLE")] = M("10.125");
    esperado[QStringLiteral("S_BASE_DEDUCIBLE")] = 1013;
    // 10.1249 is 1012.49 cents and goes down to 1012; rounding first to 10.125 and then to cents
    // would give 1013.
    importes[QStringLiteral("S_CUOTA_DEDUCIBLE")] = M("10.1249");
    esperado[QStringLiteral("S_CUOTA_DEDUCIBLE")] = 1012;
    // Only the expected map gets the "_2" keys. The amounts are supplied once, under the plain
    // name, and both places must show them.
    esperado[QStringLiteral("DIFERENCIA_2")] = esperado[QStringLiteral("DIFERENCIA")];
    esperado[QStringLiteral("RESULTADO_2")] = esperado[QStringLiteral("RESULTADO")];

    tax::TDatos303 datos = Datos();
    // With a positive RESULTADO (527.77) the bank makes this a direct debit, which the "U", the
    // BIC and the IBAN below depend on.
    datos.ConBanco = true;
    datos.DevolucionMensual = true;
    datos.CriterioCaja = true;
    const QString texto = Texto(datos, importes);
    EXPECT_EQ(texto.size(), 2927);
    const QJsonObject leido = Leer(texto);
    std::map<QString, int64_t> escrito;
    for (const char* parte : {"p1", "p3"}) {
        const QJsonObject o = leido.value(QString::fromLatin1(parte)).toObject();
        // The amounts arrive as JSON numbers and the text fields as strings, so isDouble keeps
        // just the amounts. Cents of this size are exact in a double.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.value().isDouble()) escrito[it.key()] = static_cast<int64_t>(it.value().toDouble());
    }
    // Comparing whole maps also catches a numeric field that the reader finds and the test does
    // not expect.
    EXPECT_EQ(escrito, esperado);

    const QJsonObject p1 = leido.value(QStringLiteral("p1")).toObject();
    const QJsonObject p3 = leido.value(QStringLiteral("p3")).toObject();
    EXPECT_EQ(leido.value(QStringLiteral("id")).toObject().value(QStringLiteral("Ejercicio")).toString(), QStringLiteral("2024"));
    EXPECT_EQ(leido.value(QStringLiteral("fin")).toObject().value(QStringLiteral("Periodo")).toString(), QStringLiteral("2T"));
    EXPECT_EQ(p1.value(QStringLiteral("TipoDeclaracion")).toString(), QStringLiteral("U"));
    EXPECT_EQ(p1.value(QStringLiteral("NIF")).toString(), QStringLiteral("B12345678"));
    // The name takes 17 characters and the padding 63, which fills the 80 of the field.
    EXPECT_EQ(p1.value(QStringLiteral("Declarante")).toString(), QStringLiteral("PEREZ HIJOS, S.L.") + QString(63, u' '));
    EXPECT_EQ(p1.value(QStringLiteral("DevolucionMensual")).toString(), QStringLiteral("1"));
    EXPECT_EQ(p1.value(QStringLiteral("CriterioCaja")).toString(), QStringLiteral("1"));
    // The test sets nothing for this field by name: it is expected to be "1" along with
    // CriterioCaja, and "2" in the next test, which leaves CriterioCaja alone.
    EXPECT_EQ(p1.value(QStringLiteral("DestinatarioCriterioCaja")).toString(), QStringLiteral("1"));
    EXPECT_EQ(p3.value(QStringLiteral("BIC")).toString(), QStringLiteral("CAIXESBBXXX"));
    EXPECT_EQ(p3.value(QStringLiteral("IBAN")).toString(), QStringLiteral("ES6812345678061234567890") + QString(10, u' '));
}

TEST(Modelo303, TheDeclarationTypeTheBankAndTheRates)
{
    struct TCaso {
        const char* nombre;
        const char* resultado;
        bool banco;
        const char* tipo;
        const char* bic;
    };
    // The sign of the result weighs more than the bank: -150.25 is "C" with a blank BIC although
    // ConBanco is set. The bank only decides between "U" and "I" for an amount to pay, and zero is
    // "I". A blank BIC is 11 spaces.
    const TCaso casos[] = {
        {"to pay by direct debit", "100", true, "U", "CAIXESBBXXX"},
        {"to pay otherwise", "100", false, "I", "           "},
        {"to compensate", "-150.25", true, "C", "           "},
        {"nothing", "0", false, "I", "           "},
    };
    for (const TCaso& c : casos) {
        tax::TDatos303 datos = Datos();
        datos.ConBanco = c.banco;
        const QString texto = Texto(datos, {{QStringLiteral("RESULTADO"), M(c.resultado)},
                                            {QStringLiteral("R_IVA_PORC_1"), M("21")},
                                            {QStringLiteral("R_IVA_PORC_2"), M("10")}});
        const QJsonObject leido = Leer(texto);
        const QJsonObject p1 = leido.value(QStringLiteral("p1")).toObject();
        const QJsonObject p3 = leido.value(QStringLiteral("p3")).toObject();
        EXPECT_EQ(p1.value(QStringLiteral("TipoDeclaracion")).toString(), QString::fromLatin1(c.tipo)) << c.nombre;
        EXPECT_EQ(p3.value(QStringLiteral("BIC")).toString(), QString::fromLatin1(c.bic)) << c.nombre;
        EXPECT_EQ(p1.value(QStringLiteral("DevolucionMensual")).toString(), QStringLiteral("2")) << c.nombre;
        EXPECT_EQ(p1.value(QStringLiteral("DestinatarioCriterioCaja")).toString(), QStringLiteral("2")) << c.nombre;
        // page 1 starts at 329 and the first slot's rate at its position 143,
        // the second's at 182; page 3 starts at 1771, RESULTADO at its 242.
        EXPECT_EQ(texto.mid(328 + 142, 5), QStringLiteral("02100")) << c.nombre;
        EXPECT_EQ(texto.mid(328 + 181, 5), QStringLiteral("01000")) << c.nombre;
        // The third slot lies another 39 positions on, at 221; no rate was given for it, so it is
        // written as zeros and not as blanks.
        EXPECT_EQ(texto.mid(328 + 220, 5), QStringLiteral("00000")) << c.nombre;
        // The page mark and one blank take 12 characters, so the declaration type is the 13th.
        EXPECT_EQ(texto.mid(328, 13), QStringLiteral("<T30301000> ") + QString::fromLatin1(c.tipo)) << c.nombre;
        // A negative amount has "N" in the first of its 17 positions and the cents, zero-filled,
        // in the other 16: 150.25 becomes 15025. The QByteArray makes this a comparison of text
        // and not of pointers.
        if (QByteArray(c.tipo) == "C") EXPECT_EQ(texto.mid(1770 + 241, 17), QStringLiteral("N0000000000015025"));
    }
}

TEST(Modelo303, TheDeclarantOfANaturalPerson)
{
    // For type 1 the surnames fill 60 characters (17 and 43 blanks) and the first name 20 (6 and
    // 14). The hyphen turns into a space, "Ñ" stays, "ª" is dropped, and the fiscal and company
    // names are not used.
    EXPECT_EQ(tax::Declarante303(1, QStringLiteral("Gómez"), QStringLiteral("Núñez-Pérez"), QStringLiteral("José Mª"),
                                 QStringLiteral("Fiscal"), QStringLiteral("Empresa")),
              QStringLiteral("GOMEZ NUÑEZ PEREZ") + QString(43, u' ') + QStringLiteral("JOSE M") + QString(14, u' '));
    // A fiscal name of spaces alone counts as missing, so the company name takes its place, padded
    // to the same 80.
    EXPECT_EQ(tax::Declarante303(0, QString(), QString(), QString(), QStringLiteral("  "), QStringLiteral("Empresa Uno")),
              QStringLiteral("EMPRESA UNO") + QString(69, u' '));
}

TEST(Modelo303, AmountsThatCannotBeWrittenStopTheText)
{
    const tax::TDatos303 datos = Datos();
    EXPECT_EQ(Error([&] { Texto(datos, {{QStringLiteral("R_IVA_CUOTA_1"), M("-5.5")}}); }),
              QStringLiteral("No se permiten valores negativos en R_IVA_CUOTA_1=-5,5"));
    // 100000000000000 is a 1 with 16 zeros in cents, 17 digits, while the sign leaves room for 16.
    EXPECT_EQ(Error([&] { Texto(datos, {{QStringLiteral("DIFERENCIA"), M("100000000000000")}}); }),
              QStringLiteral("El importe de DIFERENCIA no cabe en el fichero"));
    // A rate has five digits, two of them decimals, so 999.99 is the top and 1000 would need six.
    EXPECT_EQ(Error([&] { Texto(datos, {{QStringLiteral("R_IVA_PORC_1"), M("1000")}}); }),
              QStringLiteral("El importe de R_IVA_PORC_1 no cabe en el fichero"));
    // The widest amount that fits.
    EXPECT_EQ(Error([&] { Texto(datos, {{QStringLiteral("DIFERENCIA"), M("-99999999999999.99")}}); }), QString());
    // The check above only shows that this amount is accepted; this one fixes its exact text, "N"
    // and sixteen nines.
    EXPECT_EQ(tax::ImporteConSigno(M("-99999999999999.99"), 17, QStringLiteral("X")), QStringLiteral("N9999999999999999"));
}

} // namespace
