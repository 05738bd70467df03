// A month of sales at the keyboard, on a new database, as its first
// administrator does it: the program starts as its entry starts it (the
// splash, the real message boxes, Qt's Spanish texts), the first company is
// typed in the company editor (name, NIF, the model chart answered "Sí"),
// then a customer, three products, a payment method in two instalments and
// two delivery notes of three lines each are typed; the month is invoiced,
// posted, read in the customer's statement and the trial balance, and the
// last invoice is undone and invoiced again. Every window is reached
// through the menu's grids, shortcuts and buttons, every value is typed with
// keys into the focused widget and every question is answered on its box;
// what the windows show is checked against the amounts worked out by hand
// below. A picture of each step is saved in the tests' output folder.
#include "accounting/ui/qzZEV541.h"
#include "app/ui/appTranslations.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/qzSplash.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "masters/ui/qzGN901B.h"
#include "support/ui/kxTestShots.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRadioButton>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <QTranslator>

using namespace app;

namespace {

using namespace kxpaseo;

std::string J(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

// The amounts worked out by hand (see the table further down).
const QString kEmpresa = QStringLiteral("Ferretería Keyboard SL");
const QString kNIFEmpresa = QStringLiteral("B12345674");
const QString kClave = QStringLiteral("Primera#Clave-2024");
const QString kFormaPago = QStringLiteral("G20x25");
const QString kCliente = QStringLiteral("Talleres Teclado SA");
// The invoice of the month (series 1's first number).
const QString kFactura = QStringLiteral("A000001");

// The products as typed in the card: code proposed, name, cost, price,
// VAT type (empty: the one the card proposes) and barcode.
struct TProducto {
    QString Codigo, Nombre, Coste, Precio, TipoIVA, Barras;
};
const QList<TProducto> kProductos = {
    {QStringLiteral("00001"), QStringLiteral("Tornillo"), QString(), QStringLiteral("9,95"), QString(), QString()},
    {QStringLiteral("00002"), QStringLiteral("Tuerca"), QStringLiteral("3,00"), QStringLiteral("4,00"), QString(),
     QStringLiteral("8430000000014")},
    {QStringLiteral("00003"), QStringLiteral("Arandela"), QStringLiteral("1,00"), QStringLiteral("2,50"), QStringLiteral("Reducido"),
     QString()},
};

// The user at the boxes the program asks with: each box is read and
// answered by a click on the button a rule names (the first rule whose text
// the message holds); a box no rule expects is kept and answered with Enter.
// A line as typed: product code or barcode read, quantity, price ("2.40":
// the "." typed on the keypad) and "% Dto. 1" (empty: not typed).
struct TLinea {
    QString Producto, Cantidad, Precio, Dto;
};

// The two notes, worked out by hand (two decimals, half up):
//   Note 1: 00001 4 x 12,50 = 50,00; 00002 (barcode) 3 x 4,00 = 12,00 less
//           10 % = 10,80; 00003 5 x 2,40 (keypad) = 12,00.
//           21 %: 50,00 + 10,80 = 60,80, VAT 12,768 -> 12,77;
//           10 %: 12,00, VAT 1,20. Sum 72,80; VAT 13,97; total 86,77.
//   Note 2: 00001 2 x 11,25 = 22,50 less 20 % = 18,00; 00002 1 x 4,00 =
//           4,00; 00003 10 x 2,50 = 25,00 less 10 % = 22,50.
//           21 %: 22,00, VAT 4,62; 10 %: 22,50, VAT 2,25.
//           Sum 44,50; VAT 6,87; total 51,37.
struct TAlbaranMano {
    QList<TLinea> Lineas;
    QString SumaImportes, ImporteIVA, Total;
};
const QList<TAlbaranMano> kAlbaranes = {
    {{{QStringLiteral("00001"), QStringLiteral("4"), QStringLiteral("12,50"), QString()},
      {QStringLiteral("8430000000014"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("10")},
      {QStringLiteral("00003"), QStringLiteral("5"), QStringLiteral("2.40"), QString()}},
     QStringLiteral("72,80"), QStringLiteral("13,97"), QStringLiteral("86,77")},
    {{{QStringLiteral("00001"), QStringLiteral("2"), QStringLiteral("11,25"), QStringLiteral("20")},
      {QStringLiteral("00002"), QStringLiteral("1"), QStringLiteral("4,00"), QString()},
      {QStringLiteral("00003"), QStringLiteral("10"), QStringLiteral("2,50"), QStringLiteral("10")}},
     QStringLiteral("44,50"), QStringLiteral("6,87"), QStringLiteral("51,37")},
};
const QStringList kLineasGuardadas = {
    QStringLiteral("00001|4|12.5|0|50"),  QStringLiteral("00002|3|4|10|10.8"),   QStringLiteral("00003|5|2.4|0|12"),
    QStringLiteral("00001|2|11.25|20|18"), QStringLiteral("00002|1|4|0|4"), QStringLiteral("00003|10|2.5|10|22.5"),
};

class TUsuarioEnCajas {
public:
    struct TRegla {
        QString Texto, Boton;
    };
    TUsuarioEnCajas()
    {
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Mirar(); });
        m_timer.start();
    }
    void Responder(const QString& texto, const QString& boton) { m_reglas << TRegla{texto, boton}; }
    QStringList Vistas, Inesperadas, Fallos;

private:
    void Mirar()
    {
        // A window left waiting for an answer the walk never gives is shut
        // after a while, so that a fault fails the walk instead of hanging it.
        DevolverTeclado();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != m_modal) {
            m_modal = modal;
            m_desde.start();
        } else if (modal && m_desde.elapsed() > 30000) {
            Fallos << QStringLiteral("left waiting: ") + modal->windowTitle() + u' ' + modal->metaObject()->className();
            try {
                if (auto* d = qobject_cast<QDialog*>(modal)) d->done(QDialog::Rejected);
                else modal->close();
            } catch (const std::exception&) {
            }
            m_desde.start();
            return;
        }
        // The same for a window of the area that waits modally (a list,
        // a diagnosis): the last one that started waiting is shut.
        TkxModuleForm* esperando = nullptr;
        QHash<const TkxModuleForm*, qint64> ahora;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (TkxModuleForm* m : top->findChildren<TkxModuleForm*>())
                if (m->InModalLoop() && m->isVisible()) {
                    ahora.insert(m, m_esperando.value(m, QDateTime::currentMSecsSinceEpoch()));
                    if (!esperando || ahora.value(m) > ahora.value(esperando)) esperando = m;
                }
        m_esperando = ahora;
        if (esperando && QDateTime::currentMSecsSinceEpoch() - m_esperando.value(esperando) > 30000) {
            Fallos << QStringLiteral("left waiting: ") + esperando->Title();
            m_esperando.remove(esperando);
            esperando->close();
            return;
        }
        if (modal && modal->isVisible() && !m_vistas.contains(modal) && modal->findChild<QRadioButton*>(QStringLiteral("rbt0"))) {
            Opciones(modal);
            return;
        }
        auto* box = qobject_cast<TMessageForm*>(modal);
        if (!box || !box->isVisible() || m_vistas.contains(box)) return;
        m_vistas << box;
        auto* label = box->findChild<QLabel*>(QStringLiteral("Message"));
        const QString texto = label ? label->text() : QString();
        Vistas << texto;
        if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) fprintf(stderr, "box: %s\n", qPrintable(texto));
        for (const TRegla& r : m_reglas)
            if (texto.contains(r.Texto)) {
                QStringList captions;
                for (QPushButton* b : box->Buttons()) {
                    captions << b->text();
                    if (b->text().remove(u'&') == r.Boton) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                }
                Fallos << texto + QStringLiteral(" -> sin botón \"") + r.Boton + QStringLiteral("\" (") + captions.join(u',') + u')';
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
        Inesperadas << texto;
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f && f->window() == box ? f : box, Qt::Key_Return);
    }
    // A question with options (radio buttons, "Aceptar"): the option the
    // walk's rule names is clicked, then "Aceptar".
    void Opciones(QWidget* dialogo)
    {
        m_vistas << dialogo;
        auto* label = dialogo->findChild<QLabel*>(QStringLiteral("Message"));
        const QString texto = label ? label->text() : QString();
        Vistas << texto;
        if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) fprintf(stderr, "options: %s\n", qPrintable(texto));
        for (const TRegla& r : m_reglas) {
            if (!texto.contains(r.Texto)) continue;
            QStringList opciones;
            for (QRadioButton* b : dialogo->findChildren<QRadioButton*>()) {
                opciones << b->text().trimmed();
                if (b->text().remove(u'&').trimmed() != r.Boton) continue;
                QTest::mouseClick(b, Qt::LeftButton);
                for (QPushButton* ok : dialogo->findChildren<QPushButton*>())
                    if (ok->text().remove(u'&') == QLatin1String("Aceptar")) {
                        QTest::mouseClick(ok, Qt::LeftButton);
                        return;
                    }
                Fallos << texto + QStringLiteral(" -> sin \"Aceptar\"");
                QTest::keyClick(dialogo, Qt::Key_Escape);
                return;
            }
            Fallos << texto + QStringLiteral(" -> sin opción \"") + r.Boton + QStringLiteral("\" (") + opciones.join(u',') + u')';
            QTest::keyClick(dialogo, Qt::Key_Escape);
            return;
        }
        Inesperadas << texto;
        QTest::keyClick(dialogo, Qt::Key_Escape);
    }
    QTimer m_timer;
    QPointer<QWidget> m_modal;
    QElapsedTimer m_desde;
    QHash<const TkxModuleForm*, qint64> m_esperando;
    QList<QPointer<QWidget>> m_vistas;
    QList<TRegla> m_reglas;
};

