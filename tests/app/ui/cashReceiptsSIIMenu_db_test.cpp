// The yearly cash receipts for the SII as a user meets them, through the
// menus, keys and clicks only, on a new database whose first company the
// program made and enrolled in the SII (the agency's stand-in on
// loopback): "Impuestos > SII > Envío Cobros en Metálico" opens on the
// current year, refuses year 0 and, with "Calcular" on 2026, lists the
// customers paid in cash above 6,000.00 beside what the agency holds (one
// of them at 6,000.01, the agency's record of another at a lower amount);
// "SII > Enviar" (F10) sends the registration and the modification, the
// rows then registered with the agency's CSV. The year is offered again at
// the next opening. The list's picture is checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "support/sii/siiEntorno.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV571.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

// Joined with bars, a failed comparison shows its texts in full. An empty list gives "", which the
// test uses at its end to check that no message was left.
std::string J571(const QStringList& list) { return list.join(u'|').toStdString(); }

// The agency's answer to the year's query: B66666660 held at 7,000.00.
QString PaginaAgencia()
{
    // The text below holds %1 twice, and the single arg() fills both, so the two schema names
    // share this base.
    const QString ns = QStringLiteral("https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/");
    return QStringLiteral("<siiLRRC:RespuestaConsultaLRCobrosMetalico xmlns:siiLRRC=\"%1RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"%1SuministroInformacion.xsd\"><siiLRRC:PeriodoLiquidacion><sii:Ejercicio>2026"
                          "</sii:Ejercicio><sii:Periodo>0A</sii:Periodo></siiLRRC:PeriodoLiquidacion>"
                          "<siiLRRC:IndicadorPaginacion>N</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>ConDatos"
                          "</siiLRRC:ResultadoConsulta><siiLRRC:RegistroRespuestaConsultaLRCobrosMetalico><siiLRRC:DatosCobroMetalico>"
                          "<sii:Contraparte><sii:NombreRazon>PANADERIA SOL SL</sii:NombreRazon><sii:NIF>B66666660</sii:NIF></sii:Contraparte>"
                          "<sii:ImporteTotal>7000.00</sii:ImporteTotal></siiLRRC:DatosCobroMetalico><siiLRRC:DatosPresentacion>"
                          "<sii:NIFPresentador>12345678Z</sii:NIFPresentador><sii:TimestampPresentacion>06-01-2027 09:00:00"
                          "</sii:TimestampPresentacion><sii:CSV>CSVANTES</sii:CSV></siiLRRC:DatosPresentacion><siiLRRC:EstadoCobroMetalico>"
                          "<siiLRRC:TimestampUltimaModificacion>06-01-2027 09:00:00</siiLRRC:TimestampUltimaModificacion>"
                          "<siiLRRC:EstadoRegistro>Correcta</siiLRRC:EstadoRegistro></siiLRRC:EstadoCobroMetalico>"
                          "</siiLRRC:RegistroRespuestaConsultaLRCobrosMetalico></siiLRRC:RespuestaConsultaLRCobrosMetalico>")
        .arg(ns);
}

// Fixture for the walk. Datos() needs an open company and `e` already set, since every row it
// inserts carries that number.
class CashReceiptsSIIMenu : public KxDatedMenuWalk {
protected:
    // The walk is dated in February 2027, while the receipts are of 2026. The year first offered
    // (2027) therefore differs from the one typed, and the last check can tell a remembered year
    // from the current one.
    CashReceiptsSIIMenu() : KxDatedMenuWalk(QDateTime(QDate(2027, 2, 10), QTime(10, 0))) {}
    // The program's name, as its start sets it.
    void SetUp() override
    {
        // The display name belongs to the whole application, so the previous one is kept for
        // TearDown; otherwise it would leak into later tests of the same process.
        m_nombre = QApplication::applicationDisplayName();
        // Two of the column titles that the test looks up contain this same name, so both must
        // change together.
        QApplication::setApplicationDisplayName(QStringLiteral("VURaru"));
        KxDatedMenuWalk::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base is torn down while the name is still set, and only then
        // is the old one put back.
        KxDatedMenuWalk::TearDown();
        QApplication::setApplicationDisplayName(m_nombre);
    }

