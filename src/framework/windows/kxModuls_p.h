// Private helper of the module window unit, shared by the window and the
// factory.
#pragma once

#include <QApplication>

namespace kxModuls {

// Shows the hourglass while alive, unless another cursor is already set.
class THourglass {
public:
    THourglass() : m_set(!QApplication::overrideCursor())
    {
        if (m_set) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~THourglass()
    {
        if (m_set) QApplication::restoreOverrideCursor();
    }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    bool m_set;
};

} // namespace kxModuls
