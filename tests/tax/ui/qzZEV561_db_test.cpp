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
#include "portfolio/dmEfectos.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "tax/ui/qzZEV561.h"
#include "tax/ui/qzZEV561C.h"
#include "tax/ui/qzZEV561L.h"
#include "tax/ui/qzZEV561V.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include "tax/ui/taxUiWindows.h"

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

class InvoiceOfAnEntryLine : public TkxTaxWindowsTest {
protected:
    void SetUp() override
    {
        TkxTaxWindowsTest::SetUp();
        savedOpciones = accounting::AccountingOptions();
        accounting::AccountingOptions() = accounting::TAccountingOptions();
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
        TkxTaxWindowsTest::TearDown();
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

    // Whether the first row's cell of the field shows red text, as painted.
    static bool Rojos(TkxDBGrid* grid, const char* campo)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const TField* f = grid->GetColumnField(c);
            if (!f || f->FieldName() != QLatin1String(campo)) continue;
            const QRect celda = grid->visualRect(grid->model()->index(0, c));
            const QImage imagen = grid->viewport()->grab(celda).toImage();
            for (int y = 0; y < imagen.height(); ++y)
                for (int x = 0; x < imagen.width(); ++x) {
                    const QColor p = imagen.pixelColor(x, y);
                    if (p.red() > 180 && p.green() < 90 && p.blue() < 90) return true;
                }
            return false;
        }
        ADD_FAILURE() << "no column " << campo;
        return false;
    }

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
        // The bases docked in it.
        tax::TqzZEV561L* bases = nullptr;
        for (TkxModuleForm* m : w->DockedModules())
            if ((bases = dynamic_cast<tax::TqzZEV561LR*>(m))) break;
        ASSERT_NE(bases, nullptr);
        ASSERT_NE(bases->Grid(), nullptr);
        filasGrid = bases->Grid()->model()->rowCount();
        // Kept to its invoice: no moving to another, no new one.
        w->Navigate(0);
        numeroTrasNavegar = w->dcCab->FieldByName(QStringLiteral("Numero"))->AsInteger();
        asked.clear();
        w->AppendMainRecord();
        avisos = asked;
        // The user adds a base at 10% (rate, then base: its quotas follow)
        // and the supplied expenses.
        bases->dcIVA->Append();
        bases->dcIVA->FieldByName(QStringLiteral("PorcIVA"))->SetAsCurrency(M("10"));
        bases->dcIVA->FieldByName(QStringLiteral("Base"))->SetAsCurrency(M("100"));
        bases->dcIVA->Post();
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

// The amount of the entry line (1.210,00) is what the docked bases and
// bills distribute: the rate of the only base typed as 10 works its base
// back to 1.100,00; the first bill proposes the whole amount, and after a
// bill of 400,00 the next proposes 810,00.
TEST_F(InvoiceOfAnEntryLine, TheDockedBasesAndBillsDistributeTheLinesAmount)
{
    accounting::TFacturaLineaAsiento f = Linea(false, "40000007", "1210");
    Money propuesto1, propuesto2;
    QList<bool> rojos;
    Editar(f, [&](tax::TqzZEV561* w) {
        tax::TqzZEV561L* bases = nullptr;
        tax::TqzZEV561C* efectos = nullptr;
        for (TkxModuleForm* m : w->DockedModules()) {
            if (auto* b = dynamic_cast<tax::TqzZEV561LR*>(m)) bases = b;
            if (auto* e = dynamic_cast<tax::TqzZEV561C*>(m)) efectos = e;
        }
        ASSERT_NE(bases, nullptr);
        ASSERT_NE(efectos, nullptr);
        bases->dcIVA->Edit();
        bases->dcIVA->FieldByName(QStringLiteral("PorcIVA"))->SetAsCurrency(M("10"));
        bases->dcIVA->Post();
        // Half the quota deductible: the share follows, and both show red.
        bases->dcIVA->Edit();
        bases->dcIVA->FieldByName(QStringLiteral("CuotaDeducible"))->SetAsCurrency(M("55"));
        bases->dcIVA->Post();
        QApplication::processEvents();
        rojos = {Rojos(bases->Grid(), "CuotaIVA"), Rojos(bases->Grid(), "CuotaDeducible"), Rojos(bases->Grid(), "PorcDeducible")};
        efectos->dcEfectos->Append();
        propuesto1 = efectos->dcEfectos->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
        efectos->dcEfectos->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(M("400"));
        efectos->dcEfectos->FieldByName(QStringLiteral("ImporteInicial"))->SetAsCurrency(M("400"));
        efectos->dcEfectos->FieldByName(QStringLiteral("FechaVto"))->SetValue(Variant(QDateTime(QDate(2026, 6, 12), QTime(0, 0))));
        efectos->dcEfectos->Post();
        efectos->dcEfectos->Append();
        propuesto2 = efectos->dcEfectos->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
        efectos->dcEfectos->Cancel();
        answers = {mrYes};
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lin, Base, PorcIVA, CuotaIVA, CuotaDeducible, PorcDeducible FROM ZEVFacturasIVA "
                                  "WHERE Libro = 0 AND Numero = 8")),
              QStringList{"10000|1100|10|110|55|50"});
    EXPECT_EQ(rojos, (QList<bool>{false, true, true}));
    EXPECT_EQ(propuesto1, M("1210"));
    EXPECT_EQ(propuesto2, M("810"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ImportePdte, Documento FROM Efectos WHERE FraContableNumero = 8")),
              QStringList{"400|F-100"});
}