// The buttons on the screen that read in English.
QStringList BotonesEnIngles()
{
    static const QStringList ingles = {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("Close"),
                                       QStringLiteral("Apply"), QStringLiteral("Save"), QStringLiteral("Open")};
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->isVisible() && ingles.contains(b->text().remove(u'&'))) out << top->windowTitle() + QStringLiteral(": ") + b->text();
    return out;
}

// The trial balance on the screen: for each account line, the account
// code, the accumulated debit and credit and the accumulated balance as
// their columns show them; the end total as "TOTALES".
QStringList CifrasBalance(accounting::TqrZEVBalances* report)
{
    QStringList out;
    TLineReport* e = report ? report->Engine() : nullptr;
    if (!e || !e->DataTable()) return {QStringLiteral("<no report on screen>")};
    TLineReportTable* t = e->DataTable();
    const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
    QList<int> indices;
    for (const char* n : {"_CuentaPiramidal", "_DebeAcu", "_HaberAcu", "_SaldoAcu"}) {
        int index = -1;
        for (TLineReportCol* c : e->VisibleColumns())
            if (c->Name == QLatin1String(n)) index = t->FieldByName(c->DataFieldName())->Index();
        if (index < 0) return {QStringLiteral("<no column ") + QLatin1String(n) + u'>'};
        indices << index;
    }
    const auto texto = [](const Variant& v) { return v.IsEmpty() || v.ToMoney() == Money() ? QString() : v.ToMoney().Format(); };
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& row = t->RecordValues(r);
        const int k = static_cast<int>(row.at(kind).ToInt64());
        if (k == 1) continue;
        QStringList cells;
        cells << (k == 0 ? row.at(indices[0]).ToString().trimmed().section(u' ', 0, 0) : QStringLiteral("TOTALES"));
        for (int i = 1; i < indices.size(); ++i) cells << texto(row.at(indices[i]));
        out << cells.join(u'|');
    }
    return out;
}

