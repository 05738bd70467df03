// "Puntear Extracto": the small tool window beside the statement while
// ticking is on. It shows the ticked and unticked totals of the account
// (TpcExtracto::Totales), switches the statement's view filter ("Ver") and
// order ("Orden"), and offers the reconciliation tools under "Conciliar".
// "Terminar" or closing it switches ticking off in the statement. Its
// position is stored per user.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace accounting {

class TpcExtracto;

class TqzZEV531Punteo : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TqzZEV531Punteo(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV531Punteo() override;

    void mfOnCreate() override;
    void AfterShowModule() override;

    // The statement's rules (set by the statement before showing).
    TpcExtracto* Extracto = nullptr;
    // Told when the panel closes (the statement switches ticking off).
    std::function<void()> AlCerrar;

    // Shows the totals and sets "Ver" and "Orden" to the statement's
    // filter and order without acting on them.
    void Mostrar();

    // The form's handlers.
    void rbtTodosClick();
    void rbtPorFechaClick();
    void Button1Click();
    void ConciliacinAutomtica1Click();
    void Punteartodos1Click();
    void DespuntearTodos1Click();
    void sbtTerminarClick();

    QRadioButton* rbtTodos = nullptr;
    QRadioButton* rbtSoloPunteados = nullptr;
    QRadioButton* rbtNoPunteados = nullptr;
    QRadioButton* rbtPorFecha = nullptr;
    QRadioButton* rbtPorDocumento = nullptr;
    QRadioButton* rbtPorImporte = nullptr;
    QLabel* lblDebeCount = nullptr;
    QLabel* lblHaberCount = nullptr;
    QLabel* lblDebeImporte = nullptr;
    QLabel* lblHaberImporte = nullptr;
    QLabel* lblSaldo = nullptr;
    QLabel* lblDebeCountNP = nullptr;
    QLabel* lblHaberCountNP = nullptr;
    QLabel* lblDebeImporteNP = nullptr;
    QLabel* lblHaberImporteNP = nullptr;
    QLabel* lblSaldoNP = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* sbtTerminar = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* ConciliacinAutomtica1 = nullptr;
    QAction* Punteartodos1 = nullptr;
    QAction* DespuntearTodos1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps the radio buttons from acting while the panel sets them.
    bool m_fijando = false;
};

} // namespace accounting
