// The small customer lookups that document windows, printing and the
// calculated fields of grids run once per row: a customer's name, a
// customer category's description, and the print settings of a customer's
// documents. Each prepares its query once and runs it again for every key
// in the current company (RerunQuery). "Not found" is false or an empty
// text, never an error. Without a connection a lookup makes one of its own.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace sales {

// What the lookups share: their query, and how it runs.
class TqzClienteLookup : public QObject {
public:
    TkxQuery* Query() const { return m_query; }

protected:
    TqzClienteLookup(QObject* owner, TkxConnection* connection, const QString& sql);
    ~TqzClienteLookup() override;
    // Sets the current company and the key parameter, runs the query again
    // and says whether a row came back.
    bool Run(const char* parameter, const QString& value);
    QString Text(const char* name) const;

    TkxQuery* m_query;
};

class TqzGetNombreCliente : public TqzClienteLookup {
public:
    explicit TqzGetNombreCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Execute(int cliente);
    const QString& Nombre() const { return m_nombre; }

private:
    QString m_nombre;
};

class TqzGetDescripcionCategoriaCliente : public TqzClienteLookup {
public:
    explicit TqzGetDescripcionCategoriaCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // An empty category gives an empty text without a query.
    void Execute(const QString& categoria, QString& descripcion);
};

// The print format, copies, addresses and language of a customer's
// documents: the customer's format, else the series' (GetSeriesDocumentFormat).
class TqzGetFormatoDocumento : public TqzClienteLookup {
public:
    explicit TqzGetFormatoDocumento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    bool Execute(int serie, int cliente);
    const QString& Formato() const { return m_formato; }
    int CopiasFra() const { return m_copiasFra; }
    int CopiasAlb() const { return m_copiasAlb; }
    const QString& EMail1() const { return m_email1; }
    const QString& EMail2() const { return m_email2; }
    const QString& Idioma() const { return m_idioma; }

private:
    QString m_formato, m_email1, m_email2, m_idioma;
    int m_copiasFra = 0, m_copiasAlb = 0;
};

} // namespace sales
