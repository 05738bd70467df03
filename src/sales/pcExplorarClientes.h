// The customer explorer's figures: for one customer, one document number or
// one project, a summary of everything the company has with it (pending and
// historical sales documents, invoices, the ledger balance, open bills,
// available credit, and what the areas above contribute: CRM, workshop,
// rentals), each row a count, an amount and the latest date; and, for each
// row, the list window that shows its documents with the same filters.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TkxConnection;
class TkxQuery;

namespace sales {

class TdcClientes;
class TcCreditoDisponibleCliente;

inline constexpr const char* kExploradorSinFiltros = "Debe rellenar al menos uno de los Filtros";
inline constexpr const char* kExploradorSinPermisoContable =
    "No tiene permisos para acceder a este modulo. Para acceder a este módulo este usuario tiene que tener permisos "
    "para entrar en Contable-Histórico-Extracto";

// The three filters, their surrounding blanks removed.
struct TFiltrosExplorador {
    QString Cliente;
    QString Documento;
    QString Proyecto;
};

struct TFilaExplorador {
    TFilaExplorador(int codigo = 0, QString descripcion = QString())
        : Codigo(codigo), Descripcion(std::move(descripcion))
    {
    }
    int Codigo = 0;
    QString Descripcion;
    qint64 Registros = 0;
    Money Importe;
    QDateTime Fecha;
};

// How a row is drawn.
enum class TColorFilaExplorador { Normal, Gris, Rojo, Verde };

// A window to open on a row: its class, its preset filters (table, field,
// expression in the user filter syntax), or a link value instead.
struct TAperturaExplorador {
    struct TFiltro {
        QString Tabla, Campo, Expresion;
    };
    QString Modulo;
    QList<TFiltro> Filtros;
    QString Valor;      // a link value (the account, the customer)
    bool Modal = false; // shown modally and freed
};

// One run as a summary sees it: the filters, the filter lines of its
// statements and the rows it adds to.
class TConsultaExplorador {
public:
    bool ConCliente() const { return !m_filtros.Cliente.isEmpty(); }
    bool ConDocumento() const { return !m_filtros.Documento.isEmpty(); }
    bool ConProyecto() const { return !m_filtros.Proyecto.isEmpty(); }
    const TFiltrosExplorador& Filtros() const { return m_filtros; }
    // The customer's ledger account (empty without a customer).
    const QString& Cuenta() const { return m_cuenta; }

    // The filter lines of a summary over `tabla`: the document column, the
    // project column and the customer column (an empty name: no such
    // line). The customer column holds the customer's code, or its ledger
    // account when `clienteEsCuenta`. A user limited to his own sales
    // agent's customers only reaches those, with or without a customer.
    QStringList Lineas(const QString& tabla, const QString& documento, const QString& proyecto, const QString& cliente,
                       bool clienteEsCuenta = false) const;
    // Runs the statement with the filters bound; `tipos` are the types of
    // its columns. The query stays open until the next one.
    TkxQuery& Abrir(const QStringList& sql, const QList<int>& tipos);
    // A sum of amounts in the SQL of the query's connection.
    QString Suma(const QString& expr) const;
    // Adds to the row of that kind: the count, the amount, the later date.
    void Sumar(int codigo, qint64 registros, Money importe, const QDateTime& fecha);
    // Gives the row of that kind a new text.
    void Renombrar(int codigo, const QString& descripcion);

private:
    friend class TExploradorClientes;
    TFiltrosExplorador m_filtros;
    QString m_documento; // with "*" as "%"
    QString m_proyecto;
    QString m_cuenta;
    TkxQuery* m_query = nullptr;
    QList<TFilaExplorador>* m_filas = nullptr;
    QStringList* m_avisos = nullptr;
};

// What an area above sales adds to the explorer: the figures of its rows,
// and the window of each of its rows (false: not one of its rows).
struct TSumarioExplorador {
    std::function<void(TConsultaExplorador&)> Sumar;
    std::function<bool(int codigo, const TFiltrosExplorador&, TAperturaExplorador&)> Abrir;
};
void RegisterSumarioExplorador(const TSumarioExplorador& sumario);

class TExploradorClientes : public QObject {
public:
    // Without a connection the statements use the program's shared one.
    explicit TExploradorClientes(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Fills the rows; stops with kExploradorSinFiltros without a filter,
    // with the framework's not-found error for an unknown customer, and
    // with "No Tiene Permiso para Ver este Cliente o Prospecto" for a
    // customer of another sales agent when the user is limited to his own.
    void Ejecutar(const TFiltrosExplorador& filtros);

    const QList<TFilaExplorador>& Filas() const { return m_filas; }
    const TFilaExplorador* Fila(int codigo) const;
    // The customer's name after a run with a customer; else empty.
    const QString& NombreCliente() const { return m_nombre; }
    const QString& Cuenta() const { return m_cuenta; }
    // "No se ha definido el Origen: " + kind, for each figure of a row kind
    // the run has not.
    const QStringList& Avisos() const { return m_avisos; }

    static TColorFilaExplorador Color(const TFilaExplorador& fila, const QDate& hoy, int diasCirculante);

    // The window of a row, with the last run's filters; nothing for header
    // and blank rows. `moduloPermitido` tells whether the user may open a
    // module code (the ledger rows ask for "ZEV531": without it they stop
    // with kExploradorSinPermisoContable).
    std::optional<TAperturaExplorador> Apertura(int codigo,
                                                const std::function<bool(const QString&)>& moduloPermitido) const;

private:
    void SumarAlbaranesPdtes(TConsultaExplorador& c);
    void SumarSaldo(TConsultaExplorador& c);
    void SumarDocumentos(TConsultaExplorador& c);
    void SumarFacturas(TConsultaExplorador& c);
    void SumarAlbaranesHistorico(TConsultaExplorador& c);
    void SumarEfectos(TConsultaExplorador& c);
    void SumarCredito(TConsultaExplorador& c);

    TkxConnection* m_connection;
    TkxQuery* m_query;
    TdcClientes* m_clientes;
    TcCreditoDisponibleCliente* m_credito = nullptr;
    TFiltrosExplorador m_filtros;
    QList<TFilaExplorador> m_filas;
    QStringList m_avisos;
    QString m_nombre;
    QString m_cuenta;
    bool m_facturaASiMismo = false;
    Money m_limite;
};

} // namespace sales
