// The kit cost procedures, C++ functions run through TkxDBStoredProc like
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

#include <QObject>
#include <QString>

#include <memory>

class TkxConnection;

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

} // namespace stock
