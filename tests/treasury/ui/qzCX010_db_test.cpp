// The cash movement's windows on a real database, once per backend: a
// movement started for one document (the pending bill of the invoice, its
// method's row, the focus on the money handed over; closing it asks to
// delete it: declined it stays open, accepted the movement goes with its
// lines; registered, the window closes), and "Imprimir Movimiento Caja"
// printed into a PDF read back with pdftotext in the copies asked (1 to
// 100, else 1), with the design the program ships (data/designs/CX010I.xml).
#include "framework/data/kxClass.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmCajas.h"
#include "treasury/ui/qzCX010.h"
#include "treasury/ui/qzCX010I.h"
#include "treasuryWindowTest.h"
// (after the page windows' header, which it needs)
#include "support/ui/kxShippedReportDesign.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

class CajaVentanas : public TreasuryWindowTest {
protected:
    void SetUp() override
    {
        TreasuryWindowTest::SetUp();
        portfolio::TdcCajas(nullptr, conn.get()).AddDefaults(1);
        portfolio::TdcCajasFormasPago(nullptr, conn.get()).AddDefaults(1);
        Exec(QStringLiteral("INSERT INTO CajasMovimientosCierre (Empresa, Numero, Caja, Estado) VALUES (1, '000000001', 'CENTRAL', 1)"));
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, Factura, NumeroVto, "
                            "ImporteInicial, ImportePdte, Estado, Cancelado) VALUES (1, 1, 0, '43000001', 'Bar Pepe', 'F-1/1', "
                            "'F-1', 1, 80, 80, 0, 0)"));
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(presenter);
        TreasuryWindowTest::TearDown();
    }
    TkxMessagePresenter presenter;
    QStringList asked;
    int answer = mrNo;
};

TEST_F(CajaVentanas, AMovementStartedForOneDocument)
{
    auto* w = dynamic_cast<treasury::TqzCX011*>(CreateModule(QStringLiteral("TqzCX011")));
    ASSERT_NE(w, nullptr);
    QPointer<treasury::TqzCX011> guard(w);
    w->DocumentoInicial = QStringLiteral("F-1");
    w->VendedorInicial = QStringLiteral("V1");
    w->FormaPagoInicial = QStringLiteral("EFECTIVO");
    w->ShowModule();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Caja, Vendedor, Estado FROM CajasMovimientos")), QStringList{"000000001|CENTRAL|V1|0"})
        << asked.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, TipoDocumento, Efecto, Documento, ImporteALiquidar FROM CajasMovimientosDocumentos")),
              QStringList{"10000|1|1|F-1|80"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT FormaPago, Importe, Cuenta FROM CajasMovimientosFormasPago")), QStringList{"EFECTIVO|80|57000001"});
    // The money handed over is typed next.
    auto* rejilla = qobject_cast<TkxBaseDBGrid*>(QApplication::focusWidget());
    ASSERT_NE(rejilla, nullptr);
    ASSERT_NE(rejilla->GetSelectedField(), nullptr);
    EXPECT_EQ(rejilla->GetSelectedField()->FieldName(), QStringLiteral("Importe"));
    // Closing asks; No keeps the window open on the movement, Yes deletes it.
    const QString pregunta = QStringLiteral("El movimiento de caja no ha sido registrado. ¿Desea anular este movimiento?");
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{pregunta});
    EXPECT_TRUE(w->isVisible());
    answer = mrYes;
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasMovimientos")), QStringList{"0"}) << asked.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CajasMovimientosDocumentos")), QStringList{"0"});
    // The window goes when it closes: it is freed, or at least hidden.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    FlushDeletes();

    // Started again and registered (the desk posting no entry), the window
    // closes: its document is settled.
    Exec(QStringLiteral("UPDATE Cajas SET Contabilizar = 0"));
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '57000001', 'CAJA')"));
    w = dynamic_cast<treasury::TqzCX011*>(CreateModule(QStringLiteral("TqzCX011")));
    ASSERT_NE(w, nullptr);
    guard = w;
    w->DocumentoInicial = QStringLiteral("F-1");
    w->FormaPagoInicial = QStringLiteral("EFECTIVO");
    w->ShowModule();
    QApplication::processEvents();
    asked.clear();
    w->Registrar();
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM CajasMovimientos")), QStringList{"1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, ImportePdte FROM Efectos WHERE Numero = 1")), QStringList{"1|80"});
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    FlushDeletes();
}

TEST_F(CajaVentanas, TheMovementPrintedInTheCopiesAsked)
{
    Exec(QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, TipoOperacion) VALUES "
                        "(1, '000000007', 0, 'CENTRAL', 1, 0), (1, '000000008', 0, 'CENTRAL', 0, 0)"));
    Exec(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, TipoDocumento, Efecto, Documento, Cuenta, "
                        "Nombre, ImportePdte, ImporteALiquidar) VALUES (1, '000000007', 20000, 1, 2, 'F-9', '43000002', 'Garcia', 30, "
                        "30), (1, '000000007', 10000, 1, 1, 'F-1/1', '43000001', 'Bar Pepe', 80, 80)"));
    Exec(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, Cuenta, TipoOperacion) VALUES "
                        "(1, '000000007', 'TARJETA', 10, '57201001', 0), (1, '000000007', 'EFECTIVO', 100, '57000001', 0)"));
    for (const auto& [copias, veces] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{0, 1}, std::pair{101, 1}}) {
        SCOPED_TRACE(copias);
        auto* w = dynamic_cast<treasury::TqzCX010I*>(CreateModule(QStringLiteral("TqzCX010I")));
        ASSERT_NE(w, nullptr);
        w->GetFieldFilters().Add(QStringLiteral("CajasMovimientos"), QStringLiteral("Numero"), QStringLiteral("000000007"));
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Movimiento Caja"));
        QString texto = ImprimirPdf(w, w->report, copias, QStringLiteral("movimiento.pdf"));
        ASSERT_FALSE(texto.isEmpty()) << asked.join(u'|').toStdString();
        texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
        EXPECT_EQ(texto.count(QStringLiteral("MOVIMIENTO DE CAJA")), veces) << texto.toStdString();
        // The documents by line, the money by method; the other movement not.
        const qsizetype primero = texto.indexOf(QStringLiteral("F-1/1 43000001 Bar Pepe 80,00"));
        const qsizetype segundo = texto.indexOf(QStringLiteral("F-9 43000002 Garcia 30,00"));
        EXPECT_TRUE(primero >= 0 && segundo > primero) << texto.toStdString();
        const qsizetype efectivo = texto.indexOf(QStringLiteral("EFECTIVO 57000001 100,00"));
        EXPECT_TRUE(efectivo > segundo && texto.indexOf(QStringLiteral("TARJETA 57201001 10,00")) > efectivo) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("000000008"))) << texto.toStdString();
        w->close();
        FlushDeletes();
    }
}

// data/designs/CX010I.xml is the print's "Estandard" (written with
// KX_WRITE_DESIGNS=1), which a new database takes.
TEST_F(CajaVentanas, TheShippedDesignIsThePrintsOwn)
{
    treasury::TqrMovimientoCaja informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqzCX010I"), QStringLiteral("Imprimir Movimiento Caja"),
                          QStringLiteral("CX010I.xml"), dir, estandard);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(estandard.Object.contains(QStringLiteral("dcFormasPago")));
}

} // namespace
