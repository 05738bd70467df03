// "Duplicar Documento Venta" (VE202DU) on both backends, offscreen, as the
// quote and order windows open it with [kind, number]: the options with
// today's date, the series list and the destination remembered per user; a
// copy in the current company opened in the window of its kind, which asks
// about new prices; a copy into another company named in an information
// box; two products missing there listed with nothing created and its
// counter untouched; an error shown with the window left open. A picture of
// the window with "Destino (Opcional)" open is saved under the build folder.
#include "sales/ui/qzVE202DU.h"

#include "documentosVentasWindows.h"

#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "sales/ui/qzVE102.h"
#include "sales/ui/qzVE202.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxTestShots.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>

using namespace sales;

namespace {

class DuplicarDocumentoVentana : public VentanaDocumentoVentas {
protected:
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        savedIncidences = std::exchange(IncidencesPresenter(), [this](const TkxIncidenceCollection& lista, const QString&) {
            for (int i = 0; i < lista.Count(); ++i) incidencias << lista.GetItem(i).Text;
        });
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (2, 'ALM', 'Almacén')"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(2, 1, 'Ferretería Sol', 1, 'CON', 0)"));
        for (int clase : {7, 8})
            for (int empresa : {1, 2})
                Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, %2, 1, %3, '%4')")
                         .arg(empresa)
                         .arg(clase)
                         .arg(Fecha(2000, 1, 1), empresa == 1 ? QStringLiteral("00000") : QStringLiteral("E00040")));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'P10', 'Tuerca', 'G21')"));
        // Quote and order "D1" with lines of P21 and P10.
        for (int tipo : {1, 2}) {
            Documento(tipo, "D1", 0, "Comentario='Urgente'");
            Linea(tipo, "D1", 10000, QStringLiteral("Tornillo"), 2);
            Linea(tipo, "D1", 20000, QStringLiteral("Tuerca"), 1);
            Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Producto = 'P10' WHERE Linea = 20000"));
        }
    }
    void TearDown() override
    {
        IncidencesPresenter() = savedIncidences;
        VentanaDocumentoVentas::TearDown();
    }

    // The window opened as the order (or quote) window opens it, on "D1".
    TqzVE202DU* Opciones(int tipo = 2)
    {
        auto* w = dynamic_cast<TqzVE202DU*>(CreateModule(QStringLiteral("TqzVE202DU")));
        if (!w) return nullptr;
        w->Link().InputValue = VarArrayOf({Variant(tipo), Variant(QStringLiteral("D1"))});
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static TkxDataSheetNode* Fila(TqzVE202DU* w, const char* nombre) { return w->OptionSheet->NodeByName(QString::fromLatin1(nombre)); }
    static void Destino(TqzVE202DU* w, int serie, const QString& centro, int empresa)
    {
        Fila(w, "SerieDestino")->SetValue(Variant(serie));
        Fila(w, "Centro")->SetValue(Variant(centro));
        Fila(w, "EmpresaDestino")->SetValue(Variant(empresa));
    }
    // "Aceptar" clicked, with the document window that a copy opens looked
    // at and closed: its class, key and caller field, after its first
    // activation.
    void Aceptar(TqzVE202DU* w)
    {
        abierta.clear();
        // Events may be processed before the window is shown: the look is
        // retried until it is there (a copy that opens nothing stops it
        // when the click returns).
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [this, &look] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* doc = dynamic_cast<TqzVE200Docs*>(widget)) {
                    look.stop();
                    abierta = QStringLiteral("%1|%2|%3|%4")
                                  .arg(dynamic_cast<TqzVE102*>(doc) ? QStringLiteral("TqzVE102") : QStringLiteral("TqzVE202"))
                                  .arg(doc->TipoDocumento())
                                  .arg(doc->Numero(), doc->Link().CallerField);
                    doc->FirstActivate();
                    doc->SetModalResult(mrCancel);
                    return;
                }
        });
        look.start();
        w->btnOk->click();
        FlushDeletes();
    }
    QStringList Copias()
    {
        return Rows(QStringLiteral("SELECT Empresa, TipoDoc, Numero FROM DocumentosVentasCab WHERE Numero <> 'D1' ORDER BY Empresa"));
    }

    TkxIncidencesPresenter savedIncidences;
    QStringList incidencias;
    QString abierta;
};