    // Three customers paid in cash in 2026 (6,000.01, 6,000.00 and
    // 7,500.00) and one by card.
    void Datos()
    {
        EjercicioNatural(2026);
        entorno.EmpresaSII(*form->Connection(), e);
        // The NIF ties the books to the agency: B66666660 is also the one in PaginaAgencia(), so
        // that customer becomes a modification and not a new registration.
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, Pais) VALUES "
                            "(%1, '43000011', 'FERRETERIA LOPEZ SL', 0, 'B11111119', 'ES'), "
                            "(%1, '43000012', 'BAZAR JUSTO SL', 0, 'B22222228', 'ES'), "
                            "(%1, '43000013', 'PANADERIA SOL SL', 0, 'B66666660', 'ES'), "
                            "(%1, '43000014', 'TARJETAS SL', 0, 'A58818501', 'ES')")
                 .arg(e));
        // Tipo tells the two apart, 0 for cash and 1 for card. W5 below, 9,000.00 by card, is well
        // over the limit and must still stay out of the list.
        Exec(QStringLiteral("INSERT INTO CajasFormasPago (Empresa, Codigo, Descripcion, Tipo) VALUES "
                            "(%1, 'EFW', 'Efectivo walk', 0), (%1, 'TJW', 'Tarjeta walk', 1)")
                 .arg(e));
        // W1 and W2 stay under the limit one by one and pass it only when added up: 4,000.01 +
        // 2,000.00 = 6,000.01. W3 sits exactly on 6,000.00, which is not above it. The amounts are
        // texts, so they reach the SQL as written, with no rounding through a double.
        const struct {
            const char *Numero, *Cuenta, *Forma, *Importe;
        } cobros[] = {{"W1", "43000011", "EFW", "4000.01"}, {"W2", "43000011", "EFW", "2000.00"}, {"W3", "43000012", "EFW", "6000.00"},
                      {"W4", "43000013", "EFW", "7500.00"}, {"W5", "43000014", "TJW", "9000.00"}};
        // One receipt takes three rows joined by Empresa and Numero: the header with the date, the
        // line naming the customer's account, and the payment form with the amount.
        for (const auto& c : cobros) {
            Exec(QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, Fecha) "
                                "VALUES (%1, '%2', 0, '01', 1, %3)")
                     .arg(e)
                     .arg(QLatin1String(c.Numero), Fecha(QDate(2026, 6, 1))));
            Exec(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, Documento, Cuenta) "
                                "VALUES (%1, '%2', 1, '', '%3')")
                     .arg(e)
                     .arg(QLatin1String(c.Numero), QLatin1String(c.Cuenta)));
            Exec(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, TipoOperacion) "
                                "VALUES (%1, '%2', '%3', %4, 0)")
                     .arg(e)
                     .arg(QLatin1String(c.Numero), QLatin1String(c.Forma), QLatin1String(c.Importe)));
        }
        // The answers are in the order of the requests: the query first, then the registration,
        // then the modification. The test expects CSVALTA on B11111119 and CSVMOD on B66666660, so
        // swapping the last two would break it.
        QJsonArray plan{QJsonObject{{QStringLiteral("action"), QStringLiteral("raw")}, {QStringLiteral("body"), PaginaAgencia()}},
                        QJsonObject{{QStringLiteral("action"), QStringLiteral("lines")}, {QStringLiteral("csv"), QStringLiteral("CSVALTA")}},
                        QJsonObject{{QStringLiteral("action"), QStringLiteral("lines")}, {QStringLiteral("csv"), QStringLiteral("CSVMOD")}}};
        // The plan must be in place before "Calcular" is clicked on 2026, as the query takes its
        // first answer.
        entorno.StandIn().Reset(QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)));
    }
    // Types the year in the row found by its title. The ASSERT leaves only this helper: if the row
    // is missing, the failure is recorded but the calling test goes on.
    void Ejercicio(QWidget* w, const QString& texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(w, QStringLiteral("Ejercicio"), &hoja);
        ASSERT_NE(fila, nullptr);
        EscribirFila(hoja, fila, texto);
    }

    // GoogleTest builds a new fixture for each test, so this environment is not shared between
    // tests.
    TkxEntornoSII entorno;
    QString m_nombre;
};

