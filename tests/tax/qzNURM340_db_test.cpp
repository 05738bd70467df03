// The form 340 of a quarter from the VAT books, read back record by record
// by modelos340_349_reader.py (a reader of the agency's record design
// written apart from the writer, through iconv from Windows-1252, NIFs
// checked with python-stdnum): the keys of each invoice kind, the
// identification by kind and country, the ticket ranges, the cash from
// the invoice or from the cash desk of its document, the cash-criterion
// collections continuing each book's counter, the period on the book date
// and the collection date, the totals of the declarant record; the
// incidences and the user declining to see them; a declaration without
// lines; a file that fails half way leaves nothing.
#include "tax/dm340.h"
#include "tax/qzNURM340.h"

#include "taxDatabase.h"

#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "tax/pcLiquidacionIVA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QJsonArray LeerFichero(const QString& modelo, const QString& ruta)
{
    QProcess p;
    p.start(QStringLiteral(KX_SYSTEM_PYTHON), {QStringLiteral(KX_MODELOS340_349_READER), modelo, ruta});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The fields of a record as "name=value" for the names asked.
QString Campos(const QJsonObject& r, const QStringList& nombres)
{
    QStringList out;
    for (const QString& n : nombres) {
        const QJsonValue v = r.value(n);
        out << n + u'=' + (v.isDouble() ? QString::number(static_cast<qint64>(v.toDouble())) : v.isBool() ? QString::number(v.toBool()) : v.toString().trimmed());
    }
    return out.join(u' ');
}

// The declaration's file rewritten (the replacement confirmed) with a line
// that cannot be written: refused with EStop, the file as it was and no
// other file beside it in its folder.
void FallaYQuedaElAnterior(tax::TEstructuraModelo340& e, const QString& fichero)
{
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrYes};
        EXPECT_THROW(e.CrearArchivo(QFileInfo(fichero).path()), EStop);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(QDir(QFileInfo(fichero).path()).entryList(QDir::Files), QStringList{QFileInfo(fichero).fileName()});
}

