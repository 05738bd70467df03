// The invoice window of a VAT book opened by the entry editing on the
// invoice of an entry line, through the hook the library fills, on both
// backends, offscreen: the invoice made from the line shown for the user
// to complete, kept to that invoice while open, and its figures handed
// back when it closes; an invoice of an entry in the journal only shown;
// a missing invoice the user declines to create never shown. A picture of
// the window is saved.
#include "accounting/accountingContributions.h"
#include "accounting/accountingOptions.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "tax/ui/qzZEV561.h"
#include "tax/ui/taxUiLibrary.h"

#include "framework/windows/kxApplication.h"

#include <QTimer>

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.Format(4, false).toStdString(); }

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class InvoiceOfAnEntryLine : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override { return {&tax::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedOpciones = accounting::AccountingOptions();
        accounting::AccountingOptions() = accounting::TAccountingOptions();
        masters::RegistroEmpresaActiva().Decimales = 2;
        masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = false;
        Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, "
                            "ContadorAsientos, ContadorFrasCompra, ContadorFrasVenta) VALUES "
                            "(1, 2026, 0, %1, %2, 20, 7, 3)")
                 .arg(Fecha(QDate(2026, 1, 1)), Fecha(QDate(2026, 12, 31))));
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF, Pais, RegimenIVA) VALUES "
                            "(1, '40000007', 'Suministros Norte SL', 'B95000001', 1, 'ES', 0), "
                            "(1, '43000002', 'Comercial Sur SA', 'A41000002', 1, 'ES', 0)"));
        // The supplier's last received invoice had 21%; the issued invoice 1
        // of the customer is already written.
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, "
                            "Cuenta, Nombre, Documento, Asiento, Suplidos) VALUES "
                            "(1, 2026, 0, 3, %1, %1, 0, '40000007', 'Suministros Norte SL', 'N-3', 2, 0), "
                            "(1, 2026, 1, 1, %2, %2, 0, '43000002', 'Comercial Sur SA', 'V-1', 14, 5)")
                 .arg(Fecha(QDate(2026, 1, 15)), Fecha(QDate(2026, 5, 2))));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, "
                            "CuotaIVA, PorcRE, CuotaRE, PorcDeducible, CuotaDeducible) VALUES "
                            "(1, 2026, 0, 3, 10000, 10, 21, 2.1, 0, 0, 100, 2.1), "
                            "(1, 2026, 1, 1, 10000, 300, 21, 63, 5.2, 15.6, 100, 0)"));
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        accounting::AccountingOptions() = savedOpciones;
    }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }

    accounting::TFacturaLineaAsiento Linea(bool emitida, const char* cuenta, const char* importe)
    {
        accounting::TFacturaLineaAsiento f;
        f.Emitida = emitida;
        f.Ejercicio = 2026;
        f.Numero = 15;
        f.TipoIVA = emitida ? 1 : 2;
        f.Importe = M(importe);
        f.Fecha = QDate(2026, 5, 12);
        f.Documento = QStringLiteral("F-100");
        f.Cuenta = QString::fromLatin1(cuenta);
        return f;
    }
    // The invoice window shown (the one, or none).
    tax::TqzZEV561* Shown()
    {
        const QList<tax::TqzZEV561*> windows = main->findChildren<tax::TqzZEV561*>();
        return windows.size() == 1 ? windows.first() : nullptr;
    }
    // Runs the hook as the entry editing does; `whileShown` runs on the
    // window while it is shown modally, then the window is closed.
    void Editar(accounting::TFacturaLineaAsiento& f, const std::function<void(tax::TqzZEV561*)>& whileShown)
    {
        const accounting::TEditorFacturaLinea& editor = accounting::EditorFacturaLinea();
        ASSERT_TRUE(static_cast<bool>(editor));
        shown = 0;
        QTimer::singleShot(0, main.get(), [this, whileShown] {
            tax::TqzZEV561* w = Shown();
            if (!w) return;
            ++shown;
            whileShown(w);
            w->close();
        });
        editor(f);
        FlushDeletes();
    }
    static QString Texto(QWidget* w, const char* field)
    {
        for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>())
            if (e->Field() && e->Field()->FieldName() == QLatin1String(field)) return e->Text().trimmed();
        return QStringLiteral("<no edit>");
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
    accounting::TAccountingOptions savedOpciones;
    int shown = 0;
};

