// The supplier explorer's figures: for one supplier, one document number or
// both, what is open and what has happened with the supplier across
// purchasing, accounting and payables (pending orders, delivery notes to
// invoice, invoices, the ledger balance or entries, pending bills and
// credit notes; with a document number also the filed orders and notes),
// each row a count, an amount in the company currency and the latest date;
// and, for each row, the window that lists its records with the same
// filters.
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

namespace purchases {

class TdcProveedores;

inline constexpr const char* kExploradorProveedoresSinFiltros = "Debe rellenar al menos uno de los Filtros";
inline constexpr const char* kExploradorProveedoresSinPermisoContable =
    "No tiene permisos para acceder a este modulo. Para acceder a este módulo este usuario tiene que tener permisos "
    "para entrar en Contable-Histórico-Extracto";

// The row kinds.
enum TFilaExploradorProveedor : int {
    kExpCompras = 10,
    kExpAlbaranesHistorico = 11,
    kExpPedidosPdtes = 31,
    kExpPedidosHistorico = 32,
    kExpAlbaranesPdtes = 41,
    kExpFacturasNeto = 51,
    kExpFacturasTotal = 52,
    kExpContabilidad = 60,
    kExpApuntes = 61,
    kExpCartera = 70,
    kExpEfectosPdtes = 71,
    kExpAbonosPdtes = 73,
};

struct TFiltrosExploradorProveedor {
    QString Proveedor;
    QString Documento;
};

struct TFilaExploradorProveedores {
    int Codigo = 0;
    QString Descripcion;
    qint64 Registros = 0;
    Money Importe;
    QDateTime Fecha;
};

enum class TColorExploradorProveedores { Normal, Gris, Rojo };

// The window behind a row: its class and its preset filters (table, field,
// text in the user filter syntax), or a link value; the supplier history
// takes the supplier and the document instead (Historico).
struct TAperturaExploradorProveedores {
    struct TFiltro {
        QString Tabla, Campo, Expresion;
    };
    QString Modulo;
    QList<TFiltro> Filtros;
    QString Valor;
    bool Historico = false;
    QString Proveedor, Documento;
};

class TExploradorProveedores : public QObject {
public:
    // Without a connection the statements use the program's shared one.
    explicit TExploradorProveedores(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Fills the rows for the filters (trimmed); stops with
    // kExploradorProveedoresSinFiltros when both are empty and with the
    // framework's not-found error for a supplier that is not one.
    void Ejecutar(const TFiltrosExploradorProveedor& filtros);

    const QList<TFilaExploradorProveedores>& Filas() const { return m_filas; }
    const TFilaExploradorProveedores* Fila(int codigo) const;
    // The filters of the last run, trimmed.
    const TFiltrosExploradorProveedor& Filtros() const { return m_filtros; }
    // The supplier's name and ledger account after a run with a supplier.
    const QString& NombreProveedor() const { return m_nombre; }
    const QString& Cuenta() const { return m_cuenta; }
    // "No se ha definido el Origen: " + kind, for each figure of a kind
    // without a row.
    const QStringList& Avisos() const { return m_avisos; }

    // Detail rows without figures grey; pending bills red when their latest
    // invoice date is more than diasCirculante days before today.
    static TColorExploradorProveedores Color(const TFilaExploradorProveedores& fila, const QDate& hoy, int diasCirculante);

    // The window of a row after the last run; nothing for headings, blank
    // rows and rows of no window. `moduloPermitido` tells whether the user
    // may open a module code: the ledger row asks for "ZEV531" and, refused,
    // stops with kExploradorProveedoresSinPermisoContable.
    std::optional<TAperturaExploradorProveedores> Apertura(int codigo,
                                                           const std::function<bool(const QString&)>& moduloPermitido) const;

private:
    struct TConsulta;
    void Sumar(int codigo, qint64 registros, Money importe, const QDateTime& fecha);
    void SumarAlbaranesPdtes(TConsulta& c);
    void SumarContabilidad(TConsulta& c);
    void SumarPedidos(TConsulta& c);
    void SumarFacturas(TConsulta& c);
    void SumarAlbaranesHistorico(TConsulta& c);
    void SumarEfectos(TConsulta& c);

    TkxConnection* m_connection;
    TkxQuery* m_query;
    TdcProveedores* m_proveedores;
    TFiltrosExploradorProveedor m_filtros;
    QList<TFilaExploradorProveedores> m_filas;
    QStringList m_avisos;
    QString m_nombre;
    QString m_cuenta;
};

} // namespace purchases
