// The designs the variant record windows ship with: labels and edits of a
// few fields of the main dataset above panels that dock the value grids of
// each dimension. A window writes its design to the designs table when it
// has none (or an empty one), so a user's own design always wins.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace products {

// fields: (field name, caption) of the edits, one under another; docked:
// the window classes of the panels, side by side under them.
QString DisenoConPaneles(const QString& className, const QString& dataSource, const QList<QPair<QString, QString>>& fields,
                         const QStringList& docked);
// Stores the design as the window's form unless it has one with content.
void AsegurarDiseno(TkxConnection* connection, const QString& className, const QString& design);

} // namespace products
