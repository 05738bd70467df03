/*
 * Splits an amount to collect over a few payment lines and works out what is handed over, pending
 * and due as change. mfOnCreate builds the widgets, Inicializar loads the methods and the amount,
 * and typing in a box runs Actualizar. The totals are not stored: they are recomputed from the box
 * texts, where index i means the same line in m_formas, m_nombres and m_importes. Aceptar closes
 * the form only when PuedeAceptar agrees, and Pagos gives the lines with the change taken out.
 */
#include "portfolio/ui/qzTP304.h"

#include "framework/data/kxMessages.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace portfolio {

namespace {

constexpr int kDecimales = 2;

// The amount with the sign of the amount to collect: what the comparisons
// below work on, so that a refund (a negative amount) reads like a sale.
Money ConSigno(Money valor, Money referencia) { return referencia < Money() ? -valor : valor; }

QFont Letra(int puntos, bool negrita)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(puntos);
    font.setBold(negrita);
    return font;
}

QLabel* EtiquetaImporte(QWidget* parent, const QString& name, int puntos)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(Letra(puntos, true));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(180);
    return label;
}

} // namespace

TqzTP304::TqzTP304(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded) {}

TqzTP304::~TqzTP304() = default;

void TqzTP304::mfOnCreate()
{
    SetTitle(QStringLiteral("Caja"));
    AuditOnShow = false;

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* cabecera = new QHBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("Importe a Cobrar"), ClientArea());
    titulo->setFont(Letra(14, true));
    m_lblImporte = EtiquetaImporte(ClientArea(), QStringLiteral("lblImporte"), 20);
    cabecera->addWidget(titulo);
    cabecera->addStretch(1);
    cabecera->addWidget(m_lblImporte);
    layout->addLayout(cabecera);

    auto* linea = new QFrame(ClientArea());
    linea->setFrameShape(QFrame::HLine);
    layout->addWidget(linea);

    auto* rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(16);
    for (int i = 0; i < kLineas; ++i) {
        auto* nombre = new QLabel(ClientArea());
        nombre->setObjectName(QStringLiteral("lblFormaPago%1").arg(i + 1));
        nombre->setFont(Letra(12, false));
        auto* edit = new QLineEdit(ClientArea());
        edit->setObjectName(QStringLiteral("edtImporte%1").arg(i + 1));
        edit->setFont(Letra(14, false));
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(180);
        connect(edit, &QLineEdit::textChanged, this, [this] { Actualizar(); });
        // Rewrites the text in the normal format once editing ends, not on each keystroke, which
        // would disturb the typing. A blank box stays blank.
        connect(edit, &QLineEdit::editingFinished, this, [this, i] {
            QLineEdit* e = m_importes.value(i);
            if (e && !e->text().trimmed().isEmpty()) e->setText(ImporteLinea(i).Format(kDecimales));
        });
        rejilla->addWidget(nombre, i, 0);
        rejilla->addWidget(edit, i, 1);
        m_nombres << nombre;
        m_importes << edit;
    }
    layout->addLayout(rejilla);

    auto* linea2 = new QFrame(ClientArea());
    linea2->setFrameShape(QFrame::HLine);
    layout->addWidget(linea2);

    auto* totales = new QGridLayout;
    const auto fila = [&](int row, const QString& texto, QLabel* valor) {
        auto* label = new QLabel(texto, ClientArea());
        label->setFont(Letra(12, false));
        totales->addWidget(label, row, 0);
        totales->addWidget(valor, row, 1);
    };
    m_lblEntregado = EtiquetaImporte(ClientArea(), QStringLiteral("lblEntregado"), 12);
    m_lblPendiente = EtiquetaImporte(ClientArea(), QStringLiteral("lblPendiente"), 12);
    m_lblCambio = EtiquetaImporte(ClientArea(), QStringLiteral("lblCambio"), 20);
    fila(0, QStringLiteral("Entregado"), m_lblEntregado);
    fila(1, QStringLiteral("Pendiente"), m_lblPendiente);
    fila(2, QStringLiteral("Cambio"), m_lblCambio);
    layout->addLayout(totales);
    layout->addStretch(1);

    auto* botones = new QHBoxLayout;
    m_aceptar = new QPushButton(QStringLiteral("Aceptar"), ClientArea());
    m_aceptar->setObjectName(QStringLiteral("btnAceptar"));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), ClientArea());
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {m_aceptar, m_cancelar}) {
        b->setFont(Letra(12, true));
        b->setMinimumSize(120, 36);
        b->setAutoDefault(false);
    }
    connect(m_aceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    botones->addStretch(1);
    botones->addWidget(m_aceptar);
    botones->addWidget(m_cancelar);
    layout->addLayout(botones);

    resize(460, 430);
    // Comes last because Inicializar writes to the labels, boxes and button made above. The empty
    // list hides the payment lines until real data is given.
    Inicializar(QStringLiteral("Caja"), {}, Money());
}