class MonthAtKeyboard : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        m_opciones = SetOptionsPresenter(nullptr);
        InstallWidgetMessagePresenter();
        m_traductor = InstallQtTranslations(*qApp);
        form = std::make_unique<TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        if (m_traductor) {
            QCoreApplication::removeTranslator(m_traductor);
            delete m_traductor;
        }
        if (TSplashForm* s = StartSplash()) {
            SetStartSplash(nullptr);
            delete s;
        }
        SetOptionsPresenter(m_opciones);
        SetCurrentDateTime(QDateTime());
        NewProgramMenu::TearDown();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*form->Connection(), sql, true); }

    // What the user sees: the main window with every other visible window
    // (the splash, a dialog, a box) drawn over it where it stands.
    void Foto(const char* nombre)
    {
        QApplication::processEvents();
        QPixmap shot = form->grab();
        QPainter p(&shot);
        const QPoint origen = form->mapToGlobal(QPoint(0, 0));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != form.get() && top->isVisible() && top->isWindow())
                p.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origen, top->grab());
        p.end();
        EXPECT_TRUE(shot.save(KxTestFilePath(QString::fromLatin1(nombre)), "PNG")) << nombre;
        if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) fprintf(stderr, "shot: %s\n", nombre);
        enIngles << BotonesEnIngles();
    }
    QStringList enIngles;

    // The entry of the menu reached as a user reaches it: F12 brings the
    // menu, then clicks on the area, the sub-area and the entry. The window
    // it opened (the active one).
    QPoint MenuHasta(const QString& area, const QString& subArea, const QString& entrada)
    {
        return kxpaseo::MenuHasta(form.get(), area, subArea, entrada);
    }
    QWidget* Menu(const QString& area, const QString& subArea, const QString& entrada)
    {
        QWidget* w = kxpaseo::Menu(form.get(), area, subArea, entrada);
        EXPECT_NE(w, nullptr) << J(cajas.Vistas);
        return w;
    }

    // "Directo" of the drafts' diagnosis switched on: a click on its row,
    // "Si" typed, Enter.
    void Directo(QWidget* diagnosis)
    {
        TkxDataSheet* sheet = nullptr;
        TkxDataSheetNode* directo = nullptr;
        int fila = -1;
        for (TkxDataSheet* s : diagnosis->findChildren<TkxDataSheet*>())
            for (int r = 0; s->isVisible() && r < s->RowCount(); ++r)
                if (TkxDataSheetNode* n = s->VisibleNode(r); n && n->GetCaption().trimmed() == QLatin1String("Directo")) {
                    sheet = s;
                    directo = n;
                    fila = r;
                }
        ASSERT_NE(directo, nullptr);
        Clic(sheet->viewport(), QPoint(40, fila * sheet->RowHeight() + sheet->RowHeight() / 2));
        ASSERT_TRUE(sheet->CurrentNode() == directo) << (sheet->CurrentNode() ? sheet->CurrentNode()->Name().toStdString() : "-");
        Teclear(QStringLiteral("Si"));
        Tecla(Qt::Key_Return);
        EXPECT_TRUE(directo->GetValue().ToBool()) << directo->GetText().toStdString();
    }

    void ActivarVentana(QWidget* w) { kxpaseo::ActivarVentana(form.get(), w); }
    void CerrarVentana(QWidget* w) { kxpaseo::CerrarVentana(form.get(), w); }

    // Step 1: the program started as its entry starts it, on the new
    // database; the company editor, the login and the first password typed.
    void PrimerArranque();

    // Step 2: the payment method, the customer and the products.
    void Maestros();
    // Step 3: one delivery note typed; the window it was typed in.
    void Albaran(QWidget* w, const QList<TLinea>& lineas);
    // Step 4: the invoicing wizard run on every note; the invoices it
    // listed ("Nº Factura" as shown) in Facturadas.
    void Facturar(const QString& foto);
    QStringList Facturadas;
    // The titles of the drafts' diagnosis shown when the list posted them.
    QStringList Diagnosis;

    std::unique_ptr<TqzMainForm> form;
    TGestorVentanas gestor;
    TUsuarioEnCajas cajas;
    int e = 0;

private:
    TkxOptionsPresenter m_opciones;
    QTranslator* m_traductor = nullptr;
};