TEST_F(CashReceiptsSIIMenu, AYearIsListedAndSent)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J571(messages);
    e = Session().CurrentCompany;
    Datos();
    // Drops what the start may have shown, so that the later checks see only this window's
    // messages.
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QString::fromUtf8("Envío Cobros en Metálico"));
    ASSERT_NE(w, nullptr) << J571(messages);
    // Becomes null if the window is destroyed while the list is being used, where a plain pointer
    // would dangle.
    QPointer<QWidget> opciones(w);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Envío Cobros en Metálico SII (Anual)"));
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Ejercicio"))->GetValue().ToString(), u"2027");

    // The refusal must leave the window usable, because the same `w` takes the good year next. It
    // must also send nothing: the three requests counted at the end are all accounted for by 2026.
    Ejercicio(w, QStringLiteral("0"));
    Clic(Boton(w, QStringLiteral("Calcular")));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J571(messages), "Debe Introducir un Ejercicio");
    messages.clear();

    Ejercicio(w, QStringLiteral("2026"));
    // The order here is the order of the fields in the expected rows below, eight to a row.
    const QStringList titulos = {QStringLiteral("NIF"), QStringLiteral("Nombre"), QStringLiteral("Importe Total en VURaru"),
                                 QStringLiteral("Importe Total en SII"), QStringLiteral("Estado VURaru"),
                                 QStringLiteral("Estado Hacienda"), QStringLiteral("Incidencia"), QStringLiteral("CSV")};
    QString titulo;
    QStringList antes, despues;
    bool cerrada = false;
    // Set up before the click that opens the list. The lambda writes to locals of the test by
    // reference, so the test has to wait for `cerrada` before reading them. An ASSERT that fails
    // inside leaves only the lambda, and `cerrada` then stays false.
    KxWhenShown<tax::TqzZEV571L>(form.get(), [&](tax::TqzZEV571L* lista) {
        // Keys go to the window in front, so F10 and Esc must not be sent before the list is
        // there.
        Esperar([lista] { return Delante(lista); });
        titulo = lista->windowTitle();
        TkxBaseDBGrid* rejilla = Rejilla(lista);
        ASSERT_NE(rejilla, nullptr);
        // Without this wait `antes` could be read from a grid still empty.
        Esperar([&] { return rejilla->model() && rejilla->model()->rowCount() > 0; });
        antes = KxFilasRejilla(rejilla, titulos);
        KxSaveCheckedShot(lista, KxTestFilePath(QStringLiteral("ZEV571L_cobros_metalico.png")),
                          {QStringLiteral("B11111119"), QStringLiteral("B66666660")});
        Tecla(Qt::Key_F10);
        // The sending shows its end only in the rows, so any difference from `antes`, read before
        // F10, ends the wait.
        Esperar([&] { return KxFilasRejilla(rejilla, titulos) != antes; });
        despues = KxFilasRejilla(rejilla, titulos);
        cerrada = CerrarConEsc(lista);
    });
    Clic(Boton(w, QStringLiteral("Calcular")));
    // Runs out after 20 seconds if the list never opened or its lambda left early; the comparisons
    // below then fail on the empty lists.
    Esperar([&] { return cerrada; }, 20000);
    EXPECT_EQ(titulo, u"Cobros en Metálico - Sistema SII - 2026");
    // 6,000.01 in cash is declared, 6,000.00 is not; the agency's record
    // at 7,000.00 is modified to the books' 7,500.00.
    EXPECT_EQ(antes, (QStringList{
                         "B11111119|FERRETERIA LOPEZ SL|6.000,01||Pendiente Alta en SII||Pendiente de Enviar al SII|",
                         "B66666660|PANADERIA SOL SL|7.500,00|7.000,00|Pendiente Modificar en SII|Aceptada|Pendiente de Enviar al SII|CSVANTES",
                     }));
    // After sending, the agency's amount equals the books' in both rows, the pending notice is
    // gone, and CSVANTES has given way to CSVMOD.
    EXPECT_EQ(despues, (QStringList{
                           "B11111119|FERRETERIA LOPEZ SL|6.000,01|6.000,01|Registrado en SII|Aceptada||CSVALTA",
                           "B66666660|PANADERIA SOL SL|7.500,00|7.500,00|Registrado en SII|Aceptada||CSVMOD",
                       }));
    EXPECT_EQ(J571(messages), "");
    // The query, the registration and the modification reached the
    // agency, each valid.
    EXPECT_EQ(entorno.StandIn().Requests().size(), 3);
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());

    // The year is offered again.
    ASSERT_TRUE(CerrarConEsc(opciones));
    // Opened anew after the first window was closed, so the year shown cannot be just what was
    // left typed in it.
    QWidget* otra = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QString::fromUtf8("Envío Cobros en Metálico"));
    ASSERT_NE(otra, nullptr) << J571(messages);
    // 2026 is the last year typed and accepted, neither the refused 0 nor the 2027 of the walk's
    // date.
    EXPECT_EQ(FilaTitulada(otra, QStringLiteral("Ejercicio"))->GetValue().ToString(), u"2026");
    CerrarConEsc(otra);
}

} // namespace