class Modelo340 : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        Sql("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) VALUES ('FR', 'Francia', 'FR'), ('GR', 'Grecia', ' el ')");
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF, Pais) VALUES "
            "(1, '40000020', 'Papeleria Sur SA', 'A58818501', 1, 'ES'), "
            "(1, '43000020', 'Client Athenes', 'EL123456789', 0, 'GR')");
        // The received book: two bases of one invoice, reverse charge,
        // cash criterion, intra-community, not deductible; one of July
        // and one booked in July though issued in June stay out.
        Con("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, Cuenta, "
            "Nombre, NIF, Pais, Naturaleza, TipoNIF) VALUES "
            "(1, 2026, 0, 1, '2026-04-10 00:00:00', '2026-04-08 00:00:00', 'F-1', 0, '40000020', 'Papelería Sur, S.A.', 'a58818501 ', NULL, 1, 1), "
            "(1, 2026, 0, 2, '2026-04-11 00:00:00', '2026-04-11 00:00:00', 'F-2', 6, '40000020', 'Papelería Sur, S.A.', 'A58818501', '', 0, 1), "
            "(1, 2026, 0, 3, '2026-04-12 00:00:00', '2026-04-12 00:00:00', 'F-3', 7, '40000020', 'Papelería Sur, S.A.', 'A-58818501', NULL, 0, 1), "
            "(1, 2026, 0, 4, '2026-04-13 00:00:00', '2026-04-13 00:00:00', 'FL-9', 2, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', NULL, 0, 2), "
            "(1, 2026, 0, 5, '2026-04-14 00:00:00', '2026-04-14 00:00:00', 'F-5', 1, '40000020', 'Papelería Sur, S.A.', 'A58818501', NULL, 0, 1), "
            "(1, 2026, 0, 6, '2026-07-01 00:00:00', '2026-07-01 00:00:00', 'F-6', 0, '40000020', 'Papelería Sur, S.A.', 'A58818501', NULL, 0, 1), "
            "(1, 2026, 0, 7, '2026-07-02 00:00:00', '2026-06-30 00:00:00', 'F-7', 0, '40000020', 'Papelería Sur, S.A.', 'A58818501', NULL, 0, 1)");
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) VALUES "
            "(1, 2026, 0, 1, 1, 1000, 21, 210, 0, 0), (1, 2026, 0, 1, 2, -150.5, 21, -31.61, 0, 0), "
            "(1, 2026, 0, 2, 1, 200, 21, 42, 0, 0), (1, 2026, 0, 3, 1, 100, 21, 21, 0, 0), "
            "(1, 2026, 0, 4, 1, 500, 21, 105, 0, 0), (1, 2026, 0, 5, 1, 50, 10, 5, 0, 0), "
            "(1, 2026, 0, 6, 1, 70, 21, 14.7, 0, 0), (1, 2026, 0, 7, 1, 80, 21, 16.8, 0, 0)");
        // The issued book: ticket ranges, an invoice paid in cash at the
        // desk, an intra-community delivery, a French and a Greek
        // customer, a received-kind row that the issued book skips, cash
        // on the invoice, a cash-criterion invoice.
        Con("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, HastaDocumento, Tipo, "
            "Cuenta, Nombre, NIF, Pais, Naturaleza, TipoNIF, ImporteMetalico) VALUES "
            "(1, 2026, 1, 1, '2026-05-01 00:00:00', '2026-05-01 00:00:00', 'T-100', 'T-180 ', 0, '43000099', 'Clientes Contado', '', NULL, 0, 0, 0), "
            "(1, 2026, 1, 2, '2026-05-02 00:00:00', '2026-05-02 00:00:00', 'T-200', 't-200', 0, '43000099', 'Clientes Contado', '', NULL, 0, 0, 0), "
            "(1, 2026, 1, 3, '2026-05-03 00:00:00', '2026-05-03 00:00:00', 'F-E3', NULL, 0, '43000021', 'Ferretería López, S.L.', '12345678Z', NULL, 0, 1, NULL), "
            "(1, 2026, 1, 4, '2026-05-04 00:00:00', '2026-05-04 00:00:00', 'F-E4', NULL, 4, '43000002', 'Client Paris SARL', 'FR40303265045', NULL, 0, 2, 0), "
            "(1, 2026, 1, 5, '2026-05-05 00:00:00', '2026-05-05 00:00:00', 'F-E5', NULL, 0, '43000002', 'Client Paris SARL', 'FR40303265045', NULL, 0, 0, 0), "
            "(1, 2026, 1, 6, '2026-05-06 00:00:00', '2026-05-06 00:00:00', 'F-E6', NULL, 2, '43000002', 'Client Paris SARL', 'FR40303265045', NULL, 0, 0, 0), "
            "(1, 2026, 1, 7, '2026-05-07 00:00:00', '2026-05-07 00:00:00', 'F-E7', NULL, 0, '43000020', 'Client Athenes', 'EL123456789', NULL, 0, 2, 7000), "
            "(1, 2026, 1, 8, '2026-05-08 00:00:00', '2026-05-08 00:00:00', 'F-E8', NULL, 7, '43000021', 'Ferretería López, S.L.', '12345678Z', NULL, 0, 1, 0)");
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) VALUES "
            "(1, 2026, 1, 1, 1, 300, 21, 63, 0, 0), (1, 2026, 1, 2, 1, 10, 21, 2.1, 0, 0), "
            "(1, 2026, 1, 3, 1, 413.22, 21, 86.78, 5.2, 21.49), (1, 2026, 1, 4, 1, 800, 0, 0, 0, 0), "
            "(1, 2026, 1, 5, 1, 100, 21, 21, 0, 0), (1, 2026, 1, 6, 1, 999, 21, 209.79, 0, 0), "
            "(1, 2026, 1, 7, 1, 5785.12, 21, 1214.88, 0, 0), (1, 2026, 1, 8, 1, 50, 21, 10.5, 0, 0)");
        // The collections of the cash-criterion invoices: one of the
        // quarter for each book, one of July left out.
        Con("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, Base, IVA, Medio, IBAN) VALUES "
            "(1, 2026, 0, 3, 1, '2026-05-15 00:00:00', 121, 100, 21, 1, 'ES9121000418450200051332'), "
            "(1, 2026, 1, 8, 1, '2026-06-20 00:00:00', 60.5, 50, 10.5, 0, NULL), "
            "(1, 2026, 1, 8, 2, '2026-07-20 00:00:00', 0.01, 0, 0, 2, NULL)");
        // The cash desk: 520 in cash for F-E3 and 20 given back, a card
        // payment, a movement not posted and one of July left out.
        Sql("INSERT INTO CajasFormasPago (Empresa, Codigo, Descripcion, Tipo) VALUES (1, 'EFE', 'Efectivo', 0), (1, 'TAR', 'Tarjeta', 1)");
        Con("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Estado, Fecha) VALUES "
            "(1, 'M1', 0, 1, '2026-05-03 00:00:00'), (1, 'M2', 0, 1, '2026-05-04 00:00:00'), "
            "(1, 'M3', 0, 0, '2026-05-04 00:00:00'), (1, 'M4', 0, 1, '2026-07-04 00:00:00')");
        Sql("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, Documento) VALUES "
            "(1, 'M1', 1, 'f-e3'), (1, 'M2', 1, 'F-E3'), (1, 'M3', 1, 'F-E3'), (1, 'M4', 1, 'F-E3')");
        Sql("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, TipoOperacion) VALUES "
            "(1, 'M1', 'EFE', 520, 0), (1, 'M1', 'TAR', 100, 0), (1, 'M2', 'EFE', 20, 1), (1, 'M3', 'EFE', 1000, 0), "
            "(1, 'M4', 'EFE', 3000, 0)");
    }
    void Con(const char* sql) { KxExecWithDates(*conn, QString::fromUtf8(sql)); }

    QJsonArray Generar(tax::TNURModelo340& modelo, const QString& carpeta, QString* justificante = nullptr)
    {
        modelo.Abrir(QStringLiteral("01-04-2026..30-06-2026"));
        modelo.Generar(7, 2026, QStringLiteral("912345678"), QString::fromUtf8("Pérez Gómez, Ana"), QString::fromUtf8("Empresa Uno, S.L."),
                       QStringLiteral("B-12345674"), QStringLiteral("2T"));
        QString j, fichero;
        EXPECT_TRUE(modelo.CrearArchivo(carpeta, j, fichero));
        if (justificante) *justificante = j;
        EXPECT_EQ(fichero, carpeta + QStringLiteral("/B12345674_2026_06.340"));
        return LeerFichero(QStringLiteral("340"), fichero);
    }
};

