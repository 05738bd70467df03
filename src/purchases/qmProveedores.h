// Small queries that read single facts about a supplier of the open company
// without opening the suppliers' data component: the supplier's name, and
// the print format, e-mail addresses and language of a document sent to
// him.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace purchases {

// The name of a supplier. Without a connection it makes one of its own.
class TqzGetNombreProveedor : public QObject {
public:
    explicit TqzGetNombreProveedor(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetNombreProveedor() override;

    // False when the supplier does not exist in the current company (the
    // name is then empty); true and the name otherwise.
    bool Execute(const QString& supplier);
    const QString& Nombre() const { return m_nombre; }
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
    QString m_nombre;
};

// Print format, e-mail addresses and language for a document sent to a
// supplier. Without a connection it uses the program's shared one.
class TqzGetFormatoDocumento : public QObject {
public:
    explicit TqzGetFormatoDocumento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetFormatoDocumento() override;

    // The format becomes the default print format of the series; false when
    // the supplier does not exist (the other results stay as they were);
    // else true, the format the supplier's own when he has one, and his
    // e-mail addresses and language, trimmed.
    bool Execute(int series, const QString& supplier);
    const QString& Formato() const { return m_formato; }
    const QString& Email1() const { return m_email1; }
    const QString& Email2() const { return m_email2; }
    const QString& Idioma() const { return m_idioma; }
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
    QString m_formato, m_email1, m_email2, m_idioma;
};

} // namespace purchases