void MonthAtKeyboard::PrimerArranque()
{
    // The splash from the first moment, as the program's entry shows it.
    auto* splash = new TSplashForm;
    SetStartSplash(splash);
    splash->show();
    form->AutoStart = false;
    form->Terminate = [] {};
    form->Create({});
    KxPointSettingsAtTestDatabase(db);
    form->show();
    form->setWindowState(Qt::WindowNoState);
    form->resize(1100, 720);

    cajas.Responder(QStringLiteral("¿Desea Copiar el Plan Contable Modelo?"), QStringLiteral("Sí"));
    cajas.Responder(QStringLiteral("Por motivos de seguridad, por favor introduzca una NUEVA contraseña"), QStringLiteral("Aceptar"));

    // The company editor of the first start: in front, the splash not over
    // it; "Nombre Empresa" typed and Enter, which leaves the editor open;
    // the NIF typed; "Aceptar".
    QStringList editor;
    Cuando<masters::TGN901B>(form.get(), [](masters::TGN901B*) { return true; }, [&](masters::TGN901B* w) {
        Esperar([w] { return QApplication::activeModalWidget() == w; });
        TSplashForm* s = StartSplash();
        if (s && s->isVisible() && (s->windowFlags() & Qt::WindowStaysOnTopHint) &&
            s->frameGeometry().intersects(w->frameGeometry()))
            editor << QStringLiteral("the splash stays on top of the company editor");
        Foto("month_01_editor_empresa.png");
        TkxDataSheet* sheet = w->Sheet();
        Clic(sheet->viewport(), QPoint(40, sheet->RowHeight() / 2));
        const auto irA = [&](const QString& clave) {
            for (int i = 0; i < 60 && sheet->CurrentNode() && sheet->CurrentNode()->Name() != clave; ++i)
                QTest::keyClick(Foco(), sheet->CurrentRow() < sheet->GridRowOf(w->Row(clave)) ? Qt::Key_Down : Qt::Key_Up);
            return sheet->CurrentNode() && sheet->CurrentNode()->Name() == clave;
        };
        if (!irA(QStringLiteral("Nombre"))) editor << QStringLiteral("no way to the row Nombre Empresa");
        Teclear(kEmpresa);
        Tecla(Qt::Key_Return);
        if (!w->isVisible()) {
            editor << QStringLiteral("Enter in \"Nombre Empresa\" closed the company editor");
            return;
        }
        if (!irA(QStringLiteral("NIF"))) editor << QStringLiteral("no way to the row NIF");
        Teclear(kNIFEmpresa);
        Tecla(Qt::Key_Return);
        Foto("month_02_editor_empresa_tecleado.png");
        QAbstractButton* ok = Boton(w, QStringLiteral("Aceptar"));
        if (!ok) {
            editor << QStringLiteral("no button \"Aceptar\" in the company editor");
            return;
        }
        Clic(ok);
    });

    // The login: "Admin", no password yet, Enter; the first password typed
    // twice.
    QString usuario;
    // Every login form that shows: "Admin" proposed; Enter with no
    // password the first time, the password chosen afterwards.
    int logins = 0;
    QList<QPointer<QWidget>> vistos;
    QTimer loginTimer;
    loginTimer.setInterval(30);
    QObject::connect(&loginTimer, &QTimer::timeout, [&] {
        auto* login = dynamic_cast<TSplashForm*>(QApplication::activeModalWidget());
        if (!login || !login->IsLogin() || vistos.contains(login)) return;
        vistos << login;
        ++logins;
        if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) fprintf(stderr, "login %d\n", logins);
        usuario = login->UserEdit()->text();
        Foto("month_03_login.png");
        Clic(login->PasswordEdit());
        if (logins > 1) Teclear(kClave);
        Clic(login->OkButton());
    });
    loginTimer.start();
    bool clave = false;
    QTimer claveTimer;
    claveTimer.setInterval(30);
    QObject::connect(&claveTimer, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (clave || !m || !m->windowTitle().startsWith(QStringLiteral("Asignar Contraseña"))) return;
        clave = true;
        Clic(m->findChild<QLineEdit*>(QStringLiteral("edtNew")));
        Teclear(kClave);
        Tecla(Qt::Key_Tab);
        Teclear(kClave);
        Foto("month_04_primera_clave.png");
        Clic(Boton(m, QStringLiteral("Aceptar")));
    });
    claveTimer.start();

    form->Start();
    claveTimer.stop();
    loginTimer.stop();
    EXPECT_EQ(logins, 1);
    // The user's desktop gives the program's window the keyboard.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(editor, QStringList());
    EXPECT_EQ(usuario, QStringLiteral("Admin"));
    EXPECT_TRUE(clave);
}