TEST_F(Modelo340, EveryLineOfTheQuarterInItsRecord)
{
    QTemporaryDir dir;
    tax::TNURModelo340 modelo(nullptr, conn.get());
    QString justificante;
    const QJsonArray r = Generar(modelo, dir.filePath(QStringLiteral("AEAT/340_2026")), &justificante);
    ASSERT_EQ(r.size(), 16);
    EXPECT_EQ(justificante, QStringLiteral("340202606") + QStringLiteral("0007"));

    // The declarant: 15 lines; bases 1799.50 received + 7508.34 issued,
    // VAT 372.39 + 1408.76, and the totals with the surcharge of 21.49.
    EXPECT_EQ(Campos(r[0].toObject(), {"Ejercicio", "NIF", "NIF_valido", "Nombre", "TipoSoporte", "Telefono", "PersonaContacto",
                                       "Justificante", "DeclaracionAnterior", "Periodo", "NumeroLineas", "Bases", "Cuotas", "Totales"}),
              QStringLiteral("Ejercicio=2026 NIF=B12345674 NIF_valido=1 Nombre=EMPRESA UNO, S.L. TipoSoporte=T Telefono=912345678 "
                             "PersonaContacto=PEREZ GOMEZ, ANA Justificante=3402026060007 DeclaracionAnterior=0000000000000 Periodo=06 "
                             "NumeroLineas=15 Bases=930784 Cuotas=178115 Totales=1111048"));

    const QStringList comunes = {"NumeroRegistro", "TipoLibro", "ClaveOperacion", "NIFDeclarado", "CodigoPais", "ClaveIdentificacion",
                                 "NIFPaisResidencia", "Nombre", "FechaExpedicion", "FechaOperacion", "TipoImpositivo", "BaseImponible",
                                 "CuotaImpuesto", "Total", "IdentificacionFactura"};
    const QStringList recibidas = comunes + QStringList{"CuotaDeducible", "FechaCobro", "ImporteCobro", "Medio", "CuentaMedio"};
    const QStringList expedidas = comunes + QStringList{"FacturaInicial", "FacturaFinal", "TipoRecargo", "CuotaRecargo",
                                                        "ImporteMetalico", "EjercicioMetalico", "FechaCobro", "ImporteCobro", "Medio"};
    struct TCaso {
        int registro;
        const char* esperado;
    };
    const TCaso casos[] = {
        // Received: a rectifying invoice of two bases (key D), its NIF
        // upper-cased; the negative base "N" and its cents.
        {1, "NumeroRegistro=1 TipoLibro=R ClaveOperacion=D NIFDeclarado=A58818501 CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
            "Nombre=PAPELERIA SUR, S.A. FechaExpedicion=20260408 FechaOperacion=20260410 TipoImpositivo=2100 BaseImponible=100000 "
            "CuotaImpuesto=21000 Total=121000 IdentificacionFactura=F 1 CuotaDeducible=21000 FechaCobro=00000000 ImporteCobro=0 Medio= CuentaMedio="},
        {2, "NumeroRegistro=2 TipoLibro=R ClaveOperacion=D NIFDeclarado=A58818501 CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
            "Nombre=PAPELERIA SUR, S.A. FechaExpedicion=20260408 FechaOperacion=20260410 TipoImpositivo=2100 BaseImponible=-15050 "
            "CuotaImpuesto=-3161 Total=-18211 IdentificacionFactura=F 1 CuotaDeducible=-3161 FechaCobro=00000000 ImporteCobro=0 Medio= CuentaMedio="},
        // Reverse charge "I", cash criterion "Z" (the identifier stripped).
        {3, "NumeroRegistro=3 TipoLibro=R ClaveOperacion=I NIFDeclarado=A58818501 CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
            "Nombre=PAPELERIA SUR, S.A. FechaExpedicion=20260411 FechaOperacion=20260411 TipoImpositivo=2100 BaseImponible=20000 "
            "CuotaImpuesto=4200 Total=24200 IdentificacionFactura=F 2 CuotaDeducible=4200 FechaCobro=00000000 ImporteCobro=0 Medio= CuentaMedio="},
        {4, "NumeroRegistro=4 TipoLibro=R ClaveOperacion=Z NIFDeclarado=A58818501 CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
            "Nombre=PAPELERIA SUR, S.A. FechaExpedicion=20260412 FechaOperacion=20260412 TipoImpositivo=2100 BaseImponible=10000 "
            "CuotaImpuesto=2100 Total=12100 IdentificacionFactura=F 3 CuotaDeducible=2100 FechaCobro=00000000 ImporteCobro=0 Medio= CuentaMedio="},
        // Intra-community acquisition: key 2 and the number with its prefix.
        {5, "NumeroRegistro=5 TipoLibro=R ClaveOperacion= NIFDeclarado= CodigoPais=FR ClaveIdentificacion=2 NIFPaisResidencia=FR11222333444 "
            "Nombre=FOURNISSEUR LYON SA FechaExpedicion=20260413 FechaOperacion=20260413 TipoImpositivo=2100 BaseImponible=50000 "
            "CuotaImpuesto=10500 Total=60500 IdentificacionFactura=FL 9 CuotaDeducible=10500 FechaCobro=00000000 ImporteCobro=0 Medio= CuentaMedio="},
        // Not deductible: no deductible VAT.
        {6, "NumeroRegistro=6 TipoLibro=R ClaveOperacion= NIFDeclarado=A58818501 CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
            "Nombre=PAPELERIA SUR, S.A. FechaExpedicion=20260414 FechaOperacion=20260414 TipoImpositivo=1000 BaseImponible=5000 "
            "CuotaImpuesto=500 Total=5500 IdentificacionFactura=F 5 CuotaDeducible=0 FechaCobro=00000000 ImporteCobro=0 Medio= CuentaMedio="},
        // The payment of the cash-criterion invoice continues the counter.
        {7, "NumeroRegistro=7 TipoLibro=R ClaveOperacion=Z NIFDeclarado=A58818501 CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
            "Nombre=PAPELERIA SUR, S.A. FechaExpedicion=20260412 FechaOperacion=20260412 TipoImpositivo=2100 BaseImponible=10000 "
            "CuotaImpuesto=2100 Total=12100 IdentificacionFactura=F 3 CuotaDeducible=2100 FechaCobro=20260515 ImporteCobro=12100 Medio=T "
            "CuentaMedio=ES9121000418450200051332"},
        // Issued: tickets T-100..T-180 key "J" without identification and
        // with the range; T-200 to itself keeps both empty.
        {8, "NumeroRegistro=1 TipoLibro=E ClaveOperacion=J NIFDeclarado= CodigoPais= ClaveIdentificacion=0 NIFPaisResidencia= Nombre= "
            "FechaExpedicion=20260501 FechaOperacion=20260501 TipoImpositivo=2100 BaseImponible=30000 CuotaImpuesto=6300 Total=36300 "
            "IdentificacionFactura=T 100 FacturaInicial=T 100 FacturaFinal=T 180 TipoRecargo=0 CuotaRecargo=0 ImporteMetalico=0 "
            "EjercicioMetalico=0 FechaCobro=00000000 ImporteCobro=0 Medio="},
        {9, "NumeroRegistro=2 TipoLibro=E ClaveOperacion=J NIFDeclarado= CodigoPais= ClaveIdentificacion=0 NIFPaisResidencia= Nombre= "
            "FechaExpedicion=20260502 FechaOperacion=20260502 TipoImpositivo=2100 BaseImponible=1000 CuotaImpuesto=210 Total=1210 "
            "IdentificacionFactura=T 200 FacturaInicial= FacturaFinal= TipoRecargo=0 CuotaRecargo=0 ImporteMetalico=0 "
            "EjercicioMetalico=0 FechaCobro=00000000 ImporteCobro=0 Medio="},
        // 500.00 collected in cash at the desk for its document (520 in,
        // 20 back); the surcharge; the year of the operation at 426.
        {10, "NumeroRegistro=3 TipoLibro=E ClaveOperacion= NIFDeclarado=12345678Z CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
             "Nombre=FERRETERIA LOPEZ, S.L. FechaExpedicion=20260503 FechaOperacion=20260503 TipoImpositivo=2100 BaseImponible=41322 "
             "CuotaImpuesto=8678 Total=52149 IdentificacionFactura=F E3 FacturaInicial= FacturaFinal= TipoRecargo=520 CuotaRecargo=2149 "
             "ImporteMetalico=50000 EjercicioMetalico=2026 FechaCobro=00000000 ImporteCobro=0 Medio="},
        // Intra-community delivery; a French customer of identifier kind 0
        // (6); a Greek customer of kind 2, its country's fiscal code "EL",
        // 7000.00 in cash on the invoice. The received-kind row is skipped.
        {11, "NumeroRegistro=4 TipoLibro=E ClaveOperacion= NIFDeclarado= CodigoPais=FR ClaveIdentificacion=2 NIFPaisResidencia=FR40303265045 "
             "Nombre=CLIENT PARIS SARL FechaExpedicion=20260504 FechaOperacion=20260504 TipoImpositivo=0 BaseImponible=80000 "
             "CuotaImpuesto=0 Total=80000 IdentificacionFactura=F E4 FacturaInicial= FacturaFinal= TipoRecargo=0 CuotaRecargo=0 "
             "ImporteMetalico=0 EjercicioMetalico=0 FechaCobro=00000000 ImporteCobro=0 Medio="},
        {12, "NumeroRegistro=5 TipoLibro=E ClaveOperacion= NIFDeclarado= CodigoPais=FR ClaveIdentificacion=6 NIFPaisResidencia=FR40303265045 "
             "Nombre=CLIENT PARIS SARL FechaExpedicion=20260505 FechaOperacion=20260505 TipoImpositivo=2100 BaseImponible=10000 "
             "CuotaImpuesto=2100 Total=12100 IdentificacionFactura=F E5 FacturaInicial= FacturaFinal= TipoRecargo=0 CuotaRecargo=0 "
             "ImporteMetalico=0 EjercicioMetalico=0 FechaCobro=00000000 ImporteCobro=0 Medio="},
        {13, "NumeroRegistro=6 TipoLibro=E ClaveOperacion= NIFDeclarado= CodigoPais=EL ClaveIdentificacion=2 NIFPaisResidencia=EL123456789 "
             "Nombre=CLIENT ATHENES FechaExpedicion=20260507 FechaOperacion=20260507 TipoImpositivo=2100 BaseImponible=578512 "
             "CuotaImpuesto=121488 Total=700000 IdentificacionFactura=F E7 FacturaInicial= FacturaFinal= TipoRecargo=0 CuotaRecargo=0 "
             "ImporteMetalico=700000 EjercicioMetalico=2026 FechaCobro=00000000 ImporteCobro=0 Medio="},
        // Cash criterion "Z" and its collection of the quarter in cash.
        {14, "NumeroRegistro=7 TipoLibro=E ClaveOperacion=Z NIFDeclarado=12345678Z CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
             "Nombre=FERRETERIA LOPEZ, S.L. FechaExpedicion=20260508 FechaOperacion=20260508 TipoImpositivo=2100 BaseImponible=5000 "
             "CuotaImpuesto=1050 Total=6050 IdentificacionFactura=F E8 FacturaInicial= FacturaFinal= TipoRecargo=0 CuotaRecargo=0 "
             "ImporteMetalico=0 EjercicioMetalico=0 FechaCobro=00000000 ImporteCobro=0 Medio="},
        {15, "NumeroRegistro=8 TipoLibro=E ClaveOperacion=Z NIFDeclarado=12345678Z CodigoPais=ES ClaveIdentificacion=1 NIFPaisResidencia= "
             "Nombre=FERRETERIA LOPEZ, S.L. FechaExpedicion=20260508 FechaOperacion=20260508 TipoImpositivo=2100 BaseImponible=5000 "
             "CuotaImpuesto=1050 Total=6050 IdentificacionFactura=F E8 FacturaInicial= FacturaFinal= TipoRecargo=0 CuotaRecargo=0 "
             "ImporteMetalico=0 EjercicioMetalico=0 FechaCobro=20260620 ImporteCobro=6050 Medio=C"},
    };
    for (const TCaso& c : casos) {
        const QJsonObject o = r[c.registro].toObject();
        EXPECT_EQ(Campos(o, o.value(QStringLiteral("TipoLibro")).toString() == QLatin1String("R") ? recibidas : expedidas),
                  QString::fromUtf8(c.esperado))
            << "record " << c.registro + 1;
        EXPECT_EQ(o.value(QStringLiteral("Ejercicio")).toString(), QStringLiteral("2026"));
        EXPECT_EQ(o.value(QStringLiteral("NIF")).toString(), QStringLiteral("B12345674"));
    }
    // Every identifier the file declares as Spanish is one.
    for (int i = 1; i < r.size(); ++i) {
        const QJsonObject o = r[i].toObject();
        if (o.value(QStringLiteral("ClaveIdentificacion")).toString() == QLatin1String("1")) {
            EXPECT_TRUE(o.value(QStringLiteral("NIFDeclarado_valido")).toBool()) << "record " << i + 1;
        }
    }
}

