// "Envío Facturas al SII" and its list on both backends, offscreen, with
// the agency's stand-in: the search stops before reading anything for a
// company not enrolled, one without start date, or while draft entries
// with invoices wait and the user declines to post them; the dates of the
// last search are the user's next time ("Hasta hace 4 días" the first);
// "Calendario" opens on the range the text stands for; F10 with three of
// four rows selected makes three calls of one invoice each and clears the
// selection, the fourth left pending.
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxPickDateRange.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/sii/siiEntorno.h"
#include "tax/ui/qzZEV576.h"
#include "tax/ui/taxUiWindows.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const char* const kNIF = "B12345674"; // valid (python-stdnum)

std::string J(const QStringList& l) { return l.join(u'|').toStdString(); }

// Acts on the first visible window of type T once it shows (a modal one
// too), from the event loop.
template <class T>
void AlMostrarse(QObject* owner, std::function<void(T*)> accion)
{
    auto* reloj = new QTimer(owner);
    reloj->setInterval(20);
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<T*>(w); v && v->isVisible()) {
                reloj->stop();
                reloj->deleteLater();
                accion(v);
                return;
            }
    });
    reloj->start();
}

void EsperarA(const std::function<bool()>& listo, int ms = 20000)
{
    for (int i = 0; i < ms / 10 && !listo(); ++i) QTest::qWait(10);
}

class EnvioFacturasSII : public TkxTaxWindowsTest {
protected:
    void SetUp() override
    {
        TkxTaxWindowsTest::SetUp();
        entorno.EmpresaSII(*conn, 1, QDate(2017, 7, 1));
        // Four received invoices of March, one base each.
        for (int n = 1; n <= 4; ++n) {
            const QString fecha = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, n), QTime(0, 0)));
            Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, FechaCreado, "
                                "Tipo, Naturaleza, Nombre, TipoNIF, NIF, Pais, Documento, ImporteFactura, DescripcionOperacion, "
                                "SII_Estado) VALUES (1, 2026, 0, %1, %2, %2, %2, 0, 0, 'SUMINISTROS NORTE SL', 1, '%3', 'ES', "
                                "'R-%1', 121, 'Compra de material', 0)")
                     .arg(n)
                     .arg(fecha, QString::fromLatin1(kNIF)));
            Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
                                "CuotaRE, PorcDeducible, CuotaDeducible, TipoBase) VALUES (1, 2026, 0, %1, 10000, 100, 21, 21, 0, "
                                "0, 100, 21, 0)")
                     .arg(n));
        }
        entorno.StandIn().Reset();
    }
    tax::TqzZEV576* Abrir()
    {
        auto* w = Open<tax::TqzZEV576>(QStringLiteral("TqzZEV576"));
        if (w) w->OptionSheet->FullExpand();
        return w;
    }
    static TkxDataSheetNode* Fecha(tax::TqzZEV576* w) { return w->OptionSheet->NodeByName(QStringLiteral("FechaRegistro")); }
    // "Buscar" pressed; the list, when one shows, handled by `lista` and closed.
    bool Buscar(tax::TqzZEV576* w, std::function<void(tax::TqzZEV576L*)> lista = {})
    {
        bool mostrada = false;
        AlMostrarse<tax::TqzZEV576L>(w, [&mostrada, lista](tax::TqzZEV576L* l) {
            mostrada = true;
            if (lista) lista(l);
            l->close();
        });
        QTest::mouseClick(w->btnStart, Qt::LeftButton);
        QTest::qWait(100);
        return mostrada;
    }
    TkxEntornoSII entorno;
};

TEST_F(EnvioFacturasSII, TheSearchStopsBeforeAnythingIsReadWhenTheCompanyOrItsDraftsAreNotReady)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    const QString pregunta = QString::fromUtf8(
        "¿Pasar asientos del borrador al diario?\r\n\r\nHay asientos con registro de facturas pendientes de pasar al diario. "
        "Para poder poder continuar es necesario pasar estos asientos del borrador al diario. ");
    const struct {
        const char* caso;
        std::function<void()> preparar;
        QString mensaje;
    } casos[] = {
        {"not enrolled", [] { masters::RegistroEmpresaActiva().SII_Activo = false; },
         QString::fromUtf8("Empresa no Inscrita en el sistema SII. Para activar esta opción vaya a los parámetros de la empresa en "
                           "el apartado de Contabilidad")},
        {"no start date", [] { masters::RegistroEmpresaActiva().SII_FechaInicio = QDate(); },
         QString::fromUtf8("Debe Indicar la Fecha de Inicio de la inscripción en el Sistema SII. Para activar esta opción vaya a "
                           "los parámetros de la empresa en el apartado de Contabilidad")},
        // The user declines to post the draft: nothing more is said.
        {"draft entries declined",
         [this] {
             Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Fecha, Estado) VALUES (1, 2026, 1, %1, 0)")
                      .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))));
             Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, FacturaLibro, "
                                 "FacturaNumero) VALUES (1, 2026, 1, 1, '40000001', 'H', 121, 1, 1)"));
             answers = {mrNo};
         },
         pregunta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const masters::TqzRegistroEmpresaActiva registro = masters::RegistroEmpresaActiva();
        c.preparar();
        asked.clear();
        QPointer<tax::TqzZEV576> w = Abrir();
        ASSERT_TRUE(w);
        Fecha(w)->SetValue(Variant(QStringLiteral("Hasta Ayer")));
        EXPECT_FALSE(Buscar(w));
        EXPECT_EQ(J(asked), c.mensaje.toStdString());
        EXPECT_TRUE(entorno.StandIn().Requests().isEmpty());
        w->close();
        FlushDeletes();
        // The dates were not kept.
        w = Abrir();
        ASSERT_TRUE(w);
        EXPECT_EQ(Fecha(w)->GetText(), QString::fromUtf8("Hasta hace 4 días"));
        w->close();
        FlushDeletes();
        masters::RegistroEmpresaActiva() = registro;
    }
}

