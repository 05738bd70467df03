// The total units of a sales delivery note: what the delivery-note rules
// compare with the threshold of the centre's tariff change.
#pragma once

#include <QObject>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace sales {

class TqzSumarUnidadesAlbaran : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own. The statement is prepared once.
    explicit TqzSumarUnidadesAlbaran(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzSumarUnidadesAlbaran() override;

    // The sum of the units of the note's lines in the current company; 0
    // when it has none.
    double Execute(const QString& albaran);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

} // namespace sales
