#include "masters/mastersContributions.h"

namespace masters {

namespace {

QList<TContributedColumn>& Columns()
{
    static QList<TContributedColumn> columns;
    return columns;
}

bool SameColumn(const TContributedColumn& a, const TContributedColumn& b)
{
    return a.Kind == b.Kind && a.Table.compare(b.Table, Qt::CaseInsensitive) == 0 &&
           a.Column.compare(b.Column, Qt::CaseInsensitive) == 0;
}

} // namespace

void RegisterContributedColumn(TContributedColumn column)
{
    for (TContributedColumn& c : Columns())
        if (SameColumn(c, column)) {
            c = std::move(column);
            return;
        }
    Columns().append(std::move(column));
}

QList<TContributedColumn> ContributedColumns(TDataColumnKind kind)
{
    QList<TContributedColumn> out;
    for (const TContributedColumn& c : Columns())
        if (c.Kind == kind) out << c;
    return out;
}

} // namespace masters
