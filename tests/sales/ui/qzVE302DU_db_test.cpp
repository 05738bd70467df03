// "Duplicar Albarán Venta" (VE302DU) on both backends, offscreen, as the
// note's window opens it: the options with today's date and the destination
// remembered per user; a copy in the current company opened in the note's
// window, which asks about new prices; a copy into another company named in
// an information box; products missing in that company listed with nothing
// created; an error shown. A picture of the window is saved under the
// build folder.
#include "sales/ui/qzVE302DU.h"
#include "salesWindowsStage.h"
#include "sales/ui/qzVE302.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <utility>

using namespace sales;

namespace {

// Seeds two companies and drives the duplicate window through the cases of its destination
// options. Each test gets the window on note A1 from Ventana or from the note's own window, fills
// the destination with Opciones and presses the accept button, mostly through Aceptar. What
// happened is then read from abierta (the note's window that opened), asked (the messages shown),
// incidencias (the listed problems) and Copias (the notes in the database). The companies differ
// in two things the tests rely on: only company 1 has the products, and each has its own counter
// value.
class DuplicarAlbaranVentana : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        // The active company's registry, the session's centre and the incidences presenter are
        // shared beyond this fixture, so each is saved before it is changed and put back in
        // TearDown.
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedCentre = Session().CurrentCentre;
        Session().CurrentCentre = QStringLiteral("CEN");
        // The replacement records the texts instead of showing them. It captures this, so it must
        // not stay installed once the fixture is destroyed.
        savedIncidences = std::exchange(IncidencesPresenter(), [this](const TkxIncidenceCollection& lista, const QString&) {
            for (int i = 0; i < lista.Count(); ++i) incidencias << lista.GetItem(i).Text;
        });
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        for (int empresa : {1, 2}) {
            const QString e = QString::number(empresa);
            Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (%1, 'G21', 21, 5.2)").arg(e));
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (%1, 'ALM', 'Almacén')").arg(e));
            Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (%1, 'CEN', 'Central', 'ALM', 1)")
                     .arg(e));
            Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (%1, 'CON', 'Contado')").arg(e));
            Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                                "(%1, 1, 'Ferretería Sol', 1, 'CON', 0)")
                     .arg(e));
            // The last used numbers differ so that a copy's number tells which company's counter
            // gave it: after 00000 comes 00001 in company 1, after E00040 comes E00041 in company
            // 2.
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 9, 1, %2, '%3')")
                     .arg(e, Fecha(2000, 1, 1), empresa == 1 ? QStringLiteral("00000") : QStringLiteral("E00040")));
        }
        // Products go into company 1 only. A test that expects a copy in company 2 has to insert
        // P21 and P10 there first.
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'P21', 'Tornillo', 'G21')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'P10', 'Tuerca', 'G21')"));
        // Note "A1" of company 1: two product lines.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, VenNombre, FraCliente, "
                            "Almacen, Centro, FormaPago, GrupoContable, Cotizacion, MonedaDecimales, Comentario) VALUES "
                            "(1, 'A1', 1, %1, 0, 1, 'Ferretería Sol', 1, 'ALM', 'CEN', 'CON', 'NAC', 1, 2, 'Urgente')")
                 .arg(Fecha(2026, 3, 10)));
        int linea = 10000;
        for (const char* producto : {"P21", "P10"}) {
            // The product code also serves as the description, hence %2 twice. Amounts agree with
            // each other: 2 units at 5 give 10. The lines are numbered 10000 (P21) and 20000
            // (P10).
            Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                                "Cantidad, CantAFacturar, PrecioVenta, Importe, TipoIVA, IVA, GrupoContable) VALUES "
                                "(1, 'A1', %1, '%2', '%2', 'ALM', 2, 2, 2, 5, 10, 'G21', 21, 'GC')")
                     .arg(linea)
                     .arg(QString::fromLatin1(producto)));
            linea += 10000;
        }
    }
    void TearDown() override
    {
        IncidencesPresenter() = savedIncidences;
        MastersWindows::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session().CurrentCentre = savedCentre;
    }
    // Midnight of the day, written by the connection's dialect because the tests run on two
    // backends. The result goes into the SQL as it is, without quotes around it.
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }

    // The window opened as the note's window opens it, on note "A1".
    TqzVE302DU* Ventana()
    {
        auto* w = dynamic_cast<TqzVE302DU*>(CreateModule(QStringLiteral("TqzVE302DU")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(QStringLiteral("A1"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static TkxDataSheetNode* Fila(TqzVE302DU* w, const char* nombre)
    {
        return w->OptionSheet->NodeByName(QString::fromLatin1(nombre));
    }
    // serie is a position in the option's list, not a letter: 0 is the empty entry, 1 is A, 2 is
    // B. An empty centre or company 0 leaves that option unset.
    static void Opciones(TqzVE302DU* w, int serie, const QString& centro, int empresa)
    {
        Fila(w, "SerieDestino")->SetValue(Variant(serie));
        Fila(w, "Centro")->SetValue(Variant(centro));
        Fila(w, "EmpresaDestino")->SetValue(Variant(empresa));
    }
    // "Aceptar", with the note's window that a copy opens looked at and
    // closed: its number and caller field, and its first activation.
    void Aceptar(TqzVE302DU* w)
    {
        // Cleared first, so that an empty value afterwards means that no note's window was found
        // in this run.
        abierta.clear();
        // Queued before the button is pressed, because the note's window is modal and holds up
        // RunButton until it closes. The timer fires inside that wait and is what ends it; without
        // it the test would hang there.
        QTimer::singleShot(0, [this] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* nota = dynamic_cast<TqzVE302*>(widget)) {
                    abierta = nota->Numero() + u'|' + nota->Link().CallerField;
                    // Called before the window is closed, so that whatever the first activation
                    // asks is recorded in asked.
                    nota->FirstActivate();
                    nota->SetModalResult(mrCancel);
                }
        });
        w->RunButton(w->btnOk);
        // Carries out the pending deletions, so that a window that closed itself is really gone
        // when the test looks.
        FlushDeletes();
    }
    // Gives "company|number" for each note other than the source, and an empty list when nothing
    // was created.
    QStringList Copias() { return Rows(QStringLiteral("SELECT Empresa, Numero FROM AlbaranesVentasCab WHERE Numero <> 'A1' ORDER BY Empresa")); }

    masters::TqzRegistroEmpresaActiva savedRegistro;
    QString savedCentre;
    TkxIncidencesPresenter savedIncidences;
    QStringList incidencias;
    // "number|caller field" of the note's window seen by Aceptar, for example
    // 00001|RecalcularTarifas.
    QString abierta;
};

TEST_F(DuplicarAlbaranVentana, TheDestinationIsRememberedPerUserAndTheDateIsAlwaysToday)
{
    TqzVE302DU* w = Ventana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Duplicar Albarán Venta"));
    EXPECT_EQ(w->NumeroOrigen, QStringLiteral("A1"));
    EXPECT_EQ(w->Fecha(), CurrentDate());
    // With no destination remembered the group starts collapsed; the second window below, which
    // has one, must start expanded.
    EXPECT_FALSE(Fila(w, "Destino")->Expanded());
    const QStringList series = Fila(w, "SerieDestino")->Items();
    // One empty entry plus the 26 letters from A to Z.
    ASSERT_EQ(series.size(), 27);
    EXPECT_EQ(series[0], QString());
    EXPECT_EQ(series[1], QStringLiteral("A"));
    EXPECT_EQ(series[26], QStringLiteral("Z"));
    // A date other than today, so that the second window would show it if the date were remembered
    // like the rest.
    Fila(w, "Fecha")->SetValue(Variant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))));
    Opciones(w, 2, QStringLiteral("CEN"), 2);
    // Closed without accepting: the destination has to be remembered even when no copy is made.
    w->close();
    // The first window is deleted before the second is created, so the values checked next cannot
    // come from a live window.
    FlushDeletes();

    TqzVE302DU* otra = Ventana();
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->Fecha(), CurrentDate());
    EXPECT_EQ(otra->SerieDestino(), 2);
    EXPECT_EQ(otra->Centro(), QStringLiteral("CEN"));
    EXPECT_EQ(otra->EmpresaDestino(), 2);
    EXPECT_TRUE(Fila(otra, "Destino")->Expanded());
    if (auto* sub = otra->SubWindow()) sub->resize(480, 280);
    QApplication::processEvents();
    // The picture takes in the frame when the window sits in a subwindow, and the window alone
    // otherwise.
    QWidget* marco = otra->SubWindow() ? static_cast<QWidget*>(otra->SubWindow()) : otra;
    EXPECT_TRUE(marco->grab().save(KxScreenshotPath(QStringLiteral("ve302du_duplicar.png")), "PNG"));
}

