// Table declarations of the tests' own tables, in one expression each.
#pragma once

#include "framework/data/kxSchema.h"

#include <QList>
#include <QStringList>

// A table: its columns in order, its primary key, and whether rows belong
// to a company (then the first column is "Empresa", Smallint, not null, and
// leads the key).
inline TkxTableDecl KxTestTable(const QString& name, QList<TkxColumnDecl> columns, QStringList key,
                                bool perCompany = false)
{
    TkxTableDecl t;
    t.Name = name;
    if (perCompany) {
        columns.prepend(NotNull(SchemaColumn("Empresa", TFieldType::Smallint)));
        key.prepend(QStringLiteral("Empresa"));
    }
    t.Columns = std::move(columns);
    t.PrimaryKey = std::move(key);
    t.PerCompany = perCompany;
    return t;
}