// Needs the widgets of mfOnCreate. Methods beyond kLineas are dropped, and the first cash method,
// if there is one, is offered the whole amount.
void TqzTP304::Inicializar(const QString& caption, const QList<TFormaPagoCaja>& formas, Money importe)
{
    SetTitle(caption);
    m_formas = formas.mid(0, kLineas);
    m_importe = importe;
    m_lblImporte->setText(importe.Format(kDecimales));
    int efectivo = -1;
    for (int i = 0; i < kLineas; ++i) {
        const bool usada = i < m_formas.size();
        m_nombres[i]->setVisible(usada);
        m_importes[i]->setVisible(usada);
        // Without the block, clearing a box would run Actualizar while later boxes still hold the
        // texts of the previous use.
        m_importes[i]->blockSignals(true);
        m_importes[i]->clear();
        m_importes[i]->blockSignals(false);
        if (!usada) continue;
        m_nombres[i]->setText(m_formas[i].Descripcion.isEmpty() ? m_formas[i].Codigo : m_formas[i].Descripcion);
        if (efectivo < 0 && m_formas[i].Tipo == TTipoFormaPagoCaja::Efectivo) efectivo = i;
    }
    if (efectivo >= 0) {
        m_importes[efectivo]->setText(importe.Format(kDecimales));
        m_importes[efectivo]->selectAll();
        m_importes[efectivo]->setFocus();
    }
    // Needed even though setText above triggers the same update: without a cash method no signal
    // has fired since the boxes were cleared.
    Actualizar();
}

// A blank or unreadable text counts as 0 here; PuedeAceptar is what rejects the unreadable one.
// The bound is m_formas, so unused boxes also give 0.
Money TqzTP304::ImporteLinea(int i) const
{
    if (i < 0 || i >= m_formas.size()) return Money();
    return Money::Parse(m_importes[i]->text()).value_or(Money()).Rounded(kDecimales);
}

// With false it adds up the lines of every type other than cash.
Money TqzTP304::TotalPorTipo(bool efectivo) const
{
    Money total;
    for (int i = 0; i < m_formas.size(); ++i)
        if ((m_formas[i].Tipo == TTipoFormaPagoCaja::Efectivo) == efectivo) total += ImporteLinea(i);
    return total;
}

Money TqzTP304::Entregado() const { return TotalPorTipo(true) + TotalPorTipo(false); }

// Keeps the sign of the amount: for a refund of -50.00 with -20.00 entered, falta is -30.00,
// ConSigno makes it 30.00 for the test, and -30.00 is returned. Overpayment gives 0.
Money TqzTP304::Pendiente() const
{
    const Money falta = m_importe - Entregado();
    return ConSigno(falta, m_importe) > Money() ? falta : Money();
}

Money TqzTP304::Cambio() const
{
    // Only cash gives change, and never more than the cash handed over.
    const Money exceso = Entregado() - m_importe;
    const Money efectivo = TotalPorTipo(true);
    if (ConSigno(exceso, m_importe) <= Money() || ConSigno(efectivo, m_importe) <= Money()) return Money();
    // For 100.00, a card line of 60.00 and cash of 50.00 exceed by 10.00, which the cash covers,
    // so the change is 10.00. A card line of 120.00 and cash of 10.00 exceed by 20.00, more than
    // the cash, so the result is 0.
    return ConSigno(exceso, m_importe) <= ConSigno(efectivo, m_importe) ? exceso : Money();
}

// Blank lines are allowed, but a text that does not parse or a line whose sign opposes the amount
// is refused. The total must then match exactly or exceed it by an amount that can be given as
// change; an excess by card alone is refused because Cambio is 0.
bool TqzTP304::PuedeAceptar() const
{
    for (int i = 0; i < m_formas.size(); ++i) {
        const QString texto = m_importes[i]->text().trimmed();
        if (!texto.isEmpty() && !Money::Parse(texto)) return false;
        if (ConSigno(ImporteLinea(i), m_importe) < Money()) return false;
    }
    const Money entregado = Entregado();
    return entregado == m_importe || !Cambio().IsZero();
}

void TqzTP304::Aceptar()
{
    // Repeats the test behind the button's enabled state, so a call from elsewhere cannot close
    // the form with amounts that do not add up.
    if (!PuedeAceptar()) return;
    SetModalResult(mrOk);
}

// Returns the lines in the order of m_formas, zero amounts included, padded with empty entries up
// to kLineas. The padding has to follow the change loop, which uses the same index on m_formas.
QList<TcxRegistroCajaPago> TqzTP304::Pagos() const
{
    QList<TcxRegistroCajaPago> pagos;
    Money cambio = Cambio();
    for (int i = 0; i < m_formas.size(); ++i) pagos << TcxRegistroCajaPago{m_formas[i].Codigo, ImporteLinea(i)};
    // The change comes out of the cash lines, the last first.
    for (int i = static_cast<int>(pagos.size()) - 1; i >= 0 && !cambio.IsZero(); --i) {
        if (m_formas[i].Tipo != TTipoFormaPagoCaja::Efectivo) continue;
        // Takes the smaller of the line and the remaining change, compared by sign so that refunds
        // work too. For 40.00 with cash lines of 50.00 and 10.00 the change is 20.00: the last
        // line drops to 0, the first to 40.00, and the sum is again 40.00.
        const Money quitado = ConSigno(pagos[i].Importe, m_importe) < ConSigno(cambio, m_importe) ? pagos[i].Importe : cambio;
        pagos[i].Importe -= quitado;
        cambio -= quitado;
    }
    while (pagos.size() < kLineas) pagos << TcxRegistroCajaPago{};
    return pagos;
}

// Runs on every text change, so the button follows the amounts as they are typed.
void TqzTP304::Actualizar()
{
    m_lblEntregado->setText(Entregado().Format(kDecimales));
    m_lblPendiente->setText(Pendiente().Format(kDecimales));
    m_lblCambio->setText(Cambio().Format(kDecimales));
    m_aceptar->setEnabled(PuedeAceptar());
}

} // namespace portfolio