TEST_F(DuplicarAlbaranVentana, ACopyInTheCurrentCompanyOpensInTheNotesWindowWhichAsksAboutPrices)
{
    TqzVE302DU* w = Ventana();
    ASSERT_NE(w, nullptr);
    // The current company chosen is the same as none.
    Opciones(w, 0, QString(), 1);
    // The reply to the price question, set beforehand because the question comes up while Aceptar
    // is still running.
    answers = {mrNo};
    Aceptar(w);
    EXPECT_EQ(abierta, QStringLiteral("00001|RecalcularTarifas"));
    EXPECT_TRUE(asked.contains(QString::fromUtf8("¿Desea actualizar los precios en las líneas?"))) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Copias(), QStringList{QStringLiteral("1|00001")});
    // The source's comment, "Urgente", is kept and the origin is added after it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Comentario FROM AlbaranesVentasCab WHERE Numero = '00001'")),
              QStringList{QString::fromUtf8("Urgente. Duplicado del Nº: A1")});
}

TEST_F(DuplicarAlbaranVentana, ACopyIntoAnotherCompanyIsNamedInAnInformationBoxAndOpensNothing)
{
    // With both products present in company 2 nothing is missing there and the copy can go ahead.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, 'P21', 'Tornillo', 'G21')"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, 'P10', 'Tuerca', 'G21')"));
    TqzVE302DU* w = Ventana();
    ASSERT_NE(w, nullptr);
    Opciones(w, 0, QString(), 2);
    Aceptar(w);
    EXPECT_TRUE(abierta.isEmpty());
    EXPECT_TRUE(asked.contains(QString::fromUtf8("Se ha creado el Albarán: E00041 en la Empresa: 2"))) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Copias(), QStringList{QStringLiteral("2|E00041")});
}

