// Rows read by column name through the connection's prepared statements,
// for a process that reads a few columns of many rows by key and cannot
// afford a data component per row: TFila, a row's values by column name,
// and TLector, one SELECT of named columns of a table under a condition
// with :NAMES. The invoicing of purchase notes reads through them (the
// sales invoicing keeps a copy of its own in puFacturar_p.h that could
// come here).
#pragma once

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class TkxConnection;

namespace documents {

// A row read by name; a column not read raises. Null values read as
// empty, 0 or an invalid date.
class TFila {
public:
    TFila() = default;
    TFila(const QHash<QString, int>* indices, VariantList valores) : m_indices(indices), m_valores(std::move(valores)) {}
    const Variant& V(const char* columna) const
    {
        static const Variant nulo{Variant::NullTag{}};
        if (!m_indices) return nulo;
        const auto it = m_indices->constFind(QString::fromLatin1(columna));
        if (it == m_indices->constEnd()) throw EkxException(QStringLiteral("Columna no leída: ") + QString::fromLatin1(columna));
        return m_valores.at(it.value());
    }
    QString S(const char* c) const { return V(c).IsNull() ? QString() : V(c).ToString(); }
    QString T(const char* c) const { return S(c).trimmed(); }
    int I(const char* c) const { return V(c).IsNull() ? 0 : V(c).ToInt(); }
    Money M(const char* c) const { return V(c).IsNull() ? Money() : V(c).ToMoney(); }
    QDate D(const char* c) const { return V(c).IsNull() ? QDate() : V(c).ToDateTime().date(); }
    bool Vacia() const { return !m_indices; }

private:
    const QHash<QString, int>* m_indices = nullptr;
    VariantList m_valores;
};

// One SELECT of named columns of a table under a condition with :NAMES.
class TLector {
public:
    TLector(const QString& tabla, const QStringList& columnas, const QString& condicion)
    {
        m_sql = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla +
                QStringLiteral(" WHERE ") + condicion;
        for (int i = 0; i < columnas.size(); ++i) m_indices.insert(columnas.at(i), i);
    }
    QList<TFila> Leer(TkxConnection& c, const QHash<QString, Variant>& p) const
    {
        QList<TFila> filas;
        for (VariantList& v : KxPreparedRows(c, m_sql, p)) filas.append(TFila(&m_indices, std::move(v)));
        return filas;
    }
    TFila Uno(TkxConnection& c, const QHash<QString, Variant>& p) const
    {
        QList<VariantList> filas = KxPreparedRows(c, m_sql, p);
        return filas.isEmpty() ? TFila() : TFila(&m_indices, std::move(filas.first()));
    }

private:
    QString m_sql;
    QHash<QString, int> m_indices;
};

} // namespace documents
