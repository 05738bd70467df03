// Rows read by column name through the connection's prepared statements,
// for a process that reads a few columns of many rows by key and cannot
// afford a data component per row: TFila, a row's values by column name,
// and TLector, one SELECT of named columns of a table under a condition
// with :NAMES. The invoicing of purchase notes and of sales notes reads
// through them. A column is found by the C string the caller names,
// without a text made for it (TIndices: a run looks columns up by name
// thousands of times an invoice).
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

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class TkxConnection;

namespace documents {

// Column names and their places, found by the C string a caller names.
class TIndices {
public:
    // The place of `columna`; -1 when it has none.
    int Buscar(const char* columna) const
    {
        const auto it = m_mapa.find(std::string_view(columna));
        return it == m_mapa.end() ? -1 : it->second;
    }
    void Insertar(const QString& columna, int lugar) { m_mapa.insert_or_assign(columna.toStdString(), lugar); }

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, THash, std::equal_to<>> m_mapa;
};

// A row read by name; a column not read raises. Null values read as
// empty, 0 or an invalid date.
class TFila {
public:
    TFila() = default;
    TFila(const TIndices* indices, VariantList valores) : m_indices(indices), m_valores(std::move(valores)) {}
    const Variant& V(const char* columna) const
    {
        static const Variant nulo{Variant::NullTag{}};
        if (!m_indices) return nulo;
        const int lugar = m_indices->Buscar(columna);
        if (lugar < 0) throw EkxException(QStringLiteral("Columna no leída: ") + QString::fromLatin1(columna));
        return m_valores.at(lugar);
    }
    QString S(const char* c) const { return V(c).IsNull() ? QString() : V(c).ToString(); }
    QString T(const char* c) const { return S(c).trimmed(); }
    int I(const char* c) const { return V(c).IsNull() ? 0 : V(c).ToInt(); }
    Money M(const char* c) const { return V(c).IsNull() ? Money() : V(c).ToMoney(); }
    QDate D(const char* c) const { return V(c).IsNull() ? QDate() : V(c).ToDateTime().date(); }
    bool Vacia() const { return !m_indices; }

private:
    const TIndices* m_indices = nullptr;
    VariantList m_valores;
};

// One SELECT of named columns of a table under a condition with :NAMES.
class TLector {
public:
    TLector(const QString& tabla, const QStringList& columnas, const QString& condicion)
    {
        m_sql = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla +
                QStringLiteral(" WHERE ") + condicion;
        for (int i = 0; i < columnas.size(); ++i) m_indices.Insertar(columnas.at(i), i);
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
    TIndices m_indices;
};

} // namespace documents