// Each book reader yields the rows of its invoices of the period joined
// with their VAT lines, in the book's order, as one plain LEFT JOIN sorted
// by the database gives them: among the period's invoices one numbered
// between them but booked outside the period (its lines stay out), one
// without lines (one row of its own), one of the year before booked in the
// period, and two issued ones of one day whose documents sort otherwise
// than their numbers.
TEST_F(Modelo340, EachBookReadsTheRowsOfItsPlainJoin)
{
    Con("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, Cuenta, Nombre, NIF) VALUES "
        "(1, 2026, 0, 8, '2026-04-15 00:00:00', '2026-04-15 00:00:00', 'F-8', 0, '40000020', 'Papelería Sur, S.A.', 'A58818501'), "
        "(1, 2026, 0, 9, '2026-04-10 00:00:00', '2026-04-10 00:00:00', 'F-9', 0, '40000020', 'Papelería Sur, S.A.', 'A58818501'), "
        "(1, 2025, 0, 40, '2026-04-02 00:00:00', '2025-12-30 00:00:00', 'F-40', 0, '40000020', 'Papelería Sur, S.A.', 'A58818501'), "
        "(1, 2026, 1, 10, '2026-05-09 00:00:00', '2026-05-09 00:00:00', 'F-E10', 0, '43000021', 'Ferretería López, S.L.', '12345678Z'), "
        "(1, 2026, 1, 9, '2026-05-09 00:00:00', '2026-05-09 00:00:00', 'F-E9', 0, '43000021', 'Ferretería López, S.L.', '12345678Z')");
    Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) VALUES "
        "(1, 2026, 0, 8, 2, 8.2, 21, 1.72, 0, 0), (1, 2026, 0, 8, 1, 8.1, 10, 0.81, 0, 0), "
        "(1, 2025, 0, 40, 1, 40, 21, 8.4, 0, 0), (1, 2025, 0, 41, 1, 41, 21, 8.61, 0, 0), "
        "(1, 2026, 1, 10, 1, 10, 21, 2.1, 0, 0), (1, 2026, 1, 9, 1, 9, 21, 1.89, 5.2, 0.47)");
    const QString periodo = QStringLiteral("01-04-2026..30-06-2026");
    for (int libro : {0, 1}) {
        SCOPED_TRACE(libro);
        const QString orden = libro == 0 ? QStringLiteral("C.Ejercicio, C.Fecha, C.Numero, I.Lin, C.Documento")
                                         : QStringLiteral("C.Ejercicio, C.Fecha, C.Documento, C.Numero, I.Lin");
        const QStringList esperadas = KxQueryRows(
            *conn, QStringLiteral("SELECT C.Ejercicio, C.Numero, COALESCE(I.Lin, 0) AS Lin, C.Documento, COALESCE(I.Base, 0) AS Base, "
                                  "COALESCE(I.CuotaIVA, 0) AS Cuota, COALESCE(I.CuotaRE, 0) AS RE, Cu.NIF FROM ZEVFacturasCab C "
                                  "LEFT JOIN ZEVFacturasIVA I ON I.Empresa = C.Empresa AND I.Ejercicio = C.Ejercicio AND "
                                  "I.Libro = C.Libro AND I.Numero = C.Numero "
                                  "LEFT JOIN ZEVCuentas Cu ON Cu.Empresa = C.Empresa AND Cu.Cuenta = C.Cuenta "
                                  "WHERE C.Empresa = 1 AND C.Libro = %1 AND C.Fecha >= '2026-04-01' AND C.Fecha < '2026-07-01' "
                                  "ORDER BY %2")
                       .arg(libro)
                       .arg(orden));
        QStringList leidas;
        tax::TNURLibrosFacturasIVA lector(nullptr, conn.get(), libro);
        lector.Abrir(periodo);
        for (lector.First(); !lector.Eof(); lector.Next()) {
            const tax::TFilaLibroIVA340& f = lector.Fila();
            leidas << QStringList{QString::number(f.Ejercicio), QString::number(f.Numero), QString::number(f.Lin), f.Documento,
                                  f.Base.ToSqlText(), f.CuotaIVA.ToSqlText(), f.CuotaRE.ToSqlText(), f.NIFCuenta}
                          .join(u'|');
        }
        // The amounts as numbers, whatever text each backend gives them.
        const auto normales = [](QStringList filas) {
            for (QString& f : filas) {
                QStringList c = f.split(u'|');
                for (int i : {4, 5, 6}) c[i] = QString::number(c[i].toDouble(), 'f', 2);
                f = c.join(u'|');
            }
            return filas;
        };
        EXPECT_EQ(normales(leidas), normales(esperadas));
        EXPECT_EQ(leidas.size(), 10);
    }
}

