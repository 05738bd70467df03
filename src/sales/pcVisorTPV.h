// The customer pole display of a point-of-sale workstation. Off by default;
// off means nothing is sent.
#pragma once

#include <QObject>

namespace sales {

class TVE302Visor : public QObject {
public:
    explicit TVE302Visor(QObject* owner = nullptr) : QObject(owner) {}
    void SetActivo(bool activo) { m_activo = activo; }
    bool Activo() const { return m_activo; }

private:
    bool m_activo = false;
};

} // namespace sales
