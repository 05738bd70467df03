// Values that generated SQL carries as named parameters: a builder adds a
// value and writes the returned name into the SQL text, so that no value
// (least of all a user's text) ever becomes SQL text.
#pragma once

#include "framework/data/kxVariant.h"

#include <QList>
#include <QPair>
#include <QString>

class TkxParams;

class TkxSQLParamList {
public:
    explicit TkxSQLParamList(const QString& prefix = QStringLiteral("kxp")) : m_prefix(prefix) {}
    // Adds the value; returns its placeholder (":kxp1", ":kxp2" ...).
    QString Add(const Variant& value);
    const QList<QPair<QString, Variant>>& Items() const { return m_items; }
    int Count() const { return m_items.size(); }
    void Clear() { m_items.clear(); }
    // Gives each parameter of the list its value (names without the colon).
    void ApplyTo(TkxParams& params) const;

private:
    QString m_prefix;
    QList<QPair<QString, Variant>> m_items;
};