TEST_F(Modelo340, IncidencesAreListedAndDecliningThemGoesOn)
{
    tax::TNURModelo340 modelo(nullptr, conn.get());
    modelo.Abrir(QStringLiteral("01-04-2026..30-06-2026"));
    modelo.Generar(1, 2026, QString(), QString(), QStringLiteral("Empresa Uno"), QStringLiteral("B12345674"), QStringLiteral("2T"));
    // A Spanish customer without a valid NIF, a foreign one under key 2
    // without its country prefix, and the cash collection without its
    // means: their incidences, in the order of the Part.
    tax::TM340FacturasLin& mal = modelo.Estructura().FacturasEmitidas.Items(2);
    mal.NIFDeclarado = QStringLiteral("B12345678");
    mal.CodigoPais = QStringLiteral("FR");
    mal.Nombre.clear();
    tax::TM340FacturasLin& intra = modelo.Estructura().FacturasEmitidas.Items(3);
    intra.NIFPaisResidencia = QStringLiteral("40303265045");
    intra.CodigoPais.clear();
    intra.IdentificacionFactura.clear();

    QList<QStringList> vistas;
    tax::MostrarIncidenciasHook() = [&](TkxMemoryDataSet* lista) {
        QStringList filas;
        for (lista->First(); !lista->Eof(); lista->Next())
            filas << lista->FieldByName(QStringLiteral("Libro"))->AsString() + u'|' + lista->FieldByName(QStringLiteral("Numero"))->AsString() +
                         u'|' + lista->FieldByName(QStringLiteral("Incidencia"))->AsString();
        vistas << filas;
    };
    struct TQuitar {
        ~TQuitar() { tax::MostrarIncidenciasHook() = nullptr; }
    } quitar;
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrYes};
        EXPECT_EQ(modelo.ComprobarIncidencias(), 3);
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("Hay 3 Indidencia(s) \n¿Desea ver las incidencias?"));
    }
    ASSERT_EQ(vistas.size(), 1);
    // The list keeps 100 characters of a text.
    ASSERT_EQ(vistas[0].size(), 3);
    for (QString& v : vistas[0]) v = v.section(u'|', 0, 1) + u'|' + v.section(u'|', 2).left(100);
    EXPECT_EQ(vistas[0],
              (QStringList{QString::fromUtf8("1|3|País Incorrecto. El valor del campo País en la Ficha contable debe ser ES o dejarlo en "
                                             "blanco; NIF N"),
                           QString::fromUtf8("1|4|Falta incluir siglas País en el inicio del NIF; Falta Indicar el \"Código de País\" en el "
                                             "campo País d"),
                           QString::fromUtf8("1|8|Falta Indicar la cuenta bancaria o el medio utilizado para el cobro/pago de la factura")}));
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrNo};
        EXPECT_EQ(modelo.ComprobarIncidencias(), 0);
    }
    EXPECT_EQ(vistas.size(), 1);
}

