// "Vertificar NIF en en Agencia Triburaria" on both backends, offscreen,
// against the agency's stand-in: a kind the agency does not check stops
// before the window shows; the window opens on the caller's data with its
// update button greyed; "Verificar" answers in its boxes, the update
// button offered only when the caller allows the change; the update asks
// first, says where it changed the name (or that it found nothing) and
// closes the window with its OK result.
#include "support/sii/siiEntorno.h"
#include "taxUiWindows.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "tax/ui/qzZEV590.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

namespace {

QString PlanVNif(const char* nombre, const char* resultado)
{
    return QStringLiteral("[{\"action\": \"raw\", \"body\": \"<vnifs:VNifV2Sal xmlns:vnifs=\\\"http://www2.agenciatributaria."
                          "gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/burt/jdit/ws/VNifV2Sal.xsd\\\">"
                          "<vnifs:Contribuyente><vnifs:Nif>B12345674</vnifs:Nif><vnifs:Nombre>%1</vnifs:Nombre>"
                          "<vnifs:Resultado>%2</vnifs:Resultado></vnifs:Contribuyente></vnifs:VNifV2Sal>\"}]")
        .arg(QString::fromUtf8(nombre), QString::fromLatin1(resultado));
}

class VerificarNIFWindow : public TkxTaxWindowsTest {
protected:
    void SetUp() override
    {
        TkxTaxWindowsTest::SetUp();
        // The update button's caption ends with this name, and the first check on the open window
        // expects "Actualizar Nombre en VURaru".
        QGuiApplication::setApplicationDisplayName(QStringLiteral("VURaru"));
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        entorno.EmpresaSII(*conn);
        // The account whose title the update may change: it matches the identifier in the plans,
        // and the replacing case expects the chart of accounts to be reported as updated.
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF) VALUES "
                            "(1, '40000007', 'Papeles Norte', 'B12345674', 1)"));
    }
    // The window shown modally on the data, `mientras` run on it once shown
    // (then it is closed if still open): its modal result.
    int Mostrar(const VariantList& datos, const std::function<void(tax::TqzZEV590*)>& mientras)
    {
        // The window is created by its registered name, which differs from its class name. If that
        // fails, -1 comes back without mientras having run.
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzVerificarNIF"));
        if (!w) return -1;
        // Frees the window on every way out, including the exception with which an unsupported
        // kind leaves ShowModuleModal.
        struct TLiberar {
            TkxModuleForm* w;
            ~TLiberar() { FreeModule(w); }
        } liberar{w};
        // The order is fixed: kind of identifier, identifier, name, and whether the name may be
        // changed. It is set before showing, since the window opens on it.
        w->Link().InputValue = Variant(datos);
        auto* v = dynamic_cast<tax::TqzZEV590*>(w);
        // ShowModuleModal blocks, so the work is queued beforehand and runs from the modal event
        // loop. With w as context, the call is dropped if the window is freed before the loop
        // starts.
        QTimer::singleShot(0, w, [v, mientras] {
            mientras(v);
            // Without this, a window that mientras left open would keep ShowModuleModal from
            // returning. When the window sits inside a sub-window, that one is closed instead.
            if (v->isVisible()) v->SubWindow() ? v->SubWindow()->close() : v->close();
        });
        return w->ShowModuleModal();
    }
    // Returns the text the user sees, not the stored value: kind 1 reads "NIF". The node is used
    // unchecked, so the row name must exist.
    static QString Fila(tax::TqzZEV590* v, const QString& nombre)
    {
        return v->OptionSheet->NodeByName(nombre)->GetDisplayText();
    }
    TkxEntornoSII entorno;
};

TEST_F(VerificarNIFWindow, AKindTheAgencyDoesNotCheckStopsBeforeTheWindow)
{
    bool mostrada = false;
    try {
        Mostrar({Variant(3), Variant(QStringLiteral("X1234567")), Variant(QStringLiteral("Pasaporte")), Variant(true)},
                [&](tax::TqzZEV590*) { mostrada = true; });
        // Reached only if the window accepted kind 3 and returned normally.
        ADD_FAILURE() << "no refusal";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Solo es posible verificar un NIF del estado Español o un NIF Intracomunitario"));
    }
    // Gives a callback still queued the chance to run, so that false below means it was dropped
    // with the window and not merely late.
    QApplication::processEvents();
    EXPECT_FALSE(mostrada);
}