void MonthAtKeyboard::Maestros()
{
    // "Sistema > Tablas > Formas de Pago": Insert starts a row; code,
    // name, two instalments at 20 days and 25 more, bills; Ctrl+G.
    QWidget* pagos = Menu(QStringLiteral("Sistema"), QStringLiteral("Tablas"), QStringLiteral("Formas de Pago"));
    ASSERT_NE(pagos, nullptr);
    auto* grid = pagos->findChild<TkxBaseDBGrid*>();
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(20, 30));
    Tecla(Qt::Key_N, Qt::ControlModifier);
    Teclear(kFormaPago);
    TabHasta(grid, QStringLiteral("Descripción"));
    Teclear(QStringLiteral("Giro a 20 y 45 Días"));
    TabHasta(grid, QStringLiteral("Número Plazos"));
    Teclear(QStringLiteral("2"));
    TabHasta(grid, QStringLiteral("1er. Plazo"));
    Teclear(QStringLiteral("20"));
    TabHasta(grid, QStringLiteral("Resto Plazos"));
    Teclear(QStringLiteral("25"));
    TabHasta(grid, QStringLiteral("Tipo Efecto"));
    Teclear(QStringLiteral("Efecto"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    Foto("month_06_forma_pago.png");
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto FROM FormasPago "
                                  "WHERE Empresa = %1 AND Codigo = '%2'").arg(e).arg(kFormaPago)),
              QStringList{QStringLiteral("2|20|25|Efecto")}) << J(cajas.Vistas);

    // "Ventas > Clientes > Entrar": F6, name, NIF, payment method; Ctrl+G.
    QWidget* cliente = Menu(QStringLiteral("Ventas"), QStringLiteral("Clientes"), QStringLiteral("Entrar"));
    ASSERT_NE(cliente, nullptr);
    Tecla(Qt::Key_F6);
    EXPECT_EQ(Muestra(cliente, QStringLiteral("Codigo")), QStringLiteral("1"));
    Escribir(cliente, QStringLiteral("Nombre"), kCliente);
    Escribir(cliente, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
    Escribir(cliente, QStringLiteral("FormaPago"), kFormaPago);
    Tecla(Qt::Key_G, Qt::ControlModifier);
    Foto("month_07_cliente.png");
    EXPECT_EQ(Muestra(cliente, QStringLiteral("CuentaContable")), QStringLiteral("43000001")) << J(cajas.Vistas);

    // "Almacén > Productos > Entrar": F6 proposes the code; name, price,
    // cost, VAT type and barcode typed as each product has them; Ctrl+G.
    QWidget* ficha = Menu(QStringLiteral("Almacén"), QStringLiteral("Productos"), QStringLiteral("Entrar"));
    ASSERT_NE(ficha, nullptr);
    for (const TProducto& p : kProductos) {
        Tecla(Qt::Key_F6);
        EXPECT_EQ(Muestra(ficha, QStringLiteral("Codigo")), p.Codigo);
        Escribir(ficha, QStringLiteral("Nombre"), p.Nombre);
        if (!p.Coste.isEmpty()) Escribir(ficha, QStringLiteral("TCCosteEstandard"), p.Coste);
        Escribir(ficha, QStringLiteral("TVTarifaVenta"), p.Precio);
        if (!p.TipoIVA.isEmpty()) Escribir(ficha, QStringLiteral("TipoIVA"), p.TipoIVA);
        if (!p.Barras.isEmpty()) Escribir(ficha, QStringLiteral("CodBarras"), p.Barras);
        Tecla(Qt::Key_G, Qt::ControlModifier);
        Foto(qPrintable(QStringLiteral("month_08_producto_%1.png").arg(p.Codigo)));
        EXPECT_EQ(Muestra(ficha, QStringLiteral("TVTarifaVenta")), p.Precio) << p.Codigo.toStdString() << J(cajas.Vistas);
    }
    EXPECT_EQ(KxCutControlsProblems(ficha), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, TVTarifaVenta, TipoIVA, CodBarras FROM Productos WHERE Empresa = %1 ORDER BY Codigo").arg(e)),
              (QStringList{QStringLiteral("00001|9.95|Normal|<null>"), QStringLiteral("00002|4|Normal|8430000000014"),
                           QStringLiteral("00003|2.5|Reducido|<null>")}));
}

void MonthAtKeyboard::Albaran(QWidget* w, const QList<TLinea>& lineas)
{
    // F6, the customer typed, then the lines: a click on the grid, Down
    // starts a line; the product (or its barcode), quantity, price and
    // discount typed in their cells, Tab between them; Down stores the line
    // and starts the next; Esc drops the last, empty one.
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("VenCliente"), QStringLiteral("1"));
    EXPECT_EQ(Muestra(w, QStringLiteral("VenNombre")), kCliente) << J(cajas.Vistas);
    EXPECT_EQ(Muestra(w, QStringLiteral("FormaPago")), kFormaPago);
    TkxBaseDBGrid* grid = nullptr;
    for (TkxBaseDBGrid* g : w->findChildren<TkxBaseDBGrid*>())
        if (g->isVisible() && KxColumnaRejilla(g, QStringLiteral("Producto")) >= 0) grid = g;
    ASSERT_NE(grid, nullptr);
    {
        QStringList t;
        for (int i = 0; i < grid->Columns().Count(); ++i) t << grid->Columns().Item(i)->Title().Caption();
        if (qEnvironmentVariableIsSet("KX_WALK_TRACE")) fprintf(stderr, "columns: %s\n", qPrintable(t.join(u';')));
    }
    Clic(grid->viewport(), QPoint(30, 10));
    Tecla(Qt::Key_Down);
    for (const TLinea& l : lineas) {
        TabHasta(grid, QStringLiteral("Producto"));
        Teclear(l.Producto);
        TabHasta(grid, QStringLiteral("Cantidad"));
        Teclear(l.Cantidad);
        TabHasta(grid, QStringLiteral("Precio"));
        if (l.Precio.contains(u'.')) {
            // The keypad's decimal key.
            Teclear(l.Precio.section(u'.', 0, 0));
            Tecla(Qt::Key_Period, Qt::KeypadModifier);
            Teclear(l.Precio.section(u'.', 1));
        } else {
            Teclear(l.Precio);
        }
        if (!l.Dto.isEmpty()) {
            TabHasta(grid, QStringLiteral("% Dto. 1"));
            Teclear(l.Dto);
        }
        Tecla(Qt::Key_Down);
    }
    Tecla(Qt::Key_Escape);
}