TEST_F(EnvioFacturasSII, TheDatesOfTheLastSearchAreTheUsersNextTime)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    QPointer<tax::TqzZEV576> w = Abrir();
    ASSERT_TRUE(w);
    EXPECT_EQ(Fecha(w)->GetText(), QString::fromUtf8("Hasta hace 4 días"));
    EXPECT_EQ(Fecha(w)->Items().size(), 9);
    Fecha(w)->SetValue(Variant(QStringLiteral("Hasta Hoy")));
    QString titulo;
    EXPECT_TRUE(Buscar(w, [&titulo](tax::TqzZEV576L* l) { titulo = l->windowTitle(); })) << asked.join(u'|').toStdString();
    // From the SII start date to today.
    EXPECT_EQ(titulo.toStdString(), "Facturas Pendientes de Enviar al SII del " +
                                        DateToShortText(QDate(2017, 7, 1)).toStdString() + ".." +
                                        DateToShortText(CurrentDate()).toStdString());
    w->close();
    FlushDeletes();
    w = Abrir();
    ASSERT_TRUE(w);
    EXPECT_EQ(Fecha(w)->GetText(), QStringLiteral("Hasta Hoy"));

    // The row's button: "Calendario" on the range of the text; its OK
    // gives the row the range picked.
    Fecha(w)->SetValue(Variant(QStringLiteral("01-03-2026..31-03-2026")));
    QString desde, hasta;
    AlMostrarse<TkxPickDateRangeForm>(w, [&](TkxPickDateRangeForm* d) {
        desde = d->EdtFrom()->text();
        hasta = d->EdtTo()->text();
        d->EdtTo()->setText(QStringLiteral("15-03-2026"));
        QTest::mouseClick(d->Button1(), Qt::LeftButton);
    });
    Fecha(w)->DoButtonClick();
    EXPECT_EQ(desde.toStdString(), "01-03-2026");
    EXPECT_EQ(hasta.toStdString(), "31-03-2026");
    EXPECT_EQ(Fecha(w)->GetText().toStdString(), "01-03-2026..15-03-2026");
    w->close();
}

TEST_F(EnvioFacturasSII, F10SendsTheSelectedRowsOneCallEachAndClearsTheSelection)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    QPointer<tax::TqzZEV576> w = Abrir();
    ASSERT_TRUE(w);
    Fecha(w)->SetValue(Variant(QStringLiteral("01-03-2026..31-03-2026")));
    QStringList filas;
    int seleccion = -1;
    EXPECT_TRUE(Buscar(w, [&](tax::TqzZEV576L* l) {
        TkxDBGrid* g = l->Grid();
        ASSERT_NE(g, nullptr);
        EsperarA([g] { return g->model()->rowCount() == 4; });
        // Rows 1, 2 and 4 chosen with Ctrl and a click.
        for (int r : {0, 1, 3})
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, g->visualRect(g->model()->index(r, 1)).center());
        ASSERT_EQ(g->SelectedRows().Count(), 3);
        QApplication::setActiveWindow(l->window());
        g->setFocus();
        QTest::keyClick(g, Qt::Key_F10);
        EsperarA([g] { return g->model()->rowCount() == 1; });
        seleccion = g->SelectedRows().Count();
        TDataSet* ds = l->GetGridDataSet();
        ds->First();
        for (; !ds->Eof(); ds->Next()) filas << ds->FieldByName(QStringLiteral("Documento"))->AsString();
    }));
    EXPECT_EQ(J(filas), "R-3") << J(asked);
    EXPECT_EQ(seleccion, 0);
    // Three calls of one invoice each.
    QStringList registros;
    for (const QByteArray& r : entorno.StandIn().Requests()) registros << QString::number(r.count("RegistroLRFacturasRecibidas>") / 2);
    EXPECT_EQ(J(registros), "1|1|1");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Documento, SII_Estado FROM ZEVFacturasCab WHERE Empresa = 1 ORDER BY Numero"))),
              "R-1|3|R-2|3|R-3|0|R-4|3");
    w->close();
}

} // namespace