TEST_F(VerificarNIFWindow, VerificarAnswersAndOffersTheUpdateWhenAllowed)
{
    // The answers are used up by the questions in order, while dichos lists every text shown,
    // notices included: the replacing case has two answers and three texts, the last one just
    // reporting the change. The first case returns the name in lower case and still counts as a
    // match, so capitals don't make it another name.
    struct Case {
        const char* what;
        int tipoNIF;
        bool permitir;
        QString plan;
        QList<int> respuestas;
        QStringList dichos;
        bool boton;     // the update button enabled afterwards
        int resultado;  // the window's
        QString titulo; // the account's afterwards
    } const cases[] = {
        {"identified, allowed", 1, true, PlanVNif("papeles norte", "IDENTIFICADO"), {},
         {"NIF y Nombre Identificados correctamente."}, true, mrCancel, "Papeles Norte"},
        {"identified, not allowed", 1, false, PlanVNif("PAPELES NORTE", "IDENTIFICADO"), {},
         {"NIF y Nombre Identificados correctamente."}, false, mrCancel, "Papeles Norte"},
        {"another name, not allowed", 1, false, PlanVNif("PAPELES DEL NORTE SL", "IDENTIFICADO"), {},
         {"Nombre aceptado pero no coincide con el nombre que hay en el sistema de Hacienda: PAPELES DEL NORTE SL"}, false,
         mrCancel, "Papeles Norte"},
        {"another name, not replaced", 1, true, PlanVNif("PAPELES DEL NORTE SL", "IDENTIFICADO"), {mrNo},
         {"Nombre aceptado pero no coincide con el nombre que hay en el sistema de Hacienda: PAPELES DEL NORTE SL\r\n"
          "¿Desea sustituirlo?"},
         false, mrCancel, "Papeles Norte"},
        {"another name, replaced", 1, true, PlanVNif("PAPELES DEL NORTE SL", "IDENTIFICADO"), {mrYes, mrYes},
         {"Nombre aceptado pero no coincide con el nombre que hay en el sistema de Hacienda: PAPELES DEL NORTE SL\r\n"
          "¿Desea sustituirlo?",
          "¿Confirma que desea cambiar el actual nombre fiscal por \"PAPELES DEL NORTE SL\" en las tablas de Clientes, "
          "Proveedores, Plan Contable y Libros de Facturas?",
          "· Actualizado en Plan Contable\r\n"},
         true, mrOk, "PAPELES DEL NORTE SL"},
        {"not identified", 1, true, PlanVNif("NADIE", "NO IDENTIFICADO"), {}, {"ERROR: NIF o Nombre no identificados"}, false,
         mrCancel, "Papeles Norte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The replacing case leaves "PAPELES DEL NORTE SL" in the account, so the title is put
        // back for the case that follows.
        Exec(QStringLiteral("UPDATE ZEVCuentas SET Titulo = 'Papeles Norte' WHERE Cuenta = '40000007'"));
        entorno.StandIn().Reset(c.plan);
        asked.clear();
        answers = c.respuestas;
        QString antes, despues;
        bool boton = false;
        const int r = Mostrar({Variant(c.tipoNIF), Variant(QStringLiteral("B12345674")), Variant(QStringLiteral("Papeles Norte")),
                               Variant(c.permitir)},
                              [&](tax::TqzZEV590* v) {
                                  // Taken before anything is pressed: title, the three rows, and
                                  // the update button's caption, width and state, then the start
                                  // button's caption. The update button is expected off even where
                                  // the change is allowed.
                                  antes = v->DisplayTitle() + u'|' + Fila(v, "TipoID") + u'|' + Fila(v, "NIF") + u'|' +
                                          Fila(v, "Nombre") + u'|' + v->btnUser->text() + u'|' +
                                          QString::number(v->btnUser->width()) + u'|' +
                                          (v->btnUser->isEnabled() ? "on" : "off") + u'|' + v->btnStart->text();
                                  v->RunButton(v->btnStart);
                                  // Has to be read here, since the window is freed before Mostrar
                                  // returns. In the replacing case it has already accepted by now
                                  // but still exists.
                                  boton = v->btnUser->isEnabled();
                              });
        EXPECT_EQ(antes, "Vertificar NIF en en Agencia Triburaria|NIF|B12345674|Papeles Norte|Actualizar Nombre en "
                         "VURaru|220|off|Verificar");
        EXPECT_EQ(asked, c.dichos);
        EXPECT_EQ(boton, c.boton);
        // Tells OK from anything else; mrCancel in the table stands for every result that isn't
        // OK.
        EXPECT_EQ(r == mrOk, c.resultado == mrOk);
        EXPECT_EQ(Rows("SELECT Titulo FROM ZEVCuentas WHERE Cuenta = '40000007'"), QStringList{c.titulo});
    }
}

// An intra-community identifier is checked as NIF-IVA; the update button
// asks first, and an identifier no table holds is said so: either way the
// window closes with its OK result.
TEST_F(VerificarNIFWindow, TheUpdateButtonAsksAndSaysWhatItChanged)
{
    // The first case declines and the window ends without OK; the second accepts, no table holds
    // its identifier, and the window still ends with OK.
    struct Case {
        const char* nif;
        QList<int> respuestas;
        QStringList dichos;
        int resultado;
    } const cases[] = {
        {"B12345674", {mrNo}, {"¿Confirma que desea cambiar el actual nombre fiscal por \"NUEVO\" en las tablas de Clientes, "
                               "Proveedores, Plan Contable y Libros de Facturas?"}, mrCancel},
        {"FR44732829320", {mrYes}, {"¿Confirma que desea cambiar el actual nombre fiscal por \"NUEVO\" en las tablas de "
                                    "Clientes, Proveedores, Plan Contable y Libros de Facturas?",
                                    "No se han encontrado datos con este NIF"}, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nif);
        asked.clear();
        answers = c.respuestas;
        QString tipo;
        const int r = Mostrar({Variant(2), Variant(QString::fromLatin1(c.nif)), Variant(QStringLiteral("NUEVO")), Variant(true)},
                              [&](tax::TqzZEV590* v) {
                                  tipo = Fila(v, "TipoID");
                                  v->btnUser->setEnabled(true);
                                  v->btnUser->click();
                              });
        EXPECT_EQ(tipo, QStringLiteral("NIF-IVA (Intracomunitario)"));
        EXPECT_EQ(asked, c.dichos);
        EXPECT_EQ(r == mrOk, c.resultado == mrOk);
        // The title stays for two different reasons: the account does hold B12345674, so there the
        // refusal protects it, while the French identifier matches no account.
        EXPECT_EQ(Rows("SELECT Titulo FROM ZEVCuentas WHERE Cuenta = '40000007'"), QStringList{"Papeles Norte"});
    }
}

} // namespace
