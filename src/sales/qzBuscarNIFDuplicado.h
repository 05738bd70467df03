// Other customers with the same tax identifier, offered to the user when a
// customer is entered or edited.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace sales {

class TqzBuscarNIFDuplicado : public QObject {
public:
    // Reads through `connection`, the program's connection when none is
    // given. The statement is prepared once.
    explicit TqzBuscarNIFDuplicado(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzBuscarNIFDuplicado() override;

    // False for an identifier that is blank. True when a customer of the
    // company other than `ignorar` has exactly that NIF; then, when
    // `ofrecer`, asks "Ya Existen otros Registros con este mismo número de
    // NIF ¿Desea verlos?" and on Yes shows the customer search TqzVE010
    // filtered on that NIF (ShowFilteredModuleHook).
    bool Execute(const QString& nif, int ignorar, bool ofrecer);

private:
    TkxQuery* m_query;
};

// Shows the window of the class as an MDI child with one preset field
// filter (table, field, filter text), which runs its search at once. The
// sales windows library installs it; without it nothing opens.
using TShowFilteredModuleHook =
    std::function<void(const QString& className, const QString& table, const QString& field, const QString& value)>;
TShowFilteredModuleHook& ShowFilteredModuleHook();

} // namespace sales