void MonthAtKeyboard::Facturar(const QString& foto)
{
    QWidget* w = Menu(QStringLiteral("Ventas"), QStringLiteral("Albaranes"), QStringLiteral("Facturar"));
    ASSERT_NE(w, nullptr);
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Nº Albarán")}).size(), 2) << J(KxFilasRejilla(Rejilla(w), {QStringLiteral("Nº Albarán")}));
    Clic(Boton(w, QStringLiteral("Todo")));
    Foto(qPrintable(foto + QStringLiteral("_seleccion.png")));
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    Foto(qPrintable(foto + QStringLiteral("_opciones.png")));
    Facturadas.clear();
    // The list of the invoices made, closed with Esc: the company posts
    // its invoices at once ("Contabilizar Automaticamente", on in a new
    // company), so the list asks to post them now ("Sí"); the diagnosis of
    // the drafts opens, "Directo" set with the keyboard and "Siguiente >"
    // passes them to the journal; Esc closes it, and a second Esc the list
    // (leaving it unprinted answered "Sí").
    Cuando<TkxModuleForm>(
        form.get(), [](TkxModuleForm* m) { return m->Title() == QLatin1String("Facturas Generadas"); },
        [this, foto](TkxModuleForm* lista) {
            EXPECT_TRUE(Esperar([lista] { return DelanteConTeclado(lista); }));
            Facturadas = KxFilasRejilla(Rejilla(lista), {QStringLiteral("Nº Factura")});
            Foto(qPrintable(foto + QStringLiteral("_facturas_generadas.png")));
            Diagnosis.clear();
            Cuando<TkxModuleForm>(
                form.get(), [](TkxModuleForm* m) { return m->Title() == QLatin1String("Diagnosis Asientos Borrador"); },
                [this, foto](TkxModuleForm* v) {
                    EXPECT_TRUE(Esperar([v] { return DelanteConTeclado(v); }));
                    Foto(qPrintable(foto + QStringLiteral("_diagnosis.png")));
                    Directo(v);
                    Clic(Boton(v, QStringLiteral("Siguiente >")));
                    Diagnosis = KxFilasRejilla(Rejilla(v), {QStringLiteral("Título")});
                    Foto(qPrintable(foto + QStringLiteral("_diagnosis_pasados.png")));
                    Tecla(Qt::Key_Escape);
                });
            QPointer<TkxModuleForm> abierta(lista);
            Tecla(Qt::Key_Escape);
            EXPECT_TRUE(abierta) << "the list closed without posting";
            if (abierta) Tecla(Qt::Key_Escape);
        });
    Clic(Boton(w, QStringLiteral("Finalizar")));
    QTest::qWait(100);
}