// "Duplicar" (Ctrl+D) on the note's window opens this window on the note.
TEST_F(DuplicarAlbaranVentana, TheNotesWindowOpensItOnItsNote)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, 'P21', 'Tornillo', 'G21')"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, 'P10', 'Tuerca', 'G21')"));
    auto* nota = dynamic_cast<TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
    ASSERT_NE(nota, nullptr);
    nota->Link().InputValue = Variant(QStringLiteral("A1"));
    nota->Link().SetInputKind(QStringLiteral("PK"));
    nota->ShowModule();
    QApplication::processEvents();
    ASSERT_EQ(nota->Numero(), QStringLiteral("A1"));
    QString origen;
    // Duplicar does not return until the window it opens has closed, so the window is handled from
    // a timer queued beforehand. The lambda uses locals by reference, which stay alive during that
    // call.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzVE302DU*>(widget)) {
                // Read here, while the window exists; after Duplicar returns it may already be
                // deleted.
                origen = w->NumeroOrigen;
                Opciones(w, 0, QString(), 2);
                w->RunButton(w->btnOk);
            }
    });
    nota->Duplicar();
    FlushDeletes();
    EXPECT_EQ(origen, QStringLiteral("A1"));
    EXPECT_TRUE(asked.contains(QString::fromUtf8("Se ha creado el Albarán: E00041 en la Empresa: 2"))) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Copias(), QStringList{QStringLiteral("2|E00041")});
}

TEST_F(DuplicarAlbaranVentana, ProductsMissingInTheOtherCompanyAreListedAndNothingIsCreated)
{
    TqzVE302DU* w = Ventana();
    ASSERT_NE(w, nullptr);
    Opciones(w, 0, QString(), 2);
    Aceptar(w);
    // Both missing products are reported, in the order of the note's lines, not just the first one
    // found.
    ASSERT_EQ(incidencias.size(), 2) << incidencias.join(u'\n').toStdString();
    EXPECT_TRUE(incidencias[0].contains(QStringLiteral("\"P21\""))) << incidencias[0].toStdString();
    EXPECT_TRUE(incidencias[1].contains(QStringLiteral("\"P10\""))) << incidencias[1].toStdString();
    EXPECT_TRUE(abierta.isEmpty());
    EXPECT_TRUE(asked.filter(QStringLiteral("Se ha creado")).isEmpty());
    EXPECT_TRUE(Copias().isEmpty());
    // The refused copy must not use up a number: the counter stays at E00040.
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 9")), QStringList{QStringLiteral("E00040")});
}

TEST_F(DuplicarAlbaranVentana, AnErrorIsShownAndTheWindowCloses)
{
    TqzVE302DU* w = Ventana();
    ASSERT_NE(w, nullptr);
    // Turns null by itself when the window is deleted, so the check after Aceptar does not touch a
    // dangling pointer.
    QPointer<TqzVE302DU> vigilada(w);
    // No centre NOCEN was seeded, and company 0 keeps the copy in the current company, so the
    // centre is the only thing wrong.
    Opciones(w, 0, QStringLiteral("NOCEN"), 0);
    Aceptar(w);
    EXPECT_EQ(asked.filter(QStringLiteral("\"NOCEN\"")).size(), 1) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_TRUE(Copias().isEmpty());
}

} // namespace