TEST_F(DuplicarDocumentoVentana, TheDestinationIsRememberedPerUserAndTheDateIsAlwaysToday)
{
    TqzVE202DU* w = Opciones();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Duplicar Documento Venta"));
    EXPECT_EQ(w->TipoDoc, 2);
    EXPECT_EQ(w->NumeroOrigen, QStringLiteral("D1"));
    EXPECT_EQ(w->Fecha(), CurrentDate());
    EXPECT_FALSE(Fila(w, "Destino")->Expanded());
    const QStringList series = Fila(w, "SerieDestino")->Items();
    ASSERT_EQ(series.size(), 27);
    EXPECT_EQ(series[0], QString());
    EXPECT_EQ(series[1], QStringLiteral("A"));
    EXPECT_EQ(series[26], QStringLiteral("Z"));
    Fila(w, "Fecha")->SetValue(Variant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))));
    Destino(w, 2, QStringLiteral("CEN"), 2);
    w->close();
    FlushDeletes();

    TqzVE202DU* otra = Opciones();
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->Fecha(), CurrentDate());
    EXPECT_EQ(otra->SerieDestino(), 2);
    EXPECT_EQ(otra->Centro(), QStringLiteral("CEN"));
    EXPECT_EQ(otra->EmpresaDestino(), 2);
    EXPECT_TRUE(Fila(otra, "Destino")->Expanded());
    if (auto* sub = otra->SubWindow()) sub->resize(480, 280);
    QApplication::processEvents();
    QWidget* marco = otra->SubWindow() ? static_cast<QWidget*>(otra->SubWindow()) : otra;
    EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("ve202du_duplicar.png"))));
}

// A quote opens in the quote window, an order in the order window, each on
// its new key with the price question; the current company given is the
// same as none.
TEST_F(DuplicarDocumentoVentana, ACopyInTheCurrentCompanyOpensInTheWindowOfItsKindWhichAsksAboutPrices)
{
    struct Caso {
        int tipo;
        int empresa;
        const char* abierta;
    };
    for (const Caso& c : {Caso{1, 0, "TqzVE102|1|00001|RecalcularTarifas"}, Caso{2, 1, "TqzVE202|2|00001|RecalcularTarifas"}}) {
        SCOPED_TRACE(c.tipo);
        TqzVE202DU* w = Opciones(c.tipo);
        ASSERT_NE(w, nullptr);
        Destino(w, 0, QString(), c.empresa);
        asked.clear();
        answers = {mrNo};
        Aceptar(w);
        EXPECT_EQ(abierta.toStdString(), c.abierta);
        EXPECT_TRUE(asked.contains(QString::fromUtf8("¿Desea actualizar los precios en las líneas?"))) << asked.join(u'\n').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Comentario FROM DocumentosVentasCab WHERE TipoDoc = %1 AND Numero = '00001'").arg(c.tipo)),
                  QStringList{QString::fromUtf8("Urgente. Duplicado del Nº: D1")});
    }
}

TEST_F(DuplicarDocumentoVentana, ACopyIntoAnotherCompanyIsNamedInAnInformationBoxAndOpensNothing)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, 'P21', 'Tornillo', 'G21'), "
                        "(2, 'P10', 'Tuerca', 'G21')"));
    TqzVE202DU* w = Opciones();
    ASSERT_NE(w, nullptr);
    Destino(w, 0, QString(), 2);
    Aceptar(w);
    EXPECT_TRUE(abierta.isEmpty());
    EXPECT_TRUE(asked.contains(QString::fromUtf8("Se ha creado el Documento: E00041 en la Empresa: 2"))) << asked.join(u'\n').toStdString();
    EXPECT_EQ(Copias(), QStringList{QStringLiteral("2|2|E00041")});
}

TEST_F(DuplicarDocumentoVentana, TwoProductsMissingInTheOtherCompanyAreListedAndNothingIsCreated)
{
    TqzVE202DU* w = Opciones();
    ASSERT_NE(w, nullptr);
    QPointer<TqzVE202DU> vigilada(w);
    Destino(w, 0, QString(), 2);
    Aceptar(w);
    ASSERT_EQ(incidencias.size(), 2) << incidencias.join(u'\n').toStdString();
    EXPECT_TRUE(incidencias[0].contains(QStringLiteral("\"P21\""))) << incidencias[0].toStdString();
    EXPECT_TRUE(incidencias[1].contains(QStringLiteral("\"P10\""))) << incidencias[1].toStdString();
    EXPECT_TRUE(abierta.isEmpty());
    EXPECT_TRUE(asked.filter(QStringLiteral("Se ha creado")).isEmpty());
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_TRUE(Copias().isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 8")), QStringList{QStringLiteral("E00040")});
}

TEST_F(DuplicarDocumentoVentana, AnErrorIsShownAndTheWindowStaysOpen)
{
    TqzVE202DU* w = Opciones();
    ASSERT_NE(w, nullptr);
    QPointer<TqzVE202DU> vigilada(w);
    Destino(w, 0, QStringLiteral("NOCEN"), 0);
    Aceptar(w);
    EXPECT_EQ(asked.filter(QStringLiteral("\"NOCEN\"")).size(), 1) << asked.join(u'\n').toStdString();
    EXPECT_FALSE(vigilada.isNull());
    EXPECT_TRUE(Copias().isEmpty());
}

} // namespace