TEST_F(MonthAtKeyboard, AMonthOfSalesTypedInvoicedPostedAndUndone)
{
    PrimerArranque();
    ASSERT_TRUE(form->CompanyOpen()) << J(cajas.Vistas);
    e = Session().CurrentCompany;
    EXPECT_EQ(cajas.Inesperadas, QStringList());
    EXPECT_EQ(cajas.Fallos, QStringList());
    ASSERT_NE(form->MainMenu(), nullptr);
    EXPECT_EQ(form->MainMenu()->CompanyCaption(), QStringLiteral("%1. ").arg(e) + kEmpresa);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, NIF FROM Empresa WHERE ID = %1").arg(e)), QStringList{kEmpresa + u'|' + kNIFEmpresa});
    Foto("month_05_menu.png");
    // The new company's VAT types ("Sistema > Tablas > Tipos IVA"): Spain's
    // 21, 10 and 4 with their surcharges 5,2, 1,4 and 0,5, and exempt.
    QWidget* tiposIVA = Menu(QStringLiteral("Sistema"), QStringLiteral("Tablas"), QStringLiteral("Tipos IVA"));
    ASSERT_NE(tiposIVA, nullptr);
    // (A zero shows blank.)
    QStringList tipos = KxFilasRejilla(Rejilla(tiposIVA), {QStringLiteral("Nombre"), QStringLiteral("% IVA"), QStringLiteral("% RE")});
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("Exento||"), QStringLiteral("Normal|21,0|5,2"), QStringLiteral("Reducido|10,0|1,4"),
                                  QStringLiteral("Superreducido|4,0|0,5")}));
    Foto("month_05_tipos_iva.png");
    CerrarVentana(tiposIVA);
    // The first start leaves the ordinary cursor, not the busy one.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Step 2: the payment method, the customer and the products.
    Maestros();
    EXPECT_EQ(cajas.Inesperadas, QStringList());
    // Step 3: two notes of three lines, "Ventas > Albaranes > Entrar". The
    // products have no stock yet: the warning of each line goes on with
    // the sale.
    cajas.Responder(QStringLiteral("Stock Insuficiente"), QStringLiteral("Continuar con la salida"));
    QWidget* albaranes = Menu(QStringLiteral("Ventas"), QStringLiteral("Albaranes"), QStringLiteral("Entrar"));
    ASSERT_NE(albaranes, nullptr);
    for (int n = 0; n < kAlbaranes.size(); ++n) {
        const TAlbaranMano& a = kAlbaranes[n];
        Albaran(albaranes, a.Lineas);
        Foto(qPrintable(QStringLiteral("month_09_albaran_%1.png").arg(n + 1)));
        EXPECT_EQ(Muestra(albaranes, QStringLiteral("SumaImportes")), a.SumaImportes) << J(cajas.Vistas);
        EXPECT_EQ(Muestra(albaranes, QStringLiteral("ImporteIVA")), a.ImporteIVA);
        EXPECT_EQ(Muestra(albaranes, QStringLiteral("TotalAlbaranConIVA")), a.Total);
    }
    EXPECT_EQ(KxCutControlsProblems(albaranes), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT l.Producto, l.Cantidad, l.PrecioVenta, l.DtoLinea1, l.Importe FROM AlbaranesVentasLin l "
                                  "WHERE l.Empresa = %1 ORDER BY l.Numero, l.Linea").arg(e)),
              kLineasGuardadas);
    EXPECT_EQ(cajas.Inesperadas, QStringList());


    // Step 4: "Ventas > Albaranes > Facturar": "Siguiente >" lists the
    // month's notes, "Todo" ticks them, "Siguiente >" and "Finalizar"
    // invoice them; "Facturas Generadas" lists the one invoice and, asked
    // on Esc, posts it (step 5).
    cajas.Responder(QStringLiteral("No se han Contabilizado las facturas. ¿Contabilizar Ahora?"), QStringLiteral("Sí"));
    cajas.Responder(QStringLiteral("No ha efectuado ninguna acción de impresión"), QStringLiteral("Sí"));
    Facturar(QStringLiteral("month_10"));
    EXPECT_EQ(Facturadas, QStringList{kFactura}) << J(cajas.Vistas);
    EXPECT_EQ(cajas.Inesperadas, QStringList());

    // The invoice from the note: the note read again (F5, it was invoiced
    // from another window) and "Ver Factura Destino", then its VAT by rate
    // and its two bills from its menu.
    ActivarVentana(albaranes);
    Tecla(Qt::Key_F5);
    MenuVentana(albaranes, QStringLiteral("Ver Factura Destino"));
    QWidget* factura = form->MdiArea()->activeSubWindow() ? form->MdiArea()->activeSubWindow()->widget() : nullptr;
    ASSERT_NE(factura, nullptr);
    EXPECT_EQ(Muestra(factura, QStringLiteral("Numero")), kFactura);
    // By hand: the notes' sums 72,80 + 44,50 = 117,30; VAT 17,39 + 3,45;
    // total 138,14.
    EXPECT_EQ(Muestra(factura, QStringLiteral("TotalFactura")), QStringLiteral("138,14"));
    Foto("month_11_factura.png");
    MenuVentana(factura, QStringLiteral("IVA"));
    QWidget* iva = form->MdiArea()->activeSubWindow()->widget();
    Foto("month_12_factura_iva.png");
    // By hand: 21 % on 60,80 + 22,00 = 82,80 is 17,388 -> 17,39; 10 % on
    // 12,00 + 22,50 = 34,50 is 3,45.
    QStringList porTipo = KxFilasRejilla(Rejilla(iva), {QStringLiteral("% IVA"), QStringLiteral("Base"), QStringLiteral("Cuota IVA")});
    porTipo.sort();
    EXPECT_EQ(porTipo, (QStringList{QStringLiteral("10|34,50|3,45"), QStringLiteral("21|82,80|17,39")}));
    CerrarVentana(iva);
    ActivarVentana(factura);
    QStringList efectos;
    Cuando<TkxModuleForm>(
        form.get(), [](TkxModuleForm* m) { return m->Title().startsWith(QLatin1String("Efectos")); },
        [&efectos, this](TkxModuleForm* v) {
            EXPECT_TRUE(Esperar([v] { return DelanteConTeclado(v); }));
            efectos = KxFilasRejilla(Rejilla(v), {QStringLiteral("Fecha Vencimiento"), QStringLiteral("Importe")});
            Foto("month_13_factura_efectos.png");
            Tecla(Qt::Key_Escape);
        });
    MenuVentana(factura, QStringLiteral("Efectos"));
    // By hand: 138,14 in two: the share is 69 whole euros and the first
    // instalment carries the cents, 69,14 and 69,00; due 20 days after
    // 31/03/2026 (20/04/2026) and 25 days later (15/05/2026).
    EXPECT_EQ(efectos, (QStringList{QStringLiteral("20-04-2026|69,14"), QStringLiteral("15-05-2026|69,00")}));
    CerrarVentana(factura);

    // Step 5, posted from the list: the diagnosis showed the one draft.
    EXPECT_EQ(Diagnosis.size(), 1) << J(Diagnosis);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = %1 AND Estado = 1").arg(e)),
              QStringList{QStringLiteral("1")});

    // The entry from the invoice's menu, "Asiento": by hand, 430 customer
    // debit 138,14; 700 sales credit 82,80 + 34,50 = 117,30; 477 VAT credit
    // 17,39 + 3,45 = 20,84 (both rates post to the one output VAT account).
    ActivarVentana(albaranes);
    MenuVentana(albaranes, QStringLiteral("Ver Factura Destino"));
    factura = form->MdiArea()->activeSubWindow()->widget();
    MenuVentana(factura, QStringLiteral("Asiento"));
    QWidget* asiento = form->MdiArea()->activeSubWindow()->widget();
    Foto("month_17_asiento.png");
    QStringList lineas;
    for (const QString& l : KxFilasRejilla(Rejilla(asiento), {QStringLiteral("Cuenta"), QStringLiteral("Debe"), QStringLiteral("Haber")})) {
        EXPECT_EQ(l.section(u'|', 0, 0).size(), 8) << "not a sub-account of the chart: " << l.toStdString();
        lineas << l.left(3) + l.mid(l.indexOf(u'|'));
    }
    lineas.sort();
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("430|138,14|"), QStringLiteral("477||20,84"), QStringLiteral("700||117,30")}));
    CerrarVentana(asiento);
    CerrarVentana(factura);

    // Step 6: "Contable > Histórico > Extractos", the customer's account
    // typed as "430.1": debit 138,14, credit none, balance 138,14.
    QWidget* extracto = Menu(QStringLiteral("Contable"), QStringLiteral("Histórico"), QStringLiteral("Extractos"));
    ASSERT_NE(extracto, nullptr);
    Escribir(extracto, QStringLiteral("Texto1"), QStringLiteral("430.1"));
    Foto("month_18_extracto_cliente.png");
    EXPECT_EQ(Muestra(extracto, QStringLiteral("Texto1")), QStringLiteral("43000001"));
    EXPECT_EQ((QStringList{Muestra(extracto, QStringLiteral("Money1")), Muestra(extracto, QStringLiteral("Money2")),
                           Muestra(extracto, QStringLiteral("Money3"))}),
              (QStringList{QStringLiteral("138,14"), QString(), QStringLiteral("138,14")}));
    EXPECT_EQ(KxFilasRejilla(Rejilla(extracto), {QStringLiteral("Debe"), QStringLiteral("Haber"), QStringLiteral("Saldo")}),
              QStringList{QStringLiteral("138,14||138,14")});
    CerrarVentana(extracto);

    // Step 7: "Ventas > Facturas > Retroceder": the last invoice ticked and
    // undone (confirmed "Sí"); the notes invoiced again give the same
    // invoice, number and total.
    cajas.Responder(QStringLiteral("¿Confirma el Retroceso"), QStringLiteral("Sí"));
    QWidget* retroceder = Menu(QStringLiteral("Ventas"), QStringLiteral("Facturas"), QStringLiteral("Retroceder"));
    ASSERT_NE(retroceder, nullptr);
    Clic(Boton(retroceder, QStringLiteral("Siguiente >")));
    EXPECT_EQ(KxFilasRejilla(Rejilla(retroceder), {QStringLiteral("Numero")}), QStringList{kFactura});
    Clic(Boton(retroceder, QStringLiteral("Todo")));
    Foto("month_19_retroceder.png");
    Cuando<TkxModuleForm>(
        form.get(), [](TkxModuleForm* m) { return m->Title() == QLatin1String("Facturas Retrocedidas"); },
        [this](TkxModuleForm* v) {
            EXPECT_TRUE(Esperar([v] { return DelanteConTeclado(v); }));
            Foto("month_20_retrocedidas.png");
            Tecla(Qt::Key_Escape);
        });
    QString incidencias;
    Cuando<TkxModuleForm>(
        form.get(), [](TkxModuleForm* m) { return m->Title().contains(QLatin1String("Incidencias")); },
        [&incidencias](TkxModuleForm* v) {
            EXPECT_TRUE(Esperar([v] { return DelanteConTeclado(v); }));
            for (QTextEdit* t : v->findChildren<QTextEdit*>()) incidencias += t->toPlainText();
            Tecla(Qt::Key_Escape);
        });
    Clic(Boton(retroceder, QStringLiteral("Finalizar")));
    // The undo's log: the entry and the invoice gone.
    EXPECT_EQ(incidencias.toStdString(), "A000001  El Asiento Contable de la factura ha sido Borrado\nA000001 La Factura ha sido Borrada.");
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("0")})
        << J(cajas.Vistas);
    CerrarVentana(retroceder);
    Facturar(QStringLiteral("month_21"));
    EXPECT_EQ(Facturadas, QStringList{kFactura}) << J(cajas.Vistas);
    EXPECT_EQ(cajas.Inesperadas, QStringList());
    EXPECT_EQ(cajas.Fallos, QStringList());
    EXPECT_EQ(enIngles, QStringList());

    // The trial balance ("Contable > Saldos > Balance Sumas y Saldos"),
    // the year as it opens (months 00..12) and Enter: by hand, the one
    // entry of the invoice made again, 430 debit 138,14, 477 credit 20,84
    // and 700 credit 117,30; the totals of the sub-accounts 138,14 both
    // ways, balance 0.
    QWidget* balance = Menu(QStringLiteral("Contable"), QStringLiteral("Saldos"), QStringLiteral("Balance Sumas y Saldos"));
    auto* sumas = dynamic_cast<accounting::TqzZEV541*>(balance);
    ASSERT_NE(sumas, nullptr);
    Clic(sumas->OptionSheet->viewport(), QPoint(40, sumas->OptionSheet->RowHeight() / 2));
    Tecla(Qt::Key_Return);
    Foto("month_22_balance.png");
    const QStringList cifras = CifrasBalance(sumas->report);
    QStringList subcuentas;
    for (const QString& l : cifras)
        if (l.section(u'|', 0, 0).size() == 8 && l.section(u'|', 1) != QLatin1String("||")) subcuentas << l;
    EXPECT_EQ(subcuentas, (QStringList{QStringLiteral("43000001|138,14||138,14"), QStringLiteral("47700001||20,84|-20,84"),
                                       QStringLiteral("70000001||117,30|-117,30")}));
    EXPECT_EQ(cifras.filter(QStringLiteral("TOTALES")), QStringList{QStringLiteral("TOTALES|138,14|138,14|")});
    EXPECT_EQ(cajas.Inesperadas, QStringList());
}

} // namespace
