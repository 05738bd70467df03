// The receipt on account as the bills' library shows it, on both backends,
// offscreen: the question answered, "Efecto a Cobrar" opens modally on a
// new bill of the customer with the document's data; the amount typed and
// the bill saved, its number is the one the document keeps; an existing
// receipt opens on itself, and deleted there the document forgets it.
#include "accounting/accountingSchema.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "sales/salesContributions.h"
#include "sales/salesSchema.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestMainWindow.h"
#include "treasury/ui/qzCA401.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include <QTimer>

namespace {

class ReciboACuenta : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + accounting::AccountingTables() + sales::SalesTables() + portfolio::PortfolioTables();
    }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &treasury::UiLibrary()}; }
    // The bill window once it shows, given to `act`.
    void EnLaVentana(std::function<void(treasury::TqzCA601*)> act)
    {
        auto* timer = new QTimer(main.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            for (QWidget* top : QApplication::allWidgets())
                if (auto* w = dynamic_cast<treasury::TqzCA601*>(top); w && w->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    act(w);
                    return;
                }
        });
        timer->start();
    }
};

TEST_F(ReciboACuenta, TheNewBillIsTheDocumentsReceiptOnAccount)
{
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable) VALUES (1, 4, 'BAR PEPE', '43000004')"));
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '43000004', 'BAR PEPE', 0)"));
    const sales::TGestionarReciboACuenta& gestionar = sales::GestionarReciboACuentaRegistrado();
    ASSERT_TRUE(gestionar);
    const QDateTime fecha(QDate(2026, 3, 12), QTime(0, 0));
    QString titulo, estado;
    EnLaVentana([&](treasury::TqzCA601* w) {
        titulo = w->Title();
        TField* importe = w->dcEfectos->FieldByName(QStringLiteral("ImportePdte"));
        estado = w->dcEfectos->GetState() == TDataSetState::Insert ? QStringLiteral("nuevo") : QStringLiteral("otro");
        if (estado == QStringLiteral("nuevo")) {
            importe->SetAsString(QStringLiteral("80"));
            w->dcEfectos->Post();
        }
        w->close();
    });
    int numero = 0;
    {
        TkxScriptedQuestions preguntas;
        numero = gestionar({Variant(QStringLiteral("Albarán")), Variant(0), Variant(QStringLiteral("43000004")), Variant(4), Variant(fecha),
                            Variant(QStringLiteral("A-21"))});
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked.first().Message, QStringLiteral("¿Desea crear un Recibo a Cuenta?"));
    }
    FlushDeletes();
    EXPECT_EQ(titulo, QStringLiteral("Efecto a Cobrar"));
    EXPECT_EQ(estado, QStringLiteral("nuevo"));
    ASSERT_GT(numero, 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cartera, ClienteProveedor, Cuenta, Nombre, NumeroVto, Documento, Situacion, Comentario, "
                                  "ImportePdte FROM Efectos WHERE Numero = %1")
                       .arg(numero)),
              QStringList{QStringLiteral("0|4|43000004|BAR PEPE|1|A-21|3|Importe a Cuenta del Albarán: A-21|80")});

    // Opened again: on itself, with no question; deleted there, forgotten.
    int mostrado = 0;
    EnLaVentana([&](treasury::TqzCA601* w) {
        mostrado = w->dcEfectos->FieldByName(QStringLiteral("Numero"))->AsInteger();
        w->dcEfectos->Delete();
        w->close();
    });
    TkxScriptedQuestions preguntas;
    EXPECT_EQ(gestionar({Variant(QStringLiteral("Albarán")), Variant(numero), Variant(QStringLiteral("43000004")), Variant(4), Variant(fecha),
                         Variant(QStringLiteral("A-21"))}),
              0);
    FlushDeletes();
    EXPECT_EQ(mostrado, numero);
    EXPECT_TRUE(preguntas.Asked.isEmpty());
}

} // namespace
