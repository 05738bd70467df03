// The components that call the stock and kit procedures by name (the stock
// ones are in spStock.h), and the kit cost procedures, C++ functions run
// through TkxDBStoredProc like
// the server procedures they stand for, and the components that call them:
// - "GetCosteActualConjunto" (@Empresa, @Conjunto; out @Coste): the current
//   cost of a kit made from its components;
// - "RecalcularCosteConjuntosDelElemento" (@Empresa, @Elemento): writes that
//   cost into TCCosteEstandard of every kit that holds the element, directly
//   or through sub-kits, innermost first.
//
// The cost of a kit is the sum over its lines, those marked NoIncluirEnCoste
// left out, of Cantidad × the component's cost: a component that is a kit
// counts with its own kit cost (to any depth), any other with its net cost
// (CosteNetoProducto). The net cost, not the last cost: the kit windows set
// a kit's standard cost to the sum of quantity × component net cost of its
// lines, and the cost breakdown compares the kit's own net cost with that
// same sum; the last cost is only their second comparison. Both walks go
// through the kit structure (TKitStructure), which enters no kit twice on
// one path: a kit met again inside itself (a cycle in the data) counts with
// its net cost as it stands and is not entered.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

#include <memory>

class TkxConnection;
class TkxDBStoredProc;

namespace stock {

// The current cost of the kit (0 for a product without lines).
double CosteActualConjunto(TkxConnection& connection, int empresa, const QString& conjunto);
// The kits that hold the element, directly or through sub-kits, each after
// the kits it holds (innermost first).
QStringList ConjuntosDelElemento(TkxConnection& connection, int empresa, const QString& elemento);
// Writes the current cost of each of those kits into its TCCosteEstandard
// through the product record (its stamps and checks hold).
void RecalcularCosteConjuntosDelElemento(TkxConnection& connection, int empresa, const QString& elemento);

// Registers both procedures (once; the library's registration does it).
void RegisterKitProcedures();

// Runs "GetCosteActualConjunto" for Empresa and Conjunto: Coste is 0, then
// the procedure's cost cleared of floating-point noise. Without a connection
// it runs on the program's shared one. Always true.
class TspGetCosteActualConjunto : public QObject {
public:
    explicit TspGetCosteActualConjunto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Execute();
    int Empresa = 0;
    QString Conjunto;
    double Coste = 0;

private:
    TkxConnection* m_connection;
};

// Runs "RecalcularCosteConjuntosDelElemento" for Empresa and Elemento.
// Without a connection it runs on the program's shared one. Always true.
class TspRecalcularCosteConjuntosDelElemento : public QObject {
public:
    explicit TspRecalcularCosteConjuntosDelElemento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Execute();
    int Empresa = 0;
    QString Elemento;

private:
    TkxConnection* m_connection;
};

// The sale cost of a product in a warehouse ("GetCosteVenta"): the
// average cost there when it is not 0, else the product's last cost, each
// as an absolute value; 0 for an unknown product. Without a connection it
// runs on the program's shared one.
// The sale cost of "GetCosteVenta"'s two figures: the average cost when it
// is not 0, else the last cost, each as an absolute value.
Money CosteVenta(double costeMedio, const Money& ultimoCoste);

class TspGetCosteVenta : public QObject {
public:
    explicit TspGetCosteVenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TspGetCosteVenta() override;
    Money Execute(int empresa, const QString& producto, const QString& almacen);

private:
    TkxDBStoredProc* m_proc;
};

// The stock and cost recalculation of a company, of every movement
// ("RecalcularGrupoStocksYCostes") or of those marked Recalcular
// ("RecalcularGrupoStocksYCostesPdtes"), with no time limit. Without a
// connection each works on one of its own, outside the caller's
// transaction. Always true.
class TspRecalcularStocksYCostes : public QObject {
public:
    explicit TspRecalcularStocksYCostes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TspRecalcularStocksYCostes() override;
    bool Execute();
    int Empresa = 0;
    TkxConnection* Connection() const { return m_connection; }

protected:
    TspRecalcularStocksYCostes(QObject* owner, TkxConnection* connection, const QString& procedure);

private:
    TkxConnection* m_connection;
    QString m_procedure;
};

class TspRecalcularStocksYCostesPdtes : public TspRecalcularStocksYCostes {
public:
    explicit TspRecalcularStocksYCostesPdtes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// The stock units of one unit of measure of a product
// ("GetProductoUnidadesPorMedida"); 0 when the product has no such unit.
// Without a connection it works on one of its own.
class TspGetUnidadesPorMedida : public QObject {
public:
    explicit TspGetUnidadesPorMedida(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TspGetUnidadesPorMedida() override;
    Money Execute(int empresa, const QString& producto, const QString& unidadMedida);
    TkxConnection* Connection() const { return m_connection; }

private:
    TkxConnection* m_connection;
    TkxDBStoredProc* m_proc;
};

// A procedure call on the connection (the program's shared one when none
// is given) whose owner, the production order rules, names the procedure,
// adds its parameters and runs it.
class TspCambiarEstadoOP : public QObject {
public:
    explicit TspCambiarEstadoOP(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TspCambiarEstadoOP() override;
    TkxDBStoredProc& Proc() const { return *m_proc; }

private:
    TkxDBStoredProc* m_proc;
};

} // namespace stock