// "Factura PDF" alone on an invoice's key: the issued invoice 1 whose file
// is kept opens it at once; the received invoice 3 has none and attaches
// the file chosen, kept under the received book's folder.
TEST_F(InvoiceOfAnEntryLine, TheInvoicesPDFIsOpenedOrAttachedInItsBooksFolder)
{
    QTemporaryDir dir;
    const QString carpetaAntes = CompanyOptions().CarpetaVinculos;
    CompanyOptions().CarpetaVinculos = dir.filePath(QStringLiteral("Vinculos"));
    QStringList abiertos;
    const auto abrirAntes = DesktopOpenHook();
    DesktopOpenHook() = [&abiertos](const QUrl& url) {
        abiertos << url.toLocalFile();
        return true;
    };
    const QString emitida = dir.filePath(QStringLiteral("Vinculos/ZEVFacturas/2026/Venta/1.pdf"));
    QDir().mkpath(QFileInfo(emitida).absolutePath());
    for (const QString& path : {emitida, dir.filePath(QStringLiteral("escaneada.pdf"))}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    const auto mostrar = [&](int libro, int numero, const QString& elegido) {
        auto* w = dynamic_cast<tax::TqzZEV561V*>(CreateModule(QStringLiteral("TqzZEV561V")));
        ASSERT_NE(w, nullptr);
        w->RunOpenDialog = [elegido](const QString&) { return elegido; };
        w->Link().InputValue = Variant(VariantList{Variant(2026), Variant(libro), Variant(numero)});
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), QStringLiteral("Factura PDF"));
        FreeModule(w);
    };
    mostrar(1, 1, QString());
    EXPECT_EQ(abiertos, QStringList{emitida});
    abiertos.clear();
    mostrar(0, 3, dir.filePath(QStringLiteral("escaneada.pdf")));
    const QString recibida = dir.filePath(QStringLiteral("Vinculos/ZEVFacturas/2026/Compra/3.pdf"));
    EXPECT_TRUE(QFile::exists(recibida));
    EXPECT_EQ(abiertos, QStringList{recibida});
    DesktopOpenHook() = abrirAntes;
    CompanyOptions().CarpetaVinculos = carpetaAntes;
}

// An invoice registered in the SII (state 3) keeps what identifies it
// read-only in its window's edits: its document numbers and issue date,
// and the received book's counterparty or the issued book's book date; in
// state 0 nothing is. A received one's book date still changes, and its
// change is stored as one to send again (state 1).
TEST_F(InvoiceOfAnEntryLine, AnInvoiceTheSIIHoldsKeepsWhatIdentifiesIt)
{
    struct Case {
        const char* clase;
        int libro, numero, estado;
        QStringList soloLectura, editables;
    };
    // The fields the window's design has edits for.
    const QStringList todos{"Documento", "FechaEmision", "Fecha", "Cuenta", "NIF"};
    const Case cases[] = {
        {"TqzZEV561", 0, 3, 3, {"Documento", "FechaEmision", "Cuenta", "NIF"}, {"Fecha", "Nombre"}},
        {"TqzZEV565", 1, 1, 3, {"Documento", "FechaEmision", "Fecha"}, {"Cuenta", "NIF", "Nombre"}},
        {"TqzZEV561", 0, 3, 0, {}, todos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clase << " " << c.estado);
        Exec(QStringLiteral("UPDATE ZEVFacturasCab SET SII_Estado = %1").arg(c.estado));
        auto* w = dynamic_cast<tax::TqzZEV561*>(CreateModule(QString::fromLatin1(c.clase)));
        ASSERT_NE(w, nullptr);
        w->Link().InputValue = Variant(VariantList{Variant(2026), Variant(c.libro), Variant(c.numero)});
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        const auto soloLectura = [w](const QString& campo) {
            for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>())
                if (e->Field() && e->Field()->FieldName() == campo) return e->ReadOnly() ? 1 : 0;
            return -1;
        };
        for (const QString& f : c.soloLectura) EXPECT_EQ(soloLectura(f), 1) << f.toStdString();
        for (const QString& f : c.editables) EXPECT_EQ(soloLectura(f), 0) << f.toStdString();
        if (c.libro == 0 && c.estado == 3) {
            // Confirmed as registered and as linked to its entry.
            answers = {mrYes, mrYes};
            asked.clear();
            w->dcCab->Edit();
            w->dcCab->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 1, 20), QTime(0, 0)));
            w->dcCab->Post();
            EXPECT_EQ(asked.size(), 2) << asked.join(u'|').toStdString();
            EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha, FechaEmision, SII_Estado FROM ZEVFacturasCab WHERE Libro = 0 AND Numero = 3")),
                      QStringList{"20-01-2026|20-01-2026|1"});
        }
        FreeModule(w);
        FlushDeletes();
    }
}

} // namespace
