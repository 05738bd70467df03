// Rows read by the tests (KxQueryRows) shown readably in a failure.
#pragma once

#include "framework/data/kxMoney.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>

// Rows as one text.
inline std::string KxRowsText(const QStringList& rows) { return rows.join(QStringLiteral("; ")).toStdString(); }

// Empty when two snapshots of a table hold the same rows, else the first
// row that differs.
inline std::string KxFirstDifference(const QStringList& before, const QStringList& after)
{
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i)
        if (before.value(i) != after.value(i))
            return QStringLiteral("row %1 was \"%2\", is \"%3\" (%4 rows, now %5)")
                .arg(i)
                .arg(before.value(i), after.value(i))
                .arg(before.size())
                .arg(after.size())
                .toStdString();
    return std::string();
}

// The rows with every number written in one form (the backends write
// decimals differently): each "|"-separated field that reads as an amount
// is written again by Money.
inline QStringList KxNumbersInOneForm(QStringList rows)
{
    for (QString& row : rows) {
        QStringList fields = row.split(u'|');
        for (QString& f : fields)
            if (const std::optional<Money> m = Money::FromSqlText(f)) f = m->ToSqlText();
        row = fields.join(u'|');
    }
    return rows;
}