TEST_F(Modelo340, ADeclarationWithoutLinesAndFilesThatFail)
{
    QTemporaryDir dir;
    tax::TEstructuraModelo340 e;
    e.Limpiar();
    e.Ejercicio = 2026;
    e.NIF = QStringLiteral("B12345674");
    e.Nombre = QStringLiteral("Empresa Uno");
    e.SetPeriodo(QStringLiteral("3T"));
    // No folder: refused, nothing written.
    QString error;
    try {
        e.CrearArchivo(QStringLiteral("  "));
    } catch (const EStop& x) {
        error = x.Message();
    }
    EXPECT_EQ(error, QStringLiteral("TEstructuraModelo340: No se ha indicado el la carpeta destino."));
    // Without lines: the declarant record alone, with zero totals.
    const QString fichero = e.CrearArchivo(dir.path());
    const QJsonArray r = LeerFichero(QStringLiteral("340"), fichero);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(Campos(r[0].toObject(), {"Periodo", "NumeroLineas", "Bases", "Cuotas", "Totales"}),
              QStringLiteral("Periodo=09 NumeroLineas=0 Bases=0 Cuotas=0 Totales=0"));
    // A line whose amount does not fit stops the file half way: the
    // declaration written before stays as it was, and no other file is
    // left in the folder.
    tax::TM340FacturasLin& buena = e.FacturasEmitidas.Add();
    buena.BaseImponible = Money::FromInt(10);
    tax::TM340FacturasLin& grande = e.FacturasEmitidas.Add();
    grande.BaseImponible = Money::FromInt(100000000000LL);
    FallaYQuedaElAnterior(e, fichero);
    // A folder that cannot be made (its parent is a file): refused.
    EXPECT_THROW(e.CrearArchivo(fichero + QStringLiteral("/sub")), EStop);
}

