// The collection of a remittance of bills as a person sees it, once per
// backend, offscreen: a bill of a cash-basis invoice without a means of
// payment shows the program's options dialog "Medio Pago/Cobro Factura"
// (its picture is saved); "Cheque" is recorded on the bill's VAT movement,
// and a cancelled dialog leaves nothing once the caller rolls back. With
// analytics on, the remittance's entry waits in the draft and the window
// "Diagnosis Asientos Borrador" lists it (its picture is saved too).
#include "accounting/accountingOptions.h"
#include "accounting/accountingSchema.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV522.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/salesSchema.h"
#include "support/kxBillsFixture.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"
#include "treasury/qzAsientoCarteraVentas.h"
#include "treasury/treasuryLibrary.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

class CobroRemesaPantallas : public TkxMainWindowTest {
protected:
    CobroRemesaPantallas() { MainWindowSize = QSize(1100, 600); }
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + products::ProductsTables() + sales::SalesTables() +
               portfolio::PortfolioTables() + purchases::PurchasesTables() + accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override
    {
        return {&FrameworkWindowsLibrary(), &treasury::Library(), &accounting::UiLibrary()};
    }
    void SetUp() override
    {
        savedRegistro = masters::RegistroEmpresaActiva();
        savedAccounting = accounting::AccountingOptions();
        accounting::AccountingOptions() = accounting::TAccountingOptions();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.ContableNivelesPC = 5;
        r.ContableSubcuentasLong = 8;
        r.Decimales = 2;
        r.ContableAnaliticaActivada = false;
        r.SII_Activo = false;
        TkxMainWindowTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Empresa 1"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345671"));
        e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        e->Post();
        SetCurrentDateTime(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
        // Three bills to collect of customers 1 to 3, issued on 1 March and
        // collected on 14 March 2025, without a means of payment; only the
        // second one's invoice is of the cash basis.
        TBillsOptions o;
        o.Clientes = 3;
        o.Proveedores = 1;
        o.Cobros = 3;
        o.Pagos = 0;
        o.CriterioCajaCada = 2;
        o.MedioFijado = false;
        bills = KxBuildBills(*conn, o);
    }
    void TearDown() override
    {
        SetOptionsPresenter(savedOptions);
        SetCurrentDateTime(QDateTime());
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        accounting::AccountingOptions() = savedAccounting;
    }
    // The options questions go to the program's own dialog, as the windows
    // library installs it; the message boxes stay the test's.
    void DialogoDeOpciones()
    {
        const TkxMessagePresenter mensajes = SetMessagePresenter({});
        savedOptions = SetOptionsPresenter({});
        InstallWidgetMessagePresenter();
        SetMessagePresenter(mensajes);
    }
    // The remittance R-1 of the three bills on 14 March 2025 collected in
    // bank B1 inside a transaction, as the remittance window does:
    // committed when it passes, rolled back (its message returned) when it
    // is refused.
    QString CobrarRemesa(accounting::TAsientoContabilizado* resultado = nullptr)
    {
        treasury::TAsientoCobro cobro(main.get(), conn.get());
        cobro.Fecha = QDate(2025, 3, 14);
        cobro.Banco = QString::fromLatin1(kx_bills_fixture::kBanco);
        cobro.Efectos = bills.Cobros;
        cobro.Remesa = QStringLiteral("R-1");
        cobro.FechaRemesa = QDate(2025, 3, 14);
        conn->BeginTrans();
        try {
            cobro.Contabilizar();
        } catch (const EkxBase& e) {
            conn->RollbackTrans();
            return e.Message().isEmpty() ? QStringLiteral("(silencio)") : e.Message();
        }
        conn->CommitTrans();
        if (resultado) *resultado = cobro.Resultado;
        return QString();
    }
    // Runs `call`, which shows a modal dialog, and `driver` on the dialog
    // once it is up; a dialog still open after five seconds is closed so
    // that a failing case does not hang.
    template <typename Call>
    auto ConDialogo(std::function<void(QDialog*)> driver, Call call)
    {
        QTimer timer;
        QElapsedTimer clock;
        clock.start();
        bool driven = false;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (!driven) {
                driven = true;
                QMetaObject::invokeMethod(dialog, [driver, dialog] { driver(dialog); }, Qt::QueuedConnection);
            } else if (clock.elapsed() > 5000) {
                ADD_FAILURE() << "dialog left open: " << dialog->windowTitle().toStdString();
                dialog->reject();
            }
        });
        timer.start();
        return call();
    }
    // What a refused collection must leave untouched.
    QStringList Huella()
    {
        return Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZEVAsientosCab), (SELECT COUNT(*) FROM ZEVAsientosLin), "
                                   "(SELECT COUNT(*) FROM ZEVFacturasIVACaja), "
                                   "(SELECT COUNT(*) FROM Efectos WHERE FraContableIVACajaLinea IS NOT NULL), "
                                   "(SELECT SUM(ContadorAsientos) FROM ZEVEjercicios)"));
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
    accounting::TAccountingOptions savedAccounting;
    TkxOptionsPresenter savedOptions;
    TBillsFixture bills;
};

QRadioButton* Opcion(QDialog* dialog, int i)
{
    return dialog->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(i));
}

