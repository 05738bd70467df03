// The VAT breakdown of a stored delivery note, quote or order: its lines
// grouped by VAT and surcharge percentages in one query, added to a totals
// calculator.
#pragma once

#include <QObject>

class TkxConnection;

namespace sales {

class TqzDesglosarBasesAlbaran : public QObject {
public:
    explicit TqzDesglosarBasesAlbaran(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

} // namespace sales