// A declaration of some thousands of lines, its records made a block at a
// time on other threads while the file takes the blocks made: every line
// in its book's place, in order; a line of a late block that cannot be
// written stops the file and leaves the old one whole, no part of the new
// one beside it.
TEST_F(Modelo340, ALargeDeclarationKeepsItsLinesInOrder)
{
    QTemporaryDir dir;
    tax::TEstructuraModelo340 e;
    e.Ejercicio = 2026;
    e.NIF = QStringLiteral("B12345674");
    e.Nombre = QStringLiteral("Empresa Uno");
    e.SetPeriodo(QStringLiteral("1T"));
    const int porLibro = 3500;
    for (tax::TM340Facturas* libro : {&e.FacturasRecibidas, &e.FacturasEmitidas}) {
        for (int i = 1; i <= porLibro; ++i) {
            tax::TM340FacturasLin& l = libro->Add();
            l.TipoLibro = libro == &e.FacturasRecibidas ? 2 : 0;
            l.NumeroRegistro = i;
            l.Nombre = QStringLiteral("Cliente %1").arg(i);
            l.BaseImponible = Money::FromInt(i);
        }
    }
    const QString fichero = e.CrearArchivo(dir.path());
    const QJsonArray r = LeerFichero(QStringLiteral("340"), fichero);
    ASSERT_EQ(r.size(), 2 * porLibro + 1);
    int desorden = 0;
    for (int k = 1; k < r.size(); ++k) {
        const int i = (k - 1) % porLibro + 1;
        const QString esperado = QStringLiteral("TipoLibro=%1 NumeroRegistro=%2 Nombre=CLIENTE %2 BaseImponible=%3")
                                     .arg(QChar(k <= porLibro ? u'R' : u'E'))
                                     .arg(i)
                                     .arg(i * 100);
        const QString leido = Campos(r[k].toObject(), {"TipoLibro", "NumeroRegistro", "Nombre", "BaseImponible"});
        if (leido != esperado && desorden++ < 3) ADD_FAILURE() << "record " << k << ": " << leido.toStdString();
    }
    EXPECT_EQ(desorden, 0);
    e.FacturasEmitidas.Items(porLibro - 10).BaseImponible = Money::FromInt(100000000000LL);
    FallaYQuedaElAnterior(e, fichero);
}

} // namespace
