/*
 * Wipes a company's movements from a small form, after the database password has been typed and
 * two questions answered. mfOnCreate builds the controls and a connection that is still closed;
 * btnBorrarClick opens it, asks the questions and hands over to DeleteMovements, which leaves the
 * work to the function of the same name in namespace app. The combo's index serves as the series
 * number all the way through. A failed connection or an answer of no returns with the window still
 * open, so the user can try again.
 */
#include "app/ui/qzGN903.h"

#include "app/pcSesiones.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// Defined here because the header only forward-declares TkxConnection, and unique_ptr needs the
// complete type to delete it.
TqzGN903::~TqzGN903() = default;

void TqzGN903::mfOnCreate()
{
    SetTitle(QStringLiteral("Puesta a cero"));
    auto* panel = new QVBoxLayout(ClientArea());
    lblExplicacion = new QLabel(
        QStringLiteral("Esta es una opción a utilizar en la puesta en marcha de una empresa. Su misión es borrar todos los "
                       "movimientos y saldos efectuados en la fase de pruebas, con la particularidad de conservar todos los "
                       "datos maestros y parámetros. "),
        ClientArea());
    lblExplicacion->setWordWrap(true);
    panel->addWidget(lblExplicacion);
    lblAdvertencia = new QLabel(
        QStringLiteral("ADVERTENCIA: Este es un proceso de borrado, todos los movimientos, serán destruidos sin posibilidad "
                       "de recuperación. Recomendamos que se haga una copia de seguridad antes de empezar."),
        ClientArea());
    lblAdvertencia->setWordWrap(true);
    QFont bold = lblAdvertencia->font();
    bold.setBold(true);
    lblAdvertencia->setFont(bold);
    panel->addWidget(lblAdvertencia);
    panel->addWidget(new QLabel(QStringLiteral("Série a Borrar:"), ClientArea()));
    cmbSerie = new QComboBox(ClientArea());
    cmbSerie->setObjectName(QStringLiteral("cmbSerie"));
    cmbSerie->addItem(QStringLiteral("Todas"));
    for (char c = 'A'; c <= 'Z'; ++c) cmbSerie->addItem(QString(QChar::fromLatin1(c)));
    // No series is chosen at the start, so the user has to pick one before the button is enabled.
    // The index is later passed on as it is: "Todas" gives 0, 'A' gives 1 and 'Z' gives 26.
    cmbSerie->setCurrentIndex(-1);
    panel->addWidget(cmbSerie);
    panel->addWidget(new QLabel(QStringLiteral("Contraseña Servidor Base Datos:"), ClientArea()));
    edtClau = new QLineEdit(ClientArea());
    edtClau->setObjectName(QStringLiteral("edtClau"));
    edtClau->setEchoMode(QLineEdit::Password);
    panel->addWidget(edtClau);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnBorrar = new QPushButton(QStringLiteral("BORRAR"), ClientArea());
    btnBorrar->setObjectName(QStringLiteral("btnBorrar"));
    btnBorrar->setEnabled(false);
    row->addWidget(btnBorrar);
    panel->addLayout(row);
    panel->addStretch();
    connect(cmbSerie, &QComboBox::currentIndexChanged, this, [this](int index) { btnBorrar->setEnabled(index >= 0); });
    connect(btnBorrar, &QPushButton::clicked, this, [this] { btnBorrarClick(); });

    // A connection of its own on the program's server, database and user,
    // whose password is the one typed; statements without time-out.
    m_connection = std::make_unique<TkxConnection>();
    m_connection->SetCommandTimeout(0);
    // The password is read from the edit at the moment of connecting, so a corrected one counts at
    // the next click without building the connection again.
    m_connection->OnWillConnect = [this](QString& password) { password = edtClau->text(); };
}

void TqzGN903::btnBorrarClick()
{
    const int series = cmbSerie->currentIndex();
    if (series < 0) return;
    // A connection left open by an earlier click, for instance after a question answered with no,
    // is closed first; otherwise the password typed now would not be tested.
    m_connection->Close();
    try {
        m_connection->Open();
    } catch (const EkxBase&) {
        // The failure is not reported here: the connection is closed and the GetConnected test
        // below gives the one message for it.
        m_connection->Close();
    }
    if (!m_connection->GetConnected()) {
        ShowMessageKind(QStringLiteral("Error de conexión con el Servidor. Asegurese de que la contraseña que ha escrito "
                                       "sea correcta?"),
                        QString(), TMsgDlgType::mtInformation);
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("¿Ha efectuado una copia de seguridad?"))) return;
    const QString question = series == 0 ? QStringLiteral("¿Borrar todos los momimientos?")
                                         : QStringLiteral("¿Borrar todos los momimientos de la Serie: ") +
                                               cmbSerie->itemText(series) + u'?';
    if (!ConfirmYesNo(question)) return;
    DeleteMovements(series);
    ShowMessageKind(QStringLiteral("Proceso Finalizado."), QString(), TMsgDlgType::mtInformation);
    close();
}

void TqzGN903::DeleteMovements(int series)
{
    TkxHourglass hourglass;
    // The app:: prefix is needed because this method's own name hides the free function with the
    // same name.
    app::DeleteMovements(
        *m_connection, CurrentCompany(), series,
        [](const QString& table) { ModuleStatusBar().SetText(QStringLiteral("Borrando movimientos de la tabla:") + table); },
        [](const QString& command, const QString& message) {
            ShowError(QStringLiteral("Error: ") + command + QStringLiteral(". ") + message);
        });
    ModuleStatusBar().SetText(QString());
}

} // namespace app