TEST_F(InvoiceOfAnEntryLine, TheReceivedInvoiceIsMadeShownCompletedAndItsFiguresReturned)
{
    accounting::TFacturaLineaAsiento f = Linea(false, "40000007", "1210");
    QString clase, titulo, numero, nombre, documento;
    int filasGrid = -1, numeroTrasNavegar = -1;
    QStringList avisos;
    Editar(f, [&](tax::TqzZEV561* w) {
        clase = w->ClassName();
        titulo = w->windowTitle();
        numero = Texto(w, "Numero");
        nombre = Texto(w, "Nombre");
        documento = Texto(w, "Documento");
        ASSERT_NE(w->GridPanel(), nullptr);
        ASSERT_NE(w->GridPanel()->Grid(), nullptr);
        filasGrid = w->GridPanel()->Grid()->model()->rowCount();
        // Kept to its invoice: no moving to another, no new one.
        w->Navigate(0);
        numeroTrasNavegar = w->dcCab->FieldByName(QStringLiteral("Numero"))->AsInteger();
        asked.clear();
        w->AppendMainRecord();
        avisos = asked;
        // The user adds a base at 10% and the supplied expenses.
        w->dcIVA->Append();
        w->dcIVA->FieldByName(QStringLiteral("Base"))->SetAsCurrency(M("100"));
        w->dcIVA->FieldByName(QStringLiteral("PorcIVA"))->SetAsCurrency(M("10"));
        w->dcIVA->RecalcularCuotas();
        w->dcIVA->Post();
        w->dcCab->Edit();
        w->dcCab->FieldByName(QStringLiteral("Suplidos"))->SetAsCurrency(M("7.5"));
        w->dcCab->Post();
        QApplication::processEvents();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        Screenshot(QStringLiteral("zev561_factura_linea"));
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(clase, QStringLiteral("TqzZEV561"));
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Factura Recibida"))) << titulo.toStdString();
    EXPECT_EQ(numero, QStringLiteral("8"));
    EXPECT_EQ(nombre, QStringLiteral("Suministros Norte SL"));
    EXPECT_EQ(documento, QStringLiteral("F-100"));
    EXPECT_EQ(filasGrid, 1);
    EXPECT_EQ(numeroTrasNavegar, 8);
    EXPECT_EQ(avisos, QStringList{"No es posible realizar esta acción desde la Entrada de Asientos"});

    EXPECT_EQ(f.FacturaNumero, 8);
    EXPECT_EQ(f.Cifras.Bases, M("1100"));
    EXPECT_EQ(f.Cifras.Cuotas, M("220"));
    EXPECT_EQ(f.Cifras.Suplidos, M("7.5"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Lin, Base, PorcIVA, CuotaIVA, CuotaDeducible FROM ZEVFacturasIVA "
                                  "WHERE Libro = 0 ORDER BY Numero, Lin")),
              (QStringList{"3|10000|10|21|2.1|2.1", "8|10000|1000|21|210|210", "8|20000|100|10|10|10"}));
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(InvoiceOfAnEntryLine, AnIssuedInvoiceOfAnEntryInTheJournalIsOnlyShown)
{
    accounting::TFacturaLineaAsiento f = Linea(true, "43000002", "500");
    f.FacturaNumero = 1;
    f.Estado = 1;
    QString clase, titulo;
    int soloLectura = -1;
    Editar(f, [&](tax::TqzZEV561* w) {
        clase = w->ClassName();
        titulo = w->windowTitle();
        soloLectura = w->ReadOnlyMode();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(clase, QStringLiteral("TqzZEV565"));
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Factura Emitida"))) << titulo.toStdString();
    EXPECT_EQ(soloLectura, 1);
    EXPECT_EQ(f.FacturaNumero, 1);
    EXPECT_EQ(f.Cifras.Bases, M("300"));
    EXPECT_EQ(f.Cifras.Cuotas, M("78.6"));
    EXPECT_EQ(f.Cifras.Suplidos, M("5"));
}

TEST_F(InvoiceOfAnEntryLine, AMissingInvoiceTheUserDoesNotCreateIsNeverShown)
{
    accounting::TFacturaLineaAsiento f = Linea(false, "40000007", "1210");
    f.FacturaNumero = 9;
    answers = {mrNo};
    Editar(f, [](tax::TqzZEV561*) {});
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(asked, QStringList{"La factura con el número: 9 no existe. ¿Desea Crear una de nueva?"});
    EXPECT_EQ(f.FacturaNumero, 0);
    EXPECT_EQ(f.Cifras.Bases, Money());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab")), QStringList{"2"});
}

TEST_F(InvoiceOfAnEntryLine, AnInvoiceThatDoesNotAgreeWithItsLineClosesOnlyWhenConfirmed)
{
    accounting::TFacturaLineaAsiento f = Linea(false, "40000007", "1210");
    bool cerradaConNo = true;
    Editar(f, [&](tax::TqzZEV561* w) {
        w->dcCab->Edit();
        w->dcCab->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("F-999"));
        // Answered No the window stays; the test's own close then answers Yes.
        asked.clear();
        answers = {mrNo, mrYes};
        cerradaConNo = w->close();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(cerradaConNo);
    const QString pregunta = QStringLiteral(
        "- El Número de Documento no corresponde con el Documento del Asiento\r\n\r\n\r\n¿Confirma Registro Factura?");
    EXPECT_EQ(asked, (QStringList{pregunta, pregunta}));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(f.FacturaNumero, 8);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Documento FROM ZEVFacturasCab WHERE Libro = 0 AND Numero = 8")),
              QStringList{"F-999"});
}

} // namespace
