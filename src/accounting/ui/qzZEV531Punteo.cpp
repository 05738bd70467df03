/*
 * Builds a small tool panel in code and keeps it in step with the statement's rules object,
 * Extracto. Data flows out through Mostrar, which copies totals, filter and order into labels and
 * radio buttons, and back through the radio handlers, which read the whole group and pass one
 * number to Extracto. A flag shared by both directions stops Mostrar from triggering those
 * handlers. The bulk commands change the ticks through Extracto and then call Mostrar again.
 * Closing by button or by window frame ends in closeEvent, which tells the owner once.
 */
#include "accounting/ui/qzZEV531Punteo.h"

#include "accounting/pcExtracto.h"
#include "framework/data/kxClassFormat_p.h"
#include "framework/data/kxUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace accounting {

namespace {

const QString kCuentasPunteo = QStringLiteral("#,##0");
// Amounts take two decimals, with a third and a fourth only where those digits are not zero.
const QString kImportesPunteo = QStringLiteral("#,##0.00##;;");
// Where and how big the panel opens when the user stored no position.
const QRect kSitioPunteo(712, 150, 252, 500);

QString CuentaPunteo(int n) { return FormatFloat(kCuentasPunteo, n); }
QString ImportePunteo(const Money& m) { return kxClassFormat::FormatCurr(kImportesPunteo, m); }

// The object name repeats the member's name, so the label can also be found by name among the
// panel's children.
QLabel* ValorPunteo(QWidget* parent, const char* nombre)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QRadioButton* OpcionPunteo(QWidget* parent, const char* nombre, const QString& texto)
{
    auto* b = new QRadioButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

} // namespace

TqzZEV531Punteo::TqzZEV531Punteo(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded) {}

TqzZEV531Punteo::~TqzZEV531Punteo() = default;

// Nothing here reads Extracto, so the panel can be built before it is set. No radio button is
// checked at this point; Mostrar does that.
void TqzZEV531Punteo::mfOnCreate()
{
    SetTitle(QStringLiteral("Puntear Extracto"));
    EscapeCloses = true;
    auto* root = new QVBoxLayout(ClientArea());
    root->setContentsMargins(6, 6, 6, 6);

    auto* ver = new QGroupBox(QStringLiteral("Ver"), ClientArea());
    auto* lv = new QVBoxLayout(ver);
    // The group box is the parent of its three buttons. Qt makes radio buttons with the same
    // parent exclusive, so the choice here and the one in the order box do not disturb each other.
    rbtTodos = OpcionPunteo(ver, "rbtTodos", QStringLiteral("Todos"));
    rbtSoloPunteados = OpcionPunteo(ver, "rbtSoloPunteados", QStringLiteral("Solo Punteados"));
    rbtNoPunteados = OpcionPunteo(ver, "rbtNoPunteados", QStringLiteral("No Punteados"));
    for (QRadioButton* b : {rbtTodos, rbtSoloPunteados, rbtNoPunteados}) {
        lv->addWidget(b);
        // A change of choice emits toggled twice, once for the button going off and once for the
        // one going on. Acting only on the latter gives one call for each change.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rbtTodosClick();
        });
    }
    root->addWidget(ver);

    auto* orden = new QGroupBox(QStringLiteral("Orden"), ClientArea());
    auto* lo = new QVBoxLayout(orden);
    rbtPorFecha = OpcionPunteo(orden, "rbtPorFecha", QStringLiteral("por Fecha"));
    rbtPorDocumento = OpcionPunteo(orden, "rbtPorDocumento", QStringLiteral("por Documento"));
    rbtPorImporte = OpcionPunteo(orden, "rbtPorImporte", QStringLiteral("por Importe"));
    for (QRadioButton* b : {rbtPorFecha, rbtPorDocumento, rbtPorImporte}) {
        lo->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rbtPorFechaClick();
        });
    }
    root->addWidget(orden);

    // The two blocks of totals: counts and amounts of each side, then the
    // balance.
    const auto totales = [this, root](const QString& titulo, QLabel*& dc, QLabel*& di, QLabel*& hc, QLabel*& hi, QLabel*& s,
                                      const char* n1, const char* n2, const char* n3, const char* n4, const char* n5) {
        // The label pointers come in by reference, so each call fills the panel's own members.
        // Counts go in column 1 and amounts in column 2, which takes the spare width; the balance
        // has no count and leaves its column 1 empty.
        auto* g = new QGroupBox(titulo, ClientArea());
        auto* l = new QGridLayout(g);
        dc = ValorPunteo(g, n1);
        di = ValorPunteo(g, n2);
        hc = ValorPunteo(g, n3);
        hi = ValorPunteo(g, n4);
        s = ValorPunteo(g, n5);
        l->addWidget(new QLabel(QStringLiteral("Debe"), g), 0, 0);
        l->addWidget(dc, 0, 1);
        l->addWidget(di, 0, 2);
        l->addWidget(new QLabel(QStringLiteral("Haber"), g), 1, 0);
        l->addWidget(hc, 1, 1);
        l->addWidget(hi, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("Saldo"), g), 2, 0);
        l->addWidget(s, 2, 2);
        l->setColumnStretch(2, 1);
        root->addWidget(g);
    };
    totales(QStringLiteral("Punteados"), lblDebeCount, lblDebeImporte, lblHaberCount, lblHaberImporte, lblSaldo, "lblDebeCount",
            "lblDebeImporte", "lblHaberCount", "lblHaberImporte", "lblSaldo");
    totales(QStringLiteral("Sin Puntear"), lblDebeCountNP, lblDebeImporteNP, lblHaberCountNP, lblHaberImporteNP, lblSaldoNP,
            "lblDebeCountNP", "lblDebeImporteNP", "lblHaberCountNP", "lblHaberImporteNP", "lblSaldoNP");
    root->addStretch(1);

    // The menu belongs to the panel but to no layout; it appears only when Button1Click pops it
    // up.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ConciliacinAutomtica1 = PopupMenu1->addAction(QStringLiteral("Conciliar Automáticamente por Documento"));
    ConciliacinAutomtica1->setObjectName(QStringLiteral("ConciliacinAutomtica1"));
    PopupMenu1->addSeparator();
    Punteartodos1 = PopupMenu1->addAction(QStringLiteral("Puntear Todos hasta Fecha"));
    Punteartodos1->setObjectName(QStringLiteral("Punteartodos1"));
    DespuntearTodos1 = PopupMenu1->addAction(QStringLiteral("Despuntear todos hasta Fecha"));
    DespuntearTodos1->setObjectName(QStringLiteral("DespuntearTodos1"));
    connect(ConciliacinAutomtica1, &QAction::triggered, this, [this] { ConciliacinAutomtica1Click(); });
    connect(Punteartodos1, &QAction::triggered, this, [this] { Punteartodos1Click(); });
    connect(DespuntearTodos1, &QAction::triggered, this, [this] { DespuntearTodos1Click(); });

    auto* botones = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Conciliar"), ClientArea());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    sbtTerminar = new QPushButton(QStringLiteral("Terminar"), ClientArea());
    sbtTerminar->setObjectName(QStringLiteral("sbtTerminar"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(sbtTerminar, &QPushButton::clicked, this, [this] { sbtTerminarClick(); });
    botones->addWidget(SpeedButton1);
    botones->addWidget(sbtTerminar);
    root->addLayout(botones);
}

void TqzZEV531Punteo::AfterShowModule()
{
    // A tool window with the system menu only, then placed by its stored
    // position, or where it opens the first time.
    if (QMdiSubWindow* sub = SubWindow()) {
        sub->setWindowFlags(Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Qt hides a widget when its window flags change, so it has to be shown again.
        sub->show();
    }
    // Asked before the base call, so the answer is what was stored before this showing.
    const bool guardada = !ReadUserString(QStringLiteral("Position"), QString()).isEmpty();
    TkxModuleStoreForm::AfterShowModule();
    // The default place is set after the base has done its part, and only for a user without a
    // stored position, whose own place would otherwise be lost.
    if (QMdiSubWindow* sub = SubWindow(); sub && !guardada) sub->setGeometry(kSitioPunteo);
}

void TqzZEV531Punteo::Mostrar()
{
    // Without a statement there is nothing to show, and the labels keep their text.
    if (!Extracto) return;
    const TTotalesPunteo& t = Extracto->Totales();
    lblDebeCount->setText(CuentaPunteo(t.DebeCount));
    lblHaberCount->setText(CuentaPunteo(t.HaberCount));
    lblDebeImporte->setText(ImportePunteo(t.DebeImporte));
    lblHaberImporte->setText(ImportePunteo(t.HaberImporte));
    lblSaldo->setText(ImportePunteo(t.Saldo()));
    lblDebeCountNP->setText(CuentaPunteo(t.DebeCountNP));
    lblHaberCountNP->setText(CuentaPunteo(t.HaberCountNP));
    lblDebeImporteNP->setText(ImportePunteo(t.DebeImporteNP));
    lblHaberImporteNP->setText(ImportePunteo(t.HaberImporteNP));
    lblSaldoNP->setText(ImportePunteo(t.SaldoNP()));
    // From here to the end of the method the radio handlers return at once. Otherwise setChecked
    // would send the filter and the order back to Extracto as if the user had chosen them. The
    // small struct clears the flag on leaving the scope, also when an exception ends the method.
    m_fijando = true;
    struct TFin {
        bool& b;
        ~TFin() { b = false; }
    } fin{m_fijando};
    // The position in each list is the number Extracto uses, so both lists must keep the order of
    // the numbers sent by rbtTodosClick and rbtPorFechaClick.
    const QList<QRadioButton*> ver = {rbtTodos, rbtSoloPunteados, rbtNoPunteados};
    const QList<QRadioButton*> orden = {rbtPorFecha, rbtPorDocumento, rbtPorImporte};
    // A number outside the list falls back to the first button, so one is checked in any case.
    ver.value(Extracto->FiltroPunteo(), rbtTodos)->setChecked(true);
    orden.value(Extracto->OrdenLineas(), rbtPorFecha)->setChecked(true);
}

// Serves the three buttons of its group: ticked lines give 1, unticked ones 2, and anything else
// 0.
void TqzZEV531Punteo::rbtTodosClick()
{
    if (m_fijando || !Extracto) return;
    Extracto->SetFiltroPunteo(rbtSoloPunteados->isChecked() ? 1 : rbtNoPunteados->isChecked() ? 2 : 0);
}

void TqzZEV531Punteo::rbtPorFechaClick()
{
    // The same guard as for the filter; the numbers are 1 for document, 2 for amount and 0 for
    // date.
    if (m_fijando || !Extracto) return;
    Extracto->SetOrdenLineas(rbtPorDocumento->isChecked() ? 1 : rbtPorImporte->isChecked() ? 2 : 0);
}

void TqzZEV531Punteo::Button1Click()
{
    // The menu just below the button.
    PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height())));
}

void TqzZEV531Punteo::ConciliacinAutomtica1Click()
{
    Extracto->ConciliarPorDocumento();
    // The ticks may have changed, so the totals are read again.
    Mostrar();
}

void TqzZEV531Punteo::Punteartodos1Click()
{
    Extracto->PuntearHastaFecha(true);
    Mostrar();
}

void TqzZEV531Punteo::DespuntearTodos1Click()
{
    Extracto->PuntearHastaFecha(false);
    Mostrar();
}

// Goes through close, so the button and the window's own close box take the same path in
// closeEvent.
void TqzZEV531Punteo::sbtTerminarClick() { close(); }

void TqzZEV531Punteo::closeEvent(QCloseEvent* event)
{
    // The base decides first whether the window may close. If it refuses, the panel stays open,
    // AlCerrar is kept for the next attempt and ticking is not ended.
    TkxModuleStoreForm::closeEvent(event);
    if (!event->isAccepted()) return;
    // Once: the statement switches ticking off.
    if (auto fin = std::exchange(AlCerrar, nullptr)) fin();
}

} // namespace accounting