// The question of the cash-basis bill in the options dialog: cancelled, the
// whole collection is refused and leaves nothing; "Cheque" (the second
// option, means 1) is recorded on the bill's movement, which takes the
// whole VAT quota of its invoice.
TEST_F(CobroRemesaPantallas, TheMeansOfPaymentIsAskedInTheOptionsDialog)
{
    DialogoDeOpciones();
    const QStringList antes = Huella();
    struct Caso {
        const char* nombre;
        bool cheque; // else cancelled
        QString error;
    };
    const Caso casos[] = {
        {"cancelled", false, QStringLiteral("(silencio)")},
        {"cheque", true, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        int mostrados = 0;
        QString titulo, mensaje, problemas;
        QStringList opciones;
        QImage shot;
        QString error;
        ConDialogo(
            [&](QDialog* dialog) {
                ++mostrados;
                titulo = dialog->windowTitle();
                if (auto* m = dialog->findChild<QLabel*>(QStringLiteral("Message"))) mensaje = m->text();
                for (int i = 0; Opcion(dialog, i); ++i) opciones << Opcion(dialog, i)->text().trimmed();
                if (!caso.cheque) {
                    dialog->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
                    return;
                }
                Opcion(dialog, 1)->click();
                QApplication::processEvents();
                shot = KxCheckedShot(dialog);
                problemas = KxControlsShownProblems(shot, dialog,
                                                    {dialog->findChild<QLabel*>(QStringLiteral("Message")),
                                                     Opcion(dialog, 0), Opcion(dialog, 1), Opcion(dialog, 2)});
                dialog->findChild<QPushButton*>(QStringLiteral("OK"))->click();
            },
            [&] { error = CobrarRemesa(); });
        EXPECT_EQ(error, caso.error);
        // One bill of the three is of a cash-basis invoice: one question.
        EXPECT_EQ(mostrados, 1);
        EXPECT_EQ(titulo, QStringLiteral("Medio Pago/Cobro Factura"));
        EXPECT_EQ(mensaje, QStringLiteral("¿Medio de Pago o Cobro?"));
        EXPECT_EQ(opciones, (QStringList{QStringLiteral("Cuenta Bancaria"), QStringLiteral("Cheque"), QStringLiteral("Otros")}));
        EXPECT_EQ(asked, QStringList());
        if (!caso.cheque) {
            EXPECT_EQ(Huella(), antes);
            continue;
        }
        ASSERT_FALSE(shot.isNull());
        const QString file = KxTestFilePath(QStringLiteral("medio_pago_cobro_factura.png"));
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
        EXPECT_EQ(problemas, QString()) << file.toStdString();
        // The movement of bill 2 (the second to collect), means 1.
        const QStringList movimientos =
            Rows(QStringLiteral("SELECT Efecto, Medio, Lin FROM ZEVFacturasIVACaja ORDER BY Efecto"));
        EXPECT_EQ(movimientos, QStringList{QStringLiteral("2|1|1")});
        const QStringList iva = Rows(QStringLiteral("SELECT IVA FROM ZEVFacturasIVACaja"));
        ASSERT_EQ(iva.size(), 1);
        EXPECT_EQ(Money::FromSqlText(iva.first()).value_or(Money()), bills.CuotasCajaCobros);
        // Analytics off: the entry went to the journal, number 2 (the
        // year's counter starts on 1, the opening entry's; the cancelled
        // collection's draw was rolled back).
        EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, Origen, OrigenDocumento FROM ZEVAsientosCab")),
                  QStringList{QStringLiteral("2|1|5|R-1")});
    }
}

// With analytics on the remittance's entry stays a draft, and the draft
// diagnosis opened as the program opens it lists it with its number, date,
// origin and document, every cell drawn.
TEST_F(CobroRemesaPantallas, TheDraftOfTheRemittanceIsListedByTheDiagnosis)
{
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
    Exec(QStringLiteral("UPDATE Efectos SET MedioCobroPago = 0"));
    accounting::TAsientoContabilizado resultado;
    ASSERT_EQ(CobrarRemesa(&resultado), QString());
    EXPECT_EQ(resultado.Numero, 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM ZEVAsientosCab")), QStringList{QStringLiteral("2|0")});

    auto* w = Open<accounting::TqzZEV522>(QStringLiteral("TqzZEV522"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diagnosis Asientos Borrador"));
    w->btnNext->click();
    QApplication::processEvents();
    ASSERT_EQ(w->Notebook->currentIndex(), 1) << asked.join(u'|').toStdString();
    TkxDBGrid* grid = w->DBGrid->Grid();
    // The grid's column of a field (PostgreSQL gives the query's field
    // names in lower case).
    QStringList columnas;
    for (int c = 0; c < grid->Columns().Count(); ++c) columnas << grid->Columns()[c]->FieldName();
    const auto columna = [&](const char* campo) {
        for (int c = 0; c < columnas.size(); ++c)
            if (columnas[c].compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return c;
        return -1;
    };
    QStringList filas;
    const auto texto = [&](int fila, const char* campo) {
        const int c = columna(campo);
        return c < 0 ? QStringLiteral("(no column)") : grid->CellText(fila, c);
    };
    for (int fila = 0; fila < grid->model()->rowCount(); ++fila)
        filas << QStringList{texto(fila, "Ejercicio"), texto(fila, "Numero"), texto(fila, "Fecha"), texto(fila, "Origen"),
                             texto(fila, "OrigenDocumento")}
                     .join(u'|');
    EXPECT_EQ(filas, QStringList{QStringLiteral("2025|2|14-03-2025|Remesa Cobros|R-1")}) << columnas.join(u';').toStdString();

    const QImage shot = KxCheckedShot(main.get());
    const QString file = KxTestFilePath(QStringLiteral("zev522_remesa_borrador.png"));
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    QList<int> datos;
    for (const char* campo : {"Numero", "Fecha", "Origen", "OrigenDocumento"})
        datos << columna(campo);
    for (int c : datos)
        EXPECT_EQ(KxCellsShownProblems(shot, main.get(), grid, {0}, {c}), QString()) << file.toStdString();
}

} // namespace
